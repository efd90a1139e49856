// The message thread never waits for a drawing lock held by another thread:
// painting and sizing a window whose surface is busy go on with the picture
// shown last, and the window catches up once the surface is free.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/graphics.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

class BusySurface : public ::testing::Test {
protected:
    static constexpr int32_t kUnit = 41;

    void SetUp() override {
        number = unit_open_window(kUnit, "Busy");
        ASSERT_GE(number, 0);
        WindowConfig c;
        std::memset(&c, 0, sizeof c);
        c.surface_width = 200;
        c.surface_height = 150;
        c.text_columns = c.text_rows = c.colour_count = -1;
        c.font_cell = -1;
        ASSERT_EQ(window_set_config(c), 1);
        ws = rv::window_by_number(number);
        ASSERT_NE(ws, nullptr);
    }
    void TearDown() override {
        unit_close(kUnit, 0);
        rv::choose_window(1024);
    }

    // Starts `fn` on the message thread from a helper thread.
    static std::future<void> on_ui_async(std::function<void()> fn) {
        return std::async(std::launch::async, [fn = std::move(fn)] { on_ui(fn); });
    }

    rv::plat::Snapshot snapshot() {
        rv::plat::Snapshot shot;
        on_ui([&] { shot = rv::plat::child_snapshot(ws->handle); });
        return shot;
    }

    int number = -1;
    rv::WindowState* ws = nullptr;
};

TEST_F(BusySurface, PaintAndResizeShowTheLastPictureWhileTheLockIsHeld) {
    gfx_set_color_rgb(0x0000FF);  // red
    ASSERT_NE(gfx_rectangle(3, 10, 10, 59, 59), 0);
    settle();
    rv::plat::Snapshot before = snapshot();
    ASSERT_GT(before.width, 60);
    ASSERT_EQ(before.at(20, 20), 0xFF0000u);

    DrawState* ds = rv::surface_state(ws->surface);
    std::unique_lock<std::recursive_mutex> held(ds->lock);
    // Half-way through a drawing: the surface changes under the lock.
    gfx_set_color_rgb(0xFF0000);  // blue
    gfx_rectangle(3, 10, 10, 59, 59);

    rv::plat::Snapshot during;
    auto paint = on_ui_async([&] { during = rv::plat::child_snapshot(ws->handle); });
    bool painted = paint.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    bool resized = false;
    if (painted) {
        auto resize = on_ui_async([&] {
            rv::plat::Rect r = rv::plat::child_outer_rect(ws->handle);
            rv::plat::child_move_resize_outer(ws->handle, {r.x, r.y, r.w - 20, r.h - 10});
            during = rv::plat::child_snapshot(ws->handle);
        });
        resized = resize.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        held.unlock();  // a waiting message thread goes on now
        resize.wait();
    } else {
        held.unlock();
        paint.wait();
    }
    ASSERT_TRUE(painted) << "painting waited for the drawing lock";
    ASSERT_TRUE(resized) << "resizing waited for the drawing lock";
    ASSERT_GT(during.width, 60);
    EXPECT_EQ(during.at(20, 20), 0xFF0000u) << "the last complete picture is shown";

    // Free again: the window shows the surface as it is now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    settle();
    rv::plat::Snapshot after = snapshot();
    ASSERT_GT(after.width, 60);
    EXPECT_EQ(after.at(20, 20), 0x0000FFu);
}

TEST_F(BusySurface, LongTextOutputLetsTheWindowAnswer) {
    // 200,000 characters of text output, again and again, while the mouse
    // moves over the window: each move is handled (under the window's
    // drawing lock) and the message thread answers soon after.
    std::string text;
    while (text.size() < 200000) text += "Ravendel writes a long text into its window, line after line.\n";
    on_ui([&] { rv::plat::child_activate(ws->handle); });
    std::atomic<bool> writing{false}, done{false};
    long worst_ms = 0;
    std::thread user([&] {
        ASSERT_TRUE(wait_until([&] { return writing.load(); }));
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            auto from = std::chrono::steady_clock::now();
            on_ui([&] { rv::plat::child_post_mouse(ws->handle, kMouseMove, 0, 5 + i, 5 + i); });
            on_ui([] {});  // after the move
            long ms = static_cast<long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count());
            worst_ms = std::max(worst_ms, ms);
        }
        done = true;
    });
    for (int i = 0; i < 50 && !done; ++i) {
        writing = true;
        ASSERT_NE(text_write(text.c_str()), 0);
    }
    user.join();
    std::printf("worst answer while writing: %ld ms\n", worst_ms);
    EXPECT_LT(worst_ms, 500) << "the message thread waited for the text output";
}

}  // namespace

// Scrolled while the surface is busy, the window shows the picture it kept
// where that now lies (what it never showed may be black); once free, the
// surface as it is.
TEST_F(BusySurface, AViewScrolledWhileBusyShowsTheKeptPartInPlace) {
    gfx_set_color_rgb(0x0000FF);  // red, in view
    ASSERT_NE(gfx_rectangle(3, 40, 10, 99, 59), 0);
    gfx_set_color_rgb(0x00FF00);  // green, right of the view
    ASSERT_NE(gfx_rectangle(3, 150, 10, 199, 59), 0);
    on_ui([&] {
        rv::plat::Rect r = rv::plat::child_outer_rect(ws->handle);
        rv::plat::Rect client = rv::plat::child_client_rect(ws->handle);
        // A client area 120 wide: the surface's columns 0-119 in view.
        rv::plat::child_move_resize_outer(ws->handle, {r.x, r.y, r.w - client.w + 120, r.h});
    });
    settle();
    rv::plat::Rect client;
    on_ui([&] { client = rv::plat::child_client_rect(ws->handle); });
    ASSERT_EQ(client.w, 120);
    rv::plat::Snapshot before = snapshot();
    ASSERT_EQ(before.at(45, 20), 0xFF0000u);

    DrawState* ds = rv::surface_state(ws->surface);
    std::unique_lock<std::recursive_mutex> held(ds->lock);
    rv::plat::Snapshot during;
    auto scroll = on_ui_async([&] {
        rv::plat::child_set_scroll(ws->handle, 200, 150, 60, 0);
        during = rv::plat::child_snapshot(ws->handle);
    });
    const bool answered = scroll.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    held.unlock();
    scroll.wait();
    ASSERT_TRUE(answered) << "scrolling waited for the drawing lock";
    int x = -1;
    on_ui([&] { rv::plat::child_scroll_pos(ws->handle, &x, nullptr); });
    ASSERT_EQ(x, 60);
    ASSERT_GE(during.width, 110);
    // Surface column 70 (red, kept) now at 10; column 150 (green, never
    // shown) at 90.
    EXPECT_EQ(during.at(10, 20), 0xFF0000u) << "the kept part where it now lies";
    const uint32_t unseen = during.at(90, 20);
    EXPECT_TRUE(unseen == 0x000000u || unseen == 0x00FF00u) << "not a part shown elsewhere: " << std::hex << unseen;

    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    settle();
    rv::plat::Snapshot after = snapshot();
    EXPECT_EQ(after.at(10, 20), 0xFF0000u);
    EXPECT_EQ(after.at(90, 20), 0x00FF00u);
}
