// The status bar's message field: what shows after each show and withdraw.
#include <string>
#include <vector>

#include "runtime/window/status_message.h"
#include "tests/window/runtime_fixture.h"

namespace {

struct Step {
    char op;  // 's' show, 'w' withdraw
    const char* text;
    bool lock;
    const char* shown;      // expected afterwards
    const char* set_aside;  // expected afterwards
};

TEST(StatusMessages, StackAndLockSequence) {
    // A mouse wait, a keyboard read that locks its message in front, a mouse
    // message arriving while locked, the read ending, the mouse wait ending.
    const std::vector<Step> steps = {
        {'s', "Mouse input pending in A", false, "Mouse input pending in A", ""},
        {'s', "Input pending in B", true, "Input pending in B", "Mouse input pending in A"},
        {'s', "Mouse input pending in C", false, "Input pending in B", "Mouse input pending in C"},
        {'w', nullptr, false, "Mouse input pending in C", ""},
        {'w', nullptr, false, "", ""},
        // A second show with the lock clear drops the older set-aside message.
        {'s', "one", false, "one", ""},
        {'s', "two", false, "two", "one"},
        {'s', "three", false, "three", "two"},
        {'w', nullptr, false, "two", ""},
        // Withdrawing with the lock set only drops the set-aside message.
        {'s', "four", true, "four", "two"},
        {'w', nullptr, true, "four", ""},
        {'w', nullptr, false, "", ""},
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
        EXPECT_EQ(m.locked, s.lock) << "step " << i;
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
    rv::status_message_show("Input pending in X", true);
    EXPECT_EQ(bar(), "Input pending in X");
    rv::status_message_withdraw();
    EXPECT_EQ(bar(), "Paste input pending");
    rv::status_message_withdraw();
    EXPECT_EQ(bar(), "");
}

}  // namespace
