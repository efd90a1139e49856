// Text windows. TextWrite writes 1000 lines of 80 characters through
// text_write into an 80 x 30 text window, which scrolls for every line past
// the 30th; TextWrite_Raw draws the same lines with QPainter::drawText on a
// QImage of the same size and scrolls the image itself.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/graphics.h"
#include "runtime/graphics/text.h"
#include "runtime/platform/font_services.h"
#include "runtime/platform/platform.h"

namespace {

constexpr int kColumns = 80, kRows = 30, kCellW = 8, kCellH = 16, kLines = 1000;
constexpr int kWidth = kColumns * kCellW, kHeight = kRows * kCellH;

DrawState* g_current = nullptr;

void ensure_app() {
    static int argc = 1;
    static char name[] = "rvbench";
    static char* argv[] = {name, nullptr};
    if (rv::plat::app_exists()) return;
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rv::plat::app_create(argc, argv);
}

std::shared_ptr<const CellGlyphs> toolkit_glyphs(const std::string& face, int w, int h) {
    auto g = std::make_shared<CellGlyphs>();
    g->width = w;
    g->height = h;
    if (!rv::plat::font_cell_glyphs(face, w, h, g->coverage)) return nullptr;
    return g;
}

std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        for (int c = 0; c < kColumns; ++c) line += static_cast<char>('!' + (i + c) % 90);
        out.push_back(line);
    }
    return out;
}

void TextWrite(benchmark::State& st) {
    ensure_app();
    gfx_set_cell_glyph_source(toolkit_glyphs);
    DrawState state;
    surface_init(state, kWidth, kHeight, 256, kCellW, kCellH, 32);
    g_current = &state;
    gfx_set_window_resolver([] { return g_current; });
    const std::vector<std::string> text = lines();
    for (auto _ : st) {
        // Each line fills the row exactly: the cursor moves to the next one.
        for (const std::string& line : text) text_write(line.c_str());
    }
    gfx_set_window_resolver(nullptr);
    g_current = nullptr;
    st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(TextWrite)->Unit(benchmark::kMillisecond);

void TextWrite_Raw(benchmark::State& st) {
    ensure_app();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The face text windows use by default, at a size that fits the cell.
    const QString classic = QStringLiteral("Fixedsys");
    QFont font(QFontDatabase::hasFamily(classic) ? classic : QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(kCellH);
    while (font.pixelSize() > 1 && QFontMetrics(font).height() > kCellH) font.setPixelSize(font.pixelSize() - 1);
    const QFontMetrics m(font);
    const std::vector<std::string> text = lines();
    std::vector<QString> qtext;
    for (const std::string& l : text) qtext.push_back(QString::fromLatin1(l.data(), static_cast<qsizetype>(l.size())));
    for (auto _ : st) {
        int row = 0;
        for (const QString& line : qtext) {
            if (row == kRows) {
                // Scroll the image up one row and clear the bottom one.
                const qsizetype bpl = image.bytesPerLine();
                uchar* bits = image.bits();
                std::memmove(bits, bits + bpl * kCellH, static_cast<size_t>(bpl) * (kHeight - kCellH));
                row = kRows - 1;
            }
            QPainter p(&image);
            p.fillRect(0, row * kCellH, kWidth, kCellH, Qt::black);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(0, row * kCellH + m.ascent(), line);
            ++row;
        }
    }
    st.SetItemsProcessed(st.iterations() * kLines);
}
BENCHMARK(TextWrite_Raw)->Unit(benchmark::kMillisecond);

}  // namespace
