// Drawing from one thread while another paints, resizes and changes the view,
// as the program thread and the message thread do. Meant to run clean under
// the thread sanitizer; the checks here only catch torn or lost drawing.
#include <atomic>
#include <thread>

#include "tests/graphics/surface_fixture.h"

namespace {

// Hooks that may be called from several drawing threads at once.
struct SharedCounters {
    std::atomic<long> drawn{0};
    std::atomic<long> repaints{0};
    void install(DrawState& s) {
        s.on_drawn = [](void* ctx, int, int, int, int) { static_cast<SharedCounters*>(ctx)->drawn.fetch_add(1); };
        s.on_drawn_ctx = this;
        s.on_repaint = [](void* ctx) { static_cast<SharedCounters*>(ctx)->repaints.fetch_add(1); };
        s.on_repaint_ctx = this;
    }
};

TEST_F(SurfaceTest, DrawingWhileAnotherThreadPaints) {
    std::atomic<bool> done{false};
    SharedCounters counters;
    counters.install(state);

    // The "message thread": paints under the lock, moves the view, and once in
    // a while the window is resized (surface re-created) or minimised.
    std::thread painter([&] {
        long checksum = 0;
        for (int round = 0; !done.load(); ++round) {
            std::lock_guard guard(state.lock);
            PaintPlan plan = surface_paint_plan(state, 200, 150);
            for (int y = 0; y < plan.src_h; y += 7)
                for (int x = 0; x < plan.src_w; x += 7)
                    checksum += state.pixels[(plan.src_y + y) * state.stride + plan.src_x + x];
            state.scroll_x = round % 50;
            state.minimised = round % 3 == 0;
            if (round % 40 == 0) surface_init(state, 320 + round % 2, 240, 256, 8, 16, 32);
        }
        EXPECT_NE(checksum, -1);
    });

    // The "program thread": every kind of drawing and state change.
    const int16_t xs[4] = {0, 1, 2, 3}, ys[4] = {5, 5, 5, 5};
    const int32_t colours[4] = {1, 2, 3, 4};
    int32_t read[4];
    for (int i = 0; i < 2000; ++i) {
        gfx_set_color_rgb(i);
        gfx_set_color(static_cast<int16_t>(i % 16));
        gfx_rectangle(3, static_cast<int16_t>(i % 300), 10, static_cast<int16_t>(i % 300 + 20), 60);
        gfx_rectangle(2, 0, 0, 319, 239);
        gfx_set_pixel_rgb(static_cast<int16_t>(i % 320), 100, i);
        gfx_get_pixel_rgb(5, 5);
        gfx_set_pixels_rgb(4, xs, ys, colours);
        gfx_get_pixels_rgb(4, xs, ys, read);
        gfx_move_to(static_cast<int16_t>(i), 3);
        gfx_set_clip_rect(0, 0, 300, 200);
        palette_remap(20, i);
        if (i % 100 == 0) clear_screen(i % 3);
    }
    done = true;
    painter.join();
    EXPECT_GT(counters.drawn.load(), 0);
    EXPECT_GT(counters.repaints.load(), 0);
}

TEST_F(SurfaceTest, ConcurrentDrawingKeepsEveryFigureWhole) {
    SharedCounters counters;
    counters.install(state);
    // Two threads fill disjoint bands in alternating colours; each band must
    // end up entirely in one of its thread's colours.
    auto worker = [](int16_t top, int32_t a, int32_t b) {
        for (int i = 0; i < 300; ++i) {
            gfx_set_color_rgb(i % 2 ? a : b);
            gfx_rectangle(3, 0, top, 639, static_cast<int16_t>(top + 99));
        }
    };
    std::thread t1(worker, 0, 0x111111, 0x222222);
    std::thread t2(worker, 200, 0x333333, 0x444444);
    t1.join();
    t2.join();
    // Another thread may change the shared drawing colour between a set and
    // a draw, but every rectangle is drawn whole in a single colour.
    auto uniform = [&](int top) {
        for (int y = top; y < top + 100; ++y)
            for (int x = 0; x < 640; ++x)
                if (at(x, y) != at(0, top)) return false;
        return true;
    };
    EXPECT_TRUE(uniform(0));
    EXPECT_TRUE(uniform(200));
    EXPECT_EQ(at(0, 150), 0x000000);
}

}  // namespace
