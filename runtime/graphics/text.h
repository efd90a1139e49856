// Internal: text output into a given window's surface, the caret's place
// and the stored text lines, for the window runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <ravendel/text.h>

#include "runtime/graphics/draw_state.h"

// Glyphs of a text font for a cell: `face` empty means the default
// fixed-pitch face. Returns nullptr when none can be made (cells then show
// only their background).
using CellGlyphSource = std::shared_ptr<const CellGlyphs> (*)(const std::string& face, int cell_w, int cell_h);
void gfx_set_cell_glyph_source(CellGlyphSource source);

// Text output into a given window's surface (takes its output lock, then its
// drawing lock). `empty_record` writes one blank marked as an empty record.
int16_t text_write_to(DrawState& s, const char* text, int32_t length, bool empty_record = false);
// Writes `text` only when neither the output nor the drawing lock is taken
// (for a thread that must not wait for them); false when they were, and
// nothing was written then.
bool text_write_if_free(DrawState& s, const char* text, int32_t length);
// Removes the character before the cursor from the screen (the cursor moves
// back over it, to the previous row's last column at the start of a row).
// False at row 1, column 1, where nothing is removed.
bool text_erase_back(DrawState& s);

// Where the caret shows in the window's client area under the current
// display (plain, size-to-fit or full screen). False when no caret shows.
// The caller holds the drawing lock.
bool text_caret_rect(const DrawState& s, int client_w, int client_h, int* x, int* y, int* w, int* h);

// The stored text lines (for tests and copying): the caller holds the lock.
// Writes a run into the list: absolute row and first column, cut at the text
// window's right edge, merged into the row's entry.
void text_lines_record(DrawState& s, int32_t row, int32_t column, const char* text, int32_t length,
                       bool empty_record);
// Moves the entries inside the text window up by n rows (down for n < 0);
// entries that leave the window are dropped.
void text_lines_shift(DrawState& s, int32_t n);
