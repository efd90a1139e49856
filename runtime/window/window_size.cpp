// Window sizes: the frame in pixels of its space for children, child
// windows in text cells.
#include <cmath>

#include <ravendel/windows.h>

#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

// The value is clamped rather than wrapped, so for example 40000 becomes 32767 and -40000 becomes
// -32768.
int16_t i16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The argument order is type, x, y, h, w, which follows the record's field order: height comes
// before width.
void put(SizeRecord& r, int type, int x, int y, int h, int w) {
    r.type = i16(type);
    r.x = i16(x);
    r.y = i16(y);
    r.h = i16(h);
    r.w = i16(w);
}

// The window of a unit, for size operations; nullptr when it has none.
WindowRef unit_window(int32_t unit) {
    // This gives nullptr both for a unit with no window and for a window that has no handle yet or
    // has lost it.
    WindowRef ws = window_ref(unit_to_window(unit));
    return ws && ws->handle ? ws : nullptr;
}

// The cells a child can show at most: the surface size, capped by the frame's client area minus a
// scroll bar, divided by the cell size and rounded to the nearest cell. Example: a surface 640
// wide, a client area 500 wide and a 17-pixel scroll bar give min(640, 483) / 8 = 60.375, so 60
// columns.
void child_max_cells(WindowState& ws, const plat::Metrics& m, int& w, int& h) {
    plat::Rect client = plat::mdi_client_rect(G().frame);
    SurfaceFacts f = surface_facts(ws.surface);
    double pw = std::min(f.width, client.w - m.vscroll_w);
    double ph = std::min(f.height, client.h - m.hscroll_h);
    w = static_cast<int>(std::lround(pw / f.cell_w));
    h = static_cast<int>(std::lround(ph / f.cell_h));
}

}  // namespace
}  // namespace rv

using namespace rv;

int window_get_size(const int32_t& unit, const int32_t& what, SizeRecord& rec) {
    RuntimeGlobals& g = G();
    // `what` 1 and 3 ask for the maximum size, 2 and 4 for the current one. Values 1 and 2 always
    // describe the frame; 3 and 4 describe the unit's window, except for the frame unit.
    if (what < 1 || what > 4) return -1;
    bool frame = what <= 2 || unit == kFrameUnit;
    plat::Metrics m = plat::metrics();
    if (frame) {
        bool maximum = what == 1 || what == 3;
        if (maximum) {
            // The frame's maximum is the full client size in pixels, reported as type 4 at 0, 0.
            put(rec, 4, 0, 0, m.full_client_h, m.full_client_w);
            return 0;
        }
        if (!g.frame) {
            // Before the frame exists: the recorded start-up placement.
            switch (g.startup_show) {
                case 2: put(rec, 2, 0, 0, m.full_client_h, m.full_client_w); break;
                case 4: put(rec, 4, g.frame_rect.x, g.frame_rect.y, g.frame_rect.h, g.frame_rect.w); break;
                // Any recorded show value other than 2 or 4 reports type 1 only when it was 1,
                // otherwise 0, with all sizes zero.
                default: put(rec, g.startup_show == 1 ? 1 : 0, 0, 0, 0, 0); break;
            }
            return 0;
        }
        on_message([&] {
            switch (plat::frame_state(g.frame)) {
                case plat::ShowState::Minimised: put(rec, 1, 0, 0, 0, 0); break;
                case plat::ShowState::Maximised: put(rec, 2, 0, 0, m.full_client_h, m.full_client_w); break;
                case plat::ShowState::Normal: {
                    plat::Rect outer = plat::frame_outer_rect(g.frame);
                    plat::Rect client = plat::mdi_client_rect(g.frame);
                    // The position comes from the frame's outer rectangle, but the height and
                    // width come from its space for children.
                    put(rec, 4, outer.x, outer.y, client.h, client.w);
                    break;
                }
            }
        });
        return 0;
    }
    WindowRef ws = unit_window(unit);
    // A window that was never configured has no cell size to report in, so it gives -1.
    if (!ws || !ws->configured) return -1;
    int result = 0;
    on_message([&] {
        // The window can lose its handle between the checks above and this message-thread call. In
        // that case `result` makes the whole call fail.
        if (!ws->handle) {
            result = -1;
            return;
        }
        int mw = 0, mh = 0;
        child_max_cells(*ws, m, mw, mh);
        // The maximum is reported as type 4 whatever state the window is in now.
        if (what == 3) {
            put(rec, 4, 0, 0, mh, mw);
            return;
        }
        switch (plat::child_state(ws->handle)) {
            case plat::ShowState::Minimised: put(rec, 1, 0, 0, 0, 0); break;
            case plat::ShowState::Maximised: put(rec, 2, 0, 0, mh, mw); break;
            case plat::ShowState::Normal: {
                plat::Rect outer = plat::child_outer_rect(ws->handle);
                plat::Rect client = plat::child_client_rect(ws->handle);
                SurfaceFacts f = surface_facts(ws->surface);
                // Pixels are divided by the cell size and truncated. Example: a client area of 645
                // x 400 with 8 x 16 cells reports w 80, h 25.
                put(rec, 4, outer.x / f.cell_w, outer.y / f.cell_h, client.h / f.cell_h, client.w / f.cell_w);
                break;
            }
        }
    });
    return result;
}

int window_set_size(const int32_t& unit, const SizeRecord& rec) {
    RuntimeGlobals& g = G();
    if (unit == kFrameUnit) {
        // When the frame is not available here, the request is stored unchecked as the start-up
        // placement and the call still returns -1.
        if (g.in_hook || !g.frame) {
            // Inside the menu hook: only the start-up placement is recorded.
            g.startup_show_set = 1;
            g.startup_show = rec.type;
            if (rec.type == 4) g.frame_rect = {rec.x, rec.y, rec.w, rec.h};
            return -1;
        }
        // The type is only checked when the frame is actually changed; an unknown type sets
        // graphics result -4.
        if (rec.type < 1 || rec.type > 4) {
            set_graphics_result(-4);
            return -1;
        }
        on_message([&] {
            switch (rec.type) {
                case 1: plat::frame_show(g.frame, plat::ShowState::Minimised); break;
                case 2: plat::frame_show(g.frame, plat::ShowState::Maximised); break;
                case 3: plat::frame_show(g.frame, plat::ShowState::Normal); break;
                // Type 4 gives the frame's space for children in pixels, as x, y, w, h.
                case 4: plat::frame_set_client_space(g.frame, rec.x, rec.y, rec.w, rec.h); break;
            }
        });
        set_graphics_result(0);
        return 0;
    }
    if (g.in_hook || g.graphics_starting) return -1;
    WindowRef ws;
    // On the program thread, the thread's current window gets its default configuration here if it
    // never had one, so that the size can be applied. Other threads only look the window up.
    if (on_program_thread()) {
        int n = unit_to_window(unit);
        ws = window_ref(n);
        if (ws && ws->handle && !ws->closed && !ws->configured && n == thread_record().current_window)
            current_window(true);
    } else {
        ws = unit_window(unit);
    }
    if (!ws || !ws->handle || ws->closed || !ws->configured) return -1;
    // Type 4 needs a positive height and width in cells; a bad request sets graphics result -4.
    if (rec.type < 1 || rec.type > 4 || (rec.type == 4 && (rec.h <= 0 || rec.w <= 0))) {
        set_graphics_result(-4);
        return -1;
    }
    on_message([&] {
        if (!ws->handle) return;
        switch (rec.type) {
            case 1: plat::child_show(ws->handle, plat::ShowState::Minimised); break;
            case 2: plat::child_show(ws->handle, plat::ShowState::Maximised); break;
            case 3: plat::child_show(ws->handle, plat::ShowState::Normal); break;
            // The window is first restored to normal and only then placed.
            case 4:
                plat::child_show(ws->handle, plat::ShowState::Normal);
                place_in_cells(*ws, rec);
                break;
        }
    });
    set_graphics_result(0);
    return 0;
}

namespace rv {

// Cells are turned into an outer rectangle by adding this window's frame, that is the outer size
// minus the client size. Example: 80 x 25 cells of 8 x 16 pixels, with an outer size of 660 x 440
// and a client size of 640 x 400, gives w = 640 + 20 = 660 and h = 400 + 40 + 1 = 441, placed at x
// * 8, y * 16.
void place_in_cells(WindowState& ws, const SizeRecord& rec) {
    // Borders, caption and scroll bars as this window has them.
    plat::Rect outer = plat::child_outer_rect(ws.handle);
    plat::Rect client = plat::child_client_rect(ws.handle);
    SurfaceFacts f = surface_facts(ws.surface);
    int w = rec.w * f.cell_w + (outer.w - client.w);
    int h = rec.h * f.cell_h + (outer.h - client.h) + 1;
    plat::child_move_resize_outer(ws.handle, {rec.x * f.cell_w, rec.y * f.cell_h, w, h});
}

}  // namespace rv
