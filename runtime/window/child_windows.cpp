// Child windows: the window table, opening and closing, the current window
// of each thread, and the events of a child window.
#include <algorithm>
#include <cstring>

#include <ravendel/windows.h>

#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/selection.h"
#include "runtime/window/units.h"
#include "runtime/window/window_state.h"

namespace rv {

WindowState::~WindowState() { surface_free(surface); }

std::string WindowState::caption() const {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    return caption_;
}

std::string WindowState::title() const {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    return title_;
}

void WindowState::set_caption(const std::string& caption) {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    caption_ = caption;
}

void WindowState::set_title(const std::string& title) {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    title_ = title;
    caption_ = title;
}

SizeRecord WindowState::first_show() const {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    return first_show_;
}

void WindowState::set_first_show(const SizeRecord& rec) {
    plat::NoParkRegion no_park;  // the message thread reads these
    std::lock_guard<std::mutex> lock(fields_lock_);
    first_show_ = rec;
}

WindowState* window_by_number(int number) { return window_ref(number).get(); }

WindowRef window_ref(int number) {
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

namespace {

// Frees a slot if it still holds `ws`.
void release_slot(WindowState& ws) {
    RuntimeGlobals& g = G();
    std::lock_guard<std::recursive_mutex> lock(g.global_lock);
    if (ws.number < kFirstWindow || ws.number >= kFirstWindow + kWindowSlots) return;
    WindowRef& slot = g.window_table[static_cast<size_t>(ws.number - kFirstWindow)];
    if (slot.get() == &ws) slot.reset();
}

}  // namespace

int open_child_window(const std::string& title) {
    RuntimeGlobals& g = G();
    auto ws = std::make_shared<WindowState>();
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
            set_graphics_result(-1);
            return -1;
        }
        g.window_table[static_cast<size_t>(slot)] = ws;
    }
    ws->number = kFirstWindow + slot;
    ws->set_title(title.empty() ? g.child_caption + std::to_string(slot + 1) : title);
    ws->surface = surface_new(*ws);
    on_message([&] {
        if (!g.frame) return;
        ws->handle = plat::child_create(g.frame, ws->caption(), ws.get());
        if (ws->handle) ws->self = ws;
    });
    if (!ws->handle) {
        release_slot(*ws);
        set_graphics_result(-1);
        return -1;
    }
    return ws->number;
}

namespace {

bool usable(const WindowState* ws) { return ws && ws->handle && !ws->closed; }

// True when a thread other than the calling one has `number` as its current
// window. Called under global_lock.
bool current_elsewhere(int number) {
    RuntimeGlobals& g = G();
    ThreadRecord* mine = &thread_record();
    ThreadRecord* message = g.message_record;
    if (message && message != mine && message->current_window == number) return true;
    std::lock_guard<std::mutex> lock(g.thread_list_lock);
    for (ThreadRecord* r : g.thread_records)
        if (r != mine && r->current_window == number) return true;
    return false;
}

}  // namespace

int take_replacement_window(const std::string& title) {
    RuntimeGlobals& g = G();
    WindowRef ws;
    {
        std::lock_guard<std::recursive_mutex> lock(g.global_lock);
        int mine = thread_record().current_window;
        // The calling thread's own replacement first, then any other.
        for (int pass = 0; pass < 2 && !ws; ++pass) {
            for (int i = 0; i < kWindowSlots; ++i) {
                const WindowRef& w = g.window_table[static_cast<size_t>(i)];
                if (!w || !usable(w.get()) || !w->replacement || w->configured) continue;
                if (pass == 0 && w->number != mine) continue;
                if (window_has_unit(w->number) || current_elsewhere(w->number)) continue;
                ws = w;
                break;
            }
        }
        if (!ws) return -1;
        ws->replacement = false;
    }
    std::string caption = title.empty() ? ws->title() : title;
    ws->set_title(caption);
    on_message([&] {
        if (ws->handle) plat::child_set_caption(ws->handle, caption);
    });
    return ws->number;
}

int choose_window(int number, bool replacement) {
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
    if (replacement) {
        if (WindowState* ws = window_by_number(n)) ws->replacement = true;
    }
    r.current_window = n;
    if (n >= 0) g.last_chosen = n;
    return n;
}

WindowRef current_window(bool configure) {
    ThreadRecord& r = thread_record();
    if (r.current_window == -1) {
        set_graphics_result(-1);
        return nullptr;
    }
    WindowRef ws = window_ref(r.current_window);
    if (!usable(ws.get())) return nullptr;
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
    // A window-state change is reported before the window's insides are
    // laid out: the client area then still has its size from before, larger
    // than the window itself. Shrinking by it would leave a window of one
    // pixel that nobody sees; the insides' own resize comes once they are
    // laid out and fits the window then.
    if (client.w > outer.w || client.h > outer.h) return;
    int shrink_w = std::max(0, client.w - f.width);
    int shrink_h = std::max(0, client.h - f.height);
    if (shrink_w == 0 && shrink_h == 0) return;
    outer.w -= shrink_w;
    outer.h -= shrink_h;
    plat::child_move_resize_outer(ws.handle, outer);
}

void destroy_child_window(WindowState& ws) {
    // The window holds its record until it is gone.
    WindowRef keep = ws.self;
    release_slot(ws);
    if (ws.handle) plat::child_destroy(ws.handle);
}

// ---------------------------------------------------------------------------
// Events

std::string WindowState::accessible_text(int* caret) {
    *caret = -1;
    return surface ? surface_text(surface, caret) : std::string();
}

void WindowState::paint(plat::PaintContext& pc, int client_w, int client_h) {
    surface_paint(surface, pc, client_w, client_h);
    selection_paint(*this, pc, client_w, client_h);
}

bool WindowState::close_requested() {
    if (!closed) return false;
    release_slot(*this);
    return true;
}

void WindowState::destroyed() {
    handle = nullptr;
    mouse_window_closed(*this);
    keyboard_window_closed(*this);
    // Nothing of this record is touched after this: it goes once the
    // threads that still hold it let go.
    WindowRef last = std::move(self);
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
