// Rectangles and pixels.
//
// Everything is drawn straight into the surface memory under the window lock;
// the clip rectangle (which always lies inside the surface) bounds every write.
#include <algorithm>
#include <mutex>
#include <utility>

#include "runtime/graphics/gfx_internal.h"

using namespace rv::gfx;

namespace {

constexpr int16_t kOutline = 2;
constexpr int16_t kFilled = 3;

// Draws a rectangle. `corners`, called under the lock, gives the near corner
// (x1, y1) and the exclusive far corner (x2, y2) in physical pixels, ordered.
// Sets result 1 or 2 from the clip tests; the figure is drawn (and clipped)
// in every case.
template <class Corners>
int16_t draw_rectangle(DrawState& s, int16_t control, Corners corners) {
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s.lock);
        int32_t x1, y1, x2, y2;
        corners(x1, y1, x2, y2);
        const int32_t cx1 = s.clip_x1, cy1 = s.clip_y1, cx2 = s.clip_x2, cy2 = s.clip_y2;
        if (x1 > cx2 || x2 < cx1 || y2 < cy1 || y1 > cy2)
            set_result(1);
        else if (x1 < cx1 || x2 > cx2 || y1 < cy1 || y2 > cy2)
            set_result(2);

        const Rect clip = clip_rect(s);
        const Rect figure{x1, y1, x2, y2};
        touched = intersect(figure, clip);
        if (!touched.empty()) {
            const uint32_t pixel = colour_pixel(s, s.colour);
            const bool single = int64_t{x2} - x1 == 1 && int64_t{y2} - y1 == 1;
            if (control == kFilled || single) {
                fill(s, touched, pixel);
            } else {
                const Rect edges[4] = {
                    {x1, y1, x2, y1 + 1}, {x1, y2 - 1, x2, y2}, {x1, y1, x1 + 1, y2}, {x2 - 1, y1, x2, y2}};
                for (const Rect& e : edges) {
                    const Rect part = intersect(e, clip);
                    if (!part.empty()) fill(s, part, pixel);
                }
            }
            s.modified = 1;
        }
        show = shows_drawing(s);
    }
    notify_drawn(s, touched, show);
    return 1;
}

bool valid_control(int16_t control) { return control == kOutline || control == kFilled; }

bool in_clip(const DrawState& s, int32_t x, int32_t y) {
    return x >= s.clip_x1 && x <= s.clip_x2 && y >= s.clip_y1 && y <= s.clip_y2;
}

uint32_t& pixel_at(DrawState& s, int32_t x, int32_t y) { return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x]; }

// `map` turns the caller's coordinates into physical ones under the lock.
template <class Map>
int32_t set_pixel(DrawState& s, Map map, int32_t rgb) {
    int32_t previous, x, y;
    bool show;
    {
        std::lock_guard guard(s.lock);
        map(x, y);
        if (!in_clip(s, x, y)) return -1;
        uint32_t& p = pixel_at(s, x, y);
        previous = pixel_to_rgb(p);
        p = rgb_to_pixel(static_cast<uint32_t>(rgb));
        s.modified = 1;
        show = shows_drawing(s);
    }
    notify_drawn(s, Rect{x, y, x + 1, y + 1}, show);
    return previous;
}

template <class Map>
int32_t get_pixel(DrawState& s, Map map) {
    std::lock_guard guard(s.lock);
    int32_t x, y;
    map(x, y);
    if (!in_clip(s, x, y)) {
        set_result(1);
        return -1;
    }
    return pixel_to_rgb(pixel_at(s, x, y));
}

// Orders a pair of coordinates; result 3 when they were reversed.
template <class T>
void order(T& a, T& b) {
    if (a > b) {
        std::swap(a, b);
        set_result(3);
    }
}

}  // namespace

int16_t gfx_rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    if (!valid_control(control)) {
        set_result(-1);
        return 0;
    }
    order(x1, x2);
    order(y1, y2);
    return draw_rectangle(*s, control, [&](int32_t& px1, int32_t& py1, int32_t& px2, int32_t& py2) {
        // The far corner is one past the given one; no 16-bit wrap-around here.
        px1 = x1 + s->origin_x;
        py1 = y1 + s->origin_y;
        px2 = x2 + 1 + s->origin_x;
        py2 = y2 + 1 + s->origin_y;
    });
}

int16_t gfx_rectangle_w(int16_t control, const PointW& corner1, const PointW& corner2) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    if (!valid_control(control)) {
        set_result(-1);
        return 0;
    }
    return draw_rectangle(*s, control, [&](int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
        window_to_viewport(*s, corner1.x, corner1.y, x1, y1);
        window_to_viewport(*s, corner2.x, corner2.y, x2, y2);
        x1 += s->origin_x;
        x2 += s->origin_x;
        y1 += s->origin_y;
        y2 += s->origin_y;
        order(x1, x2);
        order(y1, y2);
        ++x2;
        ++y2;
    });
}

int32_t gfx_set_pixel_rgb(int16_t x, int16_t y, int32_t rgb) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return set_pixel(
        *s,
        [&](int32_t& px, int32_t& py) {
            px = x + s->origin_x;
            py = y + s->origin_y;
        },
        rgb);
}

int32_t gfx_set_pixel_rgb_w(double x, double y, int32_t rgb) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return set_pixel(
        *s,
        [&](int32_t& px, int32_t& py) {
            window_to_viewport(*s, x, y, px, py);
            px += s->origin_x;
            py += s->origin_y;
        },
        rgb);
}

int32_t gfx_get_pixel_rgb(int16_t x, int16_t y) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return get_pixel(*s, [&](int32_t& px, int32_t& py) {
        px = x + s->origin_x;
        py = y + s->origin_y;
    });
}

int32_t gfx_get_pixel_rgb_w(double x, double y) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return get_pixel(*s, [&](int32_t& px, int32_t& py) {
        window_to_viewport(*s, x, y, px, py);
        px += s->origin_x;
        py += s->origin_y;
    });
}

// Pixel arrays. Callers usually pass runs of consecutive points along a row;
// such runs that lie inside the clip are converted and copied as a whole,
// everything else goes point by point.
namespace {

constexpr int32_t kChunk = 256;  // points examined at a time for a run
constexpr int32_t kMinRun = 8;   // shorter runs go point by point

// The clip seen from the caller's viewport coordinates: a point (x, y) is
// inside when (x + dx, y + dy) lies in [0, w) x [0, h); `base` is the clip's
// top-left pixel.
struct ClipWindow {
    int32_t dx, dy;
    uint32_t w, h;
    ptrdiff_t stride;
    uint32_t* base;

    explicit ClipWindow(DrawState& s)
        : dx(s.origin_x - s.clip_x1),
          dy(s.origin_y - s.clip_y1),
          w(static_cast<uint32_t>(s.clip_x2 - s.clip_x1 + 1)),
          h(static_cast<uint32_t>(s.clip_y2 - s.clip_y1 + 1)),
          stride(s.stride),
          base(s.pixels + static_cast<ptrdiff_t>(s.clip_y1) * s.stride + s.clip_x1) {}

    bool inside(int32_t px, int32_t py) const { return static_cast<uint32_t>(px) < w && static_cast<uint32_t>(py) < h; }
    // Whether `len` points from clip-relative (px, py) along the row fit.
    bool run_inside(int32_t px, int32_t py, int32_t len) const {
        return px >= 0 && static_cast<int64_t>(px) + len <= w && static_cast<uint32_t>(py) < h;
    }
};

// How many of the first m points continue the first one along its row (>= 1).
inline int32_t run_length(const int16_t* __restrict x, const int16_t* __restrict y, int32_t m) {
    const int32_t x0 = x[0], y0 = y[0];
    // Scattered points end the run within the first few: answer without
    // scanning the whole chunk, which would cost a chunk's work per point.
    int32_t k = 1;
    const int32_t probe = std::min(m, kMinRun);
    while (k < probe && x[k] == x0 + k && y[k] == y0) ++k;
    if (k < probe) return k;
    int32_t differ = 0;
    for (int32_t j = 0; j < m; ++j) differ |= (x[j] - j - x0) | (y[j] - y0);
    if (differ == 0) return m;
    while (k < m && x[k] == x0 + k && y[k] == y0) ++k;
    return k;
}

struct Bounds {
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;  // inclusive, clip-relative
    void add(int32_t ax1, int32_t ay, int32_t ax2) {
        x1 = std::min(x1, ax1);
        x2 = std::max(x2, ax2);
        y1 = std::min(y1, ay);
        y2 = std::max(y2, ay);
    }
};

RV_GFX_VECTOR_CLONES
void write_pixels(const ClipWindow& c, int32_t n, const int16_t* x, const int16_t* y, const int32_t* rgb, Bounds& b) {
    int32_t i = 0;
    while (i < n) {
        const int32_t len = run_length(x + i, y + i, std::min(n - i, kChunk));
        const int32_t px = x[i] + c.dx, py = y[i] + c.dy;
        if (len >= kMinRun && c.run_inside(px, py, len)) {
            uint32_t* __restrict dst = c.base + py * c.stride + px;
            const int32_t* __restrict src = rgb + i;
            for (int32_t k = 0; k < len; ++k) dst[k] = rgb_to_pixel(static_cast<uint32_t>(src[k]));
            b.add(px, py, px + len - 1);
            i += len;
            continue;
        }
        for (const int32_t end = i + len; i < end; ++i) {
            const int32_t qx = x[i] + c.dx, qy = y[i] + c.dy;
            if (!c.inside(qx, qy)) continue;
            c.base[qy * c.stride + qx] = rgb_to_pixel(static_cast<uint32_t>(rgb[i]));
            b.add(qx, qy, qx);
        }
    }
}

RV_GFX_VECTOR_CLONES
void read_pixels(const ClipWindow& c, int32_t n, const int16_t* x, const int16_t* y, int32_t* rgb) {
    int32_t i = 0;
    while (i < n) {
        const int32_t len = run_length(x + i, y + i, std::min(n - i, kChunk));
        const int32_t px = x[i] + c.dx, py = y[i] + c.dy;
        if (len >= kMinRun && c.run_inside(px, py, len)) {
            const uint32_t* __restrict src = c.base + py * c.stride + px;
            int32_t* __restrict dst = rgb + i;
            for (int32_t k = 0; k < len; ++k) dst[k] = pixel_to_rgb(src[k]);
            i += len;
            continue;
        }
        for (const int32_t end = i + len; i < end; ++i) {
            const int32_t qx = x[i] + c.dx, qy = y[i] + c.dy;
            // A point outside the clip reads as the invalid colour's low 24 bits.
            rgb[i] = c.inside(qx, qy) ? pixel_to_rgb(c.base[qy * c.stride + qx]) : 0xFFFFFF;
        }
    }
}

}  // namespace

void gfx_set_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, const int32_t* rgb) {
    if (n <= 0 || x == nullptr || y == nullptr || rgb == nullptr) return;
    DrawState* s = find_window();
    if (s == nullptr) return;
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s->lock);
        Bounds b;
        write_pixels(ClipWindow(*s), n, x, y, rgb, b);
        if (b.x2 >= 0) {
            touched = {b.x1 + s->clip_x1, b.y1 + s->clip_y1, b.x2 + 1 + s->clip_x1, b.y2 + 1 + s->clip_y1};
            s->modified = 1;
        }
        show = shows_drawing(*s);
    }
    notify_drawn(*s, touched, show);
}

void gfx_get_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, int32_t* rgb) {
    if (n <= 0 || x == nullptr || y == nullptr || rgb == nullptr) return;
    DrawState* s = find_window();
    if (s == nullptr) return;
    std::lock_guard guard(s->lock);
    read_pixels(ClipWindow(*s), n, x, y, rgb);
}
