// Drawing from the program thread shows in the window: the surface painted
// at 1:1 under the scroll position, and clipped where the window ends.
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

#include "runtime/graphics/graphics.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

// Each test draws into a window of its own, on unit 40.
class Drawing : public ::testing::Test {
protected:
    static constexpr int32_t kUnit = 40;

    // Opens the window; with a size, configures its surface too.
    void open(const char* title, int16_t width = 0, int16_t height = 0) {
        // A failing ASSERT here returns only from open, not from the test; the test's own checks
        // then fail on their own.
        number = unit_open_window(kUnit, title);
        ASSERT_GE(number, 0);
        // Without a width the window keeps the surface it opened with, and the height is ignored.
        if (width == 0) return;
        WindowConfig c = sized(width, height);
        ASSERT_EQ(window_set_config(c), 1);
    }
    void TearDown() override {
        unit_close(kUnit, 0);
        rv::choose_window(1024);
    }
    // Stays -1 until unit_open_window succeeds; shown() looks the window up by this number.
    int number = -1;
};

// Settles first, then takes the child window's snapshot inside on_ui, the lambda filling shot by
// reference.
rv::plat::Snapshot shown(int number) {
    settle();
    rv::plat::Snapshot shot;
    on_ui([&] { shot = rv::plat::child_snapshot(rv::window_by_number(number)->handle); });
    return shot;
}

TEST_F(Drawing, RectanglesAndPixelsShowInTheWindow) {
    open("Drawing", 320, 200);
    SizeRecord frame{4, 0, 0, 600, 800};
    window_set_size(kFrameUnit, frame);
    // A character cell is 8 by 16 pixels, so 200/16 = 12 rows and 320/8 = 40 columns cover the
    // whole 320 by 200 surface.
    SizeRecord whole{4, 0, 0, 200 / 16, 320 / 8};
    ASSERT_EQ(window_set_size(kUnit, whole), 0);

    // Colours are given as 0xBBGGRR, while snapshots read 0xRRGGBB: 0x0000FF set here is checked
    // as 0xFF0000.
    gfx_set_color_rgb(0x0000FF);  // red
    // Style 3 fills and style 2 only outlines, as the check at (110,110) shows. Both corners are
    // inclusive: (59,39) is red, and the next column over at (60,39) is black.
    ASSERT_NE(gfx_rectangle(3, 10, 20, 59, 39), 0);
    gfx_set_color(14);  // yellow from the palette
    gfx_rectangle(2, 100, 100, 119, 119);
    gfx_set_pixel_rgb(200, 150, 0xFF0000);  // blue

    rv::plat::Snapshot shot = shown(number);
    // Just large enough to hold the farthest point checked, the pixel at (200,150).
    ASSERT_GE(shot.width, 210);
    ASSERT_GE(shot.height, 160);
    EXPECT_EQ(shot.at(10, 20), 0xFF0000u);  // shown as 0xRRGGBB
    EXPECT_EQ(shot.at(59, 39), 0xFF0000u);
    EXPECT_EQ(shot.at(60, 39), 0x000000u);
    EXPECT_EQ(shot.at(100, 100), 0xFFFF00u);
    EXPECT_EQ(shot.at(110, 110), 0x000000u);  // outline only
    EXPECT_EQ(shot.at(200, 150), 0x0000FFu);
}

TEST_F(Drawing, ScrolledViewShowsTheSurfaceOffset) {
    open("Scrolled", 1000, 800);
    gfx_set_color_rgb(0x00FF00);
    gfx_rectangle(3, 300, 200, 309, 209);
    rv::WindowState* ws = rv::window_by_number(number);
    // Scrolled to (295,198), surface point (300,200) shows at (5,2) and (309,209) at (14,11). The
    // window pixel at (4,2) is surface column 299, left of the rectangle.
    on_ui([&] { rv::plat::child_set_scroll(ws->handle, 1000, 800, 295, 198); });
    rv::plat::Snapshot shot = shown(number);
    ASSERT_GT(shot.width, 20);
    EXPECT_EQ(shot.at(5, 2), 0x00FF00u);
    EXPECT_EQ(shot.at(4, 2), 0x000000u);
    EXPECT_EQ(shot.at(14, 11), 0x00FF00u);
}

TEST_F(Drawing, MinimisedWindowShowsDrawingWhenRestored) {
    open("Minimised", 320, 200);
    // Kind 1 minimises and kind 3 restores. Drawing in between still succeeds with result 0 and
    // shows once the window is back.
    SizeRecord min{1, 0, 0, 0, 0};
    ASSERT_EQ(window_set_size(kUnit, min), 0);
    settle();
    gfx_set_color_rgb(0xFFFFFF);
    EXPECT_NE(gfx_rectangle(3, 0, 0, 9, 9), 0);
    EXPECT_EQ(gfx_get_result(), 0);
    SizeRecord normal{3, 0, 0, 0, 0};
    ASSERT_EQ(window_set_size(kUnit, normal), 0);
    rv::plat::Snapshot shot = shown(number);
    ASSERT_GT(shot.width, 10);
    EXPECT_EQ(shot.at(0, 0), 0xFFFFFFu);
    EXPECT_EQ(shot.at(9, 9), 0xFFFFFFu);
}

TEST_F(Drawing, DisplayModesResizeTheWindow) {
    open("Modes");
    struct Case {
        int16_t mode;
        int rows, width, height;
    } cases[] = {{18, 480 / 16, 640, 480}, {13, 200 / 16, 320, 200}, {3, 30, 80 * 8, 30 * 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(gfx_set_display_mode(c.mode), c.rows) << c.mode;
        WindowConfig got{};
        ASSERT_EQ(window_get_config(got), 1);
        EXPECT_EQ(got.surface_width, c.width) << c.mode;
        EXPECT_EQ(got.surface_height, c.height) << c.mode;
    }
    // An unknown mode returns 0 rows and leaves -4 as the result.
    EXPECT_EQ(gfx_set_display_mode(99), 0);
    EXPECT_EQ(gfx_get_result(), -4);
}

// The drawing state's operations with every argument at the ends of its
// range: each is clamped or refused (under the sanitizers: without
// overflow), and the window draws normally afterwards.
TEST_F(Drawing, ExtremeArgumentsAreClampedOrRefused) {
    open("Extremes", 320, 200);
    const int16_t small[] = {-32768, 32767, -1, 0};
    const int32_t wide[] = {INT_MIN, INT_MAX, -1, 0, 32767, 32768};
    const double reals[] = {-1e300, 1e300, 0.0, -0.5, std::numeric_limits<double>::quiet_NaN()};
    for (int16_t a : small) {
        SCOPED_TRACE(a);
        gfx_set_color(a);
        gfx_set_text_color(a);
        gfx_set_display_mode(a);
        for (int16_t b : small) {
            gfx_set_viewport_origin(a, b);
            gfx_move_to(a, b);
            gfx_viewport_to_physical(a, b);
            gfx_physical_to_viewport(a, b);
            gfx_viewport_to_window(a, b);
            // The corners are swapped on purpose, so each pair is tried as both top-left and
            // bottom-right.
            gfx_rectangle(3, a, b, b, a);
            gfx_set_pixel_rgb(a, b, 0x123456);
            gfx_get_pixel_rgb(a, b);
            gfx_set_clip_rect(a, b, b, a);
            gfx_set_viewport(a, a, b, b);
        }
    }
    // Sized for palette_remap_all, which takes a whole table at a time.
    std::vector<int32_t> values(256, 0x0000FF);
    for (int32_t v : wide) {
        SCOPED_TRACE(v);
        gfx_set_bk_color(v);
        gfx_set_color_rgb(v);
        gfx_set_bk_color_rgb(v);
        gfx_set_text_color_rgb(v);
        palette_remap(v, v);
        palette_remap_vga(v, v);
        palette_remap(3, v);
        palette_remap_all(values.data(), v);
        palette_remap_all_vga(values.data(), v);
        clear_screen(v);
    }
    for (double x : reals) {
        for (double y : reals) {
            // Swapping x and y also gives inverted and NaN window bounds.
            gfx_set_window(-1, x, y, y, x);
            gfx_window_to_viewport(x, y);
            gfx_move_to_w(x, y);
            gfx_set_pixel_rgb_w(x, y, 0x123456);
            gfx_rectangle_w(2, PointW{x, y}, PointW{y, x});
        }
    }
    // Back to a plain state: drawing still lands where it should.
    EXPECT_EQ(gfx_set_display_mode(13), 200 / 16);
    gfx_set_color_rgb(0xFFFFFF);
    EXPECT_NE(gfx_rectangle(3, 0, 0, 9, 9), 0);
    EXPECT_EQ(gfx_get_pixel_rgb(5, 5), 0xFFFFFF);
}

}  // namespace
