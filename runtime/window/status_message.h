// The status bar's right field: a shown message, one set aside beneath it,
// and a lock flag that keeps a waiting read's message in front.
#pragma once

#include <string>

namespace rv {

// What a change does to the lock: leaves it, sets it or clears it first.
enum class StatusLock { keep, set, clear };

struct StatusMessages {
    std::string shown;
    std::string set_aside;
    bool locked = false;

    // Shows `text`. The lock is set or cleared first when asked; then, with
    // the lock clear, the shown message moves aside (the older set-aside one
    // is dropped), and with the lock set `text` only takes the set-aside
    // place. Only the read that set the lock clears it.
    void show(const std::string& text, StatusLock lock);
    // Withdraws the shown message. The lock is set or cleared first when
    // asked; clear, the set-aside message comes back (or nothing); set, only
    // the set-aside message is dropped.
    void withdraw(StatusLock lock);
};

// The runtime's messages, changed on the message thread (calls from other
// threads cross there and wait); every change repaints the status bar.
void status_message_show(const std::string& text, StatusLock lock = StatusLock::keep);
void status_message_withdraw(StatusLock lock = StatusLock::keep);
// The message shown now (message thread).
const std::string& status_message_shown();

}  // namespace rv
