// Colour setters and getters, the inexact-colour test and palette remapping.
#include <array>

#include "tests/graphics/surface_fixture.h"

namespace {

// One row of the clamping table below; `result` is what gfx_get_result reports after the call.
struct SetColourCase {
    int16_t request;
    int32_t returned;  // previous colour
    int32_t colour;    // colour afterwards
    int16_t result;
};

// Out-of-range requests are clamped rather than refused: above 15 gives 15 and below 0 gives 0,
// both with result 3, while in-range requests give result 0. Since state.colour is reset each
// time, `returned` is always 15.
TEST_F(SurfaceTest, SetColourClampsIntoTheWindowPalette) {
    init(640, 480, 16);
    // Each case starts from colour 15.
    const SetColourCase cases[] = {
        {16, 15, 15, 3},                   // too large: last entry
        {300, 15, 15, 3}, {-5, 15, 0, 3},  // negative: entry 0
        {7, 15, 7, 0},    {0, 15, 0, 0},
    };
    for (const SetColourCase& c : cases) {
        SCOPED_TRACE(c.request);
        state.colour = 15;
        EXPECT_EQ(gfx_set_color(c.request), c.returned);
        EXPECT_EQ(gfx_get_result(), c.result);
        EXPECT_EQ(gfx_get_color(), c.colour);
    }
}

// A request clamped to the colour already set leaves result 3 from the earlier call in place
// instead of clearing it to 0.
TEST_F(SurfaceTest, SetColourToTheCurrentIndexLeavesTheResultAlone) {
    init(640, 480, 16);
    gfx_set_color(99);  // clamped to 15, result 3
    ASSERT_EQ(gfx_get_result(), 3);
    EXPECT_EQ(gfx_set_color(15), 15);
    EXPECT_EQ(gfx_get_result(), 3);
}

// The query returns a value one off from the one asked for entries 3 and 12, so only those entries
// are flagged inexact. Setting them still selects them but reports 3; entry 4 reports 0.
TEST_F(SurfaceTest, InexactPaletteEntriesAreReported) {
    // A display that cannot show pure red (entry 12) and dark cyan (entry 3).
    gfx_set_nearest_colour_query([](int32_t rgb) { return rgb == 0x0000FF || rgb == 0x808000 ? rgb ^ 1 : rgb; });
    init(640, 480, 16);
    for (int16_t index : {3, 12}) {
        gfx_set_color(index);
        EXPECT_EQ(gfx_get_result(), 3) << index;
        EXPECT_EQ(gfx_get_color(), index);
    }
    gfx_set_color(4);
    EXPECT_EQ(gfx_get_result(), 0);
    // Flags follow the display at each palette creation.
    gfx_set_nearest_colour_query(nullptr);
    init(640, 480, 16);
    gfx_set_color(12);
    EXPECT_EQ(gfx_get_result(), 0);
}

// The RGB setter returns the previous colour as RGB, white for the default index 15. Once a colour
// was set by RGB, the index setter returns -2 because there is no previous index to report.
TEST_F(SurfaceTest, RgbColourReportsMinusTwoAndNearestIndex) {
    EXPECT_EQ(gfx_set_color_rgb(0x909090), 0xFFFFFF);
    EXPECT_EQ(gfx_set_color(3), -2);
    gfx_set_color_rgb(0x909090);
    EXPECT_EQ(gfx_get_color(), 8);  // (128,128,128) is nearest to (144,144,144)
    EXPECT_EQ(gfx_get_color_rgb(), 0x909090);
    EXPECT_EQ(gfx_set_color_rgb(0x0000F0), 0x909090);
    EXPECT_EQ(gfx_get_color(), 12);  // light red
}

TEST_F(SurfaceTest, PreviousIndexColourComesFromTheStandardPalette) {
    // The window palette says entry 15 is red; the setter still reports the
    // standard palette's white, while the getter reports the window's red.
    palette_remap(15, 0x0000FF);
    gfx_set_color(15);
    EXPECT_EQ(gfx_get_color_rgb(), 0x0000FF);
    EXPECT_EQ(gfx_set_color_rgb(0x112233), 0xFFFFFF);
}

// Background indices clamp like the foreground with result 3 (16 becomes 15, -1 becomes 0). After
// an RGB background, the index setter returns -2 and the RGB getter gives the standard palette's
// entry 2.
TEST_F(SurfaceTest, BackgroundAndTextColours) {
    init(640, 480, 16);
    EXPECT_EQ(gfx_set_bk_color(16), 0);
    EXPECT_EQ(gfx_get_result(), 3);
    EXPECT_EQ(gfx_get_bk_color(), 15);
    EXPECT_EQ(gfx_set_bk_color(-1), 15);
    EXPECT_EQ(gfx_get_result(), 3);
    EXPECT_EQ(gfx_get_bk_color(), 0);
    EXPECT_EQ(gfx_set_bk_color_rgb(0x909090), 0x000000);
    EXPECT_EQ(gfx_get_bk_color_rgb(), 0x909090);
    EXPECT_EQ(gfx_set_bk_color(2), -2);
    EXPECT_EQ(gfx_get_bk_color_rgb(), 0x008000);

    // Unlike the other setters, out-of-range text indices are refused: result -4, the colour stays
    // 15 and the previous value 15 is still returned.
    EXPECT_EQ(gfx_set_text_color(256), 15);
    EXPECT_EQ(gfx_get_result(), -4);
    EXPECT_EQ(gfx_set_text_color(-1), 15);
    EXPECT_EQ(gfx_get_result(), -4);
    EXPECT_EQ(gfx_get_text_color(), 15);
    EXPECT_EQ(gfx_set_text_color(9), 15);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(gfx_get_text_color_rgb(), 0xFF0000);
    EXPECT_EQ(gfx_set_text_color_rgb(0x0000FE), 0xFF0000);
    EXPECT_EQ(gfx_set_text_color(1), -2);
}

TEST_F(SurfaceTest, IndexBeyondASmallPaletteResolvesToItsLastEntry) {
    // The default text colour 15 on a black-and-white window shows as white.
    init(640, 480, 2);
    EXPECT_EQ(gfx_get_text_color(), 15);
    EXPECT_EQ(gfx_get_text_color_rgb(), 0xFFFFFF);
}

// ---------------------------------------------------------------------------
// Palette remapping

TEST_F(SurfaceTest, RemapIsRefusedOnSmallPalettes) {
    // Palettes of 2, 16 and 20 colours refuse every remap form with -1 and no repaint, and the
    // standard colours stay as they were.
    std::array<int32_t, 256> values{};
    for (int colours : {2, 16, 20}) {
        SCOPED_TRACE(colours);
        init(640, 480, colours);
        EXPECT_EQ(palette_remap_all(values.data()), -1);
        EXPECT_EQ(gfx_get_result(), -1);
        EXPECT_EQ(palette_remap_all_vga(values.data(), 16), -1);
        EXPECT_EQ(gfx_get_result(), -1);
        EXPECT_EQ(palette_remap(1, 0), -1);
        EXPECT_EQ(gfx_get_result(), -1);
        EXPECT_EQ(palette_remap_vga(1, 0), -1);
        EXPECT_EQ(repaints, 0);
    }
    init(640, 480, 16);
    gfx_set_color(1);
    EXPECT_EQ(gfx_get_color_rgb(), 0x800000);  // unchanged
}

// Palettes of 21 and 256 colours accept a full table in one call with a single repaint. Entry i
// packs i, 255 - i and 0x7F, so entry 15 is 0x7FF00F.
TEST_F(SurfaceTest, RemapAllTakesOneValuePerEntry) {
    for (int colours : {21, 256}) {
        SCOPED_TRACE(colours);
        init(640, 480, colours);
        std::array<int32_t, 256> values{};
        for (int i = 0; i < 256; ++i) values[static_cast<size_t>(i)] = i | (255 - i) << 8 | 0x7F << 16;
        EXPECT_EQ(palette_remap_all(values.data()), 0);
        EXPECT_EQ(gfx_get_result(), 0);
        EXPECT_EQ(repaints, 1);
        for (int16_t index : {int16_t(0), int16_t(15), int16_t(colours - 1)}) {
            gfx_set_color(index);
            EXPECT_EQ(gfx_get_color_rgb(), values[static_cast<size_t>(index)]) << index;
        }
    }
}

// With a count of 16 only entries 0 to 15 change; entries 16 and up keep 0x404040.
TEST_F(SurfaceTest, RemapAllWithFewerValuesKeepsTheRest) {
    const std::array<int32_t, 16> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                              0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                              0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    EXPECT_EQ(palette_remap_all(standard.data(), 16), 0);
    gfx_set_color(1);
    EXPECT_EQ(gfx_get_color_rgb(), 0x800000);
    gfx_set_color(12);
    EXPECT_EQ(gfx_get_color_rgb(), 0x0000FF);
    gfx_set_color(16);
    EXPECT_EQ(gfx_get_color_rgb(), 0x404040);
    gfx_set_color(255);
    EXPECT_EQ(gfx_get_color_rgb(), 0x404040);
}

// A rectangle from (0,0) to (0,0) checks that drawing uses the remapped entry and not the standard
// colour.
TEST_F(SurfaceTest, RemappedIndexColoursDrawTheNewColour) {
    palette_remap(5, 0x345678);
    gfx_set_color(5);
    gfx_rectangle(3, 0, 0, 0, 0);
    EXPECT_EQ(at(0, 0), 0x345678);
}

struct RemapOneCase {
    bool vga;
    int32_t index, value;
    int32_t returned;  // previous entry, or -1
    int32_t stored;    // entry afterwards as RGB (when accepted)
};

// The cases run in order on one state, so each returns what the case before it stored. VGA values
// keep 6 bits per component and widen them with a shift of 2 (0x3F to 0xFC, 0x20 to 0x80, 0xFF
// masked to 0x3F). The index is cut to 16 bits, so -1 is 65535 and refused, while 65543 is 7.
TEST_F(SurfaceTest, RemapOneEntry) {
    const RemapOneCase cases[] = {
        {false, 9, 0x112233, 0xFF0000, 0x112233},
        {false, 9, 0x445566, 0x112233, 0x445566},
        {true, 12, 0x3F203F, 0x00003F, 0xFC80FC},  // 63 -> 252, 32 -> 128
        {true, 12, 0x000102, 0x3F203F, 0x000408},
        {true, 14, 0xFFFFFF, 0x003F3F, 0xFCFCFC},  // only 6 bits per component count
        {false, 255, 0x010203, 0x404040, 0x010203},
        {false, 256, 0x111111, -1, 0},                     // beyond the palette
        {false, -1, 0x111111, -1, 0},                      // 65535 as a 16-bit index
        {false, 65536 + 7, 0x0A0B0C, 0xC0C0C0, 0x0A0B0C},  // index taken as 16 bits: 7
    };
    for (const RemapOneCase& c : cases) {
        SCOPED_TRACE(c.index);
        repaints = 0;
        EXPECT_EQ(c.vga ? palette_remap_vga(c.index, c.value) : palette_remap(c.index, c.value), c.returned);
        // A refused remap sets result -1 and causes no repaint, so there is nothing to read back.
        if (c.returned == -1) {
            EXPECT_EQ(gfx_get_result(), -1);
            EXPECT_EQ(repaints, 0);
            continue;
        }
        EXPECT_EQ(gfx_get_result(), 0);
        EXPECT_EQ(repaints, 1);
        // Reads back through the same 16-bit index the remap used.
        gfx_set_color(static_cast<int16_t>(c.index & 0xFFFF));
        EXPECT_EQ(gfx_get_color_rgb(), c.stored);
    }
}

// The whole-table VGA form widens each component the same way: 0x3F0001 becomes 0xFC0004.
TEST_F(SurfaceTest, RemapAllVgaWidensEachComponent) {
    std::array<int32_t, 256> values{};
    values[3] = 0x3F0001;
    EXPECT_EQ(palette_remap_all_vga(values.data()), 0);
    gfx_set_color(3);
    EXPECT_EQ(gfx_get_color_rgb(), 0xFC0004);
}

}  // namespace
