// Start-up: the process entry, frame-level and second-stage initialisation.
#include <atomic>
#include <thread>

#include <ravendel/runtime.h>

#include "runtime/platform/font_services.h"
#include "runtime/window/boxes.h"
#include "runtime/window/diag_link.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/pause.h"
#include "runtime/window/program.h"
#include "runtime/window/window_state.h"

namespace rv {

const char* const kVersionBanner = "Ravendel runtime 0.1";

void run_program_thread();

std::string title_from_path(const std::string& path) {
    if (path.empty()) return "Ravendel";
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base.empty() ? "Ravendel" : base;
}

namespace {

// The menu-bar clean-up of a fatal exit: detach the top-level popups and
// let the bar go.
void menu_bar_cleanup() {
    RuntimeGlobals& g = G();
    if (!plat::menu_is_valid(g.menu_bar)) return;
    while (plat::menu_count(g.menu_bar) > 0) plat::menu_remove(g.menu_bar, 0, false);
}

}  // namespace
}  // namespace rv

using namespace rv;

int runtime_start(int argc, char** argv, const ProgramHooks& hooks) {
    RuntimeGlobals& g = G();
    g.process_id = plat::current_process_id();
    g.hooks = hooks;
    std::string title = title_from_path(plat::module_file_name());
    if (!plat::app_create(argc, argv)) return 0;
    if (runtime_init(title.c_str(), 1) == -1) return 0;
    exit_set_mode(1);
    plat::set_thread_priority(plat::Priority::AboveNormal);

    // Most programs write or draw text soon: the font listing is made ahead
    // while the frame shows and the program starts.
    plat::font_prefetch_start();

    // The program thread: it records its id before the main program runs.
    std::atomic<bool> started{false};
    std::thread program([&started] {
        G().program_thread_id = plat::current_thread_id();
        started = true;
        started.notify_one();
        run_program_thread();
    });
    started.wait(false);
    program.detach();

    int value = plat::run_message_loop();
    plat::font_prefetch_wait();
    plat::set_thread_priority(plat::Priority::Normal);
    rtl_exit();
    // Threads still parked by a pause never run again: the process ends
    // here, without running the static destructors past them.
    if (pause_holds_threads()) plat::process_exit(value);
    return value;
}

int runtime_init(const char* title, int show) {
    RuntimeGlobals& g = G();
    if (g.initialised) {
        runtime_warning(6, "rvkinit", __LINE__);
        return -1;
    }
    g.initialised = true;
    g.title = title ? title : "Ravendel";
    if (!build_idle_menus()) return -1;

    g.menu_bar = plat::menu_create_bar();
    if (!g.menu_bar) runtime_error(5, "rvkinit", __LINE__);
    g.message_thread_id = plat::current_thread_id();
    if (g.hooks.initial_settings && !g.hooks.initial_settings()) runtime_error(7, "rvkinit", __LINE__);
    g.in_hook = false;
    if (plat::menu_count(g.menu_bar) > 0) {
        g.menus_frozen = false;
    } else {
        plat::menu_destroy(g.menu_bar);
        g.menu_bar = nullptr;
    }

    plat::FrameLayout layout = plat::frame_create(g.title, frame_events());
    if (!layout.frame || !layout.mdi_client) return -1;
    g.frame = layout.frame;
    g.mdi_client = layout.mdi_client;
    g.status_bar = layout.status_bar;
    if (g.frame_rect.x != INT_MIN && g.frame_rect.w != INT_MIN) plat::frame_set_placement(g.frame, g.frame_rect);

    if (plat::profile_int(g.title, "RVDLMaximized", 0) != 0) {
        plat::frame_show(g.frame, plat::ShowState::Maximised);
    } else if (g.startup_show_set) {
        switch (g.startup_show) {
            case 1: plat::frame_show(g.frame, plat::ShowState::Minimised); break;
            case 2: plat::frame_show(g.frame, plat::ShowState::Maximised); break;
            case 4:
                plat::frame_set_placement(g.frame, g.frame_rect);
                plat::frame_show(g.frame, plat::ShowState::Normal);
                // Once shown, the decorations are known: place it exactly.
                plat::frame_set_placement(g.frame, g.frame_rect);
                break;
            default: plat::frame_show(g.frame, plat::ShowState::Normal); break;
        }
    } else {
        plat::frame_show(g.frame, show == 2 ? plat::ShowState::Minimised : plat::ShowState::Normal);
    }
    if (g.program_state != 2) program_state_set(0);
    about_set_text(kVersionBanner);
    graphics_init();
    return 0;
}

void graphics_init() {
    RuntimeGlobals& g = G();
    if (g.graphics_initialised) {
        runtime_warning(6, "rvginit", __LINE__);
        return;
    }
    g.graphics_initialised = true;
    g.cell_w = g.ime_available ? 16 : 8;
    g.cell_h = g.ime_available ? 32 : 16;
    if (!runtime_add_cleanup(menu_bar_cleanup)) runtime_fatal(5, "rvginit", __LINE__);
    g.message_thread_id = plat::current_thread_id();
    if (!g.frame || !g.mdi_client || g.title.empty()) runtime_fatal(5, "rvginit", __LINE__);
    if (!g.menu_bar) {
        g.menu_bar = plat::menu_create_bar();
        if (!g.menu_bar)
            runtime_error(5, "rvginit", __LINE__);
        else if (!build_default_menus())
            runtime_error(7, "rvginit", __LINE__);
    }
    g.menus_frozen = false;
    g.graphics_starting = false;
    install_diag_hooks();
    install_graphics_hooks();
    // The message thread's record picks the first window, which opens it.
    thread_record();
    set_idle_menus();
}
