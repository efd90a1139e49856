// The shell's "open" action and command lines against a desktop made for
// the test: a default application and an xdg-open that record their
// arguments, in a temporary XDG tree.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <ravendel/desktop.h>

#include "tests/desktop/fake_desktop.h"

namespace fs = std::filesystem;

namespace {

// Points at the fake desktop that main builds before any test runs; the fixture and the helpers
// reach it through this pointer.
rvtest::FakeDesktop* g_desktop;

void write_file(const fs::path& p, const std::string& text) { rvtest::FakeDesktop::write(p, text); }
// Returns what the fake desktop records under this log name; each test compares it with one
// argument followed by a newline.
std::string wait_log(const char* name) { return g_desktop->take(name); }

class Desktop : public ::testing::Test {
protected:
    fs::path course;
    void SetUp() override {
        // Each test gets its own course folder, numbered by a counter shared across the process,
        // so files from one test never collide with another's; the fake desktop's forget runs
        // before the test body.
        course = g_desktop->root / ("course_" + std::to_string(counter++));
        fs::create_directories(course);
        g_desktop->forget();
    }
    static inline int counter = 0;
};

TEST_F(Desktop, OpensDocumentsWithTheDefaultApplication) {
    write_file(course / "Aula_03.pps", "slides");
    // The name is relative to the directory argument, and the application records the full path,
    // course joined with the name.
    EXPECT_EQ(shell_open(0, "open", "Aula_03.pps", nullptr, course.c_str(), 1), kShellOpenStarted);
    EXPECT_EQ(wait_log("open.log"), (course / "Aula_03.pps").string() + "\n");
}

TEST_F(Desktop, FindsSingleByteNamesInEitherStoredForm) {
    // "Sumário.pps" in Windows-1252, stored as UTF-8 and as its own bytes.
    const std::string name = "Sum\xE1rio.pps";
    struct Case {
        const char* dir;
        std::string stored;
    } cases[] = {{"utf8", "Sum\xC3\xA1rio.pps"}, {"latin1", name}};
    // Both stored forms must be found under the single-byte name, and the application receives the
    // name exactly as stored on disk.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        fs::path dir = course / c.dir;
        write_file(dir / c.stored, "slides");
        EXPECT_EQ(shell_open(0, "open", name.c_str(), nullptr, dir.c_str(), 1), kShellOpenStarted);
        EXPECT_EQ(wait_log("open.log"), (dir / c.stored).string() + "\n");
    }
}

TEST_F(Desktop, ReportsWhatCannotBeOpened) {
    write_file(course / "notes.unknownkind", "x");
    write_file(course / "Aula_01.pps", "slides");
    struct Case {
        const char* verb;
        const char* file;
        const char* params;
        int32_t result;
    } cases[] = {
        {"open", "Aula_09.pps", nullptr, kShellOpenNotFound},
        {"open", "notes.unknownkind", nullptr, kShellOpenNoApp},
        {"open", "ftp://example.org/x", nullptr, kShellOpenNoApp},
        {"print", "Aula_01.pps", nullptr, kShellOpenNoApp},
        {"open", "Aula_01.pps", "-x", kShellOpenFailed},
        {"open", "", nullptr, kShellOpenFailed},
        {"open", nullptr, nullptr, kShellOpenFailed},
    };
    // Each case must return its result before anything launches: a missing file is not found, a
    // type, scheme or verb without a handler has no application, and extra parameters or an empty
    // or null name fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        EXPECT_EQ(shell_open(0, c.verb, c.file, c.params, course.c_str(), 1), c.result);
    }
    // None of the cases above may have reached the default application.
    EXPECT_FALSE(g_desktop->has("open.log"));
}

TEST_F(Desktop, OpensAddressesByteForByte) {
    // The %22 escapes, plus signs and repeated empty lr= must reach the application unchanged,
    // with no decoding or re-escaping.
    const std::string query = "hl=pt-BR&lr=&q=%22Structural+Dynamics%22&btnG=Pesquisar&lr=";
    const std::string address = "https://scholar.example.org/scholar?" + query;
    EXPECT_EQ(shell_open(0, "open", address.c_str(), nullptr, nullptr, 1), kShellOpenStarted);
    EXPECT_EQ(wait_log("open.log"), address + "\n");
}

TEST_F(Desktop, CommandLinesStartTheProgramWithoutAShell) {
    struct Case {
        std::string line;
        std::string argument;
    } cases[] = {
        {"xdg-open https://example.org/a b", "https://example.org/a b"},
        {"xdg-open mailto:autor@example.org", "mailto:autor@example.org"},
        {"xdg-open   x;touch /tmp/rv_never_$(id -u)", "x;touch /tmp/rv_never_$(id -u)"},
    };
    // The first word names the program, and the rest of the line reaches it as one argument,
    // including inner spaces, ; and $(...); the extra spaces after xdg-open are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(command_line_start(c.line.c_str(), 5), kCommandStarted);
        EXPECT_EQ(wait_log("cmd.log"), c.argument + "\n");
    }
    // The file would exist only if a shell had run the embedded touch.
    EXPECT_FALSE(fs::exists("/tmp/rv_never_" + std::to_string(getuid())));
}

TEST_F(Desktop, CommandLinesThatCannotStart) {
    // An unknown program name gives kCommandNoProgram, while an empty, blank or null line gives
    // kCommandFailed.
    EXPECT_EQ(command_line_start("no-such-program-here https://example.org", 5), kCommandNoProgram);
    EXPECT_EQ(command_line_start("", 5), kCommandFailed);
    EXPECT_EQ(command_line_start("   ", 5), kCommandFailed);
    EXPECT_EQ(command_line_start(nullptr, 5), kCommandFailed);
}

}  // namespace

// The fake desktop lives on main's stack for the whole RUN_ALL_TESTS call, which g_desktop depends
// on.
int main(int argc, char** argv) {
    rvtest::FakeDesktop desktop;
    g_desktop = &desktop;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
