// The process's standard input and output on the default window.
//
// Both are connected to the near end of a pseudo-terminal; two threads of
// our own serve its far end:
// - the output thread shows what the program writes: each line as a record
//   of the default window, a partial line (a prompt) as soon as it arrives;
// - the input thread watches the program thread: while that thread waits in
//   a read of the terminal with nothing left to read, it reads one line
//   typed in the default window (with the window's line editing and the
//   "Input pending" status) and hands it to the terminal.
// Standard error stays the process's. The terminal neither echoes (the
// window does) nor rewrites line ends.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <ravendel/ravendel.h>

#include "ravendel/ravendel_c.h"

namespace {

constexpr int32_t kOutputUnit = 6;
constexpr int32_t kInputUnit = 5;
constexpr int kLineLength = 1024;
constexpr auto kWatchInterval = std::chrono::milliseconds(20);

struct Terminal {
    int master = -1;
    int near_end = -1;  // kept open to ask how much input is still unread
    dev_t device = 0;
    pid_t program_thread = 0;
};

Terminal& terminal() {
    static Terminal t;
    return t;
}

bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void serve_output() {
    std::iostream& out = rv::unit_stream(kOutputUnit);
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(terminal().master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        out.write(buffer, n);
        out.flush();  // a partial line (a prompt) shows at once
    }
}

// What the thread is doing: true when it waits in read() on the terminal.
// `switches` counts the times it has blocked so far.
bool waits_on_terminal(pid_t tid, long& switches) {
    const std::string task = "/proc/self/task/" + std::to_string(tid);
    std::ifstream status(task + "/status");
    std::string line;
    switches = -1;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches = std::atol(line.c_str() + 24);
    std::ifstream call(task + "/syscall");
    long number = -1;
    std::string fd_text;
    if (!(call >> number >> fd_text) || number != SYS_read) return false;
    int fd = static_cast<int>(std::strtol(fd_text.c_str(), nullptr, 16));
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == terminal().device;
}

int unread_input() {
    int n = 0;
    return ::ioctl(terminal().near_end, FIONREAD, &n) == 0 ? n : 0;
}

void serve_input() {
    const Terminal& t = terminal();
    long served_at = -1;
    char line[kLineLength + 1];
    for (;;) {
        std::this_thread::sleep_for(kWatchInterval);
        long switches = 0;
        if (!waits_on_terminal(t.program_thread, switches)) continue;
        // Still the read that the last line answered, or input not yet taken.
        if (switches == served_at || unread_input() > 0) continue;
        int n = window_read_line(line, kLineLength, unit_to_window(kInputUnit));
        if (n < 0) {
            // The window is gone: the program's read sees the end of the input.
            const char end_of_input = 4;
            write_all(t.master, &end_of_input, 1);
        } else {
            line[n] = '\n';
            write_all(t.master, line, static_cast<size_t>(n) + 1);
        }
        served_at = switches;
    }
}

bool open_terminal(Terminal& t) {
    t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.master < 0) return false;
    if (::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) return false;
    const char* name = ::ptsname(t.master);
    if (!name) return false;
    t.near_end = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.near_end < 0) return false;
    termios mode{};
    if (::tcgetattr(t.near_end, &mode) != 0) return false;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ISIG | IEXTEN);
    mode.c_lflag |= ICANON;
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(t.near_end, TCSANOW, &mode) != 0) return false;
    struct stat st {};
    if (::fstat(t.near_end, &st) != 0) return false;
    t.device = st.st_rdev;
    return true;
}

}  // namespace

extern "C" int rv_connect_standard_streams(void) {
    static std::mutex lock;
    static bool connected = false;
    std::lock_guard<std::mutex> guard(lock);
    if (connected) return 1;
    Terminal& t = terminal();
    if (!open_terminal(t)) {
        if (t.near_end >= 0) ::close(t.near_end);
        if (t.master >= 0) ::close(t.master);
        t = Terminal{};
        return 0;
    }
    std::fflush(stdout);
    if (::dup2(t.near_end, STDIN_FILENO) < 0 || ::dup2(t.near_end, STDOUT_FILENO) < 0) return 0;
    // Standard output is a terminal now: a line shows when it ends.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    t.program_thread = static_cast<pid_t>(::syscall(SYS_gettid));
    std::thread(serve_output).detach();
    std::thread(serve_input).detach();
    connected = true;
    return 1;
}
