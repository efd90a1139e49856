// Connects child windows to their drawing surfaces: creation and sizing,
// painting from the backing image, and the display state the surface needs.
#include "runtime/window/surface_link.h"

#include <array>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/gfx_internal.h"
#include "runtime/graphics/graphics.h"
#include "runtime/window/boxes.h"
#include "runtime/window/window_state.h"
#include "runtime/window/windows.h"

namespace rv {

struct SurfaceLink {
    WindowState* ws = nullptr;
    DrawState* ds = nullptr;
};

namespace {

// Drawing happened: the window shows it at its next paint.
void on_drawn(void* ctx, int, int, int, int) {
    auto* ws = static_cast<WindowState*>(ctx);
    if (plat::WindowHandle h = ws->handle) plat::child_request_repaint(h);
}

void on_repaint(void* ctx) {
    auto* ws = static_cast<WindowState*>(ctx);
    if (plat::WindowHandle h = ws->handle) plat::child_request_repaint(h);
}

}  // namespace

SurfaceLink* surface_new(WindowState& ws) {
    auto* s = new SurfaceLink;
    s->ws = &ws;
    s->ds = draw_state_create();
    s->ds->on_drawn = on_drawn;
    s->ds->on_drawn_ctx = &ws;
    s->ds->on_repaint = on_repaint;
    s->ds->on_repaint_ctx = &ws;
    return s;
}

void surface_free(SurfaceLink* s) {
    if (!s) return;
    draw_state_destroy(s->ds);
    delete s;
}

DrawState* surface_state(SurfaceLink* s) { return s ? s->ds : nullptr; }

int surface_apply(SurfaceLink* s, int width, int height, int colour_count, int cell_w, int cell_h, int bits_per_pixel) {
    {
        std::lock_guard<std::recursive_mutex> lock(s->ds->lock);
        s->ds->window = s->ws->handle.load();
    }
    return surface_init(*s->ds, width, height, colour_count, cell_w, cell_h, bits_per_pixel);
}

SurfaceFacts surface_facts(SurfaceLink* s) {
    DrawState& ds = *s->ds;
    std::lock_guard<std::recursive_mutex> lock(ds.lock);
    SurfaceFacts f;
    f.width = ds.surface_width;
    f.height = ds.surface_height;
    f.cell_w = ds.cell_width;
    f.cell_h = ds.cell_height;
    f.columns = ds.text_columns;
    f.rows = ds.text_rows;
    f.colours = ds.colour_count;
    f.bits_per_pixel = ds.bits_per_pixel;
    return f;
}

void surface_paint(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h) {
    DrawState& ds = *s->ds;
    std::lock_guard<std::recursive_mutex> lock(ds.lock);
    if (!ds.pixels) {
        plat::paint_fill(pc, {0, 0, client_w, client_h}, 0x000000);
        return;
    }
    PaintPlan plan = surface_paint_plan(ds, client_w, client_h);
    // Beyond the surface: the workspace colour.
    if (plan.dst_x + plan.dst_w < client_w)
        plat::paint_fill(pc, {plan.dst_x + plan.dst_w, 0, client_w - plan.dst_x - plan.dst_w, client_h}, 0x808080);
    if (plan.dst_y + plan.dst_h < client_h)
        plat::paint_fill(pc, {0, plan.dst_y + plan.dst_h, client_w, client_h - plan.dst_y - plan.dst_h}, 0x808080);
    if (plan.src_w > 0 && plan.src_h > 0)
        plat::paint_image(pc, ds.pixels, ds.surface_width, ds.surface_height, ds.stride,
                          {plan.src_x, plan.src_y, plan.src_w, plan.src_h},
                          {plan.dst_x, plan.dst_y, plan.dst_w, plan.dst_h});
}

void surface_set_view(SurfaceLink* s, int client_w, int client_h, int scroll_x, int scroll_y, bool minimised,
                      bool scale_to_fit) {
    DrawState& ds = *s->ds;
    std::lock_guard<std::recursive_mutex> lock(ds.lock);
    if (!minimised) {
        ds.display_width = client_w;
        ds.display_height = client_h;
    }
    ds.scroll_x = scroll_x;
    ds.scroll_y = scroll_y;
    ds.minimised = minimised ? 1 : 0;
    ds.size_to_fit = scale_to_fit ? 1 : 0;
    ds.display_extent_x = ds.display_width;
    ds.display_extent_y = ds.display_height;
}

void set_graphics_result(int code) { gfx::set_result(static_cast<int16_t>(code)); }

int graphics_result_value() { return gfx_get_result(); }

}  // namespace rv

namespace rv {
namespace {

// The windows whose surfaces the calling thread's drawing operations were
// handed last. Holding them keeps each surface alive until the operation
// that resolved it is over, even when another thread closes the window
// meanwhile; a few are kept for operations that resolve again inside.
struct DrawingHolds {
    std::array<WindowRef, 4> held;
    size_t next = 0;

    void hold(const WindowRef& ws) {
        for (const WindowRef& h : held)
            if (h == ws) return;
        held[next] = ws;
        next = (next + 1) % held.size();
    }
};

DrawState* resolve_current_window() {
    WindowRef ws = current_window(true);
    if (!ws) return nullptr;
    thread_local DrawingHolds holds;
    holds.hold(ws);
    return ws->surface->ds;
}

int apply_config(WindowConfig& config) { return window_set_config(config); }

}  // namespace

void install_graphics_hooks() {
    gfx_set_window_resolver(resolve_current_window);
    gfx_set_config_applier(apply_config);
    gfx_set_runtime_error_reporter(runtime_error);
    plat::Metrics m = plat::metrics();
    DisplayInfo info{};
    info.screen_width = m.screen_w;
    info.screen_height = m.screen_h;
    info.colour_count = 256;
    gfx_set_display_info(info);
}

}  // namespace rv
