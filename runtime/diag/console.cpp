// Console events and the run-time threads.
//
// The system signals that stand for console events (interrupt: control-C,
// quit: control-BREAK, hang-up and termination: window-CLOSE) only write
// their number to a pipe; the console thread reads it and does the work, so
// nothing but a write runs inside the signal handler. Faults are handed to a
// thread of their own (the fault thread, see faults.cpp), so that a console
// event is served while a fault's report waits for a person.
//
// A termination request ends the process without waiting for anyone: the
// window-CLOSE box stays up for at most kCloseGrace, and a second
// termination signal that arrives while one is being served ends the process
// at once with its own event's status.
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "runtime/diag/diag_internal.h"

namespace rv::diag {
namespace {

constexpr int kMaxSignal = 65;
constexpr unsigned char kFaultMessage = 0xFF;
// The time the window-CLOSE box may stay up before the process ends.
constexpr int kCloseGraceSeconds = 5;

std::atomic<rtl_sighandler_t> g_dispositions[kMaxSignal];
int g_event_pipe[2] = {-1, -1};  // console events
int g_fault_pipe[2] = {-1, -1};  // faults
std::atomic<long> g_fault_tid{0};
// Set once a console event that ends the process is under way.
std::atomic<bool> g_terminating{false};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<rtl_sighandler_t>::is_always_lock_free,
              "read inside signal handlers");

void post_byte(int fd, unsigned char b) {
    int saved = errno;
    ssize_t ignored = ::write(fd, &b, 1);
    (void)ignored;
    errno = saved;
}

int event_of_signal(int sig) {
    switch (sig) {
        case SIGINT: return 0;
        case SIGQUIT: return 1;
        case SIGHUP:
        case SIGTERM: return 2;
        default: return -1;
    }
}

// Whether console event `event` ends the process (the program has not taken
// control-C or control-BREAK for itself).
bool event_ends_program(int event) {
    if (event == 2) return true;
    if (event == 0 || event == 1) return !is_program_handler(program_disposition(event == 0 ? SIGINT : SIGQUIT));
    return false;
}

void console_signal(int sig) {
    int event = event_of_signal(sig);
    // A second termination request while one is served: end now.
    if (g_terminating.load() || (event_ends_program(event) && g_terminating.exchange(true))) ::_exit(event);
    post_byte(g_event_pipe[1], static_cast<unsigned char>(sig));
}

void handle_console_signal(int sig) {
    int event = event_of_signal(sig);
    if (event < 0) return;
    if (console_event_handler(event) != 0) return;
    // Left to the program: run its own handler here, outside signal context.
    rtl_sighandler_t h = program_disposition(sig);
    if (is_program_handler(h)) h(sig);
}

void block_non_faults() {
    sigset_t all;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

bool read_byte(int fd, unsigned char& b) {
    for (;;) {
        ssize_t n = ::read(fd, &b, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

void* console_thread(void*) {
    block_non_faults();
    diag_thread_init();
    unsigned char b = 0;
    while (read_byte(g_event_pipe[0], b)) handle_console_signal(b);
    return nullptr;
}

void* fault_thread(void*) {
    block_non_faults();
    diag_thread_init();
    g_fault_tid.store(static_cast<long>(::syscall(SYS_gettid)));
    unsigned char b = 0;
    while (read_byte(g_fault_pipe[0], b))
        if (b == kFaultMessage) handle_posted_fault();
    return nullptr;
}

bool start_thread(void* (*fn)(void*)) {
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&thread, &attr, fn, nullptr);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

// Ends the process with status 2 once the window-CLOSE box has had its time.
void* close_deadline(void*) {
    block_non_faults();
    struct timespec left = {kCloseGraceSeconds, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    // Whatever is on screen, and whatever holds the standard streams.
    ::_exit(2);
}

}  // namespace

rtl_sighandler_t program_disposition(int sig) {
    if (sig <= 0 || sig >= kMaxSignal) return RTL_SIG_DFL;
    return g_dispositions[sig].load();
}

bool is_program_handler(rtl_sighandler_t h) {
    return h != RTL_SIG_DFL && h != RTL_SIG_IGN && h != RTL_SIG_SGE && h != RTL_SIG_ACK && h != RTL_SIG_ERR;
}

long runtime_thread_tid() { return g_fault_tid.load(); }

bool post_fault_to_runtime_thread() {
    if (g_fault_pipe[1] < 0 || g_fault_tid.load() == 0) return false;
    post_byte(g_fault_pipe[1], kFaultMessage);
    return true;
}

void install_console_events() {
    if (::pipe2(g_fault_pipe, O_CLOEXEC) == 0 && !start_thread(fault_thread)) {
        ::close(g_fault_pipe[0]);
        ::close(g_fault_pipe[1]);
        g_fault_pipe[0] = g_fault_pipe[1] = -1;
    }
    if (::pipe2(g_event_pipe, O_CLOEXEC) != 0) return;
    // A full pipe drops a console event rather than blocking a signal handler.
    ::fcntl(g_event_pipe[1], F_SETFL, O_NONBLOCK);
    if (!start_thread(console_thread)) return;

    struct sigaction sa {};
    sa.sa_handler = console_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaction(sig, &sa, nullptr);
}

}  // namespace rv::diag

using namespace rv::diag;

rtl_sighandler_t rtl_signal(int sig, rtl_sighandler_t handler) {
    if (sig <= 0 || sig >= kMaxSignal || handler == RTL_SIG_ERR) {
        errno = EINVAL;
        return RTL_SIG_ERR;
    }
    return g_dispositions[sig].exchange(handler);
}

int console_event_handler(int event) {
    static const char* const kNames[] = {"control-C", "control-BREAK", "window-CLOSE"};
    if (!event_ends_program(event)) return 0;
    g_terminating.store(true);
    if (event == 2) start_thread(close_deadline);
    UrgentReports urgent;
    issue_with_origin(0x800000C8, nullptr, 1, kNames[event]);
    rtl_exit_handler();
    if (hooks().program_ended != nullptr) hooks().program_ended(event);
    process_exit(event);
}
