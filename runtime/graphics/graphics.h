// Internal: the entry points that the window runtime uses to connect to the
// drawing layer, and to set up, paint and find drawing surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include <ravendel/graphics.h>
#include <ravendel/records.h>

#include "runtime/graphics/draw_state.h"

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

// The largest surface: 1 GiB of pixels (for example 16384 x 16384), so that
// an image record of the whole surface stays within its 32-bit sizes.
inline constexpr size_t kMaxSurfacePixels = size_t{1} << 28;

// (Re)creates the surface of `state` with its defaults (palette for
// colour_count, surface filled with palette entry 0, clip, origin, window,
// text grid, colours). Returns the number of text rows, or -1 (result -1)
// for a size of 0 or less, and -1 with the runtime error "no memory" (code
// 4) for more than kMaxSurfacePixels pixels or when the memory cannot be
// had; the old surface is then kept.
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
