// Building the menu bar by number, item states, and dispatch of chosen items.
#include <array>
#include <atomic>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;
using rv::plat::MenuItem;

namespace {

// Puts the window-list menu back as it was.
struct WindowListGuard {
    // Captures the frame's window-list handle when the guard is built and writes it back in the
    // destructor, so a test that points the list at its own popup leaves the previous handle in
    // place for later tests.
    rv::plat::MenuHandle saved = rv::G().window_list;
    ~WindowListGuard() { rv::G().window_list = saved; }
};

// Written by record_call, which runs on the message thread, and read by the test thread after
// choose returns; atomics keep those cross-thread reads well defined.
std::atomic<int> g_calls{0};
std::atomic<int> g_checked{-1};
std::atomic<bool> g_on_message_thread{false};

// The routine receives the item's check state by reference; dispatch tests expect 1 for a checked
// item and 0 for a plain one.
void record_call(int32_t& checked) {
    g_checked = checked;
    g_on_message_thread = rv::plat::on_message_thread();
    // Counted last, so a nonzero g_calls means the other two globals already hold this call's
    // values.
    ++g_calls;
}

void other_routine(int32_t&) {}

// Chooses command `id` as the user would: the frame gets it on the message thread.
void choose(int id) {
    // Runs the command on the UI side through frame_events, as a real menu click would, so
    // routines observe the same thread they would in use.
    on_ui([id] { rv::frame_events()->command(id); });
}

// Routines that tell which of them ran.
std::atomic<int> g_tag{-1};
// Each instantiation is a distinct function that stores its own N, which lets a test tell exactly
// which table slot a command reached.
template <int N>
void tagged(int32_t&) {
    g_tag = N;
}
// Expands the integer pack into one function pointer per value, giving an array of distinct
// routines in order N = 0, 1, 2, and so on.
template <int... N>
constexpr std::array<void (*)(int32_t&), sizeof...(N)> tagged_routines(std::integer_sequence<int, N...>) {
    return {tagged<N>...};
}
// Sixty distinct routines, tagged<0> through tagged<59>, one for each item the growth test
// appends.
constexpr auto kTagged = tagged_routines(std::make_integer_sequence<int, 60>{});

// Sixty items take consecutive ids past the table's first fifty entries
// (whatever ran before), and every one of them reaches its own routine.
TEST(MenuBuild, IdsGoOnPastTheFirstFiftyAndEachRuns) {
    int m = new_menu("&Grow");
    // Ordinary ids are handed out in sequence from next_id, so the items appended next should take
    // first_id, first_id + 1, and onward.
    int first_id = rv::menu_state().next_id;
    for (int k = 0; k < 60; ++k) ASSERT_EQ(menu_append(m, 4, "g", kTagged[static_cast<size_t>(k)]), 1) << k;
    // Ensures the sixty ids run past 1151, which is 1101 plus fifty and the first id beyond the
    // table's starting fifty entries; with first_id 1101 the last id is 1160.
    ASSERT_GT(first_id + 59, 1151);
    for (int k = 0; k < 60; ++k) {
        // Popup positions are 0-based here, while the menu_* calls take 1-based item numbers.
        int id = popup_item(m, k).id;
        EXPECT_EQ(id, first_id + k);
        g_tag = -1;
        // Resets the tag first, so a dispatch that runs no routine shows up as -1 rather than a
        // stale value.
        choose(id);
        EXPECT_EQ(g_tag, k) << "item " << id;
    }
    // Item 1151, the first beyond the table's starting fifty, when it is ours.
    if (first_id <= 1151) {
        // Item 1151 belongs to this test only when first_id is at most 1151; its tag is then its
        // offset, so first_id 1120 would expect tag 31.
        g_tag = -1;
        choose(1151);
        EXPECT_EQ(g_tag, 1151 - first_id);
    }
}

TEST(MenuBuild, TitleThenItemMakesOnePopup) {
    // new_menu returns a 1-based bar number, while bar_item takes a 0-based index, hence m - 1
    // throughout.
    int m = new_menu("&Two");
    MenuItem title = bar_item(m - 1);
    // A fresh title is a plain command item with no popup and an ordinary application id.
    ASSERT_EQ(title.popup, nullptr);
    int title_id = title.id;
    ASSERT_TRUE(rv::is_application_id(title_id));

    // The first append turns the title into a popup entry that keeps the title text and holds the
    // new item.
    EXPECT_EQ(menu_append(m, 4, "&First", record_call), 1);
    MenuItem entry = bar_item(m - 1);
    ASSERT_NE(entry.popup, nullptr);
    EXPECT_EQ(entry.text, "&Two");
    int count = 0;
    on_ui([&] { count = rv::plat::menu_count(entry.popup); });
    EXPECT_EQ(count, 1);
    // The title's own routine can no longer be reached.
    EXPECT_EQ(rv::menu_state().callbacks[static_cast<size_t>(title_id - 1101)], nullptr);
}

TEST(MenuBuild, AccessKeyAddedWhenMissing) {
    struct Case {
        const char* given;
        const char* shown;
    } cases[] = {{"Sair", "&Sair"}, {"Sa&ir", "Sa&ir"}, {"", "&"}, {"\xC1udio", "&\xC1udio"}};
    int m = new_menu("Keys");
    // The menu title receives the same access-key treatment as the items.
    EXPECT_EQ(bar_item(m - 1).text, "&Keys");
    int i = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(menu_append(m, 4, c.given, other_routine), 1);
        EXPECT_EQ(popup_item(m, i++).text, c.shown) << c.given;
    }
}

TEST(MenuBuild, TwentyFirstItemStartsSecondColumn) {
    int m = new_menu("&Long");
    for (int i = 0; i < 41; ++i) ASSERT_EQ(menu_append(m, 4, "x", other_routine), 1);
    // After twenty items a column break is set, so items 20 and 40 (0-based) each begin a new
    // column and every column holds twenty.
    for (int i = 0; i < 41; ++i) EXPECT_EQ(popup_item(m, i).column_break, i == 20 || i == 40) << i;
}

TEST(MenuBuild, MarkersTakeTheirFixedIds) {
    int m = new_menu("&Cmds");
    // Marker routines such as cb_tile do not take a slot from the sequence; the item gets the
    // marker's fixed id, which is recorded in present.
    ASSERT_EQ(menu_append(m, 4, "&Tile", cb_tile), 1);
    // Flags 8 produce a separator, and its text is dropped.
    ASSERT_EQ(menu_append(m, 8, "ignored", cb_none), 1);
    EXPECT_EQ(popup_item(m, 0).id, 1011);
    EXPECT_TRUE(rv::menu_state().present.count(1011));
    MenuItem sep = popup_item(m, 1);
    EXPECT_TRUE(sep.separator);
    EXPECT_TRUE(rv::is_application_id(sep.id));  // cb_none gets an ordinary id
}

TEST(MenuBuild, OutOfRangeMenuNumbersFailQuietly) {
    int n = bar_count();
    rvtest::box_log().clear();
    // Menu numbers are 1-based, and bar_count() + 1 is accepted as the next new menu, so 0 and n +
    // 2 lie outside the accepted range.
    EXPECT_EQ(menu_append(0, 4, "x", other_routine), 0);
    EXPECT_EQ(menu_append(n + 2, 4, "x", other_routine), 0);
    EXPECT_EQ(menu_set_flags(n + 1, 0, 1), 0);
    // Item 99 does not exist in menu 1, so the call is refused.
    EXPECT_EQ(menu_set_flags(1, 99, 1), 0);
    EXPECT_EQ(menu_delete(-3, 1), 0);
    EXPECT_EQ(menu_set_text(n + 1, 0, "t"), 0);
    // Refusals return 0 and raise no message box.
    EXPECT_TRUE(rvtest::box_log().take().empty());
}

TEST(MenuBuild, InsertBeforeItemAndBeforeMenu) {
    int m = new_menu("&Ins");
    // Inserting before item 1 puts the new item first, and item count + 1 appends.
    menu_append(m, 4, "b", other_routine);
    ASSERT_EQ(menu_insert(m, 1, 4, "a", other_routine), 1);
    ASSERT_EQ(menu_insert(m, 3, 4, "c", other_routine), 1);  // one past the end appends
    EXPECT_EQ(popup_item(m, 0).text, "&a");
    EXPECT_EQ(popup_item(m, 1).text, "&b");
    EXPECT_EQ(popup_item(m, 2).text, "&c");
    // With three items, 4 would append and 5 lies past that, so the insert is refused.
    EXPECT_EQ(menu_insert(m, 5, 4, "z", other_routine), 0);
    int before = bar_count();
    // Item 0 refers to the menu itself: inserting there adds a new top-level menu before m,
    // shifting the existing menu to bar index m.
    ASSERT_EQ(menu_insert(m, 0, 4, "&New", cb_none), 1);
    EXPECT_EQ(bar_count(), before + 1);
    EXPECT_EQ(bar_item(m - 1).text, "&New");
    EXPECT_EQ(bar_item(m).text, "&Ins");
    // Deletes the new menu, which now sits at number m, so the bar returns to its earlier shape.
    EXPECT_EQ(menu_delete(m, 0), 1);
}

TEST(MenuFlags, CheckAndEnableBits) {
    int m = new_menu("&Flags");
    menu_append(m, 4, "item", other_routine);
    struct Case {
        int flags;
        bool checked, grayed, disabled;
    } cases[] = {
        {16, true, false, false}, {1, true, true, false},       {32, false, true, false}, {4, false, false, false},
        {2, false, false, true},  {16 | 4, true, false, false}, {3, true, true, true},    {32 | 4, false, false, false},
    };
    // The rows run in order against the same item without resetting it, so each row's expectation
    // is measured against the state the rows before it left.
    for (const Case& c : cases) {
        ASSERT_EQ(menu_set_flags(m, 1, c.flags), 1);
        MenuItem item = popup_item(m, 0);
        EXPECT_EQ(item.checked, c.checked) << c.flags;
        EXPECT_EQ(item.grayed, c.grayed) << c.flags;
        EXPECT_EQ(item.disabled, c.disabled) << c.flags;
    }
    // Item 0 sets flags on the menu's own bar entry; here that grays the title, and the later call
    // clears it again.
    ASSERT_EQ(menu_set_flags(m, 0, 1), 1);
    EXPECT_TRUE(bar_item(m - 1).grayed);
    ASSERT_EQ(menu_set_flags(m, 0, 4), 1);
    EXPECT_FALSE(bar_item(m - 1).grayed);
}

TEST(MenuFlags, AppendFlagsBecomeItemState) {
    int m = new_menu("&State");
    // Flags passed to append apply straight away, with no separate menu_set_flags call needed.
    menu_append(m, 1 | 16, "gray checked", other_routine);
    menu_append(m, 2, "disabled", other_routine);
    EXPECT_TRUE(popup_item(m, 0).grayed);
    EXPECT_TRUE(popup_item(m, 0).checked);
    EXPECT_TRUE(popup_item(m, 1).disabled);
}

TEST(MenuDelete, ForgetsCallbacksAndPresence) {
    int m = new_menu("&Del");
    menu_append(m, 4, "app", other_routine);
    menu_append(m, 4, "&Cascade", cb_cascade);
    int id = popup_item(m, 0).id;
    // Deleting an item clears its routine slot, and the items after it shift up, so the cascade
    // item becomes item 0.
    ASSERT_EQ(menu_delete(m, 1), 1);
    EXPECT_EQ(rv::menu_state().callbacks[static_cast<size_t>(id - 1101)], nullptr);
    EXPECT_EQ(popup_item(m, 0).id, 1010);
    ASSERT_EQ(menu_delete(m, 1), 1);
    // Deleting a marker item removes its fixed id from present.
    EXPECT_FALSE(rv::menu_state().present.count(1010));
    // With the menu now empty, item 1 no longer exists and the delete is refused.
    EXPECT_EQ(menu_delete(m, 1), 0);
}

TEST(MenuSetCallback, ReplacesRoutineOrId) {
    int m = new_menu("&Cb");
    menu_append(m, 4, "item", other_routine);
    int id = popup_item(m, 0).id;
    // Replacing one ordinary routine with another keeps the item's id and overwrites only that
    // id's table slot.
    ASSERT_EQ(menu_set_callback(m, 1, record_call), 1);
    EXPECT_EQ(popup_item(m, 0).id, id);
    EXPECT_EQ(rv::menu_state().callbacks[static_cast<size_t>(id - 1101)], record_call);
    // Setting a marker switches the item to the marker's fixed id, 1018 for cb_about, and leaves
    // the text as it was.
    ASSERT_EQ(menu_set_callback(m, 1, cb_about), 1);
    EXPECT_EQ(popup_item(m, 0).id, 1018);
    EXPECT_EQ(popup_item(m, 0).text, "&item");
}

TEST(MenuDispatch, RoutineRunsOnMessageThreadWithCheckState) {
    int m = new_menu("&Run");
    menu_append(m, 4 | 16, "checked", record_call);
    menu_append(m, 4, "plain", record_call);
    struct Case {
        int index;
        int checked;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        g_calls = 0;
        // The first row uses the item appended with the extra check flag, so the routine should
        // see checked as 1; the second row should see 0.
        choose(popup_item(m, c.index).id);
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_checked, c.checked);
        EXPECT_TRUE(g_on_message_thread);
    }
}

TEST(MenuDispatch, NothingWhilePausedOrForNoneItems) {
    int m = new_menu("&Quiet");
    menu_append(m, 4, "routine", record_call);
    menu_append(m, 4, "none", cb_none);
    int id = popup_item(m, 0).id;
    g_calls = 0;
    // While program_state is 1, choosing an item runs nothing; the state is restored before the
    // expectation so that a failure does not leave later tests paused.
    rv::G().program_state = 1;
    choose(id);
    rv::G().program_state = 0;
    EXPECT_EQ(g_calls, 0);
    // A cb_none item has an id but no routine, and choosing it has no effect.
    choose(popup_item(m, 1).id);  // does nothing, and does not fail
    choose(id);
    EXPECT_EQ(g_calls, 1);
}

TEST(MenuDispatch, HelpModeTurnsCommandsIntoHelp) {
    int m = new_menu("&Helped");
    menu_append(m, 4, "routine", record_call);
    g_calls = 0;
    box_log().clear();
    // With help mode on, the next command shows help instead of running, and the mode switches off
    // after that single command.
    rv::menu_state().help_mode = true;
    choose(popup_item(m, 0).id);
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(rv::menu_state().help_mode);
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Help not available for menu item");
    // The box caption is the window title, and its flags are 0.
    EXPECT_EQ(boxes[0].caption, rv::G().title);
    EXPECT_EQ(boxes[0].flags, 0u);
}

// Every predefined command with a help context opens that context in the
// help file instead of running; the others have no help.
TEST(MenuDispatch, HelpModeOpensEachCommandsContext) {
    // Each row pairs a command id with the help context that choosing it in help mode should
    // request.
    const int table[][2] = {
        {1000, 1000}, {1004, 1002}, {1006, 1015}, {1007, 1016}, {1008, 1012}, {1009, 1013}, {1010, 1010}, {1011, 1011},
        {1012, 1009}, {1015, 1008}, {1018, 1001}, {1019, 1017}, {1020, 1018}, {1021, 1007}, {1022, 1014}, {1023, 1004},
    };
    const bool status_bar = rv::G().status_bar_visible;
    for (const auto& row : table) {
        SCOPED_TRACE(row[0]);
        box_log().clear();
        // Recording a Using request first means a Context result can only have come from the
        // command itself.
        rv::help_show_using();  // a request that the command must replace, or leave
        rv::menu_state().help_mode = true;
        choose(row[0]);
        EXPECT_FALSE(rv::menu_state().help_mode);
        rv::HelpRequest r = rv::last_help_request();
        EXPECT_EQ(r.kind, rv::HelpRequest::Context);
        EXPECT_EQ(r.context, row[1]);
        EXPECT_EQ(r.file, help_file_name());
        // No box appears, which shows the command gave help instead of running its usual action.
        EXPECT_TRUE(box_log().take().empty());  // no About box, no "not available"
    }
    EXPECT_EQ(rv::G().status_bar_visible, status_bar);  // Status Bar gave help, it did not toggle
    // These ids have no help context, so the earlier Using request stays in place and the
    // not-available box appears.
    for (int id : {1001, 1002, 1003, 1005, 1013, 1014, 1016, 1017, 1024}) {
        SCOPED_TRACE(id);
        box_log().clear();
        rv::help_show_using();  // a request that the command must replace, or leave
        rv::menu_state().help_mode = true;
        choose(id);
        EXPECT_EQ(rv::last_help_request().kind, rv::HelpRequest::Using);
        auto boxes = box_log().take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Help not available for menu item");
    }
    // Outside help mode, Contents and Using Help ask the viewer themselves.
    rv::help_show_context(1);
    choose(1016);
    EXPECT_EQ(rv::last_help_request().kind, rv::HelpRequest::Contents);
    EXPECT_EQ(rv::last_help_request().file, help_file_name());
    rv::help_show_context(1);
    choose(1017);
    EXPECT_EQ(rv::last_help_request().kind, rv::HelpRequest::Using);
}

TEST(MenuClick, MarkerRunsItsCommandWithoutAnItem) {
    box_log().clear();
    // menu_click accepts a marker routine and runs its command even when no item carries it, and
    // returns 0.
    ASSERT_EQ(menu_click(cb_about), 0);  // no About item on this bar
    // The About box appears asynchronously on the message thread, so the test waits for the UI to
    // settle before reading the log.
    settle();
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, rv::G().title);
    EXPECT_EQ(boxes[0].flags, 0x2040u);
}

TEST(MenuDispatch, ProgramThreadWithoutWindowGetsZero) {
    rv::ThreadRecord& r = rv::thread_record();
    int saved = r.current_window;
    // With no current window set, menu calls from the program thread are refused with 0, and the
    // bar stays as it was.
    r.current_window = -1;
    int before = bar_count();
    EXPECT_EQ(menu_append(1, 4, "x", other_routine), 0);
    EXPECT_EQ(menu_set_flags(1, 0, 1), 0);
    // Restored before the final check so that later tests get their window back even if that check
    // fails.
    r.current_window = saved;
    EXPECT_EQ(bar_count(), before);
}

TEST(MenuClick, BadArgumentsRaiseErrorEight) {
    struct Case {
        int what;
    } cases[] = {{0}, {5}, {-1}};
    for (const Case& c : cases) {
        box_log().clear();
        // Integers outside 1 to 4 are rejected with -1, and the error box captioned "Ravendel
        // Error" appears.
        EXPECT_EQ(menu_click(c.what), -1);
        auto boxes = box_log().take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Ravendel Error");
    }
    box_log().clear();
    // Ordinary routines are rejected as well; only marker routines are accepted.
    EXPECT_EQ(menu_click(other_routine), -1);
    EXPECT_EQ(box_log().take().size(), 1u);
}

TEST(MenuClick, StatusBarToggleGivesClientTheFullHeight) {
    // Lets the UI settle first so the layout reflects the latest toggle, then reads all three
    // heights on the UI thread.
    auto measure = [](int& mdi_h, int& client_h, int& bar_h) {
        settle();
        on_ui([&] {
            mdi_h = rv::plat::mdi_client_rect(rv::G().frame).h;
            client_h = rv::plat::frame_client_rect(rv::G().frame).h;
            bar_h = rv::plat::status_bar_height(rv::G().frame);
        });
    };
    int mdi_h, client_h, bar_h;
    measure(mdi_h, client_h, bar_h);
    // While the bar is shown, the MDI client fills the frame client area minus the bar's height.
    EXPECT_EQ(mdi_h, client_h - bar_h);
    // Clicking 1 toggles the status bar; two clicks leave it as it was.
    ASSERT_EQ(menu_click(1), 0);
    measure(mdi_h, client_h, bar_h);
    EXPECT_FALSE(rv::G().status_bar_visible);
    EXPECT_EQ(mdi_h, client_h);
    ASSERT_EQ(menu_click(1), 0);
    measure(mdi_h, client_h, bar_h);
    EXPECT_TRUE(rv::G().status_bar_visible);
    EXPECT_EQ(mdi_h, client_h - bar_h);
}

// Item numbers beyond a plain command item's (empty) popup are refused
// before the item is turned into a popup; turning it keeps its check mark.
TEST(MenuBuild, InsertIntoCommandItemRefusesBeforeChanging) {
    // Appending to bar_count() + 1 creates a new top-level entry that is itself a command, and
    // flags 16 check it.
    int m = bar_count() + 1;
    ASSERT_EQ(menu_append(m, 16, "&Cmd", record_call), 1);
    MenuItem before = bar_item(m - 1);
    ASSERT_EQ(before.popup, nullptr);
    ASSERT_TRUE(before.checked);
    // A command item has an empty popup, so only item 1 is a valid place to insert; every other
    // number, including the extremes, is refused before the item changes.
    for (int32_t item : {2, 5, 32768, INT_MAX, -1, INT_MIN}) {
        EXPECT_EQ(menu_insert(m, item, 4, "x", other_routine), 0) << item;
        MenuItem now = bar_item(m - 1);
        EXPECT_EQ(now.popup, nullptr) << item;
        EXPECT_EQ(now.id, before.id) << item;
    }
    // The refusals left the command's routine in its table slot.
    EXPECT_EQ(rv::menu_state().callbacks[static_cast<size_t>(before.id - 1101)], record_call);
    // A valid insert turns the command into a popup entry, keeping its check mark and its text.
    ASSERT_EQ(menu_insert(m, 1, 4, "&In", other_routine), 1);
    MenuItem entry = bar_item(m - 1);
    ASSERT_NE(entry.popup, nullptr);
    EXPECT_TRUE(entry.checked);
    EXPECT_EQ(entry.text, "&Cmd");
    EXPECT_EQ(popup_item(m, 0).text, "&In");
    EXPECT_EQ(menu_delete(m, 0), 1);
}

// Caller integers at their extremes: refused quietly, nothing changes.
TEST(MenuBuild, ExtremeNumbersAreRefused) {
    int m = new_menu("&Edge");
    ASSERT_EQ(menu_append(m, 4, "one", other_routine), 1);
    int count = bar_count();
    MenuItem entry = bar_item(m - 1);
    // Each value is tried both as a menu number and as an item number, depending on the op.
    const int32_t values[] = {INT_MIN, INT_MAX, -1, 0, 32767, 32768};
    struct Op {
        const char* name;
        bool item_arg;  // the value goes into the item number (0 there means the title)
        int (*call)(int32_t menu, int32_t item);
    } ops[] = {
        {"append", false, [](int32_t menu, int32_t) { return menu_append(menu, 4, "x", other_routine); }},
        {"insert menu", false, [](int32_t menu, int32_t) { return menu_insert(menu, 1, 4, "x", other_routine); }},
        {"insert item", true,
         [](int32_t menu, int32_t item) { return menu_insert(menu, item, 4, "x", other_routine); }},
        {"flags menu", false, [](int32_t menu, int32_t) { return menu_set_flags(menu, 0, 1); }},
        {"flags item", true, [](int32_t menu, int32_t item) { return menu_set_flags(menu, item, 1); }},
        {"text item", true, [](int32_t menu, int32_t item) { return menu_set_text(menu, item, "t"); }},
        {"callback item", true, [](int32_t menu, int32_t item) { return menu_set_callback(menu, item, cb_tile); }},
        {"delete menu", false, [](int32_t menu, int32_t) { return menu_delete(menu, 1); }},
        {"delete item", true, [](int32_t menu, int32_t item) { return menu_delete(menu, item); }},
        {"window list", false, [](int32_t menu, int32_t) { return menu_set_window_list(menu); }},
    };
    box_log().clear();
    for (const Op& op : ops) {
        for (int32_t v : values) {
            // For item ops, 0 would address the menu title and could succeed, so it is skipped.
            if (op.item_arg && v == 0) continue;
            // For menu ops, m is a valid menu, so it is skipped.
            if (!op.item_arg && v == m) continue;
            // 32767 and 32768 are past the last item here, as they are past the last menu.
            int result = op.item_arg ? op.call(m, v) : op.call(v, 1);
            EXPECT_EQ(result, 0) << op.name << " " << v;
        }
    }
    EXPECT_EQ(bar_count(), count);
    EXPECT_EQ(bar_item(m - 1).popup, entry.popup);
    EXPECT_EQ(popup_item(m, 0).text, "&one");
    // If a flags call had slipped through, the item would now be grayed.
    EXPECT_FALSE(popup_item(m, 0).grayed);
    EXPECT_TRUE(box_log().take().empty());
    for (int32_t v : values) {
        // Only 1 to 4 are valid click numbers; every other value in the list must give -1.
        if (v >= 1 && v <= 4) continue;
        EXPECT_EQ(menu_click(v), -1) << v;
    }
    EXPECT_EQ(menu_delete(m, 0), 1);
}

TEST(MenuSetText, TitleAndItem) {
    int m = new_menu("&Old");
    menu_append(m, 4, "before", record_call);
    int id = popup_item(m, 0).id;
    ASSERT_EQ(menu_set_text(m, 0, "&Renamed"), 1);
    // Text that already has an access key, including a tab-separated accelerator, is stored
    // exactly as given.
    ASSERT_EQ(menu_set_text(m, 1, "A&fter\tF5"), 1);
    EXPECT_EQ(bar_item(m - 1).text, "&Renamed");
    EXPECT_EQ(popup_item(m, 0).text, "A&fter\tF5");
    // Changing the text keeps the id, so dispatch still reaches record_call.
    EXPECT_EQ(popup_item(m, 0).id, id);  // same item, same routine
    g_calls = 0;
    choose(id);
    EXPECT_EQ(g_calls, 1);
}

TEST(MenuDelete, WholeTopLevelMenuForgetsEverythingUnderIt) {
    int m = new_menu("&Gone");
    menu_append(m, 4, "routine", record_call);
    menu_append(m, 4, "&Arrange Icons", cb_arrange);
    int id = popup_item(m, 0).id;
    int before = bar_count();
    // Deleting item 0 removes the whole menu, clearing every routine slot and marker id under it.
    ASSERT_EQ(menu_delete(m, 0), 1);
    EXPECT_EQ(bar_count(), before - 1);
    EXPECT_EQ(rv::menu_state().callbacks[static_cast<size_t>(id - 1101)], nullptr);
    EXPECT_FALSE(rv::menu_state().present.count(1012));
    g_calls = 0;
    // The freed id no longer dispatches to anything.
    choose(id);
    EXPECT_EQ(g_calls, 0);
}

// The popup that lists the child windows when it opens, and choosing one.
TEST(WindowList, ListsConfiguredWindowsAndActivatesTheChosenOne) {
    WindowListGuard guard;
    // Makes window 1024 current and active, giving it a known entry to look for in the list.
    ASSERT_EQ(rv::choose_window(1024), 1024);
    ASSERT_EQ(window_focus(0), 0);
    int m = new_menu("&Windows");
    menu_append(m, 4, "&Cascade", cb_cascade);
    // A window list is refused both for a menu that does not exist and for a title with no popup.
    EXPECT_EQ(menu_set_window_list(bar_count() + 1), 0);  // no such menu
    int plain = new_menu("&Plain");                       // a title without a popup
    EXPECT_EQ(menu_set_window_list(plain), 0);
    ASSERT_EQ(menu_set_window_list(m), 1);
    rv::plat::MenuHandle popup = bar_item(m - 1).popup;
    EXPECT_EQ(rv::G().window_list, popup);

    int other = unit_open_window(40, "Second");
    ASSERT_GE(other, 1025);
    WindowConfig c{};
    // The config call must succeed for the new window; the test only requires it to return 1.
    c.surface_width = c.surface_height = c.text_columns = c.text_rows = c.colour_count = -1;
    c.font_cell = -1;
    ASSERT_EQ(window_set_config(c), 1);
    ASSERT_EQ(rv::choose_window(1024), 1024);
    ASSERT_EQ(window_focus(0), 0);  // window 1024 active again
    settle();

    auto listing = [&] {
        std::vector<rv::plat::MenuItem> items;
        on_ui([&] {
            // Runs the same hook the frame calls when a popup opens, which rebuilds the window
            // entries before the test reads the items.
            rv::frame_events()->menu_opening(popup);
            for (int i = 0; i < rv::plat::menu_count(popup); ++i) {
                rv::plat::MenuItem item;
                rv::plat::menu_get(popup, i, item);
                items.push_back(item);
            }
        });
        return items;
    };
    auto items = listing();
    ASSERT_GE(items.size(), 4u);
    // The menu's own items come first, then a separator, and after that one entry per window.
    EXPECT_EQ(items[0].id, 1010);
    EXPECT_TRUE(items[1].separator);
    int first_slot = -1, second_slot = -1;
    for (size_t i = 2; i < items.size(); ++i) {
        // Window entries take id 100 plus the window number minus 1024, so window 1024 gets id
        // 100.
        if (items[i].id == 100) first_slot = static_cast<int>(i);
        if (items[i].id == 100 + other - 1024) second_slot = static_cast<int>(i);
    }
    ASSERT_NE(first_slot, -1);
    ASSERT_NE(second_slot, -1);
    // Built piece by piece: GCC 12 at -O3 warns falsely on `"&" + std::string`.
    std::string label = "&";
    // Entries are numbered from 1 starting at popup index 2; with second_slot 3, the label is "&2
    // Second".
    label += std::to_string(second_slot - 1);
    label += " Second";
    EXPECT_EQ(items[static_cast<size_t>(second_slot)].text, label);
    // The check mark sits on the active window's entry.
    EXPECT_TRUE(items[static_cast<size_t>(first_slot)].checked);
    EXPECT_FALSE(items[static_cast<size_t>(second_slot)].checked);
    // Opening it again lists the windows once, not twice.
    EXPECT_EQ(listing().size(), items.size());

    // Choosing the second window's entry activates it.
    choose(100 + other - 1024);
    // Activation happens on the message thread, so the test waits before asking which child is
    // active.
    settle();
    rv::plat::WindowHandle active = nullptr;
    on_ui([&] { active = rv::plat::mdi_active_child(rv::G().frame); });
    EXPECT_EQ(active, rv::window_by_number(other)->handle);
    items = listing();
    EXPECT_TRUE(items[static_cast<size_t>(second_slot)].checked);
    EXPECT_FALSE(items[static_cast<size_t>(first_slot)].checked);

    // Closes the extra window and makes 1024 active again for the tests that follow.
    unit_close(40, 0);
    rv::choose_window(1024);
    window_focus(0);
}

// Keys 1 to 9 choose the first nine listed windows; the tenth and later
// entries carry their number without a mnemonic.
TEST(WindowList, MnemonicsStopAtNine) {
    WindowListGuard guard;
    int m = new_menu("&Many");
    menu_append(m, 4, "&Tile", cb_tile);
    ASSERT_EQ(menu_set_window_list(m), 1);
    rv::plat::MenuHandle popup = bar_item(m - 1).popup;
    constexpr int kOpened = 11;
    constexpr int kFirstUnit = 60;
    for (int i = 0; i < kOpened; ++i) {
        std::string title = "Many " + std::to_string(i);
        // Eleven windows, together with window 1024, give more than nine entries, enough to reach
        // entries without a mnemonic.
        ASSERT_GE(unit_open_window(kFirstUnit + i, title.c_str()), 1025) << i;
        WindowConfig c{};
        c.surface_width = c.surface_height = c.text_columns = c.text_rows = c.colour_count = -1;
        c.font_cell = -1;
        ASSERT_EQ(window_set_config(c), 1) << i;
    }
    settle();

    std::vector<std::string> labels;
    on_ui([&] {
        rv::frame_events()->menu_opening(popup);
        for (int i = 0; i < rv::plat::menu_count(popup); ++i) {
            rv::plat::MenuItem item;
            rv::plat::menu_get(popup, i, item);
            // Only window entries are kept; their ids fall within the kWindowSlots range starting
            // at 100.
            if (item.id >= 100 && item.id < 100 + kWindowSlots) labels.push_back(item.text);
        }
    });
    ASSERT_GE(labels.size(), static_cast<size_t>(kOpened));
    for (size_t i = 0; i < labels.size(); ++i) {
        std::string number = std::to_string(i + 1) + " ";
        // Entries 1 to 9 begin with "&" and their number, while entry 10 begins "10 " with no "&"
        // anywhere in the label.
        std::string expected = i < 9 ? "&" + number : number;
        EXPECT_EQ(labels[i].substr(0, expected.size()), expected) << labels[i];
        if (i >= 9) {
            EXPECT_EQ(labels[i].find('&'), std::string::npos) << labels[i];
        }
    }

    // Closes every unit this test opened, reactivates 1024 and drops the menu, leaving the bar as
    // it found it.
    for (int i = 0; i < kOpened; ++i) unit_close(kFirstUnit + i, 0);
    rv::choose_window(1024);
    window_focus(0);
    menu_delete(m, 0);
}

// Items that follow the runtime's state each time a menu opens.
TEST(MenuUpdate, ItemsFollowTheStateWhenAMenuOpens) {
    int m = new_menu("&Auto");
    menu_append(m, 4, "&Input", cb_input);
    menu_append(m, 4, "&Paste", cb_paste);
    menu_append(m, 4, "C&lear Paste", cb_clear_paste);
    menu_append(m, 4, "&Copy", cb_copy);
    menu_append(m, 4, "&Pause", cb_pause);
    menu_append(m, 4, "mine", record_call);
    rv::plat::MenuHandle popup = bar_item(m - 1).popup;
    auto open = [&] { on_ui([&] { rv::frame_events()->menu_opening(popup); }); };
    open();
    // The first four items are grayed in the current state, while the ordinary routine's item is
    // left alone.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(popup_item(m, i).grayed) << i;
    EXPECT_FALSE(popup_item(m, 5).grayed);
    EXPECT_EQ(popup_item(m, 4).id, 1008);
    // While paused, opening the menu turns the Pause item into Resume with id 1009 and its own
    // text; the state is reset straight away so later code runs normally.
    rv::G().program_state = 1;
    open();
    rv::G().program_state = 0;
    EXPECT_EQ(popup_item(m, 4).id, 1009);
    EXPECT_EQ(popup_item(m, 4).text, "&Resume\tCtrl+Q");
    EXPECT_FALSE(popup_item(m, 4).grayed);
    // Back at state 0, the next opening restores Pause with id 1008.
    open();
    EXPECT_EQ(popup_item(m, 4).id, 1008);
    EXPECT_EQ(popup_item(m, 4).text, "&Pause\tCtrl+S");
    // Nothing changes once the program has finished.
    rv::G().program_state = 1;
    open();
    // At state 2, opening leaves the item as the paused state made it, so it keeps id 1009.
    rv::G().program_state = 2;
    open();
    rv::G().program_state = 0;
    EXPECT_EQ(popup_item(m, 4).id, 1009);
    menu_delete(m, 0);
}

}  // namespace
