// Rectangles and pixels on the backing surface, pixel-exact.
#include <array>

#include "tests/graphics/surface_fixture.h"

namespace {

// Both greys have equal components, so 0x00RRGGBB and 0x00BBGGRR read the same and byte order
// cannot affect the checks.
constexpr int32_t kGrey = 0x909090;
constexpr int32_t kLight = 0xD0D0D0;

// Control 3 fills the rectangle, and both corners are included: (490 - 240 + 1) x (340 - 295 + 1)
// = 251 x 46 pixels, reported as one drawn rectangle.
TEST_F(SurfaceTest, FilledRectangleCoversBothCorners) {
    gfx_set_color_rgb(kGrey);
    EXPECT_NE(gfx_rectangle(3, 240, 295, 490, 340), 0);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(count(kGrey), 251L * 46);
    EXPECT_TRUE(exactly_filled(kGrey, 240, 295, 490, 340));
    EXPECT_EQ(state.modified, 1);
    EXPECT_EQ(drawn, (std::vector<DrawnRect>{{240, 295, 251, 46}}));
}

// One rectangle call: the control value, the corners, whether a non-zero return is expected, the
// result code, whether anything shows, and the inclusive area that must be filled.
struct RectCase {
    const char* name;
    int16_t control, x1, y1, x2, y2;
    int16_t returned, result;
    bool drawn;
    int ex1, ey1, ex2, ey2;  // expected filled area (inclusive) when drawn
};

// The result codes seen are 0 when the rectangle lies inside, 1 when it lies wholly outside (the
// call still returns non-zero), 2 when clipped, 3 when corners were swapped, and -1 for a control
// other than 2 or 3.
TEST_F(SurfaceTest, RectangleCases) {
    // Clip (100,100)-(199,199) for every case.
    const RectCase cases[] = {
        {"inside", 3, 120, 130, 140, 150, 1, 0, true, 120, 130, 140, 150},
        {"swapped corners", 3, 140, 150, 120, 130, 1, 3, true, 120, 130, 140, 150},
        {"swapped x only", 3, 140, 130, 120, 150, 1, 3, true, 120, 130, 140, 150},
        {"one pixel filled", 3, 110, 110, 110, 110, 1, 0, true, 110, 110, 110, 110},
        {"one pixel outline", 2, 110, 110, 110, 110, 1, 0, true, 110, 110, 110, 110},
        {"ends on right edge", 3, 150, 120, 199, 130, 1, 2, true, 150, 120, 199, 130},
        {"ends on bottom edge", 3, 150, 120, 160, 199, 1, 2, true, 150, 120, 160, 199},
        {"crosses left edge", 3, 90, 120, 105, 130, 1, 2, true, 100, 120, 105, 130},
        {"wholly right", 3, 250, 120, 260, 130, 1, 1, false, 0, 0, 0, 0},
        {"wholly above", 3, 120, 10, 130, 20, 1, 1, false, 0, 0, 0, 0},
        {"just left of clip", 3, 80, 120, 98, 130, 1, 1, false, 0, 0, 0, 0},
        // The far corner one past the given one touches the clip's near edge:
        // not wholly outside, though nothing shows.
        {"ends next to left edge", 3, 80, 120, 99, 130, 1, 2, false, 0, 0, 0, 0},
        {"ends next to top edge", 3, 120, 80, 130, 99, 1, 2, false, 0, 0, 0, 0},
        // The near corner on the clip's far edge: one column or row shows.
        {"starts on right edge", 3, 199, 120, 210, 130, 1, 2, true, 199, 120, 199, 130},
        {"starts on bottom edge", 3, 120, 199, 130, 210, 1, 2, true, 120, 199, 130, 199},
        {"starts past right edge", 3, 200, 120, 210, 130, 1, 1, false, 0, 0, 0, 0},
        {"all of int16", 3, -32768, -32768, 32767, 32767, 1, 2, true, 100, 100, 199, 199},
        {"control 1", 1, 120, 130, 140, 150, 0, -1, false, 0, 0, 0, 0},
        {"control 4", 4, 120, 130, 140, 150, 0, -1, false, 0, 0, 0, 0},
        {"control 0", 0, 120, 130, 140, 150, 0, -1, false, 0, 0, 0, 0},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Re-initialising clears pixels, drawn and repaints, so no case sees the previous one's
        // paint.
        init(640, 480, 256);
        gfx_set_clip_rect(100, 100, 199, 199);
        gfx_set_color_rgb(kLight);
        // modified is cleared so that only this case's drawing can set it to 1.
        state.modified = 0;
        // Only whether the return value is non-zero is compared, not its exact value.
        EXPECT_EQ(gfx_rectangle(c.control, c.x1, c.y1, c.x2, c.y2) != 0, c.returned != 0);
        EXPECT_EQ(gfx_get_result(), c.result);
        if (c.drawn) {
            EXPECT_TRUE(exactly_filled(kLight, c.ex1, c.ey1, c.ex2, c.ey2));
            EXPECT_EQ(drawn, (std::vector<DrawnRect>{{c.ex1, c.ey1, c.ex2 - c.ex1 + 1, c.ey2 - c.ey1 + 1}}));
        } else {
            EXPECT_EQ(count(kLight), 0);
            EXPECT_TRUE(drawn.empty());
        }
        EXPECT_EQ(state.modified, c.drawn ? 1 : 0);
    }
}

TEST_F(SurfaceTest, OutlineLeavesTheInteriorAlone) {
    // at() gives 0x00BBGGRR, so this palette entry reads back as 0x0000FF.
    gfx_set_color(12);  // light red from the palette
    EXPECT_NE(gfx_rectangle(2, 10, 10, 20, 15), 0);
    // An 11 x 6 outline has top and bottom rows of 11 pixels plus two sides of 4 interior pixels
    // each: 2 * 11 + 2 * 4 = 30.
    EXPECT_EQ(count(0x0000FF), 2 * 11 + 2 * 4);
    for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {10, 15}, {20, 15}, {15, 10}, {15, 15}, {10, 12}, {20, 12}})
        EXPECT_EQ(at(x, y), 0x0000FF) << x << "," << y;
    EXPECT_EQ(at(15, 12), 0x000000);
    EXPECT_EQ(at(21, 12), 0x000000);
    EXPECT_EQ(at(15, 16), 0x000000);

    // An outline crossing the clip keeps only the edges inside it.
    init(640, 480, 256);
    // With the clip ending at x = 14, the top and bottom rows keep x = 10..14 (5 each), the left
    // side keeps its 4 pixels and the right side at x = 20 disappears: 14 pixels, result 2.
    gfx_set_clip_rect(0, 0, 14, 479);
    gfx_set_color(12);
    gfx_rectangle(2, 10, 10, 20, 15);
    EXPECT_EQ(gfx_get_result(), 2);
    EXPECT_EQ(count(0x0000FF), 2 * 5 + 4);
}

TEST_F(SurfaceTest, SetPixelReturnsThePreviousColour) {
    // With the viewport origin at (5, 5), logical (1, 2) is physical (6, 7); each set reports a 1
    // x 1 drawn rectangle, while reads report nothing.
    gfx_set_viewport_origin(5, 5);
    EXPECT_EQ(gfx_set_pixel_rgb(1, 2, 0x102030), 0x000000);
    EXPECT_EQ(at(6, 7), 0x102030);
    EXPECT_EQ(gfx_set_pixel_rgb(1, 2, 0x405060), 0x102030);
    EXPECT_EQ(gfx_get_pixel_rgb(1, 2), 0x405060);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(drawn, (std::vector<DrawnRect>{{6, 7, 1, 1}, {6, 7, 1, 1}}));
    // Only the low 24 bits of a colour count.
    gfx_set_pixel_rgb(1, 2, static_cast<int32_t>(0xFF112233));
    EXPECT_EQ(gfx_get_pixel_rgb(1, 2), 0x112233);
}

TEST_F(SurfaceTest, PixelsOutsideTheClip) {
    gfx_set_clip_rect(10, 10, 19, 19);
    paint_all(0x0A0B0C);
    // The first four points sit one pixel outside each clip edge; the last two also lie off the
    // surface.
    const std::pair<int16_t, int16_t> outside[] = {{9, 10}, {20, 10}, {10, 9}, {10, 20}, {-1, -1}, {700, 10}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(gfx_set_pixel_rgb(x, y, 0xFFFFFF), -1);
        EXPECT_EQ(gfx_get_result(), 0);  // no result code for a refused set
        EXPECT_EQ(gfx_get_pixel_rgb(x, y), -1);
        EXPECT_EQ(gfx_get_result(), 1);
    }
    EXPECT_EQ(count(0x0A0B0C), 640L * 480);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(gfx_get_pixel_rgb(19, 19), 0x0A0B0C);
    EXPECT_EQ(gfx_get_result(), 0);
}

// Logical points map to physical ones by adding (10, 10): (-1, 0) falls left of the clip, (90, 0)
// falls right of it, and (89, 89) lands on the corner (99, 99). The painted points give one
// bounding rectangle from (10, 10) to (99, 99).
TEST_F(SurfaceTest, PixelArrays) {
    gfx_set_clip_rect(10, 10, 99, 99);
    gfx_set_viewport_origin(10, 10);
    const std::array<int16_t, 5> xs = {0, 5, -1, 89, 90};
    const std::array<int16_t, 5> ys = {0, 6, 0, 89, 0};
    const std::array<int32_t, 5> colours = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F};
    gfx_set_pixels_rgb(5, xs.data(), ys.data(), colours.data());
    EXPECT_EQ(at(10, 10), 0x010203);
    EXPECT_EQ(at(15, 16), 0x040506);
    EXPECT_EQ(at(99, 99), 0x0A0B0C);
    EXPECT_EQ(count(0x070809) + count(0x0D0E0F), 0);  // outside the clip: skipped
    EXPECT_EQ(drawn, (std::vector<DrawnRect>{{10, 10, 90, 90}}));
    EXPECT_EQ(state.modified, 1);

    std::array<int32_t, 5> read{};
    gfx_get_pixels_rgb(5, xs.data(), ys.data(), read.data());
    // In the array read, points outside the clip come back as 0xFFFFFF rather than the -1 a single
    // read returns.
    EXPECT_EQ(read, (std::array<int32_t, 5>{0x010203, 0x040506, 0xFFFFFF, 0x0A0B0C, 0xFFFFFF}));

    // Nothing happens for n <= 0, nor when every point is outside.
    drawn.clear();
    // The -7 sentinel shows whether any read wrote to the array.
    read.fill(-7);
    for (int32_t n : {0, -3}) {
        gfx_set_pixels_rgb(n, xs.data(), ys.data(), colours.data());
        gfx_get_pixels_rgb(n, xs.data(), ys.data(), read.data());
    }
    // A single point outside the clip paints nothing and reports no drawn rectangle.
    gfx_set_pixels_rgb(1, &xs[2], &ys[2], &colours[2]);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(read[0], -7);
}

// Point layouts for the pixel arrays: runs along rows, crossing rows and the
// clip's edges, reversed, repeated and scattered points.
struct Layout {
    const char* name;
    std::vector<std::pair<int, int>> points;
};

std::vector<Layout> layouts() {
    std::vector<Layout> out;
    auto block = [](int x0, int y0, int w, int h) {
        std::vector<std::pair<int, int>> p;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) p.emplace_back(x, y);
        return p;
    };
    out.push_back({"rows inside", block(30, 30, 300, 4)});
    out.push_back({"rows across left and right edges", block(-20, 40, 700, 3)});
    out.push_back({"rows across top and bottom", block(100, -2, 40, 500)});
    // The run starts at x = 0, which is physical 5, so its first points lie left of the clip at
    // 10.
    out.push_back({"run of exactly one chunk plus one", block(0, 60, 257, 1)});
    std::vector<std::pair<int, int>> reversed;
    for (int x = 400; x >= 0; --x) reversed.emplace_back(x, 70);
    out.push_back({"reversed row", reversed});
    std::vector<std::pair<int, int>> repeated;
    for (int k = 0; k < 40; ++k) repeated.emplace_back(50, 80);
    for (int k = 0; k < 40; ++k) repeated.emplace_back(50 + k, 80);
    out.push_back({"repeated then run over it", repeated});
    std::vector<std::pair<int, int>> scattered;
    // x covers -30..669 and y covers -20..499, so many points fall outside the clip on every side.
    for (int k = 0; k < 2000; ++k) scattered.emplace_back((k * 7919) % 700 - 30, (k * 104729) % 520 - 20);
    out.push_back({"scattered", scattered});
    std::vector<std::pair<int, int>> wrapping;  // 16-bit x running past 32767
    // The cast wraps values past 32767 to negative ones; every point, wrapped or not, lies outside
    // the clip, so nothing may be drawn.
    for (int k = 0; k < 64; ++k) wrapping.emplace_back(static_cast<int16_t>(32740 + k), 90);
    out.push_back({"x wrapping at 16 bits", wrapping});
    return out;
}

TEST_F(SurfaceTest, PixelArraysMatchPointByPointDrawing) {
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.name);
        init(640, 480, 256);
        gfx_set_viewport_origin(5, 3);
        gfx_set_clip_rect(10, 8, 600, 450);
        const size_t n = l.points.size();
        std::vector<int16_t> xs(n), ys(n);
        std::vector<int32_t> colours(n);
        for (size_t i = 0; i < n; ++i) {
            xs[i] = static_cast<int16_t>(l.points[i].first);
            ys[i] = static_cast<int16_t>(l.points[i].second);
            // OR-ing in 1 keeps every colour non-zero, so a painted pixel can never match the
            // black background that the model leaves at 0.
            colours[i] = static_cast<int32_t>(i * 2654435761u & 0xFFFFFF) | 1;
        }
        // The model: each point inside the clip is set in turn.
        std::vector<int32_t> expected(640 * 480, 0);
        // These start as an empty box; x2 = -1 after the loop means no point was painted.
        int x1 = 640, y1 = 480, x2 = -1, y2 = -1;
        for (size_t i = 0; i < n; ++i) {
            const int px = xs[i] + 5, py = ys[i] + 3;
            if (px < 10 || px > 600 || py < 8 || py > 450) continue;
            // Later points overwrite earlier ones at the same place, as in the repeated layout.
            expected[static_cast<size_t>(py * 640 + px)] = colours[i];
            x1 = std::min(x1, px), y1 = std::min(y1, py), x2 = std::max(x2, px), y2 = std::max(y2, py);
        }
        gfx_set_pixels_rgb(static_cast<int32_t>(n), xs.data(), ys.data(), colours.data());
        long wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) wrong += at(x, y) != expected[static_cast<size_t>(y * 640 + x)];
        EXPECT_EQ(wrong, 0);
        if (x2 >= 0)
            EXPECT_EQ(drawn, (std::vector<DrawnRect>{{x1, y1, x2 - x1 + 1, y2 - y1 + 1}}));
        else
            EXPECT_TRUE(drawn.empty());

        std::vector<int32_t> read(n, -7);
        gfx_get_pixels_rgb(static_cast<int32_t>(n), xs.data(), ys.data(), read.data());
        long misread = 0;
        for (size_t i = 0; i < n; ++i) {
            const int px = xs[i] + 5, py = ys[i] + 3;
            const bool inside = px >= 10 && px <= 600 && py >= 8 && py <= 450;
            // Points outside the clip must read as 0xFFFFFF, and those inside must read the
            // model's last colour.
            misread += read[i] != (inside ? expected[static_cast<size_t>(py * 640 + px)] : 0xFFFFFF);
        }
        EXPECT_EQ(misread, 0);
    }
}

TEST_F(SurfaceTest, DrawingWhileMinimisedGoesToTheSurfaceOnly) {
    // While minimised, every operation still changes the pixels but reports no drawn rectangle.
    state.minimised = 1;
    gfx_set_color_rgb(kGrey);
    EXPECT_NE(gfx_rectangle(3, 0, 0, 9, 9), 0);
    EXPECT_EQ(gfx_get_result(), 0);
    // The previous colour is black, so the set returns 0.
    EXPECT_EQ(gfx_set_pixel_rgb(20, 20, kGrey), 0);
    const int16_t x = 30, y = 30;
    const int32_t c = kGrey;
    gfx_set_pixels_rgb(1, &x, &y, &c);
    gfx_set_bk_color_rgb(kLight);
    clear_screen(1);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(count(kLight), 640L * 480);

    // The surface shown in another (full-screen) window still shows drawing.
    int full_screen_window = 0;
    // Any non-null display window is enough to report drawing again.
    state.display_window = &full_screen_window;
    gfx_rectangle(3, 0, 0, 9, 9);
    EXPECT_EQ(drawn.size(), 1u);

    // After restoring, drawing is shown again.
    state.display_window = nullptr;
    state.minimised = 0;
    gfx_set_pixel_rgb(1, 1, 0);
    EXPECT_EQ(drawn.size(), 2u);
}

}  // namespace
