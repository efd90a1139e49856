// Window configuration: validation, resolution and application.
#include <algorithm>
#include <cstring>

#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"
#include "runtime/window/windows.h"

namespace rv {
namespace {

int device_colour_count(const plat::Metrics& m) {
    int bits = m.bits_per_pixel * std::max(1, m.planes);
    if (bits >= 8) return 256;
    return std::max(2, 1 << bits);
}

// Completes one axis: pixels, text count and cell size. Returns true when a
// given value had to change.
bool resolve_axis(int& pixels, int& count, int cell, int screen) {
    if (pixels == -1 && count == -1) {
        pixels = screen;
        count = screen / cell;
        return false;
    }
    if (count == -1) {
        count = pixels / cell;
        return false;
    }
    if (pixels == -1) {
        pixels = count * cell;
        return false;
    }
    if (count != pixels / cell) {
        count = pixels / cell;
        return true;
    }
    return false;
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
    WindowState* ws = current_window(false);
    if (!ws) {
        set_graphics_result(-1);
        return 0;
    }
    ws->follow_output = rec.mode == 128;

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
    int32_t cell = rec.font_cell == -2 ? rec.font_cell_ext : rec.font_cell;
    if (cell > 0) {
        cell_w = (cell >> 16) & 0xFFFF;
        cell_h = cell & 0xFFFF;
        if (cell_w <= 0 || cell_h <= 0) {
            // No font can be made for an empty cell.
            cell_w = g.cell_w;
            cell_h = g.cell_h;
            adjusted = true;
        }
    }
    int columns = rec.text_columns, rows = rec.text_rows;
    adjusted |= resolve_axis(width, columns, cell_w, m.screen_w);
    adjusted |= resolve_axis(height, rows, cell_h, m.screen_h);
    // The record holds 16-bit fields: keep what is written back in range.
    width = std::min(width, 32767);
    height = std::min(height, 32767);
    columns = std::min(columns, 32767);
    rows = std::min(rows, 32767);

    // 4. Report adjustments without changing the window.
    if (adjusted) {
        rec.surface_width = static_cast<int16_t>(width);
        rec.surface_height = static_cast<int16_t>(height);
        rec.text_columns = static_cast<int16_t>(columns);
        rec.text_rows = static_cast<int16_t>(rows);
        rec.colour_count = static_cast<int16_t>(colours);
        return 0;
    }

    // 5. Apply.
    int text_rows = surface_apply(ws->surface, width, height, colours, cell_w, cell_h, m.bits_per_pixel);
    if (text_rows < 0) return 0;
    std::string title(rec.title, strnlen(rec.title, sizeof rec.title));
    bool first = !ws->configured.exchange(true);
    on_message([&] {
        if (!ws->handle) return;
        if (!title.empty()) {
            ws->title = title;
            ws->caption = title;
            plat::child_set_caption(ws->handle, title);
        }
        if (first) {
            plat::child_show(ws->handle, plat::ShowState::Normal);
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
    WindowState* ws = current_window(true);
    if (!ws) return 0;
    SurfaceFacts f = surface_facts(ws->surface);
    std::memset(&rec, 0, sizeof rec);
    rec.surface_width = static_cast<int16_t>(f.width);
    rec.surface_height = static_cast<int16_t>(f.height);
    rec.text_columns = static_cast<int16_t>(f.columns);
    rec.text_rows = static_cast<int16_t>(f.rows);
    rec.colour_count = static_cast<int16_t>(f.colours);
    rec.font_cell = (f.cell_w << 16) | (f.cell_h & 0xFFFF);
    std::strncpy(rec.title, ws->title.c_str(), sizeof rec.title - 1);
    rec.bits_per_pixel = static_cast<int16_t>(f.bits_per_pixel);
    rec.mode = ws->follow_output ? 128 : 0;
    return 1;
}
