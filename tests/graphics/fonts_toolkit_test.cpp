// Fonts from the display: the faces registered at start, the launcher's
// title font, and text drawn through the toolkit (straight and rotated).
#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/fonts/fonts.h"
#include "runtime/platform/font_services.h"
#include "runtime/platform/platform.h"
#include "tests/graphics/surface_fixture.h"

namespace {

class ToolkitFontsTest : public SurfaceTest {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "rv_fonts_toolkit_tests";
        static char* argv[] = {name, nullptr};
        if (!rv::plat::app_exists()) {
            ASSERT_TRUE(rv::plat::app_create(argc, argv));
        }
    }
    void SetUp() override {
        SurfaceTest::SetUp();
        fonts_reset();
        ASSERT_GT(fonts_initialize(), 0);
    }
    int16_t set(const std::string& options) { return font_set(options.c_str(), static_cast<int32_t>(options.size())); }
    // Bounding box of the pixels of colour `rgb`.
    void box(int32_t rgb, int& x1, int& y1, int& x2, int& y2) const {
        x1 = y1 = 1 << 20;
        x2 = y2 = -1;
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x)
                if (at(x, y) == rgb) {
                    x1 = std::min(x1, x);
                    y1 = std::min(y1, y);
                    x2 = std::max(x2, x);
                    y2 = std::max(y2, y);
                }
    }
};

TEST_F(ToolkitFontsTest, TableHoldsTheClassicFaces) {
    bool tahoma = false, sans_raster = false, courier_raster = false;
    for (const FontRecord& r : font_table()) {
        const bool raster = (r.font_type & 1) != 0;
        tahoma |= std::strcmp(r.face, "Tahoma") == 0 && !raster;
        sans_raster |= std::strcmp(r.face, "MS Sans Serif") == 0 && raster && r.height > 0;
        courier_raster |= std::strcmp(r.face, "Courier") == 0 && raster;
        ASSERT_LT(std::strlen(r.face), 32u);
        ASSERT_TRUE((r.pitch_and_family & 3) == 1 || (r.pitch_and_family & 3) == 2);
    }
    EXPECT_TRUE(tahoma);
    EXPECT_TRUE(sans_raster);
    EXPECT_TRUE(courier_raster);
}

TEST_F(ToolkitFontsTest, TitleLineInTahoma30) {
    ASSERT_GT(set("t'tahoma'h30"), 0);
    FontInfo info;
    ASSERT_EQ(font_get_info(info), 0);
    EXPECT_STREQ(info.face_name, "Tahoma");
    EXPECT_EQ(info.pixel_height, 30);
    EXPECT_EQ(info.type, 1);
    gfx_set_color_rgb(0xFFFFFF);
    gfx_move_to(20, 40);
    const char text[] = "KORVA Estruturas";
    const int16_t width = text_width(text, 16);
    text_out(text, 16);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(unpack(gfx_get_position()).first, 20 + width);
    int x1, y1, x2, y2;
    box(0xFFFFFF, x1, y1, x2, y2);
    ASSERT_GE(x2, 0) << "nothing drawn";
    EXPECT_GE(x1, 20);
    EXPECT_LE(x2, 20 + width);
    EXPECT_GE(y1, 40);
    EXPECT_LE(y2, 40 + 30);
    EXPECT_GT(y2 - y1, 15);  // capitals of a 30-pixel font
}

TEST_F(ToolkitFontsTest, TextLeavesTheSurfaceBetweenItsStrokes) {
    // A red surface, a green background colour: an opaque text cell would
    // show green between the strokes.
    paint_all(0x0000FF);
    gfx_set_bk_color_rgb(0x00FF00);
    ASSERT_GT(set("t'tahoma'h30"), 0);
    gfx_set_color_rgb(0xFFFFFF);
    gfx_move_to(20, 40);
    const char text[] = "HOLA";
    const int16_t width = text_width(text, 4);
    text_out(text, 4);
    EXPECT_EQ(count(0x00FF00), 0) << "background colour painted";
    long red_inside = 0, white = 0;
    for (int y = 40; y < 70; ++y)
        for (int x = 20; x < 20 + width; ++x) {
            red_inside += at(x, y) == 0x0000FF;
            white += at(x, y) == 0xFFFFFF;
        }
    EXPECT_GT(white, 0) << "nothing drawn";
    EXPECT_GT(red_inside, width * 30 / 2) << "the cell was filled";
}

TEST_F(ToolkitFontsTest, RotatedTextDrawsRotated) {
    ASSERT_GT(set("t'tahoma'h30"), 0);
    ASSERT_GT(text_set_angle(900), 0);
    gfx_set_color_rgb(0x00FFFF);
    gfx_move_to(100, 400);
    text_out("ROTATED", 7);
    int x1, y1, x2, y2;
    box(0x00FFFF, x1, y1, x2, y2);
    ASSERT_GE(x2, 0) << "nothing drawn";
    EXPECT_GT(y2 - y1, 2 * (x2 - x1));  // runs upwards
    EXPECT_LE(y2, 400);
    text_set_angle(0);
}

TEST_F(ToolkitFontsTest, RasterSansSerifFitsBest) {
    ASSERT_GT(set("t'MS Sans Serif'rbh13"), 0);
    EXPECT_EQ(state.font_type & 1, 1);
    FontInfo info;
    font_get_info(info);
    EXPECT_EQ(info.type, 0);
}

// The table is built without measuring every variant (scalable faces are
// measured when chosen, raster sizes found by halving the height range); it
// must select exactly what the fully measured table does.
class LazyFontTable : public ToolkitFontsTest {
protected:
    struct FullProbe {
        FullProbe() { fonts_set_full_probe(true); }
        ~FullProbe() { fonts_set_full_probe(false); }
    };
    // What a caller sees of the window's font after a selection.
    struct Choice {
        int16_t result, index;
        std::string face;
        int32_t type, ascent, pixel_width, pixel_height, average_width;
        bool operator==(const Choice&) const = default;
    };
    Choice current(int16_t result) {
        Choice c{};
        c.result = result;
        c.index = static_cast<int16_t>(state.font_index);
        FontInfo info;
        EXPECT_EQ(font_get_info(info), 0);
        c.face = info.face_name;
        c.type = info.type;
        c.ascent = info.ascent;
        c.pixel_width = info.pixel_width;
        c.pixel_height = info.pixel_height;
        c.average_width = info.average_width;
        return c;
    }
    // A new table: what fonts_initialize selects, then what each option text
    // selects in turn.
    std::vector<Choice> choices(const std::vector<std::string>& options) {
        fonts_reset();
        std::vector<Choice> out{current(fonts_initialize())};
        for (const std::string& o : options) out.push_back(current(set(o)));
        return out;
    }
};

TEST_F(LazyFontTable, SelectsAsTheFullyMeasuredTable) {
    const std::vector<std::string> kOptions = {
        // The launcher's title chain.
        "t'tahoma'h30",
        "t'times new roman'h37",
        "t'courier new'h28",
        "t'Arial'h35",
        "t'cac futura casual'h30",
        // Entries chosen by their own size, by pitch, among raster sizes, by
        // number.
        "t'tahoma'",
        "fh20",
        "p",
        "t'MS Sans Serif'rbh13",
        "rbh17w9",
        "n3",
        "t'courier'h13",
        "t'System'",
    };
    const std::vector<Choice> lazy = choices(kOptions);
    std::vector<Choice> full;
    {
        FullProbe probe;
        full = choices(kOptions);
    }
    ASSERT_EQ(lazy.size(), full.size());
    for (size_t i = 0; i < lazy.size(); ++i) {
        SCOPED_TRACE(i == 0 ? std::string("fonts_initialize") : kOptions[i - 1]);
        auto text = [](const Choice& c) {
            return "result " + std::to_string(c.result) + ", entry " + std::to_string(c.index) + ", " + c.face + " " +
                   std::to_string(c.pixel_height) + " high";
        };
        EXPECT_TRUE(lazy[i] == full[i]) << "lazy: " << text(lazy[i]) << "; full: " << text(full[i]);
    }
    // The launcher's first choice is there and is what its title is drawn in.
    EXPECT_EQ(lazy[1].face, "Tahoma");
    EXPECT_EQ(lazy[1].pixel_height, 30);
}

// Every field the runtime reads. (Not the maximum advance, which nothing
// reads: the toolkit reports it for a face depending on which other sizes of
// that face were made before, so it is no property of the table.)
TEST_F(LazyFontTable, HoldsTheFullyMeasuredEntries) {
    const std::vector<FontRecord> lazy = font_table();  // measures what is left
    std::vector<FontRecord> full;
    {
        FullProbe probe;
        ASSERT_GT(fonts_initialize(), 0);
        full = font_table();
    }
    ASSERT_EQ(lazy.size(), full.size());
    for (size_t i = 0; i < lazy.size(); ++i) {
        SCOPED_TRACE(std::string(full[i].family) + " " + full[i].style + " " + std::to_string(full[i].height));
        const FontRecord &a = lazy[i], &b = full[i];
        EXPECT_STREQ(a.face, b.face);
        EXPECT_STREQ(a.style, b.style);
        EXPECT_EQ(a.font_type, b.font_type);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.italic, b.italic);
        EXPECT_EQ(a.pitch_and_family, b.pitch_and_family);
        EXPECT_EQ(a.ascent, b.ascent);
        EXPECT_EQ(a.descent, b.descent);
        EXPECT_EQ(a.average_width, b.average_width);
        EXPECT_TRUE(a.measured);
    }
}

// The listing made ahead on a pool thread at start is the listing a program
// would make itself, and every later listing answers from it.
TEST_F(LazyFontTable, ListingMadeAheadIsTheProgramsOwn) {
    using rv::plat::FontVariantInfo;
    std::vector<FontVariantInfo> own;
    ASSERT_TRUE(rv::plat::font_enumerate(own, rv::plat::FontProbe::Lazy));
    rv::plat::font_prefetch_start();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "waiting for the listing" : "answered again");
        std::vector<FontVariantInfo> ahead;
        ASSERT_TRUE(rv::plat::font_enumerate(ahead, rv::plat::FontProbe::Lazy));
        ASSERT_EQ(ahead.size(), own.size());
        for (size_t i = 0; i < own.size(); ++i) {
            const FontVariantInfo &a = ahead[i], &b = own[i];
            SCOPED_TRACE(b.family + " " + b.style + " " + std::to_string(b.size));
            EXPECT_EQ(a.family, b.family);
            EXPECT_EQ(a.face, b.face);
            EXPECT_EQ(a.style, b.style);
            EXPECT_EQ(a.raster, b.raster);
            EXPECT_EQ(a.height, b.height);
            EXPECT_EQ(a.size, b.size);
            EXPECT_EQ(a.weight, b.weight);
            EXPECT_EQ(a.italic, b.italic);
            EXPECT_EQ(a.measured, b.measured);
        }
    }
    // The whole table then selects as before.
    EXPECT_GT(fonts_initialize(), 0);
    EXPECT_GT(set("t'MS Sans Serif'rbh13"), 0);
}

}  // namespace
