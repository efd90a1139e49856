// The status bar's right field: a shown message, one set aside beneath it,
// and a lock flag that keeps a waiting read's message in front.
#pragma once

#include <string>

namespace rv {

struct StatusMessages {
    std::string shown;
    std::string set_aside;
    bool locked = false;

    // Shows `text`. With the lock clear the shown message moves aside (the
    // older set-aside one is dropped); with the lock set `text` only takes
    // the set-aside place. The lock then takes the value `lock`.
    void show(const std::string& text, bool lock);
    // Withdraws the shown message. The lock takes the value `lock` first;
    // clear, the set-aside message comes back (or nothing); set, only the
    // set-aside message is dropped.
    void withdraw(bool lock);
};

// The runtime's messages, changed on the message thread (calls from other
// threads cross there and wait); every change repaints the status bar.
void status_message_show(const std::string& text, bool lock = false);
void status_message_withdraw(bool lock = false);
// The message shown now (message thread).
const std::string& status_message_shown();

}  // namespace rv
