// The program thread, program end, exit modes and the program state.
#include "runtime/window/program.h"

#include <string>

#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/diag_link.h"
#include "runtime/window/globals.h"

namespace rv {

// Runs on the program thread: records the thread, starts the runtime library, runs the main
// program hook if one is set, then marks the program finished and ends it with code 0.
void run_program_thread() {
    thread_record();
    rtl_start();
    if (G().hooks.main_program) G().hooks.main_program();
    rtl_exit();
    program_state_set(2);
    program_end(0);
}

}  // namespace rv

using namespace rv;

int exit_set_mode(int mode) {
    // Any value outside 1 to 3 returns -1 and leaves the mode as it was.
    if (mode < 1 || mode > 3) return -1;
    G().exit_mode = mode;
    return 0;
}

int exit_get_mode() { return G().exit_mode; }

void sleep_ms(const int32_t& ms) { plat::sleep_ms(ms); }

void program_state_set(int state) {
    RuntimeGlobals& g = G();
    // A state outside 0 to 2 only raises a warning; the state and status bar stay unchanged.
    if (state < 0 || state > 2) {
        runtime_warning(6, "rvkstat", __LINE__);
        return;
    }
    g.program_state = state;
    status_bar_refresh();
}

int program_state_get() { return G().program_state; }

int program_end(int code) {
    RuntimeGlobals& g = G();
    on_message([] {
        if (G().frame && plat::mdi_active_child(G().frame)) gray_application_items(true);
    });
    program_state_set(2);
    g.lower_priority_request = true;
    plat::set_thread_priority(plat::Priority::Normal);

    int mode = g.exit_mode;
    // Mode 1 asks with a Yes/No box, No by default, showing the code between the exit texts, and
    // closes the frame on Yes; mode 3 keeps the frame open; any other mode closes it.
    if (mode == 1) {
        std::string text = g.exit_text_head + std::to_string(code) + g.exit_text_tail;
        int answer = plat::message_box(g.mdi_client, text, g.title,
                                       plat::kBoxYesNo | plat::kBoxIconExclamation | plat::kBoxDefault2);
        if (answer == plat::kIdYes) {
            plat::sleep_ms(20);
            frame_post_close();
        }
    } else if (mode != 3) {
        plat::sleep_ms(20);
        frame_post_close();
    }

    // Off the message thread the caller is parked for good; on it, a nested loop runs before the
    // code is returned.
    if (!on_message_thread()) {
        for (;;) plat::sleep_ms(100);
    }
    plat::run_nested_loop();
    return code;
}

void exit_program(const int32_t* code) {
    // A null code counts as 0.
    int c = code ? *code : 0;
    rtl_exit();
    program_end(c);
    plat::process_exit(c);
}
