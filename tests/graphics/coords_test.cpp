// Current position, viewport, clip rectangle and window coordinates.
#include <cmath>
#include <limits>

#include "tests/graphics/surface_fixture.h"

namespace {

// Passed to gfx_set_color_rgb and then compared with surface pixels, so each check uses the same
// value on both sides.
constexpr int32_t kRed = 0x0000FF;

// Lists the clip corners in the order gfx_set_clip_rect takes them, so a whole expected rectangle
// compares with one EXPECT_EQ and prints readably on failure.
std::vector<int> clip_of(const DrawState& s) { return {s.clip_x1, s.clip_y1, s.clip_x2, s.clip_y2}; }

// The viewport origin (100,50) is added to viewport coordinates, so moving to (10,20) stores
// physical (110,70). The previous position is the fresh surface's physical (320,240). It comes
// back in viewport terms as (220,190), both in the packed return value and in out.
TEST_F(SurfaceTest, MoveToReturnsThePreviousViewportPosition) {
    gfx_set_viewport_origin(100, 50);
    PositionXY out{};
    const int16_t x = 10, y = 20;
    EXPECT_EQ(unpack(gfx_move_to(x, y, out)), std::make_pair(320 - 100, 240 - 50));
    EXPECT_EQ(out.x, 220);
    EXPECT_EQ(out.y, 190);
    EXPECT_EQ(state.position_x, 110);
    EXPECT_EQ(state.position_y, 70);
    int32_t packed = 0;
    EXPECT_EQ(unpack(gfx_get_position(packed)), std::make_pair(10, 20));
    // The packed value filled through the reference and the one returned directly must be the
    // same.
    EXPECT_EQ(packed, gfx_get_position());
}

// A position far outside the 640 x 480 surface is stored as given, and the result code stays 0
// because nothing is drawn yet.
TEST_F(SurfaceTest, MoveFarOutsideIsAcceptedAndAFollowingFigureIsClipped) {
    const int16_t x = -10, y = 5000;
    PositionXY out{};
    gfx_move_to(x, y, out);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(unpack(gfx_get_position()), std::make_pair(-10, 5000));

    gfx_set_color_rgb(kRed);
    // The rectangle runs from (-10,470) to (9,5000) and is cut to columns 0..9 and rows 470..479.
    // A nonzero return with result 2 is expected for a figure drawn only in part.
    EXPECT_NE(gfx_rectangle(3, -10, 470, 9, 5000), 0);
    EXPECT_EQ(gfx_get_result(), 2);
    EXPECT_TRUE(exactly_filled(kRed, 0, 470, 9, 479));
}

// Describes one call to gfx_set_clip_rect: its corners, the value it should return, the result
// code it should leave and the clip it should leave.
struct ClipCase {
    int16_t x1, y1, x2, y2;
    int32_t returned;
    int16_t result;
    std::vector<int> clip;  // afterwards
};

TEST_F(SurfaceTest, ClipRectangleIsSwappedClampedOrRefused) {
    const std::vector<int> before{10, 10, 20, 20};
    const ClipCase cases[] = {
        {30, 40, 50, 60, 1, 0, {30, 40, 50, 60}},
        {50, 60, 30, 40, 1, 3, {30, 40, 50, 60}},   // reversed
        {-5, 0, 700, 479, 1, 3, {0, 0, 639, 479}},  // clamped into the surface
        {5, 5, 5, 100, 0, -1, before},              // no width
        {0, 7, 100, 7, 0, -1, before},              // no height
        {-9, 0, -1, 10, 0, -1, before},             // both clamp onto x = 0
        {700, 0, 900, 10, 0, -1, before},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
        // Each case starts again from (10,10)-(20,20), so a refused call can be shown to leave
        // exactly that clip in place.
        ASSERT_EQ(gfx_set_clip_rect(10, 10, 20, 20), 1);
        EXPECT_EQ(gfx_set_clip_rect(c.x1, c.y1, c.x2, c.y2), c.returned);
        EXPECT_EQ(gfx_get_result(), c.result);
        EXPECT_EQ(clip_of(state), c.clip);
    }
}

// A refused clip does not fall back to the whole surface: a rectangle over the full surface still
// fills only the old clip.
TEST_F(SurfaceTest, RefusedClipKeepsDrawingInsideTheOldClip) {
    gfx_set_clip_rect(10, 10, 20, 20);
    EXPECT_EQ(gfx_set_clip_rect(5, 5, 5, 100), 0);
    gfx_set_color_rgb(kRed);
    gfx_rectangle(3, 0, 0, 639, 479);
    EXPECT_TRUE(exactly_filled(kRed, 10, 10, 20, 20));
}

// Corners given in reverse are swapped with result 3. The viewport's top-left corner becomes both
// the clip origin and the coordinate origin, so viewport (0,0) is physical (100,50).
TEST_F(SurfaceTest, ViewportSetsOriginAndClip) {
    EXPECT_NE(gfx_set_viewport(299, 149, 100, 50), 0);
    EXPECT_EQ(gfx_get_result(), 3);
    EXPECT_EQ(clip_of(state), (std::vector<int>{100, 50, 299, 149}));
    EXPECT_EQ(unpack(gfx_viewport_to_physical(0, 0)), std::make_pair(100, 50));
    EXPECT_EQ(unpack(gfx_physical_to_viewport(0, 0)), std::make_pair(-100, -50));
    // Only the origin moves, and the previous origin is returned; viewport (-1,-1) is then
    // physical (3-1, 4-1).
    EXPECT_EQ(unpack(gfx_set_viewport_origin(3, 4)), std::make_pair(100, 50));
    EXPECT_EQ(unpack(gfx_viewport_to_physical(-1, -1)), std::make_pair(2, 3));

    // Viewport coordinates address rectangles and pixels.
    gfx_set_viewport(100, 50, 299, 149);
    gfx_set_color_rgb(kRed);
    // Rectangles and pixel reads both take viewport coordinates: viewport (0,0)-(1,1) lands on
    // physical (100,50)-(101,51).
    gfx_rectangle(3, 0, 0, 1, 1);
    EXPECT_TRUE(exactly_filled(kRed, 100, 50, 101, 51));
    EXPECT_EQ(gfx_get_pixel_rgb(1, 1), kRed);
}

// The window (0,0)-(1,1) spans the 200 x 100 clip, so x scales by 199 and y by 99. Because y grows
// upward, window y 0 is viewport row 99, which is physical row 149.
TEST_F(SurfaceTest, YUpWindowMapsOntoTheViewportAfterSetViewport) {
    ASSERT_NE(gfx_set_viewport(100, 50, 299, 149), 0);
    ASSERT_EQ(gfx_set_window(-1, 0, 0, 1, 1), 1);
    // (0,0) is the bottom-left corner of the clip rectangle, (1,1) the top-right.
    EXPECT_EQ(unpack(gfx_window_to_viewport(0, 0)), std::make_pair(0, 99));
    EXPECT_EQ(unpack(gfx_window_to_viewport(1, 1)), std::make_pair(199, 0));
    PointW w = gfx_viewport_to_window(0, 99);
    EXPECT_DOUBLE_EQ(w.x, 0);
    EXPECT_DOUBLE_EQ(w.y, 0);
    w = gfx_viewport_to_window(199, 0);
    EXPECT_DOUBLE_EQ(w.x, 1);
    EXPECT_DOUBLE_EQ(w.y, 1);

    // The write returns the pixel's previous colour, black on a fresh surface, and window (0,0) is
    // the clip's bottom-left pixel.
    EXPECT_EQ(gfx_set_pixel_rgb_w(0, 0, kRed), 0x000000);
    EXPECT_EQ(at(100, 149), kRed);
    EXPECT_EQ(gfx_get_pixel_rgb_w(0, 0), kRed);

    // Corners given bottom to top come out reversed and are swapped:
    // (0, 0.1) -> physical (100, 139), (0.5, 0.5) -> (200, 99).
    gfx_set_color_rgb(0x00FF00);
    EXPECT_NE(gfx_rectangle_w(3, PointW{0, 0.1}, PointW{0.5, 0.5}), 0);
    // Result 3 marks the swapped corners, as with clip rectangles.
    EXPECT_EQ(gfx_get_result(), 3);
    EXPECT_TRUE(exactly_filled(0x00FF00, 100, 99, 200, 139));
}

// Here the y flip is taken against the surface's bottom row rather than the origin. Window y 0
// becomes physical row 479, which is viewport row 479 - 10 = 469.
TEST_F(SurfaceTest, YUpReflectsAboutTheSurfaceWhenOriginIsNotTheClipCorner) {
    gfx_set_viewport_origin(10, 10);  // clip stays the whole surface
    gfx_set_window(1, 0, 0, 639, 479);
    // y = 0 lands on the bottom row of the surface.
    EXPECT_EQ(unpack(gfx_window_to_viewport(0, 0)), std::make_pair(0, 480 - 10 - 1));
    EXPECT_EQ(unpack(gfx_viewport_to_physical(0, 469)), std::make_pair(10, 479));
    EXPECT_DOUBLE_EQ(gfx_viewport_to_window(0, 469).y, 0);
}

struct RoundCase {
    double wx, wy;
    int vx, vy;
};

TEST_F(SurfaceTest, WindowCoordinatesRoundHalfAwayFromZero) {
    // A fresh surface's window coordinates map one unit to one pixel.
    const RoundCase unit_cases[] = {
        {2.5, -2.5, 3, -3}, {2.49, -2.49, 2, -2}, {0.5, -0.5, 1, -1}, {-0.49, 0.49, 0, 0}, {7, 8, 7, 8},
    };
    for (const RoundCase& c : unit_cases) {
        SCOPED_TRACE(c.wx);
        EXPECT_EQ(unpack(gfx_window_to_viewport(c.wx, c.wy)), std::make_pair(c.vx, c.vy));
    }
    // (0,0)-(1,1) onto a 640 x 480 clip: 639 and 479 pixels per unit.
    gfx_set_window(0, 0, 0, 1, 1);
    // Half of 639 is 319.5, which rounds to 320, and half of 479 is 239.5, which rounds to 240;
    // the negative inputs mirror these exactly.
    EXPECT_EQ(unpack(gfx_window_to_viewport(0.5, 0.5)), std::make_pair(320, 240));
    EXPECT_EQ(unpack(gfx_window_to_viewport(-0.5, -0.5)), std::make_pair(-320, -240));
    // Values that no pixel could hold do not break the mapping.
    const double huge = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is expected to give x 0. A rectangle spanning plus and minus 1e300 is still drawn,
    // clipped to the surface, with result 2.
    EXPECT_EQ(unpack(gfx_window_to_viewport(nan, 0)).first, 0);
    EXPECT_NE(gfx_rectangle_w(3, PointW{-huge, -huge}, PointW{huge, huge}), 0);
    EXPECT_EQ(gfx_get_result(), 2);
}

// Reversed x or y bounds are swapped with result 3. Equal bounds on either axis, or a NaN bound,
// are refused with return 0 and result -1.
TEST_F(SurfaceTest, SetWindowValidatesItsBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x1, y1, x2, y2;
        int32_t returned;
        int16_t result;
    } cases[] = {
        {0, 0, 10, 10, 1, 0}, {10, 0, 0, 10, 1, 3}, {0, 10, 10, 0, 1, 3},
        {5, 0, 5, 10, 0, -1}, {0, 3, 10, 3, 0, -1}, {nan, 0, 10, 10, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfx_set_window(0, c.x1, c.y1, c.x2, c.y2), c.returned);
        EXPECT_EQ(gfx_get_result(), c.result);
    }
    // The refused calls left the last accepted window (0,0)-(10,10) in place.
    EXPECT_DOUBLE_EQ(state.window_x2, 10);
    EXPECT_DOUBLE_EQ(state.window_y2, 10);
    // The last accepted call was (0,10)-(10,0), stored swapped, so window (10,10) is the far
    // corner of the full-surface clip.
    EXPECT_EQ(unpack(gfx_window_to_viewport(10, 10)), std::make_pair(639, 479));
}

// The previous position is reported in window units; with the one-to-one window (0,0)-(639,479)
// the fresh centre reads (320,240). The new position is rounded to pixels (10.4 to 10, 20.6 to
// 21), and the window position is read back from those pixels.
TEST_F(SurfaceTest, MoveToInWindowCoordinates) {
    gfx_set_window(0, 0, 0, 639, 479);
    PointW previous = gfx_move_to_w(10.4, 20.6);
    EXPECT_DOUBLE_EQ(previous.x, 320);
    EXPECT_DOUBLE_EQ(previous.y, 240);
    EXPECT_EQ(unpack(gfx_get_position()), std::make_pair(10, 21));
    PointW now = gfx_get_position_w();
    EXPECT_DOUBLE_EQ(now.x, 10);
    EXPECT_DOUBLE_EQ(now.y, 21);
}

}  // namespace
