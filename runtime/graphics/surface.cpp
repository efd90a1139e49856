// Surface creation and defaults, clearing, display modes and the paint mapping.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "runtime/graphics/gfx_internal.h"

namespace rv::gfx {

// Fills the half-open rectangle r (x2 and y2 excluded) with one pixel value, row by row. Nothing
// is clipped here, so r must already lie inside the surface. An empty or inverted rectangle writes
// nothing, because the row loop or the column loop then runs zero times. Rows advance by stride
// rather than by width, so a surface whose rows are wider in memory than r is still filled
// correctly.
RV_GFX_VECTOR_CLONES
void fill(DrawState& s, const Rect& r, uint32_t pixel) {
    const ptrdiff_t width = r.x2 - r.x1, stride = s.stride;
    // The row offset is computed in ptrdiff_t, so y1 * stride cannot overflow int on a large
    // surface.
    uint32_t* row = s.pixels + static_cast<ptrdiff_t>(r.y1) * stride + r.x1;
    for (int32_t y = r.y1; y < r.y2; ++y, row += stride)
        for (ptrdiff_t x = 0; x < width; ++x) row[x] = pixel;
}

}  // namespace rv::gfx

using namespace rv::gfx;

namespace {

constexpr const char* kModule = "rvginit";
constexpr int kErrorNoMemory = 4;

// Forwards the error code, this module's name and the source line to the installed reporter. When
// no reporter is installed, the error is silently dropped.
void report_runtime_error(int code, int line) {
    RuntimeErrorReporter report = runtime_error_reporter.load(std::memory_order_acquire);
    if (report != nullptr) report(code, kModule, line);
}

}  // namespace

// Uses nothrow new, so running out of memory yields nullptr instead of an exception, and callers
// must check for it.
DrawState* draw_state_create() { return new (std::nothrow) DrawState(); }

void draw_state_destroy(DrawState* state) { delete state; }

// Sets up or resets a window's surface. It allocates or reuses pixel memory, builds the palette,
// clears the surface to palette entry 0 and resets the text, clip, window and cursor settings. It
// returns the number of text rows, or -1 with result -1 for a non-positive size or a failed
// allocation. Example: 640x480 with cell sizes of 0 uses 8x16 cells, which gives 80 columns and 30
// rows, so 30 is returned.
int surface_init(DrawState& state, int width, int height, int colour_count, int cell_width, int cell_height,
                 int bits_per_pixel) {
    if (width <= 0 || height <= 0) {
        set_result(-1);
        return -1;
    }
    // Both factors are widened before multiplying, so 50000 x 50000 gives 2.5e9 without int
    // overflow; kMaxSurfacePixels then decides whether that count is accepted.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A surface of the same size keeps its memory (already in use, so
    // filling it costs no fresh pages).
    auto same_size = [&state, width, height] {
        // Memory is reused only when the surface owns its pixels (pixels points at pixel_store),
        // its stride equals the width and both dimensions match.
        return state.pixel_store && state.pixels == state.pixel_store.get() && state.stride == width &&
               state.surface_width == width && state.surface_height == height;
    };
    // Refused before allocating: the system may promise memory it cannot
    // give, and filling the surface would then exhaust it.
    std::unique_ptr<uint32_t[]> memory;
    // A count above kMaxSurfacePixels fails just like a failed new[]: result -1 and a
    // kErrorNoMemory report.
    auto allocate = [&memory, count] {
        memory.reset(count <= kMaxSurfacePixels ? new (std::nothrow) uint32_t[count] : nullptr);
        if (memory) return true;
        set_result(-1);
        report_runtime_error(kErrorNoMemory, __LINE__);
        return false;
    };
    // The first size check and any allocation happen before the main locked section, so new[] runs
    // without holding the lock. The check is repeated under the lock below, because the surface
    // may have changed in between.
    bool reuse;
    {
        std::lock_guard guard(state.lock);
        reuse = same_size();
    }
    if (!reuse && !allocate()) return -1;

    int rows;
    {
        std::lock_guard guard(state.lock);
        DrawState& s = state;
        // Resized by another thread meanwhile: memory of its own after all.
        if (!memory && !same_size() && !allocate()) return -1;
        caret_hide(s);
        create_palette(s, colour_count);

        // Fresh memory replaces and frees the old store; on reuse the existing store and its
        // contents stay until the fill below.
        if (memory) s.pixel_store = std::move(memory);
        s.pixels = s.pixel_store.get();
        s.stride = width;
        s.surface_width = width;
        s.surface_height = height;
        // The clear uses palette entry 0, so create_palette must already have run.
        fill(s, Rect{0, 0, width, height}, rgb_to_pixel(static_cast<uint32_t>(entry_rgb(s.palette[0]))));

        // Non-positive cell sizes fall back to 8x16. The grid holds only whole cells: a width of
        // 100 with 8-pixel cells gives 12 columns, and the last 4 pixel columns belong to no cell.
        s.cell_width = cell_width > 0 ? cell_width : 8;
        s.cell_height = cell_height > 0 ? cell_height : 16;
        s.text_columns = width / s.cell_width;
        s.text_rows = height / s.cell_height;
        s.position_x = width / 2;
        s.position_y = height / 2;
        // The default drawing colour is 15, or the last palette index when the palette has fewer
        // than 16 colours; for example, 4 colours gives 3.
        s.colour = s.colour_count < 16 ? s.colour_count - 1 : 15;
        s.bits_per_pixel = bits_per_pixel;
        s.planes = 1;
        s.clip_x1 = 0;
        s.clip_y1 = 0;
        // The clip and window bounds are inclusive, hence width - 1 and height - 1, unlike the
        // half-open Rect passed to fill.
        s.clip_x2 = width - 1;
        s.clip_y2 = height - 1;
        s.origin_x = 0;
        s.origin_y = 0;
        s.window_x1 = 0;
        s.window_y1 = 0;
        s.window_x2 = width - 1;
        s.window_y2 = height - 1;
        s.y_up = 0;
        recompute_scales(s);
        // The text cursor and the text window use 1-based cell coordinates, and the text window
        // starts as the whole grid.
        s.text_cursor_row = 1;
        s.text_cursor_column = 1;
        s.text_top = 1;
        s.text_left = 1;
        s.text_bottom = s.text_rows;
        s.text_right = s.text_columns;
        s.text_colour = 15;
        s.background_colour = 0;
        s.write_mode = 13;
        s.pen_style = 0;
        text_lines_discard(s);
        s.caret_created = 0;
        rows = s.text_rows;
        // Stored last with release, so a thread that reads true with acquire also sees every field
        // set above.
        s.has_surface.store(true, std::memory_order_release);
    }
    notify_repaint(state);
    return rows;
}

// Clears part of the current window to the background colour. Mode 0 clears the whole surface,
// mode 1 the clip rectangle and mode 2 the text window; any other mode gives result -4. It returns
// 0 when there is no window and 1 after clearing, and it always homes the text cursor to row 1,
// column 1.
int32_t clear_screen(int32_t mode) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    // The pending line ender runs before the mode is checked, so even an invalid mode invokes it.
    PendingLineEnder end_line = pending_line_ender.load(std::memory_order_acquire);
    if (end_line != nullptr) end_line(*s);
    if (mode < 0 || mode > 2) {
        set_result(-4);
        return -4;
    }

    Rect area;
    bool show;
    {
        std::lock_guard guard(s->lock);
        const Rect whole{0, 0, s->surface_width, s->surface_height};
        switch (mode) {
            case 0: area = whole; break;
            case 1: area = clip_rect(*s); break;
            default:
                // Converts the 1-based inclusive text window into half-open pixels. For example,
                // text_left 1 and text_right 80 with 8-pixel cells gives x from 0 to 640.
                area = {s->cell_width * (s->text_left - 1), s->cell_height * (s->text_top - 1),
                        s->cell_width * s->text_right, s->cell_height * s->text_bottom};
                break;
        }
        // Intersecting with the surface drops any part of the text window or clip rectangle that
        // lies past the surface edges.
        area = intersect(area, whole);
        caret_hide(*s);
        if (!area.empty()) fill(*s, area, colour_pixel(*s, s->background_colour));
        caret_show(*s);

        const bool covers_all = area.x1 == 0 && area.y1 == 0 && area.x2 == whole.x2 && area.y2 == whole.y2;
        // Mode 0 clears the modified flag and every stored text line. The other modes set modified
        // only when pixels were actually cleared. They drop all stored lines when the area was the
        // whole surface, and otherwise mode 2 blanks only the text window's part of them. Mode 1
        // on part of the surface leaves the stored lines unchanged.
        if (mode == 0) {
            s->modified = 0;
            text_lines_discard(*s);
        } else {
            if (!area.empty()) s->modified = 1;
            if (covers_all)
                text_lines_discard(*s);
            else if (mode == 2)
                text_lines_blank_window(*s);
        }
        s->text_cursor_row = 1;
        s->text_cursor_column = 1;
        show = shows_drawing(*s);
    }
    // Notifies after the lock is released, using the area and visibility captured under it.
    notify_drawn(*s, area, show);
    return 1;
}

// Turns a display mode number into a WindowConfig and hands it to the installed applier; fields
// left at -1 leave that dimension unset. It returns the window's text row count afterwards. It
// returns 0 when there is no window, the mode is unknown (result -4), no applier is installed
// (result -1) or both apply attempts return 0.
int32_t gfx_set_display_mode(int16_t mode) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;

    const DisplayInfo display = display_info();
    WindowConfig config{};
    config.surface_width = -1;
    config.surface_height = -1;
    config.text_columns = -1;
    config.text_rows = -1;
    // Example: a display reporting 65536 colours is given 256, and one reporting 1 colour is given
    // 2.
    config.colour_count = static_cast<int16_t>(std::clamp(display.colour_count, 2, 256));
    config.font_cell = -1;

    // The values are narrowed to int16_t. The fixed sizes all fit, and the screen size is capped
    // at 32767 below for the same reason.
    auto pixels = [&](int w, int h) {
        config.surface_width = static_cast<int16_t>(w);
        config.surface_height = static_cast<int16_t>(h);
    };
    switch (mode) {
        case 0:
        case 1:
            config.text_columns = 40;
            config.text_rows = 30;
            break;
        case 2:
        case 3:
        case 7:
        case -1:
            config.text_columns = 80;
            config.text_rows = 30;
            break;
        case 4:
        case 5:
        case 13:
        case 19: pixels(320, 200); break;
        case 6:
        case 14: pixels(640, 200); break;
        case 8: pixels(720, 348); break;
        case 15:
        case 16: pixels(640, 350); break;
        case 17:
        case 18:
        case 257: pixels(640, 480); break;
        case 64:
        case 256: pixels(640, 400); break;
        case 258:
        case 259: pixels(800, 600); break;
        case 260:
        case 261: pixels(1024, 768); break;
        case 262:
        case 263: pixels(1280, 1024); break;
        case -3:
        case -2:
            // An unknown screen size is left to the window runtime, whose
            // default is the screen size.
            if (display.screen_width > 0 && display.screen_height > 0)
                pixels(std::min(display.screen_width, 32767), std::min(display.screen_height, 32767));
            break;
        default: set_result(-4); return 0;
    }

    ConfigApplier apply = config_applier.load(std::memory_order_acquire);
    if (apply == nullptr) {
        set_result(-1);
        return 0;
    }
    // A first attempt may only adjust the record; the second applies it.
    if (apply(config) == 0 && apply(config) == 0) return 0;

    // The window is looked up again after applying the config, and its row count is read under its
    // own lock.
    s = find_window();
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    return s->text_rows;
}

// Works out how the surface maps into a client area of client_w x client_h. In scaled mode
// (size_to_fit, or a display window other than the window itself), the whole surface is stretched
// to the display extent, or to the client size when no extent is set. Otherwise the surface is
// shown 1:1 from the clamped scroll position, cropped to the client area. dst_x and dst_y stay 0
// from value-initialisation.
PaintPlan surface_paint_plan(const DrawState& s, int client_w, int client_h) {
    PaintPlan p{};
    client_w = std::max(client_w, 0);
    client_h = std::max(client_h, 0);
    const int sw = std::max(s.surface_width, 0), sh = std::max(s.surface_height, 0);
    const bool full_screen = s.display_window != nullptr && s.display_window != s.window;
    p.scaled = s.size_to_fit != 0 || full_screen;
    if (p.scaled) {
        p.src_w = sw;
        p.src_h = sh;
        p.dst_w = s.display_extent_x > 0 ? s.display_extent_x : client_w;
        p.dst_h = s.display_extent_y > 0 ? s.display_extent_y : client_h;
        // An empty surface maps to an empty destination, so nothing is scaled.
        if (p.src_w == 0 || p.src_h == 0) p.dst_w = p.dst_h = 0;
        p.page_x = client_w;
        p.page_y = client_h;
        return p;
    }
    // Example: a 640x480 surface in a 500x400 client can scroll by at most 140 and 80, so a stored
    // scroll_x of 200 becomes 140 and src_w = min(500, 640 - 140) = 500. A client larger than the
    // surface gives maxima of 0 and the full surface size.
    p.scroll_max_x = std::max(sw - client_w, 0);
    p.scroll_max_y = std::max(sh - client_h, 0);
    p.scroll_x = std::clamp(s.scroll_x, 0, p.scroll_max_x);
    p.scroll_y = std::clamp(s.scroll_y, 0, p.scroll_max_y);
    p.page_x = client_w;
    p.page_y = client_h;
    p.src_x = p.scroll_x;
    p.src_y = p.scroll_y;
    p.src_w = std::min(client_w, sw - p.scroll_x);
    p.src_h = std::min(client_h, sh - p.scroll_y);
    p.dst_w = p.src_w;
    p.dst_h = p.src_h;
    return p;
}

// Maps the surface rectangle (x, y, w, h) into client coordinates under plan p. All outputs are 0
// when the rectangle misses the shown source part or the source is empty. It works in long long,
// so x + w and the scaling products cannot overflow int.
void paint_plan_map_rect(const PaintPlan& p, int x, int y, int w, int h, int* out_x, int* out_y, int* out_w,
                         int* out_h) {
    // Work in half-open coordinates, cut to the source rectangle.
    long long x1 = std::max(x, p.src_x), y1 = std::max(y, p.src_y);
    long long x2 = std::min(static_cast<long long>(x) + w, static_cast<long long>(p.src_x) + p.src_w);
    long long y2 = std::min(static_cast<long long>(y) + h, static_cast<long long>(p.src_y) + p.src_h);
    if (x1 >= x2 || y1 >= y2 || p.src_w <= 0 || p.src_h <= 0) {
        *out_x = *out_y = *out_w = *out_h = 0;
        return;
    }
    x1 -= p.src_x;
    x2 -= p.src_x;
    y1 -= p.src_y;
    y2 -= p.src_y;
    if (p.scaled) {
        // Outwards: floor of the near edge, ceiling of the far edge.
        x1 = x1 * p.dst_w / p.src_w;
        y1 = y1 * p.dst_h / p.src_h;
        x2 = (x2 * p.dst_w + p.src_w - 1) / p.src_w;
        y2 = (y2 * p.dst_h + p.src_h - 1) / p.src_h;
    }
    *out_x = static_cast<int>(x1) + p.dst_x;
    *out_y = static_cast<int>(y1) + p.dst_y;
    *out_w = static_cast<int>(x2 - x1);
    *out_h = static_cast<int>(y2 - y1);
}
