// Dialogs running on the offscreen display. The tests run on the message
// thread; what the user does is queued before the dialog is shown and runs
// inside its modal loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <ravendel/dialog.h>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/platform/dialog_window.h"
#include "runtime/platform/platform.h"

using namespace rv::dlg;
namespace plat = rv::plat;

namespace {

// Owns one DialogRecord per test: value-initialises it, loads the template with that id and
// uninitialises it when the scope ends, so an expectation that fails midway still releases the
// dialog. The constructor uses EXPECT, not ASSERT, so a missing template is reported without
// stopping the test.
struct Dlg {
    DialogRecord d{};
    explicit Dlg(int32_t id) { EXPECT_TRUE(dlg_init(id, d)); }
    ~Dlg() { dlg_uninit(d); }
    // Platform handle of the record's window, from handle_of; the tests only use it while the
    // dialog is displayed.
    plat::DialogHandle h() const { return handle_of(d); }
};

// Queues a step that runs inside the next dialog's loop with its record.
void then(Dlg& g, std::function<void(plat::DialogHandle)> step) {
    // The step captures the Dlg by reference, so the Dlg must outlive the step. Because the test
    // calls DLGMODAL right after queuing, the step first runs inside that dialog's modal loop.
    plat::post_to_message_thread([&g, step] {
        // A step that is still queued after its dialog closed finds window zero and does nothing;
        // TearDown's process_events drains such steps this way.
        if (g.d.window) step(g.h());
    });
}

int32_t logical_of(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    // 12345 is never a logical value, so a failed read shows up both as the failed EXPECT and as
    // an unexpected value. The index goes by pointer because the getter takes it that way; the
    // failure message names the control id.
    int32_t v = 12345;
    EXPECT_TRUE(dlg_get_logical(d, id, v, &index)) << id;
    return v;
}

int32_t int_of(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    int32_t v = 12345;
    EXPECT_TRUE(dlg_get_int(d, id, v, &index)) << id;
    return v;
}

// len tells the getter the buffer size; trim_right limits the result to the same 256 bytes.
std::string text_of(DialogRecord& d, int32_t id, int32_t index = INDEX_DEFAULT) {
    char buf[256];
    int32_t len = 256;
    EXPECT_TRUE(dlg_get_text(d, id, buf, len, &index)) << id;
    return trim_right(buf, 256);
}

// Fixture shared by every dialog test; its TearDown checks that no test leaves a dialog registered
// as current or as the running modal one.
class Running : public ::testing::Test {
protected:
    void TearDown() override {
        // Steps of a dialog that ended early must not reach the next test.
        plat::process_events();
        EXPECT_EQ(current_dialog, nullptr);
        EXPECT_EQ(running_modal_dialog, nullptr);
    }
};

using PrintChooser = Running;

}  // namespace

// Template 102 has the radio buttons 1000 to 1015 in one group, and 1015 checked when it opens. A
// logical reads -1 for checked and 0 for clear.
TEST_F(PrintChooser, OkWithoutActionKeepsTheFirstButton) {
    Dlg g(102);
    then(g, [](plat::DialogHandle h) {
        EXPECT_EQ(plat::dialog_title(h), "KORVA I");
        EXPECT_TRUE(plat::dialog_visible(h));
        EXPECT_EQ(plat::ctl_check(h, 1015), 1);
        plat::dlg_test_click(h, 1);
    });
    // The result is the id of the button that closed the dialog; after closing, the record no
    // longer holds a window.
    EXPECT_EQ(DLGMODAL(g.d), 1);
    EXPECT_EQ(g.d.window, 0);
    EXPECT_EQ(logical_of(g.d, 1015), -1);
    // Values read after closing come from the record, which now holds the group as it was on
    // screen: only 1015 set.
    for (int32_t id = 1000; id <= 1014; ++id) EXPECT_EQ(logical_of(g.d, id), 0) << id;
}

TEST_F(PrintChooser, ChosenButtonIsReadAfterClosing) {
    Dlg g(102);
    then(g, [](plat::DialogHandle h) {
        plat::dlg_test_click(h, 1002);
        // Clicking 1002 clears 1015 on screen before OK is clicked, so the record ends with 1002
        // at -1 and 1015 at 0.
        EXPECT_EQ(plat::ctl_check(h, 1015), 0);  // the group is exclusive on screen
        plat::dlg_test_click(h, 1);
    });
    EXPECT_EQ(DLGMODAL(g.d), 1);
    EXPECT_EQ(logical_of(g.d, 1002), -1);
    EXPECT_EQ(logical_of(g.d, 1015), 0);
}

// Escape, the close box and Cancel (id 2) must each end the dialog with 2, both as DLGMODAL's
// result and in return_value.
TEST_F(PrintChooser, EscapeCloseBoxAndCancelGiveTwo) {
    struct Case {
        const char* what;
        std::function<void(plat::DialogHandle)> act;
    } cases[] = {
        {"escape", [](plat::DialogHandle h) { plat::dlg_test_key(h, plat::DlgKey::Escape); }},
        {"close box", [](plat::DialogHandle h) { plat::dlg_test_close(h); }},
        {"cancel", [](plat::DialogHandle h) { plat::dlg_test_click(h, 2); }},
    };
    for (auto& c : cases) {
        // A fresh Dlg per case, so each case's dialog is uninitialised before the next one opens.
        Dlg g(102);
        then(g, c.act);
        EXPECT_EQ(DLGMODAL(g.d), 2) << c.what;
        EXPECT_EQ(g.d.return_value, 2);
    }
}

TEST_F(PrintChooser, EnterPressesTheDefaultButton) {
    Dlg g(102);
    then(g, [](plat::DialogHandle h) {
        // The radio buttons are no tab stops: the first one is OK.
        EXPECT_EQ(plat::dlg_test_focus_id(h), 1);
        plat::dlg_test_key(h, plat::DlgKey::Enter);
    });
    EXPECT_EQ(DLGMODAL(g.d), 1);
}

// Clicking a radio button gives it focus, so the following keys start from 1015.
TEST_F(PrintChooser, TabMovesBetweenTabStopsAndArrowsWithinTheGroup) {
    Dlg g(102);
    std::vector<int> seen;
    then(g, [&](plat::DialogHandle h) {
        plat::dlg_test_click(h, 1015);
        seen.push_back(plat::dlg_test_focus_id(h));
        plat::dlg_test_key(h, plat::DlgKey::Down);
        seen.push_back(plat::dlg_test_focus_id(h));
        plat::dlg_test_key(h, plat::DlgKey::Tab);
        seen.push_back(plat::dlg_test_focus_id(h));
        plat::dlg_test_key(h, plat::DlgKey::Tab);
        seen.push_back(plat::dlg_test_focus_id(h));
        plat::dlg_test_key(h, plat::DlgKey::Escape);
    });
    // Escape ends the dialog with 2, yet the check that Down set on 1000 is still in the record
    // afterwards.
    EXPECT_EQ(DLGMODAL(g.d), 2);
    // Down moves to the next radio button and checks it; Tab leaves the group.
    EXPECT_EQ(seen, (std::vector<int>{1015, 1000, 1, 2}));
    EXPECT_EQ(logical_of(g.d, 1000), -1);
}

// The client area and the OK button are read on screen and compared with the template's sizes in
// dialog units.
TEST_F(PrintChooser, DialogUnitsFollowTheDialogFont) {
    Dlg g(102);
    plat::Rect client, ok;
    then(g, [&](plat::DialogHandle h) {
        client = plat::dialog_client_size(h);
        ok = plat::dlg_test_geometry(h, 1);
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    // 163 x 222 units; OK at (95, 196), 50 x 14.
    // MS Sans Serif 8 pt gives base units of 6 x 13 pixels.
    EXPECT_EQ(client.w, 163 * 6 / 4);
    // Integer division truncates: the width is 163 * 6 / 4 = 978 / 4 = 244, the height 222 * 13 /
    // 8 = 2886 / 8 = 360, and OK becomes 75 x 22.
    EXPECT_EQ(client.h, 222 * 13 / 8);
    EXPECT_EQ(ok.w, 50 * 6 / 4);
    EXPECT_EQ(ok.h, 14 * 13 / 8);
    EXPECT_GT(client.w, 163);
    EXPECT_GT(client.h, 222);
    // Positions are checked as fractions of the client size with 2% tolerance, since rounding
    // makes exact pixel positions less predictable than sizes.
    EXPECT_NEAR(static_cast<double>(ok.x) / client.w, 95.0 / 163, 0.02);
    EXPECT_NEAR(static_cast<double>(ok.y) / client.h, 196.0 / 222, 0.02);
}

// Template 183: text set into edit 1007 before the dialog shows must appear on screen and be read
// back after closing.
TEST_F(Running, CitationEditShowsTextSetBeforeShowing) {
    Dlg g(183);
    const char* line = "Autor, A. Curso. 2026.";
    int32_t id = 1007, len = static_cast<int32_t>(std::strlen(line));
    ASSERT_TRUE(dlg_set_text(g.d, id, line, len));
    then(g, [&](plat::DialogHandle h) {
        EXPECT_EQ(plat::ctl_text(h, 1007), line);
        // A selection end of 0 means the shown text starts with nothing selected.
        EXPECT_EQ(plat::ctl_get(h, 1007, plat::CtlProp::SelEnd), 0);
        EXPECT_EQ(plat::ctl_text(h, 1008), "");
        plat::dlg_test_key(h, plat::DlgKey::Enter);  // focus on the OK button (id 2)
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    EXPECT_EQ(text_of(g.d, 1007), line);
}

// A read made while the dialog is displayed takes the control's current state from the window, so
// the click on 1005 is seen before the dialog closes.
TEST_F(Running, ReadsWhileDisplayedPullFromTheWindow) {
    Dlg g(102);
    int32_t during = 0;
    then(g, [&](plat::DialogHandle h) {
        plat::dlg_test_click(h, 1005);
        during = logical_of(g.d, 1005);
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    EXPECT_EQ(during, -1);
}

namespace {
// The callbacks are captureless lambdas, so they reach the test's log through the file-level
// pointer g_log; each test points it at a local log and clears it at the end.
struct CallbackLog {
    std::vector<std::pair<int, int>> calls;  // (control id, reason)
    std::string shown_during;
};
CallbackLog* g_log = nullptr;
}  // namespace

// Registering a callback on button 2 stops its click from closing the dialog; the dialog ends only
// through DLGEXIT.
TEST_F(Running, SetFromACallbackIsPushedAfterItReturns) {
    Dlg g(183);
    CallbackLog log;
    g_log = &log;
    int32_t ok = 2;
    // Replaces the OK button's close routine.
    ASSERT_TRUE(dlg_set_callback(g.d, ok, [](DialogRecord& d, const int32_t& id, const int32_t& reason) {
        g_log->calls.emplace_back(id, reason);
        int32_t edit = 1007;
        // Inside a callback the new text is held back, so the edit still shows its old, empty text
        // during the call.
        EXPECT_TRUE(dlg_set_text(d, edit, "from callback", 13));
        g_log->shown_during = plat::ctl_text(handle_of(d), 1007);
    }));
    std::string shown_after, shown_direct;
    then(g, [&](plat::DialogHandle h) {
        plat::dlg_test_click(h, 2);
        // Once the callback has returned, the held-back text has reached the edit.
        shown_after = plat::ctl_text(h, 1007);
        // From outside any callback the push is at once.
        int32_t edit = 1008;
        ASSERT_TRUE(dlg_set_text(g.d, edit, "direct", 6));
        shown_direct = plat::ctl_text(h, 1008);
        DLGEXIT(g.d);
    });
    // DLGEXIT did not set a return value, so the result is the record's initial one, 1, not the id
    // of any clicked button.
    EXPECT_EQ(DLGMODAL(g.d), 1);  // closed by DLGEXIT with the initial return value
    EXPECT_EQ(log.shown_during, "");
    EXPECT_EQ(shown_after, "from callback");
    EXPECT_EQ(shown_direct, "direct");
    EXPECT_EQ(log.calls, (std::vector<std::pair<int, int>>{{2, INDEX_CLICKED}}));
    g_log = nullptr;
}

// Template 320: setting values while the dialog is displayed must not trigger the callbacks
// registered for those controls, while the user's own typing must.
TEST_F(Running, RuntimePushesNeverReachCallbacks) {
    Dlg g(320);
    CallbackLog log;
    g_log = &log;
    auto record = [](DialogRecord&, const int32_t& id, const int32_t& reason) {
        g_log->calls.emplace_back(id, reason);
    };
    int32_t edit = 507, list = 509, scroll = 508, tab = 515, combo = 510, changed = INDEX_CHANGED;
    // The edit's callback is registered only for INDEX_CHANGED; the index pointer chooses the
    // reason it answers.
    ASSERT_TRUE(dlg_set_callback(g.d, edit, record, &changed));
    ASSERT_TRUE(dlg_set_callback(g.d, list, record));
    ASSERT_TRUE(dlg_set_callback(g.d, scroll, record));
    ASSERT_TRUE(dlg_set_callback(g.d, tab, record));
    ASSERT_TRUE(dlg_set_callback(g.d, combo, record));
    int32_t dialog = 320;
    // A callback on the dialog's own id receives the dialog-wide reasons: INDEX_INIT when shown
    // and INDEX_DESTROY when closed.
    ASSERT_TRUE(dlg_set_callback(g.d, dialog, record));
    int32_t one = 1, two = 2;
    // Before showing, an int set on the tab control with the default index gives its tab count,
    // and a text set with index one names tab 1.
    ASSERT_TRUE(dlg_set_int(g.d, tab, one));  // one tab
    ASSERT_TRUE(dlg_set_text(g.d, tab, "First", 5, &one));
    then(g, [&](plat::DialogHandle h) {
        ASSERT_TRUE(dlg_set_text(g.d, edit, "pushed", 6));
        ASSERT_TRUE(dlg_set_int(g.d, list, one, &one));
        ASSERT_TRUE(dlg_set_int(g.d, scroll, 40));
        ASSERT_TRUE(dlg_set_int(g.d, tab, two, nullptr));  // a second tab
        ASSERT_TRUE(dlg_set_text(g.d, tab, "Second", 6, &two));
        int32_t state = INDEX_STATE;
        // With INDEX_STATE the int chooses the current tab, counted from 1; the screen counts from
        // 0, so tab 2 shows as Current 1.
        ASSERT_TRUE(dlg_set_int(g.d, tab, two, &state));
        ASSERT_TRUE(dlg_set_text(g.d, combo, "typed", 5));
        EXPECT_EQ(plat::ctl_text(h, 507), "pushed");
        EXPECT_EQ(plat::ctl_get(h, 508, plat::CtlProp::Pos), 40);
        EXPECT_EQ(plat::ctl_get(h, 515, plat::CtlProp::Current), 1);
        EXPECT_EQ(plat::ctl_item_text(h, 515, 0), "First");
        EXPECT_EQ(plat::ctl_item_text(h, 515, 1), "Second");
        EXPECT_EQ(plat::ctl_text(h, 510), "typed");
        // After all the pushes above, the log holds only the INIT call.
        EXPECT_EQ(g_log->calls, (std::vector<std::pair<int, int>>{{320, INDEX_INIT}}));
        // The user's own typing does reach the edit's callback.
        plat::dlg_test_type(h, 507, "!");
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    // The typed "!" adds the CHANGED call, and closing adds DESTROY.
    std::vector<std::pair<int, int>> want = {{320, INDEX_INIT}, {507, INDEX_CHANGED}, {320, INDEX_DESTROY}};
    EXPECT_EQ(log.calls, want);
    // The pushed text left the caret at position 0, so the typed character lands in front of it.
    EXPECT_EQ(text_of(g.d, 507), "!pushed");  // the caret was placed at 0
    g_log = nullptr;
}

// Template 320 loads list items from its initialisation resource: two in list 509 and one ("One")
// in combo 510.
TEST_F(Running, ListItemsFromTheInitialisationResource) {
    Dlg g(320);
    then(g, [&](plat::DialogHandle h) {
        EXPECT_EQ(plat::ctl_get(h, 509, plat::CtlProp::Count), 2);
        EXPECT_EQ(plat::ctl_item_text(h, 509, 1), "Beta");
        EXPECT_EQ(plat::ctl_get(h, 510, plat::CtlProp::Count), 1);
        // The screen counts items from 0, so choosing item 1 picks "Beta"; the runtime reports it
        // as item 2.
        plat::dlg_test_choose(h, 509, 1);
        plat::dlg_test_click(h, 1);
    });
    EXPECT_EQ(DLGMODAL(g.d), 1);
    EXPECT_EQ(int_of(g.d, 509), 2);
    // Index 2 reads the text of item 2; the default index reads the selected item's text.
    EXPECT_EQ(text_of(g.d, 509, 2), "Beta");
    EXPECT_EQ(text_of(g.d, 509), "Beta");  // the selected item's text
    // For a list, index 1 reads selection slot 1, which holds the chosen item number, 2.
    EXPECT_EQ(int_of(g.d, 509, 1), 2);     // selection slot 1
    EXPECT_EQ(text_of(g.d, 510, 1), "One");
}

// The scroll bar gets a minimum of 0, a small step of 5 and position 50; its maximum and page come
// from the template.
TEST_F(Running, ScrollingMovesByTheStepsAndTopStopsAtOne) {
    Dlg g(320);
    int32_t scroll = 508, min = INDEX_RANGE_MIN, small = INDEX_SMALL_STEP;
    ASSERT_TRUE(dlg_set_int(g.d, scroll, 0, &min));
    ASSERT_TRUE(dlg_set_int(g.d, scroll, 5, &small));
    ASSERT_TRUE(dlg_set_int(g.d, scroll, 50));
    std::vector<int> positions;
    then(g, [&](plat::DialogHandle h) {
        // Traced: 50 + 5 = 55, 55 - 10 = 45, Top gives 1, a line up from 1 clamps at the minimum
        // 0, Bottom gives 91, and a further line down stays at 91.
        for (int code : {plat::kScrollLineDown, plat::kScrollPageUp, plat::kScrollTop, plat::kScrollLineUp,
                         plat::kScrollBottom, plat::kScrollLineDown}) {
            plat::dlg_test_scroll(h, 508, code);
            // After each move, the value the runtime reports must equal the bar's position on
            // screen.
            positions.push_back(int_of(g.d, 508));
            EXPECT_EQ(plat::ctl_get(h, 508, plat::CtlProp::Pos), positions.back());
        }
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    // A page of 10 keeps the bar's position at or below 100 - 9.
    EXPECT_EQ(positions, (std::vector<int>{55, 45, 1, 0, 91, 91}));
}

// Template 320: one value set before showing for each kind of control, checked on screen, then
// changed by the user and read back after closing.
TEST_F(Running, EveryKindIsWrittenAndReadBack) {
    Dlg g(320);
    int32_t add = INDEX_ADD_ITEM, state = INDEX_STATE, max = INDEX_RANGE_MAX, one = 1, three = 3;
    int32_t check = 504, r2 = 506, multi = 516, drop = 511, spin = 512, slider = 513, progress = 514, label = 501;
    // The text ends up stored with its ampersand; the shown text drops it, while button 503 shows
    // "&Push" with its ampersand.
    ASSERT_TRUE(dlg_set_text(g.d, label, "New &label", 10));
    ASSERT_TRUE(dlg_set_logical(g.d, check, 0));
    // Setting radio button 506 leaves 505 clear on screen.
    ASSERT_TRUE(dlg_set_logical(g.d, r2, -1));
    for (const char* t : {"red", "green", "blue"}) {
        // With INDEX_ADD_ITEM each text is appended as a new item, giving red, green and blue in
        // both lists, numbered 1 to 3.
        ASSERT_TRUE(dlg_set_text(g.d, multi, t, static_cast<int32_t>(std::strlen(t)), &add));
        ASSERT_TRUE(dlg_set_text(g.d, drop, t, static_cast<int32_t>(std::strlen(t)), &add));
    }
    ASSERT_TRUE(dlg_set_int(g.d, multi, 1, &one));
    int32_t two = 2;
    // For the multi-select list the index is a selection slot: slot 1 holds item 1 and slot 2 item
    // 3, which the screen shows as the 0-based items {0, 2}.
    ASSERT_TRUE(dlg_set_int(g.d, multi, 3, &two));
    // With the default index, text chooses the drop list's item by its text, so "green" becomes
    // screen item 1.
    ASSERT_TRUE(dlg_set_text(g.d, drop, "green", 5));
    ASSERT_TRUE(dlg_set_int(g.d, spin, 7));
    ASSERT_TRUE(dlg_set_int(g.d, slider, 30));
    ASSERT_TRUE(dlg_set_int(g.d, progress, 60));
    // INDEX_RANGE_MAX sets the progress bar's maximum; its position of 60 stays as set.
    ASSERT_TRUE(dlg_set_int(g.d, progress, 200, &max));
    then(g, [&](plat::DialogHandle h) {
        EXPECT_EQ(plat::ctl_text(h, 501), "New &label");
        EXPECT_EQ(plat::dlg_test_shown_text(h, 501), "New label");
        EXPECT_EQ(plat::dlg_test_shown_text(h, 503), "&Push");
        EXPECT_EQ(plat::ctl_check(h, 504), 0);
        EXPECT_EQ(plat::ctl_check(h, 505), 0);
        EXPECT_EQ(plat::ctl_check(h, 506), 1);
        EXPECT_EQ(plat::ctl_selected(h, 516), (std::vector<int>{0, 2}));
        EXPECT_EQ(plat::ctl_get(h, 511, plat::CtlProp::Current), 1);
        EXPECT_EQ(plat::ctl_get(h, 512, plat::CtlProp::Pos), 7);
        EXPECT_EQ(plat::ctl_get(h, 513, plat::CtlProp::Pos), 30);
        EXPECT_EQ(plat::ctl_get(h, 514, plat::CtlProp::Pos), 60);
        EXPECT_EQ(plat::ctl_get(h, 514, plat::CtlProp::Max), 200);
        // The user changes some.
        plat::dlg_test_click(h, 504);
        // Choosing screen item 1 (green) adds it to the selection, so slots 1 to 3 then hold items
        // 1, 2 and 3.
        plat::dlg_test_choose(h, 516, 1);
        plat::dlg_test_choose(h, 511, 2);
        plat::dlg_test_type(h, 510, "abc");
        plat::dlg_test_scroll(h, 512, plat::kScrollLineDown);
        plat::dlg_test_click(h, 1);
    });
    EXPECT_EQ(DLGMODAL(g.d), 1);
    EXPECT_EQ(logical_of(g.d, 504), -1);
    EXPECT_EQ(int_of(g.d, 516, 1), 1);
    EXPECT_EQ(int_of(g.d, 516, 2), 2);
    EXPECT_EQ(int_of(g.d, 516, 3), 3);
    // Screen item 2 is item 3, "blue", which INDEX_STATE reads back.
    EXPECT_EQ(int_of(g.d, 511, state), 3);
    EXPECT_EQ(text_of(g.d, 511), "blue");
    EXPECT_EQ(text_of(g.d, 510), "abc");
    // One line down from 7 moves the spin control to 8.
    EXPECT_EQ(int_of(g.d, 512), 8);
    (void)three;
}

// "Two" is added before showing, so it comes before "One", which the initialisation resource
// supplies.
TEST_F(Running, ComboSelectionCallbackSeesTheChosenItemsText) {
    Dlg g(320);
    // Static, because the callback is a captureless lambda that cannot reach locals.
    static std::string seen;
    int32_t combo = 510, add = INDEX_ADD_ITEM;
    ASSERT_TRUE(dlg_set_text(g.d, combo, "Two", 3, &add));
    ASSERT_TRUE(dlg_set_callback(g.d, combo, [](DialogRecord& d, const int32_t& id, const int32_t&) {
        char buf[32];
        int32_t len = 32;
        dlg_get_text(d, id, buf, len);
        seen = trim_right(buf, 32);
        // While the selection callback runs the flag reads 0; once the choice has been handled it
        // reads -1.
        EXPECT_EQ(d.combo_text_from_edit, 0);
    }));
    then(g, [&](plat::DialogHandle h) {
        // "Two" first; "One" came from the initialisation resource.
        plat::dlg_test_choose(h, 510, 0);
        // The callback's copy of the text, "Two", shows that the chosen item's text is what the
        // read returns.
        EXPECT_EQ(g.d.combo_text_from_edit, -1);
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    EXPECT_EQ(seen, "Two");
}

// Dialog 321 is shown as the page of tab 2 and must appear only while that tab is current.
TEST_F(Running, TabPagesAreShownForTheCurrentTab) {
    Dlg g(320);
    Dlg page(321);
    int32_t tab = 515, one = 1, two = 2;
    ASSERT_TRUE(dlg_set_int(g.d, tab, 2));  // two tabs
    ASSERT_TRUE(dlg_set_text(g.d, tab, "One", 3, &one));
    ASSERT_TRUE(dlg_set_text(g.d, tab, "Two", 3, &two));
    ASSERT_TRUE(dlg_set_int(g.d, tab, 321, &two));  // tab 2 shows dialog 321
    // Static so the captureless callbacks can append to it; cleared because a static keeps its
    // content between runs.
    static std::vector<int> reasons;
    reasons.clear();
    ASSERT_TRUE(
        dlg_set_callback(g.d, tab, [](DialogRecord&, const int32_t&, const int32_t& r) { reasons.push_back(r); }));
    int32_t changing = INDEX_SEL_CHANGING;
    // A second callback on the same control, registered for INDEX_SEL_CHANGING alone; the first
    // one, without an index, receives INDEX_SEL_CHANGE.
    ASSERT_TRUE(dlg_set_callback(
        g.d, tab, [](DialogRecord&, const int32_t&, const int32_t& r) { reasons.push_back(r); }, &changing));
    bool shown_before = true, shown_after = false, hidden_again = false;
    int32_t current = 0;
    then(g, [&](plat::DialogHandle h) {
        // Window of the tab control, used as the owner of the modeless page.
        intptr_t owner = dlg_control_window(g.d, tab);
        ASSERT_NE(owner, 0);
        EXPECT_EQ(plat::ctl_item_text(h, 515, 0), "One");
        EXPECT_EQ(plat::ctl_item_text(h, 515, 1), "Two");
        int32_t hide = 0;
        // hide = 0 shows the page hidden at first; choosing tab 2 then makes it visible.
        ASSERT_TRUE(DLGMODELESS(page.d, &hide, &owner));
        shown_before = plat::dialog_visible(page.h());
        plat::dlg_test_choose(h, 515, 1);
        shown_after = plat::dialog_visible(page.h());
        // Tabs read back counting from 1, so screen tab 1 gives 2.
        current = int_of(g.d, tab, INDEX_STATE);
        plat::dlg_test_choose(h, 515, 0);
        hidden_again = !plat::dialog_visible(page.h());
        plat::dlg_test_click(h, 2);
    });
    EXPECT_EQ(DLGMODAL(g.d), 2);
    EXPECT_FALSE(shown_before);
    EXPECT_TRUE(shown_after);
    EXPECT_EQ(current, 2);
    EXPECT_TRUE(hidden_again);
    // Each change of tab produces INDEX_SEL_CHANGING followed by INDEX_SEL_CHANGE.
    EXPECT_EQ(reasons, (std::vector<int>{INDEX_SEL_CHANGING, INDEX_SEL_CHANGE, INDEX_SEL_CHANGING, INDEX_SEL_CHANGE}));
    // The page's window is gone once its host closes, although the page itself was never exited.
    EXPECT_EQ(page.d.window, 0);  // destroyed with its host
}

// Clicking 1003 in the outer dialog runs a modal inner dialog (313) from a callback; afterwards
// the outer dialog must be the running modal one again.
TEST_F(Running, NestedModalDialogRestoresTheOuterOne) {
    Dlg outer(102);
    // Statics, because the callback is a captureless lambda.
    static Dlg* inner = nullptr;
    Dlg in(313);
    inner = &in;
    static int32_t inner_result = 0;
    static DialogRecord* running_inside = nullptr;
    int32_t aula = 1003;
    ASSERT_TRUE(dlg_set_callback(outer.d, aula, [](DialogRecord&, const int32_t&, const int32_t&) {
        // Queued before the inner DLGMODAL starts, so this step runs inside the inner dialog's
        // loop and ends it with Escape, result 2.
        plat::post_to_message_thread([] {
            running_inside = running_modal_dialog;
            // The inner dialog has no host, although it runs while the outer dialog is displayed.
            EXPECT_EQ(plat::dialog_host(inner->h()), nullptr);
            plat::dlg_test_key(inner->h(), plat::DlgKey::Escape);
        });
        inner_result = DLGMODAL(inner->d);
    }));
    DialogRecord* running_after = nullptr;
    then(outer, [&](plat::DialogHandle h) {
        plat::dlg_test_click(h, 1003);
        // Read after the click returns: the nested loop has ended, and the outer record must be
        // the running modal dialog again.
        running_after = running_modal_dialog;
        plat::dlg_test_click(h, 1);
    });
    EXPECT_EQ(DLGMODAL(outer.d), 1);
    EXPECT_EQ(inner_result, 2);
    EXPECT_EQ(running_inside, &in.d);
    EXPECT_EQ(running_after, &outer.d);
    EXPECT_EQ(logical_of(outer.d, 1003), -1);
    inner = nullptr;
}

// Template 313 shown modeless: it stays usable from the test's own code until DLGEXIT destroys it.
TEST_F(Running, ModelessDialogLivesUntilExit) {
    Dlg g(313);
    static int destroyed = 0;
    // Reset each time, because a static keeps its value from earlier runs.
    destroyed = 0;
    int32_t dialog = 313;
    ASSERT_TRUE(dlg_set_callback(g.d, dialog, [](DialogRecord&, const int32_t&, const int32_t& r) {
        if (r == INDEX_DESTROY) ++destroyed;
    }));
    ASSERT_TRUE(DLGMODELESS(g.d));
    ASSERT_NE(g.d.window, 0);
    EXPECT_TRUE(plat::dialog_visible(g.h()));
    // A second DLGMODELESS on a record already displayed fails.
    EXPECT_FALSE(DLGMODELESS(g.d));  // already displayed
    EXPECT_EQ(plat::ctl_text(g.h(), 101), "abc");
    int32_t edit = 101;
    ASSERT_TRUE(dlg_set_text(g.d, edit, "", 0));
    plat::dlg_test_type(g.h(), 101, "def");
    // While the dialog is displayed the read takes the typed text from the window.
    EXPECT_EQ(text_of(g.d, 101), "def");
    int32_t msg = 1;
    // dlg_is_dialog_message answers true while this record is set as the active modeless dialog,
    // and false once DLGEXIT has cleared it.
    active_modeless_dialog = &g.d;
    EXPECT_TRUE(dlg_is_dialog_message(&msg));
    dlg_set_title(g.d, "Renamed", 7);
    EXPECT_EQ(plat::dialog_title(g.h()), "Renamed");
    int32_t text_len = 0x000E;
    // The call returns 3 while "def" is shown; once the window is gone the same call returns 0.
    EXPECT_EQ(dlg_send_ctrl_message(g.d, edit, text_len, 0, 0), 3);
    plat::dlg_test_type(g.h(), 101, "g");
    DLGEXIT(g.d);
    EXPECT_EQ(g.d.window, 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(active_modeless_dialog, nullptr);
    EXPECT_FALSE(dlg_is_dialog_message(&msg));
    // The "g" typed just before DLGEXIT is in the record, so the text is read from the window when
    // it is destroyed.
    EXPECT_EQ(text_of(g.d, 101), "defg");  // pulled when destroyed
    EXPECT_EQ(dlg_send_ctrl_message(g.d, edit, text_len, 0, 0), 0);
}

// Template 340 is refused by both ways of showing it, and no window is created.
TEST_F(Running, ActiveXDialogsAreRefusedWithAWarning) {
    Dlg g(340);
    EXPECT_EQ(DLGMODAL(g.d), -1);
    EXPECT_EQ(g.d.window, 0);
    EXPECT_FALSE(DLGMODELESS(g.d));
}

// Template 4711 does not load; the record stays empty, showing it fails both ways, and DLGEXIT on
// it is simply called without any expectation.
TEST_F(Running, UninitialisedOrMissingDialogsFail) {
    DialogRecord d{};
    EXPECT_FALSE(dlg_init(4711, d));
    EXPECT_EQ(DLGMODAL(d), -1);
    EXPECT_FALSE(DLGMODELESS(d));
    DLGEXIT(d);
}

// InitGoogleTest runs first and takes its own flags out of argv before app_create sees them;
// without a display the run ends with 1.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!plat::app_create(argc, argv)) return 1;
    return RUN_ALL_TESTS();
}

// Template 315: Enter inside edit 802 adds a line break there, while Enter in edit 801 presses OK.
TEST_F(Running, EnterInAMultiLineEditBelongsToTheDialogUnlessItWantsIt) {
    Dlg g(315);
    then(g, [](plat::DialogHandle h) {
        plat::dlg_test_type(h, 802, "a");
        plat::dlg_test_key(h, plat::DlgKey::Enter);  // a new line in 802
        plat::dlg_test_type(h, 802, "b");
        plat::dlg_test_type(h, 801, "x");
        plat::dlg_test_key(h, plat::DlgKey::Enter);  // OK
    });
    EXPECT_EQ(DLGMODAL(g.d), 1);
    // The line break is stored as "\r\n".
    EXPECT_EQ(text_of(g.d, 802), "a\r\nb");
    // Traced: "a", "\r\n" and "b" make 4 characters, and INDEX_POSITION gives the caret after the
    // "b", also 4.
    EXPECT_EQ(int_of(g.d, 802), 4);  // line breaks count two characters
    EXPECT_EQ(int_of(g.d, 802, INDEX_POSITION), 4);
    EXPECT_EQ(text_of(g.d, 801), "x");
}

// Uninitialising a modeless dialog that is still displayed destroys its window: the record's
// window becomes 0 and the handle turns invalid.
TEST_F(Running, UninitialisingADisplayedDialogClosesItFirst) {
    DialogRecord d{};
    ASSERT_TRUE(dlg_init(313, d));
    ASSERT_TRUE(DLGMODELESS(d));
    plat::DialogHandle h = handle_of(d);
    EXPECT_EQ(dlg_uninit(d), 0);
    EXPECT_EQ(d.window, 0);
    EXPECT_FALSE(plat::dialog_is_valid(h));
    // Drains the events the destruction queued before TearDown checks the globals.
    plat::process_events();
}

// An INIT callback that sets a return value and exits ends the dialog before it is used, whether
// modal or modeless.
TEST_F(Running, DialogsEndedByTheirOwnInitialisation) {
    DlgCallback end_at_init = [](DialogRecord& d, const int32_t&, const int32_t& reason) {
        if (reason != INDEX_INIT) return;
        dlg_set_return(d, 7);
        DLGEXIT(d);
    };
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        Dlg g(313);
        int32_t dialog = 313;
        ASSERT_TRUE(dlg_set_callback(g.d, dialog, end_at_init));
        // The modal loop returns the 7 that the callback set; the modeless call still reports
        // success although the window is already gone.
        if (modal)
            EXPECT_EQ(DLGMODAL(g.d), 7);
        else
            EXPECT_TRUE(DLGMODELESS(g.d));
        EXPECT_EQ(g.d.window, 0);
        // The edit keeps the template's "abc", read back when the dialog ended.
        EXPECT_EQ(text_of(g.d, 101), "abc");
        plat::process_events();
    }
}

// Pressing Enter in a dialog with no default push button acts on the focused control, while in
// template 313 it presses OK.
TEST_F(Running, EnterWithoutADefaultButtonSendsTheDefaultCommand) {
    struct Case {
        const char* what;
        int32_t dialog;
        std::function<void(plat::DialogHandle)> before;
        int32_t result;
    } cases[] = {
        // The focus starts in the edit; Cancel comes next in the tab order.
        {"from the edit", 316, [](plat::DialogHandle) {}, 1},
        {"from a focused button", 316, [](plat::DialogHandle h) { plat::dlg_test_key(h, plat::DlgKey::Tab); }, 2},
        // Template 313 marks OK as its default push button.
        {"with a default button", 313, [](plat::DialogHandle) {}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dlg g(c.dialog);
        // Focus id before Enter, shown in the failure message.
        int focus = 0;
        then(g, [&](plat::DialogHandle h) {
            c.before(h);
            focus = plat::dlg_test_focus_id(h);
            plat::dlg_test_key(h, plat::DlgKey::Enter);
        });
        EXPECT_EQ(DLGMODAL(g.d), c.result) << "focus on " << focus;
    }
}

// A callback on a ranged control must read the position it has just moved to, and the screen must
// agree.
TEST_F(Running, RangedControlCallbacksReadTheNewPosition) {
    // Static for the captureless callback; cleared for each case.
    static std::vector<int> seen;
    struct Case {
        const char* what;
        int32_t id, start;
        std::vector<int> codes;
        std::vector<int> want;
    } cases[] = {
        {"slider", 513, 30, {plat::kScrollLineDown, plat::kScrollPageDown, plat::kScrollLineUp}, {31, 41, 40}},
        {"spin", 512, 7, {plat::kScrollLineDown, plat::kScrollLineDown, plat::kScrollLineUp}, {8, 9, 8}},
        {"scroll bar", 508, 20, {plat::kScrollPageDown, plat::kScrollLineUp}, {30, 29}},
    };
    // Traced: slider 30 gives 31, 41 and 40; spin 7 gives 8, 9 and 8; scroll bar 20 gives 30 and
    // 29.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Dlg g(320);
        seen.clear();
        dlg_set_int(g.d, c.id, c.start);
        dlg_set_callback(g.d, c.id, [](DialogRecord& d, const int32_t& id, const int32_t& reason) {
            EXPECT_EQ(reason, INDEX_CHANGED);
            int32_t v = -1;
            dlg_get_int(d, id, v);
            seen.push_back(v);
        });
        std::vector<int> shown;
        then(g, [&](plat::DialogHandle h) {
            for (int code : c.codes) {
                plat::dlg_test_scroll(h, c.id, code);
                shown.push_back(plat::ctl_get(h, c.id, plat::CtlProp::Pos));
            }
            plat::dlg_test_click(h, 2);
        });
        DLGMODAL(g.d);
        // Values read inside the callbacks and positions read on screen must both match the
        // expected list.
        EXPECT_EQ(seen, c.want);
        EXPECT_EQ(shown, c.want);
    }
}

// A destroy callback that itself calls DLGEXIT or dlg_uninit must run once, whether the program or
// the close box closed the dialog.
TEST_F(Running, DestroyCallbackClosingItsOwnDialogRunsOnce) {
    static int calls = 0;
    // -1 is never a window, so the expectation of 0 shows the callback really ran and saw the
    // window already cleared.
    static intptr_t window_seen = -1;
    struct Case {
        const char* what;
        DlgCallback on_destroy;
        bool by_user;
    } cases[] = {
        {"DLGEXIT, closed by the program",
         [](DialogRecord& d, const int32_t&, const int32_t& r) {
             if (r != INDEX_DESTROY) return;
             ++calls;
             window_seen = d.window;
             DLGEXIT(d);
         },
         false},
        {"dlg_uninit, closed by the program",
         [](DialogRecord& d, const int32_t&, const int32_t& r) {
             if (r != INDEX_DESTROY) return;
             ++calls;
             window_seen = d.window;
             dlg_uninit(d);
         },
         false},
        {"DLGEXIT, closed with the close box",
         [](DialogRecord& d, const int32_t&, const int32_t& r) {
             if (r != INDEX_DESTROY) return;
             ++calls;
             window_seen = d.window;
             DLGEXIT(d);
         },
         true},
    };
    // Each case uses its own record, so a destroyed window cannot carry over to the next case.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls = 0;
        window_seen = -1;
        DialogRecord d{};
        ASSERT_TRUE(dlg_init(313, d));
        int32_t dialog = 313;
        dlg_set_callback(d, dialog, c.on_destroy);
        ASSERT_TRUE(DLGMODELESS(d));
        plat::DialogHandle h = handle_of(d);
        if (c.by_user)
            plat::dlg_test_close(h);
        else
            DLGEXIT(d);
        EXPECT_EQ(calls, 1);
        // The record's window is already 0 when the destroy callback runs, so its own DLGEXIT or
        // dlg_uninit has no displayed dialog to close.
        EXPECT_EQ(window_seen, 0);
        EXPECT_EQ(d.window, 0);
        EXPECT_FALSE(plat::dialog_is_valid(h));
        // A second uninitialise after the callback's own must be accepted; process_events then
        // drains what the destruction left queued.
        dlg_uninit(d);
        plat::process_events();
    }
}
