// The child window's drawing surface as the window code sees it.
#pragma once

#include "runtime/platform/platform.h"

namespace rv {

struct WindowState;
struct SurfaceLink;
}  // namespace rv

struct DrawState;

namespace rv {

SurfaceLink* surface_new(WindowState& ws);
void surface_free(SurfaceLink* s);
// The drawing state behind the link.
DrawState* surface_state(SurfaceLink* s);
// Creates or resizes the surface; returns the number of text rows, or -1.
int surface_apply(SurfaceLink* s, int width, int height, int colour_count, int cell_w, int cell_h, int bits_per_pixel);
// What the surface is, read under its lock.
struct SurfaceFacts {
    int width = 0, height = 0;
    int cell_w = 8, cell_h = 16;
    int columns = 0, rows = 0;
    int colours = 0;
    int bits_per_pixel = 0;
};
SurfaceFacts surface_facts(SurfaceLink* s);
// The text written to the window's grid, row by row from the first written
// row to the last (columns before a row's text as blanks), joined by '\n';
// `caret` gets the text cursor's offset in it, -1 when it is elsewhere.
// Empty when the message thread finds the drawing lock taken.
std::string surface_text(SurfaceLink* s, int* caret);
// Paints the visible part (message thread).
void surface_paint(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h);
// Paints the whole surface scaled to the client area (message thread);
// false when the surface was busy and the picture last shown was painted.
bool surface_paint_scaled(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h);
// Drawing in `ws` happened: the full-screen view repaints when it shows it.
// Any thread.
void full_screen_drawn(WindowState* ws);
// Tells the surface how it is displayed. While minimised the client size of
// the restored window is kept.
void surface_set_view(SurfaceLink* s, int client_w, int client_h, int scroll_x, int scroll_y, bool minimised,
                      bool scale_to_fit);

}  // namespace rv

namespace rv {
// Connects the drawing operations to the window runtime (at start-up).
void install_graphics_hooks();

// The runtime-wide result of graphics and window operations.
void set_graphics_result(int code);
int graphics_result_value();
}  // namespace rv
