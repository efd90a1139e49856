// Window configuration, sizes, handles, closing and the active window.
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

// Builds a config in which every size, count and the cell are -1, and title, mode and flags are
// zero. The tests below show that -1 lets the runtime choose: on this screen that is 1024 x 768
// pixels, 128 x 48 cells and 256 colours. The memset clears the whole title buffer too, so the
// title reads as empty.
WindowConfig all_default() {
    WindowConfig c;
    std::memset(&c, 0, sizeof c);
    c.surface_width = c.surface_height = c.text_columns = c.text_rows = c.colour_count = -1;
    c.font_cell = -1;
    return c;
}

// Sizes of the test screen's window decorations (the toolkit's style on the
// offscreen 1024 x 768 screen).
constexpr int kCaptionH = 24;
// The smallest surface a window may have. AdjustmentsAreReportedThenAccepted expects a 1 x 1
// request to be raised to exactly these sizes.
constexpr int kMinWindowW = 120, kMinWindowH = 32;
// Cells of the maximum child in a 700 x 500 client area: (700 - scroll bar) / 8
// and (500 - scroll bar) / 16, rounded to the nearest.
constexpr int kMaxColumns700 = 86, kMaxRows500 = 30;

// The test screen is 1024 x 768 pixels; the default cell 8 x 16.
TEST(WindowConfigTest, DefaultsFollowTheScreen) {
    // With every field -1, each value is filled in from the screen: 1024 / 8 = 128 columns and 768
    // / 16 = 48 rows.
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
    WindowConfig got{};
    ASSERT_EQ(window_get_config(got), 1);
    EXPECT_EQ(got.surface_width, 1024);
    EXPECT_EQ(got.surface_height, 768);
    EXPECT_EQ(got.text_columns, 128);
    EXPECT_EQ(got.text_rows, 48);
    EXPECT_EQ(got.colour_count, 256);
    // font_cell packs the cell width in its high 16 bits and its height in the low 16, so (8 <<
    // 16) | 16 is the 8 x 16 default cell.
    EXPECT_EQ(int32_t{got.font_cell}, (8 << 16) | 16);
}

// A 10 x 20 cell sets the text counts from the pixels: 640 / 10 = 64 columns and 480 / 20 = 24
// rows. Counts given without pixels go the other way: 30 x 10 = 300 and 10 x 20 = 200 pixels.
TEST(WindowConfigTest, ExplicitCellSizesTheText) {
    WindowConfig c = all_default();
    c.surface_width = 640;
    c.surface_height = 480;
    c.font_cell = (10 << 16) | 20;
    // A result of 0 means the record was adjusted and written back. The same record is then sent
    // again and must be accepted with 1.
    if (window_set_config(c) == 0) {
        // Only the counts may have been completed; the cell stays.
        EXPECT_EQ(int32_t{c.font_cell}, (10 << 16) | 20);
        ASSERT_EQ(window_set_config(c), 1);
    }
    WindowConfig got{};
    ASSERT_EQ(window_get_config(got), 1);
    EXPECT_EQ(got.surface_width, 640);
    EXPECT_EQ(got.surface_height, 480);
    EXPECT_EQ(got.text_columns, 64);
    EXPECT_EQ(got.text_rows, 24);
    EXPECT_EQ(int32_t{got.font_cell}, (10 << 16) | 20);
    // Counts without pixels: the pixels follow from the cell.
    c = all_default();
    c.text_columns = 30;
    c.text_rows = 10;
    c.font_cell = (10 << 16) | 20;
    if (window_set_config(c) == 0) {
        ASSERT_EQ(window_set_config(c), 1);
    }
    ASSERT_EQ(window_get_config(got), 1);
    EXPECT_EQ(got.surface_width, 300);
    EXPECT_EQ(got.surface_height, 200);
    // Goes back to the screen defaults, because the tests that follow expect a 1024 x 768 surface.
    c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
}

TEST(WindowConfigTest, RefusedFieldsComeBackAsMinusOne) {
    struct Case {
        const char* name;
        void (*spoil)(WindowConfig&);
        int16_t WindowConfig::*field;
    } cases[] = {
        {"columns 0", [](WindowConfig& c) { c.text_columns = 0; }, &WindowConfig::text_columns},
        {"rows -2", [](WindowConfig& c) { c.text_rows = -2; }, &WindowConfig::text_rows},
        {"width 0", [](WindowConfig& c) { c.surface_width = 0; }, &WindowConfig::surface_width},
        {"height -5", [](WindowConfig& c) { c.surface_height = -5; }, &WindowConfig::surface_height},
        {"colours 0", [](WindowConfig& c) { c.colour_count = 0; }, &WindowConfig::colour_count},
    };
    // Each refused field makes the call return 0 and comes back as -1. A second call with that
    // record would then let the runtime pick the value.
    for (const Case& k : cases) {
        WindowConfig c = all_default();
        k.spoil(c);
        EXPECT_EQ(window_set_config(c), 0) << k.name;
        EXPECT_EQ(c.*k.field, -1) << k.name;
    }
    // A cell of 0 or less is refused the same way and reset to -1.
    for (int32_t cell : {0, -3}) {
        WindowConfig c = all_default();
        c.font_cell = cell;
        EXPECT_EQ(window_set_config(c), 0);
        EXPECT_EQ(int32_t{c.font_cell}, -1);
    }
    // With font_cell -2, the test checks font_cell_ext instead. Its 0 comes back as -1, and
    // font_flags comes back with only the top bit set.
    WindowConfig ext = all_default();
    ext.font_cell = -2;
    ext.font_cell_ext = 0;
    ext.font_flags = 0;
    EXPECT_EQ(window_set_config(ext), 0);
    EXPECT_EQ(int32_t{ext.font_cell_ext}, -1);
    EXPECT_EQ(static_cast<uint32_t>(ext.font_flags), 0x80000000u);
}

TEST(WindowConfigTest, AdjustmentsAreReportedThenAccepted) {
    struct Case {
        const char* name;
        int16_t width, height, columns, rows, colours;
        int16_t want_columns, want_rows, want_colours;
    } cases[] = {
        {"count does not match pixels", 640, 480, 100, 30, 16, 80, 30, 16},
        {"too many colours", 640, 480, -1, -1, 1000, 80, 30, 256},
    };
    // In the first case, 640 / 8 = 80 columns, so a request for 100 becomes 80. The 30 rows
    // already match 480 / 16. In the second case, 1000 colours are cut to 256 and the counts are
    // worked out from the pixels. The adjusted record must then be accepted unchanged.
    for (const Case& k : cases) {
        WindowConfig c = all_default();
        c.surface_width = k.width;
        c.surface_height = k.height;
        c.text_columns = k.columns;
        c.text_rows = k.rows;
        c.colour_count = k.colours;
        EXPECT_EQ(window_set_config(c), 0) << k.name;
        EXPECT_EQ(c.text_columns, k.want_columns) << k.name;
        EXPECT_EQ(c.text_rows, k.want_rows) << k.name;
        EXPECT_EQ(c.colour_count, k.want_colours) << k.name;
        EXPECT_EQ(window_set_config(c), 1) << k.name;
        WindowConfig got{};
        window_get_config(got);
        EXPECT_EQ(got.surface_width, k.width);
        EXPECT_EQ(got.text_columns, k.want_columns);
    }
    // Sizes below the smallest window are raised.
    WindowConfig small = all_default();
    small.surface_width = 1;
    small.surface_height = 1;
    // A 1 x 1 surface is reported as adjusted and raised to kMinWindowW x kMinWindowH.
    EXPECT_EQ(window_set_config(small), 0);
    EXPECT_EQ(small.surface_width, kMinWindowW);
    EXPECT_EQ(small.surface_height, kMinWindowH);
}

TEST(WindowConfigTest, ModeAndTitle) {
    WindowConfig c = all_default();
    c.mode = 128;
    std::strcpy(c.title, "Titled");
    ASSERT_EQ(window_set_config(c), 1);
    WindowConfig got{};
    window_get_config(got);
    EXPECT_EQ(got.mode, 128);
    EXPECT_STREQ(got.title, "Titled");
    int32_t unit = 0;
    std::string caption;
    // window_get_handle gives the handle as an integer, and it is cast back to look up the caption
    // of the default window.
    on_ui(
        [&] { caption = rv::plat::child_caption(reinterpret_cast<rv::plat::WindowHandle>(window_get_handle(unit))); });
    EXPECT_EQ(caption, "Titled");
    c = all_default();
    // Mode 127 is not kept and reads back as 0. The empty title from all_default leaves "Titled"
    // in place.
    c.mode = 127;
    window_set_config(c);
    window_get_config(got);
    EXPECT_EQ(got.mode, 0);
    EXPECT_STREQ(got.title, "Titled");  // an empty title keeps the caption
}

// A cell that no font can make comes back as one that can, so that the
// documented second call is accepted.
TEST(WindowConfigTest, UnmakeableCellComesBackUsable) {
    // The cell is width << 16 | height. So 0x00000010 is 0 x 16, 0x00080000 is 8 x 0, and
    // 0x02000010 is 512 x 16.
    struct Case {
        const char* name;
        int32_t font_cell;
    } cases[] = {
        {"zero width", 0x00000010},
        {"zero height", 0x00080000},
        {"huge", 0x7FFF7FFF},
        {"negative width", static_cast<int32_t>(0x80000010u)},
        {"wider than any font", 0x02000010},
    };
    for (const Case& k : cases) {
        WindowConfig c = all_default();
        c.surface_width = 640;
        c.surface_height = 480;
        c.font_cell = k.font_cell;
        // A refused or adjusted cell must come back in a form the second call accepts. Whatever
        // cell ends up chosen, the surface stays 640 wide and holds at least one cell each way.
        int first = window_set_config(c);
        if (first == 0) {
            EXPECT_EQ(window_set_config(c), 1) << k.name;
        }
        WindowConfig got{};
        ASSERT_EQ(window_get_config(got), 1);
        EXPECT_GE(got.text_columns, 1) << k.name;
        EXPECT_GE(got.text_rows, 1) << k.name;
        EXPECT_EQ(got.surface_width, 640) << k.name;
    }
    // Counts whose pixels do not fit the 16-bit fields come back consistent.
    WindowConfig c = all_default();
    // 32767 columns x 8 pixels is 262136, which does not fit in an int16_t width. The reply keeps
    // text_columns equal to surface_width / 8, so both fields stay in range.
    c.text_columns = 32767;
    c.text_rows = 10;
    EXPECT_EQ(window_set_config(c), 0);
    EXPECT_EQ(c.text_columns, c.surface_width / 8);
    EXPECT_EQ(c.text_rows, 10);
    WindowConfig defaults = all_default();
    ASSERT_EQ(window_set_config(defaults), 1);
}

// Caller integers at their extremes through the window operations: refused
// or clamped, never overflowing.
TEST(WindowNumbers, ExtremeValuesAreRefused) {
    // INT_MIN doubles as kFrameUnit, and 32767 and 32768 sit on each side of the int16_t limit.
    // Every operation must reject these values without wrapping.
    const int32_t values[] = {INT_MIN, INT_MAX, -1, 0, 32767, 32768};
    for (int32_t v : values) {
        SCOPED_TRACE(v);
        SizeRecord r{};
        EXPECT_EQ(window_close(v, 1), -1);
        EXPECT_EQ(window_close(v, 0), -1);
        // Unit 0 is the default window and INT_MIN the frame unit.
        if (v != 0 && v != kFrameUnit) {
            EXPECT_EQ(unit_to_window(v), -1);
            EXPECT_EQ(window_get_handle(v), -1);
            EXPECT_EQ(window_focus(v), -1);
            EXPECT_EQ(window_get_size(v, 4, r), -1);
            EXPECT_EQ(window_set_size(v, SizeRecord{4, 0, 0, 5, 5}), -1);
            EXPECT_EQ(unit_close(v, 0), -1);
        }
        EXPECT_EQ(window_to_unit(v), -1);
        EXPECT_EQ(window_get_size(0, v, r), -1);
        EXPECT_EQ(window_get_size(kFrameUnit, v, r), -1);
        EXPECT_EQ(exit_set_mode(v), -1);
        EXPECT_EQ(window_get_style(v), 0);
    }
    // Each exit_set_mode call in the loop was refused, so the mode is still 1.
    EXPECT_EQ(exit_get_mode(), 1);
    // Record fields at the ends of their range.
    ASSERT_EQ(rv::choose_window(1024), 1024);
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
    // Positions at either end of the int16_t range are accepted. Only the size decides: any size
    // of 0 or less is refused with -1, and any positive size gives 0.
    const int16_t fields[] = {-32768, 32767, -1, 0};
    for (int16_t x : fields) {
        for (int16_t size : fields) {
            SizeRecord r{4, x, x, size, size};
            int result = window_set_size(0, r);
            EXPECT_EQ(result, size > 0 ? 0 : -1) << x << " " << size;
        }
    }
    for (int16_t f : {int16_t{-32768}, int16_t{32767}}) {
        WindowConfig k = all_default();
        k.surface_width = 320;
        k.surface_height = 200;
        k.colour_count = f;
        // Colour counts at the int16_t extremes may be adjusted first, but the adjusted record
        // must then be accepted.
        if (window_set_config(k) == 0) {
            EXPECT_EQ(window_set_config(k), 1) << f;
        }
    }
    WindowConfig big = all_default();
    big.surface_width = 32767;
    big.surface_height = 16;
    if (window_set_config(big) == 0) {
        EXPECT_EQ(window_set_config(big), 1);
    }
    // Puts back the default config saved in c, so later tests start on the full-screen surface.
    ASSERT_EQ(window_set_config(c), 1);
    settle();
}

// A menu routine that sizes the frame: nothing queued for the message
// thread runs inside the routine.
TEST(FrameSize, SizingFromAMenuRoutineRunsNothingElse) {
    // ran is atomic because the posted lambda writes it on the message thread while this thread
    // reads it after settle().
    std::atomic<bool> ran{false};
    // Starts as true, so the EXPECT_FALSE below passes only if the routine stored a false value
    // here.
    bool ran_inside = true;
    rv::plat::Rect client{};
    on_ui([&] {
        // This is queued behind the routine that on_ui is running. If window_set_size processed
        // queued messages while sizing the frame, ran would already be true on the next line.
        rv::plat::post_to_message_thread([&] { ran = true; });
        SizeRecord r{4, 0, 0, 350, 530};
        window_set_size(kFrameUnit, r);
        ran_inside = ran;
        client = rv::plat::mdi_client_rect(rv::G().frame);
    });
    EXPECT_FALSE(ran_inside);
    EXPECT_EQ(client.w, 530);
    EXPECT_EQ(client.h, 350);
    // Once the routine has returned, settle lets the queued lambda run.
    settle();
    EXPECT_TRUE(ran);
}

// Both what = 1 and what = 3 give the whole screen's client area at 0, 0. That is 1024 wide and
// 768 - 24 = 744 high.
TEST(FrameSize, MaximumIsTheFullScreenClientArea) {
    SizeRecord r{};
    for (int what : {1, 3}) {
        ASSERT_EQ(window_get_size(kFrameUnit, what, r), 0);
        EXPECT_EQ(r.type, 4);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.w, 1024);
        EXPECT_EQ(r.h, 768 - kCaptionH);
    }
}

// Minimise, maximise and normal, each seen in the frame's current size.
TEST(FrameSize, ShowTypes) {
    // Places the frame at 10, 20 with a 600 x 400 client area first. Type 3 should bring back
    // exactly this rectangle after every minimise or maximise.
    ASSERT_EQ(rv::choose_window(1024), 1024);
    SizeRecord placed{4, 10, 20, 400, 600};
    ASSERT_EQ(window_set_size(kFrameUnit, placed), 0);
    struct Case {
        int16_t type;
        SizeRecord want;
    } cases[] = {
        {1, {1, 0, 0, 0, 0}},       {2, {2, 0, 0, static_cast<int16_t>(768 - kCaptionH), 1024}},
        {3, {4, 10, 20, 400, 600}}, {2, {2, 0, 0, static_cast<int16_t>(768 - kCaptionH), 1024}},
        {1, {1, 0, 0, 0, 0}},       {3, {4, 10, 20, 400, 600}},
    };
    // Each step reads the frame's current size with what = 2. Minimised gives type 1 and zeros,
    // and maximised gives type 2 with the 1024 x 744 client area. Normal gives type 4 and the
    // saved placement, even when the window comes straight from minimised or maximised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_EQ(window_focus(0), 0);  // the program's bar on the frame
        settle();
        SizeRecord r{c.type, 0, 0, 0, 0};
        ASSERT_EQ(window_set_size(kFrameUnit, r), 0);
        EXPECT_EQ(rv::graphics_result_value(), 0);
        settle();
        SizeRecord got{};
        ASSERT_EQ(window_get_size(kFrameUnit, 2, got), 0);
        EXPECT_EQ(got.type, c.want.type);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.h, c.want.h);
        EXPECT_EQ(got.w, c.want.w);
    }
}

TEST(FrameSize, ExplicitSizeGivesExactClientSpace) {
    struct Case {
        int16_t x, y, h, w;
    } cases[] = {{10, 20, 470, 770}, {0, 0, 300, 500}, {5, 5, 401, 613}};
    // The odd sizes 401 x 613 check that the client area gets exactly the requested pixels, with
    // no rounding. Reading the size back with what = 2 returns the same width and height.
    for (const Case& c : cases) {
        SizeRecord r{4, c.x, c.y, c.h, c.w};
        ASSERT_EQ(window_set_size(kFrameUnit, r), 0);
        rv::plat::Rect client;
        on_ui([&] { client = rv::plat::mdi_client_rect(rv::G().frame); });
        EXPECT_EQ(client.w, c.w);
        EXPECT_EQ(client.h, c.h);
        SizeRecord got{};
        ASSERT_EQ(window_get_size(kFrameUnit, 2, got), 0);
        EXPECT_EQ(got.type, 4);
        EXPECT_EQ(got.w, c.w);
        EXPECT_EQ(got.h, c.h);
    }
}

TEST(FrameSize, BadArguments) {
    SizeRecord r{};
    // Only what = 1 to 4 is valid, so 0 and 5 give -1.
    EXPECT_EQ(window_get_size(kFrameUnit, 0, r), -1);
    EXPECT_EQ(window_get_size(kFrameUnit, 5, r), -1);
    EXPECT_EQ(window_get_size(77, 4, r), -1);  // a unit without a window
    SizeRecord bad{9, 0, 0, 10, 10};
    // Type 9 is refused for both the frame and unit 0, and graphics_result_value holds -4 after
    // each call.
    EXPECT_EQ(window_set_size(kFrameUnit, bad), -1);
    EXPECT_EQ(rv::graphics_result_value(), -4);
    EXPECT_EQ(window_set_size(0, bad), -1);
    EXPECT_EQ(rv::graphics_result_value(), -4);
    SizeRecord fine{4, 0, 0, 5, 5};
    EXPECT_EQ(window_set_size(78, fine), -1);
}

TEST(ChildSize, CellsInAndOut) {
    // The default surface of 1024 x 768 is larger than the 700 x 500 client area set next, so the
    // client area is what limits the maximum.
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
    SizeRecord big{4, 10, 10, 500, 700};
    ASSERT_EQ(window_set_size(kFrameUnit, big), 0);
    SizeRecord r{4, 1, 2, 10, 30};
    // For a child window the record is in text cells: 30 columns by 10 rows at column 1, row 2.
    // The same numbers come back.
    ASSERT_EQ(window_set_size(0, r), 0);
    SizeRecord got{};
    ASSERT_EQ(window_get_size(0, 4, got), 0);
    EXPECT_EQ(got.type, 4);
    EXPECT_EQ(got.w, 30);
    EXPECT_EQ(got.h, 10);
    EXPECT_EQ(got.x, 1);
    EXPECT_EQ(got.y, 2);
    // The maximum follows the 700 x 500 client area less a scroll bar, in
    // cells rounded to the nearest.
    ASSERT_EQ(window_get_size(0, 3, got), 0);
    EXPECT_EQ(got.type, 4);
    EXPECT_EQ(got.x, 0);
    EXPECT_EQ(got.y, 0);
    EXPECT_EQ(got.w, kMaxColumns700);
    EXPECT_EQ(got.h, kMaxRows500);
}

// A surface smaller than the client area limits the maximum: 334 / 8 and
// 236 / 16 rounded to the nearest cell.
TEST(ChildSize, SmallSurfaceLimitsTheMaximum) {
    WindowConfig c = all_default();
    c.surface_width = 334;
    c.surface_height = 236;
    // 334 x 236 does not divide into 8 x 16 cells, so the first call may adjust the counts. The
    // pixel sizes are what the test needs kept.
    if (window_set_config(c) == 0) {
        ASSERT_EQ(window_set_config(c), 1);
    }
    SizeRecord big{4, 10, 10, 500, 700};
    ASSERT_EQ(window_set_size(kFrameUnit, big), 0);
    SizeRecord got{};
    ASSERT_EQ(window_get_size(0, 3, got), 0);
    EXPECT_EQ(got.type, 4);
    // 334 / 8 = 41.75 rounds to 42 columns, and 236 / 16 = 14.75 rounds to 15 rows. Both are below
    // the limit set by the 700 x 500 client area.
    EXPECT_EQ(got.w, 42);
    EXPECT_EQ(got.h, 15);
    c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
}

TEST(Handles, FrameAndDefaultWindow) {
    // The frame's handle is the frame pointer itself, given as an integer.
    EXPECT_EQ(window_get_handle(kFrameUnit), reinterpret_cast<intptr_t>(rv::G().frame));
    int32_t unit0 = 0;
    intptr_t h = window_get_handle(unit0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(reinterpret_cast<rv::plat::WindowHandle>(h), rv::window_by_number(1024)->handle);
    int32_t nowhere = 1234;
    EXPECT_EQ(window_get_handle(nowhere), -1);
    // Unit 0 and unit 5 both map to window 1024, while unit 99 maps to none.
    EXPECT_EQ(unit_to_window(0), 1024);
    EXPECT_EQ(unit_to_window(5), 1024);
    EXPECT_EQ(unit_to_window(99), -1);
    EXPECT_EQ(window_to_unit(1024), 0);
    EXPECT_EQ(window_to_unit(1063), -1);
}

TEST(ChildWindows, KeepCloseAndDestroy) {
    int n = unit_open_window(20, "Extra");
    // The new window's number is at least 1025, because 1024 is the default window.
    ASSERT_GE(n, 1025);
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);  // the opening thread's current window is the new one
    EXPECT_EQ(window_to_unit(n), 0);     // last chosen
    rv::WindowState* ws = rv::window_by_number(n);
    ASSERT_NE(ws, nullptr);
    bool closable = true;
    on_ui([&] { closable = rv::plat::child_closable(ws->handle); });
    EXPECT_FALSE(closable);  // a window of an open unit cannot be closed by the user

    // Closing with 1 keeps the window on screen. Its caption gets "-Closed", the user may now
    // close it, and the unit no longer reaches it through window_focus.
    ASSERT_EQ(unit_close(20, 1), 0);
    std::string caption;
    on_ui([&] {
        caption = rv::plat::child_caption(ws->handle);
        closable = rv::plat::child_closable(ws->handle);
    });
    EXPECT_EQ(caption, "Extra-Closed");
    EXPECT_TRUE(closable);
    EXPECT_EQ(window_focus(20), -1);
    // The user closes it now; its slot is free again.
    on_ui([&] {
        // close_requested must agree to the user's close. Destroying the child then frees its
        // slot, so window_by_number gives null.
        EXPECT_TRUE(ws->close_requested());
        rv::plat::child_destroy(ws->handle);
    });
    EXPECT_EQ(rv::window_by_number(n), nullptr);

    int m = unit_open_window(21, "Gone");
    ASSERT_GE(m, 1025);
    ASSERT_EQ(rv::choose_window(1024), 1024);  // unit 0 follows the last chosen window
    // Closing with 0 removes the window at once. A second close of the same number gives -1.
    ASSERT_EQ(window_close(m, 0), 0);
    EXPECT_EQ(rv::window_by_number(m), nullptr);
    EXPECT_EQ(window_close(m, 0), -1);
}

TEST(ChildWindows, ClosingTheCurrentWindowPicksAnother) {
    int m = unit_open_window(22, "Current");
    ASSERT_GE(m, 1025);
    // Opening a unit makes its window the thread's current window, so closing it must move the
    // thread to another window that is still open.
    ASSERT_EQ(rv::thread_record().current_window, m);
    ASSERT_EQ(window_close(m, 1), 0);
    int now = rv::thread_record().current_window;
    ASSERT_NE(now, -1);
    rv::WindowState* ws = rv::window_by_number(now);
    ASSERT_NE(ws, nullptr);
    EXPECT_FALSE(ws->closed);
    EXPECT_NE(now, m);
    // m was closed with 1, so it is still on screen and must be destroyed by hand. The test then
    // goes back to 1024.
    window_close(now, 0);
    on_ui([&] { rv::destroy_child_window(*rv::window_by_number(m)); });
    EXPECT_EQ(rv::choose_window(1024), 1024);
}

TEST(ChildWindows, TileWithoutTileItem) {
    int a = unit_open_window(30, "A");
    WindowConfig c = all_default();
    window_set_config(c);
    int b = unit_open_window(31, "B");
    window_set_config(c);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Cascading first makes the two children overlap, so the tile that follows has to move them
    // apart.
    ASSERT_EQ(menu_click(3), 0);  // cascade: overlapping
    ASSERT_EQ(menu_click(2), 0);  // tile: side by side
    rv::plat::Rect ra, rb;
    on_ui([&] {
        ra = rv::plat::child_outer_rect(rv::window_by_number(a)->handle);
        rb = rv::plat::child_outer_rect(rv::window_by_number(b)->handle);
    });
    // Two rectangles overlap when each one starts before the other one ends, on both axes.
    bool overlap = ra.x < rb.x + rb.w && rb.x < ra.x + ra.w && ra.y < rb.y + rb.h && rb.y < ra.y + ra.h;
    EXPECT_FALSE(overlap);
    EXPECT_EQ(menu_click(4), 0);
    unit_close(30, 0);
    unit_close(31, 0);
    rv::choose_window(1024);
}

TEST(ChildWindows, MaximisedChildShiftsMenuPositions) {
    ASSERT_EQ(rv::choose_window(1024), 1024);
    ASSERT_EQ(window_focus(0), 0);
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
    // The frame is made smaller than the child's surface, so a maximise request for the child is
    // kept rather than refused.
    SizeRecord frame{4, 0, 0, 300, 400};  // smaller than the surface: maximising sticks
    window_set_size(kFrameUnit, frame);
    SizeRecord max{2, 0, 0, 0, 0};
    ASSERT_EQ(window_set_size(0, max), 0);
    settle();
    // A maximised child puts its system button at bar position 0, which moves every menu one place
    // to the right.
    ASSERT_TRUE(bar_item(0).system_button);
    // Menu 1's flag lands on bar item 1, File, and not on the system button now at position 0.
    ASSERT_EQ(menu_set_flags(1, 0, 1), 1);
    EXPECT_FALSE(bar_item(0).grayed);
    EXPECT_TRUE(bar_item(1).grayed);
    EXPECT_EQ(bar_item(1).text, "&File");
    SizeRecord got{};
    ASSERT_EQ(window_get_size(0, 4, got), 0);
    EXPECT_EQ(got.type, 2);
    ASSERT_EQ(menu_set_flags(1, 0, 4), 1);
    SizeRecord normal{3, 0, 0, 0, 0};
    ASSERT_EQ(window_set_size(0, normal), 0);
    settle();
    // After the child is restored, the system button is gone and bar position 0 is no longer
    // grayed.
    EXPECT_FALSE(bar_item(0).system_button);
    EXPECT_FALSE(bar_item(0).grayed);
}

TEST(ChildWindows, ActiveUnit) {
    ASSERT_EQ(window_focus(0), 0);
    // Starts at -5 so the test can tell the call wrote the active unit, which is 0.
    int32_t unit = -5;
    ASSERT_EQ(window_get_active_unit(unit), 0);
    EXPECT_EQ(unit, 0);
}

// Only modes 1 to 3 are accepted, and a refused call leaves the mode as it was. The test ends back
// on 1, because WindowNumbers expects exit_get_mode() to be 1.
TEST(ExitMode, OnlyOneToThree) {
    EXPECT_EQ(exit_get_mode(), 1);
    EXPECT_EQ(exit_set_mode(0), -1);
    EXPECT_EQ(exit_set_mode(4), -1);
    EXPECT_EQ(exit_get_mode(), 1);
    EXPECT_EQ(exit_set_mode(3), 0);
    EXPECT_EQ(exit_get_mode(), 3);
    EXPECT_EQ(exit_set_mode(1), 0);
}

}  // namespace

namespace {

// The launcher's layout: a frame the user cannot resize or maximise, and a
// graphics window without title bar that tiling spreads over the client area.
TEST(WindowStyles, FixedFrameAndCaptionlessChild) {
    ASSERT_EQ(rv::choose_window(1024), 1024);
    WindowConfig c = all_default();
    ASSERT_EQ(window_set_config(c), 1);
    intptr_t frame = window_get_handle(kFrameUnit);
    int32_t unit0 = 0;
    intptr_t child = window_get_handle(unit0);
    // Clears the resizable border and the maximise box and adds a plain border. A nonzero return
    // from window_set_style means the new style was taken, and reading it back gives the same
    // bits.
    int32_t fs = window_get_style(frame);
    ASSERT_TRUE(fs & kWsThickFrame);
    ASSERT_TRUE(fs & kWsMaximizeBox);
    fs = (fs & ~kWsThickFrame & ~kWsMaximizeBox) | kWsBorder;
    EXPECT_NE(window_set_style(frame, fs), 0);
    EXPECT_EQ(window_get_style(frame), fs);
    int32_t cs = window_get_style(child);
    ASSERT_EQ(cs & kWsCaption, kWsCaption);
    // The child loses its caption, system menu and resizable border, leaving a bare bordered
    // graphics window.
    cs = (cs & ~kWsCaption & ~kWsSysMenu & ~kWsThickFrame) | kWsBorder;
    window_set_style(child, cs);

    // The program still sizes the frame exactly; tiling fills it.
    SizeRecord r{4, 10, 10, 445, 745};
    // Even with the fixed frame, the program's size request still gives exactly 745 x 445 of
    // client area.
    ASSERT_EQ(window_set_size(kFrameUnit, r), 0);
    // Tile, with a single child, spreads it over the whole client area starting at 0, 0.
    ASSERT_EQ(menu_click(2), 0);
    settle();
    rv::plat::Rect client, outer;
    on_ui([&] {
        client = rv::plat::mdi_client_rect(rv::G().frame);
        outer = rv::plat::child_outer_rect(reinterpret_cast<rv::plat::WindowHandle>(child));
    });
    EXPECT_EQ(client.w, 745);
    EXPECT_EQ(client.h, 445);
    EXPECT_EQ(outer.x, 0);
    EXPECT_EQ(outer.y, 0);
    EXPECT_EQ(outer.w, client.w);
    EXPECT_EQ(outer.h, client.h);

    // An unknown handle reads as style 0, and setting a style on handle 0 returns 0.
    EXPECT_EQ(window_get_style(12345), 0);
    EXPECT_EQ(window_set_style(0, 0), 0);

    // Back to the start for the tests that follow.
    window_set_style(frame, fs | kWsThickFrame | kWsMaximizeBox);
    window_set_style(child, cs | kWsCaption | kWsSysMenu | kWsThickFrame);
}

}  // namespace
