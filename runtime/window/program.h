// Internal: frame-level and second-stage initialisation, the program state
// shown in the status bar, and the end of the main program.
#pragma once

#include <ravendel/runtime.h>

// Frame-level and second-stage initialisation (called by runtime_start).
int runtime_init(const char* title, int show);
void graphics_init();

void program_state_set(int state);  // 0 running, 1 paused, 2 finished
int program_state_get();
int program_end(int code);
