// Marking a selection in a child window with the mouse and the keys, the
// marks over its surface, the Edit menu's Select and Copy commands.
#pragma once

#include <cstdint>
#include <mutex>

#include "runtime/platform/platform.h"

struct DrawState;

namespace rv {

struct WindowState;

// Mouse messages of a window in a marking mode (message thread): 1 when
// the message was used for selecting, 0 to pass it on to mouse events.
// `position` is the client position packed as y << 16 | x.
int select_mouse_down(WindowState& ws, int32_t position);
int select_mouse_move(WindowState& ws, int32_t position);
int select_mouse_up(WindowState& ws, int32_t position);

// A key press in a marking mode: moves the selection (Shift extends it).
void select_key(WindowState& ws, int vk, int mods);
// Keys as the window gets them: true when the marking took the key.
bool selection_key_down(WindowState& ws, int vk, int mods);
bool selection_key_up(WindowState& ws, int vk, int mods);
// Any typed character ends the current run of key repeats.
void selection_character();
// The key-repeat step counter (for tests).
int selection_step_counter();

// Draws the mark of the current corners with not-XOR over the window:
// drawing it twice takes it away.
void mark_text_selection(WindowState& ws);
void mark_graphics_selection(WindowState& ws);
// Paints the marks over the painted surface (message thread).
void selection_paint(WindowState& ws, plat::PaintContext& pc, int client_w, int client_h);

// Puts the window into text or graphics marking ("Mark Text - " or
// "Mark Graphics - " and the title as its caption).
void begin_marking(WindowState& ws, bool text);
// Selects the whole surface: as text when the window holds text, else as
// graphics; Copy is enabled.
void select_whole_window(WindowState& ws);
// Ends a marking mode: caption, caret, Copy and marks as before. True when
// the window was in one.
bool end_marking(WindowState& ws);
// True when the active window has something selected (Copy may be on).
bool active_selection_exists();

// The Edit menu's commands, on the active window (message thread).
void select_text_command();      // 1001
void select_graphics_command();  // 1002
void select_all_command();       // 1003
void copy_command();             // 1004

// Clipboard copies of the window's selection (message thread).
int copy_text_selection(WindowState& ws);
void copy_bitmap_selection(WindowState& ws);

// Takes the drawing lock for a command of the message thread, waiting at
// most `ms` milliseconds: the program thread may be stopped holding it.
std::unique_lock<std::recursive_mutex> lock_for_command(DrawState& ds, int ms = 2000);

}  // namespace rv
