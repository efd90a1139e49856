// Fonts through the toolkit's font database and painter.
#include "runtime/platform/font_services.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/platform/qt_glue.h"

namespace rv::plat {

struct NativeFont {
    QFont font;
    QFontMetrics metrics;
    QFontMetricsF exact;
    int angle = 0;
    // Advance of each code-page character, so that measuring a text does not
    // lay it out a second time (kerning is off, so widths add up). Read when
    // a character is first measured (NaN until then): most fonts made only
    // ever measure a few letters, or none. Written under the owning window's
    // lock, as every use of a font is.
    mutable std::array<double, 256> advances;
    explicit NativeFont(const QFont& f) : font(f), metrics(f), exact(f) {
        advances.fill(std::numeric_limits<double>::quiet_NaN());
    }
};

namespace {

QString text_of(const char* text, int length) {
    // Latin-1 covers the code page except 0x80-0x9F; convert only when needed.
    bool plain = true;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && c < 0xA0) {
            plain = false;
            break;
        }
    }
    if (plain) return QString::fromLatin1(text, length);
    return QString::fromStdString(to_utf8(std::string(text, static_cast<size_t>(length))));
}

// Face name without the foundry the toolkit appends to tell equal names apart.
std::string face_of(const QString& family) {
    QString f = family;
    int bracket = f.indexOf(QLatin1String(" ["));
    if (bracket > 0 && f.endsWith(QLatin1Char(']'))) f.truncate(bracket);
    return from_utf8(f.toStdString());
}

QFont base_font(const QString& family, const QString& style, bool raster) {
    QFont f(family);
    if (!style.isEmpty()) f.setStyleName(style);
    f.setStyleStrategy(raster ? QFont::PreferBitmap : QFont::PreferOutline);
    f.setKerning(false);
    return f;
}

// The width of 'x' stands for the average width: the average the font files
// declare is not scaled for every kind of face.
int average_width(const QFontMetrics& m) { return m.horizontalAdvance(QLatin1Char('x')); }

bool fixed_pitch(const QFontMetrics& m) {
    const int i = m.horizontalAdvance(QLatin1Char('i'));
    return i == m.horizontalAdvance(QLatin1Char('W')) && i == m.horizontalAdvance(QLatin1Char('m'));
}

void fill_metrics(const QFontMetrics& m, FontVariantInfo& v) {
    v.ascent = m.ascent();
    v.descent = m.descent();
    v.average_width = average_width(m);
    v.max_width = m.maxWidth();
    v.fixed_pitch = fixed_pitch(m);
}

}  // namespace

namespace {

// The cell height the toolkit gives a raster face for a pixel size.
int raster_height(const QString& family, const QString& style, int size) {
    QFont f = base_font(family, style, true);
    f.setPixelSize(size);
    return QFontMetrics(f).height();
}

// The table's entry for a raster size, measured or left to measure.
FontVariantInfo raster_entry(const FontVariantInfo& v, int size, int height, bool measure) {
    FontVariantInfo r = v;
    r.size = size;
    r.height = height;
    r.measured = false;
    if (measure) font_measure_variant(r);
    return r;
}

constexpr int kRasterFirst = 6, kRasterLast = 48;

// The database's size list of a raster face is not in pixels; the strikes
// are found by asking for every height a text may want, one entry per
// distinct cell height, at the first size that gives it.
void raster_sizes_full(const QString& family, const QString& style, const FontVariantInfo& v,
                       std::vector<FontVariantInfo>& out) {
    int last_height = -1;
    for (int size = kRasterFirst; size <= kRasterLast; ++size) {
        const int height = raster_height(family, style, size);
        if (height == last_height) continue;
        last_height = height;
        out.push_back(raster_entry(v, size, height, true));
    }
}

// The same entries with far fewer questions: the toolkit answers a pixel
// size with its nearest strike, so the cell height never falls as the size
// grows, and a range whose two ends give the same height holds no other.
// Only ranges whose ends differ are halved, down to the size where the
// height changes.
void raster_sizes_halving(const QString& family, const QString& style, const FontVariantInfo& v,
                          std::vector<FontVariantInfo>& out) {
    struct Range {
        int lo, hi, lo_height, hi_height;
    };
    const int first_height = raster_height(family, style, kRasterFirst);
    out.push_back(raster_entry(v, kRasterFirst, first_height, false));
    // Depth-first, low half first, so that the changes come out ascending.
    std::vector<Range> stack{{kRasterFirst, kRasterLast, first_height, raster_height(family, style, kRasterLast)}};
    while (!stack.empty()) {
        const Range r = stack.back();
        stack.pop_back();
        if (r.lo_height == r.hi_height) continue;
        if (r.hi - r.lo == 1) {
            out.push_back(raster_entry(v, r.hi, r.hi_height, false));
            continue;
        }
        const int mid = r.lo + (r.hi - r.lo) / 2;
        const int mid_height = raster_height(family, style, mid);
        stack.push_back({mid, r.hi, mid_height, r.hi_height});
        stack.push_back({r.lo, mid, r.lo_height, mid_height});
    }
}

}  // namespace

namespace {

// The lazy listing made ahead, on a pool thread, while the program starts:
// registering the classic faces and finding the raster sizes is most of the
// work of the first listing, and a program usually sleeps or lays out its
// windows before it asks for fonts.
struct FontPrefetch {
    std::mutex lock;
    std::condition_variable ready_changed;
    bool started = false;
    bool ready = false;
    bool ok = false;
    std::vector<FontVariantInfo> variants;
};

FontPrefetch& prefetch() {
    static FontPrefetch p;
    return p;
}

bool list_variants(std::vector<FontVariantInfo>& out, FontProbe probe);

}  // namespace

void font_prefetch_start() {
    if (QGuiApplication::instance() == nullptr) return;
    FontPrefetch& p = prefetch();
    {
        std::lock_guard<std::mutex> l(p.lock);
        if (p.started) return;
        p.started = true;
    }
    QThreadPool::globalInstance()->start([&p] {
        std::vector<FontVariantInfo> variants;
        const bool ok = list_variants(variants, FontProbe::Lazy);
        std::lock_guard<std::mutex> l(p.lock);
        p.variants = std::move(variants);
        p.ok = ok;
        p.ready = true;
        p.ready_changed.notify_all();
    });
}

void font_prefetch_wait() {
    FontPrefetch& p = prefetch();
    std::unique_lock<std::mutex> l(p.lock);
    if (p.started) p.ready_changed.wait(l, [&p] { return p.ready; });
}

bool font_enumerate(std::vector<FontVariantInfo>& out, FontProbe probe) {
    if (QGuiApplication::instance() == nullptr) return false;
    if (probe == FontProbe::Lazy) {
        FontPrefetch& p = prefetch();
        std::unique_lock<std::mutex> l(p.lock);
        if (p.started) {
            p.ready_changed.wait(l, [&p] { return p.ready; });
            if (!p.ok) return false;
            out.insert(out.end(), p.variants.begin(), p.variants.end());
            return true;
        }
    }
    return list_variants(out, probe);
}

namespace {

bool list_variants(std::vector<FontVariantInfo>& out, FontProbe probe) {
    register_fonts();
    const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family)) continue;
        const std::string face = face_of(family);
        if (face.empty() || face.size() > 31) continue;
        for (const QString& style : QFontDatabase::styles(family)) {
            FontVariantInfo v;
            v.family = family.toStdString();
            v.face = face;
            v.style = style.toStdString();
            v.weight = QFontDatabase::weight(family, style);
            v.italic = QFontDatabase::italic(family, style);
            v.raster = !QFontDatabase::isScalable(family, style);
            if (!v.raster) {
                v.height = 0;
                v.measured = false;
                if (probe == FontProbe::Full) font_measure_variant(v);
                out.push_back(v);
                continue;
            }
            if (probe == FontProbe::Full)
                raster_sizes_full(family, style, v, out);
            else
                raster_sizes_halving(family, style, v, out);
        }
    }
    return true;
}

}  // namespace

void font_measure_variant(FontVariantInfo& v) {
    if (v.measured || QGuiApplication::instance() == nullptr) return;
    QFont f = base_font(QString::fromStdString(v.family), QString::fromStdString(v.style), v.raster);
    // A raster size is measured at the size that found it, a scalable style
    // at 16 pixels.
    f.setPixelSize(v.raster ? v.size : 16);
    fill_metrics(QFontMetrics(f), v);
    v.measured = true;
}

std::shared_ptr<NativeFont> font_create(const NativeFontSpec& spec, NativeFontMetrics& metrics) {
    if (QGuiApplication::instance() == nullptr) return nullptr;
    register_fonts();
    const QString family = QString::fromStdString(spec.family);
    QFont f = base_font(family, QString::fromStdString(spec.style), spec.raster);
    if (spec.weight != 400) {
        f.setStyleName(QString());
        f.setWeight(static_cast<QFont::Weight>(std::clamp(spec.weight, 100, 900)));
        if (spec.italic) f.setItalic(true);
    }
    if (spec.italic) {
        f.setStyleName(QString());
        f.setItalic(true);
    }
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strike_out);
    int height = spec.height > 0 ? spec.height : 16;
    f.setPixelSize(height);
    if (spec.height > 0) {
        // A height means the whole cell, ascent and descent together.
        const int cell = QFontMetrics(f).height();
        if (cell > 0 && cell != height) {
            int scaled = static_cast<int>(std::lround(static_cast<double>(height) * height / cell));
            f.setPixelSize(std::max(1, scaled));
            if (QFontMetrics(f).height() > height && scaled > 1) f.setPixelSize(scaled - 1);
        }
    }
    if (spec.width > 0) {
        const int natural = average_width(QFontMetrics(f));
        if (natural > 0) f.setStretch(std::clamp(spec.width * 100 / natural, 1, 4000));
    }
    auto font = std::make_shared<NativeFont>(f);
    font->angle = spec.angle;
    metrics.ascent = font->metrics.ascent();
    metrics.descent = font->metrics.descent();
    metrics.average_width = average_width(font->metrics);
    metrics.fixed_pitch = fixed_pitch(font->metrics);
    return font;
}

void font_measure(const NativeFont& font, const char* text, int length, int& width, int& height) {
    double sum = 0;
    for (int i = 0; i < length; ++i) {
        double& advance = font.advances[static_cast<unsigned char>(text[i])];
        if (std::isnan(advance)) {
            const QString one = text_of(&text[i], 1);
            advance = one.isEmpty() ? 0.0 : font.exact.horizontalAdvance(one.front());
        }
        sum += advance;
    }
    width = static_cast<int>(std::lround(sum));
    height = font.metrics.height();
}

void font_draw(const NativeFont& font, uint32_t* pixels, int width, int height, int stride, int clip_x1, int clip_y1,
               int clip_x2, int clip_y2, int x, int y, const char* text, int length, uint32_t pixel) {
    if (length <= 0 || clip_x1 >= clip_x2 || clip_y1 >= clip_y2) return;
    QImage image(reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(stride) * 4,
                 QImage::Format_RGB32);
    QPainter p(&image);
    p.setClipRect(clip_x1, clip_y1, clip_x2 - clip_x1, clip_y2 - clip_y1);
    p.setFont(font.font);
    p.setPen(QColor::fromRgb(pixel));
    const QString s = text_of(text, length);
    if (font.angle == 0) {
        p.drawText(x, y + font.metrics.ascent(), s);
    } else {
        p.translate(x, y);
        p.rotate(-font.angle / 10.0);
        p.drawText(0, font.metrics.ascent(), s);
    }
}

bool font_cell_glyphs(const std::string& face, int cell_w, int cell_h, std::vector<uint8_t>& out) {
    if (QGuiApplication::instance() == nullptr || cell_w <= 0 || cell_h <= 0) return false;
    register_fonts();
    // The default: the classic system fixed face when the desktop has it,
    // else fontconfig's monospace.
    QFont f(face.empty() ? QString() : QString::fromStdString(to_utf8(face)));
    if (face.empty()) {
        const QString classic = QStringLiteral("Fixedsys");
        f.setFamily(QFontDatabase::hasFamily(classic) ? classic : QStringLiteral("monospace"));
        f.setStyleHint(QFont::TypeWriter);
    }
    f.setFixedPitch(true);
    f.setKerning(false);
    // The largest pixel size whose line and widest letter fit the cell.
    int size = std::max(1, cell_h);
    for (; size > 1; --size) {
        f.setPixelSize(size);
        QFontMetrics m(f);
        if (m.height() <= cell_h && m.horizontalAdvance(QLatin1Char('M')) <= cell_w) break;
    }
    f.setPixelSize(size);
    const QFontMetrics m(f);
    const int baseline = m.ascent() + std::max(0, (cell_h - m.height()) / 2);
    const size_t cell = static_cast<size_t>(cell_w) * static_cast<size_t>(cell_h);
    out.assign(256 * cell, 0);
    QImage image(cell_w, cell_h, QImage::Format_Grayscale8);
    for (int c = 33; c < 256; ++c) {
        if (c == 0x7F) continue;
        const char ch = static_cast<char>(c);
        const QString one = text_of(&ch, 1);
        if (one.isEmpty() || one.front().isSpace()) continue;
        image.fill(0);
        {
            QPainter p(&image);
            p.setFont(f);
            p.setPen(Qt::white);
            const int advance = m.horizontalAdvance(one);
            p.drawText((cell_w - advance) / 2, baseline, one);
        }
        uint8_t* dst = out.data() + static_cast<size_t>(c) * cell;
        for (int y = 0; y < cell_h; ++y)
            std::copy_n(image.constScanLine(y), cell_w, dst + static_cast<size_t>(y) * cell_w);
    }
    return true;
}

}  // namespace rv::plat
