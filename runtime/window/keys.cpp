// What a child window does with the keys: marking keys while a selection is
// made, the command keys, the navigation keys, and the characters that go
// to a waiting read.
#include "runtime/window/keys.h"

#include <algorithm>

#include "runtime/platform/platform.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/pause.h"
#include "runtime/window/selection.h"
#include "runtime/window/window_state.h"

namespace rv {

namespace {

bool present(int id) { return menu_state().present.count(id) != 0; }

// Present on the bar, and neither grayed nor disabled there.
bool present_and_enabled(int id) {
    if (!present(id)) return false;
    plat::MenuHandle owner = nullptr;
    int pos = 0;
    plat::MenuItem item;
    if (!plat::menu_find_id(G().menu_bar, id, &owner, &pos) || !plat::menu_get(owner, pos, item)) return false;
    return !item.grayed && !item.disabled;
}

// Ctrl+Insert, Shift+Insert and Alt+Enter; true when the key was used.
bool command_key(int vk, int mods) {
    if (vk == plat::kVkInsert && mods == plat::kModCtrl) {
        if (!present_and_enabled(1004)) return false;
        run_predefined_command(1004);
        return true;
    }
    if (vk == plat::kVkInsert && mods == plat::kModShift) {
        if (!present_and_enabled(1021)) return false;
        run_predefined_command(1021);
        return true;
    }
    if (vk == plat::kVkReturn && (mods & plat::kModAlt)) {
        run_predefined_command(1007);
        return true;
    }
    return false;
}

}  // namespace

bool navigation_key(WindowState& ws, int vk, int mods) {
    if (ws.reading || ws.scale_to_fit || !ws.handle) return false;
    const bool ctrl = (mods & plat::kModCtrl) != 0;
    SurfaceFacts f = surface_facts(ws.surface);
    plat::Rect client = plat::child_client_rect(ws.handle);
    int x = 0, y = 0;
    plat::child_scroll_pos(ws.handle, &x, &y);
    const int line_x = std::max(1, f.cell_w), line_y = std::max(1, f.cell_h);
    switch (vk) {
        case plat::kVkPrior: (ctrl ? x : y) -= ctrl ? client.w : client.h; break;
        case plat::kVkNext: (ctrl ? x : y) += ctrl ? client.w : client.h; break;
        case plat::kVkHome:
            x = 0;
            if (ctrl) y = 0;
            break;
        case plat::kVkEnd:
            x = f.width;
            if (ctrl) y = f.height;
            break;
        case plat::kVkLeft: x -= line_x; break;
        case plat::kVkRight: x += line_x; break;
        case plat::kVkUp: y -= line_y; break;
        case plat::kVkDown: y += line_y; break;
        default: return false;
    }
    x = std::clamp(x, 0, std::max(0, f.width - client.w));
    y = std::clamp(y, 0, std::max(0, f.height - client.h));
    plat::child_set_scroll(ws.handle, f.width, f.height, x, y);
    ws.update_view();
    plat::child_request_repaint(ws.handle);
    return true;
}

bool command_character(WindowState& ws, int ch) {
    (void)ws;
    switch (ch) {
        case 3:  // Ctrl+C
            if (!present(1000)) return false;
            run_predefined_command(1000);
            return true;
        case 19:  // Ctrl+S
            if (!present(1008)) return false;
            pause_command();
            return true;
        case 17:  // Ctrl+Q
            if (!present(1008)) return false;
            resume_command();
            return true;
        case 27:  // Esc: ends a selection mode, else resumes and goes on to a read
            return resume_ending_selection();
        default: return false;
    }
}

bool child_key_down(WindowState& ws, int vk, int mods) {
    // In order: a marking mode takes every key; then the command keys
    // (Ctrl+Insert, Shift+Insert, Alt+Enter); then function and cursor keys
    // go to a waiting single-key read; then the navigation keys, which scroll
    // the window when no read waits for them.
    if (selection_key_down(ws, vk, mods)) return true;
    if (command_key(vk, mods)) return true;
    if ((vk >= plat::kVkPrior && vk <= plat::kVkDown) || vk == plat::kVkInsert || vk == plat::kVkDelete ||
        (vk >= plat::kVkF1 && vk < plat::kVkF1 + 12))
        if (deliver_key(ws, vk)) return true;
    if (navigation_key(ws, vk, mods)) return true;
    return false;
}

bool child_key_up(WindowState& ws, int vk, int mods) {
    if (selection_key_up(ws, vk, mods)) return true;
    return false;
}

void child_character(WindowState& ws, int ch) {
    selection_character();
    // The command characters come first (Ctrl+C, Ctrl+S, Ctrl+Q, Esc); what
    // is left goes to a waiting read. A character nobody takes, or one the
    // code page cannot hold (-1), is refused with the bell.
    if (command_character(ws, ch)) return;
    if (deliver_character(ws, ch)) return;
    if (ch == 27) return;  // Esc with no selection to end and no read to take it
    plat::beep();
}

bool WindowState::key_down(int vk, int mods) { return child_key_down(*this, vk, mods); }
bool WindowState::key_up(int vk, int mods) { return child_key_up(*this, vk, mods); }
void WindowState::character(int ch) { child_character(*this, ch); }

}  // namespace rv
