// The runtime's own menus: the default bar and the idle menus.
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"

namespace rv {
namespace {

// A plain command item, optionally grayed from the start.
plat::MenuItem command(const char* text, int id, bool grayed = false) {
    plat::MenuItem item;
    item.text = text;
    item.id = id;
    item.grayed = grayed;
    return item;
}

// Gives nullptr as soon as an insertion fails, which add_popup then treats as failure.
plat::MenuHandle popup_of(std::initializer_list<plat::MenuItem> items) {
    plat::MenuHandle popup = plat::menu_create_popup();
    for (const plat::MenuItem& item : items)
        if (!plat::menu_insert(popup, -1, item)) return nullptr;
    return popup;
}

// False for a null popup, so a failed popup_of ends the chain in build_default_menus.
bool add_popup(plat::MenuHandle bar, const char* title, plat::MenuHandle popup) {
    if (!popup) return false;
    plat::MenuItem entry;
    entry.text = title;
    entry.popup = popup;
    return plat::menu_insert(bar, -1, entry);
}

}  // namespace

// Builds the menus shown when no program runs: a File bar holding Exit (id 10), an empty
// window-list popup and a blank bar holding one empty item (id 11). Returns false on the first
// failure.
bool build_idle_menus() {
    RuntimeGlobals& g = G();
    g.idle_file_popup = popup_of({command("E&xit", 10)});
    g.idle_file_bar = plat::menu_create_bar();
    g.idle_window_list = plat::menu_create_popup();
    g.blank_bar = plat::menu_create_bar();
    if (!g.idle_file_popup || !g.idle_file_bar || !g.idle_window_list || !g.blank_bar) return false;
    if (!add_popup(g.idle_file_bar, "&File", g.idle_file_popup)) return false;
    if (!plat::menu_insert(g.blank_bar, -1, command("", 11))) return false;
    // The blank bar stays the idle bar until build_default_menus succeeds.
    g.idle_bar = g.blank_bar;
    return true;
}

bool build_default_menus() {
    RuntimeGlobals& g = G();
    plat::MenuHandle bar = g.menu_bar;
    plat::MenuHandle window =
        popup_of({command("&Cascade", 1010), command("&Tile", 1011), command("&Arrange Icons", 1012),
                  command("&Input", 1023, true), command("C&lear Paste", 1022), command("&Status Bar", 1015)});
    // The chain stops at the first failing popup; the popups appended before it stay on the bar.
    bool ok =
        add_popup(bar, "&File",
                  popup_of({command("&Print...", 1019), command("&Save...", 1020), command("E&xit\tCtrl+C", 1000)})) &&
        add_popup(
            bar, "&Edit",
            popup_of({command("Select &Text", 1001), command("Select &Graphics", 1002), command("Select &All", 1003),
                      command("&Copy\tCtrl+Ins", 1004), command("&Paste", 1021)})) &&
        add_popup(bar, "&View", popup_of({command("&Size To Fit", 1006), command("&Full Screen\tAlt+Enter", 1007)})) &&
        add_popup(bar, "&State", popup_of({command("&Pause\tCtrl+S", 1008)})) && add_popup(bar, "&Window", window) &&
        add_popup(bar, "&Help",
                  popup_of({command("&Contents", 1016), command("Using &Help", 1017), command("&About", 1018)}));
    if (!ok) return false;
    // update_menu_items only touches ids recorded here, one for each command placed on the bar
    // above.
    for (int id : {1000, 1001, 1002, 1003, 1004, 1006, 1007, 1008, 1010, 1011,
                   1012, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023})
        menu_state().present.insert(id);
    check_command(1015, g.status_bar_visible);
    // This popup is the one fill_window_list fills with the open windows.
    g.window_list = window;
    g.idle_bar = g.idle_file_bar;
    return true;
}

// Installs the idle bar directly on the message thread, or posts it there from any other thread.
void set_idle_menus() {
    RuntimeGlobals& g = G();
    if (!g.frame) return;
    auto apply = [&g] {
        // Checked again because the frame may be gone by the time the posted call runs.
        if (!g.frame) return;
        plat::frame_set_menu(g.frame, g.idle_bar);
    };
    if (on_message_thread())
        apply();
    else
        plat::post_to_message_thread(apply);
}

}  // namespace rv
