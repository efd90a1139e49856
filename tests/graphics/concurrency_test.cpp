// Drawing from one thread while another paints, resizes and changes the view,
// as the program thread and the message thread do. Meant to run clean under
// the thread sanitizer; the checks here only catch torn or lost drawing.
#include <atomic>
#include <set>
#include <thread>

#include "tests/graphics/surface_fixture.h"

namespace {

// Keeps a computed value alive without asserting anything about it.
void keep(long value) {
    static std::atomic<long> sink{0};
    sink.store(value, std::memory_order_relaxed);
}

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
    std::atomic<long> rounds{0}, plans_outside{0};
    std::thread painter([&] {
        for (int round = 0; !done.load(); ++round) {
            std::lock_guard guard(state.lock);
            // What the painter copies always lies on the surface as it is now,
            // however the program thread or a resize changed it.
            PaintPlan plan = surface_paint_plan(state, 200, 150);
            if (plan.src_x < 0 || plan.src_y < 0 || plan.src_x + plan.src_w > state.surface_width ||
                plan.src_y + plan.src_h > state.surface_height)
                ++plans_outside;
            long checksum = 0;
            for (int y = 0; y < plan.src_h; y += 7)
                for (int x = 0; x < plan.src_w; x += 7)
                    checksum += state.pixels[(plan.src_y + y) * state.stride + plan.src_x + x];
            keep(checksum);
            state.scroll_x = round % 50;
            state.minimised = round % 3 == 0;
            if (round % 40 == 0) surface_init(state, 320 + round % 2, 240, 256, 8, 16, 32);
            ++rounds;
        }
    });

    // The "program thread": every kind of drawing and state change, each
    // checked for what it returns.
    const int16_t xs[4] = {0, 1, 2, 3}, ys[4] = {5, 5, 5, 5};
    const int32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00};
    int32_t read[4];
    int failed_rects = 0, failed_sets = 0, failed_gets = 0, wrong_reads = 0;
    for (int i = 0; i < 2000; ++i) {
        gfx_set_color_rgb(i);
        gfx_set_color(static_cast<int16_t>(i % 16));
        failed_rects +=
            gfx_rectangle(3, static_cast<int16_t>(i % 300), 10, static_cast<int16_t>(i % 300 + 20), 60) == 0;
        failed_rects += gfx_rectangle(2, 0, 0, 319, 239) == 0;
        // Inside the clip rectangle set below (and inside any re-created surface).
        failed_sets += gfx_set_pixel_rgb(static_cast<int16_t>(i % 300), 100, i) == -1;
        failed_gets += gfx_get_pixel_rgb(5, 5) == -1;
        gfx_set_pixels_rgb(4, xs, ys, colours);
        gfx_get_pixels_rgb(4, xs, ys, read);
        // Each point reads back as set, or as the background of a surface
        // that the painter re-created in between.
        for (int k = 0; k < 4; ++k) wrong_reads += read[k] != colours[k] && read[k] != 0;
        gfx_move_to(static_cast<int16_t>(i), 3);
        gfx_set_clip_rect(0, 0, 300, 200);
        palette_remap(20, i);
        if (i % 100 == 0) clear_screen(i % 3);
    }
    done = true;
    painter.join();
    EXPECT_EQ(failed_rects, 0);
    EXPECT_EQ(failed_sets, 0);
    EXPECT_EQ(failed_gets, 0);
    EXPECT_EQ(wrong_reads, 0);
    EXPECT_GT(rounds.load(), 0);
    EXPECT_EQ(plans_outside.load(), 0);
    EXPECT_GT(counters.drawn.load(), 0);
    EXPECT_GT(counters.repaints.load(), 0);
}

TEST_F(SurfaceTest, ConcurrentDrawingKeepsEveryFigureWhole) {
    const int32_t colours[4] = {0x111111, 0x222222, 0x333333, 0x444444};
    // How each colour lands on this surface (its nearest palette colour).
    std::set<int32_t> landed;
    for (int32_t c : colours) {
        gfx_set_color_rgb(c);
        gfx_rectangle(3, 0, 470, 0, 470);
        landed.insert(at(0, 470));
    }
    gfx_set_color_rgb(0);
    gfx_rectangle(3, 0, 470, 0, 470);
    ASSERT_EQ(at(0, 470), 0);
    ASSERT_EQ(landed.count(0), 0u);

    SharedCounters counters;
    counters.install(state);
    // Two threads fill disjoint bands in alternating colours; each band must
    // end up entirely in one colour.
    std::atomic<int> failed{0};
    auto worker = [&failed](int16_t top, int32_t a, int32_t b) {
        for (int i = 0; i < 300; ++i) {
            gfx_set_color_rgb(i % 2 ? a : b);
            if (gfx_rectangle(3, 0, top, 639, static_cast<int16_t>(top + 99)) == 0) ++failed;
        }
    };
    std::thread t1(worker, 0, colours[0], colours[1]);
    std::thread t2(worker, 200, colours[2], colours[3]);
    t1.join();
    t2.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(counters.drawn.load(), 600);  // every rectangle was drawn and reported
    // Another thread may change the shared drawing colour between a set and
    // a draw, so a band may end in any of the four colours, but every
    // rectangle is drawn whole in a single colour and exactly over its band.
    // The band's rows in one colour; the rows around the bands untouched.
    auto whole = [&](int32_t band, int top) {
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x) {
                const bool in_band = y >= top && y < top + 100;
                const bool in_other = (y < 100 || (y >= 200 && y < 300)) && !in_band;
                if (in_band && at(x, y) != band) return false;
                if (!in_band && !in_other && at(x, y) != 0) return false;
            }
        return true;
    };
    for (int top : {0, 200}) {
        SCOPED_TRACE(top);
        const int32_t band = at(0, top);
        EXPECT_EQ(landed.count(band), 1u) << std::hex << band;
        EXPECT_TRUE(whole(band, top));
    }
}

}  // namespace
