// Mouse events of child windows: callback slots per window and event, waits
// on the window thread or another thread, and the conversion of client
// positions into surface positions.

#include <condition_variable>
#include <functional>
#include <string>

#include <ravendel/mouse.h>
#include <ravendel/windows.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/graphics.h"
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"
#include "runtime/window/selection.h"
#include "runtime/window/status_message.h"
#include "runtime/window/window_state.h"

namespace rv {

// One wait for mouse input. It ends with the first awaited event on its
// window, which is recorded with its key state and position, or without an
// event when the window closes.
struct MouseWait {
    int awaited = 0;  // event bits
    int event = 0;    // the event that ended the wait; 0 none
    int key_state = 0, x = 0, y = 0;
    std::atomic<bool> done{false};
    std::condition_variable wake;  // waits on threads other than the window thread
};

namespace {

const char* const kModule = "rvgmouse";
const char* const kPendingText = "Mouse input pending in ";
constexpr int kAllEvents = (1 << kMouseEvents) - 1;
// How long a click waits for the drawing lock of its window at most.
constexpr int kMouseLockMs = 200;

// Guards the waits of every window.
std::mutex g_wait_lock;

// Slot of an event bit, or -1 when `event` is not exactly one of the seven.
int slot_of(int event) {
    for (int i = 0; i < kMouseEvents; ++i)
        if (event == 1 << i) return i;
    return -1;
}

bool live(const WindowState* ws) { return ws && ws->handle && !ws->closed; }

// Counted: the calling thread may not be the message thread.
WindowRef live_window_of_unit(int32_t unit) {
    WindowRef ws = window_ref(unit_to_window(unit));
    return live(ws.get()) ? ws : nullptr;
}

// Under g_wait_lock.
void finish(MouseWait& w, int event, int key_state, int x, int y) {
    w.event = event;
    w.key_state = key_state;
    w.x = x;
    w.y = y;
    w.done = true;
    w.wake.notify_all();
}

// The child window that mouse messages are for: the frame's active child.
// This is the one place that picks it.
WindowState* mouse_target_window() {
    RuntimeGlobals& g = G();
    return g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
}

// Makes the window the calling thread's current window for a callback; unit
// 0 keeps following the window the program chose last.
void make_current(WindowState& ws) {
    std::lock_guard<std::recursive_mutex> lock(G().global_lock);
    thread_record().current_window = ws.number;
}

}  // namespace

void mouse_surface_point(const DrawState& ds, int client_x, int client_y, int* x, int* y) {
    // The inverse of what the paint shows: the scrolled part 1:1, or the
    // whole surface scaled into the display extent.
    PaintPlan plan = surface_paint_plan(ds, ds.display_width, ds.display_height);
    if (plan.scaled && plan.dst_w > 0 && plan.dst_h > 0) {
        *x = plan.src_x + static_cast<int>(static_cast<long long>(client_x - plan.dst_x) * plan.src_w / plan.dst_w);
        *y = plan.src_y + static_cast<int>(static_cast<long long>(client_y - plan.dst_y) * plan.src_h / plan.dst_h);
        return;
    }
    *x = plan.scroll_x + client_x;
    *y = plan.scroll_y + client_y;
}

void mouse_window_closed(WindowState& ws) {
    for (auto& slot : ws.mouse.callbacks) slot = nullptr;
    std::lock_guard<std::mutex> lock(g_wait_lock);
    for (MouseWait* w : {ws.mouse.local_wait, ws.mouse.other_wait})
        if (w && !w->done) finish(*w, 0, 0, 0, 0);
}

bool WindowState::mouse_event(int event, int key_state, int x, int y) {
    auto packed = static_cast<int32_t>(static_cast<uint32_t>(y & 0xFFFF) << 16 | static_cast<uint32_t>(x & 0xFFFF));
    // A marking mode uses the left button first.
    int used = 0;
    if (event == kMouseLeftDown)
        used = select_mouse_down(*this, packed);
    else if (event == kMouseMove)
        used = select_mouse_move(*this, packed);
    else if (event == kMouseLeftUp)
        used = select_mouse_up(*this, packed);
    if (used) return true;
    return mouse_dispatch(reinterpret_cast<intptr_t>(handle.load()), event, key_state, packed) != 0;
}

}  // namespace rv

using namespace rv;

int mouse_register(const int32_t& unit, const int32_t& events, mouse_event_callback callback) {
    WindowRef ws = live_window_of_unit(unit);
    if (!ws) return -2;
    if ((events & kAllEvents) == 0) return -1;
    bool held = false;
    for (int i = 0; i < kMouseEvents; ++i)
        if (events & 1 << i) held |= ws->mouse.callbacks[i].exchange(callback) != nullptr;
    return held ? 1 : 0;
}

int mouse_unregister(const int32_t& unit, const int32_t& events) {
    WindowRef ws = live_window_of_unit(unit);
    if (!ws) return -2;
    if ((events & kAllEvents) == 0) return -1;
    for (int i = 0; i < kMouseEvents; ++i)
        if (events & 1 << i) ws->mouse.callbacks[i] = nullptr;
    return 0;
}

int mouse_set_double_click_time(const int32_t& ms) {
    int interval = ms, result = 0;
    if (interval < 1 || interval > 2000) {
        interval = 500;
        result = 4;
    }
    on_message([interval] { plat::set_double_click_interval(interval); });
    return result;
}

int mouse_dispatch(intptr_t window, int32_t event, int32_t key_state, int32_t position) {
    int slot = slot_of(event);
    if (slot < 0 || !on_message_thread()) return 0;
    WindowState* ws = mouse_target_window();
    auto native = reinterpret_cast<plat::WindowHandle>(window);
    if (!ws || !native) return 1;
    DrawState* ds = surface_state(ws->surface);
    int x = 0, y = 0;
    {
        // Never waiting without bound: a drawing thread gives the lock back
        // within milliseconds; a click meanwhile held up longer is dropped.
        auto lock = lock_for_command(*ds, kMouseLockMs);
        if (!lock.owns_lock()) return 1;
        // The window itself, or the window that shows its surface full screen.
        if (native != ws->handle.load() && native != ds->display_window) return 1;
        mouse_surface_point(*ds, static_cast<int16_t>(position & 0xFFFF),
                            static_cast<int16_t>(static_cast<uint32_t>(position) >> 16), &x, &y);
    }
    return mouse_deliver(*ws, event, key_state, x, y);
}

namespace rv {

int mouse_deliver(WindowState& window, int event, int key_state, int x, int y) {
    int slot = slot_of(event);
    if (slot < 0) return 0;
    WindowState* ws = &window;
    // A closed window's unit is gone; while paused the program sees no input.
    if (ws->closed || G().program_state == 1) return 0;

    int handled = 0;
    if (mouse_event_callback callback = ws->mouse.callbacks[slot]) {
        make_current(*ws);
        int32_t unit = window_to_unit(ws->number), ev = event, keys = key_state, px = x, py = y;
        callback(unit, ev, keys, px, py);
        handled = 1;
    } else if ((event == kMouseLeftDown || event == kMouseLeftUp || event == kMouseMove) &&
               (ws->mouse.callbacks[0] || ws->mouse.callbacks[1])) {
        // A program that follows the left button owns the drag.
        handled = 1;
    }

    std::lock_guard<std::mutex> lock(g_wait_lock);
    MouseWait* local = ws->mouse.local_wait;
    MouseWait* other = ws->mouse.other_wait;
    if (local && !local->done && (local->awaited & event))
        finish(*local, event, key_state, x, y);
    else if (other && !other->done && (other->awaited & event))
        finish(*other, event, key_state, x, y);
    return handled;
}

}  // namespace rv

using namespace rv;

int mouse_wait(const int32_t& events, int32_t& key_state, int32_t& x, int32_t& y) {
    MouseWait w;
    w.awaited = events & kAllEvents;
    if (w.awaited == 0) return -1;
    WindowRef ws = current_window(true);
    if (!ws) {
        runtime_error(5, kModule, __LINE__);
        return 0;
    }
    const bool window_thread = on_message_thread();
    // Waits from other threads take turns on a window.
    std::unique_lock<std::mutex> input(ws->mouse.input_lock, std::defer_lock);
    if (!window_thread) input.lock();

    // The wait is in place before the status bar announces it.
    MouseWait** place = window_thread ? &ws->mouse.local_wait : &ws->mouse.other_wait;
    MouseWait* outer = nullptr;  // a wait this one runs inside (window thread)
    bool started = false;
    {
        plat::NoParkRegion no_park;  // the message thread takes g_wait_lock
        std::lock_guard<std::mutex> lock(g_wait_lock);
        if (live(ws.get())) {
            outer = *place;
            *place = &w;
            started = true;
        }
    }
    if (started) {
        status_message_show(kPendingText + ws->title());
        if (window_thread) {
            // A modal loop of its own: the window keeps working and the wait
            // ends from mouse_dispatch, or when the window or the frame goes.
            while (!w.done && !G().frame_destroyed) plat::wait_and_process_events();
        } else {
            // A pause during the wait parks the thread when the wait ends.
            plat::NoParkRegion no_park;
            std::unique_lock<std::mutex> lock(g_wait_lock);
            w.wake.wait(lock, [&] { return w.done.load(); });
        }
        {
            plat::NoParkRegion no_park;
            std::lock_guard<std::mutex> lock(g_wait_lock);
            *place = outer;
        }
        status_message_withdraw();
    }
    if (input.owns_lock()) input.unlock();
    if (w.event == 0) return -1;
    key_state = w.key_state;
    x = w.x;
    y = w.y;
    return w.event;
}
