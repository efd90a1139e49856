// Mouse events: callbacks per window and event through the child window's
// real event path, key states, surface positions under scrolling and
// scaling, waits on the program thread and on the message thread, and what
// happens when the window goes away.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "runtime/graphics/graphics.h"
#include "runtime/window/commands.h"
#include "runtime/window/full_screen.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

// What one callback saw.
struct Call {
    // The five values the callback received, in its parameter order; tests compare them with what
    // was posted.
    int32_t unit, event, keys, x, y;
    // Taken from rv::plat::on_message_thread() at the moment of the call, so tests can check which
    // thread ran the callback.
    bool on_message_thread;
    int current_window;  // the message thread's current window during the call
};

// Guards g_calls: record appends on the message thread while the test thread reads and clears the
// list.
std::mutex g_calls_lock;
std::vector<Call> g_calls;

// Callback used by most tests. It copies the arguments together with the calling thread's state
// and appends them under the lock, so the order of g_calls is the order of delivery.
void record(int32_t& unit, int32_t& event, int32_t& keys, int32_t& x, int32_t& y) {
    Call c{unit, event, keys, x, y, rv::plat::on_message_thread(), rv::thread_record().current_window};
    std::lock_guard<std::mutex> l(g_calls_lock);
    g_calls.push_back(c);
}

// Counts calls of other. It is atomic because it is raised on the message thread and read on the
// test thread.
std::atomic<int> g_other_calls{0};
void other(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) { ++g_other_calls; }

// Returns everything recorded so far and empties the list, so each check sees only the events
// posted since the last take.
std::vector<Call> take_calls() {
    std::lock_guard<std::mutex> l(g_calls_lock);
    auto out = g_calls;
    g_calls.clear();
    return out;
}

// Polls `done` for up to five seconds.
bool eventually(const std::function<bool()>& done) {
    // The deadline is on the steady clock, so changes to wall time cannot stretch or cut the wait.
    // The loop rechecks done every 2 ms and returns false once five seconds pass without it
    // becoming true.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reads the right-hand part of the frame's status bar on the message thread. The wait tests watch
// it for the pending message that shows a mouse wait has started.
std::string status_message() {
    std::string text;
    on_ui([&] { text = rv::plat::status_bar_texts(rv::G().frame).right; });
    return text;
}

// Each test uses a window of its own on unit 41, shown and active, with a
// surface larger than the window so that it scrolls.
class Mouse : public ::testing::Test {
protected:
    // Every Mouse test uses this unit. TearDown closes it, so each test starts with a fresh
    // window.
    static constexpr int32_t kUnit = 41;

    void SetUp() override {
        // Opens the window and gives it a 1000 by 800 surface, which the scrolling and scaling
        // tests rely on.
        number = unit_open_window(kUnit, "Mouse");
        ASSERT_GE(number, 0);
        WindowConfig c = sized(1000, 800);
        ASSERT_EQ(window_set_config(c), 1);
        // A counted reference held for the whole test; see the field below.
        ws = rv::window_ref(number);
        // Makes this window active so posted messages reach it. settle lets the message thread
        // catch up before take_calls discards anything the setup produced.
        ASSERT_EQ(window_focus(kUnit), 0);
        settle();
        take_calls();
        g_other_calls = 0;
    }
    void TearDown() override {
        // Undoes a pause a test may have left set, before the window is closed.
        program_state_set(0);
        unit_close(kUnit, 0);
        // Chooses window 1024 again after the unit is closed; settle lets the close finish on the
        // message thread.
        rv::choose_window(1024);
        settle();
    }
    // Delivers one mouse message to the window as the desktop would and
    // lets the message thread handle it.
    void post(int event, int keys, int x, int y) {
        // The platform call queues the message for the child window. settle waits until the
        // message thread has handled it, so a test may read g_calls right after post.
        rv::plat::child_post_mouse(ws->handle, event, keys, x, y);
        settle();
    }
    // Calls mouse_dispatch on the message thread for `handle`.
    int dispatch(rv::plat::WindowHandle handle, int event, int x = 1, int y = 1) {
        // -99 stays only if the lambda never ran; in these tests mouse_dispatch itself returns 0
        // or 1.
        int r = -99;
        // The position is packed into one value, y in the high 16 bits and x in the low, so x 1, y
        // 1 gives 65537. Keys are passed as 0.
        on_ui([&] { r = mouse_dispatch(reinterpret_cast<intptr_t>(handle), event, 0, y << 16 | x); });
        return r;
    }
    int number = -1;
    rv::WindowRef ws;  // counted: a test may close the window under it
};

// Slots are bits of the mask. Codes seen here: 0 when every requested slot was empty, 1 when any
// was already taken, -1 for a mask with none of the seven low bits, -2 for a unit without a
// window.
TEST_F(Mouse, RegisterReportsAnOccupiedSlotAndRefusesBadMasksAndUnits) {
    EXPECT_EQ(mouse_register(kUnit, 3, record), 0);
    // The same mask again finds both slots taken, so the result is 1.
    EXPECT_EQ(mouse_register(kUnit, 3, record), 1);
    EXPECT_EQ(mouse_register(kUnit, 6, other), 1) << "left up was taken";
    // Bit 8 is in neither earlier mask, so its slot is free.
    EXPECT_EQ(mouse_register(kUnit, 8, record), 0);
    // 129 is 128 plus 1. The 128 is dropped and slot 1 is already taken, so the result is 1.
    EXPECT_EQ(mouse_register(kUnit, 129, record), 1) << "bits past the seven are ignored";

    int32_t keys = 0, x = 0, y = 0;
    // 128 alone leaves no bit in range, so register, unregister and wait all give -1.
    EXPECT_EQ(mouse_register(kUnit, 128, record), -1);
    EXPECT_EQ(mouse_unregister(kUnit, 128), -1);
    EXPECT_EQ(mouse_wait(128, keys, x, y), -1);
    EXPECT_EQ(mouse_register(kUnit, 0, record), -1);

    const int32_t no_window = 77;
    // Unit 77 has no window, so the result is -2. The third call shows the unit is checked before
    // the mask, since 128 alone would otherwise give -1.
    EXPECT_EQ(mouse_register(no_window, 1, record), -2);
    EXPECT_EQ(mouse_unregister(no_window, 1), -2);
    EXPECT_EQ(mouse_register(no_window, 128, record), -2);

    // 127 is all seven bits, so unregistering it clears every slot filled above.
    EXPECT_EQ(mouse_unregister(kUnit, 127), 0);
    EXPECT_EQ(mouse_register(kUnit, 127, record), 0) << "every slot is empty again";
}

TEST_F(Mouse, CallbacksRunOnTheMessageThreadWithTheWindowCurrent) {
    // All seven bits are set, so every event in the table reaches record.
    ASSERT_EQ(mouse_register(kUnit, 127, record), 0);
    // Key states in the classic encoding: the buttons and keys held after
    // the event.
    struct Case {
        int event, keys;
    } cases[] = {
        {kMouseLeftDown, kMouseKeyLeft},
        {kMouseMove, kMouseKeyLeft | kMouseKeyShift},
        {kMouseLeftUp, kMouseKeyControl},
        {kMouseLeftDoubleClick, kMouseKeyLeft | kMouseKeyMiddle},
        {kMouseRightDown, kMouseKeyRight | kMouseKeyControl | kMouseKeyShift},
        {kMouseRightUp, 0},
        {kMouseRightDoubleClick, kMouseKeyRight},
        {kMouseMove, 0},
    };
    // Each post settles, so the calls arrive in table order and the index-by-index check below
    // holds.
    for (const Case& c : cases) post(c.event, c.keys, 12, 34);
    std::vector<Call> calls = take_calls();
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].event, cases[i].event);
        EXPECT_EQ(calls[i].keys, cases[i].keys);
        EXPECT_EQ(calls[i].unit, 0) << "unit 0 shows in the window chosen last";
        EXPECT_EQ(calls[i].x, 12);
        EXPECT_EQ(calls[i].y, 34);
        // The callback runs on the message thread, with the event's window made current there.
        EXPECT_TRUE(calls[i].on_message_thread);
        EXPECT_EQ(calls[i].current_window, number);
    }

    // With another window chosen last, the window's own unit is reported.
    rv::choose_window(1024);
    // Posted while window 1024 is chosen. This window is chosen again before the check, and the
    // reported unit is then kUnit rather than 0.
    post(kMouseLeftDown, kMouseKeyLeft, 1, 1);
    rv::choose_window(number);
    calls = take_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].unit, kUnit);
}

TEST_F(Mouse, CallbacksAreReplacedAndUnregistered) {
    // Slots for left down and right down both go to record. The next call puts other in the
    // right-down slot and reports 1 because that slot was taken.
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown | kMouseRightDown, record), 0);
    ASSERT_EQ(mouse_register(kUnit, kMouseRightDown, other), 1);
    // Only the replacement runs: other counts once and record sees nothing.
    post(kMouseRightDown, kMouseKeyRight, 5, 5);
    EXPECT_EQ(g_other_calls, 1);
    EXPECT_TRUE(take_calls().empty());

    // Clears the left-down slot alone; right down keeps other.
    ASSERT_EQ(mouse_unregister(kUnit, kMouseLeftDown), 0);
    post(kMouseLeftDown, kMouseKeyLeft, 5, 5);
    EXPECT_TRUE(take_calls().empty());
    post(kMouseRightDown, kMouseKeyRight, 5, 5);
    EXPECT_EQ(g_other_calls, 2) << "the other slot stays";
}

TEST_F(Mouse, DispatchTellsWhetherTheProgramHandledTheEvent) {
    // mouse_dispatch returns 1 when the program takes the event and 0 when it does not; with no
    // callback registered it returns 0.
    EXPECT_EQ(dispatch(ws->handle, kMouseLeftDown), 0) << "nothing registered";
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftUp, other), 0);
    // A program that follows the left button owns presses and moves too.
    EXPECT_EQ(dispatch(ws->handle, kMouseLeftDown), 1);
    EXPECT_EQ(dispatch(ws->handle, kMouseMove), 1);
    EXPECT_EQ(dispatch(ws->handle, kMouseLeftUp), 1);
    // Only the left-up event ran the callback; the press and the move were claimed without a call.
    EXPECT_EQ(g_other_calls, 1);
    EXPECT_EQ(dispatch(ws->handle, kMouseRightDown), 0);
    EXPECT_EQ(dispatch(ws->handle, kMouseLeftDoubleClick), 0);
    // 3 is two event bits at once, so it matches no single event.
    EXPECT_EQ(dispatch(ws->handle, 3), 0) << "not a single event";

    // A message for a window that is not the active one is ignored.
    rv::WindowState* first = rv::window_by_number(1024);
    // The result is 1, yet no callback runs: the counter stays at 1.
    EXPECT_EQ(dispatch(first->handle, kMouseLeftUp), 1);
    EXPECT_EQ(g_other_calls, 1);
}

TEST_F(Mouse, AClickActivatesAnotherWindowAndReachesIt) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
    const int32_t other_unit = 42;
    // A second window on unit 42 is opened and made active, so unit 41's window lies behind it
    // when the click is posted.
    int other_number = unit_open_window(other_unit, "Other");
    ASSERT_GE(other_number, 0);
    WindowConfig c = sized(300, 200);
    ASSERT_EQ(window_set_config(c), 1);
    ASSERT_EQ(window_focus(other_unit), 0);
    settle();
    // The click goes to unit 41's window while the other one is active. It must reach record and
    // also make that window the active child again.
    post(kMouseLeftDown, kMouseKeyLeft, 7, 9);
    std::vector<Call> calls = take_calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 7);
    rv::plat::WindowHandle active = nullptr;
    on_ui([&] { active = rv::plat::mdi_active_child(rv::G().frame); });
    EXPECT_EQ(active, ws->handle.load());
    // Closes the extra window and chooses this one again, leaving the state TearDown expects.
    unit_close(other_unit, 0);
    rv::choose_window(number);
}

TEST_F(Mouse, ScrolledClickIsReportedInSurfacePixels) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
    // Surface 1000 by 800, with the scroll position set to (100, 50).
    on_ui([&] { rv::plat::child_set_scroll(ws->handle, 1000, 800, 100, 50); });
    int sx = 0, sy = 0;
    on_ui([&] { rv::plat::child_scroll_pos(ws->handle, &sx, &sy); });
    ASSERT_EQ(sx, 100);
    ASSERT_EQ(sy, 50);
    post(kMouseLeftDown, kMouseKeyLeft, 10, 10);
    std::vector<Call> calls = take_calls();
    ASSERT_EQ(calls.size(), 1u);
    // The client position plus the scroll: 10 + 100 = 110 and 10 + 50 = 60.
    EXPECT_EQ(calls[0].x, 110);
    EXPECT_EQ(calls[0].y, 60);
}

TEST_F(Mouse, SizeToFitScalesTheClientPositionToTheSurface) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
    SizeRecord frame{4, 0, 0, 700, 900};
    window_set_size(kFrameUnit, frame);
    SizeRecord small{4, 0, 0, 15, 40};  // 320 x 240 with scroll bars
    // The child is made small; the client area measured below is 320 by 241.
    ASSERT_EQ(window_set_size(kUnit, small), 0);
    settle();
    on_ui([&] { rv::plat::child_set_scroll(ws->handle, 1000, 800, 100, 50); });
    // Turns scaling on for this window. update_view on the message thread applies it before the
    // client rect is read.
    ws->scale_to_fit = true;
    rv::plat::Rect client;
    on_ui([&] {
        ws->update_view();
        client = rv::plat::child_client_rect(ws->handle);
    });
    // Fitted, the window has no scroll bars.
    ASSERT_EQ(client.w, 320);
    ASSERT_EQ(client.h, 241);
    // Both results are truncated: 100 x 1000 / 320 is 312.5, and 100 x 800 / 241 is about 331.9.
    post(kMouseLeftDown, kMouseKeyLeft, 100, 100);
    std::vector<Call> calls = take_calls();
    ASSERT_EQ(calls.size(), 1u);
    // The whole 1000 x 800 surface fills the client area; the scroll
    // position plays no part.
    EXPECT_EQ(calls[0].x, 312);  // 100 x 1000 / 320
    EXPECT_EQ(calls[0].y, 331);  // 100 x 800 / 241
    // Turns scaling off again, so later code sees an unscaled window.
    ws->scale_to_fit = false;
    on_ui([&] { ws->update_view(); });
}

TEST_F(Mouse, FullScreenViewReportsSurfacePositions) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown | kMouseLeftUp | kMouseMove | kMouseRightDown, record), 0);
    // Runs predefined command 1007 on the message thread; afterwards the test expects
    // full_screen_handle to return a view.
    on_ui([] { rv::run_predefined_command(1007); });
    settle();
    rv::plat::WindowHandle view = rv::full_screen_handle();
    ASSERT_NE(view, nullptr);
    rv::plat::Rect shown;
    on_ui([&] { shown = rv::plat::full_screen_rect(view); });
    ASSERT_EQ(shown.w, 1024);  // the whole screen
    ASSERT_EQ(shown.h, 768);
    struct Case {
        int event, keys, vx, vy;  // in the view
        int x, y;                 // on the 1000 x 800 surface
    } cases[] = {
        {kMouseLeftDown, kMouseKeyLeft, 512, 384, 500, 400},
        {kMouseMove, kMouseKeyLeft, 100, 96, 97, 100},
        {kMouseLeftUp, 0, 1023, 767, 999, 798},
        {kMouseRightDown, kMouseKeyRight | kMouseKeyShift, 0, 0, 0, 0},
    };
    // Each case maps from 1024 by 768 to 1000 by 800 with truncation: 1023 x 1000 / 1024 is
    // 999.02, giving 999, and 767 x 800 / 768 is 798.96, giving 798. Each case settles and is
    // checked on its own, so one case's call cannot mix with the next.
    for (const Case& c : cases) {
        rv::plat::full_screen_post_mouse(view, c.event, c.keys, c.vx, c.vy);
        settle();
        std::vector<Call> calls = take_calls();
        ASSERT_EQ(calls.size(), 1u) << c.event;
        EXPECT_EQ(calls[0].event, c.event);
        EXPECT_EQ(calls[0].keys, c.keys);
        EXPECT_EQ(calls[0].x, c.x) << c.event;
        EXPECT_EQ(calls[0].y, c.y) << c.event;
    }
    // Leaves the full-screen view so the window is back to normal before TearDown.
    on_ui([] { rv::full_screen_leave(); });
    settle();
}

// The conversion itself, for the display states a window can be in.
TEST(MouseSurfacePoint, FollowsWhatThePaintShows) {
    // Only its address is used: a non-null display_window marks the state as full screen.
    int full_screen_window = 0;
    struct Case {
        const char* what;
        int surface_w, surface_h, display_w, display_h, scroll_x, scroll_y;
        bool fit, full_screen;
        int extent_x, extent_y;
        int cx, cy, x, y;
    } cases[] = {
        {"1:1", 640, 480, 300, 200, 0, 0, false, false, 0, 0, 10, 20, 10, 20},
        {"scrolled", 640, 480, 300, 200, 100, 50, false, false, 0, 0, 10, 10, 110, 60},
        {"scroll past the end shows the end", 640, 480, 300, 200, 900, 900, false, false, 0, 0, 0, 0, 340, 280},
        {"size to fit", 640, 480, 320, 240, 0, 0, true, false, 320, 240, 100, 100, 200, 200},
        {"size to fit ignores scrolling", 640, 480, 320, 240, 40, 30, true, false, 320, 240, 100, 100, 200, 200},
        {"size to fit, enlarged", 320, 200, 640, 400, 0, 0, true, false, 640, 400, 101, 99, 50, 49},
        {"full screen", 640, 480, 640, 480, 0, 0, false, true, 1280, 960, 640, 480, 320, 240},
        {"outside the client area", 640, 480, 300, 200, 100, 50, false, false, 0, 0, -20, -10, 80, 40},
    };
    // Traced: scrolled adds the scroll (10 + 100, 10 + 50). Past the end, the scroll is held at
    // surface minus display, 640 - 300 = 340 and 480 - 200 = 280. The enlarged fit truncates 101 x
    // 320 / 640 = 50.5 to 50. Full screen scales by the extent, 640 x 640 / 1280 = 320. A point
    // left of and above the client area gives 80, 40, not clamped to zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawState ds;
        // A real surface of the case's size, so the conversion can read its width and height.
        ASSERT_GE(surface_init(ds, c.surface_w, c.surface_h, 256, 8, 16, 32), 0);
        ds.window = &ds;
        ds.display_window = c.full_screen ? static_cast<void*>(&full_screen_window) : nullptr;
        ds.display_width = c.display_w;
        ds.display_height = c.display_h;
        ds.scroll_x = c.scroll_x;
        ds.scroll_y = c.scroll_y;
        ds.size_to_fit = c.fit ? 1 : 0;
        // The extent is set only in the fit and full-screen cases; the others leave it zero.
        ds.display_extent_x = c.extent_x;
        ds.display_extent_y = c.extent_y;
        int x = 0, y = 0;
        rv::mouse_surface_point(ds, c.cx, c.cy, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(Mouse, WaitOnTheProgramThreadEndsWithTheAwaitedEvent) {
    // The status-bar text expected while the wait runs; it names the window's title.
    const std::string pending = "Mouse input pending in Mouse";
    std::string before = status_message();
    // Another thread plays the user: it clicks once the wait shows in the
    // status bar. Events the wait does not ask for come first.
    std::thread user([&] {
        // The user thread posts only after the wait shows it has started, so the awaited click
        // cannot be handled before mouse_wait looks for it.
        ASSERT_TRUE(eventually([&] { return status_message() == pending; }));
        rv::plat::child_post_mouse(ws->handle, kMouseMove, 0, 1, 1);
        rv::plat::child_post_mouse(ws->handle, kMouseLeftDown, kMouseKeyLeft, 2, 2);
        // The first event in the wait's mask. It ends the wait with the shift key state at (30,
        // 40); the right press after it must not replace it.
        rv::plat::child_post_mouse(ws->handle, kMouseRightUp, kMouseKeyShift, 30, 40);
        rv::plat::child_post_mouse(ws->handle, kMouseRightDown, kMouseKeyRight, 50, 60);
    });
    int32_t keys = -1, x = -1, y = -1;
    // The return value is the event bit that ended the wait; the key state and position come back
    // through the references.
    int r = mouse_wait(kMouseRightUp | kMouseRightDown, keys, x, y);
    user.join();
    EXPECT_EQ(r, kMouseRightUp);
    EXPECT_EQ(keys, kMouseKeyShift);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(status_message(), before) << "the previous message is back";
    settle();

    // The next wait does not end with the right-button press that was
    // already handled.
    std::thread again([&] {
        ASSERT_TRUE(eventually([&] { return status_message() == pending; }));
        rv::plat::child_post_mouse(ws->handle, kMouseLeftDoubleClick, kMouseKeyLeft, 7, 8);
    });
    // The mask includes the right press again; the press posted in the first part must not end
    // this wait.
    r = mouse_wait(kMouseRightDown | kMouseLeftDoubleClick, keys, x, y);
    again.join();
    EXPECT_EQ(r, kMouseLeftDoubleClick);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// A menu routine waits on the message thread; the window goes on working.
std::atomic<int> g_menu_wait_result{0};
std::atomic<int> g_menu_wait_x{0};
// Defaults are unit 41 and left up; the two-window test changes them and then sets them back.
std::atomic<int32_t> g_menu_wait_unit{41};
std::atomic<int32_t> g_menu_wait_events{kMouseLeftUp};
// Menu routine: it runs on the message thread, so mouse_wait is called there with the focused
// unit's window as that thread's current window.
void wait_from_menu(int32_t&) {
    int32_t keys = 0, x = 0, y = 0;
    window_focus(g_menu_wait_unit);  // the message thread's current window
    g_menu_wait_result = mouse_wait(g_menu_wait_events, keys, x, y);
    // The x of the ending event; the test thread reads it once the result is non-zero.
    g_menu_wait_x = x;
}

TEST_F(Mouse, WaitOnTheMessageThreadFromAMenuRoutine) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
    int menu = new_menu("&Wait");
    // Read before menu_append, so it is the command id the new item receives; the test then sends
    // that command to the frame on the message thread.
    int id = rv::menu_state().next_id;
    ASSERT_EQ(menu_append(menu, 4, "&Click", wait_from_menu), 1);
    // Zero means the wait has not finished; the test polls for a non-zero result.
    g_menu_wait_result = 0;
    rv::plat::post_to_message_thread([id] { rv::frame_events()->command(id); });
    ASSERT_TRUE(eventually([] { return status_message() == "Mouse input pending in Mouse"; }));
    // Left down is not awaited but has a callback, which runs during the wait. Left up then ends
    // the wait at x 15.
    rv::plat::child_post_mouse(ws->handle, kMouseLeftDown, kMouseKeyLeft, 3, 4);
    rv::plat::child_post_mouse(ws->handle, kMouseLeftUp, 0, 15, 16);
    ASSERT_TRUE(eventually([] { return g_menu_wait_result != 0; }));
    EXPECT_EQ(g_menu_wait_result, kMouseLeftUp);
    EXPECT_EQ(g_menu_wait_x, 15);
    EXPECT_EQ(take_calls().size(), 1u) << "callbacks run during the wait";
    EXPECT_NE(status_message(), "Mouse input pending in Mouse");
}

// The program thread waits on one window while a menu routine waits on
// another for the same event: each wait ends with a click in its own
// window; the first click does not use up the other wait.
TEST_F(Mouse, WaitsOnTwoWindowsEndWithTheirOwnEvents) {
    const int32_t other_unit = 42;
    int other_number = unit_open_window(other_unit, "Other");
    ASSERT_GE(other_number, 0);
    WindowConfig c = sized(300, 200);
    ASSERT_EQ(window_set_config(c), 1);
    rv::WindowState* other = rv::window_by_number(other_number);
    // The program thread's wait is on unit 41's window, whose title gives the first pending
    // message.
    rv::choose_window(number);
    int menu = new_menu("&Other");
    int id = rv::menu_state().next_id;
    ASSERT_EQ(menu_append(menu, 4, "&Wait", wait_from_menu), 1);
    g_menu_wait_result = 0;
    // The menu routine will wait on the other window for left down, the same event the program
    // thread waits for.
    g_menu_wait_unit = other_unit;
    g_menu_wait_events = kMouseLeftDown;

    std::thread user([&] {
        // Order: the program thread's wait starts, then the menu wait, then a click in the other
        // window that must end only the menu wait; the click in unit 41's window comes last.
        ASSERT_TRUE(eventually([] { return status_message() == "Mouse input pending in Mouse"; }));
        rv::plat::post_to_message_thread([id] { rv::frame_events()->command(id); });
        ASSERT_TRUE(eventually([] { return status_message() == "Mouse input pending in Other"; }));
        rv::plat::child_post_mouse(other->handle, kMouseLeftDown, kMouseKeyLeft, 5, 5);
        ASSERT_TRUE(eventually([] { return g_menu_wait_result != 0; }));
        rv::plat::child_post_mouse(ws->handle, kMouseLeftDown, kMouseKeyLeft, 6, 7);
    });
    int32_t keys = 0, x = 0, y = 0;
    int r = mouse_wait(kMouseLeftDown, keys, x, y);
    user.join();
    // Restores the defaults the other menu test relies on.
    g_menu_wait_unit = kUnit;
    g_menu_wait_events = kMouseLeftUp;
    EXPECT_EQ(g_menu_wait_result, kMouseLeftDown);
    EXPECT_EQ(g_menu_wait_x, 5);
    EXPECT_EQ(r, kMouseLeftDown);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 7);
    unit_close(other_unit, 0);
    rv::choose_window(number);
}

TEST_F(Mouse, ClosingTheWindowEndsAWaitAndDropsItsCallbacks) {
    // One pass destroys the window; the other closes it but keeps it on screen.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "destroyed");
        // The first pass leaves the window gone, so the second pass opens it again through SetUp.
        if (!ws->handle || ws->closed) SetUp();
        ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
        // Counted: the record must outlive the window it stood for.
        rv::WindowRef closing = ws;
        std::thread closer([&] {
            ASSERT_TRUE(eventually([] { return status_message() == "Mouse input pending in Mouse"; }));
            if (keep)
                window_close(closing->number, 1);
            else
                on_ui([&] { rv::destroy_child_window(*closing); });
        });
        int32_t keys = 0, x = 0, y = 0;
        // In both passes the wait ends with -1 when its window goes.
        EXPECT_EQ(mouse_wait(kMouseLeftDown, keys, x, y), -1);
        closer.join();
        // Slot 0 is cleared: the registration does not survive the close.
        EXPECT_EQ(closing->mouse.callbacks[0].load(), nullptr);
        if (keep) {
            // The window is still on screen; its clicks reach no callback.
            rv::plat::child_post_mouse(closing->handle, kMouseLeftDown, kMouseKeyLeft, 1, 1);
            settle();
            EXPECT_TRUE(take_calls().empty());
        }
        unit_close(kUnit, 0);
        // After unit_close the unit has no window, so registering gives -2.
        EXPECT_EQ(mouse_register(kUnit, kMouseLeftDown, record), -2);
        // Destroys the kept window now that the checks are done.
        if (keep) on_ui([&] { rv::destroy_child_window(*closing); });
    }
}

TEST_F(Mouse, WaitWithoutACurrentWindowCannotStart) {
    box_log().clear();
    // Leaves this thread with no current window.
    rv::thread_record().current_window = -1;
    int32_t keys = 0, x = 0, y = 0;
    // The wait returns 0 at once and logs exactly one box whose text mentions rvgmouse.
    EXPECT_EQ(mouse_wait(kMouseLeftDown, keys, x, y), 0);
    // Restores the current window before anything else runs.
    rv::choose_window(number);
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("rvgmouse"), std::string::npos) << boxes[0].text;
}

TEST_F(Mouse, EventsDuringPauseReachNoCallback) {
    ASSERT_EQ(mouse_register(kUnit, kMouseLeftDown, record), 0);
    // While the program state is 1, posted events reach no callback; state 0 brings them back.
    program_state_set(1);
    post(kMouseLeftDown, kMouseKeyLeft, 1, 1);
    EXPECT_TRUE(take_calls().empty());
    program_state_set(0);
    post(kMouseLeftDown, kMouseKeyLeft, 1, 1);
    EXPECT_EQ(take_calls().size(), 1u);
}

TEST_F(Mouse, BurstOfMovesLosesNoEvent) {
    ASSERT_EQ(mouse_register(kUnit, kMouseMove, record), 0);
    // The 1000 moves are posted without settling, so they queue up together; positions wrap with %
    // 300 and % 200.
    for (int i = 0; i < 1000; ++i) rv::plat::child_post_mouse(ws->handle, kMouseMove, 0, i % 300, i % 200);
    ASSERT_TRUE(eventually([] {
        std::lock_guard<std::mutex> l(g_calls_lock);
        return g_calls.size() >= 1000;
    }));
    // Lets any extra event arrive, so the exact count below catches duplicates as well as losses.
    settle();
    std::vector<Call> calls = take_calls();
    ASSERT_EQ(calls.size(), 1000u);
    // The last move keeps its position: 999 % 300 is 99.
    EXPECT_EQ(calls[999].x, 999 % 300);
}

TEST(MouseDoubleClickTime, OutOfRangeValuesSetTheDefault) {
    struct Case {
        int32_t ms;
        int result, interval;
    } cases[] = {{0, 4, 500}, {-5, 4, 500}, {2001, 4, 500}, {1, 0, 1}, {2000, 0, 2000}, {250, 0, 250}};
    // Values outside 1 to 2000 return 4 and set the interval to 500; values inside the range
    // return 0 and set exactly that interval.
    for (const Case& c : cases) {
        EXPECT_EQ(mouse_set_double_click_time(c.ms), c.result) << c.ms;
        int interval = 0;
        // The platform interval is read on the message thread after each call.
        on_ui([&] { interval = rv::plat::double_click_interval(); });
        EXPECT_EQ(interval, c.interval) << c.ms;
    }
}

}  // namespace
