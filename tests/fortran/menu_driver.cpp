// Test driver for the Fortran checks: runs a menu item's routine as the
// runtime does (on the message thread, through the routine the runtime
// keeps) with a given checked value, and gives back what the routine left
// in it.
#include <cstdint>

#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"

extern "C" int32_t rvtest_run_item(int32_t menu, int32_t index, int32_t checked) {
    int32_t value = checked;
    rv::plat::call_on_message_thread([&] {
        rv::plat::MenuItem first, entry, item;
        int p = menu - 1;
        if (rv::plat::menu_get(rv::G().menu_bar, 0, first) && first.system_button) p = menu;
        if (!rv::plat::menu_get(rv::G().menu_bar, p, entry) || !rv::plat::menu_get(entry.popup, index, item)) return;
        const size_t slot = static_cast<size_t>(item.id - 1101);
        rv::MenuState& s = rv::menu_state();
        if (item.id < 1101 || slot >= s.callbacks.size() || !s.callbacks[slot]) return;
        s.callbacks[slot](value);
    });
    return value;
}
