// Marking a selection in a child window: the marking modes, the mouse and
// key routines that move the corners, the marks over the surface, and the
// Select commands of the Edit menu.
#include "runtime/window/selection.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/gfx_internal.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/pause.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/text_link.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

// Key presses of the current run of key repeats; any character, and the
// release of the key, end the run. It stops at its largest value rather
// than turning negative.
int8_t g_step = 0;

constexpr int kAutoscrollMs = 50;

WindowState* active_window() {
    RuntimeGlobals& g = G();
    return g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
}

void set_window_caption(WindowState& ws, const std::string& caption) {
    ws.set_caption(caption);
    if (ws.handle) plat::child_set_caption(ws.handle, caption);
}

void set_copy_enabled(WindowState& ws, bool on) {
    ws.selection.copy_enabled = on;
    plat::MenuHandle owner = nullptr;
    int pos = 0;
    plat::MenuItem item;
    if (plat::menu_find_id(G().menu_bar, 1004, &owner, &pos) && plat::menu_get(owner, pos, item)) {
        item.grayed = !on;
        item.disabled = false;
        plat::menu_set(owner, pos, item);
    }
    redraw_menu_bar();
}

// The colour of the marks, 0x00BBGGRR: the text colour on a white
// background (not-XOR with white would change nothing), else the
// background colour; never white itself.
int32_t mark_colour(WindowState& ws) {
    DrawState* ds = surface_state(ws.surface);
    std::unique_lock<std::recursive_mutex> lock(ds->lock, std::try_to_lock);
    if (!lock.owns_lock()) return 0;
    int32_t bg = gfx::colour_rgb(*ds, ds->background_colour);
    int32_t colour = bg == 0xFFFFFF ? gfx::colour_rgb(*ds, ds->text_colour) : bg;
    // White text on white would leave the mark unseen: such a mark inverts.
    return colour == 0xFFFFFF ? 0 : colour;
}

void toggle_mark(WindowState& ws, const SelectionMark& mark) {
    auto& marks = ws.selection.marks;
    auto it = std::find(marks.begin(), marks.end(), mark);
    if (it != marks.end())
        marks.erase(it);
    else
        marks.push_back(mark);
    if (ws.handle) plat::child_request_repaint(ws.handle);
}

void draw_mark(WindowState& ws) {
    if (ws.selection.text_marking)
        mark_text_selection(ws);
    else
        mark_graphics_selection(ws);
}

void show_mark(WindowState& ws) {
    if (!ws.selection.mark_shown) draw_mark(ws);
}

void remove_mark(WindowState& ws) {
    if (ws.selection.mark_shown) draw_mark(ws);
}

// The area the corners move in: the text grid or the surface.
void area_of(WindowState& ws, int* w, int* h) {
    SurfaceFacts f = surface_facts(ws.surface);
    if (ws.selection.text_marking) {
        *w = f.columns;
        *h = f.rows;
    } else {
        *w = f.width;
        *h = f.height;
    }
}

void clamp_to_area(WindowState& ws, int* x, int* y) {
    int w = 0, h = 0;
    area_of(ws, &w, &h);
    *x = std::clamp(*x, 0, std::max(0, w - 1));
    *y = std::clamp(*y, 0, std::max(0, h - 1));
}

void scroll_position(WindowState& ws, int* x, int* y) {
    *x = *y = 0;
    if (ws.handle) plat::child_scroll_pos(ws.handle, x, y);
}

plat::Rect client_of(WindowState& ws) { return ws.handle ? plat::child_client_rect(ws.handle) : plat::Rect{}; }

// Scrolls the window to show surface position (x, y) at its top-left.
void scroll_to(WindowState& ws, int x, int y) {
    if (!ws.handle) return;
    SurfaceFacts f = surface_facts(ws.surface);
    plat::Rect c = client_of(ws);
    x = std::clamp(x, 0, std::max(0, f.width - c.w));
    y = std::clamp(y, 0, std::max(0, f.height - c.h));
    int sx = 0, sy = 0;
    scroll_position(ws, &sx, &sy);
    if (x == sx && y == sy) return;
    plat::child_set_scroll(ws.handle, f.width, f.height, x, y);
    ws.update_view();
}

// The corner under a client position: surface pixels, or the cell (the
// column rounded to the nearest cell edge on a press, truncated otherwise).
void corner_at(WindowState& ws, int x, int y, bool press, int* cx, int* cy) {
    int sx = 0, sy = 0;
    scroll_position(ws, &sx, &sy);
    if (ws.selection.text_marking) {
        SurfaceFacts f = surface_facts(ws.surface);
        int cw = std::max(1, f.cell_w), ch = std::max(1, f.cell_h);
        *cx = press ? (x + sx + cw / 2) / cw : (x + sx) / cw;
        *cy = (y + sy) / ch;
    } else {
        *cx = x + sx;
        *cy = y + sy;
    }
    clamp_to_area(ws, cx, cy);
}

// Moves the moving corner, redrawing the mark when it changed.
void move_corner(WindowState& ws, int x, int y) {
    SelectionState& s = ws.selection;
    if (x == s.moving_x && y == s.moving_y) return;
    remove_mark(ws);
    s.moving_x = x;
    s.moving_y = y;
    draw_mark(ws);
}

void schedule_autoscroll(WindowState& ws);

// One step of a drag: at or past an edge of the client area the window
// scrolls a line that way and the pointer is held at the edge; then the
// moving corner follows the pointer.
void drag_step(WindowState& ws) {
    SelectionState& s = ws.selection;
    plat::Rect c = client_of(ws);
    SurfaceFacts f = surface_facts(ws.surface);
    int x = s.pointer_x, y = s.pointer_y;
    int sx = 0, sy = 0;
    scroll_position(ws, &sx, &sy);
    int nx = sx, ny = sy;
    bool outside = false;
    if (x >= c.w) {
        nx += f.cell_w, x = c.w - 1, outside = true;
    } else if (x <= 0) {
        nx -= f.cell_w, x = 0, outside = true;
    }
    if (y >= c.h) {
        ny += f.cell_h, y = c.h - 1, outside = true;
    } else if (y <= 0) {
        ny -= f.cell_h, y = 0, outside = true;
    }
    if (outside) scroll_to(ws, nx, ny);
    int cx = 0, cy = 0;
    corner_at(ws, x, y, false, &cx, &cy);
    move_corner(ws, cx, cy);
    if (outside) schedule_autoscroll(ws);
}

// While the pointer stays outside during a drag, the window goes on
// scrolling without further mouse messages.
void schedule_autoscroll(WindowState& ws) {
    if (ws.selection.autoscroll_due || !ws.handle) return;
    ws.selection.autoscroll_due = true;
    const int number = ws.number;
    plat::WindowHandle handle = ws.handle;
    plat::child_call_later(handle, kAutoscrollMs, [number, handle] {
        WindowState* w = window_by_number(number);
        if (!w || w->handle.load() != handle) return;
        w->selection.autoscroll_due = false;
        SelectionState& s = w->selection;
        if (!s.marking() || s.drag_state != 2) return;
        plat::Rect c = client_of(*w);
        if (s.pointer_x >= c.w || s.pointer_x <= 0 || s.pointer_y >= c.h || s.pointer_y <= 0) drag_step(*w);
    });
}

bool selecting_mouse(WindowState& ws) { return !ws.scale_to_fit && ws.selection.marking(); }

void unpack(int32_t position, int* x, int* y) {
    *x = static_cast<int16_t>(position & 0xFFFF);
    *y = static_cast<int16_t>(static_cast<uint32_t>(position) >> 16);
}

// Scrolls so that the moving corner's cell or pixel is inside the client area.
void keep_corner_visible(WindowState& ws) {
    SelectionState& s = ws.selection;
    SurfaceFacts f = surface_facts(ws.surface);
    int px = s.moving_x, py = s.moving_y, pw = 1, ph = 1;
    if (s.text_marking) {
        px *= f.cell_w, py *= f.cell_h;
        pw = f.cell_w, ph = f.cell_h;
    }
    plat::Rect c = client_of(ws);
    int sx = 0, sy = 0;
    scroll_position(ws, &sx, &sy);
    int nx = sx, ny = sy;
    if (px < sx)
        nx = px;
    else if (px + pw > sx + c.w)
        nx = px + pw - c.w;
    if (py < sy)
        ny = py;
    else if (py + ph > sy + c.h)
        ny = py + ph - c.h;
    scroll_to(ws, nx, ny);
}

void reset_selection(WindowState& ws) {
    bool had_marks = !ws.selection.marks.empty();
    ws.selection = SelectionState{};
    if (had_marks && ws.handle) plat::child_request_repaint(ws.handle);
}

}  // namespace

std::unique_lock<std::recursive_mutex> lock_for_command(DrawState& ds, int ms) {
    std::unique_lock<std::recursive_mutex> lock(ds.lock, std::try_to_lock);
    if (lock.owns_lock()) return lock;
    // Long text output lets the lock go for a moment while it is wanted.
    ds.lock_wanted.fetch_add(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        lock.try_lock();
    }
    ds.lock_wanted.fetch_sub(1);
    return lock;
}

void mark_text_selection(WindowState& ws) {
    SelectionState& s = ws.selection;
    toggle_mark(ws, SelectionMark{true, s.anchor_x, s.anchor_y, s.moving_x, s.moving_y, mark_colour(ws)});
    s.mark_shown = !s.mark_shown;
}

void mark_graphics_selection(WindowState& ws) {
    SelectionState& s = ws.selection;
    toggle_mark(ws, SelectionMark{false, s.anchor_x, s.anchor_y, s.moving_x, s.moving_y, mark_colour(ws)});
    s.mark_shown = !s.mark_shown;
}

void selection_paint(WindowState& ws, plat::PaintContext& pc, int client_w, int client_h) {
    (void)client_h;
    if (ws.selection.marks.empty() || ws.scale_to_fit) return;
    SurfaceFacts f = surface_facts(ws.surface);
    int sx = 0, sy = 0;
    scroll_position(ws, &sx, &sy);
    const int cw = f.cell_w, ch = f.cell_h;
    for (const SelectionMark& m : ws.selection.marks) {
        if (m.ax < 0 || m.mx < 0) continue;
        std::vector<plat::Rect> filled, outlines;
        if (m.text) {
            int r1 = m.ay, c1 = m.ax, r2 = m.my, c2 = m.mx;
            if (r1 > r2 || (r1 == r2 && c1 > c2)) std::swap(r1, r2), std::swap(c1, c2);
            const int x1 = c1 * cw - sx, x2 = (c2 + 1) * cw - sx;
            if (r1 == r2) {
                filled.push_back({x1, r1 * ch - sy, x2 - x1, ch});
            } else {
                filled.push_back({x1, r1 * ch - sy, client_w - x1, ch});
                if (r2 > r1 + 1) filled.push_back({0, (r1 + 1) * ch - sy, client_w, (r2 - r1 - 1) * ch});
                filled.push_back({0, r2 * ch - sy, x2, ch});
            }
        } else {
            outlines.push_back({std::min(m.ax, m.mx) - sx, std::min(m.ay, m.my) - sy, std::abs(m.mx - m.ax) + 1,
                                std::abs(m.my - m.ay) + 1});
        }
        const auto v = static_cast<uint32_t>(m.rgb);
        const uint32_t rgb = (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
        plat::paint_not_xor(pc, filled, outlines, rgb);
    }
}

int select_mouse_down(WindowState& ws, int32_t position) {
    if (!selecting_mouse(ws)) return 0;
    SelectionState& s = ws.selection;
    if (s.locked) return 1;
    remove_mark(ws);
    if (!s.started) {
        caret_hide(ws);
        s.started = true;
        set_window_caption(ws, (s.text_marking ? "Select Text - " : "Select graphics in ") + ws.title());
    }
    // The toolkit keeps sending the pointer's moves to the window while the
    // button is held: that is the capture.
    int x = 0, y = 0;
    unpack(position, &x, &y);
    s.pointer_x = x, s.pointer_y = y;
    int cx = 0, cy = 0;
    corner_at(ws, x, y, true, &cx, &cy);
    s.anchor_x = s.moving_x = cx;
    s.anchor_y = s.moving_y = cy;
    s.mark_pending = false;
    draw_mark(ws);
    s.drag_state = 2;
    return 1;
}

int select_mouse_move(WindowState& ws, int32_t position) {
    if (!selecting_mouse(ws)) return 0;
    SelectionState& s = ws.selection;
    if (s.locked) return 1;
    if (s.drag_state == 0) return 0;
    if (s.drag_state != 2) return 1;
    unpack(position, &s.pointer_x, &s.pointer_y);
    drag_step(ws);
    return 1;
}

int select_mouse_up(WindowState& ws, int32_t position) {
    if (!selecting_mouse(ws)) return 0;
    SelectionState& s = ws.selection;
    if (s.locked) return 1;
    if (s.drag_state == 0) return 0;
    if (s.drag_state != 2) return 1;
    int x = 0, y = 0;
    unpack(position, &x, &y);
    plat::Rect c = client_of(ws);
    if (x < 0 || y < 0 || x >= c.w || y >= c.h) {
        x = std::clamp(x, 0, std::max(0, c.w - 1));
        y = std::clamp(y, 0, std::max(0, c.h - 1));
        int cx = 0, cy = 0;
        corner_at(ws, x, y, false, &cx, &cy);
        move_corner(ws, cx, cy);
    }
    s.drag_state = 3;
    set_copy_enabled(ws, true);
    return 1;
}

void select_key(WindowState& ws, int vk, int mods) {
    SelectionState& s = ws.selection;
    if (vk == plat::kVkShift) {
        s.extending = true;
        return;
    }
    if (g_step < INT8_MAX) ++g_step;
    const bool ctrl = (mods & plat::kModCtrl) != 0;
    SurfaceFacts f = surface_facts(ws.surface);
    plat::Rect c = client_of(ws);
    int page_w = c.w, page_h = c.h;
    if (s.text_marking) {
        page_w = c.w / std::max(1, f.cell_w);
        page_h = c.h / std::max(1, f.cell_h);
    }
    int area_w = 0, area_h = 0;
    area_of(ws, &area_w, &area_h);
    const int old_x = std::max(0, s.moving_x), old_y = std::max(0, s.moving_y);
    int x = old_x, y = old_y;
    switch (vk) {
        case plat::kVkPrior: (ctrl ? x : y) -= ctrl ? page_w : page_h; break;
        case plat::kVkNext: (ctrl ? x : y) += ctrl ? page_w : page_h; break;
        case plat::kVkEnd:
            x = area_w - 1;
            if (ctrl) y = area_h - 1;
            break;
        case plat::kVkHome:
            x = 0;
            if (ctrl) y = 0;
            break;
        case plat::kVkLeft: x -= g_step; break;
        case plat::kVkUp: y -= g_step; break;
        case plat::kVkRight: x += g_step; break;
        case plat::kVkDown: y += g_step; break;
        default: return;
    }
    clamp_to_area(ws, &x, &y);
    if (s.extending) {
        if (s.mark_pending) {
            s.mark_pending = false;
            caret_hide(ws);
            s.anchor_x = old_x, s.anchor_y = old_y;
            s.moving_x = old_x, s.moving_y = old_y;
            show_mark(ws);
            set_copy_enabled(ws, true);
        } else if (x == s.moving_x && y == s.moving_y) {
            return;
        }
        move_corner(ws, x, y);
    } else {
        if (!s.mark_pending) {
            remove_mark(ws);
            set_copy_enabled(ws, false);
            s.drag_state = 0;
            caret_show(ws);
            s.mark_pending = true;
        }
        s.moving_x = s.anchor_x = x;
        s.moving_y = s.anchor_y = y;
    }
    keep_corner_visible(ws);
}

bool selection_key_down(WindowState& ws, int vk, int mods) {
    SelectionState& s = ws.selection;
    if (!s.marking()) return false;
    // Esc ends the marking through Resume, and Ctrl+Insert copies: both go
    // on as they do outside a marking.
    if (vk == plat::kVkEscape || vk == plat::kVkInsert) return false;
    if (s.locked) return true;
    s.extending = (mods & plat::kModShift) != 0 || vk == plat::kVkShift;
    select_key(ws, vk, mods);
    switch (vk) {
        case plat::kVkShift:
        case plat::kVkPrior:
        case plat::kVkNext:
        case plat::kVkEnd:
        case plat::kVkHome:
        case plat::kVkLeft:
        case plat::kVkUp:
        case plat::kVkRight:
        case plat::kVkDown: return true;
        default: return false;  // its character goes on as usual
    }
}

bool selection_key_up(WindowState& ws, int vk, int mods) {
    (void)mods;
    g_step = 0;
    if (!ws.selection.marking()) return false;
    if (vk == plat::kVkShift) ws.selection.extending = false;
    return vk == plat::kVkShift;
}

void selection_character() { g_step = 0; }

int selection_step_counter() { return g_step; }

void begin_marking(WindowState& ws, bool text) {
    reset_selection(ws);
    g_step = 0;
    SelectionState& s = ws.selection;
    s.text_marking = text;
    s.graphics_marking = !text;
    set_window_caption(ws, (text ? "Mark Text - " : "Mark Graphics - ") + ws.title());
    set_copy_enabled(ws, false);
    caret_show(ws);
}

void select_whole_window(WindowState& ws) {
    DrawState* ds = surface_state(ws.surface);
    bool text = false;
    {
        auto lock = lock_for_command(*ds);
        text = lock.owns_lock() && !ds->text_lines.empty();
    }
    reset_selection(ws);
    SelectionState& s = ws.selection;
    s.text_marking = text;
    s.graphics_marking = !text;
    s.started = true;
    set_window_caption(ws, (text ? "Select Text - " : "Select Graphics in ") + ws.title());
    caret_hide(ws);
    int w = 0, h = 0;
    area_of(ws, &w, &h);
    s.anchor_x = s.anchor_y = 0;
    s.moving_x = std::max(0, w - 1);
    s.moving_y = std::max(0, h - 1);
    s.mark_pending = false;
    draw_mark(ws);
    s.drag_state = 3;
    set_copy_enabled(ws, true);
}

bool end_marking(WindowState& ws) {
    SelectionState& s = ws.selection;
    if (!s.marking()) return false;
    s.locked = true;
    caret_show(ws);
    set_window_caption(ws, ws.title());
    set_copy_enabled(ws, false);
    reset_selection(ws);
    return true;
}

bool active_selection_exists() {
    WindowState* ws = active_window();
    return ws && ws->selection.marking() && ws->selection.copy_enabled;
}

// The Select commands pause the program first; the marking starts once the
// pause is taken, on the window active then.
void select_text_command() {
    pause_command([] {
        if (WindowState* ws = active_window()) begin_marking(*ws, true);
    });
}

void select_graphics_command() {
    pause_command([] {
        if (WindowState* ws = active_window()) begin_marking(*ws, false);
    });
}

void select_all_command() {
    pause_command([] {
        if (WindowState* ws = active_window()) select_whole_window(*ws);
    });
}

void copy_command() {
    WindowState* ws = active_window();
    if (!ws) return;
    SelectionState& s = ws->selection;
    if (s.marking() && s.copy_enabled && s.anchor_x >= 0 && s.moving_x >= 0) {
        if (s.text_marking)
            copy_text_selection(*ws);
        else
            copy_bitmap_selection(*ws);
    }
    // Resume ends the marking and lets the program go on; a marking made
    // while nothing was paused ends here.
    resume_command();
    if (WindowState* still = active_window()) end_marking(*still);
}

namespace {
// Resume ends a marking mode through this hook.
struct EndHook {
    EndHook() { selection_end_hook = &end_marking; }
} g_end_hook;
}  // namespace

}  // namespace rv
