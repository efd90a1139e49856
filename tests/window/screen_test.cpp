// What the X server shows while a menu routine holds the message thread:
// its drawing at once, drawing from the program thread, and nothing of the
// input or calls that must wait for it. Runs on a real X server.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include <ravendel/mouse.h>

#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

namespace {

using rv::plat::Rect;
using rv::plat::Snapshot;
using rvtest::wait_until;

constexpr int32_t kRgbFlag = 0;  // gfx_set_color_rgb takes 0x00BBGGRR
constexpr int16_t kFilled = 3;
constexpr int kSleepStepMs = 300;
constexpr double kRoutineLimitS = 15;

// Colours as drawn (0x00BBGGRR) and as shown (0xRRGGBB).
constexpr int32_t bgr(uint32_t rgb) {
    return kRgbFlag | static_cast<int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// The default window, 320 x 200 and black, its drawing on the screen.
void black_window() {
    WindowConfig c = rvtest::sized(320, 200);
    window_set_config(c);
    gfx_set_color_rgb(bgr(0x000000));
    gfx_rectangle(kFilled, 0, 0, 319, 199);
    rvtest::settle();
}

int count(const Snapshot& s, uint32_t rgb) {
    int n = 0;
    for (uint32_t p : s.pixels) n += (p & 0xFFFFFF) == rgb;
    return n;
}

// The routine under test: draws what the case asks, then sleeps in steps
// of 300 ms until the test has looked at the screen.
struct Routine {
    std::function<void()> draw;
    std::atomic<int> stage{0};  // 1: drawn and sleeping, 2: returned
    std::atomic<bool> looked{false};
};
Routine g_routine;
std::atomic<int> g_second_runs{0};

void drawing_routine(int32_t&) {
    if (g_routine.draw) g_routine.draw();
    g_routine.stage = 1;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRoutineLimitS);
    while (!g_routine.looked && std::chrono::steady_clock::now() < until) sleep_ms(kSleepStepMs);
    g_routine.stage = 2;
}

void second_routine(int32_t&) { ++g_second_runs; }

std::atomic<int> g_clicks{0};
void on_click(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) { ++g_clicks; }

class ScreenWhileRoutineSleeps : public ::testing::Test {
protected:
    static int draw_id_, second_id_;

    static void SetUpTestSuite() {
        int menu = rvtest::new_menu("&Screen");
        menu_append(menu, 4, "&Draw", drawing_routine);
        menu_append(menu, 4, "&Second", second_routine);
        draw_id_ = rvtest::popup_item(menu, 0).id;
        second_id_ = rvtest::popup_item(menu, 1).id;
    }

    void SetUp() override {
        black_window();
        g_routine.draw = nullptr;
        g_routine.stage = 0;
        g_routine.looked = false;
        g_second_runs = 0;
    }

    void TearDown() override {
        g_routine.looked = true;
        wait_until([] { return g_routine.stage != 1; }, kRoutineLimitS + 5);
    }

    // Chooses the item with command `id` as a click on the menu would.
    static void choose(int id) {
        rv::plat::post_to_message_thread([id] { rv::frame_events()->command(id); });
    }

    // Surface rectangle (x, y, w, h) of window 1024 on the screen; the view
    // is 1:1 and not scrolled.
    static Rect on_screen(int x, int y, int w, int h) {
        Rect client;
        rvtest::on_ui([&] { client = rv::plat::child_screen_rect(rv::window_by_number(1024)->handle); });
        return {client.x + x, client.y + y, w, h};
    }

    // The colours of a picture, for failure messages.
    static std::string colours(const Snapshot& s) {
        std::map<uint32_t, int> seen;
        for (uint32_t p : s.pixels) ++seen[p & 0xFFFFFF];
        std::string out;
        char buf[32];
        for (const auto& [rgb, n] : seen) {
            std::snprintf(buf, sizeof buf, "%06X x%d ", rgb, n);
            out += buf;
        }
        return out;
    }
};
int ScreenWhileRoutineSleeps::draw_id_ = 0;
int ScreenWhileRoutineSleeps::second_id_ = 0;

// Each drawing operation, made by a routine on the message thread, is on
// the screen while the routine sleeps after it.
TEST_F(ScreenWhileRoutineSleeps, RoutineDrawingShowsDuringItsSleep) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        Rect area;       // surface rectangle looked at
        uint32_t shown;  // colour expected there
        int at_least;    // pixels of that colour
    };
    const Case cases[] = {
        {"filled rectangle",
         [] {
             gfx_set_color_rgb(bgr(0x2080C0));
             gfx_rectangle(kFilled, 40, 30, 139, 89);
         },
         {40, 30, 100, 60},
         0x2080C0,
         100 * 60},
        {"text",
         [] {
             fonts_initialize();
             font_set("t'tahoma'h30", 12);
             gfx_set_color_rgb(bgr(0xD0D0D0));
             int16_t x = 20, y = 100;
             gfx_move_to(x, y);
             text_out("Espere...", 9);
         },
         {20, 100, 120, 40},
         0xD0D0D0,
         30},
        {"pixels",
         [] {
             for (int16_t i = 0; i < 50; ++i) gfx_set_pixel_rgb(static_cast<int16_t>(200 + i), 150, bgr(0x00FF00));
         },
         {200, 150, 50, 1},
         0x00FF00,
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const Rect area = on_screen(c.area.x, c.area.y, c.area.w, c.area.h);
        g_routine.draw = c.draw;
        choose(draw_id_);
        ASSERT_TRUE(wait_until([] { return g_routine.stage.load() == 1; }));
        Snapshot shot = rv::plat::screen_image(area);
        const bool still_sleeping = g_routine.stage == 1;
        g_routine.looked = true;
        ASSERT_TRUE(wait_until([] { return g_routine.stage.load() == 2; }, kRoutineLimitS + 5));
        ASSERT_TRUE(still_sleeping);
        ASSERT_EQ(shot.width, c.area.w);
        EXPECT_GE(count(shot, c.shown), c.at_least) << colours(shot);
    }
}

// Drawing from the program thread still reaches the screen while a routine
// sleeps on the message thread.
TEST_F(ScreenWhileRoutineSleeps, ProgramThreadDrawingShowsWhileARoutineSleeps) {
    // Calls to the message thread wait for the routine: the place on the
    // screen is read before.
    const Rect area = on_screen(10, 10, 50, 40);
    choose(draw_id_);
    ASSERT_TRUE(wait_until([] { return g_routine.stage.load() == 1; }));
    gfx_set_color_rgb(bgr(0xC04020));
    gfx_rectangle(kFilled, 10, 10, 59, 49);
    Snapshot shot;
    const bool shown = wait_until(
        [&] {
            shot = rv::plat::screen_image(area);
            return count(shot, 0xC04020) == 50 * 40 || g_routine.stage != 1;
        },
        5);
    const bool still_sleeping = g_routine.stage == 1;
    g_routine.looked = true;
    ASSERT_TRUE(shown);
    ASSERT_TRUE(still_sleeping) << "the routine ended before the drawing showed";
    EXPECT_EQ(count(shot, 0xC04020), 50 * 40);
}

// While the routine sleeps, another menu command and a call from another
// thread wait; both run once it has returned.
TEST_F(ScreenWhileRoutineSleeps, CommandsAndCallsWaitForTheRoutine) {
    choose(draw_id_);
    ASSERT_TRUE(wait_until([] { return g_routine.stage.load() == 1; }));
    choose(second_id_);
    std::atomic<bool> called{false};
    std::thread caller([&] { rv::plat::call_on_message_thread([&] { called = true; }); });
    // Several of the routine's sleeps pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSleepStepMs));
    const int second_during = g_second_runs;
    const bool called_during = called;
    const bool still_sleeping = g_routine.stage == 1;
    g_routine.looked = true;
    ASSERT_TRUE(wait_until([&] { return g_second_runs.load() == 1 && called.load(); }, 10));
    caller.join();
    ASSERT_TRUE(still_sleeping);
    EXPECT_EQ(second_during, 0);
    EXPECT_FALSE(called_during);
}

// A click made while the routine sleeps (a real one, through the X server)
// reaches the window's mouse callback only after the routine has returned.
TEST_F(ScreenWhileRoutineSleeps, AClickWaitsForTheRoutine) {
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    g_clicks = 0;
    ASSERT_EQ(mouse_register(0, kMouseLeftDown, on_click), 0);
    const Rect at = on_screen(100, 100, 1, 1);
    choose(draw_id_);
    ASSERT_TRUE(wait_until([] { return g_routine.stage.load() == 1; }));
    const std::string click = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    // Several of the routine's sleeps pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kSleepStepMs));
    const int clicks_during = g_clicks;
    const bool still_sleeping = g_routine.stage == 1;
    g_routine.looked = true;
    const bool clicked_after = wait_until([] { return g_clicks.load() == 1; }, 10);
    mouse_unregister(0, kMouseLeftDown);
    ASSERT_TRUE(still_sleeping);
    EXPECT_EQ(clicks_during, 0);
    EXPECT_TRUE(clicked_after);
}

// Calls from the program thread that change the frame one after another
// (a program laying out its windows) get it painted once they pause rather
// than once for every call, and what they changed reaches the screen
// whether the program then sleeps or computes on.
class CallsInABurst : public ::testing::Test {
protected:
    void SetUp() override { black_window(); }

    static int paints() {
        int n = 0;
        rvtest::on_ui([&] { n = rv::plat::frame_paint_count(rv::G().frame); });
        return n;
    }
};

TEST_F(CallsInABurst, TheFrameIsPaintedOnceTheyPauseNotForEachCall) {
    constexpr int kCalls = 20;
    const int before = paints();
    // The status bar goes and comes back with each pair: every call lays
    // the frame out again and asks for a paint.
    for (int i = 0; i < kCalls; ++i) menu_click(1);
    sleep_ms(50);
    rvtest::settle();
    const int made = paints() - before;
    EXPECT_GE(made, 1);
    EXPECT_LE(made, kCalls / 4) << "the frame was painted after many of the calls";
}

TEST_F(CallsInABurst, DrawingFollowedByCallsShowsWhileTheProgramComputesOn) {
    Rect area;
    rvtest::on_ui([&] {
        const Rect client = rv::plat::child_screen_rect(rv::window_by_number(1024)->handle);
        area = {client.x + 10, client.y + 10, 50, 40};
    });
    gfx_set_color_rgb(bgr(0x3060C0));
    gfx_rectangle(kFilled, 10, 10, 59, 49);
    for (int i = 0; i < 20; ++i) window_set_description(0, "burst");
    // From here on no call and no sleep of the runtime: only the screen is
    // read, through a connection of its own.
    Snapshot shot;
    const bool shown = wait_until(
        [&] {
            shot = rv::plat::screen_image(area);
            return count(shot, 0x3060C0) == 50 * 40;
        },
        5);
    EXPECT_TRUE(shown) << count(shot, 0x3060C0) << " of " << 50 * 40 << " pixels";
}

// Processing the pending events (as a program's call does before it looks
// at the screen) makes the paints held for a burst of calls too.
TEST_F(CallsInABurst, ProcessingPendingEventsMakesTheHeldPaint) {
    gfx_set_color_rgb(bgr(0x60C030));
    gfx_rectangle(kFilled, 10, 10, 59, 49);
    window_set_description(0, "burst");
    Snapshot shot;
    rvtest::on_ui([&] {
        rv::plat::process_events();
        shot = rv::plat::child_screen_image(rv::window_by_number(1024)->handle);
    });
    EXPECT_EQ(count(shot, 0x60C030), 50 * 40);
}

}  // namespace
