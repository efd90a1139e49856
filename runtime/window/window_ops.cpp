// Window handles, focus, the active window and closing.
#include <string>

#include <ravendel/windows.h>

#include "runtime/window/globals.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/window_state.h"

using namespace rv;

// The frame unit answers with the frame's own handle without going through the unit table. Any
// other unit is resolved by unit_to_window, so units 0, 5 and 6 give the last chosen window's
// handle. The result is -1 when the unit has no window or the window has no handle.
intptr_t window_get_handle(const int32_t& unit) {
    if (unit == kFrameUnit) return reinterpret_cast<intptr_t>(G().frame);
    WindowRef ws = window_ref(unit_to_window(unit));
    if (!ws || !ws->handle) return -1;
    return reinterpret_cast<intptr_t>(ws->handle.load());
}

int window_set_description(const int32_t& unit, const char* text) {
    WindowRef ws = window_ref(unit_to_window(unit));
    if (!ws || !ws->handle || !text) return -1;
    std::string description(text);
    // The handle is checked again inside the message-thread call because it can be cleared between
    // the check above and the moment the call runs.
    on_message([&] {
        if (ws->handle) plat::child_set_description(ws->handle, description);
    });
    return 0;
}

int window_focus(const int32_t& unit) {
    int n = unit_to_window(unit);
    WindowRef ws = window_ref(n);
    if (!ws || !ws->handle || ws->closed) return -1;
    // The window becomes the calling thread's current window before it is activated on screen. If
    // that choice fails, the focus is left where it was.
    if (choose_window(n) < 0) return -1;
    on_message([&] {
        if (ws->handle) plat::child_activate(ws->handle);
    });
    return 0;
}

int window_get_active_unit(int32_t& unit) {
    int number = -1;
    // The active child is asked for on the message thread. `number` stays -1 when there is no
    // frame, no active child, or the active child is already closed.
    on_message([&] {
        WindowState* ws = window_by_handle(G().frame ? plat::mdi_active_child(G().frame) : nullptr);
        if (ws && !ws->closed) number = ws->number;
    });
    if (number < 0) return -1;
    // window_to_unit answers 0 for the last chosen window, so the active window reports unit 0
    // whenever it is also the last chosen one.
    int u = window_to_unit(number);
    if (u < 0) return -1;
    unit = u;
    return 0;
}

int window_close(int32_t n, int32_t keep) {
    WindowRef ws = window_ref(n);
    // A window closed already (kept on screen or gone) cannot be closed again.
    if (!ws || !ws->handle || ws->closed.exchange(true)) return -1;
    // A kept window stays on screen with "-Closed" added to its caption and becomes closable by
    // the user. The mouse and keyboard are told first, on this thread.
    if (keep) {
        mouse_window_closed(*ws);
        keyboard_window_closed(*ws);
        on_message([&] {
            if (!ws->handle) return;
            std::string caption = ws->caption() + "-Closed";
            ws->set_caption(caption);
            plat::child_set_caption(ws->handle, caption);
            plat::child_set_closable(ws->handle, true);
        });
    } else {
        // Without `keep`, the window is destroyed on the message thread, which also frees its
        // slot.
        on_message([&] { destroy_child_window(*ws); });
    }
    // Example: if this thread's current window is 1025 and 1025 is being closed, last_chosen drops
    // to -1 when it was 1025 as well, so units 0, 5 and 6 stop following it. Then the thread is
    // given another window, marked as a replacement.
    ThreadRecord& r = thread_record();
    if (r.current_window == n) {
        std::lock_guard<std::recursive_mutex> lock(G().global_lock);
        if (G().last_chosen == n) G().last_chosen = -1;
        r.current_window = -1;
    }
    // This also runs when the thread had no current window to begin with, not only when the closed
    // window was the current one.
    if (r.current_window == -1) choose_window(-1, true);
    return 0;
}

namespace {

// The handle when it is the frame or one of the child windows, else nullptr.
plat::WindowHandle known_window(intptr_t handle) {
    // Only the frame or a known child window is accepted. For any other handle, both style calls
    // return 0 without reaching the platform.
    auto h = reinterpret_cast<plat::WindowHandle>(handle);
    if (!h) return nullptr;
    return h == G().frame || window_by_handle(h) ? h : nullptr;
}

}  // namespace

int32_t window_get_style(intptr_t handle) {
    plat::WindowHandle h = known_window(handle);
    if (!h) return 0;
    uint32_t style = 0;
    on_message([&] { style = plat::window_style(h); });
    return static_cast<int32_t>(style);
}

int32_t window_set_style(intptr_t handle, int32_t style) {
    plat::WindowHandle h = known_window(handle);
    if (!h) return 0;
    uint32_t previous = 0;
    // The platform call returns the style that was set before, and that is what this function
    // gives back.
    on_message([&] { previous = plat::window_set_style(h, static_cast<uint32_t>(style)); });
    return static_cast<int32_t>(previous);
}
