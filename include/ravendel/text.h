// Text windows: every child window's surface is also a grid of character
// cells in which ordinary output shows as on a terminal. A text window (a
// rectangle of the grid, 1-based rows and columns, inclusive) holds a text
// cursor that advances as characters are written; text wraps at its right
// edge (when wrap is on) and scrolls at its bottom. What is written is also
// kept as text lines, one entry per grid row, for copying.
//
// Texts are Windows-1252. All operations act on the calling thread's current
// window; without one they fail and set the result to -1.
#pragma once

#include <cstdint>

// Writes a NUL-terminated text at the text cursor: a carriage return goes
// back to column 1, a line feed to the next row; at the bottom of the text
// window the window scrolls up. Returns nonzero, or 0 on failure.
int16_t text_write(const char* text);
// The counted form: `length` characters (trailing blanks kept); a NUL in the
// text ends it.
int16_t text_write(const char* text, int32_t length);
// Draws every one of `length` characters, control characters too; only
// wrapping moves to the next row. The cursor then stays inside the window.
int16_t text_write_raw(const char* text, int16_t length);

// Text cursor, relative to the text window. Packed positions: row in the
// low 16 bits, column in the high 16 bits. Rows and columns outside the
// window are clamped into it (0 or less gives 1).
int32_t text_set_position(int16_t row, int16_t column);
int32_t text_get_position();

// The text window, clamped to the grid; reversed rows or columns are swapped
// (result 3). The cursor goes to (1, 1) of the new window.
int16_t text_set_window(int16_t top, int16_t left, int16_t bottom, int16_t right);
void text_get_window(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right);

// Wrap on (1) or off (0); returns the previous mode. Other values set the
// result to -4 and change nothing.
int16_t text_set_wrap(int16_t mode);
// Caret shown (1) or not (0); returns the previous setting. Other values set
// the result to -1 and return -1.
int16_t text_set_cursor_visible(int16_t mode);
// Caret shape: high byte its width, low byte its height, in eighths of a
// cell (0 or above 8 mean 8): 0x0808 a block, 0x0801 an underline.
int16_t text_set_cursor_shape(int16_t shape);
int16_t text_get_cursor_shape();

// Scrolls the text window's contents up by n rows (down for n < 0); the
// uncovered rows are cleared. n = 0 sets the result to 1 and does nothing.
void text_scroll(int16_t n);
