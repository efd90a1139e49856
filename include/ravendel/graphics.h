// Drawing operations on the calling thread's current graphics window:
// colours and palette, current position, coordinate systems, clipping,
// clearing, display modes, rectangles and pixels.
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
