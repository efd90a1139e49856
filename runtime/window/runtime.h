// Program-facing operations of the window runtime: start-up, program end,
// exit modes, sleeping and the program state.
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

// Frame-level and second-stage initialisation (called by runtime_start).
int runtime_init(const char* title, int show);
void graphics_init();

int exit_set_mode(int mode);  // 1 ask, 2 close, 3 keep; -1 for any other value
int exit_get_mode();

void sleep_ms(const int32_t& ms);
[[noreturn]] void exit_program(const int32_t* code);
void program_state_set(int state);  // 0 running, 1 paused, 2 finished
int program_state_get();
int program_end(int code);

// Defines the process entry of a program: RAVENDEL_PROGRAM(INITIALSETTINGS, PRINCIPAL)
#define RAVENDEL_PROGRAM(settings_hook, main_routine) \
    int main(int argc, char** argv) {                 \
        ProgramHooks hooks;                           \
        hooks.initial_settings = (settings_hook);     \
        hooks.main_program = (main_routine);          \
        return runtime_start(argc, argv, hooks);      \
    }
