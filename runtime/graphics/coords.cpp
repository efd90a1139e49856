// Current position, viewport, clip rectangle and window coordinates.
//
// Physical coordinates are surface pixels; viewport coordinates are physical
// minus the viewport origin; window coordinates are real-valued and map onto
// the clip rectangle.
#include <cmath>
#include <mutex>
#include <utility>

#include "runtime/graphics/gfx_internal.h"

namespace rv::gfx {

// Converts between physical, viewport and real-valued window coordinates, and sets the current
// position, viewport, clip rectangle and window mapping of the current window. Each public call
// finds the window, returns a fixed value when there is none, and otherwise works under the
// window's lock. Viewport values are physical values minus origin_x and origin_y. recompute_scales
// sets scale_x and scale_y to the clip extent per window unit, or to 0 when the window has no
// width. Setting the origin, the viewport or the window bounds reruns it, so the window mapping
// follows those changes.
void recompute_scales(DrawState& s) {
    const double wx = s.window_x2 - s.window_x1, wy = s.window_y2 - s.window_y1;
    s.scale_x = wx != 0 ? (s.clip_x2 - s.clip_x1) / wx : 0;
    s.scale_y = wy != 0 ? (s.clip_y2 - s.clip_y1) / wy : 0;
    s.inverse_scale_x = s.scale_x != 0 ? 1 / s.scale_x : 0;
    s.inverse_scale_y = s.scale_y != 0 ? 1 / s.scale_y : 0;
}

namespace {

// The y-up reflection, its own inverse: about the clip rectangle when the
// origin is the clip's top-left corner, else about the surface.
int32_t reflect_y(const DrawState& s, int32_t y) {
    // Example with clip y from 0 to 199 and the origin at the clip's top-left corner: y 10 maps to
    // 189, and 189 maps back to 10. In the other case, surface height 480 and origin y 20 map y 10
    // to 449.
    if (s.origin_x == s.clip_x1 && s.origin_y == s.clip_y1) return s.clip_y2 - y - s.origin_y;
    return s.surface_height - y - s.origin_y - 1;
}

}  // namespace

void window_to_viewport(const DrawState& s, double wx, double wy, int32_t& vx, int32_t& vy) {
    // Example: window x from 0 to 100 and clip x from 0 to 200 give scale 2, so wx 25 becomes 50
    // before any reflection.
    vx = round_away((wx - s.window_x1) * s.scale_x);
    vy = round_away((wy - s.window_y1) * s.scale_y);
    if (s.y_up) vy = reflect_y(s, vy);
}

PointW viewport_to_window(const DrawState& s, int32_t vx, int32_t vy) {
    const int32_t y = s.y_up ? reflect_y(s, vy) : vy;
    // Undoes the reflection first, then the scale. The result is not rounded.
    return {vx * s.inverse_scale_x + s.window_x1, y * s.inverse_scale_y + s.window_y1};
}

}  // namespace rv::gfx

using namespace rv::gfx;

namespace {

// Moves to viewport (x, y); returns the previous viewport position.
void move_to(DrawState& s, int32_t x, int32_t y, int32_t& old_x, int32_t& old_y) {
    // The stored position is physical, so a later origin change does not move it.
    old_x = s.position_x - s.origin_x;
    old_y = s.position_y - s.origin_y;
    s.position_x = x + s.origin_x;
    s.position_y = y + s.origin_y;
}

// Swaps, clamps and checks a clip rectangle; false (result -1) when empty.
bool normalise_clip(const DrawState& s, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    // Each swap, and each coordinate clamped to the surface below, sets result 3, and the call
    // goes on.
    if (x1 > x2) {
        std::swap(x1, x2);
        set_result(3);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
        set_result(3);
    }
    auto clamp = [](int32_t& v, int32_t hi) {
        if (v < 0) {
            v = 0;
            set_result(3);
        } else if (v > hi) {
            v = hi;
            set_result(3);
        }
    };
    clamp(x1, s.surface_width - 1);
    clamp(x2, s.surface_width - 1);
    clamp(y1, s.surface_height - 1);
    clamp(y2, s.surface_height - 1);
    // Empty means the two edges are equal after clamping. For example x1 = -5 and x2 = -2 both
    // clamp to 0. A rectangle one pixel wide is rejected too.
    if (x1 == x2 || y1 == y2) {
        set_result(-1);
        return false;
    }
    return true;
}

}  // namespace

int32_t gfx_move_to(const int16_t& x, const int16_t& y, PositionXY& out) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t old_x, old_y;
    {
        std::lock_guard guard(s->lock);
        move_to(*s, x, y, old_x, old_y);
    }
    // The int16 outputs and the packed return value carry the same previous viewport position.
    out.x = static_cast<int16_t>(old_x);
    out.y = static_cast<int16_t>(old_y);
    return pack(old_x, old_y);
}

int32_t gfx_move_to(int16_t x, int16_t y) {
    PositionXY unused{};
    return gfx_move_to(x, y, unused);
}

// Converts the target to viewport coordinates, moves there, and converts the previous position
// back, all within one hold of the lock.
PointW gfx_move_to_w(double x, double y) {
    DrawState* s = find_window();
    if (s == nullptr) return {-1, -1};
    std::lock_guard guard(s->lock);
    int32_t vx, vy, old_x, old_y;
    window_to_viewport(*s, x, y, vx, vy);
    move_to(*s, vx, vy, old_x, old_y);
    return viewport_to_window(*s, old_x, old_y);
}

int32_t gfx_get_position() {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    return pack(s->position_x - s->origin_x, s->position_y - s->origin_y);
}

int32_t gfx_get_position(int32_t& out) {
    out = gfx_get_position();
    return out;
}

PointW gfx_get_position_w() {
    DrawState* s = find_window();
    if (s == nullptr) return {-1, -1};
    std::lock_guard guard(s->lock);
    return viewport_to_window(*s, s->position_x - s->origin_x, s->position_y - s->origin_y);
}

// Returns 0 rather than -1 when there is no window, as do the calls below.
int32_t gfx_set_viewport_origin(int16_t x, int16_t y) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    const int32_t previous = pack(s->origin_x, s->origin_y);
    s->origin_x = x;
    s->origin_y = y;
    recompute_scales(*s);
    return previous;
}

int32_t gfx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    int32_t a = x1, b = y1, c = x2, d = y2;
    // When the rectangle is rejected, the old clip rectangle stays and the call returns 0.
    if (!normalise_clip(*s, a, b, c, d)) return 0;
    s->clip_x1 = a;
    s->clip_y1 = b;
    s->clip_x2 = c;
    s->clip_y2 = d;
    return 1;
}

int32_t gfx_set_viewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    // The origin comes from the smaller corner before clamping. It is set even when the rectangle
    // is then rejected.
    s->origin_x = x1 < x2 ? x1 : x2;
    s->origin_y = y1 < y2 ? y1 : y2;
    int32_t a = x1, b = y1, c = x2, d = y2;
    if (!normalise_clip(*s, a, b, c, d)) return 0;
    s->clip_x1 = a;
    s->clip_y1 = b;
    s->clip_x2 = c;
    s->clip_y2 = d;
    recompute_scales(*s);
    return 1;
}

int32_t gfx_set_window(int32_t y_up, double x1, double y1, double x2, double y2) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    // Bounds that are equal or not finite define no mapping.
    if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2)) || x1 == x2 || y1 == y2) {
        set_result(-1);
        return 0;
    }
    // Bounds are checked and swapped before the lock is taken; only the stores below need the
    // lock.
    if (x1 > x2) {
        std::swap(x1, x2);
        set_result(3);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
        set_result(3);
    }
    std::lock_guard guard(s->lock);
    s->window_x1 = x1;
    s->window_y1 = y1;
    s->window_x2 = x2;
    s->window_y2 = y2;
    // Only bit 0 of y_up counts.
    s->y_up = (y_up & 1) ? 1 : 0;
    recompute_scales(*s);
    return 1;
}

int32_t gfx_viewport_to_physical(int16_t x, int16_t y) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    // A plain offset by the origin, with no clamping.
    return pack(x + s->origin_x, y + s->origin_y);
}

int32_t gfx_physical_to_viewport(int16_t x, int16_t y) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    return pack(x - s->origin_x, y - s->origin_y);
}

int32_t gfx_window_to_viewport(double x, double y) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    int32_t vx, vy;
    window_to_viewport(*s, x, y, vx, vy);
    return pack(vx, vy);
}

PointW gfx_viewport_to_window(int16_t x, int16_t y) {
    DrawState* s = find_window();
    if (s == nullptr) return {0, 0};
    std::lock_guard guard(s->lock);
    return viewport_to_window(*s, x, y);
}
