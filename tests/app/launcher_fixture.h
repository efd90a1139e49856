// The launcher started as a student would start it, inside the runtime, with
// a desktop and a course folder made for the test. PRINCIPAL runs on the
// program thread; the tests run on a thread of their own once the title
// screen stands, and choose menu items as the user would.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <ravendel/ravendel.h>

#include "app/korva.h"
#include "runtime/platform/platform.h"
#include "tests/desktop/fake_desktop.h"

namespace launcher_test {

// What the message thread saw at one of the launcher's sleeps.
struct SleepStep {
    int32_t ms = 0;
    std::vector<bool> menu_grayed;  // menus 1 to 5
    rv::plat::Snapshot screen;      // the graphics window's client area as shown
};

// One call of the desktop interface: "open" (the shell's open action) or
// "command" (a command line), what it names, the show mode, and which of
// menus 1 to 5 were grayed at that moment.
struct DesktopCall {
    std::string operation, target;
    int32_t show = 0;
    std::vector<bool> menu_grayed;
    bool operator==(const DesktopCall&) const = default;
};

struct Record {
    std::mutex lock;
    std::vector<DesktopCall> desktop_calls;
    std::vector<SleepStep> sleeps;  // message-thread sleeps only
    std::vector<rv::plat::BoxRequest> boxes;
    std::vector<std::vector<bool>> menus_at_box;  // menus 1 to 5 when each box was up
    bool real_time = false;                       // sleeps take their full time

    void clear() {
        std::lock_guard<std::mutex> l(lock);
        sleeps.clear();
        desktop_calls.clear();
        boxes.clear();
        menus_at_box.clear();
        real_time = false;
    }
};

Record& record();
rvtest::FakeDesktop& desktop();
const std::filesystem::path& course();

// What the launcher wrote on standard error while it read korva.ini at start.
const std::string& settings_warnings();

// Grayed states of top-level menus 1 to 5 (message thread).
std::vector<bool> menu_states();

// Chooses item `index` (1-based, the title is 0) of top-level menu `menu`
// as the user would and waits for its routine to end.
void choose(int menu, int index);

// The label, flags and id of item `index` of menu `menu` (0: the title).
rv::plat::MenuItem item(int menu, int index);

// The title screen as start-up painted it.
const rv::plat::Snapshot& title_screen();
// The graphics window's client area as the window system shows it now.
rv::plat::Snapshot screen();

}  // namespace launcher_test
