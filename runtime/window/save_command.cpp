// The File menu's save command: the active window's whole surface as a BMP
// file, under a name the user picks.
#include "runtime/window/save_command.h"

#include <mutex>

#include <ravendel/images.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"
#include "runtime/window/selection.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"

using namespace rv;

void save_window_as_bitmap() {
    RuntimeGlobals& g = G();
    WindowState* ws = g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
    if (ws == nullptr || ws->surface == nullptr) return;
    DrawState* ds = surface_state(ws->surface);
    if (ds == nullptr || !ds->has_surface) return;

    // The program's drawing waits while the user chooses and the file is
    // written, so the file shows one moment of the surface.
    // Tried, never waited for without bound.
    auto guard = lock_for_command(*ds);
    if (!guard.owns_lock()) {
        plat::beep();
        return;
    }
    plat::SaveDialogRequest request;
    request.owner = g.frame;
    request.filters = {{"Bitmap Files(*.bmp)", "*.bmp"}, {"All Files(*.*)", "*.*"}};
    request.default_extension = "bmp";
    const std::string path = plat::save_file_dialog(request);
    if (path.empty()) return;

    ThreadRecord& record = thread_record();
    int previous;
    {
        std::lock_guard lock(g.global_lock);
        previous = record.current_window;
        record.current_window = ws->number;
    }
    const bool was_closed = ws->closed.exchange(false);
    // The whole surface, physical (0, 0) to the far corner, in viewport terms.
    const int32_t x1 = -ds->origin_x, y1 = -ds->origin_y;
    const int32_t rc = image_save(path.c_str(), static_cast<int32_t>(path.size()), x1, y1, x1 + ds->surface_width - 1,
                                  y1 + ds->surface_height - 1);
    if (rc != 0) {
        set_graphics_result(0);
        runtime_error(5, "rvgimage", __LINE__);
    }
    if (was_closed) ws->closed = true;
    std::lock_guard lock(g.global_lock);
    record.current_window = previous;
}
