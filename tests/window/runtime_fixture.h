// Tests that run inside a started runtime: the test program's main routine
// runs every test on the program thread while the message thread serves the
// windows. Boxes are answered by a recorder instead of a person.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <ravendel/ravendel.h>

#include "runtime/graphics/graphics.h"
#include "runtime/platform/platform.h"
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"

namespace rvtest {

struct BoxLog {
    std::mutex lock;
    std::vector<rv::plat::BoxRequest> boxes;
    int answer = rv::plat::kIdOk;
    // While set, a box keeps the message thread in a modal loop until released.
    std::atomic<bool> modal{false};
    std::atomic<bool> released{false};
    // Set while a modal box holds the message thread in its loop.
    std::atomic<bool> showing{false};

    void clear() {
        std::lock_guard<std::mutex> l(lock);
        boxes.clear();
        answer = rv::plat::kIdOk;
    }
    std::vector<rv::plat::BoxRequest> take() {
        std::lock_guard<std::mutex> l(lock);
        auto out = boxes;
        boxes.clear();
        return out;
    }
};

BoxLog& box_log();

// Waits up to `seconds` for `done` to hold; returns whether it did.
template <class Pred>
bool wait_until(Pred done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs `fn` on the message thread and waits for it.
inline void on_ui(const std::function<void()>& fn) { rv::plat::call_on_message_thread(fn); }

// A configuration asking for a w by h surface, everything else the runtime's
// choice.
inline WindowConfig sized(int16_t w, int16_t h) {
    WindowConfig c;
    std::memset(&c, 0, sizeof c);
    c.surface_width = w;
    c.surface_height = h;
    c.text_columns = c.text_rows = c.colour_count = -1;
    c.font_cell = -1;
    return c;
}

// Lets the message thread handle what is queued for it.
inline void settle() {
    for (int i = 0; i < 3; ++i) on_ui([] { rv::plat::process_events(); });
}

// The bar item at `pos` (0-based), read on the message thread.
inline rv::plat::MenuItem bar_item(int pos) {
    rv::plat::MenuItem item;
    on_ui([&] { rv::plat::menu_get(rv::G().menu_bar, pos, item); });
    return item;
}

inline int bar_count() {
    int n = 0;
    on_ui([&] { n = rv::plat::menu_count(rv::G().menu_bar); });
    return n;
}

// Item `index` (0-based) of the popup under top-level menu number `menu`
// (counted as programs count them).
inline rv::plat::MenuItem popup_item(int menu, int index) {
    rv::plat::MenuItem item;
    on_ui([&] {
        rv::plat::MenuItem first, entry;
        int p = menu - 1;
        if (rv::plat::menu_get(rv::G().menu_bar, 0, first) && first.system_button) p = menu;
        rv::plat::menu_get(rv::G().menu_bar, p, entry);
        rv::plat::menu_get(entry.popup, index, item);
    });
    return item;
}

// Appends a new top-level menu titled `title`; returns its number.
inline int new_menu(const char* title) {
    int n = bar_count();
    rv::plat::MenuItem first = bar_item(0);
    int number = first.system_button ? n : n + 1;
    menu_append(number, 4, title, cb_none);
    return number;
}

}  // namespace rvtest
