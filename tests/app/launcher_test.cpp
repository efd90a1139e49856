// The launcher's menus, routines, dispatcher and title screen, driven as a
// student drives them.
#include <chrono>
#include <cstring>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/dialog/resources.h"
#include "runtime/dialog/template.h"
#include "runtime/window/globals.h"
#include "tests/app/launcher_fixture.h"

namespace launcher_test {
namespace {

namespace fs = std::filesystem;

// Windows-1252 texts as the launcher passes them.
const std::string kSumario = "Sum\xE1rio";
// Used as the caption of every warning box and as the first word of each missing-file text, so it
// is compared byte for byte with what answer_box recorded.
const std::string kAtencao = "Aten\xE7\xE3o";

// kGrey is the title screen's background and the colour an erased feedback rectangle must return
// to. kFeedbackText is the colour in which feedback text pixels are counted. Both are compared
// with Snapshot::at values as they are.
constexpr uint32_t kGrey = 0x909090, kFeedbackText = 0xD0D0D0;

// Menus 1 to 5 grayed while a lesson request runs, and while a page opens.
const std::vector<bool> kLessonMenusGrayed = {true, true, true, false, false};
// Only menu 4 is grayed: the state seen while an item of menu 4 (a page, a search, the disclaimer)
// runs.
const std::vector<bool> kMenuFourGrayed = {false, false, false, true, false};

// Each test starts from a cleared record, a desktop whose logs are forgotten, and a course folder
// holding only the two files main() made. A presentation added by one test therefore can never
// satisfy another.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first, so sleeps, boxes and desktop calls left by start-up or an earlier test
        // are not counted here.
        record().clear();
        desktop().forget();
        // Everything but Logo.bmp and korva.ini goes, including folders, because add_file in
        // earlier tests may have left presentations of any name.
        for (auto& e : fs::directory_iterator(course()))
            if (e.path().filename() != "Logo.bmp" && e.path().filename() != "korva.ini") fs::remove_all(e.path());
        // Taken after the cleanup through screen(), which runs pending repaints first. Comparisons
        // therefore start from what is shown now, which earlier tests may have drawn over, not
        // from title_screen().
        before = screen();
    }
    // Runs after every test, on the test thread. By then choose() has returned, so the request it
    // started has finished.
    void TearDown() override {
        // Every request leaves all five menus enabled and nothing pending.
        EXPECT_EQ(menu_states(), std::vector<bool>(5, false));
        EXPECT_EQ(SELETOR, 0);
    }
    // Every presentation a test needs is made here under the exact byte name given. Case and
    // encoding of names are therefore the test's choice.
    static void add_file(const std::string& name) { rvtest::FakeDesktop::write(course() / name, "slides"); }
    // Copied under the lock, so the caller compares a vector that the message thread can no longer
    // append to.
    std::vector<DesktopCall> desktop_calls() {
        std::lock_guard<std::mutex> l(record().lock);
        return record().desktop_calls;
    }
    // Only the durations, in the order the message thread slept.
    std::vector<int32_t> sleeps() {
        std::lock_guard<std::mutex> l(record().lock);
        std::vector<int32_t> out;
        for (auto& s : record().sleeps) out.push_back(s.ms);
        return out;
    }
    rv::plat::Snapshot before;
};

// -- the menu bar ------------------------------------------------------------

TEST_F(Launcher, MenuBarHoldsEveryItemInOrder) {
    struct Row {
        int menu, index;
        std::string label;  // empty for a separator
    };
    // Index 0 is each popup's own title. '&' marks the mnemonic letter, and the texts are
    // single-byte Windows-1252 as the menu holds them.
    const Row rows[] = {
        {1, 0, "&Aulas"},
        {1, 1, "&" + kSumario},
        {1, 2, "Aula 0&1"},
        {1, 3, "Aula 0&2"},
        {1, 4, "Aula 0&3"},
        {1, 5, "Aula 0&4"},
        {1, 6, "Aula 0&5"},
        {1, 7, "Aula 0&6"},
        {1, 8, "Aula 0&7"},
        {1, 9, "Aula 0&8"},
        {1, 10, "Aula 0&9"},
        {1, 11, "Aula 1&0"},
        {1, 12, "A&ula 11"},
        {1, 13, "Au&la 12"},
        {2, 0, "&Complemento"},
        {2, 1, "Aula 1&3"},
        {2, 2, "Aula 1&4"},
        {2, 3, "Aula 1&5"},
        {3, 0, "I&mprimir"},
        {3, 1, "&Escolher a Aula"},
        {4, 0,
         "&Informa\xE7\xF5"
         "es"},
        {4, 1, "&Home Page"},
        {4, 2, ""},
        {4, 3, "&Enviar Email"},
        {4, 4, ""},
        {4, 5, "&Sobre"},
        {4, 6, "&Advert\xEAncia"},
        {4, 7, "&Curriculum"},
        {4, 8, ""},
        {4, 9, "Links em &Portugu\xEAs"},
        {4, 10, "Links in E&nglish"},
        {4, 11, ""},
        {4, 12, "Link \"&Valdoro\""},
        {4, 13, "Link \"&Quenlid\""},
        {4, 14, "Link \"&Marbeck\""},
        {4, 15, "Link \"&Orvessa\""},
        {4, 16, "Link \"&Wimbrel\""},
        {4, 17, "Link \"&Juvetta\""},
        {4, 18, "Link \"&Kelmora\""},
        {4, 19, "Link \"&Ubrion\""},
        {4, 20, ""},
        {4, 21, "Como Citar Este &Trabalho"},
        {4, 22, ""},
        {5, 0, "&Sair"},
        {5, 1, "&Sair"},
    };
    // Item counts per popup, separators included: menu 1 holds the summary and lessons 1 to 12
    // (13), and menu 4 holds items 1 to 22.
    const int counts[] = {13, 3, 1, 22, 1};
    // Each row is read through item(), which runs on the message thread and maps index 1 to
    // position 0 of the popup.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "menu " << r.menu << " item " << r.index);
        rv::plat::MenuItem it = item(r.menu, r.index);
        // An entry is a separator exactly when the table gives no label.
        EXPECT_EQ(it.separator, r.label.empty());
        if (!r.label.empty()) {
            EXPECT_EQ(it.text, r.label);
        }
        // While no request runs, no item is grayed.
        EXPECT_FALSE(it.grayed);
    }
    // The counts are read on the message thread, where the menu bar lives.
    rv::plat::call_on_message_thread([&] {
        EXPECT_EQ(rv::plat::menu_count(rv::G().menu_bar), 5);
        for (int m = 0; m < 5; ++m) {
            rv::plat::MenuItem entry;
            rv::plat::menu_get(rv::G().menu_bar, m, entry);
            EXPECT_EQ(rv::plat::menu_count(entry.popup), counts[m]) << "menu " << m + 1;
        }
    });
}

// Titles and separators still carry ids that choose() sends as commands; the dispatcher must
// ignore them.
TEST_F(Launcher, TitlesAndSeparatorsDoNothing) {
    // Menu 1's title, the two separators at 4/2 and 4/22, and menu 5's title. Choosing "&Sair" as
    // a title does not quit; if it did, the test run itself would end here.
    for (auto [menu, index] : {std::pair{1, 0}, {4, 2}, {4, 22}, {5, 0}}) choose(menu, index);
    EXPECT_TRUE(sleeps().empty());
    EXPECT_TRUE(record().boxes.empty());
    // open.log and cmd.log are the fake desktop's logs of the two kinds of call; neither may exist
    // afterwards.
    EXPECT_FALSE(desktop().has("open.log"));
    EXPECT_FALSE(desktop().has("cmd.log"));
}

// -- lesson requests ---------------------------------------------------------

TEST_F(Launcher, EveryLessonItemOpensItsPresentation) {
    struct Row {
        int menu, index;
        std::string file;
    };
    // The summary comes first, at menu 1 item 1.
    std::vector<Row> rows = {{1, 1, kSumario + ".pps"}};
    // Lessons 1 to 12 sit in menu 1 after the summary, and 13 to 15 in menu 2. For example, n = 12
    // gives menu 1 item 13, and n = 13 gives menu 2 item 1.
    for (int n = 1; n <= 15; ++n) {
        char name[16];
        // %02d pads the number, so lesson 5 is "Aula_05.pps", not "Aula_5.pps".
        std::snprintf(name, sizeof name, "Aula_%02d.pps", n);
        rows.push_back(n <= 12 ? Row{1, n + 1, name} : Row{2, n - 12, name});
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        // Files pile up across rows, since SetUp ran once; each lesson's file exists by the time
        // it is chosen.
        add_file(r.file);
        // Cleared after add_file, so only this request's sleeps and calls are seen.
        record().clear();
        choose(r.menu, r.index);
        // take() returns and empties the log, so each row sees just its own line.
        EXPECT_EQ(desktop().take("open.log"), (course() / r.file).string() + "\n");
        // Asked of the desktop with show mode 1 (show normal).
        EXPECT_EQ(desktop_calls(), (std::vector<DesktopCall>{{"open", r.file, 1, kLessonMenusGrayed}}));
        // Fourteen sleeps: six draw/erase pairs and two closing steps, as
        // FeedbackTimesFollowTheTable spells out.
        EXPECT_EQ(sleeps().size(), 14u);
        // Held while walking the sleeps; the message thread appends to the same vector.
        std::lock_guard<std::mutex> l(record().lock);
        for (const SleepStep& s : record().sleeps)
            EXPECT_EQ(s.menu_grayed, (std::vector<bool>{true, true, true, false, false}));
        EXPECT_EQ(SELETOR, 0);
        EXPECT_TRUE(record().boxes.empty());
    }
}

// Summary: twelve 500 ms sleeps, then 2500 and 1000, for 9500 ms in all. Lesson 3 from the lesson
// menu: six 1500/500 pairs, then 5000 and 2000, for 19000 ms.
TEST_F(Launcher, FeedbackTimesFollowTheTable) {
    add_file(kSumario + ".pps");
    // Both files are made before the first request; the record is cleared between the two.
    add_file("Aula_03.pps");
    choose(1, 1);
    EXPECT_EQ(sleeps(), (std::vector<int32_t>{500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 2500, 1000}));
    record().clear();
    // Item 4 of menu 1 is lesson 3 (item n + 1).
    choose(1, 4);
    EXPECT_EQ(sleeps(),
              (std::vector<int32_t>{1500, 500, 1500, 500, 1500, 500, 1500, 500, 1500, 500, 1500, 500, 5000, 2000}));
}

// Inclusive on all four edges: {210, 295, 690, 340} covers 481 by 46 pixels.
struct Box {
    int x1, y1, x2, y2;
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Pixels of `colour` inside `box`; `outside` tells whether anything changed
// against `before` outside `allowed` (the title's own smoothed edges may
// hold any grey, so only changes count).
int count_colour(const rv::plat::Snapshot& shot, uint32_t colour, const Box& box, const rv::plat::Snapshot& before,
                 const Box& allowed, bool* outside) {
    // Walks the whole of shot and reads before at the same points, so before must be at least as
    // large. Any change outside allowed raises the flag, whatever its colour.
    int n = 0;
    *outside = false;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            if (shot.at(x, y) == colour && box.holds(x, y)) ++n;
            if (!allowed.holds(x, y) && shot.at(x, y) != before.at(x, y)) *outside = true;
        }
    return n;
}

// Reads only inside box, without clipping, so box must lie within shot. Returns false at the first
// pixel of another colour.
bool all_colour(const rv::plat::Snapshot& shot, uint32_t colour, const Box& box) {
    for (int y = box.y1; y <= box.y2; ++y)
        for (int x = box.x1; x <= box.x2; ++x)
            if (shot.at(x, y) != colour) return false;
    return true;
}

// Each sleep step holds a picture taken during that sleep, so the text can be checked while it
// stands and after it is erased.
TEST_F(Launcher, FeedbackDrawsAndErasesInItsRectangles) {
    struct Case {
        int menu, index;
        std::string file;
        Box found;
    } cases[] = {
        {1, 1, kSumario + ".pps", {210, 295, 690, 340}},
        {1, 8, "Aula_07.pps", {240, 295, 490, 340}},
    };
    // The waiting text's rectangle lies inside both cases' found rectangles: its x range 270 to
    // 450 is within 240 to 490 and 210 to 690.
    const Box wait{270, 295, 450, 340};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        add_file(c.file);
        record().clear();
        // Taken after the clear and before the request, so later pictures are judged against
        // exactly this screen.
        rv::plat::Snapshot start = screen();
        choose(c.menu, c.index);
        std::lock_guard<std::mutex> l(record().lock);
        auto& steps = record().sleeps;
        ASSERT_EQ(steps.size(), 14u);
        bool outside = false;
        // Step 0 is the first sleep, with the found text up: over 100 text-coloured pixels inside
        // found, and no change anywhere outside it.
        EXPECT_GT(count_colour(steps[0].screen, kFeedbackText, c.found, start, c.found, &outside), 100);
        EXPECT_FALSE(outside);
        // Step 1: the whole found rectangle is grey again.
        EXPECT_TRUE(all_colour(steps[1].screen, kGrey, c.found));
        // Steps 2 to 13 come in pairs: even steps show the waiting text, odd steps erase it. i = 2
        // is cycle 1 and i = 12 is cycle 6. The allowed box stays found, which contains wait.
        for (size_t i = 2; i < 14; i += 2) {
            EXPECT_GT(count_colour(steps[i].screen, kFeedbackText, wait, start, c.found, &outside), 50)
                << "cycle " << i / 2;
            EXPECT_FALSE(outside);
            EXPECT_TRUE(all_colour(steps[i + 1].screen, kGrey, wait)) << "cycle " << i / 2;
        }
        // Outside the two rectangles the title screen is as it was.
        rv::plat::Snapshot end = screen();
        ASSERT_EQ(end.width, start.width);
        int changed_outside = 0;
        for (int y = 0; y < end.height; ++y)
            for (int x = 0; x < end.width; ++x)
                if (!c.found.holds(x, y) && !wait.holds(x, y) && end.at(x, y) != start.at(x, y)) ++changed_outside;
        EXPECT_EQ(changed_outside, 0);
    }
}

// No presentation is added, so SetUp leaves each request without its file.
TEST_F(Launcher, MissingPresentationsWarnWithoutFeedback) {
    struct Case {
        int menu, index;
        std::string text;
    } cases[] = {
        {1, 1, kAtencao + ": O sum\xE1rio n\xE3o foi encontrado no diret\xF3rio deste curso!"},
        {1, 4, kAtencao + ": Esta aula n\xE3o foi encontrada no diret\xF3rio deste curso!"},
        {2, 3, kAtencao + ": Esta aula n\xE3o foi encontrada no diret\xF3rio deste curso!"},
    };
    for (const Case& c : cases) {
        record().clear();
        choose(c.menu, c.index);
        // A missing file gives a box and no feedback sleeps at all.
        EXPECT_TRUE(sleeps().empty());
        std::lock_guard<std::mutex> l(record().lock);
        ASSERT_EQ(record().boxes.size(), 1u);
        EXPECT_EQ(record().boxes[0].text, c.text);
        EXPECT_EQ(record().boxes[0].caption, kAtencao);
        // Only the low twelve bits of the box flags are compared.
        EXPECT_EQ(record().boxes[0].flags & 0xFFF, 0x30u);
        // While the box is up, menus 1 to 3 are grayed, as during a lesson run.
        EXPECT_EQ(record().menus_at_box[0], (std::vector<bool>{true, true, true, false, false}));
    }
    // Nothing drawn.
    rv::plat::Snapshot after = screen();
    // Every pixel matches the screen taken in SetUp.
    EXPECT_EQ(after.pixels, before.pixels);
}

TEST_F(Launcher, SummaryFeedbackTakesItsRealTime) {
    add_file(kSumario + ".pps");
    // With real_time set, watch_sleep takes no pictures and sleeps the full duration.
    record().real_time = true;
    auto t0 = std::chrono::steady_clock::now();
    choose(1, 1);
    // Measured on the test thread around choose(), which waits for the routine to end.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    RecordProperty("summary_feedback_seconds", std::to_string(seconds));
    std::printf("summary feedback took %.3f s (table: 9.5 s)\n", seconds);
    // 9.5 s is the 9500 ms sum of the summary's table.
    EXPECT_GE(seconds, 9.5);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The checkers slow every drawing call down; only the sleeps are the table's.
    EXPECT_LT(seconds, 9.5 * 1.25);
#else
    // 5 % headroom: below 9.975 s, leaving 475 ms for drawing and dispatch.
    EXPECT_LT(seconds, 9.5 * 1.05);
#endif
}

// -- pages, searches, disclaimer, About ---------------------------------------

TEST_F(Launcher, PagesStartTheAddressHandler) {
    // The course folder's korva.ini gives the home page and the tutorial's
    // page; its curriculum line (a file: address) was skipped.
    const std::string site = "https://www.korva-estruturas.example.org";
    // Items 1 and 19 follow the two korva.ini lines main() wrote; item 7 keeps its built-in
    // address because the curriculum line was skipped.
    struct Row {
        int index;
        std::string address;
    } rows[] = {
        {1, "https://curso.exemplo.br/aulas/"},
        {3, "mailto:orlando@korva-estruturas.example.org"},
        {7, site + "/curriculo/"},
        {12, site + "/programas/valdoro.html"},
        {13, site + "/programas/quenlid.html"},
        {14, site + "/programas/marbeck.html"},
        {15, site + "/programas/orvessa.html"},
        {16, site + "/programas/wimbrel.html"},
        {17, site + "/programas/"},
        {18, site + "/programas/kelmora.html"},
        {19, "http://tutorial.exemplo.net/ubrion"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        record().clear();
        choose(4, r.index);
        // The logged line is the bare address, while the desktop call carries the whole command
        // line.
        EXPECT_EQ(desktop().take("cmd.log"), r.address + "\n");
        // A command line with show mode 5 (in place).
        EXPECT_EQ(desktop_calls(), (std::vector<DesktopCall>{{"command", "xdg-open " + r.address, 5, kMenuFourGrayed}}));
    }
    // The warning bytes here are UTF-8, unlike the menu texts. "linha 4" counts the comment line
    // main() wrote first, so the curriculum line is the fourth.
    EXPECT_EQ(settings_warnings(),
              "korva.ini, linha 4: \"curriculum\" aceita s\xC3\xB3 um endere\xC3\xA7o http:// ou https://; linha "
              "ignorada\n");
}

TEST_F(Launcher, SearchesOpenTheirQueriesByteForByte) {
    struct Row {
        int index;
        std::string query;
    } rows[] = {
        {9, "q=%22Din%C3%A2mica+de+Estruturas%22&hl=pt-BR&lr=&start=10&sa=N"},
        {10, "hl=pt-BR&lr=&q=%22Structural+Dynamics%22&btnG=Pesquisar&lr="},
    };
    for (const Row& r : rows) {
        record().clear();
        choose(4, r.index);
        // Exactly one desktop call per search.
        const std::vector<DesktopCall> calls = desktop_calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].operation, "open");
        EXPECT_EQ(calls[0].show, 1);  // show normal
        EXPECT_EQ(calls[0].menu_grayed, kMenuFourGrayed);
        std::string opened = desktop().take("open.log");
        ASSERT_FALSE(opened.empty());
        // Split at the first '?': the query after it, the address before it.
        size_t q = opened.find('?');
        ASSERT_NE(q, std::string::npos);
        // Percent escapes and repeated keys must come through unchanged, newline from the log
        // included.
        EXPECT_EQ(opened.substr(q + 1), r.query + "\n");
        // The eight bytes just before the '?' must be "/scholar".
        EXPECT_EQ(opened.substr(0, q).substr(opened.substr(0, q).size() - 8), "/scholar");
    }
}

TEST_F(Launcher, DisclaimerIsSixLinesWithMenuFourGrayed) {
    // Item 6 of menu 4 is the disclaimer.
    choose(4, 6);
    std::lock_guard<std::mutex> l(record().lock);
    ASSERT_EQ(record().boxes.size(), 1u);
    // Exact text, leading and trailing spaces included; the fifth line is a single space.
    EXPECT_EQ(record().boxes[0].text,
              "    Estas aulas s\xE3o providas \"como s\xE3o\".\n"
              " Voc\xEA pode us\xE1-las, mas sem alter\xE1-las.\n"
              " Se voc\xEA tem alguma sugest\xE3o, mande- \n"
              " me por email que posso implement\xE1-la. \n"
              " \n"
              " Orlando");
    EXPECT_EQ(record().boxes[0].caption, kAtencao);
    EXPECT_EQ(record().boxes[0].flags & 0xFFF, 0x30u);
    // Only menu 4 is grayed while the disclaimer box is up.
    EXPECT_EQ(record().menus_at_box[0], (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(Launcher, AboutShowsTheCourse) {
    // Item 5 of menu 4 is "&Sobre"; only two substrings of its text are checked.
    choose(4, 5);
    std::lock_guard<std::mutex> l(record().lock);
    ASSERT_EQ(record().boxes.size(), 1u);
    EXPECT_NE(record().boxes[0].text.find("KORVA I"), std::string::npos);
    EXPECT_NE(record().boxes[0].text.find("Din\xE2mica de Estruturas"), std::string::npos);
}

// -- the window and the title screen -----------------------------------------

TEST_F(Launcher, WindowIsFixedAndBare) {
    // The frame has no thick frame or maximize box, so it cannot be resized, yet it keeps a
    // border.
    int32_t frame_style = window_get_style(window_get_handle(kFrameUnit));
    EXPECT_EQ(frame_style & (kWsThickFrame | kWsMaximizeBox), 0);
    EXPECT_NE(frame_style & kWsBorder, 0);
    // Window 0 is the graphics window: of those three style bits, only the border's remain set.
    int32_t graphics_style = window_get_style(window_get_handle(0));
    EXPECT_EQ(graphics_style & (kWsCaption | kWsSysMenu | kWsThickFrame), kWsBorder);
    bool status_bar = true;
    // The status bar's state is read on the message thread.
    rv::plat::call_on_message_thread([&] { status_bar = rv::plat::frame_status_bar_visible(rv::G().frame); });
    EXPECT_FALSE(status_bar);
}

TEST_F(Launcher, TitleScreenIsGreyWithLogoAndRaisedTitle) {
    // The start-up picture, taken before any test drew, because later tests draw over the screen.
    const rv::plat::Snapshot& s = title_screen();
    // The client area below the 445-pixel frame client: border and scroll bar
    // take their share, the fourth line's second pass ends at 392 + 30.
    ASSERT_GE(s.width, 700);
    ASSERT_GE(s.height, 426);
    // Four background points away from the logo and the title lines.
    for (auto [x, y] : {std::pair{2, 2}, {700, 20}, {20, 300}, {700, 300}})
        EXPECT_EQ(s.at(x, y), kGrey) << x << "," << y;
    // The logo's dark frame at its corners: (290, 170) to (481, 333).
    for (auto [x, y] : {std::pair{290, 170}, {481, 170}, {290, 333}, {481, 333}})
        EXPECT_EQ(s.at(x, y), 0x303030u) << x << "," << y;
    // Both passes of every title line: dark grey with white upper-left edges.
    const Box lines[] = {{170, 35, 640, 80}, {165, 75, 640, 120}, {195, 345, 620, 390}, {95, 385, 660, 425}};
    for (const Box& b : lines) {
        // The raised look is checked by counts: dark fill over 300 pixels, white edges over 50,
        // and more dark than white.
        int white = 0, dark = 0;
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x) {
                if (s.at(x, y) == 0xFFFFFF) ++white;
                if (s.at(x, y) == 0x505050) ++dark;
            }
        EXPECT_GT(dark, 300) << "line at y " << b.y1;
        EXPECT_GT(white, 50) << "line at y " << b.y1;
        EXPECT_GT(dark, white) << "line at y " << b.y1;
    }
}

// -- layout ------------------------------------------------------------------

TEST(FramePlacement, FollowsTheLayoutTable) {
    // A plain test with no launcher state: frame_placement takes the screen maxima and a height
    // and width by reference, and may rewrite them.
    struct Case {
        int32_t max_w, max_h, height, width;
        SizeRecord expected;
        int32_t height_after, width_after;
    } cases[] = {
        {1024, 738, 470, 770, {4, 127, 124, 470, 770}, 470, 770},
        {800, 551, 470, 770, {4, 15, 30, 470, 770}, 470, 770},
        {768, 738, 470, 770, {4, 10, 10, 688, 768}, 470, 770},
        {1024, 738, 300, 500, {4, 212, 134, 450, 600}, 450, 600},
        {1024, 480, 470, 770, {4, 127, -5, 470, 770}, 470, 770},
    };
    for (const Case& c : cases) {
        int32_t h = c.height, w = c.width;
        SizeRecord r = korva::frame_placement(c.max_w, c.max_h, h, w);
        SCOPED_TRACE(testing::Message() << c.max_w << "x" << c.max_h);
        EXPECT_EQ(r.type, c.expected.type);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.h, c.expected.h);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(h, c.height_after);
        EXPECT_EQ(w, c.width_after);
    }
}

// -- the print chooser and the citation dialog ---------------------------------

using rv::plat::DialogHandle;

// Runs `act` inside the next modal dialog's own loop, once its window is up.
// Queued before the menu command, it waits on the queue for the dialog.
void in_dialog(std::function<void(DialogHandle)> act, int tries = 10000) {
    // The task runs on the message thread. Until a modal dialog has a window, it reposts itself to
    // the back of the queue, so the menu command and the dialog's creation run in between. After
    // 10000 retries the test fails.
    rv::plat::post_to_message_thread([act, tries] {
        // choose() blocks until the routine ends, so this task can only run inside the modal
        // loop's message handling.
        DialogRecord* running = rv::dlg::running_modal_dialog;
        if (running && running->window)
            act(rv::dlg::handle_of(*running));
        else if (tries > 0)
            in_dialog(act, tries - 1);
        else
            ADD_FAILURE() << "no dialog came up";
    });
}

const std::string kSumarioPpt = kSumario + ".ppt";
// The chooser is item 1 of the "I&mprimir" menu.
constexpr int kPrintMenu = 3, kChooserItem = 1;

// Here OK is clicked at once, without picking a radio button.
TEST_F(Launcher, ChooserOkAtOnceOpensTheEditableSummary) {
    add_file(kSumarioPpt);
    std::string title;
    int summary_checked = -1;
    std::vector<bool> menus_in_dialog;
    in_dialog([&](DialogHandle h) {
        title = rv::plat::dialog_title(h);
        // 1015 is the summary's radio button, checked when the dialog opens.
        summary_checked = rv::plat::ctl_check(h, 1015);
        menus_in_dialog = menu_states();
        rv::plat::dlg_test_click(h, 1);
    });
    // Returns only after the dialog has closed and the request has run, so every capture above has
    // been filled.
    choose(kPrintMenu, kChooserItem);
    EXPECT_EQ(title, "KORVA I");
    EXPECT_EQ(summary_checked, 1);
    EXPECT_EQ(menus_in_dialog, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(desktop().take("open.log"), (course() / kSumarioPpt).string() + "\n");
    // Show mode 5 for the editable file, unlike mode 1 for a lesson item's presentation.
    EXPECT_EQ(desktop_calls(), (std::vector<DesktopCall>{{"open", kSumarioPpt, 5, kLessonMenusGrayed}}));
    EXPECT_EQ(sleeps(), (std::vector<int32_t>{500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 2500, 1000}));
    std::lock_guard<std::mutex> l(record().lock);
    ASSERT_EQ(record().sleeps.size(), 14u);
    // "   Encontrado!" at (250, 300), inside its erase rectangle.
    const Box found{240, 295, 490, 340};
    bool outside = false;
    EXPECT_GT(count_colour(record().sleeps[0].screen, kFeedbackText, found, before, found, &outside), 100);
    EXPECT_FALSE(outside);
    EXPECT_TRUE(all_colour(record().sleeps[1].screen, kGrey, found));
    EXPECT_TRUE(record().boxes.empty());
}

TEST_F(Launcher, ChooserOpensTheChosenLesson) {
    add_file("Aula_12.ppt");
    in_dialog([](DialogHandle h) {
        // Radio ids run from 1000 for lesson 1, so 1011 is lesson 12.
        rv::plat::dlg_test_click(h, 1011);  // "Aula 12"
        rv::plat::dlg_test_click(h, 1);
    });
    choose(kPrintMenu, kChooserItem);
    EXPECT_EQ(desktop().take("open.log"), (course() / "Aula_12.ppt").string() + "\n");
    EXPECT_EQ(desktop_calls(), (std::vector<DesktopCall>{{"open", "Aula_12.ppt", 5, kLessonMenusGrayed}}));
    // The lesson's text shows for 0.5 s here, not the lesson menu's 1.5 s.
    EXPECT_EQ(sleeps(), (std::vector<int32_t>{500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 500, 2500, 1000}));
    EXPECT_TRUE(record().boxes.empty());
}

TEST_F(Launcher, ChooserLeftWithoutOkOpensNothing) {
    add_file(kSumarioPpt);
    // Three ways out without OK: the button with id 2, Escape, and the close box.
    const std::pair<const char*, std::function<void(DialogHandle)>> ways[] = {
        {"Cancelar", [](DialogHandle h) { rv::plat::dlg_test_click(h, 2); }},
        {"Escape", [](DialogHandle h) { rv::plat::dlg_test_key(h, rv::plat::DlgKey::Escape); }},
        {"close box", [](DialogHandle h) { rv::plat::dlg_test_close(h); }},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        record().clear();
        // Queued before each choose(), since each request opens its own dialog.
        in_dialog(act);
        choose(kPrintMenu, kChooserItem);
        EXPECT_FALSE(desktop().has("open.log"));
        EXPECT_TRUE(sleeps().empty());
        EXPECT_TRUE(record().boxes.empty());
        // Leaving the dialog re-enables every menu.
        EXPECT_EQ(menu_states(), std::vector<bool>(5, false));
        EXPECT_EQ(SELETOR, 0);
    }
}

TEST_F(Launcher, ChooserWarnsOfAMissingEditablePresentation) {
    // The folder holds no .ppt file at all, so both choices are missing.
    const struct {
        int control;  // 0: OK at once, the summary
        std::string text;
    } cases[] = {
        {0, "Aten\xE7\xE3o: O sum\xE1rio n\xE3o foi encontrado no diret\xF3rio deste curso!"},
        {1004, "Aten\xE7\xE3o: Esta aula n\xE3o foi encontrada no diret\xF3rio deste curso!"},  // "Aula 5"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        record().clear();
        in_dialog([control = c.control](DialogHandle h) {
            // 1004 selects lesson 5.
            if (control) rv::plat::dlg_test_click(h, control);
            rv::plat::dlg_test_click(h, 1);
        });
        choose(kPrintMenu, kChooserItem);
        // As with lesson items, a missing file gets a warning and no feedback.
        EXPECT_TRUE(sleeps().empty());
        std::lock_guard<std::mutex> l(record().lock);
        ASSERT_EQ(record().boxes.size(), 1u);
        EXPECT_EQ(record().boxes[0].text, c.text);
        EXPECT_EQ(record().boxes[0].caption, kAtencao);
        EXPECT_EQ(record().boxes[0].flags & 0xFFF, 0x30u);
    }
}

TEST_F(Launcher, CitationDialogShowsTheReferenceWithTheMenusGrayed) {
    // The citation dialog is opened twice, so the second opening must show the same texts and
    // restore the menus.
    const std::string sentence = "... e a discretiza\xE7\xE3o foi realizada com base em Tamarin (2009).";
    // The address inside the reference is korva.ini's home line, so this text follows the settings
    // read at start.
    const std::string reference = std::string(
                                      "TAMARIN, O. V. M\xE9todos num\xE9ricos aplicados \xE0 engenharia das estruturas "
                                      "(2008-2009), Curso 1, Apresenta\xE7\xF5"
                                      "es em Powerpoint, online, "
                                      "dispon\xED"
                                      "vel em: <") +
                                  "https://curso.exemplo.br/aulas/>, data de acesso: dia/m\xEAs/ano.";
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        std::string title, upper, lower, upper_after_typing;
        std::vector<bool> menus_in_dialog;
        in_dialog([&](DialogHandle h) {
            title = rv::plat::dialog_title(h);
            upper = rv::plat::ctl_text(h, 1007);
            lower = rv::plat::ctl_text(h, 1008);
            menus_in_dialog = menu_states();
            // The upper edit control is read-only: typing "x" must leave its text unchanged.
            rv::plat::dlg_test_type(h, 1007, "x");  // read-only: typing changes nothing
            upper_after_typing = rv::plat::ctl_text(h, 1007);
            // In this dialog, id 2 is the OK button.
            rv::plat::dlg_test_click(h, 2);  // "&OK"
        });
        choose(4, 21);
        EXPECT_EQ(title, "Como Citar Este Trabalho");
        EXPECT_EQ(upper, sentence);
        EXPECT_EQ(lower, reference);
        EXPECT_EQ(upper_after_typing, sentence);
        // All five menus are grayed here, unlike the chooser's menus 1 to 3.
        EXPECT_EQ(menus_in_dialog, std::vector<bool>(5, true));
        EXPECT_EQ(menu_states(), std::vector<bool>(5, false));
    }
}

// -- names as copied from other systems ---------------------------------------

TEST_F(Launcher, LessonsCopiedInUpperCaseAreOpened) {
    // Each case starts from a folder with no presentations, since a file left from an earlier case
    // could be found first.
    struct Case {
        int menu, index;
        std::vector<std::string> on_disk;
        std::string opened;
    } cases[] = {
        {1, 6, {"AULA_05.PPS"}, "AULA_05.PPS"},
        {1, 1, {"SUM\xC3\x81RIO.PPS"}, "SUM\xC3\x81RIO.PPS"},   // stored in UTF-8
        {1, 1, {"SUM\xC1RIO.PPS"}, "SUM\xC1RIO.PPS"},           // in its single-byte form
        {2, 2, {"aula_14.pps", "AULA_14.PPS"}, "AULA_14.PPS"},  // first in byte order
    };
    // The summary is found in both its UTF-8 and its single-byte upper-case form. Of "aula_14.pps"
    // and "AULA_14.PPS", the upper-case one wins, as 'A' (0x41) sorts before 'a' (0x61).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        // Plain remove suffices here: the cases make files only.
        for (auto& e : fs::directory_iterator(course()))
            if (e.path().filename() != "Logo.bmp" && e.path().filename() != "korva.ini") fs::remove(e.path());
        for (const std::string& f : c.on_disk) add_file(f);
        record().clear();
        choose(c.menu, c.index);
        EXPECT_EQ(desktop().take("open.log"), (course() / c.opened).string() + "\n");
        EXPECT_EQ(sleeps().size(), 14u);
        EXPECT_TRUE(record().boxes.empty());
    }
}

// -- the dialog templates -------------------------------------------------------

// The launcher's two dialogs as the program carries them: every field of the
// extended header and of each item.
TEST(DialogTemplates, BothDialogsAsTheLauncherCarriesThem) {
    struct Item {
        int32_t id;
        const char* cls;
        std::string text;
        uint32_t style;
        int x, y, w, h;
    };
    struct Template {
        int id;
        std::string title;
        int w, h;
        std::vector<Item> items;
    };
    // The style every radio button is expected to carry.
    const uint32_t radio = 0x50000009;
    // Template 102 is the chooser and 183 is the citation dialog. Id −1 marks the group box, whose
    // rectangle frames the other items.
    const Template templates[] = {
        {102,
         "KORVA I",
         163,
         222,
         {{1015, "BUTTON", "Sum\xE1rio", radio, 65, 15, 41, 10},
          {1000, "BUTTON", "Aula 1", radio, 65, 26, 36, 10},
          {1001, "BUTTON", "Aula 2", radio, 65, 37, 36, 10},
          {1002, "BUTTON", "Aula 3", radio, 66, 48, 36, 10},
          {1003, "BUTTON", "Aula 4", radio, 66, 59, 36, 10},
          {1004, "BUTTON", "Aula 5", radio, 66, 70, 36, 10},
          {1005, "BUTTON", "Aula 6", radio, 66, 81, 36, 10},
          {1006, "BUTTON", "Aula 7", radio, 66, 92, 36, 10},
          {1007, "BUTTON", "Aula 8", radio, 66, 103, 36, 10},
          {1008, "BUTTON", "Aula 9", radio, 66, 114, 36, 10},
          {1009, "BUTTON", "Aula 10", radio, 66, 125, 40, 10},
          {1010, "BUTTON", "Aula 11", radio, 66, 136, 40, 10},
          {1011, "BUTTON", "Aula 12", radio, 66, 147, 40, 10},
          {1012, "BUTTON", "Aula 13", radio, 66, 158, 40, 10},
          {1013, "BUTTON", "Aula 14", radio, 66, 169, 40, 10},
          {1014, "BUTTON", "Aula 15", radio, 66, 180, 40, 10},
          {1, "BUTTON", "&OK", 0x50010001, 95, 196, 50, 14},
          {2, "BUTTON", "&Cancelar", 0x50010000, 20, 196, 50, 14},
          {-1, "BUTTON", "Imprimir a Aula:", 0x50000007, 7, 3, 149, 212}}},
        {183,
         "Como Citar Este Trabalho",
         307,
         116,
         {{2, "BUTTON", "&OK", 0x50010000, 128, 86, 50, 14},
          {-1, "BUTTON", "Apresenta\xE7\xE3o e Refer\xEAncia", 0x50000007, 8, 3, 292, 106},
          {1007, "EDIT", "", 0x50810844, 14, 18, 276, 18},
          {1008, "EDIT", "", 0x50810844, 14, 41, 276, 36}}},
    };
    for (const Template& t : templates) {
        SCOPED_TRACE(t.id);
        rv::res::Entry e;
        // Brazilian Portuguese.
        ASSERT_TRUE(rv::res::find(rv::res::kOwnModule, rv::res::kTypeDialog, t.id, 0x416, &e));
        EXPECT_EQ(e.language, 0x416);
        // The extended form's version 1 and signature, help id 0.
        ASSERT_GE(e.size, 8u);
        // Little-endian: the byte at `at` is the low half, the next byte the high half.
        auto u16 = [&](size_t at) { return static_cast<unsigned>(e.data[at] | e.data[at + 1] << 8); };
        // Bytes 0 to 3 hold version 1 and 0xFFFF, and bytes 4 to 7 a help id of 0, built from two
        // 16-bit words.
        EXPECT_EQ(u16(0), 1u);
        EXPECT_EQ(u16(2), 0xFFFFu);
        EXPECT_EQ(u16(4) | u16(6) << 16, 0u);
        rv::plat::DlgSpec s;
        // The decoded header must match field for field, whatever the raw layout.
        ASSERT_TRUE(rv::dlg::decode_template(e.data, e.size, s));
        EXPECT_TRUE(s.extended);
        EXPECT_EQ(s.ex_style, 0x200u);
        EXPECT_EQ(s.style, 0x80C808C0u);
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
        EXPECT_EQ(s.w, t.w);
        EXPECT_EQ(s.h, t.h);
        EXPECT_EQ(s.menu_ordinal, -1);
        EXPECT_EQ(s.menu, "");
        EXPECT_EQ(s.class_ordinal, -1);
        EXPECT_EQ(s.class_name, "");
        EXPECT_EQ(s.title, t.title);
        // The font: 8 point "MS Sans Serif", weight 0, not italic, character set 1.
        EXPECT_TRUE(s.has_font);
        EXPECT_EQ(s.point_size, 8);
        EXPECT_EQ(s.weight, 0);
        EXPECT_FALSE(s.italic);
        EXPECT_EQ(s.charset, 1);
        EXPECT_EQ(s.face, "MS Sans Serif");
        // Counts must match before items are compared position by position.
        ASSERT_EQ(s.items.size(), t.items.size());
        for (size_t i = 0; i < t.items.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const rv::plat::DlgItemSpec& got = s.items[i];
            const Item& want = t.items[i];
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.class_name, want.cls);
            EXPECT_EQ(got.title, want.text);
            EXPECT_EQ(got.style, want.style);
            EXPECT_EQ(got.ex_style, 0u);
            EXPECT_EQ(got.help_id, 0u);
            EXPECT_EQ(got.creation_data_size, 0u);
            // The rectangle is compared as one vector, so a failure shows all four numbers.
            EXPECT_EQ((std::vector<int>{got.x, got.y, got.w, got.h}),
                      (std::vector<int>{want.x, want.y, want.w, want.h}));
        }
    }
}

}  // namespace
}  // namespace launcher_test
