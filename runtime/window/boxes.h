// Message boxes, the About text and the runtime's own error reports.
#pragma once

#include <cstdint>

int message_box(const char* text, const char* caption, int32_t flags);
int about_set_text(const char* text);
void about_show();

void runtime_warning(int code, const char* module, int line);
void runtime_error(int code, const char* module, int line);
[[noreturn]] void runtime_fatal(int code, const char* module, int line);

// Appends a function to the list run by a fatal exit; false when the list is full.
bool runtime_add_cleanup(void (*fn)());

// The runtime help file, found on first use.
const char* help_file_name();
