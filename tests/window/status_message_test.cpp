// The status bar's message field: what shows after each show and withdraw.
#include "runtime/window/status_message.h"

#include <string>
#include <vector>

#include "tests/window/runtime_fixture.h"

namespace {

using rv::StatusLock;

struct Step {
    char op;  // 's' show, 'w' withdraw
    const char* text;
    StatusLock lock;
    const char* shown;      // expected afterwards
    const char* set_aside;  // expected afterwards
    bool locked;            // expected afterwards
};

TEST(StatusMessages, StackAndLockSequence) {
    constexpr auto keep = StatusLock::keep, set = StatusLock::set, clear = StatusLock::clear;
    // A mouse wait, a keyboard read that locks its message in front, a second
    // mouse wait's message arriving while locked and ending while the read
    // still waits, then the read ending.
    const std::vector<Step> steps = {
        {'s', "Mouse input pending in A", keep, "Mouse input pending in A", "", false},
        {'s', "Input pending in B", set, "Input pending in B", "Mouse input pending in A", true},
        {'s', "Mouse input pending in C", keep, "Input pending in B", "Mouse input pending in C", true},
        {'w', nullptr, keep, "Input pending in B", "", true},
        {'w', nullptr, clear, "", "", false},
        // A second show with the lock clear drops the older set-aside message.
        {'s', "one", keep, "one", "", false},
        {'s', "two", keep, "two", "one", false},
        {'s', "three", keep, "three", "two", false},
        {'w', nullptr, keep, "two", "", false},
        // Pasted input shown while a read waits goes beneath its message and
        // comes up when the read ends.
        {'s', "Input pending in D", set, "Input pending in D", "two", true},
        {'s', "Paste input pending", keep, "Input pending in D", "Paste input pending", true},
        {'w', nullptr, clear, "Paste input pending", "", false},
        {'w', nullptr, keep, "", "", false},
    };
    rv::StatusMessages m;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.op == 's')
            m.show(s.text, s.lock);
        else
            m.withdraw(s.lock);
        EXPECT_EQ(m.shown, s.shown) << "step " << i;
        EXPECT_EQ(m.set_aside, s.set_aside) << "step " << i;
        EXPECT_EQ(m.locked, s.locked) << "step " << i;
    }
}

TEST(StatusMessages, EveryChangeReachesTheBar) {
    auto bar = [] {
        std::string text;
        rvtest::on_ui([&] { text = rv::plat::status_bar_texts(rv::G().frame).right; });
        return text;
    };
    rv::status_message_show("Paste input pending");
    EXPECT_EQ(bar(), "Paste input pending");
    rv::status_message_show("Input pending in X", rv::StatusLock::set);
    EXPECT_EQ(bar(), "Input pending in X");
    // A mouse wait's message while the read waits stays beneath it.
    rv::status_message_show("Mouse input pending in Y");
    EXPECT_EQ(bar(), "Input pending in X");
    rv::status_message_withdraw();
    EXPECT_EQ(bar(), "Input pending in X");
    rv::status_message_withdraw(rv::StatusLock::clear);
    EXPECT_EQ(bar(), "");
}

}  // namespace
