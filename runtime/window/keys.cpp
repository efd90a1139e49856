// What a child window does with the keys: marking keys while a selection is
// made, the command keys, the navigation keys, and the characters that go
// to a waiting read.
#include "runtime/window/keys.h"

#include "runtime/platform/platform.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/selection.h"
#include "runtime/window/window_state.h"

namespace rv {

bool child_key_down(WindowState& ws, int vk, int mods) {
    // In order: a marking mode takes every key; then the command keys
    // (Ctrl+Insert, Shift+Insert, Alt+Enter); then the navigation keys,
    // which scroll the window when no read waits for them.
    if (selection_key_down(ws, vk, mods)) return true;
    // Function and cursor keys go to a waiting single-key read.
    if ((vk >= plat::kVkPrior && vk <= plat::kVkDown) || vk == plat::kVkInsert || vk == plat::kVkDelete ||
        (vk >= plat::kVkF1 && vk < plat::kVkF1 + 12))
        if (deliver_key(ws, vk)) return true;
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
    if (deliver_character(ws, ch)) return;
    plat::beep();
}

bool WindowState::key_down(int vk, int mods) { return child_key_down(*this, vk, mods); }
bool WindowState::key_up(int vk, int mods) { return child_key_up(*this, vk, mods); }
void WindowState::character(int ch) { child_character(*this, ch); }

}  // namespace rv
