// The window side of text windows: glyphs made through the desktop's fonts
// (kept per face and cell), the caret overlay and the follow-output scroll.
#include "runtime/window/text_link.h"

#include <map>
#include <mutex>
#include <tuple>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/text.h"
#include "runtime/platform/font_services.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

std::shared_ptr<const CellGlyphs> glyphs_for(const std::string& face, int cell_w, int cell_h) {
    // Either thread makes glyphs: the holder of the lock is never parked.
    static plat::NoParkMutex lock;
    static auto* made = new std::map<std::tuple<std::string, int, int>, std::shared_ptr<const CellGlyphs>>;
    std::lock_guard<plat::NoParkMutex> guard(lock);
    auto key = std::make_tuple(face, cell_w, cell_h);
    auto it = made->find(key);
    if (it != made->end()) return it->second;
    auto g = std::make_shared<CellGlyphs>();
    g->width = cell_w;
    g->height = cell_h;
    if (!plat::font_cell_glyphs(face, cell_w, cell_h, g->coverage)) return nullptr;
    made->emplace(key, g);
    return g;
}

void follow(void* ctx, int dy) {
    auto* ws = static_cast<WindowState*>(ctx);
    if (plat::WindowHandle h = ws->handle) plat::child_scroll_by_later(h, dy);
}

void set_caret_hidden(WindowState& ws, bool hidden) {
    DrawState* ds = surface_state(ws.surface);
    if (!ds) return;
    // Without the drawing lock: the program may hold it (parked, even).
    ds->caret_hidden = hidden ? 1 : 0;
    if (plat::WindowHandle h = ws.handle) plat::child_request_repaint(h);
}

}  // namespace

void text_link_connect(WindowState& ws, DrawState& ds) {
    ds.on_follow = follow;
    ds.on_follow_ctx = &ws;
}

void caret_paint(const DrawState& ds, plat::PaintContext& pc, int client_w, int client_h) {
    int x = 0, y = 0, w = 0, h = 0;
    if (text_caret_rect(ds, client_w, client_h, &x, &y, &w, &h)) plat::paint_invert(pc, {x, y, w, h});
}

void caret_hide(WindowState& ws) { set_caret_hidden(ws, true); }
void caret_show(WindowState& ws) { set_caret_hidden(ws, false); }

void install_text_hooks() { gfx_set_cell_glyph_source(glyphs_for); }

}  // namespace rv
