// Text windows: writing into the character grid, the text cursor, the text
// window, wrapping and scrolling, and where the caret shows.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "runtime/graphics/gfx_internal.h"
#include "runtime/graphics/text.h"
#include "runtime/platform/platform.h"

namespace rv::gfx {

// The caret is drawn over the surface when the window paints (it is never
// part of the surface), so drawing needs no hiding and showing around it.
void caret_hide(DrawState&) {}
void caret_show(DrawState&) {}

}  // namespace rv::gfx

using namespace rv::gfx;

namespace {

// The glyph source shared by all windows. Until gfx_set_cell_glyph_source stores one, it is null
// and cells are drawn with background only.
std::atomic<CellGlyphSource> glyph_source{nullptr};

// Sizes in cells from inclusive 1-based bounds; for example, left 1 and right 80 gives 80.
// write_runs treats a result of 0 or less as nothing to write.
int32_t window_width(const DrawState& s) { return s.text_right - s.text_left + 1; }
int32_t window_height(const DrawState& s) { return s.text_bottom - s.text_top + 1; }

// The text window's pixels, cut to the surface.
Rect text_rect(const DrawState& s) {
    // The same cell-to-pixel conversion that clear_screen uses for mode 2, clipped to the surface.
    Rect r{s.cell_width * (s.text_left - 1), s.cell_height * (s.text_top - 1), s.cell_width * s.text_right,
           s.cell_height * s.text_bottom};
    return intersect(r, Rect{0, 0, s.surface_width, s.surface_height});
}

// Returns the bounding box of two half-open rectangles; an empty side contributes nothing, so a
// running union can start from an empty Rect.
Rect unite(const Rect& a, const Rect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// The glyphs of the window's text font for its cell, made on first use.
const CellGlyphs* glyphs(DrawState& s) {
    // Glyphs are fetched again when none are stored or they were made for another cell size, for
    // example after surface_init changed the cells. With no source installed, text_glyphs stays
    // empty.
    if (!s.text_glyphs || s.text_glyphs->width != s.cell_width || s.text_glyphs->height != s.cell_height) {
        s.text_glyphs.reset();
        if (CellGlyphSource source = glyph_source.load(std::memory_order_acquire))
            s.text_glyphs = source(s.text_face, s.cell_width, s.cell_height);
    }
    // Stored glyphs are used only if their size matches and coverage holds 256 glyphs of width *
    // height bytes each (32768 bytes for 8x16). Otherwise nullptr is returned, and put_cell draws
    // background only.
    const CellGlyphs* g = s.text_glyphs.get();
    if (g && (g->width != s.cell_width || g->height != s.cell_height ||
              g->coverage.size() < 256u * static_cast<size_t>(g->width) * static_cast<size_t>(g->height)))
        return nullptr;
    return g;
}

// One write's working set: colours as a coverage-to-pixel table, the area
// touched so far.
struct Writer {
    DrawState& s;
    const CellGlyphs* g;
    // Maps a glyph coverage byte 0..255 straight to the blended output pixel, so each drawn pixel
    // costs one table lookup.
    uint32_t shade[256];
    uint32_t background;
    // Grows to cover every cell drawn or scrolled, and is handed to notify_drawn afterwards.
    Rect touched;
    bool failed = false;

    // Each colour byte blends linearly from background to foreground with rounding, and alpha is
    // fixed at 0xFF. Coverage 0 gives the background and 255 the foreground. With a foreground of
    // 255 and a background of 0, coverage 128 gives (255 * 128 + 127) / 255 = 128.
    explicit Writer(DrawState& state) : s(state), g(glyphs(state)) {
        const uint32_t fg = colour_pixel(s, s.text_colour);
        background = colour_pixel(s, s.background_colour);
        for (uint32_t a = 0; a < 256; ++a) {
            uint32_t px = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t f = fg >> shift & 0xFF, b = background >> shift & 0xFF;
                px |= ((b * (255 - a) + f * a + 127) / 255) << shift;
            }
            shade[a] = px;
        }
    }

    // Draws `length` characters with the first at cell (row, column) of the
    // text window, opaque, clipped to the text window.
    void draw(int32_t row, int32_t column, const char* text, int32_t length) {
        // Row and column are 1-based within the text window, so the pixel origin is cell size *
        // (text_top + row - 2); text_top 1 and row 1 give y 0. Positions are computed in 64 bits.
        // Cells left of the clip are skipped, partly visible cells are cut, and the loop stops at
        // the clip's right edge.
        const Rect clip = text_rect(s);
        const int cw = s.cell_width, ch = s.cell_height;
        const int64_t y0 = static_cast<int64_t>(ch) * (s.text_top + row - 2);
        if (clip.empty() || y0 >= clip.y2 || y0 + ch <= clip.y1) return;
        int64_t x = static_cast<int64_t>(cw) * (s.text_left + column - 2);
        for (int32_t i = 0; i < length && x < clip.x2; ++i, x += cw) {
            if (x + cw <= clip.x1) continue;
            const Rect cell = intersect(Rect{static_cast<int32_t>(x), static_cast<int32_t>(y0),
                                             static_cast<int32_t>(x + cw), static_cast<int32_t>(y0 + ch)},
                                        clip);
            if (cell.empty()) continue;
            put_cell(cell, static_cast<int32_t>(x), static_cast<int32_t>(y0), static_cast<unsigned char>(text[i]));
            touched = unite(touched, cell);
        }
    }

    RV_GFX_VECTOR_CLONES
    void put_cell(const Rect& cell, int32_t cx, int32_t cy, unsigned char c) {
        const ptrdiff_t stride = s.stride;
        if (!g) {
            fill(s, cell, background);
            return;
        }
        const uint8_t* mask = g->glyph(c);
        const int w = cell.x2 - cell.x1;
        for (int32_t y = cell.y1; y < cell.y2; ++y) {
            const uint8_t* m = mask + static_cast<ptrdiff_t>(y - cy) * g->width + (cell.x1 - cx);
            uint32_t* px = s.pixels + y * stride + cell.x1;
            for (int i = 0; i < w; ++i) px[i] = shade[m[i]];
        }
    }

    // Moves the text window's cells up by n rows (down for n < 0) and clears
    // the rows uncovered.
    void scroll(int32_t n) {
        // The row count is capped at the window height, so a larger scroll just clears the window.
        // Example: a 25-row window of 16-pixel cells scrolled by 3 moves pixels up by 48 and
        // clears the bottom 48 pixel rows.
        const Rect r = text_rect(s);
        if (r.empty() || n == 0) return;
        const int64_t height = window_height(s);
        const int64_t rows = std::min<int64_t>(n > 0 ? n : -static_cast<int64_t>(n), height);
        const int32_t dy = static_cast<int32_t>(std::min<int64_t>(rows * s.cell_height, r.y2 - r.y1));
        const size_t bytes = static_cast<size_t>(r.x2 - r.x1) * sizeof(uint32_t);
        const ptrdiff_t stride = s.stride;
        // When the text window spans the whole stride, its rows are contiguous in memory, so one
        // memmove shifts the whole block; memmove allows the overlap.
        if (r.x1 == 0 && r.x2 == stride) {
            // Whole surface rows: one move.
            const size_t moved = static_cast<size_t>(r.y2 - r.y1 - dy) * bytes;
            if (n > 0)
                std::memmove(s.pixels + r.y1 * stride, s.pixels + (r.y1 + dy) * stride, moved);
            else
                std::memmove(s.pixels + (r.y1 + dy) * stride, s.pixels + r.y1 * stride, moved);
            fill(s, n > 0 ? Rect{r.x1, r.y2 - dy, r.x2, r.y2} : Rect{r.x1, r.y1, r.x2, r.y1 + dy}, background);
        } else if (n > 0) {
            // Moving up copies top-down and moving down copies bottom-up, so each source row is
            // read before it is overwritten.
            for (int32_t y = r.y1; y + dy < r.y2; ++y)
                std::memmove(s.pixels + y * stride + r.x1, s.pixels + (y + dy) * stride + r.x1, bytes);
            fill(s, Rect{r.x1, r.y2 - dy, r.x2, r.y2}, background);
        } else {
            for (int32_t y = r.y2 - 1; y - dy >= r.y1; --y)
                std::memmove(s.pixels + y * stride + r.x1, s.pixels + (y - dy) * stride + r.x1, bytes);
            fill(s, Rect{r.x1, r.y1, r.x2, r.y1 + dy}, background);
        }
        touched = unite(touched, r);
        // The stored text lines are shifted by the same capped count, so they keep matching the
        // pixels.
        text_lines_shift(s, static_cast<int32_t>(n > 0 ? rows : -rows));
    }
};

// Whether the cursor's row lies below what the window shows (plain display).
bool below_view(const DrawState& s) {
    // Only the plain display leaves rows out of view; size-to-fit, a separate display window or an
    // unknown display height give false. Example: 16-pixel cells, text_top 1 and cursor row 40
    // give a bottom of 640, which is below a view of scroll_y 0 and height 480.
    if (s.size_to_fit || s.display_height <= 0) return false;
    if (s.display_window != nullptr && s.display_window != s.window) return false;
    const int64_t bottom = static_cast<int64_t>(s.cell_height) * (s.text_top + s.text_cursor_row - 1);
    return bottom > static_cast<int64_t>(s.scroll_y) + s.display_height;
}

// Next row: scrolls at the bottom of the text window. Returns true when the
// window should follow the cursor down.
bool next_row(Writer& w) {
    DrawState& s = w.s;
    bool follow = false;
    // At the window's last row, the text scrolls up by one and the cursor stays on the last row,
    // which is at least 1. Following the output is requested only when the cursor moves down
    // without scrolling.
    if (s.text_cursor_row + 1 > window_height(s)) {
        w.scroll(1);
        s.text_cursor_row = std::max(window_height(s), 1);
    } else {
        ++s.text_cursor_row;
        follow = s.follow_output.load(std::memory_order_relaxed) && below_view(s);
    }
    s.text_cursor_column = 1;
    return follow;
}

// Converts the window-relative cursor row and column to absolute grid coordinates for the stored
// lines.
void record(DrawState& s, int32_t column, const char* text, int32_t length, bool empty_record) {
    text_lines_record(s, s.text_top + s.text_cursor_row - 1, s.text_left + column - 1, text, length, empty_record);
}

// The text-writing loop. `control`: NUL, carriage return and line feed act;
// otherwise every character is drawn. The drawing lock is held. Writing
// starts at `*from` and stops after `until`, leaving in `*from` where the
// next piece starts (`length` once the text is done).
int write_runs(Writer& w, const char* text, int32_t length, bool control, bool empty_record, int* follow_lines,
               int32_t* from, std::chrono::steady_clock::time_point until) {
    DrawState& s = w.s;
    // Set whenever a write reaches this point, even one that draws nothing; text_caret_rect shows
    // no caret until it is set.
    s.caret_created = 1;
    const int32_t width = window_width(s);
    const int32_t start = *from;
    *from = length;  // unless a piece ends early
    // An empty window returns 0 with *from already at length, so the callers' piece loops end.
    if (width <= 0 || window_height(s) <= 0) return 0;
    // The cursor is pulled back inside the window, for example after the window was made smaller.
    if (s.text_cursor_row > window_height(s)) s.text_cursor_row = window_height(s);
    if (s.text_cursor_row < 1) s.text_cursor_row = 1;
    if (s.text_cursor_column < 1) s.text_cursor_column = 1;
    int32_t i = start;
    while (i < length) {
        // The deadline is checked only after at least one run of this piece, so every piece makes
        // progress even when the deadline has already passed.
        if (i > start && std::chrono::steady_clock::now() > until) {
            *from = i;
            return 1;
        }
        // With wrapping on, a cursor left past the last column moves to the next row before any
        // more text is drawn.
        if (s.text_wrap && s.text_cursor_column > width) {
            if (next_row(w)) ++*follow_lines;
        }
        int32_t end = i;
        // With wrapping, a run stops at the row's end: from column 75 of an 80-column window, 6
        // characters fit. Without wrapping, it may run past the right edge, where draw clips it
        // and text_lines_record cuts it.
        const int32_t limit = s.text_wrap ? std::min<int64_t>(length, static_cast<int64_t>(i) + width -
                                                                       s.text_cursor_column + 1)
                                          : length;
        if (control) {
            while (end < limit && text[end] != '\0' && text[end] != '\n' && text[end] != '\r') ++end;
        } else {
            end = limit;
        }
        const int32_t run = end - i;
        if (run > 0) {
            w.draw(s.text_cursor_row, s.text_cursor_column, text + i, run);
            record(s, s.text_cursor_column, text + i, run, empty_record);
            s.text_cursor_column += run;
        }
        i = end;
        if (s.text_wrap && s.text_cursor_column > width) {
            // A full row: the next character starts the next row.
            if (next_row(w)) ++*follow_lines;
            continue;
        }
        // A raw write, or a run that reached the end of the text, ends here. Otherwise the run
        // stopped at a control character, which is handled below.
        if (!control || i >= length) break;
        const char c = text[i];
        // A NUL ends the whole write, and any characters after it are ignored.
        if (c == '\0') break;
        ++i;
        // Carriage return only returns to column 1. Line feed goes through next_row, which also
        // resets the column, so "\n" and "\r\n" both start the next row at column 1.
        if (c == '\r') {
            s.text_cursor_column = 1;
        } else if (c == '\n') {
            if (next_row(w)) ++*follow_lines;
        }
    }
    return 1;
}

// How long one piece of text output holds the drawing lock at most.
constexpr auto kPieceTime = std::chrono::milliseconds(4);

std::chrono::steady_clock::time_point piece_deadline() { return std::chrono::steady_clock::now() + kPieceTime; }

// Between two pieces of output, with the drawing lock free: while a thread
// polls for the lock, waits (a little) until it has had it.
void let_waiters_in(DrawState& s) {
    // Waits at most 20 ms, checking every 100 microseconds, and only while lock_wanted counts at
    // least one waiting thread.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (s.lock_wanted.load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// Tells the window what changed and, with follow-output, to scroll along.
void finish(DrawState& s, const Rect& touched, bool show, int follow_lines) {
    notify_drawn(s, touched, show);
    // Follow-output is given in pixels; for example, 3 rows of 16-pixel cells give 48.
    if (follow_lines > 0 && s.on_follow != nullptr) s.on_follow(s.on_follow_ctx, follow_lines * s.cell_height);
}

}  // namespace

void gfx_set_cell_glyph_source(CellGlyphSource source) { glyph_source.store(source, std::memory_order_release); }

// Writes text at the cursor in pieces of about 4 ms each under the drawing lock, holding the
// output lock throughout (except while parked) so writes from different threads do not interleave.
// Null text or a negative length writes nothing. It returns 1; it returns 0 with result -1 when
// there is no surface, which can happen after earlier pieces were written, and 0 for an empty text
// window.
int16_t text_write_to(DrawState& s, const char* text, int32_t length, bool empty_record) {
    if (text == nullptr || length < 0) length = 0;
    if (empty_record) {
        // An empty record is written as one blank flagged so that the stored lines keep it.
        text = " ";
        length = 1;
    }
    // Parked only between pieces, without the output lock.
    rv::plat::ParkOnlyAtPoints park_between_pieces;
    std::unique_lock output(s.output_lock);
    int ok = 1;
    // Long text goes in pieces of a few milliseconds each; between them the
    // drawing lock is free, so the window paints and answers meanwhile, and
    // a pause asked for meanwhile is taken there.
    for (int32_t at = 0; ok && at < length;) {
        Rect touched;
        bool show;
        int follow = 0;
        {
            std::lock_guard guard(s.lock);
            // Checked in every piece, so a surface that goes away between pieces ends the write.
            if (!s.has_surface.load(std::memory_order_acquire)) {
                set_result(-1);
                return 0;
            }
            Writer w(s);
            ok = write_runs(w, text, length, true, empty_record, &follow, &at, piece_deadline());
            if (!w.touched.empty()) s.modified = 1;
            touched = w.touched;
            show = shows_drawing(s);
        }
        // The window is told what changed after the drawing lock is released, between pieces.
        finish(s, touched, show, follow);
        if (at < length) {
            let_waiters_in(s);
            if (rv::plat::thread_park_wanted()) {
                // Parked without the output lock: the pause needs it free.
                output.unlock();
                rv::plat::thread_park_point();
                output.lock();
            }
        }
    }
    return static_cast<int16_t>(ok);
}

bool text_write_if_free(DrawState& s, const char* text, int32_t length) {
    // Both locks are only tried. It returns false, having written nothing, when either is busy.
    // All the text is written in one piece with no deadline.
    std::unique_lock output(s.output_lock, std::try_to_lock);
    if (!output.owns_lock()) return false;
    Rect touched;
    bool show;
    int follow = 0;
    {
        std::unique_lock guard(s.lock, std::try_to_lock);
        if (!guard.owns_lock()) return false;
        if (!s.has_surface.load(std::memory_order_acquire)) return true;  // nowhere to write
        Writer w(s);
        int32_t at = 0;
        const auto no_deadline = std::chrono::steady_clock::time_point::max();
        write_runs(w, text, length, true, false, &follow, &at, no_deadline);
        if (!w.touched.empty()) s.modified = 1;
        touched = w.touched;
        show = shows_drawing(s);
    }
    finish(s, touched, show, follow);
    return true;
}

// Takes the length from strlen, so the text ends at its first NUL; null text counts as empty.
int16_t text_write(const char* text) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    return text_write_to(*s, text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

int16_t text_write(const char* text, int32_t length) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    return text_write_to(*s, text, length);
}

// Draws every byte as a glyph, control characters included, without the output lock. A length of 0
// still runs one pass, which marks the caret as created and clamps the cursor. Once all text is
// written, the cursor is clamped into the window; for example, column 81 after filling a row with
// wrapping off becomes 80.
int16_t text_write_raw(const char* text, int16_t length) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    const int32_t n = text == nullptr || length < 0 ? 0 : length;
    // For n = 0 the condition stays true, and the break after the first pass ends the loop.
    for (int32_t at = 0; at < n || n == 0;) {
        Rect touched;
        bool show;
        int follow = 0;
        {
            std::lock_guard guard(s->lock);
            Writer w(*s);
            write_runs(w, text, n, false, false, &follow, &at, piece_deadline());
            if (at >= n) {
                s->text_cursor_column = std::clamp(s->text_cursor_column, 1, std::max(window_width(*s), 1));
                s->text_cursor_row = std::clamp(s->text_cursor_row, 1, std::max(window_height(*s), 1));
            }
            if (!w.touched.empty()) s->modified = 1;
            touched = w.touched;
            show = shows_drawing(*s);
        }
        finish(*s, touched, show, follow);
        if (at >= n) break;
        let_waiters_in(*s);
    }
    return 1;
}

// Erases the cell before the cursor: it moves back one column, or from column 1 to the last column
// of the previous row, then draws a blank and records one in the stored lines. A cursor past the
// window is first brought to the last column, so column 81 in an 80-column window erases column
// 80.
bool text_erase_back(DrawState& s) {
    std::lock_guard output(s.output_lock);
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s.lock);
        if (!s.has_surface.load(std::memory_order_acquire)) return false;
        int32_t row = s.text_cursor_row, column = s.text_cursor_column;
        if (column > 1) {
            column = std::min(column - 1, std::max(window_width(s), 1));
        } else if (row > 1) {
            --row;
            column = std::max(window_width(s), 1);
        } else {
            return false;
        }
        Writer w(s);
        w.draw(row, column, " ", 1);
        text_lines_record(s, s.text_top + row - 1, s.text_left + column - 1, " ", 1, false);
        s.text_cursor_row = row;
        s.text_cursor_column = column;
        touched = w.touched;
        show = shows_drawing(s);
    }
    notify_drawn(s, touched, show);
    return true;
}

// Non-positive values become 1 and larger ones are capped at the window size. It returns the
// previous position combined by pack, or -1 when there is no window.
int32_t text_set_position(int16_t row, int16_t column) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t old;
    {
        std::lock_guard guard(s->lock);
        old = pack(s->text_cursor_row, s->text_cursor_column);
        s->text_cursor_column = column > 0 ? std::min<int32_t>(column, std::max(window_width(*s), 1)) : 1;
        s->text_cursor_row = row > 0 ? std::min<int32_t>(row, std::max(window_height(*s), 1)) : 1;
    }
    notify_repaint(*s);  // the caret moves
    return old;
}

int32_t text_get_position() {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    return pack(s->text_cursor_row, s->text_cursor_column);
}

// Reversed bounds are swapped and result 3 is set. Bounds are then clamped to the grid, with
// bottom never above top and right never left of left; bottom 50 on a 30-row grid becomes 30. The
// cursor is homed to row 1, column 1.
int16_t text_set_window(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    int32_t t = top, l = left, b = bottom, r = right;
    if (t > b) {
        std::swap(t, b);
        set_result(3);
    }
    if (l > r) {
        std::swap(l, r);
        set_result(3);
    }
    {
        std::lock_guard guard(s->lock);
        // max(..., 1) keeps the clamp ranges valid when the surface is smaller than one cell and
        // the grid has zero rows or columns.
        const int32_t rows = std::max(s->text_rows, 1), columns = std::max(s->text_columns, 1);
        t = std::clamp(t, 1, rows);
        l = std::clamp(l, 1, columns);
        b = std::clamp(b, t, rows);
        r = std::clamp(r, l, columns);
        s->text_top = t;
        s->text_left = l;
        s->text_bottom = b;
        s->text_right = r;
        s->text_cursor_row = 1;
        s->text_cursor_column = 1;
    }
    notify_repaint(*s);
    return 1;
}

void text_get_window(int16_t& top, int16_t& left, int16_t& bottom, int16_t& right) {
    DrawState* s = find_window();
    if (s == nullptr) return;
    std::lock_guard guard(s->lock);
    top = static_cast<int16_t>(s->text_top);
    left = static_cast<int16_t>(s->text_left);
    bottom = static_cast<int16_t>(s->text_bottom);
    right = static_cast<int16_t>(s->text_right);
}

// Only 0 and 1 are accepted; any other value sets result -4 and leaves wrapping unchanged. The
// previous value is returned either way.
int16_t text_set_wrap(int16_t mode) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    const int16_t old = static_cast<int16_t>(s->text_wrap);
    if (mode != 0 && mode != 1) {
        set_result(-4);
        return old;
    }
    s->text_wrap = mode;
    return old;
}

// Any mode other than 0 or 1 returns -1 with result -1 and changes nothing.
int16_t text_set_cursor_visible(int16_t mode) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int16_t old;
    {
        std::lock_guard guard(s->lock);
        if (mode != 0 && mode != 1) {
            set_result(-1);
            return -1;
        }
        old = static_cast<int16_t>(s->caret_wanted);
        s->caret_wanted = mode;
    }
    notify_repaint(*s);
    return old;
}

int16_t text_set_cursor_shape(int16_t shape) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int16_t old;
    {
        std::lock_guard guard(s->lock);
        old = static_cast<int16_t>(s->caret_shape);
        s->caret_shape = static_cast<uint16_t>(shape);
    }
    notify_repaint(*s);
    return old;
}

int16_t text_get_cursor_shape() {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    return static_cast<int16_t>(s->caret_shape);
}

// n = 0 sets result 1 and does nothing. A positive n scrolls up and a negative n scrolls down, and
// the row count is capped at the window height.
void text_scroll(int16_t n) {
    DrawState* s = find_window();
    if (s == nullptr) return;
    if (n == 0) {
        set_result(1);
        return;
    }
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s->lock);
        Writer w(*s);
        w.scroll(n);
        if (!w.touched.empty()) s->modified = 1;
        touched = w.touched;
        show = shows_drawing(*s);
    }
    notify_drawn(*s, touched, show);
}

// Returns false unless the caret is wanted, created by a write and not hidden, and pixels exist.
// The shape gives the width in its high byte (7 bits) and the height in its low byte, in eighths
// of a cell; 0 or a value above 8 means 8. Example: shape 0x0802 on a 16-pixel cell gives a
// full-width caret 4 pixels high, at the bottom of the cell.
bool text_caret_rect(const DrawState& s, int client_w, int client_h, int* x, int* y, int* w, int* h) {
    if (!s.caret_wanted || !s.caret_created || s.caret_hidden || !s.pixels) return false;
    auto eighths = [](int v) { return v <= 0 || v > 8 ? 8 : v; };
    const int shape_w = eighths(s.caret_shape >> 8 & 0x7F), shape_h = eighths(s.caret_shape & 0xFF);
    const PaintPlan plan = surface_paint_plan(s, client_w, client_h);
    int64_t cw = s.cell_width, ch = s.cell_height, ox = -static_cast<int64_t>(plan.scroll_x),
            oy = -static_cast<int64_t>(plan.scroll_y);
    if (plan.scaled) {
        if (plan.src_w <= 0 || plan.src_h <= 0) return false;
        // Scaled cell sizes are rounded up; for example, 8-pixel cells on a 640-wide surface shown
        // 1000 wide give (8000 + 639) / 640 = 13.
        cw = (cw * plan.dst_w + plan.src_w - 1) / plan.src_w;
        ch = (ch * plan.dst_h + plan.src_h - 1) / plan.src_h;
        ox = plan.dst_x;
        oy = plan.dst_y;
    }
    const int64_t caret_w = (cw * shape_w + 7) / 8, caret_h = (ch * shape_h + 7) / 8;
    const int64_t left = cw * (s.text_left + s.text_cursor_column - 2) + ox;
    const int64_t top = ch * (s.text_top + s.text_cursor_row - 2) + oy;
    // A caret wholly outside the client area gives false. A caret partly outside is still
    // returned, and it sits at the cell's bottom edge.
    if (left >= client_w || top >= client_h || left + caret_w <= 0 || top + ch <= 0) return false;
    *x = static_cast<int>(left);
    *y = static_cast<int>(top + ch - caret_h);
    *w = static_cast<int>(caret_w);
    *h = static_cast<int>(caret_h);
    return true;
}
