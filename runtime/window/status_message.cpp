/*
 * Holds the status bar's right field as a shown message, one set-aside message and a lock flag.
 * The wrappers make each change inside on_message and repaint the bar after it.
 */
#include "runtime/window/status_message.h"

#include "runtime/window/globals.h"

namespace rv {

namespace {

void apply(bool& locked, StatusLock lock) {
    if (lock == StatusLock::set) locked = true;
    if (lock == StatusLock::clear) locked = false;
}

}  // namespace

void StatusMessages::show(const std::string& text, StatusLock lock) {
    // A message that sets the lock goes in front of what is shown.
    if (locked && lock != StatusLock::set) {
        // When locked and not asked to set the lock, the new text only replaces the set-aside one.
        // The lock and the shown text stay as they are.
        set_aside = text;
        return;
    }
    set_aside = std::move(shown);
    shown = text;
    apply(locked, lock);
}

void StatusMessages::withdraw(StatusLock lock) {
    apply(locked, lock);
    if (locked) {
        set_aside.clear();
    } else {
        shown = std::move(set_aside);
        set_aside.clear();
    }
}

void status_message_show(const std::string& text, StatusLock lock) {
    on_message([&] {
        G().status_messages.show(text, lock);
        status_bar_refresh();
    });
}

void status_message_withdraw(StatusLock lock) {
    on_message([&] {
        G().status_messages.withdraw(lock);
        status_bar_refresh();
    });
}

const std::string& status_message_shown() { return G().status_messages.shown; }

}  // namespace rv
