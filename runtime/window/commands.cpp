// What a child window does with a menu command: the program's routines, the
// predefined commands and help mode.
#include "runtime/window/commands.h"

#include <map>

#include <ravendel/images.h>

#include "runtime/window/boxes.h"
#include "runtime/window/full_screen.h"
#include "runtime/window/globals.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/pause.h"
#include "runtime/window/print_command.h"
#include "runtime/window/save_command.h"
#include "runtime/window/selection.h"
#include "runtime/window/window_state.h"

namespace rv {
namespace {

// Help contexts of the predefined commands.
int help_context(int id) {
    static const int table[][2] = {
        {1000, 1000}, {1004, 1002}, {1006, 1015}, {1007, 1016}, {1008, 1012}, {1009, 1013}, {1010, 1010}, {1011, 1011},
        {1012, 1009}, {1015, 1008}, {1018, 1001}, {1019, 1017}, {1020, 1018}, {1021, 1007}, {1022, 1014}, {1023, 1004},
    };
    for (const auto& row : table)
        if (row[0] == id) return row[1];
    return 0;
}

void application_dispatch(int id) {
    MenuState& s = menu_state();
    if (G().program_state == 1) return;  // paused
    size_t index = static_cast<size_t>(id - 1101);
    if (index >= s.callbacks.size()) return;
    MenuCallback cb = s.callbacks[index];
    if (!cb || cb == cb_none) return;
    plat::MenuHandle owner = nullptr;
    int pos = 0;
    int32_t checked = 0;
    plat::MenuItem item;
    if (plat::menu_find_id(G().menu_bar, id, &owner, &pos) && plat::menu_get(owner, pos, item))
        checked = item.checked ? 1 : 0;
    // The menu that was chosen from is gone from the screen before the
    // routine starts, however long it then holds the message thread.
    plat::screen_catch_up();
    cb(checked);
}

WindowState* active_child() {
    RuntimeGlobals& g = G();
    return g.frame ? window_by_handle(plat::mdi_active_child(g.frame)) : nullptr;
}

}  // namespace

void size_to_fit_command() {
    WindowState* ws = active_child();
    if (!ws || !ws->handle) return;
    const bool on = !ws->scale_to_fit;
    ws->scale_to_fit = on;
    check_command(1006, on);
    redraw_menu_bar();
    // Scaled, the whole surface shows and nothing scrolls; at 1:1 the
    // scroll bars cover the surface again.
    SurfaceFacts f = surface_facts(ws->surface);
    int x = 0, y = 0;
    plat::child_scroll_pos(ws->handle, &x, &y);
    if (on)
        plat::child_set_scroll(ws->handle, 0, 0, 0, 0);
    else
        plat::child_set_scroll(ws->handle, f.width, f.height, x, y);
    ws->update_view();
    plat::child_request_repaint(ws->handle);
}

void child_command(WindowState& ws, int id) {
    MenuState& s = menu_state();
    if (s.help_mode) {
        s.help_mode = false;
        int context = help_context(id);
        if (context == 0) {
            plat::message_box(ws.handle, "Help not available for menu item", G().title, plat::kBoxOk);
            return;
        }
        help_show_context(context);
        return;
    }
    if (id < 1101 || id > s.id_limit)
        run_predefined_command(id);
    else
        application_dispatch(id);
}

namespace {

// While the runtime holds the application items gray (paused, finished):
// the state each had before, so that giving them back leaves the ones the
// program grayed or disabled itself as they were (message thread).
struct ItemState {
    bool grayed, disabled;
};
std::map<int, ItemState>* g_items_before = nullptr;

}  // namespace

void gray_application_items(bool gray) {
    if (!gray && !g_items_before) return;  // nothing held gray
    const bool first = gray && !g_items_before;
    if (first) g_items_before = new std::map<int, ItemState>;
    MenuState& s = menu_state();
    for (int id = 1101; id < s.next_id; ++id) {
        size_t index = static_cast<size_t>(id - 1101);
        if (index >= s.callbacks.size()) break;
        MenuCallback cb = s.callbacks[index];
        if (!cb || marker_id(cb) || cb == cb_none) continue;
        plat::MenuHandle owner = nullptr;
        int pos = 0;
        plat::MenuItem item;
        if (!plat::menu_find_id(G().menu_bar, id, &owner, &pos) || !plat::menu_get(owner, pos, item)) continue;
        if (first) (*g_items_before)[id] = ItemState{item.grayed, item.disabled};
        if (gray) {
            item.grayed = true;
            item.disabled = false;
        } else {
            auto it = g_items_before->find(id);
            item.grayed = it != g_items_before->end() && it->second.grayed;
            item.disabled = it != g_items_before->end() && it->second.disabled;
        }
        plat::menu_set(owner, pos, item);
    }
    if (!gray) {
        delete g_items_before;
        g_items_before = nullptr;
    }
    redraw_menu_bar();
}

void run_predefined_command(int id) {
    RuntimeGlobals& g = G();
    switch (id) {
        case 1000:  // Exit
            set_idle_menus();
            frame_post_close();
            break;
        case 1010: plat::mdi_arrange(g.frame, plat::MdiArrange::Cascade); break;
        case 1011: plat::mdi_arrange(g.frame, plat::MdiArrange::Tile); break;
        case 1012: plat::mdi_arrange(g.frame, plat::MdiArrange::ArrangeIcons); break;
        case 1006: size_to_fit_command(); break;
        case 1007: full_screen_command(); break;
        case 1008: pause_command(); break;
        case 1009: resume_command(); break;
        case 1015: {  // Status Bar
            g.status_bar_visible = !g.status_bar_visible;
            check_command(1015, g.status_bar_visible);
            plat::frame_set_status_bar_visible(g.frame, g.status_bar_visible);
            // The frame laid out again must show the bar as asked.
            if (plat::frame_status_bar_visible(g.frame) != g.status_bar_visible) runtime_error(5, "rvgwnd", __LINE__);
            redraw_menu_bar();
            break;
        }
        case 1016: help_show_contents(); break;
        case 1017: help_show_using(); break;
        case 1018: about_show(); break;
        case 1001: select_text_command(); break;
        case 1002: select_graphics_command(); break;
        case 1003: select_all_command(); break;
        case 1004: copy_command(); break;
        case 1019: print_window(); break;
        case 1020: save_window_as_bitmap(); break;
        case 1021: paste_command(); break;
        case 1022: clear_paste_command(); break;
        case 1023: input_command(); break;
        default:
            // Selection, clipboard, printing, saving, pause, full screen and
            // input commands arrive with the facilities they act on.
            break;
    }
}

void update_menu_items(bool popup) {
    MenuState& s = menu_state();
    auto set_state = [](int id, auto&& change) {
        plat::MenuHandle owner = nullptr;
        int pos = 0;
        plat::MenuItem item;
        if (!plat::menu_find_id(G().menu_bar, id, &owner, &pos) || !plat::menu_get(owner, pos, item)) return;
        change(item);
        plat::menu_set(owner, pos, item);
    };
    // Input while a read waits; Paste with text on the clipboard and no
    // pasted input pending; Clear Paste while pasted input is pending.
    const bool waiting = keyboard_read_waiting();
    if (s.present.count(1023)) set_state(1023, [waiting](plat::MenuItem& i) { i.grayed = !waiting; });
    if (!popup) return;
    const bool text = plat::clipboard_has_text(), pending = paste_pending();
    if (s.present.count(1021)) set_state(1021, [text, pending](plat::MenuItem& i) { i.grayed = !text || pending; });
    if (s.present.count(1022)) set_state(1022, [pending](plat::MenuItem& i) { i.grayed = !pending; });
    if (s.present.count(1004)) set_state(1004, [](plat::MenuItem& i) { i.grayed = !active_selection_exists(); });
    if (s.present.count(1008) && G().program_state != 2) {
        bool paused = G().program_state == 1;
        int from = paused ? 1008 : 1009;
        set_state(from, [paused](plat::MenuItem& i) {
            i.id = paused ? 1009 : 1008;
            i.text = paused ? "&Resume\tCtrl+Q" : "&Pause\tCtrl+S";
        });
    }
}

// Entries of the window list that get a digit as their mnemonic.
constexpr int kListMnemonics = 9;

void fill_window_list(void* popup_ptr) {
    auto popup = static_cast<plat::MenuHandle>(popup_ptr);
    RuntimeGlobals& g = G();
    if (popup != g.window_list || !plat::menu_is_valid(popup)) return;
    // Drop the previous listing (ids 100 up, and the separator before it).
    for (int i = plat::menu_count(popup) - 1; i >= 0; --i) {
        plat::MenuItem item;
        plat::menu_get(popup, i, item);
        if ((item.id >= 100 && item.id < 100 + kWindowSlots) || (item.separator && item.id == 99))
            plat::menu_remove(popup, i, true);
    }
    plat::WindowHandle active = plat::mdi_active_child(g.frame);
    int listed = 0;
    for (int n = kFirstWindow; n < kFirstWindow + kWindowSlots; ++n) {
        WindowState* ws = window_by_number(n);
        if (!ws || !ws->handle || !ws->configured) continue;
        if (listed == 0 && plat::menu_count(popup) > 0) {
            plat::MenuItem sep;
            sep.separator = true;
            sep.id = 99;
            plat::menu_insert(popup, -1, sep);
        }
        plat::MenuItem item;
        // Keys 1 to 9 choose the first nine entries; the later ones carry
        // their number without a mnemonic. Appended piece by piece: GCC 12
        // at -O3 warns falsely (-Wrestrict) about the inlined copy of
        // `"&" + std::string&&`.
        if (listed < kListMnemonics) item.text = "&";
        item.text += std::to_string(listed + 1);
        item.text += ' ';
        item.text += plat::child_caption(ws->handle);
        item.id = 100 + (n - kFirstWindow);
        item.checked = ws->handle == active;
        plat::menu_insert(popup, -1, item);
        ++listed;
    }
}

void activate_listed_window(int id) {
    WindowState* ws = window_by_number(kFirstWindow + id - 100);
    if (ws && ws->handle) plat::child_activate(ws->handle);
}

}  // namespace rv
