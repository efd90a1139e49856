// Internal: the callback table, the predefined commands and help mode.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include <ravendel/menus.h>

namespace rv {

struct Marker {
    MenuCallback fn;
    int id;
    const char* label;
};

// The predefined commands in table order (cb_none excluded).
const std::vector<Marker>& markers();
// The marker's command id, or 0 when `cb` is not a predefined command marker.
int marker_id(MenuCallback cb);

struct MenuState {
    std::vector<MenuCallback> callbacks;  // index id - 1101
    int next_id = 1101;
    int id_limit = 1150;
    std::set<int> present;  // predefined commands on the bar
    bool help_mode = false;
};

MenuState& menu_state();

bool is_application_id(int id);
// Builds the default bar into G().menu_bar; false on failure.
bool build_default_menus();
// Builds the idle menus; false on failure.
bool build_idle_menus();
// Redraws the frame's bar unless the menus are frozen.
void redraw_menu_bar();
// Sets the checked state of the item with command `id` on the menu bar.
void check_command(int id, bool checked);
// Brings the menu items that follow the runtime's state up to date.
void update_menu_items(bool popup);
// Refreshes the window-list entries of `popup` when it is the window list.
void fill_window_list(void* popup);
void activate_listed_window(int id);

}  // namespace rv
