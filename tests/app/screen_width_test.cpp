// The launcher on screens of different widths: 640 pixels or less is refused
// with a warning and exit status 0; 641 goes on to the title screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The launcher's exit status and everything it wrote to stdout and stderr; status stays -1 when
// the process did not exit normally.
struct Outcome {
    int status = -1;
    std::string out;
};

// Writes a one-screen layout for Qt's offscreen platform into a fresh temporary folder and runs
// the launcher there with no menu arguments, so each run stops at either the refusal or the title
// screen.
Outcome run_on_screen(int width, int height) {
    char tmpl[] = "/tmp/rv_korva_screen_XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    std::ofstream(dir / "screen.json") << "{ \"screens\": [ { \"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": " << width
                                       << ", \"height\": " << height
                                       << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
    std::string cmd = "cd '" + dir.string() +
                      "' && QT_QPA_PLATFORM='offscreen:configfile=" + (dir / "screen.json").string() +
                      "' timeout 60 '" KORVA_HOST "' 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    int st = pclose(p);
    // WEXITSTATUS is only meaningful after a normal exit; a process ended by a signal, such as one
    // sent by timeout, gives -1 and fails the status check.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::filesystem::remove_all(dir);
    return r;
}

TEST(ScreenWidth, NarrowScreensAreRefusedWideOnesAccepted) {
    const std::string warning =
        "BOX 2030|Aten\xE7\xE3o|Este software n\xE3o funciona adequadamente nesta resolu\xE7\xE3o!";
    struct Case {
        int width;
        bool refused;
    } cases[] = {{640, true}, {641, false}, {600, true}, {1024, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Outcome r = run_on_screen(c.width, 768);
        EXPECT_EQ(r.status, 0) << r.out;
        // Each run must show exactly one of the warning or the title.
        EXPECT_EQ(r.out.find(warning) != std::string::npos, c.refused) << r.out;
        EXPECT_EQ(r.out.find("TITLE") != std::string::npos, !c.refused) << r.out;
    }
}

}  // namespace
