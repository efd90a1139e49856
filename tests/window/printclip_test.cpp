// Printing, the clipboard and marking a selection, through the window's own
// command, mouse and key paths.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "runtime/graphics/draw_state.h"
#include "runtime/platform/dialog_window.h"
#include "runtime/window/commands.h"
#include "runtime/window/print_command.h"
#include "runtime/window/selection.h"
#include "runtime/window/surface_link.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;
namespace fs = std::filesystem;
namespace plat = rv::plat;

namespace {

constexpr int32_t kUnit = 43;
// 770 = 7 x 110 and 470 = 5 x 94, so the blocks fill the surface exactly.
constexpr int kW = 770, kH = 470;

// Colours of the test picture: a grid of 7 by 5 blocks of 110 by 94 pixels.
uint32_t block_rgb(int bx, int by) {
    // Each channel wraps at 0xFF, and red is the low byte. For block (1, 2): red 37 + 20 = 57,
    // green 106 + 30 = 136, blue 58 + 90 = 148, giving 0x948839.
    return static_cast<uint32_t>((bx * 37 + 20) & 0xFF) | static_cast<uint32_t>((by * 53 + 30) & 0xFF) << 8 |
           static_cast<uint32_t>((bx * by * 29 + 90) & 0xFF) << 16;
}

class PrintClip : public ::testing::Test {
protected:
    int number = -1;
    rv::WindowState* ws = nullptr;
    DrawState* ds = nullptr;
    // The path is made per process through getpid, so parallel runs do not share the output file;
    // SetUp and TearDown delete it.
    fs::path pdf = fs::temp_directory_path() / ("rv_print_" + std::to_string(getpid()) + ".pdf");

    static void SetUpTestSuite() {
        // An Edit menu carrying Copy, so that its state can be watched.
        int menu = new_menu("&Edit");
        // copy_enabled looks for id 1004 at popup 2, position 0; the item calls cb_copy.
        menu_append(menu, 4, "&Copy\tCtrl+Ins", cb_copy);
    }

    void SetUp() override {
        // Clears message boxes logged by earlier tests, so each test counts only its own.
        box_log().clear();
        fs::remove(pdf);
        number = unit_open_window(kUnit, "Sheet");
        ASSERT_GE(number, 0);
        WindowConfig c = sized(kW, kH);
        ASSERT_EQ(window_set_config(c), 1);
        // Each rectangle runs from bx * 110 to bx * 110 + 109 and from by * 94 to by * 94 + 93,
        // inclusive, so neighbouring blocks meet without gaps or overlap.
        for (int by = 0; by < 5; ++by)
            for (int bx = 0; bx < 7; ++bx) {
                gfx_set_color_rgb(static_cast<int32_t>(block_rgb(bx, by)));
                gfx_rectangle(3, static_cast<int16_t>(bx * 110), static_cast<int16_t>(by * 94),
                              static_cast<int16_t>(bx * 110 + 109), static_cast<int16_t>(by * 94 + 93));
            }
        ws = rv::window_by_number(number);
        // The draw state of the window's surface. Tests lock it, read its pixels and palette, and
        // fill its text lines.
        ds = rv::surface_state(ws->surface);
        // Activates the child so posted keys and mouse messages go to it.
        on_ui([&] { plat::child_activate(ws->handle); });
        settle();
    }
    void TearDown() override {
        // Removes the dialog responder and printer source a test installed, so neither carries
        // into the next test.
        plat::set_print_dialog_responder(nullptr);
        plat::set_printer_source(plat::PrinterSource{});
        // Ends any marking left open before the window closes.
        on_ui([&] { rv::end_marking(*ws); });
        unit_close(kUnit, 0);
        rv::choose_window(1024);
        fs::remove(pdf);
    }

    void print() {
        // Runs predefined command 1019 on the message thread. The checks that follow read boxes
        // and files at once, so the command's work is done when on_ui returns.
        on_ui([] { rv::run_predefined_command(1019); });
    }
    bool frame_enabled() {
        bool on = false;
        on_ui([&] { on = plat::frame_enabled(rv::G().frame); });
        return on;
    }
    bool copy_enabled() {
        auto item = popup_item(2, 0);
        // True only when that slot holds id 1004 and is not grayed.
        return item.id == 1004 && !item.grayed;
    }
    plat::Snapshot snapshot() {
        plat::Snapshot shot;
        // A snapshot of the child window's pixels as shown, taken on the message thread.
        on_ui([&] { shot = plat::child_snapshot(ws->handle); });
        return shot;
    }
    void scroll(int* x, int* y) {
        on_ui([&] { plat::child_scroll_pos(ws->handle, x, y); });
    }
};

// ---------------------------------------------------------------------------
// Printing

TEST(PrintGeometry, PictureFitsThePageKeepingItsProportions) {
    struct Case {
        int w, h, page_w, page_h, dpi_x, dpi_y, want_w, want_h;
    } cases[] = {
        {770, 470, 4800, 6600, 600, 600, 4800, 2929},  // 470 / 770 x 4800, truncated
        {100, 50, 1000, 3000, 300, 600, 1000, 1000},   // tall dots: twice the height
        {640, 480, 2400, 3000, 600, 300, 2400, 900},   // wide dots: half
        {1, 1, 1, 1, 1, 1, 1, 1},
        // Taller than the page: the whole surface on the page, proportions
        // kept (A4 at 600 dots per inch).
        {200, 1000, 4960, 7016, 600, 600, 1403, 7016},
        {100, 100, 4960, 3000, 600, 600, 3000, 3000},  // a landscape page
        {100, 200, 1000, 1000, 600, 300, 1000, 1000},  // fits exactly: the width decides
        {100, 201, 1000, 1000, 600, 300, 995, 1000},
        // Nothing to print on: an empty page fails.
        {0, 470, 4800, 6600, 600, 600, 0, 0},
        {770, 470, 0, 6600, 600, 600, 0, 0},
        {770, 470, 4800, 0, 600, 600, 0, 0},
        {770, 470, 4800, 6600, 0, 600, 0, 0},
    };
    // Traced: 770 x 470 at the page width gives 470 x 4800 / 770 = 2929.87, truncated. Dots twice
    // as tall as wide double the height. 100 x 201 with 2:1 dots would need 1005 rows, so the
    // height of 1000 decides and the width becomes 1000 x 100 / 201 x 2 = 995. Any zero size, page
    // side or resolution gives 0 by 0.
    for (const Case& c : cases) {
        const rv::PrintTarget t = rv::print_target(c.w, c.h, c.page_w, c.page_h, c.dpi_x, c.dpi_y);
        EXPECT_EQ(t.width, c.want_w) << c.w << "x" << c.h << " on " << c.page_w << "x" << c.page_h;
        EXPECT_EQ(t.height, c.want_h) << c.w << "x" << c.h << " on " << c.page_w << "x" << c.page_h;
    }
}

TEST(PrintGeometry, MessageTable) {
    // Messages are looked up by number; -1 and 9 both give the internal error text.
    EXPECT_STREQ(rv::print_message(0), "Error! Printing Aborted");
    EXPECT_STREQ(rv::print_message(3), "No Printer Driver");
    EXPECT_STREQ(rv::print_message(7), "Printing ");
    EXPECT_STREQ(rv::print_message(9), "Print: Internal Error");
    EXPECT_STREQ(rv::print_message(-1), "Print: Internal Error");
}

TEST_F(PrintClip, CancellingThePrintDialogShowsNothingAndPrintsNothing) {
    int asked = 0;
    // The responder plays the print dialog; returning false cancels it.
    plat::set_print_dialog_responder([&](plat::PrintChoice& c) {
        ++asked;
        // Printing to a file is always offered, so a machine without any
        // printer can print.
        EXPECT_FALSE(c.printers.empty());
        EXPECT_EQ(c.printers.back(), plat::kPrintToFileEntry);
        return false;
    });
    print();
    // Cancel ends the command quietly: no box, no file, and the frame enabled again.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(box_log().take().empty());
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(frame_enabled());
}

TEST_F(PrintClip, DialogFailuresShowExactlyOneMessage) {
    struct Case {
        const char* what;
        plat::PrinterSource source;
        std::string pick;
        const char* message;
    } cases[] = {
        {"no printer at all", {false, {}, "", false}, "", "No Printer Driver"},
        {"a printer that cannot be opened",
         {false, {"Ghost"}, "Ghost", true},
         "Ghost",
         "Error! Loading printer driver"},
        {"a file entry without a file", {false, {}, "", true}, plat::kPrintToFileEntry, "Error! Printing Aborted"},
    };
    for (const Case& c : cases) {
        // Installs the printer list the dialog will offer in this case.
        plat::set_printer_source(c.source);
        int asked = 0;
        // Picks the case's printer and clears the output file, so the file entry has nothing to
        // write to.
        plat::set_print_dialog_responder([&](plat::PrintChoice& choice) {
            ++asked;
            choice.printer = c.pick;
            choice.output_file.clear();
            return true;
        });
        print();
        auto boxes = box_log().take();
        // Exactly one box per failure, with the application title as caption and the information
        // icon in the 0xF0 icon bits.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, c.message) << c.what;
        EXPECT_EQ(boxes[0].caption, rv::G().title);
        EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(plat::kBoxIconInformation));
        EXPECT_TRUE(frame_enabled()) << c.what;
        // With no printer the command stops before the dialog, so the responder is never asked.
        if (std::string(c.what) == "no printer at all") {
            EXPECT_EQ(asked, 0) << "the dialog cannot open";
        }
    }
}

// After the dialog: a document that cannot start, and one that cannot be
// sent, each show their own message, once, and leave the frame usable.
TEST_F(PrintClip, FailuresAfterTheDialogShowTheirOwnMessageOnce) {
    // A per-process folder. Each case starts without it; the second case creates it and then
    // deletes it while printing.
    const fs::path folder = fs::temp_directory_path() / ("rv_print_dir_" + std::to_string(getpid()));
    struct Case {
        const char* what;
        bool folder_exists;
        bool remove_folder_while_printing;
        const char* message;
    } cases[] = {
        {"into a folder that does not exist: the document cannot start", false, false, "Print: Internal Error"},
        {"the folder goes while the page is sent: the document cannot be sent", true, true, "Print: Printing Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with the folder absent.
        fs::remove_all(folder);
        if (c.folder_exists) {
            ASSERT_TRUE(fs::create_directory(folder));
        }
        const fs::path file = folder / "page.pdf";
        plat::set_print_dialog_responder([&](plat::PrintChoice& choice) {
            choice.printer = plat::kPrintToFileEntry;
            choice.output_file = file.string();
            // Runs while the page is being sent.
            if (c.remove_folder_while_printing) plat::post_to_message_thread([&] { fs::remove_all(folder); });
            return true;
        });
        print();
        auto boxes = box_log().take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, rv::G().title);
        EXPECT_EQ(boxes[0].flags & 0xF0u, static_cast<unsigned>(plat::kBoxIconInformation));
        EXPECT_TRUE(frame_enabled());
        // The progress dialog is gone after either failure, and no partial file remains.
        EXPECT_EQ(rv::print_progress_dialog(), nullptr);
        EXPECT_FALSE(fs::exists(file));
    }
    fs::remove_all(folder);
}

TEST_F(PrintClip, AProgramHoldingTheSurfaceIsNotWaitedForWithoutEnd) {
    // held tells the main thread the lock is taken; release lets the holder finish.
    std::atomic<bool> held{false}, release{false};
    std::thread program([&] {
        // Holds the surface's recursive lock from another thread for the whole print.
        std::lock_guard<std::recursive_mutex> lock(ds->lock);
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    ASSERT_TRUE(wait_until([&] { return held.load(); }));
    int asked = 0;
    plat::set_print_dialog_responder([&](plat::PrintChoice&) { return ++asked, false; });
    const auto start = std::chrono::steady_clock::now();
    // Printing cannot get the lock. The command must give up within five seconds, before asking
    // the dialog, and show Print: Printing Error.
    print();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Releases only after measuring, so the holder's last sleep does not count toward the time.
    release = true;
    program.join();
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(asked, 0);
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Print: Printing Error");
}

// Reads a binary PPM (P6) file.
bool read_ppm(const fs::path& file, int& w, int& h, std::vector<uint8_t>& rgb) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> w >> h >> maxval;
    // Skips the single whitespace byte that ends a P6 header, so the read starts at the first
    // pixel.
    in.get();
    // Only 8-bit P6 with a positive size is accepted.
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) return false;
    rgb.resize(static_cast<size_t>(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // False if the file ended before w x h x 3 bytes were read.
    return static_cast<bool>(in);
}

TEST_F(PrintClip, PrintsTheWholeSurfaceToAPdfFileAtThePageWidth) {
    bool frame_was_disabled = false, progress_shown = false;
    std::string progress_caption, progress_text;
    // Chooses printing to the pdf file. The task posted from the responder runs on the message
    // thread while the page is being sent, so it sees the frame and the progress dialog in the
    // middle of printing.
    plat::set_print_dialog_responder([&](plat::PrintChoice& c) {
        c.printer = plat::kPrintToFileEntry;
        c.output_file = pdf.string();
        // Runs while the page is being sent.
        plat::post_to_message_thread([&] {
            frame_was_disabled = !plat::frame_enabled(rv::G().frame);
            if (plat::DialogHandle d = rv::print_progress_dialog()) {
                progress_shown = plat::dialog_visible(d);
                progress_caption = plat::dialog_title(d);
                // Controls 1 and 2 of the progress dialog are expected to show the progress text
                // and Cancel.
                progress_text = plat::dlg_test_shown_text(d, 1) + "|" + plat::dlg_test_shown_text(d, 2);
            }
        });
        return true;
    });
    print();
    EXPECT_TRUE(box_log().take().empty());
    EXPECT_TRUE(frame_was_disabled);
    EXPECT_TRUE(progress_shown);
    EXPECT_EQ(progress_caption, "Printing ");
    EXPECT_EQ(progress_text, "Printing In Progress...|Cancel");
    // Afterwards the frame is enabled again and the progress dialog is gone.
    EXPECT_TRUE(frame_enabled());
    EXPECT_EQ(rv::print_progress_dialog(), nullptr);
    ASSERT_TRUE(fs::exists(pdf));
    // The choice is kept for the next print, which the cancel test also relies on.
    EXPECT_EQ(plat::print_current_choice().printer, plat::kPrintToFileEntry);

    // The page as another program renders it.
    fs::path base = fs::temp_directory_path() / ("rv_print_page_" + std::to_string(getpid()));
    // Renders the PDF at 72 dpi into base.ppm with pdftoppm; the test fails if the command does
    // not return 0.
    std::string cmd = "pdftoppm -r 72 -singlefile '" + pdf.string() + "' '" + base.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    fs::path ppm = base.string() + ".ppm";
    int pw = 0, ph = 0;
    std::vector<uint8_t> page;
    ASSERT_TRUE(read_ppm(ppm, pw, ph, page));
    fs::remove(ppm);
    // The picture: everything that is not the white paper.
    int left = pw, right = -1, top = ph, bottom = -1;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) {
            const uint8_t* p = &page[(static_cast<size_t>(y) * pw + x) * 3];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, left);
    // Page pixels per surface pixel, taken from the picture's measured width.
    const double scale = static_cast<double>(right - left + 1) / kW;
    // The whole printable width, with the surface's proportions.
    EXPECT_GT(right - left + 1, pw * 3 / 4);
    // The height must follow with the same scale, within two pixels of 470 x scale.
    EXPECT_NEAR(bottom - top + 1, kH * scale, 2.0);
    for (int by = 0; by < 5; ++by)
        for (int bx = 0; bx < 7; ++bx) {
            // Samples each block's centre, 55 and 47 pixels into the block, with 6 allowed per
            // channel. PPM bytes are red, green, blue, matching block_rgb from its low byte up.
            const int x = left + static_cast<int>((bx * 110 + 55) * scale);
            const int y = top + static_cast<int>((by * 94 + 47) * scale);
            const uint8_t* p = &page[(static_cast<size_t>(y) * pw + x) * 3];
            const uint32_t want = block_rgb(bx, by);
            EXPECT_NEAR(p[0], want & 0xFF, 6) << bx << "," << by;
            EXPECT_NEAR(p[1], want >> 8 & 0xFF, 6) << bx << "," << by;
            EXPECT_NEAR(p[2], want >> 16 & 0xFF, 6) << bx << "," << by;
        }
}

TEST_F(PrintClip, CancelInTheProgressDialogAbandonsTheJob) {
    bool clicked = false, frame_was_disabled = false;
    plat::set_print_dialog_responder([&](plat::PrintChoice& c) {
        c.printer = plat::kPrintToFileEntry;
        c.output_file = pdf.string();
        plat::post_to_message_thread([&] {
            frame_was_disabled = !plat::frame_enabled(rv::G().frame);
            if (plat::DialogHandle d = rv::print_progress_dialog()) {
                // Clicks control 2, the progress dialog's Cancel, while the page is being sent.
                plat::dlg_test_click(d, 2);
                clicked = true;
            }
        });
        return true;
    });
    print();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(frame_was_disabled);
    EXPECT_TRUE(frame_enabled());
    EXPECT_EQ(rv::print_progress_dialog(), nullptr);
    EXPECT_FALSE(fs::exists(pdf)) << "nothing is sent after Cancel";
    EXPECT_TRUE(box_log().take().empty());

    // The kept printer choice serves the next print.
    plat::set_print_dialog_responder([&](plat::PrintChoice& c) {
        // The dialog opens with the previous choice filled in; returning true without changes
        // prints to pdf again.
        EXPECT_EQ(c.printer, plat::kPrintToFileEntry);
        EXPECT_EQ(c.output_file, pdf.string());
        return true;
    });
    print();
    EXPECT_TRUE(fs::exists(pdf));
}

// ---------------------------------------------------------------------------
// Clipboard

TextLine line(int row, int first, const std::string& text, int empty = 0) {
    TextLine l;
    l.row = row;
    l.first_column = first;
    // One past the last column, so "Hello world" from column 1 covers columns 1 to 11.
    l.past_last_column = first + static_cast<int>(text.size());
    l.empty_record = empty;
    l.text = text;
    return l;
}

TEST_F(PrintClip, TextSelectionCopiesTheStoredLines) {
    {
        // The text lines belong to the draw state and are replaced under its lock.
        std::lock_guard<std::recursive_mutex> lock(ds->lock);
        // Row 2 has nothing stored; row 4 stands for an empty output record.
        ds->text_lines = {line(1, 1, "Hello world"), line(3, 3, "third line"), line(4, 1, " ", 1),
                          line(5, 2, "caf\xE9 \x80")};
    }
    struct Case {
        int ax, ay, mx, my;  // 0-based columns and rows
        const char* utf8;
    } cases[] = {
        {6, 0, 4, 2, "world\r\n  thi"},             // three rows, the middle one empty: two lines
        {4, 2, 6, 0, "world\r\n  thi"},             // corners the other way round
        {3, 0, 1, 0, "ell"},                        // one row, corners reversed
        {0, 2, 40, 3, "  third line\r\n"},          // an empty record gives an empty line
        {0, 1, 9, 1, ""},                           // a row without text: nothing
        {0, 2, 1, 2, "  "},                         // blanks up to the text, not beyond the selection
        {0, 4, 9, 4, " caf\xC3\xA9 \xE2\x82\xAC"},  // the code page's characters arrive as UTF-8
    };
    // Stored rows and columns are one higher than the 0-based selection, so stored row 1 is
    // selection row 0. For the first case: row 0 from column 6 gives "world", row 1 has no line
    // and adds nothing, and row 2 from column 0 to 4 gives two blanks before the text at stored
    // column 3, then "thi".
    for (const Case& c : cases) {
        int rc = 0;
        std::string got;
        on_ui([&] {
            // The selection is set directly on the message thread, without mouse or keys.
            ws->selection.text_marking = true;
            ws->selection.anchor_x = c.ax, ws->selection.anchor_y = c.ay;
            ws->selection.moving_x = c.mx, ws->selection.moving_y = c.my;
            rc = rv::copy_text_selection(*ws);
            got = plat::clipboard_text_utf8();
        });
        // copy_text_selection returns 1 even when the selection covers no text.
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(got, c.utf8) << c.ax << "," << c.ay << " " << c.mx << "," << c.my;
    }
}

TEST_F(PrintClip, BitmapSelectionReadsBackPixelExactWithThePalette) {
    plat::Snapshot image;
    std::string palette;
    on_ui([&] {
        ws->selection.graphics_marking = true;
        ws->selection.anchor_x = 700, ws->selection.anchor_y = 300;  // corners in any order
        ws->selection.moving_x = 90, ws->selection.moving_y = 80;
        rv::copy_bitmap_selection(*ws);
        image = plat::clipboard_image();
        palette = plat::clipboard_palette_bytes();
    });
    // Corners are inclusive: 700 - 90 + 1 = 611 wide and 300 - 80 + 1 = 221 high.
    ASSERT_EQ(image.width, 611);
    ASSERT_EQ(image.height, 221);
    // Each pixel must equal the surface pixel at (x + 90, y + 80) without its top byte.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_EQ(image.at(x, y), ds->pixels[(y + 80) * ds->stride + x + 90] & 0xFFFFFF) << x << "," << y;
    // Palette entries are 4 bytes each, red, green and blue first, one for each of colour_count
    // colours.
    ASSERT_EQ(palette.size(), static_cast<size_t>(ds->colour_count) * 4);
    for (int i = 0; i < ds->colour_count; ++i) {
        EXPECT_EQ(static_cast<uint8_t>(palette[i * 4]), ds->palette[i].red);
        EXPECT_EQ(static_cast<uint8_t>(palette[i * 4 + 1]), ds->palette[i].green);
        EXPECT_EQ(static_cast<uint8_t>(palette[i * 4 + 2]), ds->palette[i].blue);
    }
}

// ---------------------------------------------------------------------------
// Marks and marking

TEST_F(PrintClip, MarksDrawnTwiceAreGone) {
    const plat::Snapshot before = snapshot();
    int sx = 0, sy = 0;
    // Snapshots are of the client area, so surface points are offset by the scroll position.
    scroll(&sx, &sy);
    // Black background: the mark inverts what it covers.
    for (bool text : {false, true}) {
        // The graphics pass marks a frame from (20, 10) to (60, 40); the text pass marks cells
        // from column 1, row 0 to column 2, row 2.
        on_ui([&] {
            ws->selection.text_marking = text;
            ws->selection.graphics_marking = !text;
            ws->selection.anchor_x = text ? 1 : 20, ws->selection.anchor_y = text ? 0 : 10;
            ws->selection.moving_x = text ? 2 : 60, ws->selection.moving_y = text ? 2 : 40;
            text ? rv::mark_text_selection(*ws) : rv::mark_graphics_selection(*ws);
        });
        const plat::Snapshot marked = snapshot();
        ASSERT_EQ(marked.width, before.width);
        if (!text) {
            // The frame's edge is inverted, its inside left alone.
            EXPECT_EQ(marked.at(20 - sx, 10 - sy), ~before.at(20 - sx, 10 - sy) & 0xFFFFFF);
            EXPECT_EQ(marked.at(60 - sx, 40 - sy), ~before.at(60 - sx, 40 - sy) & 0xFFFFFF);
            EXPECT_EQ(marked.at(40 - sx, 25 - sy), before.at(40 - sx, 25 - sy));
        } else {
            // The cell size of the surface's text, used to pick a pixel on text row 1.
            rv::SurfaceFacts f = rv::surface_facts(ws->surface);
            // Inside the band on the middle row, over the full width.
            EXPECT_EQ(marked.at(before.width - 1, f.cell_h + 1), ~before.at(before.width - 1, f.cell_h + 1) & 0xFFFFFF);
            // Left of the start column on the start row: untouched.
            EXPECT_EQ(marked.at(0, 1), before.at(0, 1));
        }
        // Drawing the same mark again must restore every pixel, for both kinds of mark.
        on_ui([&] { text ? rv::mark_text_selection(*ws) : rv::mark_graphics_selection(*ws); });
        const plat::Snapshot again = snapshot();
        EXPECT_TRUE(again.pixels == before.pixels) << (text ? "text" : "graphics");
    }
}

// Which cells and pixels a mark inverts: every corner of it, the last cell
// of the last row included, and nothing beside it.
TEST_F(PrintClip, MarksCoverTheirCornersAndNothingBeside) {
    const rv::SurfaceFacts f = rv::surface_facts(ws->surface);
    const int cw = f.cell_w, ch = f.cell_h;
    // Black everywhere the marks go, so a mark shows as white.
    gfx_set_color_rgb(0);
    // The test asserts below that each point expected to invert starts black.
    gfx_rectangle(3, 0, 0, 200, 100);
    on_ui([&] {
        // With the scroll at (0, 0), snapshot coordinates equal surface coordinates.
        plat::child_set_scroll(ws->handle, kW, kH, 0, 0);
        ws->update_view();
    });
    int sx = 0, sy = 0;
    scroll(&sx, &sy);
    ASSERT_EQ(sx + sy, 0);
    // Guards against a zero cell height, which would put every cell point on row 0.
    ASSERT_GT(5 * ch, 0);
    struct Point {
        int x, y;
    };
    // A point in the middle of text cell (column, row).
    auto cell = [&](int column, int row) { return Point{column * cw + cw / 2, row * ch + ch / 2}; };
    struct Case {
        const char* name;
        bool text;
        int ax, ay, mx, my;  // anchor and moving corner
        std::vector<Point> inverted, untouched;
    };
    const Case cases[] = {
        {"text over three rows",
         true,
         3,
         1,
         2,
         3,
         {cell(3, 1), cell(0, 2), cell(0, 3), cell(2, 3)},
         {cell(2, 1), cell(3, 3), cell(0, 0), cell(0, 4)}},
        {"text over three rows, marked backwards",
         true,
         2,
         3,
         3,
         1,
         {cell(3, 1), cell(2, 3)},
         {cell(2, 1), cell(3, 3)}},
        {"text on one row", true, 2, 1, 4, 1, {cell(2, 1), cell(4, 1)}, {cell(1, 1), cell(5, 1), cell(3, 2)}},
        {"one text cell", true, 4, 2, 4, 2, {cell(4, 2)}, {cell(3, 2), cell(5, 2), cell(4, 1), cell(4, 3)}},
        {"graphics",
         false,
         20,
         10,
         60,
         40,
         {{20, 10}, {60, 40}, {60, 10}, {20, 40}, {40, 10}, {60, 25}},
         {{61, 41}, {19, 9}, {61, 40}, {60, 41}, {40, 25}, {21, 11}, {59, 39}}},
        {"graphics marked backwards", false, 60, 40, 20, 10, {{20, 10}, {60, 40}}, {{61, 41}, {19, 9}, {40, 25}}},
        {"one graphics pixel", false, 30, 30, 30, 30, {{30, 30}}, {{31, 30}, {30, 31}, {29, 30}, {30, 29}}},
    };
    // Text over three rows, anchor (3, 1) to (2, 3): row 1 from column 3 to the end, all of row 2,
    // and row 3 up to and including column 2; column 2 of row 1 and column 3 of row 3 stay
    // untouched. For graphics only the edges of the inclusive frame invert, so (21, 11) and (59,
    // 39) just inside and (61, 40) just outside stay untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Snapshot before = snapshot();
        auto mark = [&] {
            on_ui([&] {
                ws->selection.text_marking = c.text;
                ws->selection.graphics_marking = !c.text;
                ws->selection.anchor_x = c.ax, ws->selection.anchor_y = c.ay;
                ws->selection.moving_x = c.mx, ws->selection.moving_y = c.my;
                c.text ? rv::mark_text_selection(*ws) : rv::mark_graphics_selection(*ws);
            });
        };
        mark();
        const plat::Snapshot marked = snapshot();
        for (const Point& p : c.inverted) {
            // Each inverted point must start black, so that inversion shows as white.
            ASSERT_EQ(before.at(p.x, p.y), 0u) << p.x << "," << p.y;
            EXPECT_EQ(marked.at(p.x, p.y), 0xFFFFFFu) << "not inverted: " << p.x << "," << p.y;
        }
        for (const Point& p : c.untouched)
            EXPECT_EQ(marked.at(p.x, p.y), before.at(p.x, p.y)) << "inverted: " << p.x << "," << p.y;
        mark();  // drawn again: gone
        EXPECT_TRUE(snapshot().pixels == before.pixels);
    }
    // Leaves the window with neither marking flag set.
    on_ui([&] {
        ws->selection.text_marking = false;
        ws->selection.graphics_marking = false;
    });
}

TEST_F(PrintClip, MarkColourFollowsTheBackground) {
    // (background, text colour, what a black pixel under the mark becomes)
    struct Case {
        int32_t background, text;
        uint32_t black_becomes;
    } cases[] = {
        {0x000000, 0x00FFFF, 0xFFFFFF},  // black background: its colour, which inverts
        {0x0000FF, 0x00FF00, 0x00FFFF},  // red background (0x00BBGGRR): ~(red ^ black)
        {0xFFFFFF, 0xFF0000, 0xFFFF00},  // white background: the text colour (blue)
        {0xFFFFFF, 0xFFFFFF, 0xFFFFFF},  // white on white would not show: it inverts
    };
    // A black square under the mark. The mark frames (5, 5) to (30, 30), so (5, 5) lies on its
    // edge and (10, 10) inside stays black.
    gfx_set_color_rgb(0);
    gfx_rectangle(3, 0, 0, 40, 40);
    int sx = 0, sy = 0;
    on_ui([&] {
        plat::child_set_scroll(ws->handle, kW, kH, 0, 0);
        ws->update_view();
    });
    scroll(&sx, &sy);
    ASSERT_EQ(sx + sy, 0);
    for (const Case& c : cases) {
        // Background and text colours are set through the graphics calls before each mark.
        gfx_set_bk_color_rgb(c.background);
        gfx_set_text_color_rgb(c.text);
        on_ui([&] {
            ws->selection.graphics_marking = true;
            ws->selection.anchor_x = 5, ws->selection.anchor_y = 5;
            ws->selection.moving_x = 30, ws->selection.moving_y = 30;
            rv::mark_graphics_selection(*ws);
        });
        plat::Snapshot shot = snapshot();
        EXPECT_EQ(shot.at(5, 5), c.black_becomes) << std::hex << c.background << " " << c.text;
        EXPECT_EQ(shot.at(10, 10), 0u);
        // Drawn again to remove it before the next colour pair.
        on_ui([&] { rv::mark_graphics_selection(*ws); });
    }
}

TEST_F(PrintClip, MouseMarksGraphicsAndEnablesCopy) {
    // false starts graphics marking. The caption gets the Mark Graphics prefix, and Copy stays
    // gray until something is selected.
    on_ui([&] { rv::begin_marking(*ws, false); });
    EXPECT_EQ(plat::child_caption(ws->handle), "Mark Graphics - Sheet");
    EXPECT_FALSE(copy_enabled());
    int sx = 0, sy = 0;
    scroll(&sx, &sy);
    // A press, two moves and a release in client pixels; the selection records them plus the
    // scroll position.
    plat::child_post_mouse(ws->handle, plat::kMouseLeftDown, plat::kMouseKeyLeft, 10, 12);
    plat::child_post_mouse(ws->handle, plat::kMouseMove, plat::kMouseKeyLeft, 30, 20);
    plat::child_post_mouse(ws->handle, plat::kMouseMove, plat::kMouseKeyLeft, 50, 40);
    plat::child_post_mouse(ws->handle, plat::kMouseLeftUp, 0, 50, 40);
    settle();
    rv::SelectionState s;
    std::string caption;
    on_ui([&] {
        s = ws->selection;
        caption = plat::child_caption(ws->handle);
    });
    EXPECT_EQ(caption, "Select graphics in Sheet");
    // The test expects drag state 3 once the button is up.
    EXPECT_EQ(s.drag_state, 3);
    EXPECT_EQ(s.anchor_x, 10 + sx);
    EXPECT_EQ(s.anchor_y, 12 + sy);
    EXPECT_EQ(s.moving_x, 50 + sx);
    EXPECT_EQ(s.moving_y, 40 + sy);
    ASSERT_EQ(s.marks.size(), 1u) << "the old mark was taken away at each move";
    EXPECT_TRUE(copy_enabled());

    // Copy puts the marked pixels on the clipboard and ends the marking.
    on_ui([] { rv::run_predefined_command(1004); });
    plat::Snapshot image;
    on_ui([&] { image = plat::clipboard_image(); });
    // Inclusive corners: 50 - 10 + 1 = 41 wide by 40 - 12 + 1 = 29 high.
    EXPECT_EQ(image.width, 41);
    EXPECT_EQ(image.height, 29);
    EXPECT_EQ(plat::child_caption(ws->handle), "Sheet");
    EXPECT_FALSE(copy_enabled());
    on_ui([&] { s = ws->selection; });
    EXPECT_FALSE(s.marking());
    EXPECT_TRUE(s.marks.empty());
}

TEST_F(PrintClip, MouseMarksTextCellsAndScrollsAtTheEdge) {
    // true starts text marking, so positions become cell columns and rows.
    on_ui([&] { rv::begin_marking(*ws, true); });
    rv::SurfaceFacts f = rv::surface_facts(ws->surface);
    plat::Rect client;
    on_ui([&] {
        plat::child_set_scroll(ws->handle, kW, kH, 0, 0);
        ws->update_view();
        client = plat::child_client_rect(ws->handle);
    });
    ASSERT_LT(client.h, kH) << "the window shows part of its surface";
    // A press rounds to the nearest cell edge; moves truncate.
    plat::child_post_mouse(ws->handle, plat::kMouseLeftDown, plat::kMouseKeyLeft, f.cell_w + f.cell_w / 2 + 1, 1);
    // The press at 1.5 cells plus a pixel is past the middle of cell 1, so it rounds to edge 2.
    // The move one pixel short of 4 cells truncates to column 3, and cell_h + 1 truncates to row
    // 1.
    plat::child_post_mouse(ws->handle, plat::kMouseMove, plat::kMouseKeyLeft, 3 * f.cell_w + f.cell_w - 1,
                           f.cell_h + 1);
    settle();
    rv::SelectionState s;
    on_ui([&] { s = ws->selection; });
    EXPECT_EQ(s.anchor_x, 2);
    EXPECT_EQ(s.anchor_y, 0);
    EXPECT_EQ(s.moving_x, 3);
    EXPECT_EQ(s.moving_y, 1);
    EXPECT_EQ(plat::child_caption(ws->handle), "Select Text - Sheet");
    // Below the bottom edge: the window scrolls on while the pointer stays there.
    plat::child_post_mouse(ws->handle, plat::kMouseMove, plat::kMouseKeyLeft, 20, client.h + 30);
    int sx = 0, sy = 0;
    // Only one move is posted, so reaching three rows of scroll shows that the scrolling repeats
    // on its own.
    EXPECT_TRUE(wait_until([&] {
        scroll(&sx, &sy);
        return sy >= 3 * f.cell_h;
    }));
    plat::child_post_mouse(ws->handle, plat::kMouseLeftUp, 0, 20, client.h + 30);
    settle();
    on_ui([&] { s = ws->selection; });
    scroll(&sx, &sy);
    // After the release the moving row stays on the last visible row rather than where the pointer
    // was.
    EXPECT_EQ(s.drag_state, 3);
    EXPECT_EQ(s.moving_y, (client.h - 1 + sy) / f.cell_h) << "held at the edge";
    EXPECT_TRUE(copy_enabled());
}

TEST_F(PrintClip, KeysMoveAndShiftExtendsTheSelection) {
    on_ui([&] { rv::begin_marking(*ws, true); });
    // Each key is posted to the child and settled before the next.
    auto key = [&](int vk, int mods) {
        plat::child_post_key(ws->handle, vk, mods, "");
        settle();
    };
    auto state = [&] {
        rv::SelectionState s;
        on_ui([&] { s = ws->selection; });
        return s;
    };
    // Plain arrows move both corners together: two rights and a down put the point at (2, 1), with
    // a mark pending but none drawn.
    key(plat::kVkRight, 0);
    key(plat::kVkRight, 0);
    key(plat::kVkDown, 0);
    rv::SelectionState s = state();
    EXPECT_EQ(s.moving_x, 2);
    EXPECT_EQ(s.moving_y, 1);
    EXPECT_EQ(s.anchor_x, 2) << "without Shift the selection is a point";
    EXPECT_TRUE(s.mark_pending);
    EXPECT_FALSE(copy_enabled());

    // Shift is pressed alone first, then Shift+arrows: the anchor stays at (2, 1) and the moving
    // corner reaches (4, 2), drawing one mark.
    key(plat::kVkShift, plat::kModShift);
    key(plat::kVkRight, plat::kModShift);
    key(plat::kVkRight, plat::kModShift);
    key(plat::kVkDown, plat::kModShift);
    s = state();
    EXPECT_EQ(s.anchor_x, 2);
    EXPECT_EQ(s.anchor_y, 1);
    EXPECT_EQ(s.moving_x, 4);
    EXPECT_EQ(s.moving_y, 2);
    EXPECT_FALSE(s.mark_pending);
    ASSERT_EQ(s.marks.size(), 1u);
    EXPECT_TRUE(copy_enabled());
    EXPECT_EQ(ds->caret_hidden, 1) << "no caret while a mark shows";

    // End, Ctrl+End: the last column, then the last row too.
    rv::SurfaceFacts f = rv::surface_facts(ws->surface);
    // Ctrl+Shift+End moves to the last column and row and scrolls so that corner shows.
    key(plat::kVkEnd, plat::kModShift | plat::kModCtrl);
    s = state();
    EXPECT_EQ(s.moving_x, f.columns - 1);
    EXPECT_EQ(s.moving_y, f.rows - 1);
    int sx = 0, sy = 0;
    scroll(&sx, &sy);
    plat::Rect client;
    on_ui([&] { client = plat::child_client_rect(ws->handle); });
    EXPECT_GE(sy + client.h, f.rows * f.cell_h) << "scrolled to show the corner";

    // A move without Shift drops the mark and grays Copy.
    key(plat::kVkHome, plat::kModCtrl);
    // Ctrl+Home without Shift goes to (0, 0), drops the mark, shows the caret again and scrolls
    // back to the top.
    s = state();
    EXPECT_EQ(s.moving_x, 0);
    EXPECT_EQ(s.moving_y, 0);
    EXPECT_EQ(s.anchor_x, 0);
    EXPECT_TRUE(s.marks.empty());
    EXPECT_FALSE(copy_enabled());
    EXPECT_EQ(ds->caret_hidden, 0);
    scroll(&sx, &sy);
    EXPECT_EQ(sy, 0);
}

TEST_F(PrintClip, HeldKeysGoFasterUntilReleased) {
    // In graphics marking each step is counted in pixels.
    on_ui([&] { rv::begin_marking(*ws, false); });
    rv::SelectionState s;
    // Held Right, five presses of one repeat run (an auto-repeat release
    // between each two): 1 + 2 + 3 + 4 + 5 pixels; the real release ends
    // the run.
    plat::child_post_key_repeat(ws->handle, plat::kVkRight, 0, 5);
    settle();
    on_ui([&] { s = ws->selection; });
    // Five presses of one run give 1 + 2 + 3 + 4 + 5 = 15, and the release resets the counter to
    // 0.
    EXPECT_EQ(s.moving_x, 15);
    EXPECT_EQ(rv::selection_step_counter(), 0);
    // The next run starts at one pixel again.
    plat::child_post_key_repeat(ws->handle, plat::kVkRight, 0, 2);
    settle();
    on_ui([&] { s = ws->selection; });
    // A second run of two adds 1 + 2 = 3, so 15 + 3 = 18.
    EXPECT_EQ(s.moving_x, 18);
    on_ui([&] {
        // 200 Down steps with no release: the step counter stops at 127, and the moving row is
        // held at the last surface row, 469.
        for (int i = 0; i < 200; ++i) rv::select_key(*ws, plat::kVkDown, 0);
    });
    EXPECT_EQ(rv::selection_step_counter(), 127) << "the counter stops instead of turning negative";
    on_ui([&] { s = ws->selection; });
    EXPECT_EQ(s.moving_y, kH - 1);
}

// In the finished state the Select commands take their pause at once and
// stop nothing, so they run here as they do after the program's end.
class FinishedProgram : public PrintClip {
protected:
    void SetUp() override {
        PrintClip::SetUp();
        // Program state 2 is set on the message thread before the test runs; TearDown sets it back
        // to 0 before the base cleanup.
        on_ui([] { rv::G().program_state = 2; });
    }
    void TearDown() override {
        on_ui([] { rv::G().program_state = 0; });
        PrintClip::TearDown();
    }
};

TEST_F(FinishedProgram, SelectAllTakesTheWholeSurfaceAndCopyEndsIt) {
    // Command 1003 selects the whole surface; the moving corner ends at (769, 469).
    on_ui([] { rv::run_predefined_command(1003); });
    rv::SelectionState s;
    on_ui([&] { s = ws->selection; });
    EXPECT_TRUE(s.graphics_marking) << "a window without text is selected as graphics";
    EXPECT_EQ(plat::child_caption(ws->handle), "Select Graphics in Sheet");
    EXPECT_EQ(s.moving_x, kW - 1);
    EXPECT_EQ(s.moving_y, kH - 1);
    EXPECT_TRUE(copy_enabled());
    // Ctrl+Insert: Copy, then Resume ends the marking.
    plat::child_post_key(ws->handle, plat::kVkInsert, plat::kModCtrl, "");
    // Ctrl+Insert runs Copy: the clipboard gets the full 770 by 470 image and the marking ends.
    settle();
    plat::Snapshot image;
    on_ui([&] {
        image = plat::clipboard_image();
        s = ws->selection;
    });
    EXPECT_EQ(image.width, kW);
    EXPECT_EQ(image.height, kH);
    EXPECT_FALSE(s.marking());
    EXPECT_EQ(plat::child_caption(ws->handle), "Sheet");
    EXPECT_FALSE(copy_enabled());
}

TEST_F(FinishedProgram, EscEndsAMarkingMode) {
    {
        std::lock_guard<std::recursive_mutex> lock(ds->lock);
        // With one stored line, commands 1001 and 1003 start text marking and 1002 starts graphics
        // marking.
        ds->text_lines = {line(1, 1, "text")};
    }
    for (int id : {1001, 1002, 1003}) {
        on_ui([id] { rv::run_predefined_command(id); });
        rv::SelectionState s;
        on_ui([&] { s = ws->selection; });
        ASSERT_TRUE(s.marking()) << id;
        EXPECT_EQ(s.text_marking, id != 1002) << id;
        EXPECT_EQ(plat::child_caption(ws->handle), id == 1001   ? "Mark Text - Sheet"
                                                   : id == 1002 ? "Mark Graphics - Sheet"
                                                                : "Select Text - Sheet");
        // Esc must end the marking without a beep, so the beep count is compared before and after.
        const int beeps = plat::beep_count();
        plat::child_post_key(ws->handle, plat::kVkEscape, 0, "\x1b");
        settle();
        on_ui([&] { s = ws->selection; });
        EXPECT_FALSE(s.marking()) << id;
        EXPECT_TRUE(s.marks.empty()) << id;
        EXPECT_EQ(plat::child_caption(ws->handle), "Sheet");
        EXPECT_EQ(plat::beep_count(), beeps) << "the Esc that ended the marking goes no further";
    }
}

}  // namespace
