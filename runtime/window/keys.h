// Keys and characters typed in a child window (message thread).
#pragma once

namespace rv {

struct WindowState;

// A key press in the window; true when it was used (no character follows).
bool child_key_down(WindowState& ws, int vk, int mods);
bool child_key_up(WindowState& ws, int vk, int mods);
// A character typed in the window (Windows-1252 byte, or -1 for one that has
// no Windows-1252 form).
void child_character(WindowState& ws, int ch);

// The command characters Ctrl+C, Ctrl+S, Ctrl+Q and Esc; true when the
// character was used up (Esc only when it ended a selection mode).
bool command_character(WindowState& ws, int ch);
// Page Up/Down, Home, End and the arrows scroll the window while no read
// waits for them; true when the key scrolled.
bool navigation_key(WindowState& ws, int vk, int mods);

}  // namespace rv
