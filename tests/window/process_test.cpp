// Whole-program runs: start-up, the end of the program, exit modes and the
// runtime's error boxes, seen from outside through output and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef SCENARIO_HOST
#error SCENARIO_HOST must name the scenario program
#endif

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome run(const std::string& scenario, const std::string& answers, const std::string& env = "") {
    std::string cmd = "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=handle_segv=0:detect_leaks=0 RV_BOX_ANSWERS='" + answers +
                      "' " + env + " timeout 30 " SCENARIO_HOST " " + scenario + " 2>/dev/null";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

struct Case {
    const char* scenario;
    const char* answers;
    int status;
    std::vector<std::string> expected;  // lines that must appear, in this order
    std::vector<std::string> absent;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.scenario; }

const std::string kQuestion0 = "BOX 134|scenario_host|Program Terminated with exit code 0\\nExit Window?";

class ProcessEnd : public ::testing::TestWithParam<Case> {};

TEST_P(ProcessEnd, StatusAndBoxes) {
    const Case& c = GetParam();
    Outcome r = run(c.scenario, c.answers);
    EXPECT_EQ(r.status, c.status) << r.out;
    size_t at = 0;
    for (const std::string& line : c.expected) {
        size_t found = r.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << r.out;
        if (found != std::string::npos) at = found + line.size();
    }
    for (const std::string& line : c.absent) EXPECT_EQ(r.out.find(line), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ProcessEnd,
    ::testing::Values(
        // A main program that returns asks the question; Yes ends with 0.
        Case{"return", "", 0, {kQuestion0}, {}},
        // No keeps the window, finished; leaving later still ends with 0.
        Case{"answer_no", "7", 0, {kQuestion0, "STATE Finished"}, {}},
        // exit_program on the program thread: question, then status 0 when the frame closes.
        Case{"exit_program_thread", "", 0, {"Program Terminated with exit code 5\\nExit Window?"}, {}},
        // From a callback on the message thread the process ends with the code.
        // The bad menu_click before it raises error 8 and goes on.
        Case{"exit_from_callback",
             "",
             7,
             {"BOX 2010|Ravendel Error|\\nfile \"rvgmenu\", line", "Program Terminated with exit code 7"},
             {}},
        // exit_program without a code ends with code 0, from either thread.
        Case{"exit_program_null", "", 0, {kQuestion0}, {}}, Case{"exit_null_from_callback", "", 0, {kQuestion0}, {}},
        // The end of the program grays the program's items, not the runtime's commands.
        Case{"end_grays",
             "",
             0,
             {"BEFORE leave enabled, exit enabled", "AFTER leave grayed, exit enabled", "STATE Finished"},
             {"BOX"}},
        Case{"mode_close", "", 0, {}, {"BOX"}}, Case{"mode_keep", "", 0, {"STATE Finished"}, {"BOX"}},
        // A fatal report: its box, then status -1 (seen as 255).
        Case{"fatal",
             "",
             255,
             {"BOX 2010|Ravendel Fatal Error|Internal Error - unexpected error, file \"rvtest\", line 42"},
             {}},
        // A warning box that cannot be shown ends the process without a second box.
        Case{"warning_fails",
             "0",
             255,
             {"BOX 2030|Ravendel Warning|Possible internal inconsistency\\nfile \"rvtest\", line 7"},
             {"Fatal", "NOT REACHED"}},
        // A failing menu hook is reported and start-up goes on.
        Case{"hook_fails",
             "",
             0,
             {"BOX 2010|Ravendel Error|INITIALMENU failedINITIALSETTINGS failed\\nfile \"rvkinit\", line", kQuestion0},
             {}},
        // A fault on the program thread: the run-time's report in a box, then
        // its code as status (0xC000009D, seen as 157).
        Case{"fault",
             "",
             157,
             {"BOX 2010|Quellant run-time error |mvrtl: severe (157): Program Exception - access violation"},
             {}},
        // Sizing the frame inside the hook only records the start-up placement.
        Case{"hook_placement", "", 0, {"SETSIZE -1", "GETSIZE 4 30 40 300 500", "FRAME 30 40 500 300"}, {"BOX"}},
        // The program's bar stands on the frame once a child window is active.
        Case{"bar_on_activation", "", 0, {"IDLE BAR", "FULL BAR"}, {"BOX"}},
        // No items from the hook: the runtime's own bar.
        Case{"default_menus", "", 0, {"BAR &File;&Edit;&View;&State;&Window;&Help;"}, {"BOX"}},
        // A configuration asked for inside the menu hook leaves the message
        // thread its first window.
        Case{"hook_config", "", 0, {"HOOK CONFIG 0", "ROUTINE CONFIG 1 1024"}, {"BOX"}},
        // The Exit command closes the frame without a question.
        Case{"exit_menu", "", 0, {}, {"BOX"}},
        // So does the idle bar's Exit, before any child window is shown.
        Case{"idle_exit", "", 0, {"IDLE &File > E&xit (10)"}, {"BOX"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.scenario); });

// How the frame is shown at start-up: the profile's "RVDLMaximized" first,
// then the show type the menu hook asked for.
struct Startup {
    const char* name;
    int show_type;        // asked for inside the hook
    const char* profile;  // the profile file's text, or none
    const char* shown;
};

void PrintTo(const Startup& s, std::ostream* os) { *os << s.name; }

class StartupShow : public ::testing::TestWithParam<Startup> {};

TEST_P(StartupShow, FrameShownAsAsked) {
    const Startup& c = GetParam();
    std::string profile = ::testing::TempDir() + "rv_profile_" + c.name + ".ini";
    std::remove(profile.c_str());
    if (*c.profile) {
        FILE* f = std::fopen(profile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(c.profile, f);
        std::fclose(f);
    }
    Outcome r = run("show_type", "", "RV_PROFILE_FILE='" + profile + "' RV_TEST_SHOW=" + std::to_string(c.show_type));
    std::remove(profile.c_str());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("SETSIZE -1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("SHOWN ") + c.shown), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, StartupShow,
    ::testing::Values(Startup{"minimise", 1, "", "minimised"}, Startup{"maximise", 2, "", "maximised"},
                      Startup{"normal", 3, "", "normal"},
                      Startup{"profile_maximised", 3, "[scenario_host]\nRVDLMaximized=1\n", "maximised"},
                      Startup{"profile_zero", 1, "[scenario_host]\nRVDLMaximized=0\n", "minimised"},
                      Startup{"profile_other_program", 3, "[other]\nRVDLMaximized=1\n", "normal"}),
    [](const ::testing::TestParamInfo<Startup>& info) { return std::string(info.param.name); });

// The help file named by FRVDL_HLP, each in a process of its own (the name
// is found once per process): an HTML file is shown, any other file or a
// missing one gives the runtime's own book, and an HTML file that cannot be
// read says so.
struct HelpCase {
    const char* name;
    const char* file;  // made in a fresh folder; "" for none
    bool readable;
    const char* variable;  // the value, $D standing for the folder
    const char* found;     // the help file's name, $D standing for the folder
    const char* topic;     // what the viewer shows, $D standing for the folder
    const char* text;      // a phrase of the page shown
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

class HelpFileInProcess : public ::testing::TestWithParam<HelpCase> {};

std::string with_folder(std::string s, const std::string& folder) {
    for (size_t at = s.find("$D"); at != std::string::npos; at = s.find("$D", at)) s.replace(at, 2, folder);
    return s;
}

TEST_P(HelpFileInProcess, ContentsShowsWhatTheVariableNames) {
    const HelpCase& c = GetParam();
    const std::string folder = ::testing::TempDir() + "rv_help_" + c.name + "_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    if (*c.file) {
        const std::string path = folder + "/" + c.file;
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("<html><body><p>The course's own help page</p></body></html>", f);
        std::fclose(f);
        if (!c.readable) {
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
        }
    }
    // Unreadable stays unreadable for a process started by root: it runs
    // without the capabilities that pass over file permissions.
    const std::string drop =
        !c.readable && geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    Outcome r = run("help_contents", "", "FRVDL_HLP='" + with_folder(c.variable, folder) + "' " + drop);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("HELP FILE " + with_folder(c.found, folder) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("HELP TOPIC " + with_folder(c.topic, folder) + "\n"), std::string::npos) << r.out;
    const size_t text = r.out.find("HELP TEXT ");
    ASSERT_NE(text, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.text, text), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, HelpFileInProcess,
    ::testing::Values(
        HelpCase{"hlp", "course.hlp", true, "$D/course.hlp", "$D/course.hlp", "rvhelp:index", "Help Index"},
        HelpCase{"htm", "course.htm", true, "$D/course.htm", "$D/course.htm", "file://$D/course.htm",
                 "The course's own help page"},
        HelpCase{"html", "course.html", true, "$D/course.html", "$D/course.html", "file://$D/course.html",
                 "The course's own help page"},
        HelpCase{"html_capitals", "COURSE.HTML", true, "$D/COURSE.HTML", "$D/COURSE.HTML", "file://$D/COURSE.HTML",
                 "The course's own help page"},
        HelpCase{"unreadable", "locked.html", false, "$D/locked.html", "$D/locked.html", "", "cannot be read"},
        HelpCase{"missing", "", true, "$D/absent.html", "FRVDL.HLP", "rvhelp:index", "Help Index"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// Console events and faults in a windowed program, delivered to the log
// file only: no box is shown, and the status tells the event.
struct Ending {
    const char* name;
    const char* scenario;
    const char* signal;  // sent once the program runs; empty for none
    int status;
    const char* logged;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

std::string read_file(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Each run gets a fresh directory of its own, so that nothing left by an
// earlier or a parallel run (a stale READY, an old log) is read as this
// run's.
class LoggedEnding : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "rv_ending_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern + "/";
    }
    void TearDown() override {
        if (dir.empty()) return;
        std::remove((dir + "log").c_str());
        std::remove((dir + "out").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_P(LoggedEnding, StatusAndLogWithoutBox) {
    const Ending& e = GetParam();
    std::string log = dir + "log";
    std::string out = dir + "out";
    std::string env =
        "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=handle_segv=0:detect_leaks=0 "
        "MVR_DISABLE_DIAGNOSTIC_DISPLAY=y MVR_DIAGNOSTIC_LOG_FILE=" +
        log + " ";
    std::string script = env + SCENARIO_HOST " " + e.scenario + " >" + out + " 2>/dev/null & p=$!; ";
    if (*e.signal)
        script +=
            "for i in $(seq 300); do grep -q READY " + out + " && break; sleep 0.05; done; kill -" + e.signal + " $p; ";
    script += "wait $p";
    std::string cmd = "timeout 60 sh -c '" + script + "'";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), e.status);
    std::string text = read_file(log), output = read_file(out);
    EXPECT_NE(text.find(e.logged), std::string::npos) << text;
    EXPECT_EQ(output.find("BOX"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, LoggedEnding,
    ::testing::Values(Ending{"interrupt", "idle", "INT", 0,
                             "mvrtl: error (200): program aborting due to control-C event"},
                      Ending{"quit", "idle", "QUIT", 1, "program aborting due to control-BREAK event"},
                      Ending{"hangup", "idle", "HUP", 2, "program aborting due to window-CLOSE event"},
                      Ending{"terminate", "idle", "TERM", 2, "program aborting due to window-CLOSE event"},
                      Ending{"fault", "fault", "", 157, "mvrtl: severe (157): Program Exception - access violation"}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Pause and Exit against a program thread that allocates, frees, draws and
// writes text all the time.
Outcome run_long(const std::string& scenario, const std::string& env, int limit_s) {
    std::string cmd = "QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=handle_segv=0:detect_leaks=0 " + env + " timeout " +
                      std::to_string(limit_s) + " " SCENARIO_HOST " " + scenario + " 2>/dev/null";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(PauseStress, MessageThreadAnswersThroughRandomPauses) {
    // Ctrl+S and Ctrl+Q at random moments for 20 s; after each key the
    // message thread must answer a posted task within a second (the
    // scenario ends with status 1 and "STALL" when it does not).
    Outcome r = run_long("pause_stress", "RV_STRESS_SECONDS=20", 120);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("STALL"), std::string::npos) << r.out;
    size_t at = r.out.find("KEYS ");
    ASSERT_NE(at, std::string::npos) << r.out;
    long keys = 0, resumes = 0;
    std::sscanf(r.out.c_str() + at, "KEYS %ld RESUMES %ld", &keys, &resumes);
    std::printf("%s", r.out.substr(at, r.out.find('\n', at) - at + 1).c_str());
    EXPECT_GT(resumes, 10) << r.out;
}

struct PausedExit {
    const char* way;  // RV_EXIT_WAY
    int status;
};

void PrintTo(const PausedExit& e, std::ostream* os) { *os << e.way; }

class ExitWhilePaused : public ::testing::TestWithParam<PausedExit> {};

TEST_P(ExitWhilePaused, EndsWithinFiveSeconds) {
    // The scenario ends itself with 3 ("EXIT LATE") when the process is
    // still there 5 s after the exit was asked.
    for (int run = 0; run < 5; ++run) {
        Outcome r = run_long("exit_paused", std::string("RV_EXIT_WAY=") + GetParam().way + " RV_BOX_ANSWERS=6", 60);
        EXPECT_NE(r.out.find("PAUSED"), std::string::npos) << "run " << run << "\n" << r.out;
        EXPECT_EQ(r.out.find("EXIT LATE"), std::string::npos) << "run " << run << "\n" << r.out;
        EXPECT_EQ(r.status, GetParam().status) << "run " << run << "\n" << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Runtime, ExitWhilePaused,
                         ::testing::Values(PausedExit{"key", 0}, PausedExit{"command", 0}, PausedExit{"close", 0},
                                           PausedExit{"term", 2}),
                         [](const ::testing::TestParamInfo<PausedExit>& info) { return std::string(info.param.way); });

}  // namespace
