// Text windows on a bare surface: wrapping, control characters, scrolling,
// the stored text lines, position and window clamping, and where the caret
// shows. The cells are 8 by 16 pixels on a 640 x 480 surface: 80 columns,
// 30 rows. A stand-in font inks every cell of a printable character fully.
#include <string>

#include "runtime/graphics/text.h"
#include "tests/graphics/surface_fixture.h"

namespace {

// Builds a 256-entry coverage table with one w*h block per character code, found at offset
// code*w*h. Codes 0 to 32 stay at 0, so spaces and control characters leave only background. Codes
// 33 to 255 are filled with 255, so any printable character inks its whole cell. The font name is
// ignored.
std::shared_ptr<const CellGlyphs> solid_glyphs(const std::string&, int w, int h) {
    auto g = std::make_shared<CellGlyphs>();
    g->width = w;
    g->height = h;
    // For 8 by 16 cells this is 256 * 128 = 32768 bytes, all starting at zero coverage.
    g->coverage.assign(256u * w * h, 0);
    // The block for code c starts at c * w * h; for example 'A' (65) with 8 by 16 cells starts at
    // 8320.
    for (int c = 33; c < 256; ++c) std::fill_n(g->coverage.begin() + c * w * h, w * h, 255);
    return g;
}

// The colour the test expects on inked pixels. A count(kWhite) of zero means no text ink is left
// anywhere on the surface.
constexpr int32_t kWhite = 0xFFFFFF;

class TextWindow : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        // The base fixture's surface comes first, then the glyph source that text drawing will
        // use.
        gfx_set_cell_glyph_source(solid_glyphs);
    }
    void TearDown() override {
        gfx_set_cell_glyph_source(nullptr);
        SurfaceTest::TearDown();
    }

    // unpack splits the packed value from text_get_position into the row and column that tests
    // compare as a pair.
    std::pair<int, int> cursor() { return unpack(text_get_position()); }  // row, column

    // The stored text of absolute row `row` ("" when it has no entry), from
    // column 1, blanks before the entry's first column.
    std::string line(int row) const {
        // The first entry whose row matches wins. For example, an entry at row 3 with first_column
        // 11 and text "abc" gives 10 blanks followed by "abc".
        for (const TextLine& l : state.text_lines)
            if (l.row == row) return std::string(static_cast<size_t>(l.first_column - 1), ' ') + l.text;
        // A row with no entry reads as empty, which is the same as a row that has been cleared or
        // scrolled out.
        return "";
    }

    // Whether cell (row, column) of the grid (absolute, 1-based) shows ink.
    bool inked(int row, int column) const { return at((column - 1) * 8 + 3, (row - 1) * 16 + 7) == kWhite; }
};

// init(640, 480, 256) runs for every case, so the cursor, the wrap setting and the stored lines
// start fresh each time.
TEST_F(TextWindow, WritingWrapsCarriesAndFeedsAsTheControlsSay) {
    struct Case {
        const char* name;
        int wrap;
        std::string text;
        int row, column;        // cursor after the write
        std::string row1, row2;  // stored rows 1 and 2
    };
    const std::string a85(85, 'a'), a80(80, 'a');
    // With wrap on, 85 characters fill row 1 and the 81st starts row 2, leaving the cursor at
    // column 6. With wrap off, the cursor goes on to column 86 but only 80 characters are stored.
    const Case cases[] = {
        {"85 into 80 columns wraps 5", 1, a85, 2, 6, a80, "aaaaa"},
        {"exactly 80 moves to the next row", 1, a80, 2, 1, a80, ""},
        {"wrap off runs past the edge", 0, a85, 1, 86, a80, ""},
        {"carriage return overwrites", 1, "A\rB", 1, 2, "B", ""},
        {"line feed starts column 1", 1, "ab\ncd", 2, 3, "ab", "cd"},
        {"NUL ends the text", 1, std::string("ab\0cd", 5), 1, 3, "ab", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init(640, 480, 256);
        text_set_wrap(static_cast<int16_t>(c.wrap));
        // The explicit length passes all 5 bytes of the NUL case, so the write itself must stop at
        // the NUL. A nonzero return means the write succeeded.
        EXPECT_NE(text_write(c.text.data(), static_cast<int32_t>(c.text.size())), 0);
        EXPECT_EQ(cursor(), std::make_pair(c.row, c.column));
        EXPECT_EQ(line(1), c.row1);
        EXPECT_EQ(line(2), c.row2);
    }
}

TEST_F(TextWindow, ATextLongerThanTheWholeGridScrollsThroughIt) {
    std::string text;
    // i / 80 is the text row, and its letter cycles through the alphabet: characters 0 to 79 are
    // 'a', 80 to 159 are 'b', and so on.
    for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i / 80 % 26);
    ASSERT_NE(text_write(text.c_str()), 0);
    // 3000 = 37 full rows and 40 more: the last 30 rows of it stay.
    EXPECT_EQ(cursor(), std::make_pair(30, 41));
    // Only the 30 grid rows keep entries, so every row scrolled off loses its stored line.
    EXPECT_EQ(state.text_lines.size(), 30u);
    // The 40-character tail is text row 37, and 37 % 26 = 11 gives 'l'.
    EXPECT_EQ(line(30), std::string(40, static_cast<char>('a' + 37 % 26)));
    // There are 38 text rows in all, so 8 scroll off and row 1 holds text row 8, which is 'i'.
    EXPECT_EQ(line(1), std::string(80, static_cast<char>('a' + 8)));
}

TEST_F(TextWindow, RawWritingDrawsControlsAndKeepsTheCursorInside) {
    text_set_wrap(0);
    const std::string text(85, 'x');
    text_write_raw(text.data(), 85);
    // With wrap off, raw output stops advancing at column 80 instead of running past the edge.
    EXPECT_EQ(cursor(), std::make_pair(1, 80));
    init(640, 480, 256);
    // In raw mode the line feed is stored and drawn as an ordinary character, so the three bytes
    // advance three columns to column 4.
    text_write_raw("a\nb", 3);
    EXPECT_EQ(cursor(), std::make_pair(1, 4));
    EXPECT_EQ(line(1), "a\nb");
    EXPECT_TRUE(inked(1, 1));
    EXPECT_FALSE(inked(1, 2));  // the line feed's cell shows only background
}

// The last line has no line feed, so the cursor stays on row 30 just after "row30", at column 6.
TEST_F(TextWindow, LineFeedOnTheBottomRowScrollsTheWindowAndItsLines) {
    for (int r = 1; r <= 30; ++r) {
        std::string text = "row" + std::to_string(r);
        if (r < 30) text += '\n';
        text_write(text.c_str());
    }
    EXPECT_EQ(cursor(), std::make_pair(30, 6));
    // A line feed on the bottom row moves everything up one row and leaves the cursor at the start
    // of row 30.
    text_write("\n");
    EXPECT_EQ(cursor(), std::make_pair(30, 1));
    EXPECT_EQ(line(1), "row2");
    EXPECT_EQ(line(29), "row30");
    EXPECT_EQ(line(30), "");
    EXPECT_TRUE(inked(29, 1));
    EXPECT_FALSE(inked(30, 1));  // the uncovered row is background
    // Only 29 entries remain, because the new bottom row holds nothing.
    EXPECT_EQ(state.text_lines.size(), 29u);
}

TEST_F(TextWindow, PositionsAndWindowsAreClamped) {
    struct Case {
        int16_t row, column;
        int want_row, want_column;
    };
    // Values below 1 clamp to 1, and values past the grid clamp to row 30 or column 80, one
    // coordinate at a time.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{1000, 1000, 30, 80}, Case{-5, 7, 1, 7}, Case{3, -1, 3, 1}}) {
        text_set_position(c.row, c.column);
        EXPECT_EQ(cursor(), std::make_pair(c.want_row, c.want_column)) << c.row << "," << c.column;
    }
    // The previous position comes back: row low, column high.
    text_set_position(4, 9);
    EXPECT_EQ(unpack(text_set_position(1, 1)), std::make_pair(4, 9));

    // The top and bottom arrive swapped and are put in order to rows 5 to 10. gfx_get_result then
    // reports 3.
    text_set_window(10, 5, 5, 20);
    EXPECT_EQ(gfx_get_result(), 3);
    int16_t t, l, b, r;
    text_get_window(t, l, b, r);
    EXPECT_EQ((std::vector<int>{t, l, b, r}), (std::vector<int>{5, 5, 10, 20}));
    // Setting the window moves the cursor to the window's first cell, and positions are counted
    // from the window's corner.
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    text_set_position(1000, 1000);
    // The window is 6 rows (5 to 10) by 16 columns (5 to 20), so 1000,1000 clamps to 6,16 inside
    // it.
    EXPECT_EQ(cursor(), std::make_pair(6, 16));

    // Bounds outside the grid clamp to the full 30 by 80 grid.
    text_set_window(-3, 0, 500, 500);
    text_get_window(t, l, b, r);
    EXPECT_EQ((std::vector<int>{t, l, b, r}), (std::vector<int>{1, 1, 30, 80}));
}

TEST_F(TextWindow, TextInANarrowWindowStaysInsideIt) {
    text_set_window(3, 11, 4, 20);  // 2 rows of 10 columns
    // The 29 characters fill the window, and the third group forces a scroll. "0123456789" is
    // lost, and the 9 characters of "KLMNOPQRS" fill row 4.
    text_write("0123456789abcdefghijKLMNOPQRS");
    // Stored lines begin at the window's column 11, so line() pads them with 10 blanks.
    EXPECT_EQ(line(3), std::string(10, ' ') + "abcdefghij");
    EXPECT_EQ(line(4), std::string(10, ' ') + "KLMNOPQRS");
    EXPECT_FALSE(inked(4, 10));
    EXPECT_FALSE(inked(4, 21));
    EXPECT_TRUE(inked(4, 11));
    EXPECT_FALSE(inked(2, 11));  // scrolled out: background
}

TEST_F(TextWindow, ScrollCountsAreCheckedAndClampedToTheWindow) {
    text_write("one\ntwo\nthree");
    // A count of zero is refused: the result is 1 and the lines are untouched.
    text_scroll(0);
    EXPECT_EQ(gfx_get_result(), 1);
    EXPECT_EQ(line(1), "one");

    // A positive count moves the window's contents up.
    text_scroll(1);
    EXPECT_EQ(line(1), "two");
    EXPECT_EQ(line(2), "three");
    // A negative count moves them down. "two" goes from row 1 to row 3, and rows 1 and 2 are left
    // empty.
    text_scroll(-2);
    EXPECT_EQ(line(1), "");
    EXPECT_EQ(line(3), "two");
    EXPECT_TRUE(inked(3, 1));

    // Each count lies outside -30 to 30 and empties the whole window, including both int16
    // extremes. Writing "x" first gives each round something to clear.
    for (int16_t n : {int16_t{31}, int16_t{32767}, int16_t{-32768}}) {
        text_write("x");
        text_scroll(n);
        EXPECT_TRUE(state.text_lines.empty()) << n;
        EXPECT_EQ(count(kWhite), 0) << n;
    }
}

TEST_F(TextWindow, ScrollingANarrowWindowMovesOnlyItsColumns) {
    // The window covers only columns 3 to 5 of rows 1 and 2, so text outside those columns must
    // not move.
    text_write("0123456789\nabcdefghij");
    text_set_window(1, 3, 2, 5);
    // Row 1 takes "cde" from row 2, and row 2's window cells become blanks inside its stored line.
    text_scroll(1);
    EXPECT_EQ(line(1), "01cde56789");
    EXPECT_EQ(line(2), "ab   fghij");
    EXPECT_TRUE(inked(1, 3));
    EXPECT_FALSE(inked(2, 3));
    EXPECT_TRUE(inked(2, 6));
    // Scrolling back moves "cde" down again, and row 1's window cells stay blank.
    text_scroll(-1);
    EXPECT_EQ(line(1), "01   56789");
    EXPECT_EQ(line(2), "abcdefghij");
}

TEST_F(TextWindow, StoredLinesMergeAndMarkEmptyRecords) {
    text_write("abc");
    text_set_position(1, 6);
    text_write("XY");
    // The stored line joins both writes and fills columns 4 and 5, which were never written, with
    // blanks.
    EXPECT_EQ(line(1), "abc  XY");
    text_set_position(1, 2);
    text_write("   ");  // blanks over text: trailing blanks go
    EXPECT_EQ(line(1), "a    XY");
    text_set_position(1, 5);
    // Columns 5 to 7 go blank, and trailing blanks are trimmed, so only "a" is left.
    text_write("   ");
    EXPECT_EQ(line(1), "a");

    // A call with no text and the flag set returns 1. It adds no record here, because row 1
    // already has an entry.
    ASSERT_EQ(text_write_to(state, nullptr, 0, true), 1);
    ASSERT_EQ(state.text_lines.size(), 1u);
    EXPECT_EQ(state.text_lines[0].empty_record, 0);  // row 1 already held "a"
    text_write("\n");
    // The cursor now sits on row 2, which has no entry, so the call adds one with empty_record set
    // and a single blank as its text.
    text_write_to(state, nullptr, 0, true);
    ASSERT_EQ(state.text_lines.size(), 2u);
    EXPECT_EQ(state.text_lines[1].row, 2);
    EXPECT_EQ(state.text_lines[1].empty_record, 1);
    EXPECT_EQ(state.text_lines[1].text, " ");
}

TEST_F(TextWindow, ClearingTheTextWindowBlanksOnlyItsText) {
    text_write("0123456789\n0123456789");
    text_set_window(1, 3, 1, 5);
    // Clearing with 2 blanks only the window's cells, columns 3 to 5 of row 1, both in the stored
    // line and on screen.
    clear_screen(2);
    EXPECT_EQ(line(1), "01   56789");
    EXPECT_EQ(line(2), "0123456789");
    EXPECT_TRUE(inked(1, 2));
    EXPECT_FALSE(inked(1, 3));
    EXPECT_TRUE(inked(1, 6));
    text_set_window(1, 1, 30, 80);
    // With the window covering the whole grid, clearing removes every stored line and moves the
    // cursor home.
    clear_screen(2);
    EXPECT_TRUE(state.text_lines.empty());
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
}

TEST_F(TextWindow, SwitchValuesOutsideTheirSetAreRefused) {
    // Each setter returns the previous value. A refused value returns the current setting
    // unchanged and sets the result to -4.
    EXPECT_EQ(text_set_wrap(5), 1);
    EXPECT_EQ(gfx_get_result(), -4);
    EXPECT_EQ(text_set_wrap(0), 1);
    EXPECT_EQ(text_set_wrap(1), 0);
    // Visibility refuses 2 in a different way: it returns -1 and also sets the result to -1.
    EXPECT_EQ(text_set_cursor_visible(2), -1);
    EXPECT_EQ(gfx_get_result(), -1);
    EXPECT_EQ(text_set_cursor_visible(0), 1);
    // The shape setter returns the previous shape, 0x0808, which is the full 8 by 16 cell.
    EXPECT_EQ(text_set_cursor_shape(0x0801), 0x0808);
    EXPECT_EQ(text_get_cursor_shape(), 0x0801);
}

TEST_F(TextWindow, TheCaretFollowsTheCursorInPlainAndScaledDisplay) {
    int x, y, w, h;
    // No caret is reported before any text output.
    EXPECT_FALSE(text_caret_rect(state, 640, 480, &x, &y, &w, &h));  // no text output yet
    text_write("abc\nde");
    state.display_width = 300;
    state.display_height = 200;
    state.scroll_x = 8;
    state.scroll_y = 16;
    ASSERT_TRUE(text_caret_rect(state, 300, 200, &x, &y, &w, &h));
    // The cursor is at row 2, column 3, so the cell is at x 16, y 16. The scroll offset 8,16 moves
    // it to 8,0, at full cell size.
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{8 * 2 - 8, 16 - 16, 8, 16}));

    text_set_cursor_shape(0x0402);  // half width, a quarter high
    ASSERT_TRUE(text_caret_rect(state, 300, 200, &x, &y, &w, &h));
    // The smaller caret keeps its x and sits at the cell's bottom edge: y = 0 + 16 - 4 = 12.
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{8, 12, 4, 4}));

    // Size to fit: 640 x 480 shown in 320 x 240, no scroll offset.
    text_set_cursor_shape(0x0808);
    state.size_to_fit = 1;
    state.display_extent_x = 320;
    state.display_extent_y = 240;
    ASSERT_TRUE(text_caret_rect(state, 320, 240, &x, &y, &w, &h));
    // 640 shown in 320 halves every value, and no scroll is applied. Column 3's x of 16 becomes 8,
    // y 16 becomes 8, and the size becomes 4 by 8.
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{2 * 4, 8, 4, 8}));

    text_set_cursor_visible(0);
    // A hidden cursor gives no caret rectangle.
    EXPECT_FALSE(text_caret_rect(state, 320, 240, &x, &y, &w, &h));
}

TEST_F(TextWindow, FollowOutputAsksTheWindowToScrollBelowTheVisibleRows) {
    // The callback is a lambda with no capture, so the total it builds up lives in a static that
    // is reset here.
    static int asked = 0;
    asked = 0;
    state.on_follow = [](void*, int dy) { asked += dy; };
    state.display_width = 640;
    state.display_height = 64;  // 4 rows visible
    // These line feeds put the cursor on row 5, below the 4 visible rows. Nothing is asked,
    // because following is off.
    text_write("1\n2\n3\n4\n");
    EXPECT_EQ(asked, 0);  // follow-output is off
    state.follow_output = true;
    text_write("5\n");
    // Only the one line feed made while following counts, and it asks for one row height of 16.
    EXPECT_EQ(asked, 16);
}

TEST_F(TextWindow, FollowOutputScrollsOnlyForARowPastTheLastVisiblePixel) {
    static int asked = 0;
    struct Case {
        const char* name;
        int display_height, scroll_y, text_top;
        const char* text;
        int asked;  // pixels of scroll asked for
    };
    // Each line feed whose new cursor row ends past the last visible pixel asks for 16. With
    // height 64, row 4 ends at 64 and asks nothing, while each of rows 5, 6 and 7 asks 16, giving
    // 48. A scroll_y of 16 moves the visible limit to 80. A height of 70 leaves row 5 only partly
    // visible, so it asks.
    const Case cases[] = {
        {"the cursor row ends exactly at the bottom", 64, 0, 1, "1\n2\n3\n", 0},
        {"the row below it", 64, 0, 1, "1\n2\n3\n4\n", 16},
        {"three rows below, one line each", 64, 0, 1, "1\n2\n3\n4\n5\n6\n", 48},
        {"scrolled a row: ends exactly at the bottom", 64, 16, 1, "1\n2\n3\n4\n", 0},
        {"scrolled a row: the row below", 64, 16, 1, "1\n2\n3\n4\n5\n", 16},
        {"a partly visible row", 70, 0, 1, "1\n2\n3\n4\n", 16},
        {"above a partly visible row", 70, 0, 1, "1\n2\n3\n", 0},
        {"text window from row 3: ends exactly at the bottom", 64, 0, 3, "1\n", 0},
        {"text window from row 3: the row below", 64, 0, 3, "1\n2\n", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init(640, 480, 256);
        state.on_follow = [](void*, int dy) { asked += dy; };
        // With the window starting at grid row 3, "1\n" lands on grid row 4 and "2\n" lands on row
        // 5.
        text_set_window(static_cast<int16_t>(c.text_top), 1, 30, 80);
        state.display_width = 640;
        state.display_height = c.display_height;
        state.scroll_y = c.scroll_y;
        state.follow_output = true;
        asked = 0;
        text_write(c.text);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(TextWindow, WithoutAWindowEverythingFails) {
    // With no current window, every call fails: writes return 0, the position reads -1, and the
    // result becomes -1.
    current = nullptr;
    EXPECT_EQ(text_write("x"), 0);
    EXPECT_EQ(gfx_get_result(), -1);
    EXPECT_EQ(text_get_position(), -1);
    text_scroll(3);
    EXPECT_EQ(gfx_get_result(), -1);
}

}  // namespace
