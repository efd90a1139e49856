// Program-facing window operations.
#pragma once

#include <cstdint>

#include <ravendel/records.h>

intptr_t window_get_handle(const int32_t& unit);
int unit_to_window(int32_t unit);
int window_to_unit(int32_t window_number);
int window_focus(const int32_t& unit);
int window_get_active_unit(int32_t& unit);
int window_get_size(const int32_t& unit, const int32_t& what, SizeRecord& record);
int window_set_size(const int32_t& unit, const SizeRecord& record);
int window_get_config(WindowConfig& record);
// Sets the current window's configuration: 1 when applied. A drawing
// surface holds at most 2^28 pixels (1 GiB; for example 16384 x 16384): a
// larger one is refused as out of memory (the runtime's "no memory" error,
// code 4), the call returns 0 and the window keeps its surface.
int window_set_config(WindowConfig& record);
int window_close(int32_t window_number, int32_t keep);

// What a screen reader says of the unit's window beside its title, for
// what is only painted there (NUL-terminated, Windows-1252): 0, or -1 for a
// unit without a window.
int window_set_description(const int32_t& unit, const char* text);

// Style bits of the frame or a child window, by the handle window_get_handle
// gives. window_set_style returns the previous bits; both give 0 for a
// handle that is not one of the runtime's windows.
enum WindowStyle : int32_t {
    kWsMaximizeBox = 0x00010000,
    kWsMinimizeBox = 0x00020000,
    kWsThickFrame = 0x00040000,
    kWsSysMenu = 0x00080000,
    kWsBorder = 0x00800000,
    kWsCaption = 0x00C00000,
};
int32_t window_get_style(intptr_t handle);
int32_t window_set_style(intptr_t handle, int32_t style);

// Opening a window unit: attaches `unit` to a new
// child window (caption `title` when given) and returns its window number,
// or -1. With `size`, the window opens minimised (type 1), maximised (2) or
// at an explicit place and size in text cells (4); any other type opens
// nothing and leaves graphics result 8.
int unit_open_window(int32_t unit, const char* title, const SizeRecord* size = nullptr);
// Closes a unit: a window unit closes its window (kept on screen when `keep`).
int unit_close(int32_t unit, int32_t keep);
