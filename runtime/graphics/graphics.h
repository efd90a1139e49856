// Drawing operations on the calling thread's current graphics window:
// colours and palette, current position, coordinate systems, clipping,
// clearing, display modes, rectangles and pixels; and the entry points that
// the window runtime uses to set up, paint and find drawing surfaces.
//
// Every operation that finds a current window sets the result register
// (gfx_get_result) to 0 first and then to the codes documented here:
//   0 success, 1 nothing drawn / pixel outside the clip, 2 partly clipped,
//   3 an argument was adjusted, -1 failure, -4 invalid argument.
// Without a current window an operation returns its failure value and sets -1.
//
// Colour values: a palette index, or an RGB colour packed 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/records.h"

// A position returned by gfx_move_to: two 16-bit coordinates, x then y.
struct PositionXY {
    int16_t x;
    int16_t y;
};
static_assert(sizeof(PositionXY) == 4);

// A point in window (real-valued) coordinates.
struct PointW {
    double x;
    double y;
};
static_assert(sizeof(PointW) == 16);

// ---------------------------------------------------------------------------
// Connection to the window runtime

// Returns the calling thread's current window, applying the default
// configuration first when the window has none; nullptr when there is none.
using WindowResolver = DrawState* (*)();
void gfx_set_window_resolver(WindowResolver resolver);

// Applies a window configuration to the current window; returns 1 when it was
// applied, 0 otherwise (possibly after writing adjusted values into the record).
using ConfigApplier = int (*)(WindowConfig& config);
void gfx_set_config_applier(ConfigApplier applier);

// Asks the display for the colour it actually shows for an RGB colour
// (0x00BBGGRR in, 0x00BBGGRR out). The default is a true-colour display that
// shows every colour exactly.
using NearestColourQuery = int32_t (*)(int32_t rgb);
void gfx_set_nearest_colour_query(NearestColourQuery query);

// Screen facts used by gfx_set_display_mode. Zero or negative sizes mean
// "unknown" (the configuration then lets the window runtime choose).
struct DisplayInfo {
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    int32_t colour_count = 256;  // the device's maximum colour count
};
void gfx_set_display_info(const DisplayInfo& info);

// Ends a partly written output line of the unit attached to the window
// (called by clear_screen before it clears). Default: nothing.
using PendingLineEnder = void (*)(DrawState& state);
void gfx_set_pending_line_ender(PendingLineEnder ender);

// Reports the runtime's own failures (code 4: no memory, 5: the surface could
// not be set up) naming the module and a line. Default: nothing.
using RuntimeErrorReporter = void (*)(int code, const char* module, int line);
void gfx_set_runtime_error_reporter(RuntimeErrorReporter reporter);

DrawState* draw_state_create();
void draw_state_destroy(DrawState* state);

// (Re)creates the surface of `state` with its defaults (palette for
// colour_count, surface filled with palette entry 0, clip, origin, window,
// text grid, colours). Returns the number of text rows, or -1 (result -1)
// when the memory cannot be had; the old surface is then kept.
int surface_init(DrawState& state, int width, int height, int colour_count, int cell_width, int cell_height,
                 int bits_per_pixel);

// How the window shows its surface. Source rectangle in surface pixels,
// destination in client pixels. Plain display copies 1:1 from the (clamped)
// scroll position; size-to-fit and full-screen display scale the whole
// surface into the display extent (the client size when no extent is set).
struct PaintPlan {
    int src_x, src_y, src_w, src_h;
    int dst_x, dst_y, dst_w, dst_h;
    bool scaled;
    int scroll_x, scroll_y;          // clamped scroll position
    int scroll_max_x, scroll_max_y;  // scroll ranges: 0 .. max
    int page_x, page_y;              // visible part, for proportional thumbs
};
// Pure: reads the state without locking (the painter holds `lock`).
PaintPlan surface_paint_plan(const DrawState& state, int client_w, int client_h);

// Client rectangle covering surface rectangle (x, y, w, h) under `plan`
// (rounded outwards when scaled). Written into out_*; empty gives w = h = 0.
void paint_plan_map_rect(const PaintPlan& plan, int x, int y, int w, int h, int* out_x, int* out_y, int* out_w,
                         int* out_h);

// ---------------------------------------------------------------------------
// Colours

int32_t gfx_set_color_rgb(int32_t rgb);
int32_t gfx_get_color_rgb();
int32_t gfx_set_bk_color_rgb(int32_t rgb);
int32_t gfx_get_bk_color_rgb();
int32_t gfx_set_text_color_rgb(int32_t rgb);
int32_t gfx_get_text_color_rgb();
int32_t gfx_set_color(int16_t index);
int32_t gfx_get_color();
int32_t gfx_set_bk_color(int32_t index);
int32_t gfx_get_bk_color();
int32_t gfx_set_text_color(int16_t index);
int32_t gfx_get_text_color();

// Palette (windows with more than 20 colours only). The one-argument forms
// read one value per palette entry of the window; the counted forms read
// `count` values and keep the colours of the entries beyond them.
int32_t palette_remap_all(const int32_t* rgb_values);
int32_t palette_remap_all(const int32_t* rgb_values, int32_t count);
int32_t palette_remap_all_vga(const int32_t* vga_values);
int32_t palette_remap_all_vga(const int32_t* vga_values, int32_t count);
int32_t palette_remap(int32_t index, int32_t rgb);
int32_t palette_remap_vga(int32_t index, int32_t vga);

// ---------------------------------------------------------------------------
// Position and coordinates. Packed results: x in the low, y in the high
// 16 bits, both signed.

int32_t gfx_move_to(const int16_t& x, const int16_t& y, PositionXY& out);
int32_t gfx_move_to(int16_t x, int16_t y);
PointW gfx_move_to_w(double x, double y);
int32_t gfx_get_position();
int32_t gfx_get_position(int32_t& out);
PointW gfx_get_position_w();
int32_t gfx_set_viewport_origin(int16_t x, int16_t y);
int32_t gfx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t gfx_set_viewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t gfx_set_window(int32_t y_up, double x1, double y1, double x2, double y2);
int32_t gfx_viewport_to_physical(int16_t x, int16_t y);
int32_t gfx_physical_to_viewport(int16_t x, int16_t y);
int32_t gfx_window_to_viewport(double x, double y);
PointW gfx_viewport_to_window(int16_t x, int16_t y);

// ---------------------------------------------------------------------------
// Clearing, display mode, result

// mode 0: whole surface, 1: clip rectangle, 2: text window.
int32_t clear_screen(int32_t mode);
int32_t gfx_set_display_mode(int16_t mode);
int16_t gfx_get_result();

// ---------------------------------------------------------------------------
// Primitives. Control 2: outline, 3: filled. Corners are inclusive.

int16_t gfx_rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t gfx_rectangle_w(int16_t control, const PointW& corner1, const PointW& corner2);
int32_t gfx_set_pixel_rgb(int16_t x, int16_t y, int32_t rgb);
int32_t gfx_set_pixel_rgb_w(double x, double y, int32_t rgb);
int32_t gfx_get_pixel_rgb(int16_t x, int16_t y);
int32_t gfx_get_pixel_rgb_w(double x, double y);
void gfx_set_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, const int32_t* rgb);
void gfx_get_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, int32_t* rgb);
