// The frame procedure: commands, closing, destruction, sizing, menus and
// the active child window.
#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/diag_link.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

// The platform calls this frame procedure for the frame's events. frame_events() creates the one
// instance and shares it.
class FrameProcedure final : public plat::FrameEvents {
public:
    void command(int id) override {
        RuntimeGlobals& g = G();
        // Command 10 is the Exit item of the idle File popup. It puts the idle menus back and then
        // asks the frame to close.
        if (id == 10) {
            set_idle_menus();
            frame_post_close();
            return;
        }
        // Command 11 is the one empty item of the blank bar, so it does nothing.
        if (id == 11) return;
        // Ids from 100 to 100 + kWindowSlots - 1 are the entries of the window list.
        if (id >= 100 && id < 100 + kWindowSlots) {
            activate_listed_window(id);
            return;
        }
        // Any other command goes to the window state of the active child. It is dropped when there
        // is no frame or no active child.
        WindowState* ws = g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
        if (ws) ws->command(id);
    }

    bool close_requested() override { return true; }

    void destroyed() override {
        RuntimeGlobals& g = G();
        // The run-time library's exit runs first. Then frame_destroyed is set, which makes a line
        // read waiting on the message thread end as closed. Last, the quit is posted.
        rtl_exit();
        g.frame_destroyed = true;
        plat::post_quit(0);
    }

    void resized(plat::ShowState state, int, int) override {
        G().frame_minimised = state == plat::ShowState::Minimised;
    }

    void menu_opening(plat::MenuHandle popup) override {
        update_menu_items(true);
        fill_window_list(popup);
    }

    // Command 1006 is Size To Fit and 1015 is Status Bar. With no active child, Size To Fit loses
    // its check and the idle menus return.
    void child_activated(plat::WindowHandle child) override {
        RuntimeGlobals& g = G();
        if (child) {
            if (plat::frame_menu(g.frame) != g.menu_bar) plat::frame_set_menu(g.frame, g.menu_bar);
            WindowState* ws = window_by_handle(child);
            check_command(1006, ws && ws->scale_to_fit);
            check_command(1015, g.status_bar_visible);
            plat::frame_draw_menu_bar(g.frame);
        } else {
            check_command(1006, false);
            set_idle_menus();
        }
    }

    void help_key() override { menu_state().help_mode = true; }
};

}  // namespace

// The instance is created on first call and never deleted, so the pointer stays valid for the
// whole process.
plat::FrameEvents* frame_events() {
    static FrameProcedure* procedure = new FrameProcedure;
    return procedure;
}

void frame_post_close() {
    if (G().frame) plat::frame_close(G().frame);
}

}  // namespace rv
