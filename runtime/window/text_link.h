// The window side of text windows: the text font's glyphs, the caret drawn
// over the surface, and the view following the text cursor.
#pragma once

#include "runtime/platform/platform.h"

struct DrawState;

namespace rv {

struct WindowState;

// Connects a new surface to the window (surface creation).
void text_link_connect(WindowState& ws, DrawState& ds);
// Draws the caret over the painted surface; the caller holds the drawing lock.
void caret_paint(const DrawState& ds, plat::PaintContext& pc, int client_w, int client_h);
// Keeps the window's caret off (while a selection is marked) or lets it show
// again. Any thread.
void caret_hide(WindowState& ws);
void caret_show(WindowState& ws);
// Installs the glyph source of text windows (start-up).
void install_text_hooks();

}  // namespace rv
