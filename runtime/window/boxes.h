// Internal: the runtime's own error reports, the clean-up list of a fatal
// exit and the help file.
#pragma once

#include <ravendel/boxes.h>

void runtime_warning(int code, const char* module, int line);
void runtime_error(int code, const char* module, int line);
[[noreturn]] void runtime_fatal(int code, const char* module, int line);

// Appends a function to the list run by a fatal exit; false when the list is full.
bool runtime_add_cleanup(void (*fn)());

// The runtime help file, found on first use.
const char* help_file_name();
