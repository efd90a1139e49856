// Internal: the mouse part of a child window's record and the conversion
// from client to surface positions.
#pragma once

#include <atomic>
#include <mutex>

#include <ravendel/mouse.h>

struct DrawState;

// The child window procedure's hand-over of one mouse message: the window
// handle (as window_get_handle gives it), the event bit, the key state and
// the client position packed as x in the low and y in the high 16 bits.
// Runs callbacks and ends waits; 1 when the program handled the event.
int mouse_dispatch(intptr_t window, int32_t event, int32_t key_state, int32_t position);

namespace rv {

struct WindowState;
struct MouseWait;

constexpr int kMouseEvents = 7;

struct WindowMouse {
    // One callback per event bit, lowest bit first; written by any thread,
    // read by the window thread.
    std::atomic<mouse_event_callback> callbacks[kMouseEvents] = {};
    // The wait that runs on the window thread, and the one that runs on
    // another thread (guarded by the runtime's mouse lock).
    MouseWait* local_wait = nullptr;
    MouseWait* other_wait = nullptr;
    // Serialises waits for input from threads other than the window thread.
    std::mutex input_lock;
};

// The surface position shown at client position (client_x, client_y) of the
// window that displays `ds`: shifted by the scroll position, or scaled when
// the whole surface is fitted into the display (size-to-fit, full screen).
// The caller holds the drawing lock.
void mouse_surface_point(const DrawState& ds, int client_x, int client_y, int* x, int* y);

// The window closed or went away: its callbacks are dropped and waits on it
// end without an event.
void mouse_window_closed(WindowState& ws);
// One mouse event at surface position (x, y) of the window, on the message
// thread: its callback, or the wait that asked for it. 1 when the program
// handled the event.
int mouse_deliver(WindowState& ws, int event, int key_state, int x, int y);

}  // namespace rv
