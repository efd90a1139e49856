// Mouse events in child windows: callbacks per window and event, and waits
// for chosen events. Positions are surface pixels (the window's drawing
// surface), whatever the window's scrolling or scaling.
#pragma once

#include <cstdint>

// Event bits; a mask combines them.
enum MouseEvent : int32_t {
    kMouseLeftDown = 1,
    kMouseLeftUp = 2,
    kMouseLeftDoubleClick = 4,
    kMouseRightDown = 8,
    kMouseRightUp = 16,
    kMouseRightDoubleClick = 32,
    kMouseMove = 64,
};

// Key state: the buttons and keys held after the event.
enum MouseKeyState : int32_t {
    kMouseKeyLeft = 0x01,
    kMouseKeyRight = 0x02,
    kMouseKeyShift = 0x04,
    kMouseKeyControl = 0x08,
    kMouseKeyMiddle = 0x10,
};

// Called on the window thread with the window made current for it: the unit
// the window belongs to, the event bit, the key state and the surface
// position.
using mouse_event_callback = void (*)(int32_t& unit, int32_t& event, int32_t& key_state, int32_t& x, int32_t& y);

// Sets `callback` for each event in `events` of the unit's window. Returns
// 1 when one of those events already had a callback, 0 when none had; -1
// when `events` holds no event bit; -2 when the unit has no live window.
int mouse_register(const int32_t& unit, const int32_t& events, mouse_event_callback callback);

// Removes the callbacks of `events`: 0, -1 no event bit, -2 no live window.
int mouse_unregister(const int32_t& unit, const int32_t& events);

// Blocks until one of `events` happens in the calling thread's current
// window. Returns the event bit that ended the wait with its key state and
// position; -1 when `events` holds no event bit or the wait ended without
// one (the window was closed); 0 when the wait cannot start (no window).
int mouse_wait(const int32_t& events, int32_t& key_state, int32_t& x, int32_t& y);

// Sets the double-click interval of the program's windows: 0; a value
// outside 1..2000 sets 500 ms and returns 4.
int mouse_set_double_click_time(const int32_t& ms);
