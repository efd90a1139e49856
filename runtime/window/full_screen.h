// Full Screen (message thread unless noted).
#pragma once

#include "runtime/platform/platform.h"

namespace rv {

struct WindowState;

// Opens the view of the active window, or leaves it when it is open.
void full_screen_command();
void full_screen_enter();
void full_screen_leave();
bool full_screen_active();
// The view's window while it is open (any thread).
plat::WindowHandle full_screen_handle();

}  // namespace rv
