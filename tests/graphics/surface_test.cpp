// Surface creation defaults, clearing, display modes, the paint mapping and
// the behaviour of every operation without a current window.
#include <functional>
#include <string>

#include "tests/graphics/surface_fixture.h"

namespace {

constexpr int32_t kGrey = 0x909090;
// A distinctive colour used to leave state behind, so that a value that was not reset stands out.
constexpr int32_t kMarker = 0x123456;

// ---------------------------------------------------------------------------
// Surface initialisation

struct InitCase {
    // One colour count, with the drawing colour index and colour expected after initialisation,
    // and the colours of palette entries 0, 1 and the last one.
    int colours;
    int32_t drawing_colour;
    int32_t drawing_rgb;
    int32_t entry0, entry1, last_entry;
};

TEST_F(SurfaceTest, InitialisationDefaultsDependOnColourCount) {
    const InitCase cases[] = {
        {2, 1, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF},
        {8, 7, 0xC0C0C0, 0x000000, 0x800000, 0xC0C0C0},
        {16, 15, 0xFFFFFF, 0x000000, 0x800000, 0xFFFFFF},
        {256, 15, 0xFFFFFF, 0x000000, 0x800000, 0x404040},
    };
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.colours);
        // Leave state behind that initialisation must reset.
        gfx_set_color_rgb(kMarker);
        gfx_set_bk_color_rgb(kMarker);
        gfx_set_viewport(10, 10, 20, 20);
        paint_all(kMarker);

        repaints = 0;
        // 100 pixels in 16-pixel cells give 6 text rows, which surface_init returns.
        EXPECT_EQ(surface_init(state, 200, 100, c.colours, 8, 16, 32), 100 / 16);
        EXPECT_EQ(state.colour_count, c.colours);
        // The drawing colour is the last index for 2 and 8 colours, but 15 for 16 and 256.
        EXPECT_EQ(state.colour, c.drawing_colour);
        EXPECT_EQ(gfx_get_color_rgb(), c.drawing_rgb);
        gfx_set_color(0);
        EXPECT_EQ(gfx_get_color_rgb(), c.entry0);
        gfx_set_color(1);
        EXPECT_EQ(gfx_get_color_rgb(), c.entry1);
        gfx_set_color(static_cast<int16_t>(c.colours - 1));
        EXPECT_EQ(gfx_get_color_rgb(), c.last_entry);

        EXPECT_TRUE(exactly_filled(0x000000, 0, 0, 199, 99));  // palette entry 0
        EXPECT_EQ(state.stride, 200);
        EXPECT_EQ(gfx_get_bk_color(), 0);
        EXPECT_EQ(gfx_get_text_color(), 15);
        // The position starts at the centre of the 200 x 100 surface.
        EXPECT_EQ(unpack(gfx_get_position()), std::make_pair(100, 50));
        EXPECT_EQ((std::vector<int>{state.clip_x1, state.clip_y1, state.clip_x2, state.clip_y2}),
                  (std::vector<int>{0, 0, 199, 99}));
        EXPECT_EQ(unpack(gfx_viewport_to_physical(0, 0)), std::make_pair(0, 0));
        EXPECT_EQ(unpack(gfx_window_to_viewport(199, 99)), std::make_pair(199, 99));
        // 200 pixels in 8-pixel cells give 25 columns.
        EXPECT_EQ(state.text_columns, 25);
        EXPECT_EQ(state.text_right, 25);
        EXPECT_EQ(state.text_bottom, 6);
        EXPECT_EQ(state.write_mode, 13);
        // Each initialisation asks for exactly one repaint.
        EXPECT_EQ(repaints, 1);
    }
}

TEST_F(SurfaceTest, SetColourRgbRightAfterInitialisationReturnsWhite) {
    // The call returns the previous colour, which after initialisation is white.
    EXPECT_EQ(gfx_set_color_rgb(kGrey), 0xFFFFFF);
    EXPECT_EQ(gfx_get_result(), 0);
}

TEST_F(SurfaceTest, RefusedSurfaceKeepsTheOldOne) {
    uint32_t* old = state.pixels;
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}}) {
        // A zero or negative size returns -1 and keeps the old pixel buffer, its width and the
        // repaint count as they were.
        EXPECT_EQ(surface_init(state, w, h, 256, 8, 16, 32), -1);
        EXPECT_EQ(gfx_get_result(), -1);
        EXPECT_EQ(state.pixels, old);
        EXPECT_EQ(repaints, 0);
        EXPECT_EQ(state.surface_width, 640);
    }
}

// A surface whose pixels would not fit is refused as out of memory before
// anything is allocated or filled.
TEST_F(SurfaceTest, OversizedSurfaceIsRefusedAsOutOfMemory) {
    static int reported = 0;
    // The reporter lambda captures nothing, so it records the code through a static.
    gfx_set_runtime_error_reporter([](int code, const char*, int) { reported = code; });
    uint32_t* old = state.pixels;
    // 32767 x 32767, one column over 16384 x 16384, and a pixel count that overflows 32 bits must
    // all be refused before allocation.
    for (auto [w, h] : {std::pair{32767, 32767}, std::pair{16385, 16384}, std::pair{1 << 20, 1 << 20}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        reported = 0;
        EXPECT_EQ(surface_init(state, w, h, 256, 8, 16, 32), -1);
        EXPECT_EQ(gfx_get_result(), -1);
        EXPECT_EQ(reported, 4);  // no memory
        EXPECT_EQ(state.pixels, old);
        EXPECT_EQ(state.surface_width, 640);
        EXPECT_EQ(repaints, 0);
    }
    gfx_set_runtime_error_reporter(nullptr);
}

TEST_F(SurfaceTest, WindowWithoutSurfaceCountsAsMissing) {
    // A DrawState never passed to surface_init has no pixels, so operations on it fail with -1 as
    // if there were no window.
    static DrawState bare;
    gfx_set_window_resolver([] { return &bare; });
    EXPECT_EQ(gfx_rectangle(3, 0, 0, 5, 5), 0);
    EXPECT_EQ(gfx_get_result(), -1);
    EXPECT_EQ(gfx_set_pixel_rgb(0, 0, 1), -1);
    EXPECT_EQ(clear_screen(0), 0);
    EXPECT_EQ(gfx_get_result(), -1);
}

// ---------------------------------------------------------------------------
// clear_screen

struct ClearCase {
    int32_t mode;
    int x1, y1, x2, y2;  // cleared area, inclusive
    int modified;
};

TEST_F(SurfaceTest, ClearScreenFillsTheAreaOfEachMode) {
    // Text window rows 2..3, columns 3..5 of 8 x 16 cells: pixels (16,16)-(39,47).
    const ClearCase cases[] = {
        {0, 0, 0, 639, 479, 0},
        {1, 10, 10, 29, 19, 1},
        {2, 16, 16, 39, 47, 1},
    };
    int ended = 0;
    // The line-ender lambda must not capture, so it reaches the local counter through a static
    // pointer.
    static int* ended_counter;
    ended_counter = &ended;
    gfx_set_pending_line_ender([](DrawState&) { ++*ended_counter; });
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.mode);
        init(640, 480, 256);
        paint_all(kMarker);
        gfx_set_clip_rect(10, 10, 29, 19);
        state.text_top = 2;
        state.text_bottom = 3;
        state.text_left = 3;
        state.text_right = 5;
        state.text_cursor_row = 4;
        state.text_cursor_column = 7;
        state.modified = 1;
        gfx_set_bk_color_rgb(kGrey);

        EXPECT_NE(clear_screen(c.mode), 0);
        EXPECT_EQ(gfx_get_result(), 0);
        EXPECT_TRUE(exactly_filled(kGrey, c.x1, c.y1, c.x2, c.y2));
        // Mode 0 resets modified to 0, while modes 1 and 2 set it to 1.
        EXPECT_EQ(state.modified, c.modified);
        EXPECT_EQ(state.text_cursor_row, 1);
        EXPECT_EQ(state.text_cursor_column, 1);
        EXPECT_EQ(drawn, (std::vector<DrawnRect>{{c.x1, c.y1, c.x2 - c.x1 + 1, c.y2 - c.y1 + 1}}));
    }
    // The pending line ender runs once for each of the three clears.
    EXPECT_EQ(ended, 3);
}

TEST_F(SurfaceTest, ClearScreenRefusesOtherModes) {
    paint_all(kMarker);
    // Any mode outside 0..2 returns -4 and paints nothing.
    for (int32_t mode : {3, -1, 100}) {
        EXPECT_EQ(clear_screen(mode), -4);
        EXPECT_EQ(gfx_get_result(), -4);
    }
    EXPECT_EQ(count(kMarker), 640L * 480);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(SurfaceTest, ClearScreenClearsInBackgroundIndexColour) {
    gfx_set_bk_color(4);
    clear_screen(0);
    // Index 4 reads as 0x000080 in at()'s form.
    EXPECT_EQ(count(0x000080), 640L * 480);
}

// ---------------------------------------------------------------------------
// Display modes

struct ModeCase {
    int16_t mode;
    int16_t width, height, columns, rows;
};

class DisplayModeTest : public SurfaceTest {
protected:
    static inline std::vector<WindowConfig> applied;
    static inline int refusals = 0;  // how many attempts the applier refuses first

    // Records every configuration, refuses while refusals remain, and otherwise builds the surface
    // from an explicit size, from text cells of 8 x 16, or from 640 x 480; for example, 40 columns
    // by 30 rows gives 320 x 480.
    static int apply(WindowConfig& c) {
        applied.push_back(c);
        if (refusals > 0) {
            --refusals;
            return 0;
        }
        DrawState* s = current.load();
        int w = c.surface_width > 0 ? c.surface_width : (c.text_columns > 0 ? c.text_columns * 8 : 640);
        int h = c.surface_height > 0 ? c.surface_height : (c.text_rows > 0 ? c.text_rows * 16 : 480);
        surface_init(*s, w, h, c.colour_count, 8, 16, 32);
        return 1;
    }

    void SetUp() override {
        SurfaceTest::SetUp();
        // Both statics outlive each test, so they are reset here.
        applied.clear();
        refusals = 0;
        gfx_set_config_applier(apply);
    }
};

TEST_F(DisplayModeTest, EachModeAppliesItsConfiguration) {
    // Modes 262, 263, -3 and -2 take their 1280 x 1024 size from this display info.
    gfx_set_display_info({1280, 1024, 256});
    const ModeCase cases[] = {
        {0, -1, -1, 40, 30},       {1, -1, -1, 40, 30},       {2, -1, -1, 80, 30},      {3, -1, -1, 80, 30},
        {7, -1, -1, 80, 30},       {-1, -1, -1, 80, 30},      {4, 320, 200, -1, -1},    {5, 320, 200, -1, -1},
        {13, 320, 200, -1, -1},    {19, 320, 200, -1, -1},    {6, 640, 200, -1, -1},    {14, 640, 200, -1, -1},
        {8, 720, 348, -1, -1},     {15, 640, 350, -1, -1},    {16, 640, 350, -1, -1},   {17, 640, 480, -1, -1},
        {18, 640, 480, -1, -1},    {257, 640, 480, -1, -1},   {64, 640, 400, -1, -1},   {256, 640, 400, -1, -1},
        {258, 800, 600, -1, -1},   {259, 800, 600, -1, -1},   {260, 1024, 768, -1, -1}, {261, 1024, 768, -1, -1},
        {262, 1280, 1024, -1, -1}, {263, 1280, 1024, -1, -1}, {-3, 1280, 1024, -1, -1}, {-2, 1280, 1024, -1, -1},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        applied.clear();
        const int rows = gfx_set_display_mode(c.mode);
        ASSERT_EQ(applied.size(), 1u);
        const WindowConfig& w = applied[0];
        EXPECT_EQ(w.surface_width, c.width);
        EXPECT_EQ(w.surface_height, c.height);
        EXPECT_EQ(w.text_columns, c.columns);
        EXPECT_EQ(w.text_rows, c.rows);
        EXPECT_EQ(w.colour_count, 256);
        EXPECT_EQ(int32_t{w.font_cell}, -1);  // a copy: the packed field is misaligned
        EXPECT_EQ(w.title[0], '\0');
        EXPECT_EQ(rows, state.text_rows);
        // Text modes leave the height at -1, so 480 / 16 = 30 rows are expected; graphics modes
        // give their height / 16.
        EXPECT_EQ(rows, (c.height > 0 ? c.height : 480) / 16);
    }
}

TEST_F(DisplayModeTest, UnknownModesAreRefused) {
    for (int16_t mode : {9, 12, 20, 65, 264, -4}) {
        // Unknown modes return 0 with result -4 and never reach the applier.
        EXPECT_EQ(gfx_set_display_mode(mode), 0);
        EXPECT_EQ(gfx_get_result(), -4);
    }
    EXPECT_TRUE(applied.empty());
}

TEST_F(DisplayModeTest, RetriesOnceWhenTheFirstAttemptIsRefused) {
    refusals = 1;
    // After one refusal, a second attempt succeeds and gives 480 / 16 = 30 rows.
    EXPECT_EQ(gfx_set_display_mode(18), 30);
    EXPECT_EQ(applied.size(), 2u);

    applied.clear();
    refusals = 2;
    // After two refusals there is no third attempt, and the call returns 0.
    EXPECT_EQ(gfx_set_display_mode(18), 0);
    EXPECT_EQ(applied.size(), 2u);
}

TEST_F(DisplayModeTest, UnknownScreenSizeIsLeftToTheWindowRuntime) {
    // No display info is set here, so mode -3, which took 1280 x 1024 above, passes -1 for both
    // sizes.
    gfx_set_display_mode(-3);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].surface_width, -1);
    EXPECT_EQ(applied[0].surface_height, -1);
}

// ---------------------------------------------------------------------------
// Paint mapping

TEST_F(SurfaceTest, PlainDisplayCopiesOneToOneFromTheClampedScrollPosition) {
    // The largest scroll is the surface minus the client, 640 - 300 = 340, so a scroll_x of 500 is
    // clamped to 340; a scroll_y of 100 is within 280.
    state.scroll_x = 500;  // beyond the range for a 300-wide client
    state.scroll_y = 100;
    PaintPlan p = surface_paint_plan(state, 300, 200);
    EXPECT_FALSE(p.scaled);
    EXPECT_EQ(p.scroll_max_x, 340);
    EXPECT_EQ(p.scroll_max_y, 280);
    EXPECT_EQ((std::vector<int>{p.src_x, p.src_y, p.src_w, p.src_h}), (std::vector<int>{340, 100, 300, 200}));
    EXPECT_EQ((std::vector<int>{p.dst_x, p.dst_y, p.dst_w, p.dst_h}), (std::vector<int>{0, 0, 300, 200}));

    int x, y, w, h;
    // The surface rectangle at (330, 90) moves to (-10, -10) in the client and is cut at 0,
    // leaving 10 x 10.
    paint_plan_map_rect(p, 330, 90, 20, 20, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 10, 10}));

    // A client larger than the surface shows all of it with no scrolling.
    p = surface_paint_plan(state, 800, 600);
    EXPECT_EQ((std::vector<int>{p.scroll_max_x, p.scroll_max_y, p.src_x, p.src_w, p.src_h}),
              (std::vector<int>{0, 0, 0, 640, 480}));
}

TEST_F(SurfaceTest, SizeToFitAndFullScreenScaleTheWholeSurface) {
    int full_screen_window = 0;
    struct Case {
        int fit;
        void* display;
        int extent_x, extent_y;
        int dst_w, dst_h;
    } cases[] = {
        {1, nullptr, 320, 240, 320, 240},
        {1, nullptr, 0, 0, 400, 300},  // no extent: the client size
        {0, &full_screen_window, 1280, 960, 1280, 960},
    };
    for (const Case& c : cases) {
        state.scroll_x = 50;
        // Size to fit with an extent uses that extent, without one it uses the client size, and a
        // full-screen display window scales even with fit off; scroll_x is ignored.
        state.size_to_fit = c.fit;
        state.display_window = c.display;
        state.display_extent_x = c.extent_x;
        state.display_extent_y = c.extent_y;
        PaintPlan p = surface_paint_plan(state, 400, 300);
        EXPECT_TRUE(p.scaled);
        EXPECT_EQ((std::vector<int>{p.src_x, p.src_y, p.src_w, p.src_h}), (std::vector<int>{0, 0, 640, 480}));
        EXPECT_EQ((std::vector<int>{p.dst_x, p.dst_y, p.dst_w, p.dst_h}), (std::vector<int>{0, 0, c.dst_w, c.dst_h}));
        EXPECT_EQ(p.scroll_max_x + p.scroll_max_y, 0);
    }
    // Half size: a 3-pixel rectangle at an odd position covers 2 client pixels.
    state.display_window = nullptr;
    state.size_to_fit = 1;
    state.display_extent_x = 320;
    state.display_extent_y = 240;
    PaintPlan p = surface_paint_plan(state, 400, 300);
    int x, y, w, h;
    // At half scale, surface x = 201..203 falls within client columns 100..101, so 2 pixels.
    paint_plan_map_rect(p, 201, 201, 3, 3, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{100, 100, 2, 2}));
}

// ---------------------------------------------------------------------------
// No current window

TEST_F(SurfaceTest, WithoutWindowEveryOperationFails) {
    // Value-returning calls give -1 and the others give 0, but every call sets result -1.
    gfx_set_window_resolver([]() -> DrawState* { return nullptr; });
    const int16_t x = 1, y = 1;
    PositionXY pos{7, 7};
    // palette_remap_all reads 256 values, so the array is that long.
    int32_t values[256] = {};
    int16_t xs[1] = {1}, ys[1] = {1};
    int32_t rgb[1] = {5};
    const std::pair<const char*, std::function<long()>> cases[] = {
        {"set_color_rgb", [] { return gfx_set_color_rgb(1); }},
        {"get_color_rgb", [] { return gfx_get_color_rgb(); }},
        {"set_bk_color_rgb", [] { return gfx_set_bk_color_rgb(1); }},
        {"set_text_color_rgb", [] { return gfx_set_text_color_rgb(1); }},
        {"set_color", [] { return gfx_set_color(1); }},
        {"get_color", [] { return gfx_get_color(); }},
        {"set_bk_color", [] { return gfx_set_bk_color(1); }},
        {"set_text_color", [] { return gfx_set_text_color(1); }},
        {"remap_all", [&] { return palette_remap_all(values); }},
        {"remap", [] { return palette_remap(1, 1); }},
        {"remap_vga", [] { return palette_remap_vga(1, 1); }},
        {"move_to", [&] { return gfx_move_to(x, y, pos); }},
        {"get_position", [] { return gfx_get_position(); }},
        {"set_pixel", [] { return gfx_set_pixel_rgb(1, 1, 0); }},
        {"get_pixel", [] { return gfx_get_pixel_rgb(1, 1); }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(op(), -1);
        EXPECT_EQ(gfx_get_result(), -1);
    }
    const std::pair<const char*, std::function<long()>> zero_cases[] = {
        {"set_viewport_origin", [] { return gfx_set_viewport_origin(1, 1); }},
        {"set_clip_rect", [] { return gfx_set_clip_rect(0, 0, 5, 5); }},
        {"set_viewport", [] { return gfx_set_viewport(0, 0, 5, 5); }},
        {"set_window", [] { return gfx_set_window(0, 0, 0, 1, 1); }},
        {"viewport_to_physical", [] { return gfx_viewport_to_physical(1, 1); }},
        {"clear_screen", [] { return clear_screen(0); }},
        {"set_display_mode", [] { return gfx_set_display_mode(18); }},
        {"rectangle", [] { return gfx_rectangle(3, 0, 0, 5, 5); }},
        {"rectangle_w",
         [] {
             return gfx_rectangle_w(3, PointW{0, 0}, PointW{1, 1});
         }},
    };
    for (const auto& [name, op] : zero_cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(op(), 0);
        EXPECT_EQ(gfx_get_result(), -1);
    }
    gfx_set_pixels_rgb(1, xs, ys, rgb);
    EXPECT_EQ(gfx_get_result(), -1);
    // The failing move_to must not write the old position into pos.
    EXPECT_EQ(pos.x, 7);  // nothing written back
}

}  // namespace
