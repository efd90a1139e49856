// Windows as terminals: records written to a window unit's text window, and
// lines and keys read from what is typed (or pasted) in a window.
#pragma once

#include <cstdint>
#include <iosfwd>

// Writes one output record into the text window of window `window` (a
// window number) and ends its line; a record of length 0 shows as an empty
// line. Returns `length`, or -1 for a bad window number, an empty slot or a
// closed window.
int window_write_record(const char* text, int32_t length, int32_t window);

// Reads the next line typed (or pasted) in window `window` (-1: the calling
// thread's current window) into `buffer`: at most `length` characters, no
// line end; the rest of a longer line is returned by the next read without
// waiting. Typed characters are echoed; Backspace and Tab edit the line;
// Enter ends it. While the read waits the status bar shows "Input pending
// in " and the window's title. Returns the number of characters, or -1 (bad
// window, closed window, a second read waiting on the message thread, the
// window closed while waiting).
int window_read_line(char* buffer, int32_t length, int32_t window);
// The same with the window first.
int read_line(int32_t window, char* buffer, int32_t length);

// Waits for one key in the calling thread's current window: its
// Windows-1252 character, or 256 + the key code for a function or cursor
// key. 0 without a window; -1 for a second read on the message thread.
int window_read_key();

namespace rv {

// A standard stream on a unit's window: what is written shows in the text
// window (a line at each '\n'; a flush shows a partial line without ending
// it), and reading takes the lines typed there. Units 0, 5 and 6 are the
// program's default window. For example:
//   rv::unit_stream(0) << "x = " << x << '\n';
//   std::getline(rv::unit_stream(5), line);
// A unit's stream is meant for one thread at a time.
std::iostream& unit_stream(int32_t unit);

}  // namespace rv
