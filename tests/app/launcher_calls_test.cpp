// The launcher's routines against a runtime that writes down every call:
// start-up, layout, title screen, feedback sequences, the print chooser, the
// pages and the course's own settings and file names, each compared with the
// values the launcher is made to, call by call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/course_files.h"
#include "app/course_settings.h"
#include "app/korva.h"
#include <ravendel/runtime.h>
#include "tests/app/fake_runtime.h"

namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// PRINCIPAL's sleeps are written down; after the 200 ms that follows the
// layout, the first idle sleep leaves it.
void leave_after_layout(const int32_t& ms) {
    // Going through the recording sleep first puts this sleep in the log, so the check below sees
    // it as the newest entry.
    sleep_ms(ms);
    const Calls sleeps = fake::calls_starting("sleep_ms");
    // True when the sleep just written down is the first one after the 200 ms sleep. In the
    // start-up sequence, at the 200 ms call the sleeps end 100, 200, so the one before last is 100
    // and PRINCIPAL goes on. At the next call they end 200, 100, and the test leaves.
    bool laid_out = sleeps.size() >= 2 && sleeps[sleeps.size() - 2] == "sleep_ms 200";
    // The 10000-call bound ends a run that never reaches the 200 ms sleep. Throwing ProgramLeft
    // unwinds PRINCIPAL up to the catch in start().
    if (laid_out || fake::calls().size() > 10000) throw fake::ProgramLeft{"idle"};
}

// Each test in a fresh, empty course folder.
class Routines : public ::testing::Test {
protected:
    // Each test gets an empty log, the default script and its own folder. The routines use
    // relative names such as Logo.bmp, Aula_05.pps and korva.ini, so changing into the folder
    // makes every lookup see only the files the test writes.
    void SetUp() override {
        fake::reset();
        char tmpl[] = "/tmp/rv_korva_calls_XXXXXX";
        // mkdtemp fills in the six X in place, which is why the template is a writable array and
        // not a string literal.
        folder = mkdtemp(tmpl);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // Every PRINCIPAL run in this fixture stops through leave_after_layout instead of idling.
        korva::sleep_for = leave_after_layout;
        // SELETOR is a global that outlives each fixture, and UnknownRequestCodesDoNothing leaves
        // other values in it. run() expects 0 afterwards, so each test starts from 0.
        SELETOR = 0;
    }
    void TearDown() override {
        // Leaves the folder before removing it, so the process is no longer working inside the
        // tree being deleted.
        EXPECT_EQ(chdir("/"), 0);
        fs::remove_all(folder);
    }
    // The stream is a temporary, so the file is written and closed before the statement ends and
    // the routine that follows sees it whole.
    static void add_file(const std::string& name) { std::ofstream(name) << "slides"; }

    // PRINCIPAL up to its idle loop; the calls it made.
    Calls start() {
        try {
            // PRINCIPAL is left by ProgramLeft, thrown either by the sleep hook after the layout
            // or by exit_program on a refused screen. The catch swallows both, and the log up to
            // that point is the result.
            PRINCIPAL();
        } catch (const fake::ProgramLeft&) {
        }
        return fake::calls();
    }
    // One menu routine; the calls it made.
    Calls run(void (*routine)(int32_t&)) {
        // Only the log is cleared: answers one case sets in the script stay for the next case
        // unless it sets them again.
        fake::calls().clear();
        int32_t checked = 0;
        // Each menu routine takes the checked flag by reference. Every call through run() checks
        // that it was set to -1 and that SELETOR is still 0.
        routine(checked);
        EXPECT_EQ(checked, -1);
        EXPECT_EQ(SELETOR, 0);
        return fake::calls();
    }
    fs::path folder;
};

// -- start-up, layout and the title screen -------------------------------------

TEST_F(Routines, StartUpMakesTheTitleScreenCallByCall) {
    // The launcher reads these two styles back and derives from them the window_set_style values
    // in the expected list below. The trailing comments there name the bits it changes.
    fake::script().frame_style = 0x10070000;     // visible, system menu, sizing border, both boxes
    fake::script().graphics_style = 0x50CF0000;  // child, visible, caption, system menu, sizing border, boxes
    // Only the second option is found, so the chain tries tahoma, gets -1, and stops at times new
    // roman. The number after each option in the log is its length: t'tahoma'h30 has 12 characters
    // and t'times new roman'h37 has 21.
    fake::script().fonts = {{"t'times new roman'h37", 1}};
    Calls got = start();
    ASSERT_GE(got.size(), 3u);
    // The about text is checked only by its start and then removed, so the rest of the sequence
    // can be compared whole.
    EXPECT_EQ(got[2].rfind("about_set_text KORVA I", 0), 0u) << got[2];
    got.erase(got.begin() + 2);
    // With the default 1024 x 738 screen the frame goes to x (1024 - 770) / 2 = 127 and y (738 -
    // 470) / 2 - 10 = 124, then shrinks by 25 each way to 745 x 445 at the same place. Each
    // text_out ends with its byte count, 27 for the first title line with single-byte accents. The
    // titles are drawn twice: in colour 15, then in 505050 shifted by 2 pixels.
    const Calls expected = {
        "check_processor",
        "set_reentrancy_mode 0",
        "sleep_ms 50",
        "window_get_config",
        "sleep_ms 50",
        "window_set_config -1 -1 -1 -1 -1 -1 title '' 0 0",
        "sleep_ms 100",
        "gfx_set_bk_color_rgb 909090",
        "clear_screen 0",
        "menu_click 1",
        "window_get_size 80000000 3",
        "window_set_size 80000000 type 4 x 127 y 124 h 470 w 770",
        "menu_click 2",
        "window_set_style frame 10820000",     // sizing border and maximise box gone, thin border
        "window_set_style graphics 50830000",  // caption, system menu, sizing border gone, thin border
        "window_set_size 80000000 type 4 x 127 y 124 h 445 w 745",
        "sleep_ms 100",
        "fonts_initialize",
        "font_set t'tahoma'h30 12",
        "font_set t'times new roman'h37 21",
        "image_load Logo.bmp 8 290 170",
        "palette_remap_all 16 000000 800000 008000 808000 000080 800080 008080 C0C0C0 808080 FF0000 00FF00 FFFF00 "
        "0000FF FF00FF 00FFFF FFFFFF",
        "gfx_set_color 15",
        "gfx_move_to 175 40",
        "text_out 'M\xE9todos Num\xE9ricos Aplicados' 27",
        "gfx_move_to 170 80",
        "text_out '\xE0 Engenharia das Estruturas I' 29",
        "gfx_move_to 200 350",
        "text_out 'Din\xE2mica de Estruturas e' 24",
        "gfx_move_to 100 390",
        "text_out 'Controle Ativo de Ru\xED"
        "do e Vibra\xE7\xE3o I' 36",
        "gfx_set_color_rgb 505050",
        "gfx_move_to 177 42",
        "text_out 'M\xE9todos Num\xE9ricos Aplicados' 27",
        "gfx_move_to 172 82",
        "text_out '\xE0 Engenharia das Estruturas I' 29",
        "gfx_move_to 202 352",
        "text_out 'Din\xE2mica de Estruturas e' 24",
        "gfx_move_to 102 392",
        "text_out 'Controle Ativo de Ru\xED"
        "do e Vibra\xE7\xE3o I' 36",
        "sleep_ms 200",
        "sleep_ms 100",
    };
    // Any extra, missing or reordered call fails here.
    EXPECT_EQ(got, expected);
    // Start-up itself leaves SELETOR at 0.
    EXPECT_EQ(SELETOR, 0);
}

// The frame is centred on the full-screen client size and lifted by 10, with the halves kept and
// the result truncated toward zero. So 800 x 551 gives x 15 and y 40.5 - 10 = 30.5, truncated to
// 30, while 1024 x 471 gives -9.5, truncated to -9. When 770 x 470 does not fit, the frame goes to
// 10, 10 with the screen's width and 50 less than its height.
TEST_F(Routines, FramePlacementFirstAndAfterTheShrink) {
    // Full-screen client size; the frame's two placements (x, y, h, w).
    struct Case {
        int16_t max_w, max_h;
        int x, y, h, w;
    } cases[] = {
        {1024, 738, 127, 124, 470, 770},                                 // centred, lifted by 10
        {800, 551, 15, 30, 470, 770},                                    // 30.5 truncated
        {801, 551, 15, 30, 470, 770},                                    // x 15.5 truncated
        {770, 470, 0, -10, 470, 770},                                    // exactly the window: lifted above the top
        {1024, 471, 127, -9, 470, 770},                                  // -9.5 truncated toward zero, not -10
        {1024, 473, 127, -8, 470, 770},                                  // -8.5
        {1024, 480, 127, -5, 470, 770},  {1024, 489, 127, 0, 470, 770},  // -0.5 truncated toward zero is 0
        {1024, 490, 127, 0, 470, 770},   {1024, 491, 127, 0, 470, 770},  // 0.5
        {768, 738, 10, 10, 688, 768},    // 770 wider than the screen: the fallback layout
        {1024, 469, 10, 10, 419, 1024},  // 470 taller than the screen
        {769, 738, 10, 10, 688, 769},
    };
    // Each case needs a fresh log and script, since start() reads the whole log.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max_w << " x " << c.max_h);
        fake::reset();
        fake::script().screen_w = c.max_w;
        fake::script().screen_h = c.max_h;
        const Calls sizes = [&] {
            start();
            return fake::calls_starting("window_set_size");
        }();
        auto line = [](int x, int y, int h, int w) {
            return "window_set_size 80000000 type 4 x " + std::to_string(x) + " y " + std::to_string(y) + " h " +
                   std::to_string(h) + " w " + std::to_string(w);
        };
        // The second placement keeps x and y and takes 25 from both height and width. For the 768
        // x 738 fallback that gives 663 x 743.
        EXPECT_EQ(sizes, (Calls{line(c.x, c.y, c.h, c.w), line(c.x, c.y, c.h - 25, c.w - 25)}));
    }
}

TEST_F(Routines, RequestedSizesAreRaisedToTheMinimum) {
    struct Case {
        int32_t height, width;
        int32_t height_after, width_after;
        std::string first;
    } cases[] = {
        {300, 500, 450, 600, "window_set_size 80000000 type 4 x 212 y 134 h 450 w 600"},
        {449, 599, 450, 600, "window_set_size 80000000 type 4 x 212 y 134 h 450 w 600"},
        {450, 600, 450, 600, "window_set_size 80000000 type 4 x 212 y 134 h 450 w 600"},
        {451, 601, 451, 601, "window_set_size 80000000 type 4 x 211 y 133 h 451 w 601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width);
        // Only the log is cleared, so the script keeps SetUp's default 1024 x 738 screen for the
        // placement.
        fake::calls().clear();
        int32_t h = c.height, w = c.width;
        // CONFIGURA_JANELA raises the height to at least 450 and the width to at least 600 through
        // its references, then places the frame. For 450 x 600: x (1024 - 600) / 2 = 212, y (738 -
        // 450) / 2 - 10 = 134. For 451 x 601: 211.5 and 133.5, truncated to 211 and 133.
        CONFIGURA_JANELA(h, w);
        EXPECT_EQ(h, c.height_after);
        EXPECT_EQ(w, c.width_after);
        const Calls sizes = fake::calls_starting("window_set_size");
        // Two placements are made, as at start-up, and only the first is compared exactly.
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_EQ(sizes[0], c.first);
    }
}

TEST_F(Routines, FontChainStopsAtTheFirstFontFound) {
    const std::string tahoma = "font_set t'tahoma'h30 12", times = "font_set t'times new roman'h37 21",
                      courier = "font_set t'courier new'h28 17", arial = "font_set t'Arial'h35 11",
                      futura = "font_set t'cac futura casual'h30 23";
    struct Case {
        std::map<std::string, int16_t> fonts;  // found, with font_set's result
        Calls tried;
    } cases[] = {
        {{{"t'tahoma'h30", 1}, {"t'times new roman'h37", 2}}, {tahoma}},
        {{{"t'times new roman'h37", 3}, {"t'courier new'h28", 4}}, {tahoma, times}},
        {{{"t'courier new'h28", 4}, {"t'Arial'h35", 5}}, {tahoma, times, courier}},
        {{{"t'Arial'h35", 5}}, {tahoma, times, courier, arial}},
        {{{"t'cac futura casual'h30", 6}}, {tahoma, times, courier, arial, futura}},
        {{}, {tahoma, times, courier, arial, futura}},
        // Only -1 goes on to the next option.
        {{{"t'times new roman'h37", 0}}, {tahoma, times}},
        {{{"t'tahoma'h30", -2}}, {tahoma}},
    };
    // Each case runs PRINCIPAL anew with only the listed options found. The chain moves on only
    // when font_set answers -1, so 0 and -2 both stop it. With nothing found, all five options are
    // tried.
    for (const Case& c : cases) {
        fake::reset();
        fake::script().fonts = c.fonts;
        start();
        EXPECT_EQ(fake::calls_starting("font_set"), c.tried);
        // The title follows the chain whatever it found.
        EXPECT_EQ(fake::calls_starting("text_out").size(), 8u);
    }
}

TEST_F(Routines, NarrowScreensGetOnlyTheWarning) {
    struct Case {
        int16_t width;
        bool refused;
    } cases[] = {{640, true}, {641, false}, {0, true}};
    // A width of 640 or less is refused, so 640 and 0 get the warning box and exit_program, while
    // 641 passes on to the full title screen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        fake::reset();
        fake::script().screen_w = c.width;
        Calls got = start();
        const Calls refusal = {
            "message_box 000030|Aten\xE7\xE3o|Este software n\xE3o funciona adequadamente nesta "
            "resolu\xE7\xE3o!",
            "exit_program 0"};
        if (c.refused) {
            ASSERT_GE(got.size(), 2u);
            // exit_program throws ProgramLeft, so the box and the exit are the last two calls in
            // the log.
            EXPECT_EQ(Calls(got.end() - 2, got.end()), refusal);
            // A refused start stops before configuring the window or drawing any text.
            EXPECT_TRUE(fake::calls_starting("window_set_config").empty());
            EXPECT_TRUE(fake::calls_starting("text_out").empty());
        } else {
            EXPECT_TRUE(fake::calls_starting("message_box").empty());
            EXPECT_EQ(fake::calls_starting("text_out").size(), 8u);
        }
    }
}

// -- the dispatcher -------------------------------------------------------------

// The found-and-wait sequence: the found text, its erase, six blinks of
// "Espere...".
struct Feedback {
    std::string found;
    int length, x, y;
    int x1, y1, x2, y2;  // the found text's erase rectangle
    // show and gap are the milliseconds each text stays up and the pause after each erase. The
    // sixth blink of "Espere..." uses last_show and last_pause instead.
    int show, gap, last_show, last_pause;
};

// Builds the expected log for the found text. It is drawn in D0D0D0 and held, then erased with a
// rectangle in 909090, the background set at start-up. Six blinks of "Espere..." follow at 305,
// 300 with the same colour steps.
Calls feedback(const Feedback& f) {
    auto rect = [](int x1, int y1, int x2, int y2) {
        return "gfx_rectangle 3 " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
               std::to_string(y2);
    };
    auto sleep = [](int ms) { return "sleep_ms " + std::to_string(ms); };
    Calls c = {"gfx_set_color_rgb D0D0D0",
               "gfx_move_to " + std::to_string(f.x) + " " + std::to_string(f.y),
               "text_out '" + f.found + "' " + std::to_string(f.length),
               sleep(f.show),
               "gfx_set_color_rgb 909090",
               rect(f.x1, f.y1, f.x2, f.y2),
               sleep(f.gap)};
    // For kSummaryFound the sleeps add up to 500 + 500 + 5 × (500 + 500) + 2500 + 1000 = 9500 ms.
    // For kLessonFound they add up to 1500 + 500 + 5 × 2000 + 5000 + 2000 = 19000 ms.
    for (int cycle = 1; cycle <= 6; ++cycle) {
        Calls blink = {"gfx_set_color_rgb D0D0D0",
                       "gfx_move_to 305 300",
                       "text_out 'Espere...' 9",
                       sleep(cycle == 6 ? f.last_show : f.show),
                       "gfx_set_color_rgb 909090",
                       rect(270, 295, 450, 340),
                       sleep(cycle == 6 ? f.last_pause : f.gap)};
        c.insert(c.end(), blink.begin(), blink.end());
    }
    return c;
}

// Each length field is the text's byte count, 19 for the summary text with its single-byte accent.
// The erase rectangle starts 10 left of the text and 5 above it, e.g. 220, 300 becomes 210, 295.
const Feedback kSummaryFound{"Sum\xE1rio encontrado!", 19, 220, 300, 210, 295, 690, 340, 500, 500, 2500, 1000};
const Feedback kLessonFound{"Aula encontrada!", 16, 250, 300, 240, 295, 490, 340, 1500, 500, 5000, 2000};
// The print-chooser variants use the 500 ms timing for the lesson as well.
const Feedback kPrintSummaryFound{"   Encontrado!", 14, 250, 300, 240, 295, 490, 340, 500, 500, 2500, 1000};
const Feedback kPrintLessonFound{"Aula encontrada!", 16, 250, 300, 240, 295, 490, 340, 500, 500, 2500, 1000};

// Menus 1 to 3 are grayed before a lesson routine does anything and re-enabled as its last calls,
// on success and failure alike.
const Calls kGrayLessons = {"menu_set_flags 1 0 1", "menu_set_flags 2 0 1", "menu_set_flags 3 0 1"};
const Calls kEnableLessons = {"menu_set_flags 1 0 4", "menu_set_flags 2 0 4", "menu_set_flags 3 0 4"};

const std::string kSummaryMissing =
    "message_box 000030|Aten\xE7\xE3o|Aten\xE7\xE3o: O sum\xE1rio n\xE3o foi "
    "encontrado no diret\xF3rio deste curso!";
const std::string kLessonMissing =
    "message_box 000030|Aten\xE7\xE3o|Aten\xE7\xE3o: Esta aula n\xE3o foi encontrada "
    "no diret\xF3rio deste curso!";
const std::string kSummaryNoProgram =
    "message_box 000030|Aten\xE7\xE3o|Aten\xE7\xE3o: O sum\xE1rio est\xE1 no diret\xF3rio deste curso, mas este "
    "computador n\xE3o tem um programa que abra apresenta\xE7\xF5"
    "es!";
const std::string kLessonNoProgram =
    "message_box 000030|Aten\xE7\xE3o|Aten\xE7\xE3o: Esta aula est\xE1 no diret\xF3rio deste curso, mas este "
    "computador n\xE3o tem um programa que abra apresenta\xE7\xF5"
    "es!";

// Concatenates the expected pieces in the given order.
Calls join(std::initializer_list<Calls> parts) {
    Calls out;
    for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(Routines, LessonRequestsOpenAndShowTheirFeedback) {
    struct Case {
        void (*routine)(int32_t&);
        std::string file;
        Feedback found;
    } cases[] = {
        {INDICE, "Sum\xE1rio.pps", kSummaryFound}, {AULA01, "Aula_01.pps", kLessonFound},
        {AULA03, "Aula_03.pps", kLessonFound},     {AULA09, "Aula_09.pps", kLessonFound},
        {AULA10, "Aula_10.pps", kLessonFound},     {AULA12, "Aula_12.pps", kLessonFound},
        {AULA13, "Aula_13.pps", kLessonFound},     {AULA15, "Aula_15.pps", kLessonFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Set on every case because run() clears only the log.
        fake::script().open_result = 42;
        // Even in the empty folder a lesson routine opens its slide show by its canonical name.
        // Result 42 puts the found-and-wait sequence between the open and the re-enabling of the
        // menus.
        EXPECT_EQ(
            run(c.routine),
            join({kGrayLessons, {"shell_open frame open " + c.file + " - - 1"}, feedback(c.found), kEnableLessons}));
    }
}

TEST_F(Routines, FailedOpensWarnWithoutFeedback) {
    // 42 alone is success: the other results of the shell's open action.
    struct Case {
        void (*routine)(int32_t&);
        int32_t result;
        std::string file, box;
    } cases[] = {
        {INDICE, 2, "Sum\xE1rio.pps", kSummaryMissing},
        {AULA07, 2, "Aula_07.pps", kLessonMissing},
        {AULA07, 0, "Aula_07.pps", kLessonMissing},
        {AULA07, 33, "Aula_07.pps", kLessonMissing},
        {AULA07, 43, "Aula_07.pps", kLessonMissing},
        {INDICE, 31, "Sum\xE1rio.pps", kSummaryNoProgram},  // the file is there, no program for it
        {AULA14, 31, "Aula_14.pps", kLessonNoProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.result);
        fake::script().open_result = c.result;
        // A failed open shows a box and no feedback. Result 31 chooses the no-program text; every
        // other value tested, 43 included, chooses the missing-file text.
        EXPECT_EQ(run(c.routine),
                  join({kGrayLessons, {"shell_open frame open " + c.file + " - - 1", c.box}, kEnableLessons}));
    }
}

TEST_F(Routines, UnknownRequestCodesDoNothing) {
    for (int32_t code : {0, 16, -3, 100}) {
        fake::calls().clear();
        SELETOR = code;
        // DO_WHILE reads SELETOR; a code with no routine must leave the log empty.
        DO_WHILE();
        EXPECT_TRUE(fake::calls().empty()) << code;
    }
}

// -- the print chooser ----------------------------------------------------------

Calls chooser_reads() {
    // Dialog 102 is shown modally. Control 1015 is read first, then the fifteen controls 1000 to
    // 1014, whichever one is checked, and then the dialog is released.
    Calls c = {"dlg_init 102", "DLGMODAL", "dlg_get_logical 1015"};
    for (int id = 1000; id <= 1014; ++id) c.push_back("dlg_get_logical " + std::to_string(id));
    c.push_back("dlg_uninit");
    return c;
}

TEST_F(Routines, ChooserOpensTheChosenEditablePresentation) {
    struct Case {
        int32_t control;
        std::string file;
        Feedback found;
    } cases[] = {
        {1015, "Sum\xE1rio.ppt", kPrintSummaryFound},
        {1000, "Aula_01.ppt", kPrintLessonFound},
        {1011, "Aula_12.ppt", kPrintLessonFound},
        {1014, "Aula_15.ppt", kPrintLessonFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fake::script().checked_control = c.control;
        fake::script().open_result = 42;
        // Control 1015 chooses the summary and control 1000 + n - 1 chooses lesson n, so 1011
        // opens Aula_12.ppt. The chooser opens the editable .ppt with 5 as the last argument,
        // where the lesson routines open .pps with 1.
        EXPECT_EQ(run(IMPRIMIR), join({kGrayLessons,
                                       chooser_reads(),
                                       {"shell_open frame open " + c.file + " - - 5"},
                                       feedback(c.found),
                                       kEnableLessons}));
    }
}

TEST_F(Routines, ChooserLeftOrFailedOpensNothing) {
    for (int32_t button : {2, -1, 0}) {
        SCOPED_TRACE(button);
        fake::script().dialog_button = button;
        // Only the default button answer 1 goes on to open anything. 2, -1 and 0 leave just the
        // dialog reads between the menu changes.
        EXPECT_EQ(run(IMPRIMIR), join({kGrayLessons, chooser_reads(), kEnableLessons}));
    }
}

TEST_F(Routines, ChooserWarnsByTheChoice) {
    struct Case {
        int32_t control, result;
        std::string file, box;
    } cases[] = {
        {1015, 2, "Sum\xE1rio.ppt", kSummaryMissing},
        {1004, 2, "Aula_05.ppt", kLessonMissing},
        {1015, 31, "Sum\xE1rio.ppt", kSummaryNoProgram},
        {1004, 31, "Aula_05.ppt", kLessonNoProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fake::script().checked_control = c.control;
        fake::script().open_result = c.result;
        // After the chooser, failures give the same boxes as the lesson routines; control 1004 is
        // lesson 5.
        EXPECT_EQ(run(IMPRIMIR), join({kGrayLessons,
                                       chooser_reads(),
                                       {"shell_open frame open " + c.file + " - - 5", c.box},
                                       kEnableLessons}));
    }
}

// -- pages, searches, disclaimer, citation ------------------------------------------

TEST_F(Routines, PagesOpenWithMenuFourGrayed) {
    // The page routines gray only menu 4 and hand the address to xdg-open through
    // command_line_start.
    INITIALSETTINGS();  // no korva.ini here: the built-in addresses
    const std::string site = "https://www.korva-estruturas.example.org";
    struct Case {
        void (*routine)(int32_t&);
        std::string address;
    } cases[] = {
        {HOMEPAGE, site + "/curso1/"},
        {EMAIL, "mailto:orlando@korva-estruturas.example.org"},
        {CURR, site + "/curriculo/"},
        {VALDORO, site + "/programas/valdoro.html"},
        {QUENLID, site + "/programas/quenlid.html"},
        {MARBECK, site + "/programas/marbeck.html"},
        {ORVESSA, site + "/programas/orvessa.html"},
        {WIMBREL, site + "/programas/wimbrel.html"},
        {JUVETTA, site + "/programas/"},
        {KELMORA, site + "/programas/kelmora.html"},
        {UBRION, "https://tutoriais.example.net/ubrion/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(run(c.routine), (Calls{"menu_set_flags 4 0 1", "command_line_start xdg-open " + c.address + " 5",
                                         "menu_set_flags 4 0 4"}));
    }
}

TEST_F(Routines, SearchesAndDisclaimerWithMenuFourGrayed) {
    const std::string search = "https://scholar.google.com/scholar?";
    // Both searches go through shell_open on the frame, not xdg-open, with their query strings
    // passed as they stand, already percent-encoded.
    EXPECT_EQ(run(LINKS_P), (Calls{"menu_set_flags 4 0 1",
                                   "shell_open frame open " + search +
                                       "q=%22Din%C3%A2mica+de+Estruturas%22&hl=pt-BR&lr=&start=10&sa=N - - 1",
                                   "menu_set_flags 4 0 4"}));
    EXPECT_EQ(run(LINKS_E), (Calls{"menu_set_flags 4 0 1",
                                   "shell_open frame open " + search +
                                       "hl=pt-BR&lr=&q=%22Structural+Dynamics%22&btnG=Pesquisar&lr= - - 1",
                                   "menu_set_flags 4 0 4"}));
    // The disclaimer is a box, still between the graying and the re-enabling of menu 4.
    EXPECT_EQ(run(ADVERT), (Calls{"menu_set_flags 4 0 1",
                                  "message_box 000030|Aten\xE7\xE3o|    Estas aulas s\xE3o providas \"como s\xE3o\".\n"
                                  " Voc\xEA pode us\xE1-las, mas sem alter\xE1-las.\n"
                                  " Se voc\xEA tem alguma sugest\xE3o, mande- \n"
                                  " me por email que posso implement\xE1-la. \n"
                                  " \n"
                                  " Orlando",
                                  "menu_set_flags 4 0 4"}));
}

std::string reference(const std::string& home) {
    // The reference ends with the home page in angle brackets. This is how the settings test
    // follows a changed home page into the citation.
    return "dlg_set_text 1008 TAMARIN, O. V. M\xE9todos num\xE9ricos aplicados \xE0 engenharia das estruturas "
           "(2008-2009), Curso 1, Apresenta\xE7\xF5"
           "es em Powerpoint, online, dispon\xED"
           "vel em: <" +
           home + ">, data de acesso: dia/m\xEAs/ano.";
}

TEST_F(Routines, CitationFillsBothBoxesWithEveryMenuGrayed) {
    INITIALSETTINGS();
    // The citation grays all five menus around dialog 183, filling control 1007 with the example
    // sentence and control 1008 with the reference.
    const Calls expected = {"menu_set_flags 1 0 1",
                            "menu_set_flags 2 0 1",
                            "menu_set_flags 3 0 1",
                            "menu_set_flags 4 0 1",
                            "menu_set_flags 5 0 1",
                            "dlg_init 183",
                            "dlg_set_text 1007 ... e a discretiza\xE7\xE3o foi realizada com base em Tamarin (2009).",
                            reference("https://www.korva-estruturas.example.org/curso1/"),
                            "DLGMODAL",
                            "dlg_uninit",
                            "menu_set_flags 1 0 4",
                            "menu_set_flags 2 0 4",
                            "menu_set_flags 3 0 4",
                            "menu_set_flags 4 0 4",
                            "menu_set_flags 5 0 4"};
    EXPECT_EQ(run(CITE), expected);
    // Running it twice shows the texts are set afresh each time, since leftovers or appended text
    // would break the equality.
    EXPECT_EQ(run(CITE), expected);  // the same texts on a second opening
}

// -- the course's own addresses ---------------------------------------------------

// What INITIALSETTINGS writes on standard error.
std::string settle_settings() {
    // stderr is flushed before the swap so earlier output is not caught, and again after
    // INITIALSETTINGS so its buffered warnings reach the file before descriptor 2 is restored.
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    // The redirect works at the descriptor level, so writes made by any means to descriptor 2 land
    // in the temporary file.
    dup2(fileno(capture), 2);
    INITIALSETTINGS();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The file is read back from the start, byte by byte, so the UTF-8 warning texts come out
    // unchanged.
    std::rewind(capture);
    std::string out;
    for (int c; (c = std::fgetc(capture)) != EOF;) out += static_cast<char>(c);
    std::fclose(capture);
    return out;
}

// The address each page routine hands to the address handler, in the order
// home, email, curriculum, valdoro, quenlid, marbeck, orvessa, wimbrel,
// juvetta, kelmora, ubrion.
std::vector<std::string> opened_pages() {
    std::vector<std::string> out;
    for (auto routine :
         {HOMEPAGE, EMAIL, CURR, VALDORO, QUENLID, MARBECK, ORVESSA, WIMBREL, JUVETTA, KELMORA, UBRION}) {
        fake::calls().clear();
        int32_t checked = 0;
        routine(checked);
        // Each routine runs directly, without run()'s checks, and the address is cut from its one
        // command_line_start call.
        const Calls started = fake::calls_starting("command_line_start xdg-open ");
        std::string line = started.size() == 1 ? started[0] : "?";
        line = line.substr(std::string("command_line_start xdg-open ").size());
        // The address is the text before the last " 5", so an address that itself contains " 5"
        // stays whole.
        out.push_back(line.substr(0, line.rfind(" 5")));
    }
    return out;
}

// Listed in the order opened_pages returns: index 0 is the home page, 1 the e-mail and 10 ubrion.
const std::vector<std::string> kBuiltIn = {
    "https://www.korva-estruturas.example.org/curso1/",
    "mailto:orlando@korva-estruturas.example.org",
    "https://www.korva-estruturas.example.org/curriculo/",
    "https://www.korva-estruturas.example.org/programas/valdoro.html",
    "https://www.korva-estruturas.example.org/programas/quenlid.html",
    "https://www.korva-estruturas.example.org/programas/marbeck.html",
    "https://www.korva-estruturas.example.org/programas/orvessa.html",
    "https://www.korva-estruturas.example.org/programas/wimbrel.html",
    "https://www.korva-estruturas.example.org/programas/",
    "https://www.korva-estruturas.example.org/programas/kelmora.html",
    "https://tutoriais.example.net/ubrion/",
};

std::vector<std::string> built_in_but(std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> out = kBuiltIn;
    // Copies the built-in list and overwrites the given indices, so a case names only what its
    // file changes.
    for (const auto& [index, address] : changes) out[static_cast<size_t>(index)] = address;
    return out;
}

TEST_F(Routines, CourseSettingsReplaceTheAddressesTheyName) {
    // The prefix has 18 bytes, so the value is exactly 2000 bytes, the largest accepted; one more
    // byte is refused.
    const std::string x2000 = "https://a.example/" + std::string(2000 - 18, 'x');
    struct Case {
        const char* name;
        std::string file;  // "-": no file
        std::vector<std::string> pages;
        std::string warnings;
    } cases[] = {
        {"no file", "-", kBuiltIn, ""},
        {"every key",
         "home = https://u.example.br/curso/\nemail = prof@u.example.br\ncurriculum = http://cv.example.br/p/1\n"
         "valdoro = https://u.example.br/v\nquenlid = https://u.example.br/q\nmarbeck = https://u.example.br/m\n"
         "orvessa = https://u.example.br/o\nwimbrel = https://u.example.br/w\njuvetta = https://u.example.br/\n"
         "kelmora = https://u.example.br/k\nubrion = https://t.example.net/u\n",
         {"https://u.example.br/curso/", "mailto:prof@u.example.br", "http://cv.example.br/p/1",
          "https://u.example.br/v", "https://u.example.br/q", "https://u.example.br/m", "https://u.example.br/o",
          "https://u.example.br/w", "https://u.example.br/", "https://u.example.br/k", "https://t.example.net/u"},
         ""},
        {"keys in any case, blanks, comments",
         "# the course's pages\n\n  HOME\t=\thttps://u.example.br/  \n# email = x@y.z\nUbrion=HTTPS://T.example/\n",
         built_in_but({{0, "https://u.example.br/"}, {10, "HTTPS://T.example/"}}), ""},
        {"byte-order mark and CRLF lines", "\xEF\xBB\xBFhome = https://u.example.br/\r\nemail = a@b.br\r\n",
         built_in_but({{0, "https://u.example.br/"}, {1, "mailto:a@b.br"}}), ""},
        {"a file: address", "home = https://u.example.br/\nkelmora = file:///etc/passwd\n",
         built_in_but({{0, "https://u.example.br/"}}),
         "korva.ini, linha 2: \"kelmora\" aceita s\xC3\xB3 um endere\xC3\xA7o http:// ou https://; linha ignorada\n"},
        {"other schemes and no host", "home = javascript:alert(1)\nhome = ftp://u.example.br/\nhome = https://\n",
         kBuiltIn,
         "korva.ini, linha 1: \"home\" aceita s\xC3\xB3 um endere\xC3\xA7o http:// ou https://; linha ignorada\n"
         "korva.ini, linha 2: \"home\" aceita s\xC3\xB3 um endere\xC3\xA7o http:// ou https://; linha ignorada\n"
         "korva.ini, linha 3: \"home\" aceita s\xC3\xB3 um endere\xC3\xA7o http:// ou https://; linha ignorada\n"},
        {"control characters",
         "home = https://u.example.br/\x01x\nvaldoro = https://u.example.br/\x7F\n"
         "quenlid = https://u.example.br/\xC2\x85\n",
         kBuiltIn,
         "korva.ini, linha 1: o valor cont\xC3\xA9m um caractere de controle; linha ignorada\n"
         "korva.ini, linha 2: o valor cont\xC3\xA9m um caractere de controle; linha ignorada\n"
         "korva.ini, linha 3: o valor cont\xC3\xA9m um caractere de controle; linha ignorada\n"},
        {"blanks inside the address", "home = https://u.example.br/a b\nemail = a@b.br # o professor\n", kBuiltIn,
         "korva.ini, linha 1: o endere\xC3\xA7o cont\xC3\xA9m espa\xC3\xA7os (um coment\xC3\xA1rio come\xC3\xA7"
         "a s\xC3\xB3 "
         "no in\xC3\xAD"
         "cio da linha); linha ignorada\n"
         "korva.ini, linha 2: o endere\xC3\xA7o cont\xC3\xA9m espa\xC3\xA7os (um coment\xC3\xA1rio come\xC3\xA7"
         "a s\xC3\xB3 "
         "no in\xC3\xAD"
         "cio da linha); linha ignorada\n"},
        {"an unknown key", "homepage = https://u.example.br/\n", kBuiltIn,
         "korva.ini, linha 1: chave desconhecida \"homepage\"; linha ignorada\n"},
        {"a line without =", "\nhome https://u.example.br/\n", kBuiltIn,
         "korva.ini, linha 2: falta o sinal \"=\" entre a chave e o endere\xC3\xA7o; linha ignorada\n"},
        {"an empty value", "home =\n", kBuiltIn, "korva.ini, linha 1: o valor est\xC3\xA1 vazio; linha ignorada\n"},
        {"2000 bytes are taken", "home = " + x2000 + "\n", built_in_but({{0, x2000}}), ""},
        {"2001 bytes are too long", "home = " + x2000 + "y\n", kBuiltIn,
         "korva.ini, linha 1: o valor passa de 2000 bytes; linha ignorada\n"},
        {"e-mail forms", "email = mailto:prof@u.example.br\nemail = prof\nemail = a@b@c\nemail = a,b@c.br\n", kBuiltIn,
         "korva.ini, linha 1: escreva o endere\xC3\xA7o de e-mail sem \"mailto:\"; linha ignorada\n"
         "korva.ini, linha 2: \"email\" aceita s\xC3\xB3 um endere\xC3\xA7o de e-mail simples "
         "(nome@dom\xC3\xADnio); linha ignorada\n"
         "korva.ini, linha 3: \"email\" aceita s\xC3\xB3 um endere\xC3\xA7o de e-mail simples "
         "(nome@dom\xC3\xADnio); linha ignorada\n"
         "korva.ini, linha 4: \"email\" aceita s\xC3\xB3 um endere\xC3\xA7o de e-mail simples "
         "(nome@dom\xC3\xADnio); linha ignorada\n"},
        {"Latin letters in UTF-8 become single bytes", "home = https://u.example.br/a\xC3\xA7\xC3\xA3o/\n",
         built_in_but({{0, "https://u.example.br/a\xE7\xE3o/"}}), ""},
        {"characters beyond Latin-1", "home = https://u.example.br/\xE2\x82\xAC\nhome = https://u.example.br/\xE7\n",
         kBuiltIn,
         "korva.ini, linha 1: o valor n\xC3\xA3o \xC3\xA9 texto UTF-8 de caracteres latinos; linha ignorada\n"
         "korva.ini, linha 2: o valor n\xC3\xA3o \xC3\xA9 texto UTF-8 de caracteres latinos; linha ignorada\n"},
    };
    // A refused line leaves its address as built in. Cases after the one that changes home still
    // expect the built-in list, so INITIALSETTINGS starts from the built-in addresses each time. A
    // bare e-mail gets mailto: put in front, and UTF-8 Latin letters are stored as single bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first because all cases share one folder.
        fs::remove("korva.ini");
        // Binary mode keeps the byte-order mark and the CRLF endings byte for byte.
        if (c.file != "-") std::ofstream("korva.ini", std::ios::binary) << c.file;
        // Warnings are written in UTF-8 and give line numbers counted from 1, blank lines
        // included: the second line of "\nhome ..." is linha 2.
        EXPECT_EQ(settle_settings(), c.warnings);
        EXPECT_EQ(opened_pages(), c.pages);
        // The citation's reference names the home page.
        fake::calls().clear();
        int32_t checked = 0;
        CITE(checked);
        // The home page as this case expects it, built in or replaced.
        const std::string home = c.pages[0];
        const Calls set = fake::calls_starting("dlg_set_text 1008");
        ASSERT_EQ(set.size(), 1u);
        // A field holds 1000 characters: a very long home page cuts the reference.
        EXPECT_EQ(set[0], reference(home).substr(0, std::string("dlg_set_text 1008 ").size() + 1000));
    }
}

// -- names as copied from other systems -------------------------------------------------

TEST_F(Routines, FilesAreFoundWhateverTheCaseOfTheirNames) {
    struct Case {
        const char* name;
        std::vector<std::string> on_disk;
        void (*routine)(int32_t&);
        int32_t choice;      // print chooser control, for IMPRIMIR
        std::string opened;  // as handed to the desktop
    } cases[] = {
        {"upper case lesson", {"AULA_05.PPS"}, AULA05, 0, "AULA_05.PPS"},
        {"mixed case lesson", {"aula_11.Pps"}, AULA11, 0, "aula_11.Pps"},
        {"exact name beside case variants", {"AULA_02.PPS", "Aula_02.pps", "aula_02.pps"}, AULA02, 0, "Aula_02.pps"},
        {"variants: first in byte order", {"aula_04.pps", "AULA_04.PPS", "Aula_04.PPS"}, AULA04, 0, "AULA_04.PPS"},
        {"summary in single-byte upper case", {"SUM\xC1RIO.PPS"}, INDICE, 0, "SUM\xC1RIO.PPS"},
        {"summary in UTF-8 upper case", {"SUM\xC3\x81RIO.PPS"}, INDICE, 0, "SUM\xC1RIO.PPS"},
        {"summary in UTF-8 lower case", {"sum\xC3\xA1rio.pps"}, INDICE, 0, "sum\xE1rio.pps"},
        {"editable lesson", {"AULA_12.PPT"}, IMPRIMIR, 1011, "AULA_12.PPT"},
        {"editable summary", {"SUM\xC3\x81RIO.PPT"}, IMPRIMIR, 1015, "SUM\xC1RIO.PPT"},
        {"another lesson's file is not taken", {"AULA_06.PPS"}, AULA05, 0, "Aula_05.pps"},
        {"a folder of that name is not taken", {}, AULA08, 0, "Aula_08.pps"},
    };
    // The lookup ignores case. An exact name wins; otherwise the first variant in byte order, so
    // AULA_04.PPS comes before Aula_04.PPS because 'U' sorts below 'u'. UTF-8 names are handed
    // over with each accented letter as one byte. When nothing matches, the canonical name is
    // passed on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case because all cases share it.
        for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        for (const std::string& f : c.on_disk) add_file(f);
        // Only the AULA08 case adds a directory with the lesson's upper-case name, which the
        // lookup must skip.
        if (c.routine == AULA08) fs::create_directory("AULA_08.PPS");
        // Read only by the print chooser, so it matters only for IMPRIMIR cases.
        fake::script().checked_control = c.choice;
        run(c.routine);
        const Calls opened = fake::calls_starting("shell_open ");
        ASSERT_EQ(opened.size(), 1u);
        const std::string file = opened[0].substr(std::string("shell_open frame open ").size());
        // The name sits between the shell_open prefix and the first " - - ".
        EXPECT_EQ(file.substr(0, file.find(" - - ")), c.opened);
    }
}

TEST_F(Routines, LogoIsFoundWhateverTheCaseOfItsName) {
    struct Case {
        std::vector<std::string> on_disk;
        std::string loaded;
    } cases[] = {
        {{}, "image_load Logo.bmp 8 290 170"},
        {{"Logo.bmp", "LOGO.BMP"}, "image_load Logo.bmp 8 290 170"},
        {{"LOGO.BMP"}, "image_load LOGO.BMP 8 290 170"},
        {{"logo.bmp", "LOGO.BMP"}, "image_load LOGO.BMP 8 290 170"},
    };
    for (const Case& c : cases) {
        for (auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        for (const std::string& f : c.on_disk) add_file(f);
        fake::calls().clear();
        int32_t x = 290, y = 170;
        // LOAD_BMP takes the name padded with blanks to 12 characters and the position by
        // reference, and the blanks do not reach image_load. With no file the given name is
        // passed, and an exact Logo.bmp wins. Otherwise the first variant in byte order is loaded,
        // so LOGO.BMP beats logo.bmp.
        LOAD_BMP("Logo.bmp    ", 12, x, y);
        EXPECT_EQ(fake::calls_starting("image_load"), Calls{c.loaded});
    }
}

}  // namespace
