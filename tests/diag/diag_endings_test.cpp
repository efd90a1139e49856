// How programs end: each case runs the probe program in a child process with
// its own environment and checks what it wrote and its exit status.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the probe left behind: exit_status stays -1 when a signal ended it, signal stays 0 when it
// exited, and out and err hold all it wrote to standard output and standard error.
struct Outcome {
    int exit_status = -1;  // when it exited
    int signal = 0;        // when a signal ended it
    std::string out;
    std::string err;
};

using Env = std::map<std::string, std::string>;

// Read in binary so the CR LF endings of report lines reach the comparisons intact; a file that
// can't be opened gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs DIAG_PROBE_PATH with args in a forked child, with the runtime's switches cleared and env
// laid on top, and waits for it. Output goes to two temporary files rather than pipes, so the
// parent can wait first and read afterwards without a full pipe stalling the child.
Outcome run_probe(const std::vector<std::string>& args, const Env& env = {}) {
    char out_name[] = "/tmp/diag_probe_out_XXXXXX";
    char err_name[] = "/tmp/diag_probe_err_XXXXXX";
    int out_fd = mkstemp(out_name);
    int err_fd = mkstemp(err_name);
    pid_t pid = fork();
    if (pid == 0) {
        // Clears every switch the runtime reads, so a value set where the tests run can't change
        // an outcome; each case then sets only what it needs.
        for (const char* name :
             {"MVR_NOERROR_DIALOGS", "MVR_IGNORE_EXCEPTIONS", "MVR__IS_DEBUGGER_PRESENT", "MVR_RUN_FLAWED_PENTIUM",
              "MVR_DISABLE_STACK_TRACE", "MVR_ENABLE_VERBOSE_STACK_TRACE", "MVR_FULL_SRC_FILE_SPEC",
              "MVR_GENERATE_DEBUG_EXCEPTION", "MVR_DISABLE_DIAGNOSTIC_DISPLAY", "MVR_DIAGNOSTIC_LOG_FILE",
              "q88_dump_flag", "tolvane_dump_flag"})
            unsetenv(name);
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        // Core dumps are off because several cases end on purpose by SIGSEGV, SIGTRAP or SIGABRT.
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        dup2(out_fd, STDOUT_FILENO);
        dup2(err_fd, STDERR_FILENO);
        std::vector<char*> argv;
        // execv needs writable char pointers, so the path and a copy of the arguments supply them,
        // and the array ends with nullptr.
        std::string path = DIAG_PROBE_PATH;
        argv.push_back(path.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when exec fails; _exit skips the exit handlers of the forked test process,
        // and 127 becomes the child's status.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(out_fd);
    close(err_fd);
    Outcome o;
    if (WIFEXITED(status)) o.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
    o.out = read_file(out_name);
    o.err = read_file(err_name);
    unlink(out_name);
    unlink(err_name);
    return o;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Line number of the first source line of the probe containing `marker`.
int probe_line(const std::string& marker) {
    // DIAG_PROBE_SOURCE names the probe's source; if the file can't be read or the marker is
    // absent the result is -1, and the checks built from it then fail.
    std::ifstream in(DIAG_PROBE_SOURCE);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (has(line, marker)) return n;
    return -1;
}

// The traceback line whose routine (third column) is `routine`, or "".
std::string frame_line(const std::string& text, const std::string& routine) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string image, pc, name;
        // Splits on whitespace and compares the third field; lines with fewer than three fields
        // are passed over, and a routine name containing a space can't match.
        if (fields >> image >> pc >> name && name == routine) return line;
    }
    return "";
}

// The column heading of the short traceback; its presence tells whether that traceback was
// written, and the verbose form has none.
const char kHeader[] = "Image              PC        Routine            Line        Source             \n";

// A severe diagnostic ends the program: the exit status is the low byte of 0xC0000029, 0x29 = 41,
// while the program_ended hook receives the whole code as a negative int.
TEST(DiagEndings, SevereDiagnosticEndsWithItsFullCode) {
    Outcome o = run_probe({"severe"});
    EXPECT_EQ(o.exit_status, 0x29);  // 0xC0000029 as a parent sees it
    EXPECT_EQ(o.err.rfind("mvrtl: severe (41): insufficient virtual memory\r\n", 0), 0u) << o.err;
    EXPECT_TRUE(has(o.err, kHeader)) << o.err;
    // The first frame is the routine that issued it, with its line.
    std::string frame = frame_line(o.err, "severe_here()");
    ASSERT_FALSE(frame.empty()) << o.err;
    EXPECT_EQ(frame.substr(0, 10), "diag_probe");
    // The Line column ends with the number of the probe line declaring severe_here, followed by
    // two spaces and the short file name in the Source column.
    EXPECT_TRUE(has(frame, std::to_string(probe_line("void severe_here()")) + "  diag_probe.cpp")) << frame;
    EXPECT_FALSE(frame_line(o.err, "main").empty()) << o.err;
    // The exit handler closed the units once, then the window side was told.
    EXPECT_EQ(o.out, "units closed\nprogram ended " + std::to_string(static_cast<int>(0xC0000029)) + "\n");
}

// Each console signal becomes an error 200 report and a status: 0 for SIGINT, 1 for SIGQUIT, 2 for
// SIGHUP and SIGTERM. With the probe's own handlers, SIGINT and SIGQUIT reach them instead and the
// probe exits with 50 plus the signal number and nothing on standard error.
TEST(DiagEndings, ConsoleEvents) {
    struct Case {
        const char* signal;
        bool own_handler;
        int status;
        const char* text;
    };
    const Case cases[] = {
        {"int", false, 0, "mvrtl: error (200): program aborting due to control-C event\r\n"},
        {"quit", false, 1, "mvrtl: error (200): program aborting due to control-BREAK event\r\n"},
        {"hup", false, 2, "mvrtl: error (200): program aborting due to window-CLOSE event\r\n"},
        {"term", false, 2, "mvrtl: error (200): program aborting due to window-CLOSE event\r\n"},
        // the program's own handlers take control-C and control-BREAK ...
        {"int", true, 50 + SIGINT, ""},
        {"quit", true, 50 + SIGQUIT, ""},
        // ... but never window-CLOSE
        {"term", true, 2, "mvrtl: error (200): program aborting due to window-CLOSE event\r\n"},
        {"hup", true, 2, "mvrtl: error (200): program aborting due to window-CLOSE event\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + (c.own_handler ? " with own handler" : ""));
        std::vector<std::string> args = {"console", c.signal};
        if (c.own_handler) args.push_back("own");
        Outcome o = run_probe(args);
        EXPECT_EQ(o.exit_status, c.status);
        EXPECT_EQ(o.err, c.text);
        // Handled cases print "own handler N", so N is the status less 50; window-close cases keep
        // status 2 and the runtime's ending even with own handlers.
        if (c.own_handler && c.status != 2) {
            EXPECT_EQ(o.out, "own handler " + std::to_string(c.status - 50) + "\n");
        } else {
            EXPECT_EQ(o.out, "units closed\nprogram ended " + std::to_string(c.status) + "\n");
        }
    }
}

// The log holds text beforehand so the check can see the report appended after it, not replacing
// it; with the display off nothing reaches standard error.
TEST(DiagEndings, LogOnlyDelivery) {
    char log[] = "/tmp/diag_log_XXXXXX";
    int fd = mkstemp(log);
    ASSERT_GE(write(fd, "earlier\n", 8), 0);
    close(fd);
    Outcome o = run_probe({"severe"}, {{"MVR_DISABLE_DIAGNOSTIC_DISPLAY", "y"}, {"MVR_DIAGNOSTIC_LOG_FILE", log}});
    std::string logged = read_file(log);
    unlink(log);
    EXPECT_EQ(o.exit_status, 0x29);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(logged.rfind("earlier\nmvrtl: severe (41): insufficient virtual memory\r\n", 0), 0u) << logged;
    EXPECT_TRUE(has(logged, kHeader));
}

// A log that can't be opened doesn't stop the report on standard error or change the ending.
TEST(DiagEndings, LogFileInAMissingDirectoryStillShowsTheText) {
    Outcome o = run_probe({"severe"}, {{"MVR_DIAGNOSTIC_LOG_FILE", "/nonexistent-dir/sub/diag.log"}});
    EXPECT_EQ(o.exit_status, 0x29);
    EXPECT_EQ(o.err.rfind("mvrtl: severe (41): insufficient virtual memory\r\n", 0), 0u) << o.err;
}

// Each fault ends with the low byte of its code as status (0x9D gives 157), its catalog line, a
// traceback naming the faulting routine, and the units closed. marker is nullptr where the line
// isn't checked: the recursive frames and the trap written into main.
TEST(DiagEndings, FaultsBecomeTheirCatalogMessages) {
    struct Case {
        const char* scenario;
        uint32_t code;
        const char* text;
        const char* routine;
        const char* marker;  // source line the frame must point at
    };
    const Case cases[] = {
        {"segv", 0xC000009D, "mvrtl: severe (157): Program Exception - access violation\r\n", "segv_here()",
         "void segv_here()"},
        {"stack", 0xC00000AA, "mvrtl: severe (170): Program Exception - stack overflow\r\n", "recurse(int)", nullptr},
        {"thread_stack", 0xC00000AA, "mvrtl: severe (170): Program Exception - stack overflow\r\n", "recurse(int)",
         nullptr},
        {"intdiv", 0xC00000A4, "mvrtl: severe (164): Program Exception - integer divide by zero\r\n", "divide()",
         "int divide()"},
        {"ill", 0xC00000A8, "mvrtl: severe (168): Program Exception - illegal instruction\r\n", "main", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        Outcome o = run_probe({c.scenario});
        EXPECT_EQ(o.exit_status, static_cast<int>(c.code & 0xFF));
        EXPECT_EQ(o.err.rfind(c.text, 0), 0u) << o.err;
        EXPECT_TRUE(has(o.err, kHeader)) << o.err;
        std::string frame = frame_line(o.err, c.routine);
        EXPECT_FALSE(frame.empty()) << o.err;
        if (c.marker != nullptr) {
            EXPECT_TRUE(has(frame, std::to_string(probe_line(c.marker)) + "  diag_probe.cpp")) << frame;
        }
        EXPECT_EQ(o.out.rfind("units closed\n", 0), 0u);
    }
}

// The probe unmasks invalid operation, so 0/0 raises it; the runtime reports error 65 (0x41), and
// the program goes on with a NaN result and exits 0.
TEST(DiagEndings, FloatingExceptionIsReportedAndTheProgramGoesOn) {
    Outcome o = run_probe({"fpe"});
    EXPECT_EQ(o.exit_status, 0);
    EXPECT_EQ(o.err, "mvrtl: error (65): floating invalid\r\n");
    EXPECT_EQ(o.out, "continued nan\n");
}

// Each switch is tried alone on the same null write: the own handler replaces the report entirely,
// ignoring exceptions leaves the default action, the verbose form trades the column table for
// frame blocks and a register dump, no traceback leaves only the report line, and full paths
// change the Source column.
TEST(DiagEndings, FaultSwitchesAndHandlers) {
    // The program's own handler takes the fault.
    Outcome own = run_probe({"segv", "own"});
    EXPECT_EQ(own.exit_status, 50 + SIGSEGV);
    EXPECT_EQ(own.out, "own handler " + std::to_string(SIGSEGV) + "\n");
    EXPECT_EQ(own.err, "");
    // Exceptions ignored: the system's default action ends the program.
    Outcome ignored = run_probe({"segv"}, {{"MVR_IGNORE_EXCEPTIONS", "1"}});
    EXPECT_EQ(ignored.signal, SIGSEGV);
    EXPECT_EQ(ignored.err, "");
    // Verbose form with the register dump.
    Outcome verbose = run_probe({"segv"}, {{"MVR_ENABLE_VERBOSE_STACK_TRACE", "yes"}});
    EXPECT_EQ(verbose.exit_status, 157);
    EXPECT_TRUE(has(verbose.err, "\r\nTraceback symbolic or hex stack dump follows:\n\nFrame # 0\n")) << verbose.err;
    EXPECT_TRUE(has(verbose.err, "segv_here()"));
    EXPECT_TRUE(has(verbose.err, "\nHex Dump Of Exception Record Context Information:\n\n"));
    EXPECT_FALSE(has(verbose.err, kHeader));
    // No traceback.
    Outcome bare = run_probe({"segv"}, {{"MVR_DISABLE_STACK_TRACE", "T"}});
    EXPECT_EQ(bare.err, "mvrtl: severe (157): Program Exception - access violation\r\n");
    // Full source paths.
    Outcome full = run_probe({"segv"}, {{"MVR_FULL_SRC_FILE_SPEC", "1"}});
    // The two spaces before "/" show that the Source column starts with an absolute path rather
    // than the short name.
    EXPECT_TRUE(has(frame_line(full.err, "segv_here()"), "  /")) << full.err;
    EXPECT_TRUE(has(frame_line(full.err, "segv_here()"), "tests/diag/diag_probe.cpp")) << full.err;
}

// program_stop writes its record to standard output before the ending: with no argument the stop
// line and status 0, with a number "Return code N" and that status, with text the text itself and
// status 0.
TEST(DiagEndings, ProgramStop) {
    struct Case {
        const char* arg;
        const char* record;
        int status;
    };
    const Case cases[] = {
        {nullptr, "Stop - Program terminated.\n", 0},
        {"7", "Return code 7\n", 7},
        {"text", "Fim do programa\n", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"stop"};
        if (c.arg != nullptr) args.push_back(c.arg);
        Outcome o = run_probe(args);
        EXPECT_EQ(o.exit_status, c.status) << c.record;
        EXPECT_EQ(o.out, std::string(c.record) + "units closed\nprogram ended " + std::to_string(c.status) + "\n");
        EXPECT_EQ(o.err, "");
    }
}

// With code -1 traceback_report writes its text and a traceback, stores 0 in status and returns;
// with 5 it ends the program with status 5. When memory for the text fails, the returning form
// stores 1 and writes nothing, and the ending form becomes the insufficient memory report with
// status 0x29.
TEST(DiagEndings, TracebackReport) {
    Outcome back = run_probe({"traceback", "-1"});
    EXPECT_EQ(back.exit_status, 0);
    EXPECT_EQ(back.out, "status 0\n");
    EXPECT_EQ(back.err.rfind(std::string("dialog failed\n") + kHeader, 0), 0u) << back.err;
    EXPECT_FALSE(frame_line(back.err, "main").empty()) << back.err;

    Outcome ends = run_probe({"traceback", "5"});
    EXPECT_EQ(ends.exit_status, 5);
    EXPECT_EQ(ends.err.rfind("dialog failed\n", 0), 0u);
    EXPECT_EQ(ends.out, "units closed\nprogram ended 5\n");

    // No memory for the text.
    Outcome nomem_back = run_probe({"traceback", "-1", "nomem"});
    EXPECT_EQ(nomem_back.exit_status, 0);
    EXPECT_EQ(nomem_back.out, "status 1\n");
    EXPECT_EQ(nomem_back.err, "");
    Outcome nomem_end = run_probe({"traceback", "5", "nomem"});
    EXPECT_EQ(nomem_end.exit_status, 0x29);
    EXPECT_EQ(nomem_end.err.rfind("mvrtl: severe (41): insufficient virtual memory\r\n", 0), 0u);
}

// The code decides whether a diagnostic returns, adds a traceback or ends: the warnings and the
// error here return, 0x40000196 and 0x194 add a traceback, and the unknown severe 0xC0001234 ends
// with status 0x34, its low byte. An accepting show_box hook takes the text with flags 0x2010 and
// standard error stays empty; a refusing one falls back to standard error.
TEST(DiagEndings, IssuingAndDelivery) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err_starts;  // "" for an empty standard error
        std::string out;
        bool traceback;
    };
    const Case cases[] = {
        {{"issue", "", "0x40000192"}, 0, "mvrtl: warning (402): free text\n", "returned\n", false},
        {{"issue", "", "0x40000196"}, 0, "mvrtl: warning (406): free text\n", "returned\n", true},
        {{"issue", "", "0x194"}, 0, "mvrtl (404): free text\n", "returned\n", true},
        {{"issue", "", "0x80000193"}, 0, "mvrtl: error (403): free text\n", "returned\n", false},
        {{"issue", "", "0xC0001234"},
         0x34,
         "mvrtl: severe (4660): Message not found\n",
         "units closed\nprogram ended " + std::to_string(static_cast<int>(0xC0001234)) + "\n",
         true},
        {{"issue", "box", "0x40000192"},
         0,
         "",
         "box [Quellant run-time error ] 0x2010: mvrtl: warning (402): free text\nreturned\n",
         false},
        {{"issue", "nobox", "0x40000192"}, 0, "mvrtl: warning (402): free text\n", "returned\n", false},
        // Without the 16 KiB buffer: the line in a block of its own, no traceback.
        {{"issue", "nomem1", "0xC0000029"},
         0x29,
         "mvrtl: severe (41): insufficient virtual memory\r\n",
         "units closed\nprogram ended " + std::to_string(static_cast<int>(0xC0000029)) + "\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        Outcome o = run_probe(c.args);
        EXPECT_EQ(o.exit_status, c.status);
        EXPECT_EQ(o.out, c.out);
        if (c.err_starts.empty()) {
            EXPECT_EQ(o.err, "");
        } else {
            // Matched as a prefix, since a traceback may follow the report line.
            EXPECT_EQ(o.err.rfind(c.err_starts, 0), 0u) << o.err;
            EXPECT_EQ(has(o.err, kHeader), c.traceback) << o.err;
        }
    }
    // Without any memory: the message number alone.
    Outcome bare = run_probe({"issue", "nomem2", "0xC0000029"});
    EXPECT_EQ(bare.exit_status, 0x29);
    EXPECT_EQ(bare.err, "41");
}

TEST(DiagEndings, SevereSwitches) {
    // The debugger mark comes with exceptions: the fault is reported, then
    // left to the system (and the debugger), which ends the program.
    Outcome marked = run_probe({"segv"}, {{"MVR__IS_DEBUGGER_PRESENT", "y"}});
    EXPECT_EQ(marked.signal, SIGSEGV);
    EXPECT_EQ(marked.err.rfind("mvrtl: severe (157): Program Exception - access violation\r\n", 0), 0u);
    // Empty standard output shows that neither the units were closed nor program_ended was called
    // before the signal.
    EXPECT_EQ(marked.out, "");
    // Without an exception there is no mark: the severe diagnostic ends the program.
    Outcome unmarked = run_probe({"severe"}, {{"MVR__IS_DEBUGGER_PRESENT", "y"}});
    EXPECT_EQ(unmarked.exit_status, 0x29);
    // A debug exception stands in for the report of an exception being
    // handled: no report, no ending, the trap.
    Outcome debug = run_probe({"segv"}, {{"MVR_GENERATE_DEBUG_EXCEPTION", "1"}});
    EXPECT_EQ(debug.signal, SIGTRAP);
    EXPECT_EQ(debug.out, "");
    EXPECT_EQ(debug.err, "");
    // A severe error raised outside exception handling keeps its report and
    // its ending.
    Outcome plain = run_probe({"severe"}, {{"MVR_GENERATE_DEBUG_EXCEPTION", "1"}});
    EXPECT_EQ(plain.signal, 0);
    EXPECT_EQ(plain.exit_status, 0x29);
    EXPECT_EQ(plain.err.rfind("mvrtl: severe (41): insufficient virtual memory\r\n", 0), 0u) << plain.err;
    // Dump flags end by the abort signal (a core dump where enabled), both
    // on the thread that raised the error and on the one that reports faults.
    for (const char* flag : {"q88_dump_flag", "tolvane_dump_flag"}) {
        Outcome dumped = run_probe({"severe"}, {{flag, "1"}});
        EXPECT_EQ(dumped.signal, SIGABRT) << flag;
        EXPECT_TRUE(has(dumped.err, "abnormal program termination")) << flag;
        // The units are closed before the abort, but program_ended is not called.
        EXPECT_EQ(dumped.out, "units closed\n") << flag;
        Outcome fault = run_probe({"segv"}, {{flag, "1"}});
        EXPECT_EQ(fault.signal, SIGABRT) << flag << " status " << fault.exit_status;
        EXPECT_TRUE(has(fault.err, "abnormal program termination")) << flag;
    }
}

// Status 201 is the low byte of 0xC00000C9, the processor check's row. The probe passes 256.0 to
// check_division_residual before check_processor, and that is reported and ends the program unless
// the switch is on; unset and "0" both count as off.
TEST(DiagEndings, ProcessorCheck) {
    struct Case {
        const char* flawed_switch;  // nullptr: not set
        int status;
    };
    const Case cases[] = {{nullptr, 201}, {"0", 201}, {"T", 0}, {"y", 0}};
    for (const Case& c : cases) {
        Env env;
        if (c.flawed_switch != nullptr) env["MVR_RUN_FLAWED_PENTIUM"] = c.flawed_switch;
        Outcome o = run_probe({"flaw"}, env);
        EXPECT_EQ(o.exit_status, c.status) << (c.flawed_switch ? c.flawed_switch : "unset");
        if (c.status == 201) {
            EXPECT_EQ(o.err.rfind(
                          "mvrtl: severe (201): Intel Pentium fdiv flaw detected, please update the processor\r\n", 0),
                      0u);
        } else {
            EXPECT_EQ(o.out, "no flaw\n");  // and the real check passes on this processor
        }
    }
}

// The probe calls rtl_exit_handler twice and then returns from main, yet standard output holds a
// single "units closed" line and no "program ended" line.
TEST(DiagEndings, ExitHandlerRunsOnce) {
    Outcome o = run_probe({"exit_handler"});
    EXPECT_EQ(o.exit_status, 0);
    EXPECT_EQ(o.out, "units closed\n");
}

}  // namespace
