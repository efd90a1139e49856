#include "runtime/window/status_message.h"

#include "runtime/window/globals.h"

namespace rv {

void StatusMessages::show(const std::string& text, bool lock) {
    if (locked) {
        set_aside = text;
    } else {
        set_aside = std::move(shown);
        shown = text;
    }
    locked = lock;
}

void StatusMessages::withdraw(bool lock) {
    locked = lock;
    if (locked) {
        set_aside.clear();
    } else {
        shown = std::move(set_aside);
        set_aside.clear();
    }
}

void status_message_show(const std::string& text, bool lock) {
    on_message([&] {
        G().status_messages.show(text, lock);
        status_bar_refresh();
    });
}

void status_message_withdraw(bool lock) {
    on_message([&] {
        G().status_messages.withdraw(lock);
        status_bar_refresh();
    });
}

const std::string& status_message_shown() { return G().status_messages.shown; }

}  // namespace rv
