// Endings that must come without a person: a fault while the drawing lock is
// held, termination signals while boxes are up, and a log file that cannot
// take the report. Each case runs the scenario host in a child process with
// a directory of its own, and kills it when it has not ended in time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifndef SCENARIO_HOST
#error SCENARIO_HOST must name the scenario program
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A scenario host running in a child process, its output read as it comes.
class Child {
public:
    Child(const std::string& scenario, const std::vector<std::string>& env) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) vars.emplace_back(*e);
        vars.emplace_back("QT_QPA_PLATFORM=offscreen");
        vars.emplace_back("ASAN_OPTIONS=handle_segv=0:detect_leaks=0");
        for (const std::string& v : env) vars.push_back(v);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(fds[0]);
            std::vector<char*> envp;
            for (std::string& v : vars) envp.push_back(v.data());
            envp.push_back(nullptr);
            std::string path = SCENARIO_HOST, arg = scenario;
            char* argv[] = {path.data(), arg.data(), nullptr};
            execve(path.c_str(), argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        out_fd_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_fd_ >= 0) close(out_fd_);
    }

    // Waits until the output holds `text`; false when it has not come in time.
    bool wait_for(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        auto until = Clock::now() + limit;
        while (out_.find(text) == std::string::npos) {
            if (Clock::now() >= until || !read_some(until)) return false;
        }
        return true;
    }

    void signal(int sig) { kill(pid_, sig); }

    // Waits for the end; the exit status, 128 + the signal that ended it, or
    // -1 when it had to be killed after `limit`.
    int finish(std::chrono::milliseconds limit) {
        auto until = Clock::now() + limit;
        for (;;) {
            int st = 0;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                ended_ = true;
                while (read_some(Clock::now() + std::chrono::milliseconds(100))) {
                }
                if (WIFEXITED(st)) return WEXITSTATUS(st);
                return 128 + WTERMSIG(st);
            }
            if (Clock::now() >= until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ended_ = true;
                return -1;
            }
            read_some(Clock::now() + std::chrono::milliseconds(20));
        }
    }

    const std::string& out() const { return out_; }

private:
    bool read_some(Clock::time_point until) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{out_fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) <= 0) return false;
        char buf[4096];
        ssize_t n = read(out_fd_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_fd_ = -1;
    bool ended_ = false;
    std::string out_;
};

// A fresh directory for one test.
std::string own_dir() {
    std::string tmpl = ::testing::TempDir() + "rv_endings_XXXXXX";
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) + "/" : ::testing::TempDir();
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const char kFaultBox[] = "BOX 2010|Quellant run-time error |mvrtl: severe (157): Program Exception - access violation";

// A fault while the program thread holds the drawing lock: the window still
// paints (its last complete picture) and resizes while the report's box is
// up, and OK ends the process with the fault's status.
TEST(Endings, FaultWhileDrawingShowsItsBoxAndEnds) {
    Child c("fault_while_drawing", {});
    int status = c.finish(std::chrono::seconds(30));
    EXPECT_EQ(status, 157) << c.out();
    EXPECT_NE(c.out().find(kFaultBox), std::string::npos) << c.out();
    EXPECT_NE(c.out().find("SHOWN ff0000"), std::string::npos) << c.out();
    EXPECT_EQ(c.out().find("NOT REACHED"), std::string::npos) << c.out();
}

const std::string kCloseBox = "program aborting due to window-CLOSE event";
const std::string kControlCBox = "program aborting due to control-C event";

// Termination signals while boxes are up that nobody answers.
struct Termination {
    const char* name;
    const char* scenario;
    const char* answers;
    const char* ready;  // sent once this is in the output
    int first;          // first signal
    const char* first_box;
    int second;  // 0: none
    int status;
    double min_seconds, max_seconds;  // from the last signal to the end
};

void PrintTo(const Termination& t, std::ostream* os) { *os << t.name; }

class Terminations : public ::testing::TestWithParam<Termination> {};

TEST_P(Terminations, EndWithoutAPerson) {
    const Termination& t = GetParam();
    Child c(t.scenario, {std::string("RV_BOX_ANSWERS=") + t.answers});
    ASSERT_TRUE(c.wait_for(t.ready)) << c.out();
    c.signal(t.first);
    auto sent = Clock::now();
    ASSERT_TRUE(c.wait_for(t.first_box)) << c.out();
    if (t.second != 0) {
        c.signal(t.second);
        sent = Clock::now();
    }
    int status = c.finish(std::chrono::seconds(20));
    double took = seconds_since(sent);
    EXPECT_EQ(status, t.status) << c.out();
    EXPECT_GE(took, t.min_seconds);
    EXPECT_LE(took, t.max_seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Terminations,
    ::testing::Values(
        // window-CLOSE: its box for at most 5 seconds, then status 2.
        Termination{"term_box_times_out", "idle", "-1", "READY", SIGTERM, kCloseBox.c_str(), 0, 2, 4.0, 8.0},
        Termination{"hup_box_times_out", "idle", "-1", "READY", SIGHUP, kCloseBox.c_str(), 0, 2, 4.0, 8.0},
        // Answered, it ends at once.
        Termination{"term_box_answered", "idle", "", "READY", SIGTERM, kCloseBox.c_str(), 0, 2, 0.0, 3.0},
        // A second termination signal ends at once with its own status.
        Termination{"term_then_int", "idle", "-1", "READY", SIGTERM, kCloseBox.c_str(), SIGINT, 0, 0.0, 3.0},
        Termination{"hup_then_term", "idle", "-1", "READY", SIGHUP, kCloseBox.c_str(), SIGTERM, 2, 0.0, 3.0},
        Termination{"int_then_quit", "idle", "-1", "READY", SIGINT, kControlCBox.c_str(), SIGQUIT, 1, 0.0, 3.0},
        // Console events are served while another report's box is up.
        Termination{"int_over_error_box", "error_box", "-1,1", "floating invalid", SIGINT, kControlCBox.c_str(), 0, 0,
                    0.0, 3.0},
        Termination{"term_over_fault_box", "fault", "-1,-1", "access violation", SIGTERM, kCloseBox.c_str(), 0, 2, 0.0,
                    8.0}),
    [](const ::testing::TestParamInfo<Termination>& info) { return std::string(info.param.name); });

// A log file that is a pipe: nothing waits for it. Without a reader the
// report goes on to its box; with a reader that does not read, the pipe
// takes what fits and the box comes all the same.
TEST(Endings, LogFileThatIsAPipeNeverBlocks) {
    for (bool with_reader : {false, true}) {
        SCOPED_TRACE(with_reader ? "reader that does not read" : "no reader");
        std::string fifo = own_dir() + "log.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int reader = with_reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        Child c("fault", {"MVR_DIAGNOSTIC_LOG_FILE=" + fifo});
        int status = c.finish(std::chrono::seconds(20));
        EXPECT_EQ(status, 157) << c.out();
        EXPECT_NE(c.out().find(kFaultBox), std::string::npos) << c.out();
        if (reader >= 0) {
            char buf[8192];
            ssize_t n = read(reader, buf, sizeof buf);
            std::string logged(buf, n > 0 ? static_cast<size_t>(n) : 0);
            EXPECT_NE(logged.find("mvrtl: severe (157): Program Exception - access violation"), std::string::npos)
                << logged;
            close(reader);
        }
        unlink(fifo.c_str());
    }
}

}  // namespace
