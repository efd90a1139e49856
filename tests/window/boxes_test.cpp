// Message boxes, the About text, the help file and the text conversion at
// the desktop boundary.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/platform/box_spec.h"
#include "runtime/window/commands.h"
#include "runtime/window/program.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;
namespace plat = rv::plat;

namespace {

TEST(MessageBox, TaskModalUnlessSystemModal) {
    struct Case {
        int32_t given;
        unsigned shown;
    } cases[] = {{0x30, 0x2030}, {0x1030, 0x1030}, {0x2000, 0x2000}, {0x4 | 0x20 | 0x100, 0x2124}};
    for (const Case& c : cases) {
        box_log().clear();
        // The canned answer is what message_box returns to the caller.
        box_log().answer = plat::kIdOk;
        EXPECT_EQ(message_box("text", "caption", c.given), plat::kIdOk);
        auto boxes = box_log().take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].flags, c.shown) << std::hex << c.given;
        // Each box is owned by the frame window.
        EXPECT_EQ(boxes[0].owner, rv::G().frame);
        EXPECT_EQ(boxes[0].text, "text");
    }
}

// The program thread keeps calling the runtime while a box raised on the
// message thread is up: its calls are served from the box's modal loop.
TEST(MessageBox, ProgramThreadIsServedWhileABoxIsUp) {
    box_log().clear();
    // The box stays up until released is set, and the modal flag makes it run a modal loop on the
    // message thread.
    box_log().released = false;
    box_log().modal = true;
    std::atomic<int> shown{-1};
    // shown stays -1 until message_box returns on the message thread.
    rv::plat::post_to_message_thread([&shown] { shown = message_box("modal", "box", 0x30); });
    // The calls below are made only once the box holds the message thread.
    ASSERT_TRUE(wait_until([] { return box_log().showing.load(); }));
    WindowConfig c{};
    // These calls go through the message thread, so they can complete only if the box's loop
    // serves them.
    EXPECT_EQ(window_get_config(c), 1);
    int m = new_menu("&During");
    EXPECT_EQ(menu_append(m, 4, "item", cb_none), 1);
    // The new menu's bar entry sits at index m - 1.
    EXPECT_EQ(bar_item(m - 1).text, "&During");
    EXPECT_TRUE(box_log().showing);  // served from inside the box's loop
    EXPECT_EQ(shown, -1);            // the box is still up
    // Releasing the box lets message_box return the canned answer to the lambda.
    box_log().released = true;
    EXPECT_TRUE(wait_until([&] { return shown != -1; }));
    box_log().modal = false;
    EXPECT_EQ(shown, plat::kIdOk);
}

TEST(MessageBox, UnknownButtonSetIsNotShown) {
    box_log().clear();
    // 0x7 is not a known button set, so nothing is logged and 0 comes back.
    EXPECT_EQ(message_box("x", "y", 0x7), 0);
    EXPECT_TRUE(box_log().take().empty());
}

TEST(BoxSpec, FlagsRead) {
    struct Case {
        unsigned flags;
        std::vector<int> buttons;
        plat::BoxIcon icon;
        int default_index;
        plat::BoxModality modality;
    } cases[] = {
        {0x30, {plat::kIdOk}, plat::BoxIcon::Exclamation, 0, plat::BoxModality::Owner},
        {0x2010, {plat::kIdOk}, plat::BoxIcon::Stop, 0, plat::BoxModality::Task},
        {0x1040, {plat::kIdOk}, plat::BoxIcon::Information, 0, plat::BoxModality::System},
        {0x3000, {plat::kIdOk}, plat::BoxIcon::None, 0, plat::BoxModality::System},
        {0x134, {plat::kIdYes, plat::kIdNo}, plat::BoxIcon::Exclamation, 1, plat::BoxModality::Owner},
        {0x223, {plat::kIdYes, plat::kIdNo, plat::kIdCancel}, plat::BoxIcon::Question, 2, plat::BoxModality::Owner},
        {0x302, {plat::kIdAbort, plat::kIdRetry, plat::kIdIgnore}, plat::BoxIcon::None, 2, plat::BoxModality::Owner},
        {0x5, {plat::kIdRetry, plat::kIdCancel}, plat::BoxIcon::None, 0, plat::BoxModality::Owner},
        {0x6,
         {plat::kIdCancel, plat::kIdTryAgain, plat::kIdContinue},
         plat::BoxIcon::None,
         0,
         plat::BoxModality::Owner},
    };
    // Going by the table, the low nibble picks the buttons and 0x10, 0x20, 0x30 and 0x40 pick the
    // icon. 0x100 and 0x200 move the default to the second or third button, and 0x1000 or 0x2000
    // pick system or task modality, with 0x3000 reading as system.
    for (const Case& c : cases) {
        plat::BoxSpec s = plat::box_spec(c.flags);
        ASSERT_TRUE(s.valid) << std::hex << c.flags;
        EXPECT_EQ(s.buttons, c.buttons) << std::hex << c.flags;
        EXPECT_EQ(s.icon, c.icon) << std::hex << c.flags;
        EXPECT_EQ(s.default_index, c.default_index) << std::hex << c.flags;
        EXPECT_EQ(s.modality, c.modality) << std::hex << c.flags;
    }
    for (unsigned bad : {0x7u, 0xFu, 0x2038u}) EXPECT_FALSE(plat::box_spec(bad).valid) << bad;
}

TEST(About, FiveHundredTwelveCharactersAtMost) {
    std::string ok(512, 'a'), too_long(513, 'b');
    // 512 characters are accepted with 0, and 513 are refused with -1. The refused text leaves the
    // earlier text in place, as the box shown below proves.
    EXPECT_EQ(about_set_text(ok.c_str()), 0);
    EXPECT_EQ(about_set_text(too_long.c_str()), -1);
    box_log().clear();
    // Command 1018 runs on the UI thread and shows the About text, captioned with the program
    // title, with flags 0x2040.
    on_ui([] { rv::run_predefined_command(1018); });
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, ok);
    EXPECT_EQ(boxes[0].caption, rv::G().title);
    EXPECT_EQ(boxes[0].flags, 0x2040u);
    EXPECT_EQ(about_set_text(nullptr), -1);
}

TEST(ProgramState, BadValueWarns) {
    box_log().clear();
    // 7 is outside the accepted states, so a warning box names "rvkstat" and the state stays 0.
    program_state_set(7);
    auto boxes = box_log().take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Ravendel Warning");
    EXPECT_NE(boxes[0].text.find("Possible internal inconsistency\nfile \"rvkstat\""), std::string::npos);
    EXPECT_EQ(program_state_get(), 0);
}

// A second start of the runtime or of its graphics is refused with a warning
// and changes nothing.
TEST(Startup, SecondInitialisationWarns) {
    struct Case {
        const char* module;
        std::function<int()> init;
    } cases[] = {
        {"rvkinit", [] { return ::runtime_init("again", 0); }},
        {"rvginit",
         [] {
             ::graphics_init();
             // graphics_init returns nothing, so the lambda yields -1 to match the refusal
             // runtime_init must return.
             return -1;
         }},
    };
    // The frame and menu bar handles are taken before the second start, to prove it replaces
    // neither one.
    const rv::plat::WindowHandle frame = rv::G().frame;
    const rv::plat::MenuHandle bar = rv::G().menu_bar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        box_log().clear();
        int result = 0;
        on_ui([&] { result = c.init(); });
        EXPECT_EQ(result, -1);
        auto boxes = box_log().take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Ravendel Warning");
        EXPECT_EQ(
            boxes[0].text.rfind("Possible internal inconsistency\nfile \"" + std::string(c.module) + "\", line ", 0),
            0u)
            << boxes[0].text;
        EXPECT_EQ(rv::G().frame, frame);
        EXPECT_EQ(rv::G().menu_bar, bar);
        EXPECT_NE(rv::G().title, "again");
    }
}

class HelpFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the directory apart from other runs. It holds the default help
        // file, a custom .HLP file, a plain file and an empty subdirectory.
        dir = std::filesystem::temp_directory_path() / ("rvhelp" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "empty");
        std::ofstream(dir / "FRVDL.HLP") << "x";
        std::ofstream(dir / "custom.HLP") << "x";
        std::ofstream(dir / "book.txt") << "x";
        // TearDown restores the saved working directory, clears FRVDL_HLP and deletes the
        // directory.
        old_cwd = std::filesystem::current_path();
    }
    void TearDown() override {
        std::filesystem::current_path(old_cwd);
        unsetenv("FRVDL_HLP");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, old_cwd;
};

TEST_F(HelpFile, Locations) {
    std::string d = dir.string() + "/";
    struct Case {
        std::string value;  // "<unset>" leaves the variable out
        std::string expected;
    } cases[] = {
        {d, d + "FRVDL.HLP"},
        {d + "empty/", "FRVDL.HLP"},
        {d + "custom", d + "custom.HLP"},
        {d + "book.txt", d + "book.txt"},
        {d + "missing.hlp", "FRVDL.HLP"},
    };
    for (const Case& c : cases) {
        setenv("FRVDL_HLP", c.value.c_str(), 1);
        EXPECT_EQ(rv::locate_help_file(), c.expected) << c.value;
    }
    unsetenv("FRVDL_HLP");
    // With the variable unset, the lookup finds FRVDL.HLP in the current directory and returns its
    // full path.
    std::filesystem::current_path(dir);
    EXPECT_EQ(rv::locate_help_file(), d + "FRVDL.HLP");  // found on the search path
    std::filesystem::current_path(dir / "empty");
    EXPECT_EQ(rv::locate_help_file(), "FRVDL.HLP");
}

TEST(ProgramTitle, FromTheProgramFile) {
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {{"/usr/bin/curso", "curso"}, {"/a/b/prog.exe", "prog"}, {"rel/x.y.z", "x.y"}, {"", "Ravendel"},
                 {"/a/b/", "Ravendel"},       {"/a/.hidden", ".hidden"}};
    for (const Case& c : cases) EXPECT_EQ(rv::title_from_path(c.path), c.title) << c.path;
}

TEST(TextBoundary, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Every byte from 1 to 255 must convert to UTF-8 and back unchanged.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(plat::from_utf8(plat::to_utf8(all)), all);
    EXPECT_EQ(plat::to_utf8("Sum\xE1rio"), "Sum\xC3\xA1rio");
    EXPECT_EQ(plat::to_utf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(plat::from_utf8("\xE2\x82\xAC \xC3\xA7"), "\x80 \xE7");
    // A character with no byte in the code page, or a sequence cut short, each turn into a single
    // '?'.
    EXPECT_EQ(plat::from_utf8("\xE4\xB8\xAD"), "?");  // no such character in the code page
    EXPECT_EQ(plat::from_utf8("\xC3"), "?");          // cut short
}

}  // namespace
