// Connects child windows to their drawing surfaces.
#include "runtime/window/surface_link.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/window/window_state.h"

namespace rv {

struct SurfaceLink {
    WindowState* ws = nullptr;
    std::recursive_mutex lock;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    int client_w = 0, client_h = 0, scroll_x = 0, scroll_y = 0;
    bool minimised = false, fit = false;
};

SurfaceLink* surface_new(WindowState& ws) {
    auto* s = new SurfaceLink;
    s->ws = &ws;
    return s;
}

void surface_free(SurfaceLink* s) { delete s; }

int surface_apply(SurfaceLink* s, int width, int height, int, int, int cell_h, int) {
    std::lock_guard<std::recursive_mutex> lock(s->lock);
    s->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    s->w = width;
    s->h = height;
    if (s->ws->handle) plat::child_request_repaint(s->ws->handle);
    return cell_h > 0 ? height / cell_h : 0;
}

void surface_paint(SurfaceLink* s, plat::PaintContext& pc, int client_w, int client_h) {
    std::lock_guard<std::recursive_mutex> lock(s->lock);
    plat::paint_fill(pc, {0, 0, client_w, client_h}, 0xFFFFFF);
    if (s->pixels.empty()) return;
    if (s->fit) {
        plat::paint_image(pc, s->pixels.data(), s->w, s->h, s->w, {0, 0, s->w, s->h}, {0, 0, client_w, client_h});
        return;
    }
    int w = std::min(client_w, s->w - s->scroll_x), h = std::min(client_h, s->h - s->scroll_y);
    if (w > 0 && h > 0)
        plat::paint_image(pc, s->pixels.data(), s->w, s->h, s->w, {s->scroll_x, s->scroll_y, w, h}, {0, 0, w, h});
}

void surface_set_view(SurfaceLink* s, int client_w, int client_h, int scroll_x, int scroll_y, bool minimised,
                      bool scale_to_fit) {
    std::lock_guard<std::recursive_mutex> lock(s->lock);
    s->client_w = client_w;
    s->client_h = client_h;
    s->scroll_x = scroll_x;
    s->scroll_y = scroll_y;
    s->minimised = minimised;
    s->fit = scale_to_fit;
}

}  // namespace rv

namespace rv {
namespace {
std::atomic<int> g_result{0};
}
void set_graphics_result(int code) { g_result = code; }
int graphics_result_value() { return g_result; }
}  // namespace rv
