// Drawing-surface benchmarks. Each runtime benchmark <Name> has a twin
// <Name>_Raw doing the same work directly on a QImage of the same size: the
// same pixels touched, the same arrays read, the same clip tests. The filled
// rectangle also has a <Name>_Fill twin that only fills the rows with
// std::fill_n, the memory-bound floor of that operation.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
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

// The 1 M points of the pixel-array benchmarks: row by row, or the same
// points in a fixed random order (no runs along a row to exploit).
enum class Layout { Rows, Scattered };

struct PixelArrays {
    std::vector<int16_t> x, y;
    std::vector<int32_t> rgb;
    explicit PixelArrays(Layout layout) {
        const size_t n = static_cast<size_t>(kArraySide) * kArraySide;
        std::vector<uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        if (layout == Layout::Scattered) std::shuffle(order.begin(), order.end(), std::mt19937(12345));
        x.reserve(n);
        y.reserve(n);
        rgb.reserve(n);
        for (uint32_t k : order) {
            const int r = static_cast<int>(k) / kArraySide, c = static_cast<int>(k) % kArraySide;
            x.push_back(static_cast<int16_t>(c));
            y.push_back(static_cast<int16_t>(r));
            rgb.push_back(((c * 7) & 0xFF) | ((r * 3) & 0xFF) << 8 | ((c + r) & 0xFF) << 16);
        }
    }
};

const PixelArrays& arrays(Layout layout) {
    static const PixelArrays rows(Layout::Rows), scattered(Layout::Scattered);
    return layout == Layout::Rows ? rows : scattered;
}

// The raw twins' clip test: the point lies on the image.
inline bool on_image(int x, int y, int w, int h) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(w) && static_cast<unsigned>(y) < static_cast<unsigned>(h);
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

// The same rows filled straight into memory: how close the runtime comes to
// the machine, not only to the toolkit.
void GfxRectangleFilled_Fill(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const QRgb colour = qRgb(0x90, 0x90, 0x90);
    uint32_t* bits = reinterpret_cast<uint32_t*>(image.bits());
    const ptrdiff_t stride = image.bytesPerLine() / 4;
    for (auto _ : st) {
        for (int y = 295; y <= 340; ++y) std::fill_n(bits + y * stride + 240, 251, colour);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleFilled_Fill);

// --- outlined rectangle ------------------------------------------------------

void GfxRectangleOutline(benchmark::State& st) {
    Surface s(kWidth, kHeight);
    gfx_set_color_rgb(0x505050);
    for (auto _ : st) benchmark::DoNotOptimize(gfx_rectangle(2, 240, 295, 490, 340));
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleOutline);

// The outline as four one-pixel-wide filled edges: the pixels the runtime
// sets, without the general stroker.
void GfxRectangleOutline_Raw(benchmark::State& st) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor colour(0x50, 0x50, 0x50);
    const QRect edges[4] = {{240, 295, 251, 1}, {240, 340, 251, 1}, {240, 296, 1, 44}, {490, 296, 1, 44}};
    for (auto _ : st) {
        for (const QRect& e : edges) painter.fillRect(e, colour);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(GfxRectangleOutline_Raw);

// --- 1 M pixels through arrays ----------------------------------------------

void GfxSetPixels(benchmark::State& st, Layout layout) {
    Surface s(kBigSide, kBigSide);
    const PixelArrays& a = arrays(layout);
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    for (auto _ : st) {
        gfx_set_pixels_rgb(n, a.x.data(), a.y.data(), a.rgb.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK_CAPTURE(GfxSetPixels, rows, Layout::Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GfxSetPixels, scattered, Layout::Scattered)->Unit(benchmark::kMillisecond);

// Reads the same coordinate and colour arrays and tests every point against
// the image, as the runtime does against its clip rectangle.
void GfxSetPixels_Raw(benchmark::State& st, Layout layout) {
    QImage image(kBigSide, kBigSide, QImage::Format_RGB32);
    const PixelArrays& a = arrays(layout);
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    uint32_t* bits = reinterpret_cast<uint32_t*>(image.bits());
    const ptrdiff_t stride = image.bytesPerLine() / 4;
    const int w = image.width(), h = image.height();
    for (auto _ : st) {
        const int16_t* x = a.x.data();
        const int16_t* y = a.y.data();
        const int32_t* rgb = a.rgb.data();
        for (int32_t i = 0; i < n; ++i)
            if (on_image(x[i], y[i], w, h)) bits[y[i] * stride + x[i]] = to_qrgb(rgb[i]);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK_CAPTURE(GfxSetPixels_Raw, rows, Layout::Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GfxSetPixels_Raw, scattered, Layout::Scattered)->Unit(benchmark::kMillisecond);

void GfxGetPixels(benchmark::State& st, Layout layout) {
    Surface s(kBigSide, kBigSide);
    const PixelArrays& a = arrays(layout);
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    std::vector<int32_t> out(a.rgb.size());
    for (auto _ : st) {
        gfx_get_pixels_rgb(n, a.x.data(), a.y.data(), out.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK_CAPTURE(GfxGetPixels, rows, Layout::Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GfxGetPixels, scattered, Layout::Scattered)->Unit(benchmark::kMillisecond);

void GfxGetPixels_Raw(benchmark::State& st, Layout layout) {
    QImage image(kBigSide, kBigSide, QImage::Format_RGB32);
    image.fill(0);
    const PixelArrays& a = arrays(layout);
    const int32_t n = static_cast<int32_t>(a.rgb.size());
    std::vector<int32_t> out(a.rgb.size());
    const uint32_t* bits = reinterpret_cast<const uint32_t*>(image.constBits());
    const ptrdiff_t stride = image.bytesPerLine() / 4;
    const int w = image.width(), h = image.height();
    for (auto _ : st) {
        const int16_t* x = a.x.data();
        const int16_t* y = a.y.data();
        int32_t* o = out.data();
        for (int32_t i = 0; i < n; ++i)
            o[i] = on_image(x[i], y[i], w, h) ? from_qrgb(bits[y[i] * stride + x[i]]) : 0xFFFFFF;
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK_CAPTURE(GfxGetPixels_Raw, rows, Layout::Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GfxGetPixels_Raw, scattered, Layout::Scattered)->Unit(benchmark::kMillisecond);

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
