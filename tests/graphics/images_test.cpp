// Loading, saving, capturing and painting images on a surface.

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include <ravendel/images.h>

#include "runtime/graphics/images/bmp.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/graphics/surface_fixture.h"

namespace fs = std::filesystem;
using bmp_fixture::make;

namespace {

// Compares all 256 entries byte for byte with memcmp, which is how the tests check that a load or
// failure left the palette exactly as it was.
bool same(const std::array<PaletteEntry, 256>& a, const std::array<PaletteEntry, 256>& b) {
    return std::memcmp(a.data(), b.data(), sizeof(PaletteEntry) * 256) == 0;
}

// Builds n colours as 0x00RRGGBB with red i, green 255 - i and blue i * 7 mod 256, so neighbouring
// entries differ in every component; for example, i = 3 gives 0x03FC15.
std::vector<uint32_t> ramp(int n) {
    std::vector<uint32_t> t;
    for (int i = 0; i < n; ++i) t.push_back(static_cast<uint32_t>(i << 16 | (255 - i) << 8 | (i * 7 & 255)));
    return t;
}

// Gives each test its own scratch directory, plus helpers that write a file there, load it through
// image_load and snapshot the whole surface.
class ImagesTest : public SurfaceTest {
protected:
    fs::path dir;
    void SetUp() override {
        SurfaceTest::SetUp();
        // The process id and the test name keep parallel runs and separate tests apart; remove_all
        // first clears whatever an aborted earlier run left behind.
        dir = fs::temp_directory_path() / ("rv_images_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        SurfaceTest::TearDown();
    }
    std::string file(const std::vector<uint8_t>& bytes, const char* name = "a.bmp") {
        std::string p = (dir / name).string();
        bmp_fixture::write(p, bytes);
        return p;
    }
    // image_load takes the name as a pointer and an explicit length, so the string's size is
    // passed alongside its characters.
    int32_t load(const std::string& path, int32_t x, int32_t y) {
        return image_load(path.c_str(), static_cast<int32_t>(path.size()), x, y);
    }
    // Copies stride * surface_height values rather than width * height, so a comparison also
    // covers any padding past each row's visible pixels.
    std::vector<uint32_t> surface() const {
        return std::vector<uint32_t>(state.pixels, state.pixels + state.stride * state.surface_height);
    }
    // Gives every visible pixel an opaque value mixed from x and y, so a partial overwrite, a
    // shifted copy or a wrong row shows up as a difference.
    void scribble() {
        for (int y = 0; y < state.surface_height; ++y)
            for (int x = 0; x < state.surface_width; ++x)
                state.pixels[y * state.stride + x] =
                    0xFF000000u | static_cast<uint32_t>(x * 131 + y * 71) * 2654435761u >> 8;
    }
};

// The 16 x 8 picture uses index y * 16 + x, so indices 0..127 each appear once, while the
// 256-entry table still replaces the whole palette.
TEST_F(ImagesTest, EightBitFileReplacesEveryPaletteEntryAndPaintsItsColours) {
    const auto table = ramp(256);
    auto bytes = make(8, 16, 8, table, [](int x, int y) { return static_cast<uint32_t>(y * 16 + x); });
    ASSERT_EQ(load(file(bytes), 100, 50), 0);
    EXPECT_EQ(gfx_get_result(), 0);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = state.palette[i];
        ASSERT_EQ(static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue), table[i]) << i;
    }
    const uint32_t c = table[3 * 16 + 5];  // pixel (5, 3), top row first
    // table holds 0x00RRGGBB but at() reports 0x00BBGGRR, so red and blue are swapped before
    // comparing; the load at (100, 50) puts pixel (5, 3) at (105, 53).
    EXPECT_EQ(at(105, 53), static_cast<int32_t>((c & 0xFF) << 16 | (c & 0xFF00) | c >> 16));
}

// A 16-colour table fills the 256-entry palette by repetition, so entry i takes table[i % 16]; for
// example, entry 37 equals table[5].
TEST_F(ImagesTest, FourBitFileRepeatsItsColoursOverThePalette) {
    const auto table = ramp(16);
    ASSERT_EQ(load(file(make(4, 3, 3, table, [](int x, int) { return static_cast<uint32_t>(x); })), 0, 0), 0);
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = state.palette[i];
        ASSERT_EQ(static_cast<uint32_t>(e.red << 16 | e.green << 8 | e.blue), table[i % 16]) << i;
    }
}

TEST_F(ImagesTest, DeepFilesLeaveThePaletteAndPaintExactColours) {
    // The palette is copied once before the loop, so each depth must leave it exactly as the
    // surface started.
    const auto palette = state.palette;
    for (int bits : {16, 24, 32}) {
        SCOPED_TRACE(bits);
        // Components that survive 5 bits (multiples of 8 plus their top bits).
        ASSERT_EQ(
            load(file(make(bits, 5, 4, {}, [](int x, int y) { return x == 2 && y == 1 ? 0xFF0000u : 0x0000FFu; })), 10,
                 20),
            0);
        EXPECT_TRUE(same(state.palette, palette));
        EXPECT_EQ(at(12, 21), 0x0000FF);  // red, 0x00BBGGRR
        EXPECT_EQ(at(10, 20), 0xFF0000);
    }
}

// Nine one-bit pixels need a second byte per row, so pixel 8 checks the first bit after the row's
// first byte.
TEST_F(ImagesTest, OneBitFileUsesItsTwoColours) {
    ASSERT_EQ(load(file(make(1, 9, 2, {0x000000, 0x00FF00}, [](int x, int) { return x == 8 ? 1u : 0u; })), 0, 0), 0);
    EXPECT_EQ(at(8, 0), 0x00FF00);
    EXPECT_EQ(at(7, 0), 0);
}

// The 20 x 20 picture at (90, 90) would reach 109, but with the clip ending at 99 only the 10 x 10
// corner shows; the load still reports success and result 0.
TEST_F(ImagesTest, PictureBeyondTheClipIsPaintedClippedAndLoads) {
    gfx_set_clip_rect(0, 0, 99, 99);
    ASSERT_EQ(load(file(make(24, 20, 20, {}, [](int, int) { return 0xFFFFFFu; })), 90, 90), 0);
    EXPECT_EQ(gfx_get_result(), 0);
    EXPECT_TRUE(exactly_filled(0xFFFFFF, 90, 90, 99, 99));
}

// One corruption of an otherwise valid file: a name for the test, the change made to the bytes and
// the gfx_get_result code expected afterwards.
struct BadFile {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
    int16_t result;
};

class ImageLoadFailures : public ImagesTest, public ::testing::WithParamInterface<BadFile> {};

// Builds a valid 8-bit 16 x 16 file, spoils it, then scribbles the surface so that any partial
// paint would show, and requires -1, the case's code, and an untouched surface and palette.
TEST_P(ImageLoadFailures, ReportTheirCodeAndLeaveTheSurface) {
    const BadFile& c = GetParam();
    auto bytes = make(8, 16, 16, ramp(256), [](int x, int y) { return static_cast<uint32_t>(x + y); });
    c.spoil(bytes);
    // An empty byte vector stands for the missing-file case, so a path that was never written is
    // used.
    const std::string path = bytes.empty() ? (dir / "missing.bmp").string() : file(bytes);
    scribble();
    const auto before = surface();
    const auto palette = state.palette;
    EXPECT_EQ(load(path, 0, 0), -1);
    EXPECT_EQ(gfx_get_result(), c.result);
    EXPECT_TRUE(surface() == before);
    EXPECT_TRUE(same(state.palette, palette));
}

using bmp_fixture::put16;
using bmp_fixture::put32;

// The offsets follow the BMP header layout: 10 pixel data offset, 14 info header size, 18 width,
// 22 height, 28 bits per pixel, 30 compression, 34 image size. The codes expected are -10 for no
// file, -11 for too few bytes, -12 for a refused header, -13 for more than 640 x 480 and -3 for an
// unknown depth. Cutting at 300 bytes lands inside the 1024-byte colour table that follows the 54
// header bytes.
INSTANTIATE_TEST_SUITE_P(
    Codes, ImageLoadFailures,
    ::testing::Values(BadFile{"missing", [](auto& b) { b.clear(); }, -10},
                      BadFile{"short file header", [](auto& b) { b.resize(10); }, -11},
                      BadFile{"short info header", [](auto& b) { b.resize(30); }, -11},
                      BadFile{"cut in the colour table", [](auto& b) { b.resize(300); }, -11},
                      BadFile{"cut in the pixels", [](auto& b) { b.resize(b.size() - 1); }, -11},
                      BadFile{"signature", [](auto& b) { b[1] = 'A'; }, -12},
                      BadFile{"12-byte info header", [](auto& b) { put32(b, 14, 12); }, -12},
                      BadFile{"compressed", [](auto& b) { put32(b, 30, 1); }, -12},
                      BadFile{"bits per pixel", [](auto& b) { put16(b, 28, 7); }, -3},
                      BadFile{"too wide", [](auto& b) { put32(b, 18, 641); }, -13},
                      BadFile{"too tall", [](auto& b) { put32(b, 22, 481); }, -13},
                      BadFile{"top-down", [](auto& b) { put32(b, 22, static_cast<uint32_t>(-16)); }, -12},
                      BadFile{"negative width", [](auto& b) { put32(b, 18, 0x80000000u); }, -12},
                      BadFile{"pixels not after the table", [](auto& b) { put32(b, 10, 2000); }, -12},
                      BadFile{"image size smaller than the picture", [](auto& b) { put32(b, 34, 16); }, -12},
                      // A header asking for more than the file holds is refused before
                      // anything is allocated.
                      // Two faults in one file: the first check in reading order decides.
                      BadFile{"signature and short info header",
                              [](auto& b) {
                                  // The signature comes first in the file, so it is judged before
                                  // the short info header is noticed, giving -12 rather than -11.
                                  b[1] = 'A';
                                  b.resize(30);
                              },
                              -12},
                      BadFile{"compressed with 7 bits per pixel",
                              [](auto& b) {
                                  // Compression is checked before the depth, so -12 wins over -3.
                                  put32(b, 30, 1);
                                  put16(b, 28, 7);
                              },
                              -12},
                      BadFile{"compressed and too wide",
                              [](auto& b) {
                                  // Compression is also checked before the width limit, giving -12
                                  // rather than -13.
                                  put32(b, 30, 1);
                                  put32(b, 18, 641);
                              },
                              -12},
                      BadFile{"12-byte info header and too tall",
                              [](auto& b) {
                                  // The info header size is judged before the height limit.
                                  put32(b, 14, 12);
                                  put32(b, 22, 481);
                              },
                              -12},
                      BadFile{"7 bits per pixel and too wide",
                              [](auto& b) {
                                  // The depth is checked before the width limit, so -3 wins over
                                  // -13.
                                  put16(b, 28, 7);
                                  put32(b, 18, 641);
                              },
                              -3},
                      BadFile{"7 bits per pixel and cut in the pixels",
                              [](auto& b) {
                                  // The depth is refused before the pixel bytes are counted, so
                                  // the one missing byte is never reported.
                                  put16(b, 28, 7);
                                  b.resize(b.size() - 1);
                              },
                              -3},
                      BadFile{"too tall and cut in the pixels",
                              [](auto& b) {
                                  // The height limit comes before the pixel byte count, giving -13
                                  // rather than -11.
                                  put32(b, 22, 481);
                                  b.resize(b.size() - 1);
                              },
                              -13},
                      BadFile{"huge image size", [](auto& b) { put32(b, 34, 0x7FFFFF00u); }, -11},
                      BadFile{"image size 0xFFFFFFFF", [](auto& b) { put32(b, 34, 0xFFFFFFFFu); }, -11}),
    [](const auto& info) {
        // Parameter names may hold only letters, digits and underscores, so every other character
        // becomes '_'; for example, "12-byte info header" becomes "12_byte_info_header".
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The path exists but is a directory, so it is reported as unreadable (-11) rather than missing
// (-10).
TEST_F(ImagesTest, DirectoryGivenAsTheFileCannotBeRead) {
    scribble();
    const auto before = surface();
    EXPECT_EQ(load(dir.string(), 0, 0), -1);
    EXPECT_EQ(gfx_get_result(), -11);
    EXPECT_TRUE(surface() == before);
}

// An image size field of 0 is accepted and worked out from width, height and depth; 0x123456 in
// the file reads back as 0x563412 through at().
TEST_F(ImagesTest, ZeroImageSizeIsComputedFromThePicture) {
    auto bytes = make(24, 3, 3, {}, [](int, int) { return 0x123456u; });
    put32(bytes, 34, 0);
    EXPECT_EQ(load(file(bytes), 0, 0), 0);
    EXPECT_EQ(at(2, 2), 0x563412);
}

struct SizeCase {
    int bits, w, h;
    int64_t bytes;
};

// Worked example for 8 bits at 10 x 10: each row of 10 bytes is padded to 12, and 12 * 10 = 120 is
// added to the 54 header bytes and a 1024-byte table, giving 1198. A depth of 2 gives -1, and a
// size no record can hold gives -2.
TEST(ImageRecordSize, FollowsTheDepthTable) {
    const SizeCase cases[] = {
        {1, 10, 10, 4 * 10 + 62},   {4, 10, 10, 8 * 10 + 118},
        {8, 10, 10, 1198},          {16, 10, 10, 20 * 10 + 54},
        {24, 10, 10, 32 * 10 + 54}, {32, 10, 10, 40 * 10 + 54},
        {1, 33, 1, 8 + 62},         {4, 9, 2, 2 * 8 + 118},
        {24, 1, 1, 4 + 54},         {2, 10, 10, -1},
        {32, 16384, 1, 65536 + 54},  // no width wrap-around
        {32, 32768, 32768, -2},      // beyond what a record can hold
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(image_record_size(c.bits, c.w, c.h), c.bytes) << c.bits << " " << c.w << "x" << c.h;
}

// The display depths an X server may have, and the depth of the records
// captured there: exact true colour at every one of them.
struct Depth {
    int display_bits, record_bits;
};
// Only a 32-bit display keeps 32-bit records; every lower depth captures 24-bit ones.
constexpr Depth kDepths[] = {{32, 32}, {24, 24}, {16, 24}, {8, 24}, {4, 24}, {1, 24}};

TEST_F(ImagesTest, SizeOfARectangleOnTheSurface) {
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.display_bits);
        init(640, 480, 256, d.display_bits);
        // For 10 x 10 at 32 bits, 40 * 10 + 54 = 454; at 24 bits each 30-byte row pads to 32, so
        // 320 + 54 = 374.
        const int32_t want = d.record_bits == 32 ? 454 : 374;
        EXPECT_EQ(image_size(0, 0, 9, 9), want);
        EXPECT_EQ(image_size(9, 9, 0, 0), want);
        // Spanning the whole int16 range gives 65536 x 65536 pixels, which is refused with -1.
        EXPECT_EQ(image_size(-32768, -32768, 32767, 32767), -1);
        std::vector<uint8_t> record(static_cast<size_t>(want));
        ASSERT_NE(image_get(0, 0, 9, 9, record.data()), 0);
        // The record's own size field at offset 2 and depth field at offset 28 must match the size
        // reported and the depth expected.
        EXPECT_EQ(rv::bmp::get32(record.data() + 2), static_cast<uint32_t>(want));
        EXPECT_EQ(rv::bmp::get16(record.data() + 28), d.record_bits);
    }
    // A display depth of 2 is not supported, so no size can be given.
    init(640, 480, 256, 2);
    EXPECT_EQ(image_size(0, 0, 9, 9), -1);
}

// With the viewport origin at (7, 3), the logical rectangle (10, 20)-(109, 69) is the physical 100
// x 50 block starting at (17, 23).
TEST_F(ImagesTest, PutAfterGetLeavesTheSurfaceUnchanged) {
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.display_bits);
        init(640, 480, 256, d.display_bits);
        scribble();
        gfx_set_viewport_origin(7, 3);
        const auto before = surface();
        std::vector<uint8_t> record(static_cast<size_t>(image_size(10, 20, 109, 69)));
        ASSERT_NE(image_get(10, 20, 109, 69, record.data()), 0);
        EXPECT_EQ(gfx_get_result(), 0);
        // Action 3 copies the source unchanged (see the raster table below), so putting the record
        // back where it came from must leave every value as before.
        EXPECT_EQ(image_put(10, 20, record.data(), 3), 1);
        EXPECT_TRUE(surface() == before);
        // Painted elsewhere it reproduces the captured pixels.
        ASSERT_EQ(image_put(200, 200, record.data(), 32), 1);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(at(207 + x, 203 + y), at(17 + x, 23 + y));
        gfx_set_viewport_origin(0, 0);
    }
}

// Reversed corners are swapped rather than refused: the capture succeeds and result 3 records the
// swap, as it does for rectangles.
TEST_F(ImagesTest, CaptureSwapsReversedCornersWithResult3) {
    std::vector<uint8_t> record(static_cast<size_t>(image_size(0, 0, 3, 3)));
    EXPECT_NE(image_get(3, 3, 0, 0, record.data()), 0);
    EXPECT_EQ(gfx_get_result(), 3);
}

// Each action against source S, surface D and pattern P (the drawing colour).
TEST_F(ImagesTest, EveryActionAppliesItsRasterOperation) {
    // The three values differ in many bits, so each operation gives a distinct result; several
    // action codes map to the same operation.
    const uint32_t S = 0x00F0CC, D = 0x33AA0F, P = 0x5A5A5A;
    const struct {
        int16_t action;
        uint32_t expected;
    } cases[] = {
        {0, S | D},      {134, S | D}, {1, S & D},    {198, S & D},  {2, ~S},
        {8, ~S},         {3, S},       {32, S},       {4, S ^ D},    {70, S ^ D},
        {9, ~D},         {33, P},      {66, 0},       {73, P ^ D},   {98, 0xFFFFFF},
        {166, ~(S | D)}, {202, S & P}, {550, ~S | D}, {808, S & ~D}, {2569, P | ~S | D},
    };
    // S as 0x00RRGGBB in a 24-bit record; P set through the drawing colour.
    auto bytes = make(24, 1, 1, {}, [&](int, int) { return S; });
    // The colour call takes 0x00BBGGRR, so P is swapped so that the pattern lands in the pixels as
    // 0x00RRGGBB, like S and D.
    gfx_set_color_rgb(static_cast<int32_t>((P & 0xFF) << 16 | (P & 0xFF00) | P >> 16));
    for (const auto& c : cases) {
        // D is restored before every case, so results never build on the previous action.
        state.pixels[0] = 0xFF000000u | D;
        EXPECT_EQ(image_put(0, 0, bytes.data(), c.action), 1) << c.action;
        // The top byte always comes out as 0xFF, so results such as ~S are masked to 24 bits
        // before comparing.
        EXPECT_EQ(state.pixels[0], 0xFF000000u | (c.expected & 0xFFFFFF)) << c.action;
    }
    state.pixels[0] = 0xFF000000u | D;
    // Action 5 is not in the table: the call returns -4, sets result -4 and leaves the pixel
    // alone.
    EXPECT_EQ(image_put(0, 0, bytes.data(), 5), -4);
    EXPECT_EQ(gfx_get_result(), -4);
    EXPECT_EQ(state.pixels[0], 0xFF000000u | D);
}

TEST_F(ImagesTest, SavedFileReadsBackPixelIdentical) {
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.display_bits);
        init(640, 480, 256, d.display_bits);
        scribble();
        const auto before = surface();
        const std::string path = (dir / "whole.bmp  ").string();  // trailing blanks dropped
        ASSERT_EQ(image_save(path.c_str(), static_cast<int32_t>(path.size()), 0, 0, 639, 479), 0);
        // The file is read back under the name without blanks, which shows that the trailing
        // blanks were dropped.
        const auto bytes = bmp_fixture::read((dir / "whole.bmp").string());
        // 640 * 3 = 1920 and 640 * 4 are multiples of 4, so rows need no padding and the size is
        // simply 54 plus the pixel bytes.
        ASSERT_EQ(bytes.size(), 54u + 640 * 480 * static_cast<size_t>(d.record_bits / 8));
        EXPECT_EQ(rv::bmp::get32(bytes.data() + 2), bytes.size());
        // A pixel offset of 54 means no colour table is written at either record depth.
        EXPECT_EQ(rv::bmp::get32(bytes.data() + 10), 54u);
        EXPECT_EQ(rv::bmp::get16(bytes.data() + 28), d.record_bits);
        clear_screen(0);
        ASSERT_EQ(load((dir / "whole.bmp").string(), 0, 0), 0);
        EXPECT_TRUE(surface() == before);
    }
}

TEST_F(ImagesTest, SaveFailuresWriteNothing) {
    const std::string path = (dir / "r.bmp").string();
    const int32_t n = static_cast<int32_t>(path.size());
    // Unlike image_get, saving with reversed corners is refused (-15) and no file is created.
    EXPECT_EQ(image_save(path.c_str(), n, 9, 9, 0, 0), -1);
    EXPECT_EQ(gfx_get_result(), -15);
    EXPECT_FALSE(fs::exists(path));
    const std::string bad = (dir / "no" / "such" / "r.bmp").string();
    EXPECT_EQ(image_save(bad.c_str(), static_cast<int32_t>(bad.size()), 0, 0, 9, 9), -1);
    // A path inside directories that do not exist fails with -16.
    EXPECT_EQ(gfx_get_result(), -16);
}

TEST(BmpReader, HostileRecordsInMemoryAreRefused) {
    // Declared sizes beyond the bytes available never reach an allocation.
    auto bytes = make(8, 4, 4, ramp(256), [](int, int) { return 1u; });
    // A declared image size of 0x7FFFFFFF against a small buffer must be refused as short (-11),
    // and record.bytes staying null shows that nothing was allocated.
    put32(bytes, 34, 0x7FFFFFFFu);
    rv::bmp::MemorySource source(bytes.data(), bytes.size());
    rv::bmp::Record record;
    EXPECT_EQ(rv::bmp::read(source, 32767, 32767, record), -11);
    EXPECT_EQ(record.bytes, nullptr);
}

}  // namespace
