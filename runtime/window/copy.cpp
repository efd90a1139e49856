// Copying a window's selection to the clipboard: text from the stored text
// lines, or a bitmap cut from the surface.
#include <algorithm>
#include <vector>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/boxes.h"
#include "runtime/window/selection.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {
const char* const kModule = "rvgclip";
}

// Puts the start of the selection first in reading order, makes rows and columns 1-based, then,
// holding the draw-state lock, builds one piece per stored text line whose row lies between the
// two ends. The pieces are joined with CRLF and put on the clipboard. Returns 1 on success;
// returns 0 after runtime error 5 when the lock can't be had or the clipboard refuses the text.
int copy_text_selection(WindowState& ws) {
    const SelectionState& s = ws.selection;
    // Start first in reading order (rows, then columns), 1-based.
    int r1 = s.anchor_y, c1 = s.anchor_x, r2 = s.moving_y, c2 = s.moving_x;
    // Row and column swap as a pair: anchor (row 3, col 10) with moving point (row 1, col 4) gives
    // r1=1, c1=4, r2=3, c2=10.
    if (r1 > r2 || (r1 == r2 && c1 > c2)) std::swap(r1, r2), std::swap(c1, c2);
    // Selection coordinates count from 0; the stored text lines count rows and columns from 1.
    ++r1, ++c1, ++r2, ++c2;
    const bool several_rows = r1 != r2;

    DrawState* ds = surface_state(ws.surface);
    std::string out;
    {
        auto lock = lock_for_command(*ds);
        if (!lock.owns_lock()) {
            runtime_error(5, kModule, __LINE__);
            return 0;
        }
        const int columns = ds->text_columns;
        // Room for each row's columns plus a CRLF, with a little to spare.
        out.reserve(static_cast<size_t>(r2 - r1 + 1) * (static_cast<size_t>(columns) + 2) + 10);
        bool first = true;
        for (const TextLine& line : ds->text_lines) {
            if (line.row < r1 || line.row > r2) continue;
            std::string piece;
            // An empty output record copies as an empty line.
            if (!(line.empty_record && several_rows)) {
                const int from = line.row == r1 ? c1 : 1;
                // The end is exclusive, so with c2=5 on the last row the end is 6 and column 5 is
                // still copied.
                const int end = line.row == r2 ? c2 + 1 : columns + 1;  // past the last wanted column
                int col = from;
                // Text that starts right of the wanted start is padded with blanks, capped at the
                // end: from=1, first_column=4 gives three blanks, then copying goes on from column
                // 4.
                if (line.first_column > from) {
                    piece.append(static_cast<size_t>(std::max(0, std::min(line.first_column, end) - from)), ' ');
                    col = line.first_column;
                }
                // The least of the wanted end, the line's own end and the stored text's length
                // keeps the index into `text` in range.
                const int stop =
                    std::min({end, line.past_last_column, line.first_column + static_cast<int>(line.text.size())});
                for (; col < stop; ++col) piece += line.text[static_cast<size_t>(col - line.first_column)];
            }
            // Rows are separated by CRLF; no separator follows the last one.
            if (!first) out += "\r\n";
            out += piece;
            first = false;
        }
    }
    if (!plat::clipboard_set_text(out)) {
        runtime_error(5, kModule, __LINE__);
        return 0;
    }
    return 1;
}

// Copies the pixel rectangle between the anchor and the moving point, both clamped to the surface,
// along with the window palette. Failures are reported as runtime error 5 and leave the clipboard
// untouched.
void copy_bitmap_selection(WindowState& ws) {
    const SelectionState& s = ws.selection;
    DrawState* ds = surface_state(ws.surface);
    std::vector<uint32_t> pixels, palette;
    int w = 0, h = 0;
    {
        auto lock = lock_for_command(*ds);
        if (!lock.owns_lock() || !ds->pixels) {
            runtime_error(5, kModule, __LINE__);
            return;
        }
        // Clamping trims a selection that runs past the surface edge and keeps w and h at 1 or
        // more.
        auto clampx = [&](int v) { return std::clamp(v, 0, ds->surface_width - 1); };
        auto clampy = [&](int v) { return std::clamp(v, 0, ds->surface_height - 1); };
        const int x1 = clampx(std::min(s.anchor_x, s.moving_x)), x2 = clampx(std::max(s.anchor_x, s.moving_x));
        const int y1 = clampy(std::min(s.anchor_y, s.moving_y)), y2 = clampy(std::max(s.anchor_y, s.moving_y));
        // Anchor (10,5) and moving point (3,7) give x1=3, x2=10, y1=5, y2=7, so w=8, h=3 and 24
        // pixels are copied.
        w = x2 - x1 + 1;
        h = y2 - y1 + 1;
        pixels.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(ds->pixels + static_cast<size_t>(y1 + y) * ds->stride + x1, w,
                        pixels.begin() + static_cast<ptrdiff_t>(y) * w);
        // The window palette goes along with the bitmap.
        for (int i = 0; i < ds->colour_count && i < 256; ++i) {
            const PaletteEntry& e = ds->palette[static_cast<size_t>(i)];
            // Packed with red in the low byte, then green, then blue, then the flags in the high
            // byte; at most 256 entries.
            palette.push_back(static_cast<uint32_t>(e.red) | static_cast<uint32_t>(e.green) << 8 |
                              static_cast<uint32_t>(e.blue) << 16 | static_cast<uint32_t>(e.flags) << 24);
        }
    }
    // The copied rows are packed, so the row pitch passed is w.
    if (!plat::clipboard_set_image(pixels.data(), w, h, w, palette)) runtime_error(5, kModule, __LINE__);
}

}  // namespace rv
