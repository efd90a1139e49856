// Program-facing window operations.
#pragma once

#include <cstdint>

#include "runtime/window/records.h"

intptr_t window_get_handle(const int32_t& unit);
int unit_to_window(int32_t unit);
int window_to_unit(int32_t window_number);
int window_focus(const int32_t& unit);
int window_get_active_unit(int32_t& unit);
int window_get_size(const int32_t& unit, const int32_t& what, SizeRecord& record);
int window_set_size(const int32_t& unit, const SizeRecord& record);
int window_get_config(WindowConfig& record);
int window_set_config(WindowConfig& record);
int window_close(int32_t window_number, int32_t keep);

// The language side's opening of a window unit: attaches `unit` to a new
// child window (caption `title` when given) and returns its window number,
// or -1.
int unit_open_window(int32_t unit, const char* title);
// Closes a unit: a window unit closes its window (kept on screen when `keep`).
int unit_close(int32_t unit, int32_t keep);
