// Program-facing menu operations.
#pragma once

#include <cstdint>

// A menu item's routine: gets a reference to 1 when the item is checked, else 0.
using MenuCallback = void (*)(int32_t& checked);

// Predefined command markers: compared by identity only, never called.
void cb_exit(int32_t&);
void cb_select_text(int32_t&);
void cb_select_graphics(int32_t&);
void cb_select_all(int32_t&);
void cb_copy(int32_t&);
void cb_size_to_fit(int32_t&);
void cb_full_screen(int32_t&);
void cb_pause(int32_t&);
void cb_cascade(int32_t&);
void cb_tile(int32_t&);
void cb_arrange(int32_t&);
void cb_status_bar(int32_t&);
void cb_help_contents(int32_t&);
void cb_help_using(int32_t&);
void cb_about(int32_t&);
void cb_print(int32_t&);
void cb_save(int32_t&);
void cb_paste(int32_t&);
void cb_clear_paste(int32_t&);
void cb_input(int32_t&);
void cb_none(int32_t&);

// Item flags of menu_append and menu_insert.
enum MenuFlag : int32_t {
    kMenuGrayed = 1,
    kMenuDisabled = 2,
    kMenuEnabled = 4,
    kMenuSeparator = 8,
    kMenuChecked = 16,
    kMenuUnchecked = 32,  // menu_set_flags only
};

int menu_append(int32_t menu, int32_t flags, const char* text, MenuCallback callback);
int menu_insert(int32_t menu, int32_t item, int32_t flags, const char* text, MenuCallback callback);
int menu_delete(int32_t menu, int32_t item);
int menu_set_flags(int32_t menu, int32_t item, int32_t flags);
int menu_set_text(int32_t menu, int32_t item, const char* text);
int menu_set_callback(int32_t menu, int32_t item, MenuCallback callback);
int menu_set_window_list(int32_t menu);
// 1 status bar, 2 tile, 3 cascade, 4 arrange icons, or a predefined marker.
int menu_click(MenuCallback what);
int menu_click(int32_t what);
