// Shared pieces of the drawing operations. Not for use outside runtime/graphics.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/graphics.h"

// Hot loops get a wide-vector variant picked at load time where available.
// Not in sanitizer builds: the load-time selector would run before the
// sanitizer runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define RV_GFX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RV_GFX_VECTOR_CLONES
#endif

namespace rv::gfx {

// The runtime-wide result register, shared by all threads and windows.
extern std::atomic<int16_t> graphics_result;

inline void set_result(int16_t code) { graphics_result.store(code, std::memory_order_relaxed); }

// The standard 256-entry palette new surfaces start from.
extern const std::array<PaletteEntry, 256> default_palette;

// One byte per palette entry: 1 where the display cannot show the entry's
// colour exactly. Filled at every palette creation, shared by all windows.
extern std::array<std::atomic<uint8_t>, 256> inexact_colour_flags;

// How the calling thread's current window is found (gfx_set_window_resolver).
extern std::atomic<WindowResolver> window_resolver;

// As find_window, but leaves the result alone when a window is found.
inline DrawState* find_window_keep_result() {
    WindowResolver resolve = window_resolver.load(std::memory_order_acquire);
    DrawState* s = resolve != nullptr ? resolve() : nullptr;
    if (s == nullptr || !s->has_surface.load(std::memory_order_acquire)) {
        set_result(-1);
        return nullptr;
    }
    return s;
}

// The calling thread's current window. Sets the result to 0, or to -1 and
// returns nullptr when there is none. Inline: the single-pixel operations
// pay for nothing but the lookup and their lock.
inline DrawState* find_window() {
    DrawState* s = find_window_keep_result();
    if (s != nullptr) set_result(0);
    return s;
}

extern std::atomic<ConfigApplier> config_applier;
extern std::atomic<PendingLineEnder> pending_line_ender;
extern std::atomic<RuntimeErrorReporter> runtime_error_reporter;
DisplayInfo display_info();

constexpr int32_t kRgbFlag = static_cast<int32_t>(0x80000000u);
inline bool is_rgb(int32_t colour) { return (colour & kRgbFlag) != 0; }

// 0x00BBGGRR <-> surface pixel 0xFFRRGGBB.
inline uint32_t rgb_to_pixel(uint32_t rgb) {
    return 0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu);
}
inline int32_t pixel_to_rgb(uint32_t pixel) {
    return static_cast<int32_t>((pixel & 0xFFu) << 16 | (pixel & 0xFF00u) | (pixel >> 16 & 0xFFu));
}
inline int32_t entry_rgb(const PaletteEntry& e) { return static_cast<int32_t>(e.red | e.green << 8 | e.blue << 16); }

// Palette entry an index colour resolves to; an index beyond the palette
// resolves to its last entry.
inline const PaletteEntry& palette_entry(const DrawState& s, int32_t colour) {
    int index = colour & 0xFFFF;
    int last = s.colour_count > 0 ? s.colour_count - 1 : 0;
    return s.palette[static_cast<size_t>(index > last ? last : index)];
}

// A colour value as RGB 0x00BBGGRR, indexes looked up in the window palette.
inline int32_t colour_rgb(const DrawState& s, int32_t colour) {
    return is_rgb(colour) ? (colour & 0xFFFFFF) : entry_rgb(palette_entry(s, colour));
}

// The surface pixel a colour value draws as. RGB colours draw as given on the
// true-colour surface.
inline uint32_t colour_pixel(const DrawState& s, int32_t colour) {
    return rgb_to_pixel(static_cast<uint32_t>(colour_rgb(s, colour)));
}

// Nearest palette entry to an RGB colour (first of equals).
int32_t nearest_index(const DrawState& s, int32_t rgb);

// Builds the logical palette for `colour_count` and refreshes the shared
// inexact flags.
void create_palette(DrawState& s, int colour_count);

inline int32_t pack(int32_t x, int32_t y) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x));
}

// Rounds half away from zero; NaN gives 0 and values are kept within a range
// that later arithmetic cannot overflow.
inline int32_t round_away(double v) {
    constexpr double kLimit = 1 << 30;
    if (std::isnan(v)) return 0;
    v = v > 0 ? v + 0.5 : v - 0.5;
    if (v > kLimit) return static_cast<int32_t>(kLimit);
    if (v < -kLimit) return static_cast<int32_t>(-kLimit);
    return static_cast<int32_t>(v);
}

void recompute_scales(DrawState& s);

// Window coordinates -> viewport coordinates (with the y-up reflection).
void window_to_viewport(const DrawState& s, double wx, double wy, int32_t& vx, int32_t& vy);
// Viewport coordinates -> window coordinates.
PointW viewport_to_window(const DrawState& s, int32_t vx, int32_t vy);

// A half-open rectangle in physical pixels.
struct Rect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x1 >= x2 || y1 >= y2; }
};

inline Rect clip_rect(const DrawState& s) { return {s.clip_x1, s.clip_y1, s.clip_x2 + 1, s.clip_y2 + 1}; }
inline Rect intersect(const Rect& a, const Rect& b) {
    return {a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1, a.x2 < b.x2 ? a.x2 : b.x2, a.y2 < b.y2 ? a.y2 : b.y2};
}

// Fills `r` (already inside the surface) with `pixel`.
void fill(DrawState& s, const Rect& r, uint32_t pixel);

// True when drawing should also be shown: not while the window is minimised
// and is its own display window. Read under the lock.
inline bool shows_drawing(const DrawState& s) {
    bool own_display = s.display_window == nullptr || s.display_window == s.window;
    return !(s.minimised && own_display);
}

// Tells the window what was drawn; call after leaving the lock.
inline void notify_drawn(const DrawState& s, const Rect& r, bool show) {
    if (show && !r.empty() && s.on_drawn != nullptr) s.on_drawn(s.on_drawn_ctx, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
}
inline void notify_repaint(const DrawState& s) {
    if (s.on_repaint != nullptr) s.on_repaint(s.on_repaint_ctx);
}

// Text-window work that the surface operations trigger (text_lines.cpp,
// text_window.cpp).
void text_lines_discard(DrawState& s);
void text_lines_blank_window(DrawState& s);
void caret_hide(DrawState& s);
void caret_show(DrawState& s);

}  // namespace rv::gfx
