// How a window runtime plugs into the run-time diagnostics. Every member may be
// left null; the diagnostics then act as in a plain console program.
#pragma once

#include <cstddef>

struct DiagHooks {
    // Shows a message box; returns 0 when no box could be shown (the text
    // then goes to standard error).
    int (*show_box)(const char* text, const char* caption, unsigned flags) = nullptr;
    // Tells the window runtime that the program ended. Must not block.
    void (*program_ended)(int code) = nullptr;
    // Closes every unit still open. A unit that fails to close is reported by
    // the hook itself through diag_issue. Called once, by rtl_exit_handler.
    void (*close_units)() = nullptr;
    // Hands the unit <-> window converters to the window runtime; called once
    // by rtl_startup.
    void (*register_converters)() = nullptr;
    // Writes the text of a stop statement as one record; default: standard
    // output followed by a line end.
    void (*write_stop_record)(const char* text, size_t len) = nullptr;
};

// Replaces the hooks; call before rtl_startup.
void diag_set_hooks(const DiagHooks& hooks);
