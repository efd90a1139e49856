// Child windows: the window table, opening and closing, the current window
// of each thread, and the events of a child window.
#include <algorithm>
#include <cstring>

#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"
#include "runtime/window/windows.h"

namespace rv {

WindowState* window_by_number(int number) {
    if (number < kFirstWindow || number >= kFirstWindow + kWindowSlots) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(G().global_lock);
    return G().window_table[static_cast<size_t>(number - kFirstWindow)];
}

WindowState* window_by_handle(plat::WindowHandle handle) {
    if (!handle) return nullptr;
    for (int n = kFirstWindow; n < kFirstWindow + kWindowSlots; ++n) {
        WindowState* ws = window_by_number(n);
        if (ws && ws->handle == handle) return ws;
    }
    return nullptr;
}

int open_child_window(const std::string& title) {
    RuntimeGlobals& g = G();
    auto* ws = new WindowState;
    int slot = -1;
    {
        // Reserve the slot; the window itself is made on the message thread
        // without holding the lock.
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        for (int i = 0; i < kWindowSlots; ++i) {
            if (!g.window_table[static_cast<size_t>(i)]) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            delete ws;
            set_graphics_result(-1);
            return -1;
        }
        g.window_table[static_cast<size_t>(slot)] = ws;
    }
    ws->number = kFirstWindow + slot;
    ws->title = title.empty() ? g.child_caption + std::to_string(slot + 1) : title;
    ws->caption = ws->title;
    ws->surface = surface_new(*ws);
    on_message([&] {
        if (g.frame) ws->handle = plat::child_create(g.frame, ws->caption, ws);
    });
    if (!ws->handle) {
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        g.window_table[static_cast<size_t>(slot)] = nullptr;
        set_graphics_result(-1);
        return -1;  // the record stays allocated: another thread may have seen it
    }
    return ws->number;
}

namespace {
bool usable(const WindowState* ws) { return ws && ws->handle && !ws->closed; }
}  // namespace

int choose_window(int number) {
    RuntimeGlobals& g = G();
    ThreadRecord& r = thread_record();
    if (number != -1) {
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        if (!usable(window_by_number(number))) {
            set_graphics_result(-1);
            return -1;
        }
        r.current_window = number;
        g.last_chosen = number;
        return number;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        if (usable(window_by_number(g.last_chosen))) {
            r.current_window = g.last_chosen;
            return g.last_chosen;
        }
    }
    int n = open_child_window({});
    std::lock_guard<std::recursive_mutex> lock(g.global_lock);
    r.current_window = n;
    if (n >= 0) g.last_chosen = n;
    return n;
}

WindowState* current_window(bool configure) {
    ThreadRecord& r = thread_record();
    if (r.current_window == -1) {
        set_graphics_result(-1);
        return nullptr;
    }
    WindowState* ws = window_by_number(r.current_window);
    if (!usable(ws)) return nullptr;
    if (configure && !ws->configured) {
        WindowConfig c;
        std::memset(&c, 0, sizeof c);
        c.surface_width = c.surface_height = c.text_columns = c.text_rows = c.colour_count = -1;
        c.font_cell = -1;
        if (window_set_config(c) == 0) window_set_config(c);
    }
    return ws;
}

void fit_window_to_surface(WindowState& ws) {
    if (!ws.handle || ws.minimised || ws.maximised || !ws.configured) return;
    plat::Rect client = plat::child_client_rect(ws.handle);
    plat::Rect outer = plat::child_outer_rect(ws.handle);
    SurfaceFacts f = surface_facts(ws.surface);
    int shrink_w = std::max(0, client.w - f.width);
    int shrink_h = std::max(0, client.h - f.height);
    if (shrink_w == 0 && shrink_h == 0) return;
    outer.w -= shrink_w;
    outer.h -= shrink_h;
    plat::child_move_resize_outer(ws.handle, outer);
}

void destroy_child_window(WindowState& ws) {
    RuntimeGlobals& g = G();
    {
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        if (ws.number >= kFirstWindow && g.window_table[static_cast<size_t>(ws.number - kFirstWindow)] == &ws)
            g.window_table[static_cast<size_t>(ws.number - kFirstWindow)] = nullptr;
    }
    if (ws.handle) plat::child_destroy(ws.handle);
}

// ---------------------------------------------------------------------------
// Events

void WindowState::paint(plat::PaintContext& pc, int client_w, int client_h) {
    surface_paint(surface, pc, client_w, client_h);
}

bool WindowState::close_requested() {
    if (!closed) return false;
    std::lock_guard<std::recursive_mutex> lock(G().global_lock);
    if (number >= kFirstWindow && G().window_table[static_cast<size_t>(number - kFirstWindow)] == this)
        G().window_table[static_cast<size_t>(number - kFirstWindow)] = nullptr;
    return true;
}

void WindowState::destroyed() {
    handle = nullptr;
    mouse_window_closed(*this);
}

void WindowState::moved(int x, int y) {
    pos_x = x;
    pos_y = y;
}

void WindowState::resized(plat::ShowState state, int client_w, int client_h) {
    minimised = state == plat::ShowState::Minimised;
    maximised = state == plat::ShowState::Maximised;
    SurfaceFacts f = surface_facts(surface);
    if (configured && !scale_to_fit) {
        if (maximised && (f.width < client_w || f.height < client_h)) {
            // A maximised window larger than its surface goes back to normal.
            plat::child_show(handle, plat::ShowState::Normal);
            return;
        }
        if (state == plat::ShowState::Normal) fit_window_to_surface(*this);
    }
    if (handle && !scale_to_fit) {
        int x = 0, y = 0;
        plat::child_scroll_pos(handle, &x, &y);
        plat::child_set_scroll(handle, f.width, f.height, x, y);
    }
    update_view();
}

void WindowState::scrolled(int, int) { update_view(); }

void WindowState::update_view() {
    plat::WindowHandle h = handle;
    if (!h) return;
    plat::Rect client = plat::child_client_rect(h);
    int x = 0, y = 0;
    plat::child_scroll_pos(h, &x, &y);
    surface_set_view(surface, client.w, client.h, x, y, minimised, scale_to_fit);
}

void WindowState::command(int id) { child_command(*this, id); }

}  // namespace rv
