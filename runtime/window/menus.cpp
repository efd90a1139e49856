// The program's menu bar: building by number, item states, the callback
// table and the dispatch of chosen items.
#include <cstring>

#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"

// Predefined markers. Each stores its own constant so that no two share a body.
void cb_exit(int32_t& v) { v = 1000; }
void cb_select_text(int32_t& v) { v = 1001; }
void cb_select_graphics(int32_t& v) { v = 1002; }
void cb_select_all(int32_t& v) { v = 1003; }
void cb_copy(int32_t& v) { v = 1004; }
void cb_size_to_fit(int32_t& v) { v = 1006; }
void cb_full_screen(int32_t& v) { v = 1007; }
void cb_pause(int32_t& v) { v = 1008; }
void cb_cascade(int32_t& v) { v = 1010; }
void cb_tile(int32_t& v) { v = 1011; }
void cb_arrange(int32_t& v) { v = 1012; }
void cb_status_bar(int32_t& v) { v = 1015; }
void cb_help_contents(int32_t& v) { v = 1016; }
void cb_help_using(int32_t& v) { v = 1017; }
void cb_about(int32_t& v) { v = 1018; }
void cb_print(int32_t& v) { v = 1019; }
void cb_save(int32_t& v) { v = 1020; }
void cb_paste(int32_t& v) { v = 1021; }
void cb_clear_paste(int32_t& v) { v = 1022; }
void cb_input(int32_t& v) { v = 1023; }
// cb_none is not in the marker table, so marker_id gives 0 for it and an item using it takes an
// application id like any other routine.
void cb_none(int32_t& v) { v = 0; }

namespace rv {

// Each marker's id matches the constant its body stores, and ids 1005, 1009, 1013 and 1014 are
// absent. Labels carry the ampersand mnemonic and, after a tab, the shortcut text shown in the
// menu. The static table is built once, on the first call.
const std::vector<Marker>& markers() {
    static const std::vector<Marker> table = {
        {cb_exit, 1000, "E&xit\tCtrl+C"},
        {cb_select_text, 1001, "Select &Text"},
        {cb_select_graphics, 1002, "Select &Graphics"},
        {cb_select_all, 1003, "Select &All"},
        {cb_copy, 1004, "&Copy\tCtrl+Ins"},
        {cb_size_to_fit, 1006, "&Size To Fit"},
        {cb_full_screen, 1007, "&Full Screen\tAlt+Enter"},
        {cb_pause, 1008, "&Pause\tCtrl+S"},
        {cb_cascade, 1010, "&Cascade"},
        {cb_tile, 1011, "&Tile"},
        {cb_arrange, 1012, "&Arrange Icons"},
        {cb_status_bar, 1015, "&Status Bar"},
        {cb_help_contents, 1016, "&Contents"},
        {cb_help_using, 1017, "Using &Help"},
        {cb_about, 1018, "&About"},
        {cb_print, 1019, "&Print..."},
        {cb_save, 1020, "&Save..."},
        {cb_paste, 1021, "&Paste"},
        {cb_clear_paste, 1022, "C&lear Paste"},
        {cb_input, 1023, "&Input"},
    };
    return table;
}

// Compares function pointers, so it finds only the exact marker routines; nullptr, cb_none and
// every application routine give 0.
int marker_id(MenuCallback cb) {
    for (const Marker& m : markers())
        if (m.fn == cb) return m.id;
    return 0;
}

MenuState& menu_state() {
    // Allocated once and never deleted, so the state stays usable during static destruction.
    static auto* s = new MenuState;
    return *s;
}

// Application ids run from 1101 through id_limit inclusive. Initially that is 1101..1150, one id
// for each of the 50 slots ensure_table creates; the limit grows in steps of ten.
bool is_application_id(int id) { return id >= 1101 && id <= menu_state().id_limit; }

void redraw_menu_bar() {
    RuntimeGlobals& g = G();
    // Nothing is drawn while the menus are frozen or before a frame exists; a failed draw is
    // reported as runtime error 5.
    if (g.menus_frozen || !g.frame) return;
    if (!plat::frame_draw_menu_bar(g.frame)) runtime_error(5, "rvgumenu", __LINE__);
}

void check_command(int id, bool checked) {
    plat::MenuHandle owner = nullptr;
    int pos = 0;
    // An id not found on the bar is ignored without an error.
    if (!plat::menu_find_id(G().menu_bar, id, &owner, &pos)) return;
    plat::MenuItem item;
    plat::menu_get(owner, pos, item);
    item.checked = checked;
    plat::menu_set(owner, pos, item);
}

namespace {

// Runs a menu operation on the message thread; the program thread without a
// current window gets 0 at once.
template <typename F>
int menu_op(bool gate, F&& body) {
    // A program-thread caller with no current window gets 0 without involving the message thread.
    // Otherwise `result` is read only after on_message returns.
    if (gate && on_program_thread() && thread_record().current_window == -1) return 0;
    int result = 0;
    on_message([&] { result = body(); });
    return result;
}

void ensure_table() {
    MenuState& s = menu_state();
    // The first call creates 50 empty slots, for ids 1101..1150.
    if (s.callbacks.empty()) s.callbacks.assign(50, nullptr);
    // One step per call is enough because add_item and menu_set_callback call this before each id
    // is assigned. Example: when next_id reaches 1151 with limit 1150, the table grows to 1150 -
    // 1090 = 60 slots, covering 1101..1160, and the limit becomes 1160.
    if (s.next_id > s.id_limit) {
        // Ten more entries; ids are never reused.
        s.callbacks.resize(static_cast<size_t>(s.id_limit - 1090), nullptr);
        s.id_limit += 10;
    }
}

// Bar position of top-level menu `menu`: the maximised child's system-menu
// button, when present, stands before the first menu.
int bar_position(int menu) {
    plat::MenuItem first;
    // Menu numbers start at 1. With the system button at position 0, menu 1 is at position 1.
    // Without it, menu 1 is at position 0.
    if (plat::menu_get(G().menu_bar, 0, first) && first.system_button) return menu;
    return menu - 1;
}

void clear_callback(int id) {
    MenuState& s = menu_state();
    // The size check skips ids that have no slot in the table.
    if (is_application_id(id) && static_cast<size_t>(id - 1101) < s.callbacks.size())
        s.callbacks[static_cast<size_t>(id - 1101)] = nullptr;
}

// Forgets the callbacks and presence flags of an item and everything under it.
void forget_item(const plat::MenuItem& item) {
    // A popup has no callback of its own, so only its descendants are cleared.
    if (item.popup) {
        int n = plat::menu_count(item.popup);
        for (int i = 0; i < n; ++i) {
            plat::MenuItem sub;
            if (plat::menu_get(item.popup, i, sub)) forget_item(sub);
        }
        return;
    }
    if (item.separator || item.system_button) return;
    // Application ids lose their routine, but the id stays used because next_id never goes back.
    // Predefined ids lose their presence flag, so present_and_enabled stops reporting them.
    if (is_application_id(item.id))
        clear_callback(item.id);
    else
        menu_state().present.erase(item.id);
}

std::string item_text(const char* text) {
    std::string t = text ? text : "";
    // Text without a mnemonic gets one on its first character, so "File" becomes "&File". A null
    // text becomes "&".
    if (t.find('&') == std::string::npos) t.insert(t.begin(), '&');
    return t;
}

// Gives the item its id: a marker's fixed id, or the next application id.
int assign_id(MenuCallback cb) {
    MenuState& s = menu_state();
    // A marker always gets its fixed id. The same marker used twice shares that id and one
    // presence entry.
    if (int id = marker_id(cb)) {
        s.present.insert(id);
        return id;
    }
    int id = s.next_id++;
    // This relies on ensure_table having made room for next_id.
    s.callbacks[static_cast<size_t>(id - 1101)] = cb;
    return id;
}

// The popup at bar position p, converting a plain command item there into
// a popup with the same text and state. nullptr on failure.
plat::MenuHandle popup_at(int p) {
    plat::MenuHandle bar = G().menu_bar;
    plat::MenuItem entry;
    if (!plat::menu_get(bar, p, entry)) {
        runtime_error(5, "rvgumenu", __LINE__);
        return nullptr;
    }
    // An entry that is already a popup is returned unchanged.
    if (entry.popup) return entry.popup;
    // The command item's application routine is dropped when the item becomes a popup title.
    clear_callback(entry.id);
    plat::MenuItem title;
    // The title keeps at most 24 characters of the old text, along with its grayed, disabled and
    // checked states.
    title.text = entry.text.substr(0, 24);
    title.grayed = entry.grayed;
    title.disabled = entry.disabled;
    title.checked = entry.checked;
    title.popup = plat::menu_create_popup();
    if (!plat::menu_remove(bar, p, true) || !title.popup || !plat::menu_insert(bar, p, title)) {
        runtime_error(5, "rvgumenu", __LINE__);
        return nullptr;
    }
    return title.popup;
}

plat::MenuItem new_item(int32_t flags, const char* text, MenuCallback cb) {
    plat::MenuItem item;
    // Flag bits: 1 grays the item, 2 disables it, 8 makes it a separator, 16 checks it. A
    // separator gets no text but still takes an id through assign_id.
    item.grayed = flags & 1;
    item.disabled = flags & 2;
    item.separator = flags & 8;
    item.checked = flags & 16;
    if (!item.separator) item.text = item_text(text);
    item.id = assign_id(cb);
    return item;
}

int add_item(int32_t menu, int32_t item_no, int32_t flags, const char* text, MenuCallback cb, bool append) {
    RuntimeGlobals& g = G();
    if (menu < 1 || !plat::menu_is_valid(g.menu_bar)) return 0;
    ensure_table();
    int p = bar_position(menu);
    int count = plat::menu_count(g.menu_bar);
    if (append || item_no == 0) {
        // Appending can target an existing menu or the position just past the last one, but
        // nothing further.
        if (p > count) return 0;
        // A new top-level entry is made at p in two cases. One is appending to the menu one past
        // the end: with three menus and no system button, count is 3 and menu 4 maps to p 3. The
        // other is an insert with item 0, which puts the entry before the existing menu at p.
        if (p == count || (!append && item_no == 0)) {
            // A new top-level entry.
            if (!plat::menu_insert(g.menu_bar, p, new_item(flags, text, cb))) {
                runtime_error(5, "rvgumenu", __LINE__);
                return 0;
            }
            redraw_menu_bar();
            return 1;
        }
    } else if (p >= count || item_no < 0) {
        return 0;
    }
    if (!append) {
        // Refused before anything changes: a plain command item still to be
        // turned into a popup counts as an empty one.
        plat::MenuItem entry;
        if (plat::menu_get(g.menu_bar, p, entry)) {
            int items = entry.popup ? plat::menu_count(entry.popup) : 0;
            // Item numbers are 1-based, and items + 1 is allowed so an insert can go at the end.
            // Example: with 3 items, item 4 appends and item 5 is refused.
            if (item_no > items + 1) return 0;
        }
    }
    plat::MenuHandle popup = popup_at(p);
    if (!popup) return 0;
    int n = plat::menu_count(popup);
    int pos = append ? n : item_no - 1;
    if (pos < 0 || pos > n) return 0;
    plat::MenuItem item = new_item(flags, text, cb);
    // A column break starts before the 21st, 41st and later appended items. For example, n = 20
    // puts the new item at index 20 in a fresh column.
    if (append && n >= 2 && n % 20 == 0) item.column_break = true;
    if (!plat::menu_insert(popup, pos, item)) {
        runtime_error(5, "rvgumenu", __LINE__);
        return 0;
    }
    redraw_menu_bar();
    return 1;
}

// The item addressed by (menu, item): its menu and position. Item 0 is the
// top-level entry itself.
bool locate(int32_t menu, int32_t item_no, plat::MenuHandle& owner, int& pos) {
    RuntimeGlobals& g = G();
    // Item 0 addresses the top-level entry itself, and item k addresses index k - 1 of its popup.
    if (menu < 1 || item_no < 0) return false;
    int p = bar_position(menu);
    if (p >= plat::menu_count(g.menu_bar)) return false;
    if (item_no == 0) {
        owner = g.menu_bar;
        pos = p;
        return true;
    }
    plat::MenuItem entry;
    plat::menu_get(g.menu_bar, p, entry);
    // Asking for a sub-item of a plain command entry is runtime error 5, not a quiet refusal.
    if (!entry.popup) {
        runtime_error(5, "rvgumenu", __LINE__);
        return false;
    }
    if (item_no > plat::menu_count(entry.popup)) return false;
    owner = entry.popup;
    pos = item_no - 1;
    return true;
}

// What an item edit asks for: fail quietly, store the edited item, or
// succeed without changing the item.
enum Edit { kRefuse = 0, kStore = 1, kKeep = 2 };

// Changes the item addressed by (menu, item) on the message thread: `change`
// edits a copy and returns an Edit.
template <typename F>
int edit_item(int32_t menu, int32_t item_no, F&& change) {
    return menu_op(true, [&] {
        plat::MenuHandle owner;
        int pos;
        if (!locate(menu, item_no, owner, pos)) return 0;
        plat::MenuItem item;
        plat::menu_get(owner, pos, item);
        Edit outcome = change(item);
        // kKeep reports success without storing the item or redrawing the bar.
        if (outcome == kRefuse) return 0;
        if (outcome == kKeep) return 1;
        if (!plat::menu_set(owner, pos, item)) {
            runtime_error(5, "rvgumenu", __LINE__);
            return 0;
        }
        redraw_menu_bar();
        return 1;
    });
}

}  // namespace
}  // namespace rv

using namespace rv;

int menu_append(int32_t menu, int32_t flags, const char* text, MenuCallback callback) {
    return menu_op(true, [&] { return add_item(menu, 0, flags, text, callback, true); });
}

int menu_insert(int32_t menu, int32_t item, int32_t flags, const char* text, MenuCallback callback) {
    return menu_op(true, [&] { return add_item(menu, item, flags, text, callback, false); });
}

int menu_delete(int32_t menu, int32_t item_no) {
    return menu_op(true, [&] {
        plat::MenuHandle owner;
        int pos;
        if (!locate(menu, item_no, owner, pos)) return 0;
        plat::MenuItem item;
        plat::menu_get(owner, pos, item);
        // Top-level entries and separators skip the id check. Any other item must carry an
        // application id or one in the predefined range 1000..1023.
        if (item_no != 0 && !item.separator) {
            bool predefined = item.id >= 1000 && item.id <= 1023;
            if (!is_application_id(item.id) && !predefined) {
                runtime_error(5, "rvgumenu", __LINE__);
                return 0;
            }
        }
        // Callbacks and presence flags are cleared before removal, including those of every item
        // under a popup.
        forget_item(item);
        if (!plat::menu_remove(owner, pos, true)) {
            runtime_error(5, "rvgumenu", __LINE__);
            return 0;
        }
        redraw_menu_bar();
        return 1;
    });
}

int menu_set_flags(int32_t menu, int32_t item_no, int32_t flags) {
    return edit_item(menu, item_no, [flags](plat::MenuItem& item) -> Edit {
        // Bit 16 checks the item. Bit 32 without 16 unchecks it.
        if (flags & (16 | 32)) item.checked = (flags & 16) != 0;
        // Any of bits 1, 2 or 4 resets both grayed and disabled together. For example, flags = 4
        // alone leaves the item neither grayed nor disabled.
        if (flags & (1 | 2 | 4)) {
            item.grayed = flags & 1;
            item.disabled = flags & 2;
        }
        return kStore;
    });
}

int menu_set_text(int32_t menu, int32_t item_no, const char* text) {
    if (!text) return 0;
    return edit_item(menu, item_no, [text](plat::MenuItem& item) -> Edit {
        // The text is stored as given, with no mnemonic added and no truncation.
        item.text = text;
        return kStore;
    });
}

int menu_set_callback(int32_t menu, int32_t item_no, MenuCallback callback) {
    return edit_item(menu, item_no, [callback](plat::MenuItem& item) -> Edit {
        if (item.popup || item.separator) return kRefuse;
        MenuState& s = menu_state();
        // A plain routine on an application item only swaps the table slot. A marker routine, or
        // an item whose id is predefined, has its old id forgotten and a new one assigned.
        if (!marker_id(callback) && is_application_id(item.id)) {
            // Same id, new routine: the item itself does not change.
            s.callbacks[static_cast<size_t>(item.id - 1101)] = callback;
            return kKeep;
        }
        forget_item(item);
        ensure_table();
        item.id = assign_id(callback);
        return kStore;
    });
}

int menu_set_window_list(int32_t menu) {
    // Ungated, so this also runs for a program thread without a current window.
    return menu_op(false, [&] {
        plat::MenuHandle owner;
        int pos;
        if (!locate(menu, 0, owner, pos)) return 0;
        plat::MenuItem entry;
        plat::menu_get(owner, pos, entry);
        if (!entry.popup) return 0;
        // Only a top-level entry that is a popup can become the window list.
        G().window_list = entry.popup;
        return 1;
    });
}

int menu_click(int32_t what) {
    RuntimeGlobals& g = G();
    // Codes 1..4 are status bar, tile, cascade and arrange icons. Any other code is runtime error
    // 8 and returns -1.
    if (what < 1 || what > 4) {
        runtime_error(8, "rvgmenu", __LINE__);
        return -1;
    }
    on_message([&] {
        switch (what) {
            case 1: run_predefined_command(1015); break;
            case 2: plat::mdi_arrange(g.frame, plat::MdiArrange::Tile); break;
            case 3: plat::mdi_arrange(g.frame, plat::MdiArrange::Cascade); break;
            case 4: plat::mdi_arrange(g.frame, plat::MdiArrange::ArrangeIcons); break;
        }
    });
    return 0;
}

int menu_click(MenuCallback what) {
    int id = marker_id(what);
    // Only the predefined marker routines can be clicked. Application routines and cb_none are
    // runtime error 8.
    if (!id) {
        runtime_error(8, "rvgmenu", __LINE__);
        return -1;
    }
    // Posted to the frame as a menu command.
    plat::post_to_message_thread([id] {
        if (plat::FrameEvents* ev = frame_events()) ev->command(id);
    });
    return 0;
}
