// Start-up and program end: the process entry of a program built on the
// runtime, exit modes and sleeping.
#pragma once

#include <cstdint>

// What a program built on the runtime supplies.
struct ProgramHooks {
    // Builds the menu bar with menu_append; returns a logical (nonzero = success).
    int (*initial_settings)() = nullptr;
    // The main program, run on the program thread.
    void (*main_program)() = nullptr;
};

// The process entry of a program built on the runtime: creates the frame,
// runs the program thread and the message loop; returns the exit status.
int runtime_start(int argc, char** argv, const ProgramHooks& hooks);

int exit_set_mode(int mode);  // 1 ask, 2 close, 3 keep; -1 for any other value
int exit_get_mode();

void sleep_ms(const int32_t& ms);
[[noreturn]] void exit_program(const int32_t* code);

// Defines the process entry of a program: RAVENDEL_PROGRAM(INITIALSETTINGS, PRINCIPAL)
#define RAVENDEL_PROGRAM(settings_hook, main_routine) \
    int main(int argc, char** argv) {                 \
        ProgramHooks hooks;                           \
        hooks.initial_settings = (settings_hook);     \
        hooks.main_program = (main_routine);          \
        return runtime_start(argc, argv, hooks);      \
    }
