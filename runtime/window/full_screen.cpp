// Full Screen: the active window's surface scaled over the whole screen in
// a borderless window; Alt+Enter and Esc (or the command again) leave it.
#include "runtime/window/full_screen.h"

#include <atomic>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/globals.h"
#include "runtime/window/mouse_state.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

constexpr int kBusyRetryMs = 40;

class FullScreenView final : public plat::ChildEvents {
public:
    WindowRef source;
    plat::WindowHandle handle = nullptr;

    void paint(plat::PaintContext& pc, int w, int h) override {
        if (!source || !source->surface) {
            plat::paint_fill(pc, {0, 0, w, h}, 0x000000);
            return;
        }
        if (!surface_paint_scaled(source->surface, pc, w, h)) plat::full_screen_repaint_later(handle, kBusyRetryMs);
    }
    bool close_requested() override { return true; }
    void destroyed() override {}
    void moved(int, int) override {}
    void resized(plat::ShowState, int, int) override {}
    void scrolled(int, int) override {}
    void command(int) override {}
    // A mouse event in the view: at the surface position the view shows
    // there (the whole surface scaled over the view), for the window.
    bool mouse_event(int event, int key_state, int x, int y) override {
        if (!source || !source->surface || source->closed) return false;
        SurfaceFacts f = surface_facts(source->surface);
        plat::Rect view = plat::full_screen_rect(handle);
        DrawState shape;  // only the fields the paint mapping reads
        shape.surface_width = f.width;
        shape.surface_height = f.height;
        shape.size_to_fit = 1;
        shape.display_width = view.w;
        shape.display_height = view.h;
        int sx = 0, sy = 0;
        mouse_surface_point(shape, x, y, &sx, &sy);
        return mouse_deliver(*source, event, key_state, sx, sy) != 0;
    }
    bool key_down(int vk, int mods) override {
        bool alt_enter = vk == plat::kVkReturn && (mods & plat::kModAlt);
        if (vk != plat::kVkEscape && !alt_enter) return false;
        // Not from inside the view's own key handler: after it.
        plat::post_to_message_thread([] { full_screen_leave(); });
        return true;
    }
};

FullScreenView* g_view = nullptr;                   // message thread
std::atomic<WindowState*> g_source{nullptr};        // read by drawing threads
std::atomic<plat::WindowHandle> g_handle{nullptr};  // read by drawing threads

}  // namespace

void full_screen_enter() {
    RuntimeGlobals& g = G();
    if (g_view || !g.frame) return;
    WindowState* active = window_by_handle(plat::mdi_active_child(g.frame));
    if (!active) return;
    auto* view = new FullScreenView;
    view->source = window_ref(active->number);
    view->handle = plat::full_screen_open(g.title + "FullWnd", view);
    if (!view->handle) {
        delete view;
        return;
    }
    g_view = view;
    g_source = active;
    g_handle = view->handle;
}

void full_screen_leave() {
    RuntimeGlobals& g = G();
    FullScreenView* view = g_view;
    if (!view) return;
    g_view = nullptr;
    g_source = nullptr;
    g_handle = nullptr;
    plat::full_screen_close(view->handle, g.frame);
    // Back to the normal view, maximised when the surface does not fit the
    // screen.
    if (view->source && view->source->surface && g.frame) {
        SurfaceFacts f = surface_facts(view->source->surface);
        plat::Metrics m = plat::metrics();
        if (f.width > m.screen_w || f.height > m.screen_h) plat::frame_show(g.frame, plat::ShowState::Maximised);
        if (plat::WindowHandle h = view->source->handle) plat::child_request_repaint(h);
    }
    delete view;
}

void full_screen_command() {
    if (g_view)
        full_screen_leave();
    else
        full_screen_enter();
}

bool full_screen_active() { return g_view != nullptr; }

plat::WindowHandle full_screen_handle() { return g_handle; }

void full_screen_drawn(WindowState* ws) {
    if (ws && g_source.load() == ws) plat::full_screen_request_repaint(g_handle.load());
}

}  // namespace rv
