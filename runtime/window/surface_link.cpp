// Connects child windows to their drawing surfaces: creation and sizing,
// painting from the backing image, and the display state the surface needs.
#include "runtime/window/surface_link.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <ravendel/windows.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/gfx_internal.h"
#include "runtime/graphics/graphics.h"
#include "runtime/window/boxes.h"
#include "runtime/window/text_link.h"
#include "runtime/window/window_state.h"

namespace rv {

// How the window shows its surface: client size, scroll position and modes.
struct ViewFields {
    int client_w = 0, client_h = 0;
    int scroll_x = 0, scroll_y = 0;
    bool minimised = false;
    bool scale_to_fit = false;
};

// Pixels kept by a window. Its memory is reused while the part shown keeps
// about its size (a window being laid out changes it a little at every
// step); its pixels are written before they are read, so none are cleared.
class KeptPixels {
public:
    bool empty() const { return size_ == 0; }
    const uint32_t* data() const { return data_.get(); }
    uint32_t* data() { return data_.get(); }
    void clear() {
        data_.reset();
        size_ = capacity_ = 0;
    }
    // Holds `n` pixels of unspecified value.
    void resize_for_overwrite(size_t n) {
        if (n > capacity_ || n < capacity_ / 2) {
            data_.reset();  // the old block goes before the new one is taken
            data_.reset(n ? new uint32_t[n] : nullptr);
            capacity_ = n;
        }
        size_ = n;
    }

private:
    std::unique_ptr<uint32_t[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

// The message thread never waits for a drawing lock that another thread
// holds: that thread may be stopped in a fault report, which needs the
// message thread to show its box. So the window keeps what it last showed:
// painting that finds the surface busy shows that picture and tries again a
// little later, a view change waits in `pending` for the next paint, and
// the surface's sizes are answered from the copy made when they were last
// read.
struct SurfaceLink {
    WindowState* ws = nullptr;
    DrawState* ds = nullptr;

    std::mutex shown_lock;  // guards the fields below; held for copies only
    // The part of the surface the window showed at its last complete paint
    // (the whole surface when it was shown scaled), at (picture_x,
    // picture_y) of a surface then surface_w x surface_h.
    KeptPixels picture;
    int picture_x = 0, picture_y = 0, picture_w = 0, picture_h = 0;
    int surface_w = 0, surface_h = 0;
    bool picture_full_screen = false;
    ViewFields view;  // the latest view, applied or pending
    bool view_pending = false;
    SurfaceFacts facts;  // as last read under the drawing lock
    // Set when the surface may differ from `picture`: by every drawing
    // notice, a new size, and a change of the minimised state (drawing while
    // minimised sends no notice).
    std::atomic<bool> picture_stale{true};
};

namespace {

constexpr int kBusyRetryMs = 40;

void apply_view(DrawState& ds, const ViewFields& v) {
    if (!v.minimised) {
        ds.display_width = v.client_w;
        ds.display_height = v.client_h;
    }
    ds.scroll_x = v.scroll_x;
    ds.scroll_y = v.scroll_y;
    ds.minimised = v.minimised ? 1 : 0;
    ds.size_to_fit = v.scale_to_fit ? 1 : 0;
    ds.display_extent_x = ds.display_width;
    ds.display_extent_y = ds.display_height;
}

// Facts of the surface; the caller holds the drawing lock.
SurfaceFacts read_facts(const DrawState& ds) {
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

// The drawing lock, without waiting on the message thread.
std::unique_lock<std::recursive_mutex> take_lock(DrawState& ds) {
    if (plat::on_message_thread()) return std::unique_lock<std::recursive_mutex>(ds.lock, std::try_to_lock);
    return std::unique_lock<std::recursive_mutex>(ds.lock);
}

void paint_plan_into(plat::PaintContext& pc, const PaintPlan& plan, const uint32_t* pixels, int width, int height,
                     int stride, int client_w, int client_h) {
    // Beyond the surface: the workspace colour.
    if (plan.dst_x + plan.dst_w < client_w)
        plat::paint_fill(pc, {plan.dst_x + plan.dst_w, 0, client_w - plan.dst_x - plan.dst_w, client_h}, 0x808080);
    if (plan.dst_y + plan.dst_h < client_h)
        plat::paint_fill(pc, {0, plan.dst_y + plan.dst_h, client_w, client_h - plan.dst_y - plan.dst_h}, 0x808080);
    if (pixels && plan.src_w > 0 && plan.src_h > 0)
        plat::paint_image(pc, pixels, width, height, stride, {plan.src_x, plan.src_y, plan.src_w, plan.src_h},
                          {plan.dst_x, plan.dst_y, plan.dst_w, plan.dst_h});
}

// Paints under `plan` what the kept picture holds of the planned part of
// the surface; the rest of that part is black until the surface is free.
void paint_kept_part(SurfaceLink& s, plat::PaintContext& pc, const PaintPlan& plan) {
    const int x1 = std::max(plan.src_x, s.picture_x), y1 = std::max(plan.src_y, s.picture_y);
    const int x2 = std::min(plan.src_x + plan.src_w, s.picture_x + s.picture_w);
    const int y2 = std::min(plan.src_y + plan.src_h, s.picture_y + s.picture_h);
    const bool whole = x1 == plan.src_x && y1 == plan.src_y && x2 == plan.src_x + plan.src_w &&
                       y2 == plan.src_y + plan.src_h;
    if (!whole && plan.dst_w > 0 && plan.dst_h > 0)
        plat::paint_fill(pc, {plan.dst_x, plan.dst_y, plan.dst_w, plan.dst_h}, 0x000000);
    if (x2 <= x1 || y2 <= y1) return;
    plat::Rect dst;
    paint_plan_map_rect(plan, x1, y1, x2 - x1, y2 - y1, &dst.x, &dst.y, &dst.w, &dst.h);
    plat::paint_image(pc, s.picture.data(), s.picture_w, s.picture_h, s.picture_w,
                      {x1 - s.picture_x, y1 - s.picture_y, x2 - x1, y2 - y1}, dst);
}

// Paints the kept picture while the surface is busy (shown_lock held).
void paint_kept_picture(SurfaceLink& s, plat::PaintContext& pc, int client_w, int client_h) {
    if (s.picture.empty()) {
        plat::paint_fill(pc, {0, 0, client_w, client_h}, 0x000000);
        return;
    }
    DrawState shape;  // only the fields the paint mapping reads
    shape.surface_width = s.surface_w;
    shape.surface_height = s.surface_h;
    apply_view(shape, s.view);
    int full_screen_marker = 0;
    if (s.picture_full_screen) shape.display_window = &full_screen_marker;
    const PaintPlan plan = surface_paint_plan(shape, client_w, client_h);
    // Beyond the surface: the workspace colour.
    paint_plan_into(pc, plan, nullptr, 0, 0, 0, client_w, client_h);
    paint_kept_part(s, pc, plan);
}

// Keeps the part of the surface just painted under `plan` (the caller holds
// the drawing lock and shown_lock), copied again only when it may have
// changed or another part is shown.
void keep_picture(SurfaceLink& s, const DrawState& ds, const PaintPlan& plan) {
    const bool same_part = s.picture_x == plan.src_x && s.picture_y == plan.src_y && s.picture_w == plan.src_w &&
                           s.picture_h == plan.src_h && s.surface_w == ds.surface_width &&
                           s.surface_h == ds.surface_height;
    if (!s.picture_stale.exchange(false) && same_part && !s.picture.empty()) return;
    s.picture_x = plan.src_x;
    s.picture_y = plan.src_y;
    s.picture_w = std::max(plan.src_w, 0);
    s.picture_h = std::max(plan.src_h, 0);
    s.surface_w = ds.surface_width;
    s.surface_h = ds.surface_height;
    const size_t w = static_cast<size_t>(s.picture_w), h = static_cast<size_t>(s.picture_h);
    s.picture.resize_for_overwrite(w * h);
    const uint32_t* from = ds.pixels + static_cast<ptrdiff_t>(plan.src_y) * ds.stride + plan.src_x;
    for (size_t y = 0; y < h; ++y) std::copy_n(from + y * static_cast<size_t>(ds.stride), w, s.picture.data() + y * w);
    s.picture_full_screen = ds.display_window != nullptr && ds.display_window != ds.window;
}

// Drawing on the message thread (a menu routine, a dialog or mouse
// callback) is shown before the operation returns: the routine may hold
// the thread for long. The whole client area when the surface is busy.
void paint_drawn_now(WindowState& ws, plat::WindowHandle handle, int x, int y, int w, int h) {
    DrawState& ds = *ws.surface->ds;
    plat::Rect r = plat::child_client_rect(handle);
    {
        std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
        if (lock.owns_lock()) {
            const PaintPlan plan = surface_paint_plan(ds, ds.display_width, ds.display_height);
            paint_plan_map_rect(plan, x, y, w, h, &r.x, &r.y, &r.w, &r.h);
        }
    }
    plat::child_paint_now(handle, r);
}

// Drawing happened: the window (and the full-screen view showing it) shows
// it at its next paint; several requests before the paint make one. Drawing
// on the message thread is painted at once instead.
void on_drawn(void* ctx, int x, int y, int w, int h) {
    auto* ws = static_cast<WindowState*>(ctx);
    if (ws->surface) ws->surface->picture_stale = true;
    if (plat::WindowHandle handle = ws->handle) {
        if (plat::on_message_thread() && ws->surface)
            paint_drawn_now(*ws, handle, x, y, w, h);
        else
            plat::child_request_repaint(handle);
    }
    full_screen_drawn(ws);
}

void on_repaint(void* ctx) {
    auto* ws = static_cast<WindowState*>(ctx);
    if (ws->surface) ws->surface->picture_stale = true;
    if (plat::WindowHandle h = ws->handle) plat::child_request_repaint(h);
    full_screen_drawn(ws);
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
    text_link_connect(ws, *s->ds);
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
    int rows = surface_init(*s->ds, width, height, colour_count, cell_w, cell_h, bits_per_pixel);
    s->picture_stale = true;
    surface_facts(s);  // refreshes the kept copy
    return rows;
}

std::string surface_text(SurfaceLink* s, int* caret) {
    *caret = -1;
    DrawState& ds = *s->ds;
    std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
    if (!lock.owns_lock() || ds.text_lines.empty()) return {};
    const int32_t cursor_row = ds.text_top + ds.text_cursor_row - 1;
    const int32_t cursor_column = ds.text_left + ds.text_cursor_column - 1;
    const int32_t first = std::min(ds.text_lines.front().row, cursor_row);
    const int32_t last = std::max(ds.text_lines.back().row, cursor_row);
    std::string out;
    size_t next = 0;
    for (int32_t row = first; row <= last; ++row) {
        if (row > first) out += '\n';
        size_t row_start = out.size();
        if (next < ds.text_lines.size() && ds.text_lines[next].row == row) {
            const TextLine& line = ds.text_lines[next++];
            out.append(static_cast<size_t>(std::max(line.first_column - 1, 0)), ' ');
            if (!line.empty_record) out += line.text;
        }
        if (row == cursor_row) {
            size_t column = static_cast<size_t>(std::max(cursor_column - 1, 0));
            if (out.size() - row_start < column) out.append(column - (out.size() - row_start), ' ');
            *caret = static_cast<int>(row_start + column);
        }
    }
    return out;
}

SurfaceFacts surface_facts(SurfaceLink* s) {
    DrawState& ds = *s->ds;
    std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
    plat::NoParkRegion no_park;  // the message thread paints under shown_lock
    std::lock_guard<std::mutex> shown(s->shown_lock);
    if (lock.owns_lock()) s->facts = read_facts(ds);
    return s->facts;
}

void surface_paint(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h) {
    DrawState& ds = *s->ds;
    std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
    std::lock_guard<std::mutex> shown(s->shown_lock);
    if (!lock.owns_lock()) {
        paint_kept_picture(*s, pc, client_w, client_h);
        if (plat::WindowHandle h = s->ws->handle) plat::child_repaint_later(h, kBusyRetryMs);
        return;
    }
    if (s->view_pending) {
        apply_view(ds, s->view);
        s->view_pending = false;
    }
    s->facts = read_facts(ds);
    if (!ds.pixels) {
        s->picture.clear();
        plat::paint_fill(pc, {0, 0, client_w, client_h}, 0x000000);
        return;
    }
    PaintPlan plan = surface_paint_plan(ds, client_w, client_h);
    paint_plan_into(pc, plan, ds.pixels, ds.surface_width, ds.surface_height, ds.stride, client_w, client_h);
    caret_paint(ds, pc, client_w, client_h);
    // Keep what was just shown for painting while the surface is busy.
    keep_picture(*s, ds, plan);
}

bool surface_paint_scaled(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h) {
    DrawState& ds = *s->ds;
    std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
    std::lock_guard<std::mutex> shown(s->shown_lock);
    // The whole surface stretched over the client area, as Size To Fit
    // shows it.
    DrawState shape;
    shape.size_to_fit = 1;
    if (!lock.owns_lock()) {
        if (s->picture.empty()) {
            plat::paint_fill(pc, {0, 0, client_w, client_h}, 0x000000);
            return false;
        }
        shape.surface_width = s->surface_w;
        shape.surface_height = s->surface_h;
        const PaintPlan plan = surface_paint_plan(shape, client_w, client_h);
        paint_plan_into(pc, plan, nullptr, 0, 0, 0, client_w, client_h);
        paint_kept_part(*s, pc, plan);
        return false;
    }
    if (!ds.pixels) {
        plat::paint_fill(pc, {0, 0, client_w, client_h}, 0x000000);
        return true;
    }
    shape.surface_width = ds.surface_width;
    shape.surface_height = ds.surface_height;
    PaintPlan plan = surface_paint_plan(shape, client_w, client_h);
    paint_plan_into(pc, plan, ds.pixels, ds.surface_width, ds.surface_height, ds.stride, client_w, client_h);
    return true;
}

void surface_set_view(SurfaceLink* s, int client_w, int client_h, int scroll_x, int scroll_y, bool minimised,
                      bool scale_to_fit) {
    DrawState& ds = *s->ds;
    std::unique_lock<std::recursive_mutex> lock = take_lock(ds);
    std::lock_guard<std::mutex> shown(s->shown_lock);
    if (s->view.minimised != minimised) s->picture_stale = true;
    s->view = ViewFields{client_w, client_h, scroll_x, scroll_y, minimised, scale_to_fit};
    if (lock.owns_lock()) {
        apply_view(ds, s->view);
        s->view_pending = false;
        return;
    }
    // Busy: the next paint that gets the lock applies it.
    s->view_pending = true;
    if (plat::WindowHandle h = s->ws->handle) plat::child_repaint_later(h, kBusyRetryMs);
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
    install_text_hooks();
    plat::Metrics m = plat::metrics();
    DisplayInfo info{};
    info.screen_width = m.screen_w;
    info.screen_height = m.screen_h;
    info.colour_count = 256;
    gfx_set_display_info(info);
}

}  // namespace rv
