// Window configuration: validation, resolution and application.
#include <algorithm>
#include <cstring>

#include <ravendel/windows.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

int device_colour_count(const plat::Metrics& m) {
    int bits = m.bits_per_pixel * std::max(1, m.planes);
    if (bits >= 8) return 256;
    return std::max(2, 1 << bits);
}

// The largest text cell a font is made for, in pixels each way.
constexpr int kMaxCell = 256;

bool font_cell_makeable(int w, int h) { return w >= 1 && w <= kMaxCell && h >= 1 && h <= kMaxCell; }

// Completes one axis: pixels, text count and cell size. Returns true when a
// given value had to change. The result fits the record's 16-bit fields and
// holds at least one cell.
bool resolve_axis(int& pixels, int& count, int cell, int screen) {
    bool changed = false;
    if (pixels == -1 && count == -1) {
        pixels = screen;
    } else if (pixels == -1) {
        pixels = count * cell;  // at most 32767 * kMaxCell: no overflow
    }
    if (pixels > 32767) {
        pixels = 32767;
        changed = true;
    }
    if (pixels < cell) {
        // Not even one cell: the surface grows to hold one.
        pixels = cell;
        changed = true;
    }
    int fitting = pixels / cell;
    if (count != -1 && count != fitting) changed = true;
    count = fitting;
    return changed;
}

bool bad_count(int16_t v) { return v == 0 || v < -1; }

}  // namespace
}  // namespace rv

using namespace rv;

int window_set_config(WindowConfig& rec) {
    // 1. Validation: refused fields come back as -1.
    bool refused = false;
    // Fields are reached through member pointers: the record is packed and
    // may lie at any address.
    for (int16_t WindowConfig::*f :
         {&WindowConfig::surface_width, &WindowConfig::surface_height, &WindowConfig::text_columns,
          &WindowConfig::text_rows, &WindowConfig::colour_count}) {
        if (bad_count(rec.*f)) {
            rec.*f = -1;
            refused = true;
        }
    }
    if (rec.font_cell == 0 || rec.font_cell < -2) {
        rec.font_cell = -1;
        refused = true;
    }
    if (refused) return 0;
    if (rec.font_cell == -2) {
        bool ext = false;
        if (rec.font_cell_ext == 0) {
            rec.font_cell_ext = -1;
            ext = true;
        }
        if ((rec.font_flags & 0x7FFFFFFF) == 0 && rec.font_flags != static_cast<int32_t>(0x80000000u)) {
            rec.font_flags = static_cast<int32_t>(0x80000000u);
            ext = true;
        }
        if (ext) return 0;
    }

    // 2. The target window.
    WindowRef ws = current_window(false);
    if (!ws) {
        set_graphics_result(-1);
        return 0;
    }
    ws->follow_output = rec.mode == 128;
    DrawState* ds = surface_state(ws->surface);
    ds->follow_output = rec.mode == 128;

    // 3. Resolution.
    RuntimeGlobals& g = G();
    plat::Metrics m = plat::metrics();
    bool adjusted = false;
    int colours = rec.colour_count;
    int device = device_colour_count(m);
    if (colours == -1) {
        colours = device;
    } else if (colours > device) {
        colours = device;
        adjusted = true;
    }
    int width = rec.surface_width, height = rec.surface_height;
    if (width != -1 && width < m.min_window_w) {
        width = m.min_window_w;
        adjusted = true;
    }
    if (height != -1 && height < m.min_window_h) {
        height = m.min_window_h;
        adjusted = true;
    }
    int cell_w = g.cell_w, cell_h = g.cell_h;
    bool extended = rec.font_cell == -2;
    int32_t cell = extended ? rec.font_cell_ext : rec.font_cell;
    if (cell != -1) {
        cell_w = static_cast<int16_t>(static_cast<uint32_t>(cell) >> 16);
        cell_h = static_cast<int16_t>(static_cast<uint32_t>(cell) & 0xFFFF);
        if (!font_cell_makeable(cell_w, cell_h)) {
            // No font is made for this cell: the default cell is offered.
            cell_w = g.cell_w;
            cell_h = g.cell_h;
            if (extended)
                rec.font_cell_ext = -1;
            else
                rec.font_cell = -1;
            adjusted = true;
        }
    }
    int columns = rec.text_columns, rows = rec.text_rows;
    adjusted |= resolve_axis(width, columns, cell_w, m.screen_w);
    adjusted |= resolve_axis(height, rows, cell_h, m.screen_h);

    // 4. Report adjustments without changing the window.
    if (adjusted) {
        rec.surface_width = static_cast<int16_t>(width);
        rec.surface_height = static_cast<int16_t>(height);
        rec.text_columns = static_cast<int16_t>(columns);
        rec.text_rows = static_cast<int16_t>(rows);
        rec.colour_count = static_cast<int16_t>(colours);
        return 0;
    }

    // 5. Apply. The text font is the extended font's face when one is
    // named, else the default fixed-pitch face.
    {
        std::lock_guard<std::recursive_mutex> lock(ds->lock);
        ds->text_face = extended ? std::string(rec.font_name, strnlen(rec.font_name, sizeof rec.font_name)) : "";
        while (!ds->text_face.empty() && ds->text_face.back() == ' ') ds->text_face.pop_back();
    }
    int text_rows = surface_apply(ws->surface, width, height, colours, cell_w, cell_h, m.bits_per_pixel);
    if (text_rows < 0) return 0;
    std::string title(rec.title, strnlen(rec.title, sizeof rec.title));
    bool first = !ws->configured.exchange(true);
    SizeRecord show = ws->first_show();
    on_message([&] {
        if (!ws->handle) return;
        if (!title.empty()) {
            ws->set_title(title);
            plat::child_set_caption(ws->handle, title);
        }
        if (first) {
            // As the opening asked: minimised, maximised, placed, or normal.
            switch (show.type) {
                case 1: plat::child_show(ws->handle, plat::ShowState::Minimised); break;
                case 2: plat::child_show(ws->handle, plat::ShowState::Maximised); break;
                default: plat::child_show(ws->handle, plat::ShowState::Normal); break;
            }
            if (show.type == 4) place_in_cells(*ws, show);
            plat::WindowHandle active = plat::mdi_active_child(g.frame);
            if (!active || active == ws->handle) plat::child_activate(ws->handle);
        }
        fit_window_to_surface(*ws);
        plat::child_set_scroll(ws->handle, width, height, 0, 0);
        ws->update_view();
        plat::child_request_repaint(ws->handle);
    });
    return 1;
}

int window_get_config(WindowConfig& rec) {
    WindowRef ws = current_window(true);
    if (!ws) return 0;
    SurfaceFacts f = surface_facts(ws->surface);
    std::string title = ws->title();
    std::memset(&rec, 0, sizeof rec);
    rec.surface_width = static_cast<int16_t>(f.width);
    rec.surface_height = static_cast<int16_t>(f.height);
    rec.text_columns = static_cast<int16_t>(f.columns);
    rec.text_rows = static_cast<int16_t>(f.rows);
    rec.colour_count = static_cast<int16_t>(f.colours);
    rec.font_cell = (f.cell_w << 16) | (f.cell_h & 0xFFFF);
    std::strncpy(rec.title, title.c_str(), sizeof rec.title - 1);
    rec.bits_per_pixel = static_cast<int16_t>(f.bits_per_pixel);
    rec.mode = ws->follow_output ? 128 : 0;
    return 1;
}
