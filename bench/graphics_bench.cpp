// Drawing-surface benchmarks. Each runtime benchmark <Name> has a twin
// <Name>_Raw doing the same work directly on a QImage of the same size.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <vector>

#include "runtime/graphics/graphics.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBigSide = 1024;    // surface for the pixel arrays
constexpr int kArraySide = 1000;  // 1000 x 1000 = 1 M pixels

DrawState* current = nullptr;

// A surface that the operations find as the current window.
struct Surface {
    DrawState state;
    Surface(int w, int h) {
        surface_init(state, w, h, 256, 8, 16, 32);
        current = &state;
        gfx_set_window_resolver([] { return current; });
    }
    ~Surface() {
        gfx_set_window_resolver(nullptr);
        current = nullptr;
    }
};

inline QRgb to_qrgb(int32_t rgb) { return qRgb(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF); }
inline int32_t from_qrgb(QRgb p) { return qRed(p) | qGreen(p) << 8 | qBlue(p) << 16; }

// The 1 M points of the pixel-array benchmarks, row by row.
struct PixelArrays {
    std::vector<int16_t> x, y;
    std::vector<int32_t> rgb;
    PixelArrays() {
        x.reserve(kArraySide * kArraySide);
        y.reserve(kArraySide * kArraySide);
        rgb.reserve(kArraySide * kArraySide);
        for (int r = 0; r < kArraySide; ++r)
            for (int c = 0; c < kArraySide; ++c) {
                x.push_back(static_cast<int16_t>(c));
                y.push_back(static_cast<int16_t>(r));
                rgb.push_back(((c * 7) & 0xFF) | ((r * 3) & 0xFF) << 8 | ((c + r) & 0xFF) << 16);
            }
    }
};

const PixelArrays& arrays() {
    static const PixelArrays a;
    return a;
}

// --- filled 251 x 46 rectangle ---------------------------------------------

void GfxRectangleFilled(benchmark::State& st) {
    Surface s(kWidth, kHeight);
    gfx_set_color_rgb(0x909090);
    for (auto _ : st) benchmark::DoNotOptimize(gfx_rectangle(3, 240, 295, 490, 340));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleFilled);

void GfxRectangleFilled_Raw(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor colour(0x90, 0x90, 0x90);
    const QRect rect(240, 295, 251, 46);
    for (auto _ : st) {
        painter.fillRect(rect, colour);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleFilled_Raw);

// --- outlined rectangle ------------------------------------------------------

void GfxRectangleOutline(benchmark::State& st) {
    Surface s(kWidth, kHeight);
    gfx_set_color_rgb(0x505050);
    for (auto _ : st) benchmark::DoNotOptimize(gfx_rectangle(2, 240, 295, 490, 340));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleOutline);

void GfxRectangleOutline_Raw(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 0));
    painter.setBrush(Qt::NoBrush);
    const QRect rect(240, 295, 250, 45);  // a cosmetic pen draws right and bottom edges at +1
    for (auto _ : st) {
        painter.drawRect(rect);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleOutline_Raw);

// --- 1 M pixels through arrays ----------------------------------------------

void GfxSetPixels(benchmark::State& st) {
    Surface s(kBigSide, kBigSide);
    const PixelArrays& a = arrays();
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    for (auto _ : st) {
        gfx_set_pixels_rgb(n, a.x.data(), a.y.data(), a.rgb.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(GfxSetPixels)->Unit(benchmark::kMillisecond);

void GfxSetPixels_Raw(benchmark::State& st) {
    QImage image(kBigSide, kBigSide, QImage::Format_RGB32);
    const PixelArrays& a = arrays();
    for (auto _ : st) {
        const int32_t* rgb = a.rgb.data();
        for (int r = 0; r < kArraySide; ++r) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(r));
            for (int c = 0; c < kArraySide; ++c) line[c] = to_qrgb(*rgb++);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kArraySide * kArraySide);
}
BENCHMARK(GfxSetPixels_Raw)->Unit(benchmark::kMillisecond);

void GfxGetPixels(benchmark::State& st) {
    Surface s(kBigSide, kBigSide);
    const PixelArrays& a = arrays();
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    std::vector<int32_t> out(a.rgb.size());
    for (auto _ : st) {
        gfx_get_pixels_rgb(n, a.x.data(), a.y.data(), out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(GfxGetPixels)->Unit(benchmark::kMillisecond);

void GfxGetPixels_Raw(benchmark::State& st) {
    QImage image(kBigSide, kBigSide, QImage::Format_RGB32);
    image.fill(0);
    std::vector<int32_t> out(static_cast<size_t>(kArraySide) * kArraySide);
    for (auto _ : st) {
        int32_t* o = out.data();
        for (int r = 0; r < kArraySide; ++r) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
            for (int c = 0; c < kArraySide; ++c) *o++ = from_qrgb(line[c]);
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * kArraySide * kArraySide);
}
BENCHMARK(GfxGetPixels_Raw)->Unit(benchmark::kMillisecond);

// --- single pixels -----------------------------------------------------------

void GfxGetPixel(benchmark::State& st) {
    Surface s(kWidth, kHeight);
    int16_t x = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(gfx_get_pixel_rgb(x, 100));
        x = static_cast<int16_t>(x == kWidth - 1 ? 0 : x + 1);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxGetPixel);

void GfxGetPixel_Raw(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0);
    int x = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(from_qrgb(image.pixel(x, 100)));
        x = x == kWidth - 1 ? 0 : x + 1;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxGetPixel_Raw);

void GfxSetPixel(benchmark::State& st) {
    Surface s(kWidth, kHeight);
    int16_t x = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(gfx_set_pixel_rgb(x, 100, 0x123456));
        x = static_cast<int16_t>(x == kWidth - 1 ? 0 : x + 1);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxSetPixel);

void GfxSetPixel_Raw(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(0);
    int x = 0;
    for (auto _ : st) {
        // The runtime operation returns the previous colour, so read it too.
        benchmark::DoNotOptimize(from_qrgb(image.pixel(x, 100)));
        image.setPixel(x, 100, to_qrgb(0x123456));
        x = x == kWidth - 1 ? 0 : x + 1;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxSetPixel_Raw);

}  // namespace

BENCHMARK_MAIN();
