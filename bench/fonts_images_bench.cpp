// Graphic text and BMP loading. Each runtime benchmark <Name> has a twin
// <Name>_Raw doing the same work directly with the toolkit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <ravendel/images.h>

#include "runtime/graphics/fonts/fonts.h"
#include "runtime/graphics/graphics.h"
#include "runtime/platform/platform.h"
#include "tests/graphics/bmp_fixture.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
DrawState* current = nullptr;

struct Surface {
    DrawState state;
    Surface() {
        surface_init(state, kWidth, kHeight, 256, 8, 16, 32);
        current = &state;
        gfx_set_window_resolver([] { return current; });
    }
    ~Surface() {
        gfx_set_window_resolver(nullptr);
        current = nullptr;
    }
};

void ensure_app() {
    static int argc = 1;
    static char name[] = "rvbench";
    static char* argv[] = {name, nullptr};
    if (rv::plat::app_exists()) return;
    if (std::getenv("DISPLAY") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rv::plat::app_create(argc, argv);
}

// One title line of the launcher.
constexpr char kTitle[] = "M\xE9todos Num\xE9ricos Aplicados \xE0 Engenharia das Estruturas I";
constexpr int kTitleLength = sizeof kTitle - 1;

void TextOut(benchmark::State& st) {
    ensure_app();
    Surface s;
    fonts_reset();
    fonts_initialize();
    if (font_set("t'tahoma'h30", 12) < 0) {
        st.SkipWithError("no Tahoma");
        return;
    }
    gfx_set_color_rgb(0xFFFFFF);
    for (auto _ : st) {
        gfx_move_to(20, 100);
        text_out(kTitle, kTitleLength);
    }
}
BENCHMARK(TextOut);

void TextOut_Raw(benchmark::State& st) {
    ensure_app();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    // The same face and cell height as the runtime's selection.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(30);
    const QFontMetrics m(font);
    if (m.height() != 30) font.setPixelSize(30 * 30 / m.height());
    const QString text = QString::fromLatin1(kTitle, kTitleLength);
    for (auto _ : st) {
        QPainter p(&image);
        p.setClipRect(0, 0, kWidth, kHeight);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(20, 100 + QFontMetrics(font).ascent(), text);
    }
}
BENCHMARK(TextOut_Raw);

std::string bmp_file(int bits) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("rvbench_" + std::to_string(getpid()) + "_" + std::to_string(bits) + ".bmp"))
                                 .string();
    if (!std::filesystem::exists(path)) {
        std::vector<uint32_t> table;
        for (int i = 0; i < 256; ++i) table.push_back(static_cast<uint32_t>(i * 0x010101));
        bmp_fixture::write(path, bmp_fixture::make(bits, kWidth, kHeight, table, [](int x, int y) {
                               return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) * 0x010203u;
                           }));
    }
    return path;
}

void image_load_bench(benchmark::State& st, int bits) {
    Surface s;
    const std::string path = bmp_file(bits);
    for (auto _ : st) {
        if (image_load(path.c_str(), static_cast<int32_t>(path.size()), 0, 0) != 0) {
            st.SkipWithError("load failed");
            break;
        }
    }
    std::filesystem::remove(path);
}

// The toolkit's reader, ending (as image_load does) with the picture in the
// format of the surface: 32-bit pixels. A palette picture comes out of the
// reader as 8-bit indexes and is expanded afterwards; a 24-bit one comes out
// as 32-bit pixels already and is not converted again.
void image_load_raw(benchmark::State& st, int bits) {
    const std::string path = bmp_file(bits);
    const QString name = QString::fromStdString(path);
    for (auto _ : st) {
        QImage image;
        if (!image.load(name, "BMP")) {
            st.SkipWithError("load failed");
            break;
        }
        image = std::move(image).convertToFormat(QImage::Format_RGB32);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void ImageLoad8(benchmark::State& st) { image_load_bench(st, 8); }
void ImageLoad8_Raw(benchmark::State& st) { image_load_raw(st, 8); }
void ImageLoad24(benchmark::State& st) { image_load_bench(st, 24); }
void ImageLoad24_Raw(benchmark::State& st) { image_load_raw(st, 24); }
// The raw twins run first so that both read the same file.
BENCHMARK(ImageLoad8_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLoad8)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLoad24_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageLoad24)->Unit(benchmark::kMillisecond);

}  // namespace
