// Keyboard input of child windows: characters typed in a window reach a read
// that waits there; pasted clipboard text is read as typed input.
#pragma once

#include <string>

#include "runtime/window/window_state.h"

namespace rv {

// A character typed in `ws` (message thread) goes to a read waiting there:
// first a read running on the message thread, then (unless the program is
// paused) one on another thread. False when nobody took it (the caller beeps).
bool deliver_character(WindowState& ws, int ch);
// A key without a character (function and cursor keys) for a waiting
// single-key read, delivered as 256 + its key code. False when none waits.
bool deliver_key(WindowState& ws, int vk);

// Paste (1021): the clipboard's text becomes pending input for the reads.
void paste_command();
// The same for a given Windows-1252 text (message thread).
void paste_text(std::string text);
// Clear Paste (1022): pending pasted input is dropped.
void clear_paste_command();
// Input (1023): activates the window whose read waits.
void input_command();

// Whether a read waits for keys now, and whether pasted input is pending.
bool keyboard_read_waiting();
bool paste_pending();

// The window goes away: reads waiting in it end (message thread).
void keyboard_window_closed(WindowState& ws);

// Gives a window that was never configured its default configuration, as
// its first output or read does.
void ensure_configured(const WindowRef& ws);

// Forgets pending pasted input and a line's carried-over rest (tests).
void keyboard_reset();

}  // namespace rv
