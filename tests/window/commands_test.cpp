// The standard commands: Pause and Resume with their state table, stopping
// threads that only compute or that draw, Size To Fit, Full Screen, the
// command and navigation keys, and the help viewer's topics.
#include "runtime/window/commands.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/graphics.h"
#include "runtime/window/full_screen.h"
#include "runtime/window/keyboard.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/pause.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RV_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define RV_UNDER_TSAN 1
#endif

using namespace rvtest;

namespace {

void command(int id) {
    on_ui([id] { rv::run_predefined_command(id); });
}

bool pause_settled() {
    bool done = false;
    on_ui([&] { done = !rv::pause_taking(); });
    return done;
}

// Pauses as the menu does and waits until the pause is taken.
void pause_and_wait() {
    command(1008);
    ASSERT_TRUE(wait_until([] { return pause_settled() && rv::program_paused(); }, 5));
}

// A thread of the program that only computes: it never calls the runtime
// after registering.
struct Spinner {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> count{0};
    std::atomic<bool> ready{false};
    std::thread thread;
    std::atomic<uint64_t> sink{0};

    void start() {
        thread = std::thread([this] {
            rv::thread_record();
            ready = true;
            uint64_t x = 1;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int i = 0; i < 1000; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
                count.fetch_add(1, std::memory_order_relaxed);
            }
            sink = x;
        });
        ASSERT_TRUE(wait_until([this] { return ready.load(); }));
    }
    // True when the count moves within `ms`.
    bool advances(int ms = 60) {
        uint64_t before = count.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return count.load() != before;
    }
    // True when the count moves within 5 s (a busy machine may be slow to
    // give the thread a processor again).
    bool goes_on() {
        uint64_t before = count.load();
        return wait_until([&] { return count.load() != before; }, 5);
    }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

// The test thread drives the pauses, so it is never parked itself; each
// test ends with the program running again.
class Pausing : public ::testing::Test {
protected:
    void SetUp() override { rv::thread_record().parkable = false; }
    void TearDown() override {
        for (int i = 0; i < 3 && rv::G().program_state == 1; ++i) command(1009);
        EXPECT_EQ(rv::G().program_state.load(), 0);
        rv::thread_record().parkable = true;
    }
};

TEST_F(Pausing, StateTableWithKeepPaused) {
#ifdef RV_UNDER_TSAN
    GTEST_SKIP() << "the thread checker only delivers signals at calls it watches";
#endif
    // Pause, a Select-like Pause while paused (its follow-up runs at once),
    // Resume (only clears the request), Resume (runs again).
    Spinner spin;
    spin.start();
    struct Step {
        const char* what;
        int command;  // 1008, 1009, or 0 for a Pause with a follow-up
        int state;    // program state afterwards
        bool runs;    // the spinner advances afterwards
    };
    const Step steps[] = {
        {"Pause", 1008, 1, false}, {"Select-like Pause", 0, 1, false},      {"Resume after Select", 1009, 1, false},
        {"Resume", 1009, 0, true}, {"Resume while running", 1009, 0, true},
    };
    std::atomic<int> followed{0};
    for (const Step& s : steps) {
        if (s.command == 1008) {
            pause_and_wait();
        } else if (s.command == 0) {
            on_ui([&] { rv::pause_command([&] { ++followed; }); });
            EXPECT_EQ(followed.load(), 1) << s.what;
        } else {
            command(s.command);
        }
        settle();
        EXPECT_EQ(rv::G().program_state.load(), s.state) << s.what;
        if (s.runs)
            EXPECT_TRUE(spin.goes_on()) << s.what;
        else
            EXPECT_FALSE(spin.advances()) << s.what;
    }
    spin.finish();
}

TEST_F(Pausing, ComputingThreadStopsAndGoesOn) {
#ifdef RV_UNDER_TSAN
    GTEST_SKIP() << "the thread checker only delivers signals at calls it watches";
#endif
    Spinner spin;
    spin.start();
    ASSERT_TRUE(spin.advances());
    for (int round = 0; round < 5; ++round) {
        pause_and_wait();
        uint64_t at_pause = spin.count.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(spin.count.load(), at_pause) << "round " << round;
        EXPECT_EQ(rv::plat::status_bar_texts(rv::G().frame).left, "Paused");
        command(1009);
        EXPECT_TRUE(wait_until([&] { return spin.count.load() > at_pause + 2; }, 5)) << "round " << round;
        settle();
        std::string left;
        on_ui([&] { left = rv::plat::status_bar_texts(rv::G().frame).left; });
        EXPECT_EQ(left, "Running");
    }
    spin.finish();
}

// A thread that keeps taking the keyboard lock (as reads and paste checks
// do) is never parked holding it: the message thread takes the same lock
// for every typed character, and would wait for ever.
TEST_F(Pausing, KeyboardLockIsFreeWhileTheProgramIsPaused) {
    std::atomic<bool> stop{false}, ready{false};
    std::atomic<uint64_t> checks{0};
    std::thread checker([&] {
        rv::thread_record();
        ready = true;
        while (!stop.load(std::memory_order_relaxed)) {
            (void)rv::paste_pending();
            checks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    ASSERT_TRUE(wait_until([&] { return ready.load(); }));
    for (int round = 0; round < 30; ++round) {
        pause_and_wait();
        bool pending = true;
        on_ui([&] { pending = rv::paste_pending(); });  // hangs when the lock went with the thread
        EXPECT_FALSE(pending);
        command(1009);
        uint64_t before = checks.load();
        ASSERT_TRUE(wait_until([&] { return checks.load() > before; }, 5)) << "round " << round;
    }
    stop = true;
    checker.join();
}

TEST_F(Pausing, ThreadDrawingWithoutPauseCanBePausedAndPaints) {
    // A thread of the program drawing all the time: every pause is taken,
    // the window still paints while it lasts, and drawing goes on after.
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    std::thread painter([&] {
        int i = 0;
        while (!stop) {
            gfx_set_color_rgb((i * 40) & 0xFFFFFF);
            gfx_rectangle(3, 0, 0, 50 + i % 50, 40);
            gfx_set_pixel_rgb(i % 100, 60, 0x00FF00);
            ++i;
            drawn = i;
        }
    });
    ASSERT_TRUE(wait_until([&] { return drawn > 10; }));
    for (int round = 0; round < 10; ++round) {
        pause_and_wait();
        int at_pause = drawn;
        // The window paints (synchronously) while the drawing thread is parked.
        bool painted = false;
        on_ui([&] {
            rv::plat::child_repaint_now(rv::window_by_number(1024)->handle);
            painted = true;
        });
        EXPECT_TRUE(painted) << "round " << round;
        settle();
#ifndef RV_UNDER_TSAN
        // (The thread checker may hold the parking signal back for a while.)
        EXPECT_LE(drawn - at_pause, 1) << "round " << round;
#endif
        command(1009);
        EXPECT_TRUE(wait_until([&] { return drawn > at_pause + 3; }, 5)) << "round " << round;
    }
    stop = true;
    painter.join();
}

TEST_F(Pausing, AfterTheProgramFinishedNothingStops) {
    Spinner spin;
    spin.start();
    rv::G().program_state = 2;
    std::atomic<int> followed{0};
    on_ui([&] { rv::pause_command([&] { ++followed; }); });
    EXPECT_EQ(followed.load(), 1);
    EXPECT_TRUE(pause_settled());
    EXPECT_EQ(rv::G().program_state.load(), 2);
    EXPECT_TRUE(spin.goes_on());
    command(1009);
    EXPECT_EQ(rv::G().program_state.load(), 2);
    rv::G().program_state = 0;
    spin.finish();
}

std::atomic<int> g_calls{0};
void counted(int32_t&) { ++g_calls; }

TEST_F(Pausing, ApplicationItemsGrayAndAreNotCalled) {
    int m = new_menu("&Work");
    ASSERT_EQ(menu_append(m, 4, "&Count", counted), 1);
    // Items the program grayed or disabled itself.
    ASSERT_EQ(menu_append(m, 1, "&Gray", counted), 1);
    ASSERT_EQ(menu_append(m, 2, "&Disabled", counted), 1);
    int id = popup_item(m, 0).id;
    auto choose = [id] { on_ui([id] { rv::frame_events()->command(id); }); };
    g_calls = 0;
    pause_and_wait();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(popup_item(m, i).grayed) << i;
    choose();
    EXPECT_EQ(g_calls.load(), 0);
    command(1009);
    // Resume gives each item its own state back.
    EXPECT_FALSE(popup_item(m, 0).grayed);
    EXPECT_TRUE(popup_item(m, 1).grayed);
    EXPECT_FALSE(popup_item(m, 2).grayed);
    EXPECT_TRUE(popup_item(m, 2).disabled);
    choose();
    EXPECT_EQ(g_calls.load(), 1);
    menu_delete(m, 0);
}

// True when the message thread runs a posted task within `seconds`. A
// message thread that does not is frozen for good: the run cannot go on.
bool message_thread_answers(double seconds = 5) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    rv::plat::post_to_message_thread([answered] { *answered = true; });
    if (wait_until([&] { return answered->load(); }, seconds)) return true;
    ADD_FAILURE() << "the message thread is frozen";
    std::fflush(nullptr);
    std::_Exit(1);
}

TEST_F(Pausing, AClickIntoAWindowAParkedThreadDrawsIsAnswered) {
    // A thread of the program draws into a second window all the time while
    // the first is active; the pause parks it, and a click then activates
    // the second window and reaches its mouse handling.
    constexpr int32_t kUnit = 45;
    std::atomic<bool> stop{false}, ready{false};
    std::atomic<int> drawn{0}, number{-1};
    std::thread drawer([&] {
        number = unit_open_window(kUnit, "Drawn");
        WindowConfig c = sized(320, 200);
        window_set_config(c);
        ready = true;
        for (int i = 0; !stop; ++i) {
            gfx_set_color_rgb((i * 40) & 0xFFFFFF);
            for (int k = 0; k < 20; ++k) gfx_rectangle(3, 0, 0, 300, 180);
            drawn = i;
        }
        unit_close(kUnit, 0);
    });
    ASSERT_TRUE(wait_until([&] { return ready.load() && drawn > 3; }));
    rv::WindowRef second = rv::window_ref(number);
    ASSERT_TRUE(second);
    for (int round = 0; round < 5; ++round) {
        on_ui([] { rv::plat::child_activate(rv::window_by_number(1024)->handle); });
        pause_and_wait();
        on_ui([&] { rv::plat::child_post_mouse(second->handle, kMouseLeftDown, kMouseKeyLeft, 10, 10); });
        EXPECT_TRUE(message_thread_answers()) << "round " << round;
        on_ui([&] { rv::plat::child_post_mouse(second->handle, kMouseLeftUp, 0, 10, 10); });
        EXPECT_TRUE(message_thread_answers()) << "round " << round;
        command(1009);
        int at = drawn;
        EXPECT_TRUE(wait_until([&] { return drawn > at; }, 5)) << "round " << round;
    }
    stop = true;
    drawer.join();
    rv::choose_window(1024);
}

TEST_F(Pausing, APauseDuringLongTextOutputIsTakenBetweenItsPieces) {
    // A thread of the program writes 200,000 characters at a time into the
    // active window, holding its output lock for each whole text: the pause
    // parks it between two pieces of output, and it writes on after Resume.
#ifdef RV_UNDER_TSAN
    const size_t length = 20000;  // the thread checker writes a hundred times slower
#else
    const size_t length = 200000;
#endif
    std::string text;
    while (text.size() < length) text += "Ravendel pauses a long text between two of its pieces.\n";
    on_ui([] { rv::plat::child_activate(rv::window_by_number(1024)->handle); });
    std::atomic<bool> stop{false}, writing{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        rv::thread_record();
        writing = true;
        while (!stop) {
            text_write(text.c_str());
            ++written;
        }
    });
    EXPECT_TRUE(wait_until([&] { return writing.load(); }, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int round = 0; round < 3; ++round) {
        command(1008);
        EXPECT_TRUE(wait_until([] { return pause_settled() && rv::program_paused(); }, 10)) << "round " << round;
        command(1009);
    }
    stop = true;
    writer.join();
}

TEST_F(Pausing, AProgramThatFinishesWhileThePauseIsTakenIsNotLeftParked) {
    // The pause taker waits for the window's drawing lock (held here); the
    // program finishes meanwhile. The thread it then parks is let go again
    // and the state stays Finished.
    Spinner spin;
    spin.start();
    DrawState* ds = rv::surface_state(rv::window_by_number(1024)->surface);
    std::unique_lock<std::recursive_mutex> held(ds->lock);
    command(1008);
    EXPECT_FALSE(pause_settled());
    rv::G().program_state = 2;
    held.unlock();
    EXPECT_TRUE(wait_until([] { return pause_settled(); }, 10));
    EXPECT_EQ(rv::G().program_state.load(), 2);
    EXPECT_TRUE(spin.goes_on()) << "the thread stayed parked";
    rv::G().program_state = 0;
    spin.finish();
}

TEST_F(Pausing, AThreadInsideTheCLibraryIsNotParkedThere) {
    // A thread of the program blocked in read(): it could hold a lock of the
    // C library there, so it is not parked, and the program is not shown as
    // "Paused" when not every thread could be stopped.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<bool> ready{false}, got{false};
    std::thread reader([&] {
        rv::thread_record();
        ready = true;
        char c;
        got = read(fds[0], &c, 1) == 1;
    });
    ASSERT_TRUE(wait_until([&] { return ready.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int beeps = rv::plat::beep_count();
    command(1008);
    EXPECT_TRUE(wait_until([] { return pause_settled(); }, 20));
    EXPECT_EQ(rv::G().program_state.load(), 0);
    EXPECT_EQ(rv::plat::status_bar_texts(rv::G().frame).left, "Running");
    EXPECT_GT(rv::plat::beep_count(), beeps);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    reader.join();
    EXPECT_TRUE(got.load());
    close(fds[0]);
    close(fds[1]);
}

// Presses a key in the active window as the desktop delivers it.
void press(int vk, int mods, const std::string& text = "") {
    on_ui([&] { rv::plat::child_post_key(rv::window_by_number(1024)->handle, vk, mods, text); });
    settle();
}

TEST_F(Pausing, ControlKeysFollowTheBar) {
    auto& present = rv::menu_state().present;
    // No Pause on the bar: Ctrl+S does nothing.
    bool had_pause = false;
    on_ui([&] { had_pause = present.erase(1008) > 0; });
    press('S', rv::plat::kModCtrl, "s");
    EXPECT_TRUE(pause_settled());
    EXPECT_EQ(rv::G().program_state.load(), 0);
    // With Pause present: Ctrl+S pauses, Ctrl+Q resumes; Esc resumes too.
    on_ui([&] { present.insert(1008); });
    press('S', rv::plat::kModCtrl, "s");
    ASSERT_TRUE(wait_until([] { return pause_settled() && rv::program_paused(); }, 5));
    press('Q', rv::plat::kModCtrl, "q");
    EXPECT_EQ(rv::G().program_state.load(), 0);
    press('S', rv::plat::kModCtrl, "s");
    ASSERT_TRUE(wait_until([] { return pause_settled() && rv::program_paused(); }, 5));
    press(rv::plat::kVkEscape, 0, "\x1b");
    EXPECT_EQ(rv::G().program_state.load(), 0);
    on_ui([&] {
        if (!had_pause) present.erase(1008);
    });
}

bool g_hook_calls = false;
bool ending_hook(rv::WindowState&) {
    g_hook_calls = true;
    return true;
}

TEST_F(Pausing, EscEndsASelectionModeBeforeTheProgramRuns) {
    // The Select commands pause through pause_command; Esc then ends the
    // marking mode and resumes.
    std::atomic<bool> marking{false};
    on_ui([&] { rv::pause_command([&] { marking = true; }); });
    ASSERT_TRUE(wait_until([&] { return marking.load() && pause_settled(); }, 5));
    rv::selection_end_hook = ending_hook;
    g_hook_calls = false;
    press(rv::plat::kVkEscape, 0, "\x1b");
    EXPECT_TRUE(g_hook_calls);
    EXPECT_EQ(rv::G().program_state.load(), 0);
    rv::selection_end_hook = nullptr;
}

TEST(CommandKeys, ControlCWithoutExitDoesNotClose) {
    auto& present = rv::menu_state().present;
    bool had = false;
    on_ui([&] { had = present.erase(1000) > 0; });
    int beeps = rv::plat::beep_count();
    press('C', rv::plat::kModCtrl, "c");
    EXPECT_FALSE(rv::G().frame_destroyed);
    EXPECT_EQ(rv::plat::beep_count(), beeps + 1);  // nobody took the character
    on_ui([&] {
        if (had) present.insert(1000);
    });
}

// A window of its own on unit 41 with a 640 x 480 surface: blue, its
// bottom-right quarter red.
class Surface640 : public ::testing::Test {
protected:
    static constexpr int32_t kUnit = 41;
    void SetUp() override {
        SizeRecord frame{4, 0, 0, 700, 900};
        window_set_size(kFrameUnit, frame);
        number = unit_open_window(kUnit, "Fit");
        ASSERT_GE(number, 0);
        WindowConfig c = sized(640, 480);
        ASSERT_EQ(window_set_config(c), 1);
        SizeRecord small{4, 0, 0, 15, 40};  // 320 x 240 client
        ASSERT_EQ(window_set_size(kUnit, small), 0);
        gfx_set_color_rgb(0xFF0000);  // blue
        gfx_rectangle(3, 0, 0, 639, 479);
        gfx_set_color_rgb(0x0000FF);  // red
        gfx_rectangle(3, 320, 240, 639, 479);
        ws = rv::window_by_number(number);
        on_ui([&] { rv::plat::child_activate(ws->handle); });
        settle();
        m = new_menu("&View");
        menu_append(m, 4, "&Size To Fit", cb_size_to_fit);
    }
    void TearDown() override {
        if (ws && ws->scale_to_fit) command(1006);
        on_ui([] {
            if (rv::full_screen_active()) rv::full_screen_leave();
        });
        menu_delete(m, 0);
        unit_close(kUnit, 0);
        rv::choose_window(1024);
    }
    rv::plat::Snapshot shown() {
        settle();
        rv::plat::Snapshot shot;
        on_ui([&] { shot = rv::plat::child_snapshot(ws->handle); });
        return shot;
    }
    int number = -1, m = 0;
    rv::WindowState* ws = nullptr;
};

TEST_F(Surface640, SizeToFitScalesIntoTheSmallerClient) {
    rv::plat::Snapshot one = shown();
    ASSERT_GT(one.width, 100);
    ASSERT_LT(one.width, 640);
    // 1:1: the top-left of the surface, all blue.
    EXPECT_EQ(one.at(one.width - 1, one.height - 1), 0x0000FFu);
    command(1006);
    EXPECT_TRUE(ws->scale_to_fit);
    EXPECT_TRUE(popup_item(m, 0).checked);
    rv::plat::Snapshot fit = shown();
    EXPECT_EQ(fit.at(fit.width / 4, fit.height / 4), 0x0000FFu);
    EXPECT_EQ(fit.at(fit.width * 3 / 4, fit.height * 3 / 4), 0xFF0000u);
    // Drawing while scaled shows at once: the top-left quarter turns green.
    gfx_set_color_rgb(0x00FF00);
    gfx_rectangle(3, 0, 0, 319, 239);
    rv::plat::Snapshot drawn = shown();
    EXPECT_EQ(drawn.at(drawn.width / 4, drawn.height / 4), 0x00FF00u);
    command(1006);
    EXPECT_FALSE(ws->scale_to_fit);
    EXPECT_FALSE(popup_item(m, 0).checked);
}

TEST_F(Surface640, NavigationKeysScrollUnlessAReadWaits) {
    auto pos = [&] {
        int x = 0, y = 0;
        settle();
        on_ui([&] { rv::plat::child_scroll_pos(ws->handle, &x, &y); });
        return std::pair<int, int>(x, y);
    };
    auto key = [&](int vk, int mods) {
        on_ui([&] { rv::plat::child_post_key(ws->handle, vk, mods, ""); });
        settle();
    };
    rv::plat::Rect client;
    on_ui([&] { client = rv::plat::child_client_rect(ws->handle); });
    struct Case {
        int vk, mods;
        int x, y;  // expected afterwards; -1: the far edge
    };
    const int max_x = 640 - client.w, max_y = 480 - client.h;
    const Case cases[] = {
        {rv::plat::kVkNext, 0, 0, std::min(client.h, max_y)},
        {rv::plat::kVkHome, rv::plat::kModCtrl, 0, 0},
        {rv::plat::kVkEnd, 0, max_x, 0},
        {rv::plat::kVkEnd, rv::plat::kModCtrl, max_x, max_y},
        {rv::plat::kVkHome, 0, 0, max_y},
        {rv::plat::kVkUp, 0, 0, max_y - 16},
        {rv::plat::kVkRight, 0, 8, max_y - 16},
        {rv::plat::kVkPrior, rv::plat::kModCtrl, 0, max_y - 16},
    };
    for (const Case& c : cases) {
        key(c.vk, c.mods);
        EXPECT_EQ(pos(), std::make_pair(c.x, c.y)) << "key " << c.vk << " mods " << c.mods;
    }
    auto waiting = [] {
        std::string text;
        on_ui([&] { text = rv::plat::status_bar_texts(rv::G().frame).right; });
        return text == "Input pending in Fit";
    };
    // A line read never takes them: they scroll while it waits.
    auto before = pos();
    std::thread user([&] {
        ASSERT_TRUE(wait_until(waiting));
        key(rv::plat::kVkPrior, 0);
        on_ui([&] { rv::plat::child_post_key(ws->handle, rv::plat::kVkReturn, 0, "\r"); });
    });
    char line[8];
    EXPECT_EQ(window_read_line(line, 8, number), 0);
    user.join();
    EXPECT_EQ(pos(), std::make_pair(before.first, std::max(0, before.second - client.h)));
    // A single-key read takes them.
    before = pos();
    std::thread presser([&] {
        ASSERT_TRUE(wait_until(waiting));
        key(rv::plat::kVkNext, 0);
    });
    EXPECT_NE(window_read_key(), 0);
    presser.join();
    EXPECT_EQ(pos(), before);
}

TEST_F(Surface640, FullScreenShowsTheSurfaceScaledAndComesBack) {
    // Alt+Enter in the window opens the view.
    on_ui([&] { rv::plat::child_post_key(ws->handle, rv::plat::kVkReturn, rv::plat::kModAlt, ""); });
    settle();
    ASSERT_TRUE(rv::full_screen_active());
    auto view = [] {
        settle();
        rv::plat::Snapshot shot;
        on_ui([&] { shot = rv::plat::full_screen_snapshot(rv::full_screen_handle()); });
        return shot;
    };
    rv::plat::Snapshot shot = view();
    rv::plat::Metrics metrics = rv::plat::metrics();
    EXPECT_EQ(shot.width, metrics.screen_w);
    EXPECT_EQ(shot.height, metrics.screen_h);
    EXPECT_EQ(shot.at(shot.width / 4, shot.height / 4), 0x0000FFu);
    EXPECT_EQ(shot.at(shot.width * 3 / 4, shot.height * 3 / 4), 0xFF0000u);
    // Drawing from the program thread shows in the view at once.
    gfx_set_color_rgb(0x00FF00);
    gfx_rectangle(3, 0, 0, 319, 239);
    shot = view();
    EXPECT_EQ(shot.at(shot.width / 4, shot.height / 4), 0x00FF00u);
    // The command again leaves it; the surface fits the screen, so the
    // frame keeps its state.
    command(1007);
    EXPECT_FALSE(rv::full_screen_active());
    rv::plat::ShowState state{};
    on_ui([&] { state = rv::plat::frame_state(rv::G().frame); });
    EXPECT_EQ(state, rv::plat::ShowState::Normal);
}

TEST(FullScreen, FrameComesBackMaximisedWhenTheSurfaceDoesNotFit) {
    const rv::plat::Metrics screen = rv::plat::metrics();
    struct Case {
        const char* what;
        int w, h;
        rv::plat::ShowState after;
    };
    const Case cases[] = {
        {"larger both ways", 1200, 900, rv::plat::ShowState::Maximised},
        {"wider only", screen.screen_w + 1, 200, rv::plat::ShowState::Maximised},
        {"taller only", 200, screen.screen_h + 1, rv::plat::ShowState::Maximised},
        {"exactly the screen", screen.screen_w, screen.screen_h, rv::plat::ShowState::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int number = unit_open_window(42, "Large");
        ASSERT_GE(number, 0);
        WindowConfig config = sized(static_cast<int16_t>(c.w), static_cast<int16_t>(c.h));
        ASSERT_EQ(window_set_config(config), 1);
        on_ui([&] { rv::plat::child_activate(rv::window_by_number(number)->handle); });
        rv::plat::ShowState state{};
        on_ui([&] { state = rv::plat::frame_state(rv::G().frame); });
        ASSERT_EQ(state, rv::plat::ShowState::Normal);
        command(1007);
        ASSERT_TRUE(rv::full_screen_active());
        command(1007);
        EXPECT_FALSE(rv::full_screen_active());
        settle();
        on_ui([&] { state = rv::plat::frame_state(rv::G().frame); });
        EXPECT_EQ(state, c.after);
        on_ui([] { rv::plat::frame_show(rv::G().frame, rv::plat::ShowState::Normal); });
        unit_close(42, 0);
        rv::choose_window(1024);
        settle();
    }
}

// The help viewer opens at the topic of each entry.
TEST(HelpViewer, EntriesOpenTheirTopics) {
    struct Case {
        const char* what;
        std::function<void()> ask;
        const char* topic;
        const char* text;  // a phrase of the page
    };
    auto f1 = [](int id) {
        return [id] {
            on_ui([id] {
                rv::menu_state().help_mode = true;
                rv::child_command(*rv::window_by_number(1024), id);
            });
        };
    };
    const Case cases[] = {
        {"Contents", [] { command(1016); }, "rvhelp:index", "Help Index"},
        {"Using Help", [] { command(1017); }, "rvhelp:using", "press F1"},
        {"F1 on Pause", f1(1008), "rvhelp:cmd1008", "Ctrl+S"},
        {"F1 on Resume", f1(1009), "rvhelp:cmd1009", "Ctrl+Q"},
        {"F1 on Size To Fit", f1(1006), "rvhelp:cmd1006", "check mark"},
        {"F1 on Full Screen", f1(1007), "rvhelp:cmd1007", "Alt+Enter"},
        {"F1 on Status Bar", f1(1015), "rvhelp:cmd1015", "Running, Paused, Finished"},
        {"F1 on Exit", f1(1000), "rvhelp:cmd1000", "Ctrl+C"},
    };
    for (const Case& c : cases) {
        c.ask();
        rv::plat::HelpViewerState st;
        on_ui([&] { st = rv::plat::help_viewer_state(); });
        EXPECT_TRUE(st.visible) << c.what;
        EXPECT_EQ(st.topic, c.topic) << c.what;
        EXPECT_NE(st.text.find(c.text), std::string::npos) << c.what << ": " << st.text;
    }
    // Every help context has a topic of its own command.
    const int contexts[][2] = {{1000, 1000}, {1002, 1004}, {1015, 1006}, {1016, 1007}, {1012, 1008}, {1013, 1009},
                               {1010, 1010}, {1011, 1011}, {1009, 1012}, {1008, 1015}, {1001, 1018}, {1017, 1019},
                               {1018, 1020}, {1007, 1021}, {1014, 1022}, {1004, 1023}};
    for (const auto& row : contexts)
        EXPECT_EQ(rv::help_topic_of_context(row[0]), "cmd" + std::to_string(row[1])) << row[0];
    EXPECT_EQ(rv::help_topic_of_context(4242), "index");
    on_ui([] { rv::plat::help_viewer_close(); });
}

TEST(HelpViewer, HtmlFilesShowAndUnreadableOnesSaySo) {
    const std::string path = ::testing::TempDir() + "rv_help_book.html";
    {
        std::ofstream out(path);
        out << "<html><body><h1>Our own book</h1><a name=\"context1012\">Pausing</a></body></html>";
    }
    rv::plat::HelpViewerState st;
    on_ui([&] {
        rv::plat::help_viewer_show_file(path, "context1012", "<p>cannot be read</p>");
        st = rv::plat::help_viewer_state();
    });
    EXPECT_NE(st.text.find("Our own book"), std::string::npos);
    EXPECT_NE(st.topic.find("#context1012"), std::string::npos);
    std::remove(path.c_str());
    for (const std::string& bad : {path, std::string("/"), std::string("")}) {
        on_ui([&] {
            rv::plat::help_viewer_show_file(bad, "", "<p>The help file cannot be read.</p>");
            st = rv::plat::help_viewer_state();
        });
        EXPECT_TRUE(st.visible);
        EXPECT_NE(st.text.find("cannot be read"), std::string::npos) << "'" << bad << "'";
    }
    on_ui([] { rv::plat::help_viewer_close(); });
}

}  // namespace
