// Message boxes and the About box.
#pragma once

#include <cstdint>

int message_box(const char* text, const char* caption, int32_t flags);
int about_set_text(const char* text);
void about_show();
