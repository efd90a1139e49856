// Font table, option language, selection, graphic text and text orientation,
// against a table of known faces drawn by a stand-in backend.
#include "runtime/graphics/fonts/fonts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/graphics/surface_fixture.h"

namespace {

// Draws every character as a filled cell of the font's average width and
// height, so that positions and clipping can be read off the surface.
struct FakeFont : FontObject {
    // Kept so that measure and draw can size each character cell from the record that create was
    // given.
    FontRecord record;
};

// Hands out faces as the enumerated table and records every create call, so tests can see which
// entry, sizes and styles a selection produced.
class FakeBackend : public FontBackend {
public:
    std::vector<FontRecord> faces;
    FontRecord last_created;
    int creations = 0;
    // When set, enumerate reports failure and leaves out untouched.
    bool fail_enumeration = false;

    bool enumerate(std::vector<FontRecord>& out) override {
        if (fail_enumeration) return false;
        out = faces;
        return true;
    }
    std::shared_ptr<FontObject> create(const FontRecord& r, FontMetricsOut& m) override {
        last_created = r;
        ++creations;
        auto f = std::make_shared<FakeFont>();
        f->record = r;
        // A height of 0 counts as 16 and a width of 0 as 8. The ascent is three quarters of the
        // height, so height 20 gives ascent 15 and descent 5.
        m.ascent = height(r) * 3 / 4;
        m.descent = height(r) - m.ascent;
        m.average_width = width(r);
        // The low two bits equal to 1 mark fixed pitch, as in the entries built with pitch 1.
        m.fixed_pitch = (r.pitch_and_family & 3) == 1;
        return f;
    }
    static int height(const FontRecord& r) { return r.height > 0 ? r.height : 16; }
    static int width(const FontRecord& r) { return r.width > 0 ? r.width : 8; }
    void measure(FontObject& font, const char*, int32_t length, int32_t& w, int32_t& h) override {
        const FontRecord& r = static_cast<FakeFont&>(font).record;
        w = length * width(r);
        h = height(r);
    }
    void draw(FontObject& font, DrawState& s, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2, int32_t x, int32_t y,
              const char*, int32_t length, uint32_t pixel) override {
        const FontRecord& r = static_cast<FakeFont&>(font).record;
        // The loops stop before cx2 and cy2, so the caller's right and bottom bounds are exclusive
        // here. A clip ending at column 119 arrives as 120.
        for (int yy = std::max(y, cy1); yy < std::min(y + height(r), cy2); ++yy)
            for (int xx = std::max(x, cx1); xx < std::min(x + length * width(r), cx2); ++xx)
                s.pixels[yy * s.stride + xx] = pixel;
    }
};

// Height and width 0 stand for the natural size, which create replaces with 16 and 8.
FontRecord face(const char* name, bool raster, int pitch, int height = 0, int width = 0, int weight = 400) {
    FontRecord r;
    // At most 31 characters; the record's zeroed tail ends the name.
    std::memcpy(r.face, name, std::min(std::strlen(name), sizeof r.face - 1));
    r.font_type = raster ? 1 : 4;
    r.pitch_and_family = static_cast<uint8_t>(pitch);
    r.height = height;
    r.width = width;
    r.weight = weight;
    return r;
}

// Thirty-one characters, the longest name face() stores whole; a 32-character name in the options
// must find no entry.
const char kFace31[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";

class FontsTest : public SurfaceTest {
protected:
    FakeBackend backend;

    void SetUp() override {
        SurfaceTest::SetUp();
        // The trailing numbers are the entry numbers that font_set returns and the n option takes;
        // state.font_index counts from 0.
        backend.faces = {
            face("Arial", false, 2),                // 1
            face("Arial", false, 2, 0, 0, 700),     // 2
            face("Courier New", false, 1),          // 3
            face("Times New Roman", false, 2),      // 4
            face("MS Sans Serif", true, 2, 18, 7),  // 5
            face("MS Sans Serif", true, 2, 24, 9),  // 6
            face("Fixedsys", true, 1, 15, 8),       // 7
            face(kFace31, false, 2),                // 8
            face("Tahoma", false, 2),               // 9: the last scalable entry
            face("Terminal", true, 1, 12, 8),       // 10
        };
        fonts_set_backend(&backend);
    }
    void TearDown() override {
        // Cleared so that nothing keeps pointing at this fixture's backend member once the test
        // ends.
        fonts_set_backend(nullptr);
        SurfaceTest::TearDown();
    }
    // The length is passed explicitly, so option text is not read up to a terminating NUL.
    int16_t set(const std::string& options) { return font_set(options.c_str(), static_cast<int32_t>(options.size())); }
};

// Without fonts_initialize there is no table, so selection fails with result -1.
TEST_F(FontsTest, FontSetBeforeInitialisationFails) {
    EXPECT_EQ(set("t'Arial'"), -1);
    EXPECT_EQ(gfx_get_result(), -1);
}

// The return value is the table size. The first call picks Tahoma, the last scalable entry (index
// 8), while the second reuses the table and picks Terminal (index 9).
TEST_F(FontsTest, InitialiseSelectsTheLastScalableEntryAndReusesTheTable) {
    EXPECT_EQ(fonts_initialize(), 10);
    EXPECT_STREQ(state.font_face, "Tahoma");
    EXPECT_EQ(state.font_index, 8);
    // A second call keeps the table and reselects the last entry.
    EXPECT_EQ(fonts_initialize(), 10);
    EXPECT_EQ(state.font_index, 9);
    EXPECT_EQ(font_table().size(), 10u);
}

// A failed enumeration returns 0 with result -1, and the next call enumerates again instead of
// keeping an empty table.
TEST_F(FontsTest, FailedEnumerationLeavesTheTableUnbuilt) {
    backend.fail_enumeration = true;
    EXPECT_EQ(fonts_initialize(), 0);
    EXPECT_EQ(gfx_get_result(), -1);
    backend.fail_enumeration = false;
    EXPECT_EQ(fonts_initialize(), 10);  // enumerates again
}

// Release returns 1 only when there is something to drop. Afterwards text_out sets result 1 and
// leaves the position unmoved.
TEST_F(FontsTest, ReleaseDropsTheFontUntilInitialisedAgain) {
    fonts_initialize();
    EXPECT_EQ(fonts_release(), 1);
    EXPECT_EQ(fonts_release(), 0);
    EXPECT_EQ(set("t'Arial'"), -1);
    EXPECT_EQ(gfx_get_result(), -1);
    gfx_move_to(10, 10);
    text_out("abc", 3);
    EXPECT_EQ(gfx_get_result(), 1);
    EXPECT_EQ(unpack(gfx_get_position()).first, 10);
    EXPECT_EQ(fonts_initialize(), 10);
    EXPECT_EQ(state.font_index, 9);
}

struct OptionCase {
    const char* options;
    int16_t selected;
    int16_t result;
    int created_height;  // -1: not checked
};

class FontOptions : public FontsTest, public ::testing::WithParamInterface<OptionCase> {};

// Each case starts from a freshly initialised table. It checks the entry number returned, the
// result code, and, where given, the height the backend was asked to create.
TEST_P(FontOptions, SelectTheExpectedEntry) {
    const OptionCase& c = GetParam();
    ASSERT_EQ(fonts_initialize(), 10);
    EXPECT_EQ(set(c.options), c.selected) << c.options;
    EXPECT_EQ(gfx_get_result(), c.result) << c.options;
    if (c.created_height >= 0) {
        EXPECT_EQ(backend.last_created.height, c.created_height) << c.options;
    }
}

// Face names match regardless of case, and Helv, tms rmn and Courier resolve to entries 1, 4 and
// 3. A missing closing quote gives -1 and an unquoted name -4. The pairs fp, pf and rv fall back
// to entry 1 with result 3. The n option takes entries 1..10 and wins over a later t. With b,
// raster heights go to the nearest size (20 and 21 to 18, 23 to 24); without b an exact height is
// needed.
INSTANTIATE_TEST_SUITE_P(
    Language, FontOptions,
    ::testing::Values(OptionCase{"t'Arial'h35", 1, 0, 35}, OptionCase{"T'Arial'H35", 1, 0, 35},
                      OptionCase{"t'ARIAL'h35", 1, 0, 35}, OptionCase{"t'Helv'", 1, 0, -1},
                      OptionCase{"t'tms rmn'", 4, 0, -1}, OptionCase{"t'Courier'", 3, 0, -1},
                      OptionCase{"t'arial", -1, -1, -1}, OptionCase{"tArial", -1, -4, -1},
                      OptionCase{"t'nosuch'", -1, -1, -1}, OptionCase{"t'ABCDEFGHIJKLMNOPQRSTUVWXYZ01234'", 8, 0, -1},
                      OptionCase{"t'ABCDEFGHIJKLMNOPQRSTUVWXYZ012345'", -1, -1, -1}, OptionCase{"fp", 1, 3, -1},
                      OptionCase{"pf", 1, 3, -1}, OptionCase{"f", 3, 0, -1}, OptionCase{"rv", 1, 3, -1},
                      OptionCase{"r", 5, 0, -1}, OptionCase{"rf", 7, 0, -1}, OptionCase{"n3", 3, 0, -1},
                      OptionCase{"N3 t'Tahoma'", 3, 0, -1}, OptionCase{"n0", -1, -1, -1}, OptionCase{"n11", -1, -1, -1},
                      OptionCase{"n10", 10, 0, -1}, OptionCase{"h0", 1, 0, 0}, OptionCase{"t'Arial'h0w0", 1, 0, 0},
                      OptionCase{"t'Arial'w6", 1, 0, 0}, OptionCase{"t'ms sans serif'bh20", 5, 0, 18},
                      OptionCase{"t'ms sans serif'bh21", 5, 0, 18}, OptionCase{"t'ms sans serif'bh23", 6, 0, 24},
                      OptionCase{"t'ms sans serif'h24", 6, 0, 24}, OptionCase{"t'ms sans serif'h20", -1, -1, -1},
                      OptionCase{"t'ms sans serif'bh21w9", 6, 0, 24},
                      // Nothing within a distance of 200: the current font again.
                      OptionCase{"t'ms sans serif'bh500", 9, 0, -1}, OptionCase{"t'terminal'h12", 10, 0, 12},
                      OptionCase{"v t'Terminal'", -1, -1, -1}, OptionCase{"  t'Arial'  x#9 ", 1, 0, -1}));

// E raises the created weight to 700 and sets font_bold. A later n selection creates the stored
// entry, so italic is gone, and the table entry keeps weight 400 and height 0.
TEST_F(FontsTest, StyleOptionsApplyToTheCreatedFont) {
    fonts_initialize();
    EXPECT_EQ(set("t'Arial'IEU"), 1);
    EXPECT_EQ(backend.last_created.weight, 700);
    EXPECT_EQ(backend.last_created.italic, 1);
    EXPECT_EQ(backend.last_created.underline, 1);
    EXPECT_EQ(state.font_bold, 1);
    // n selects without the styles, and the table keeps none of them.
    EXPECT_EQ(set("in1"), 1);
    EXPECT_EQ(backend.last_created.italic, 0);
    EXPECT_EQ(font_table()[0].weight, 400);
    EXPECT_EQ(font_table()[0].height, 0);
}

// Each character is 10 pixels wide, so five characters, blanks included, advance 50 and fill the
// 50 x 20 cell at (100,50).
TEST_F(FontsTest, TextOutDrawsInTheDrawingColourAndAdvances) {
    fonts_initialize();
    set("t'Arial'h20w10");
    gfx_set_color_rgb(0x0000FF);
    gfx_move_to(100, 50);
    text_out("abc  ", 5);  // trailing blanks are kept
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_EQ(unpack(gfx_get_position()), std::make_pair(150, 50));
    EXPECT_TRUE(exactly_filled(0x0000FF, 100, 50, 149, 69));
    EXPECT_EQ(text_width("abc", 3), 30);
}

// Text is cut at the first NUL: an empty text or a leading NUL changes nothing, and "ab" advances
// two cells, 20 pixels.
TEST_F(FontsTest, TextOutStopsAtANulAndDrawsNothingForAnEmptyText) {
    fonts_initialize();
    set("t'Arial'h20w10");
    gfx_move_to(100, 50);
    text_out("", 0);
    text_out("\0abc", 4);
    EXPECT_EQ(unpack(gfx_get_position()), std::make_pair(100, 50));
    EXPECT_EQ(count(0xFFFFFF), 0);
    text_out("ab\0cd", 5);
    EXPECT_EQ(unpack(gfx_get_position()).first, 120);
}

// The 40-pixel run from column 100 is cut at column 119, so only columns 100..119 are filled and
// result 2 is set. The position still advances by the full 40.
TEST_F(FontsTest, ClippedTextDrawsTheVisiblePartAndAdvancesByTheFullWidth) {
    fonts_initialize();
    set("t'Arial'h20w10");
    gfx_set_clip_rect(0, 0, 119, 99);
    gfx_set_color_rgb(0x00FF00);
    gfx_move_to(100, 10);
    text_out("abcd", 4);
    EXPECT_EQ(gfx_get_result(), 2);
    EXPECT_EQ(unpack(gfx_get_position()).first, 140);
    EXPECT_TRUE(exactly_filled(0x00FF00, 100, 10, 119, 29));
}

// The explicit h and w show up as both pixel and average sizes, and e sets emphasized. Courier
// New, a scalable entry, reports type 1.
TEST_F(FontsTest, FontInfoReportsTheWindowFont) {
    fonts_initialize();
    set("t'Courier New'h20w10e");
    FontInfo info;
    ASSERT_EQ(font_get_info(info), 0);
    EXPECT_EQ(info.type, 1);
    EXPECT_EQ(info.pixel_height, 20);
    EXPECT_EQ(info.average_width, 10);
    EXPECT_EQ(info.pixel_width, 10);
    EXPECT_EQ(info.emphasized, 1);
    EXPECT_STREQ(info.face_name, "Courier New");
    EXPECT_EQ(info.file_name[0], '\0');

    set("t'Arial'");  // natural size: read from the font
    // Without h or w, height and average width come from the created font's metrics (16 and 8) and
    // pixel_width stays 0. The padded form fills the names with blanks to 32 and 81 characters.
    ASSERT_EQ(font_get_info_padded(info), 0);
    EXPECT_EQ(info.pixel_height, 16);
    EXPECT_EQ(info.average_width, 8);
    EXPECT_EQ(info.pixel_width, 0);
    EXPECT_EQ(std::string(info.face_name, 32), "Arial" + std::string(27, ' '));
    EXPECT_EQ(std::string(info.file_name, 81), std::string(81, ' '));

    set("t'Fixedsys'");
    font_get_info(info);
    // A raster entry reports type 0.
    EXPECT_EQ(info.type, 0);
}

// The angle is in tenths of a degree and is passed to the backend as escapement, keeping the
// window's height. Before fonts_initialize it returns 0, and on a raster face it fails with -1.
TEST_F(FontsTest, AngleReselectsTheFontRotated) {
    EXPECT_EQ(text_set_angle(900), 0);  // fonts not initialised
    fonts_initialize();
    set("t'Arial'h20");
    EXPECT_EQ(text_set_angle(900), 1);
    EXPECT_EQ(backend.last_created.escapement, 900);
    EXPECT_EQ(backend.last_created.height, 20);  // keeps the window's size
    EXPECT_EQ(text_get_angle(), 900);
    // 3600 is 0 again; the raw value is kept.
    text_set_angle(3600);
    EXPECT_EQ(backend.last_created.escapement, 0);
    EXPECT_EQ(text_get_angle(), 3600);
    // The angle stays for later selections, but raster fonts cannot turn.
    text_set_angle(450);
    set("t'Tahoma'");
    EXPECT_EQ(backend.last_created.escapement, 450);
    set("t'Fixedsys'");
    EXPECT_EQ(text_set_angle(900), -1);
    EXPECT_EQ(gfx_get_result(), -1);
}

// (-5,3) falls in the octant at 135 degrees, so the escapement becomes 1350. The return packs the
// previous direction (1,0), which reads as 1.
TEST_F(FontsTest, DirectionSetsTheAngleOfItsOctant) {
    fonts_initialize();
    set("t'Arial'");
    EXPECT_EQ(text_set_direction(-5, 3), static_cast<int32_t>(1));  // previous (1, 0)
    EXPECT_EQ(backend.last_created.escapement, 1350);
    int16_t x = 0, y = 0;
    EXPECT_EQ(text_get_direction(x, y), 0);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(int16_t{-1}, int16_t{1}));
    EXPECT_EQ(text_get_angle(), 135);
    EXPECT_EQ(unpack(text_set_direction(0, 0)), std::make_pair(-1, 1));  // changes nothing
    text_set_direction(0, -7);
    EXPECT_EQ(backend.last_created.escapement, 2700);
    // An angle that is not on an octant has no direction, so text_get_direction returns -1.
    text_set_angle(100);
    EXPECT_EQ(text_get_direction(x, y), -1);
    EXPECT_EQ(text_get_angle(), 100);
    set("t'Terminal'");
    text_set_angle(0);
    // On the raster Terminal face the call fails with result -1, and it returns the direction last
    // set, (0,-1).
    EXPECT_EQ(unpack(text_set_direction(1, 1)), std::make_pair(0, -1));
    EXPECT_EQ(gfx_get_result(), -1);
}

}  // namespace
