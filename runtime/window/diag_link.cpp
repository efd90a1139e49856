// Connects the window runtime with the run-time diagnostics.
#include "runtime/window/diag_link.h"

#include "runtime/diag/diag.h"
#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/units.h"

namespace rv {
namespace {

int show_box(const char* text, const char* caption, unsigned flags) {
    // A thread stopped in a fault report may be the message thread itself: it
    // cannot show a box then, and the text goes to standard error instead.
    long faulted = diag_faulted_thread_id();
    if (faulted != 0 && static_cast<uint32_t>(faulted) == G().message_thread_id) return 0;
    if (plat::message_loop_ended() || !plat::app_exists()) return 0;
    return message_box(text, caption, static_cast<int32_t>(flags));
}

// The program has ended: the window shows it, without waiting for anything.
void program_ended(int) {
    G().program_state = 2;
    plat::post_to_message_thread([] {
        program_state_set(2);
        if (G().frame && plat::mdi_active_child(G().frame)) gray_application_items(true);
    });
}

}  // namespace

void rtl_start() { rtl_startup(); }

void rtl_exit() { rtl_exit_handler(); }

void install_diag_hooks() {
    DiagHooks hooks;
    hooks.show_box = show_box;
    hooks.program_ended = program_ended;
    hooks.close_units = close_all_units;
    diag_set_hooks(hooks);
    diag_thread_init();  // the message thread
}

}  // namespace rv
