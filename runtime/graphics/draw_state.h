// The drawing part of a child window's record: its backing surface, palette,
// colours, coordinate systems, clip rectangle and text-window geometry.
//
// Ownership and locking
// - A DrawState is made with draw_state_create() (or constructed directly) and
//   freed with draw_state_destroy(); the surface memory belongs to it.
// - `lock` serialises everything that touches the surface and the drawing
//   fields. The window side must hold it while painting from `pixels` and while
//   writing the fields it owns (display size, scroll position, size-to-fit,
//   display extent, minimised flag, display window). It is recursive.
// - `output_lock` is taken by text output before `lock`.
// - The hooks are set once, before the state is handed to any drawing thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One logical palette entry.
struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;  // 4: no-collapse
};

// Text written to one row of the text grid, kept so that it can be selected
// and copied. Rows and columns are absolute grid positions, 1-based.
struct TextLine {
    int32_t row = 0;
    int32_t first_column = 0;
    int32_t past_last_column = 0;  // first_column + text.size()
    int32_t empty_record = 0;      // 1: stands for an empty output record
    std::string text;              // one character per column
};

// Coverage masks of the 256 code-page characters, each one text cell
// (width x height, row by row) of the window's text font; 0 is background,
// 255 full text colour.
struct CellGlyphs {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;  // 256 * width * height
    const uint8_t* glyph(unsigned char c) const {
        return coverage.data() + static_cast<size_t>(c) * static_cast<size_t>(width) * static_cast<size_t>(height);
    }
};

// A created font (opaque here; made by the font layer).
struct FontObject {
    virtual ~FontObject() = default;
};

struct DrawState {
    DrawState() = default;
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

    // The child window itself, and the window through which the surface is
    // shown (the child, or the full-screen window). Opaque to this library;
    // a null display window counts as the child itself.
    void* window = nullptr;
    void* display_window = nullptr;

    // Backing surface: 32-bit pixels 0xFFRRGGBB (the RGB32 image layout).
    // Row r starts at pixels + r * stride; `stride` counts pixels, not bytes
    // (bytes per line = stride * 4). Null until the first surface_init().
    uint32_t* pixels = nullptr;
    int stride = 0;
    int32_t surface_width = 0;
    int32_t surface_height = 0;

    // Colour values: bit 31 clear = palette index in the low 16 bits; bit 31
    // set = RGB packed 0x00BBGGRR in the low 24 bits.
    int32_t colour = 15;  // drawing colour
    int32_t text_colour = 15;
    int32_t background_colour = 0;

    // Client size of the window and the top-left surface pixel it shows.
    int32_t display_width = 0;
    int32_t display_height = 0;
    int32_t scroll_x = 0;
    int32_t scroll_y = 0;

    // Current graphics position, physical pixels.
    int32_t position_x = 0;
    int32_t position_y = 0;

    // Logical palette; the first `colour_count` entries are in use.
    std::array<PaletteEntry, 256> palette{};
    int32_t colour_count = 0;

    int32_t size_to_fit = 0;       // 1: whole surface scaled into the client area
    int32_t minimised = 0;         // 1: window minimised
    int32_t display_extent_x = 0;  // size into which the surface is scaled in
    int32_t display_extent_y = 0;  // size-to-fit or full-screen display

    // Clip rectangle, physical pixels, inclusive.
    int32_t clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;
    // Viewport origin, physical pixels.
    int32_t origin_x = 0, origin_y = 0;

    // Real-valued window coordinate system.
    double window_x1 = 0, window_x2 = 0, window_y1 = 0, window_y2 = 0;
    uint8_t y_up = 0;
    double scale_x = 1, scale_y = 1;
    double inverse_scale_x = 1, inverse_scale_y = 1;

    int32_t write_mode = 13;  // copy; never changed after initialisation
    int32_t pen_style = 0;    // solid; never changed after initialisation

    // Text grid (cells in pixels; rows, columns and the text window 1-based).
    int32_t cell_width = 8;
    int32_t cell_height = 16;
    int32_t text_columns = 0;
    int32_t text_rows = 0;
    int32_t text_cursor_row = 1;  // relative to the text window
    int32_t text_cursor_column = 1;
    int32_t text_top = 1, text_left = 1, text_bottom = 0, text_right = 0;
    // What was written to the grid: ascending rows, at most one entry a row.
    std::vector<TextLine> text_lines;
    int32_t text_wrap = 1;        // 1: wrap at the text window's right edge
    int32_t caret_wanted = 1;     // 1: the caret is to be shown
    int32_t caret_created = 0;    // 1 once text was written to the window
    int32_t caret_shape = 0x0808; // width << 8 | height, in eighths of a cell
    std::atomic<int32_t> caret_hidden{0};  // 1 while the window side keeps it off (marking; any thread)
    // The text font: its face ("" for the default fixed-pitch face) and its
    // glyphs for the current cell, made at the first text output.
    std::string text_face;
    std::shared_ptr<const CellGlyphs> text_glyphs;
    // Set from the window configuration: text output that moves the cursor
    // below the visible rows scrolls the window by one line (on_follow).
    std::atomic<bool> follow_output{false};

    // Graphic text: the window's font object and the copies taken from the
    // font-table entry it was made from. No object until fonts are set up.
    std::shared_ptr<FontObject> font_object;
    int32_t font_index = -1;  // 0-based table index
    int32_t font_type = 0;    // bit 0: raster font
    int32_t font_ascent = 0;
    int32_t font_pixel_width = 0;  // 0 for a variable-pitch font
    int32_t font_height = 0;
    int32_t font_width = 0;
    char font_face[33] = {};
    uint8_t font_italic = 0, font_bold = 0, font_underline = 0;

    int32_t bits_per_pixel = 32;
    int32_t planes = 1;

    uint8_t modified = 0;  // set by every operation that drew something

    // Set by the first successful surface_init(); until then the drawing
    // operations treat the window as missing.
    std::atomic<bool> has_surface{false};

    std::recursive_mutex lock;         // drawing lock
    // Threads polling for the drawing lock (the message thread); long text
    // output lets the lock go between its pieces while this is nonzero.
    std::atomic<int> lock_wanted{0};
    std::recursive_mutex output_lock;  // text output, taken before `lock`

    // Called after something was drawn into the surface, with the physical
    // rectangle touched (x, y, width, height). Called after `lock` has been
    // released, from the drawing thread; it must not block. Not called while
    // the window is minimised and is its own display window.
    void (*on_drawn)(void* ctx, int x, int y, int w, int h) = nullptr;
    void* on_drawn_ctx = nullptr;
    // Called after surface initialisation and palette remapping to ask for a
    // repaint of the whole window (outside `lock`; must not block).
    void (*on_repaint)(void* ctx) = nullptr;
    void* on_repaint_ctx = nullptr;

    // Called when text output moved the cursor below the rows the window
    // shows and follow_output is set: scroll the view down by `dy` pixels
    // (outside `lock`; must not block).
    void (*on_follow)(void* ctx, int dy) = nullptr;
    void* on_follow_ctx = nullptr;

    // Owns the memory behind `pixels`.
    std::unique_ptr<uint32_t[]> pixel_store;
};
