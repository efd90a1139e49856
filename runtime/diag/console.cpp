// Console events and the run-time thread.
//
// The system signals that stand for console events (interrupt: control-C,
// quit: control-BREAK, hang-up and termination: window-CLOSE) only write
// their number to a pipe; the run-time thread reads it and does the work, so
// nothing but a write runs inside the signal handler. Faults are handed to
// the same thread (see faults.cpp).
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "runtime/diag/diag_internal.h"

namespace rv::diag {
namespace {

constexpr int kMaxSignal = 65;
constexpr unsigned char kFaultMessage = 0xFF;

std::atomic<rtl_sighandler_t> g_dispositions[kMaxSignal];
int g_event_pipe[2] = {-1, -1};
std::atomic<long> g_runtime_tid{0};

void post_byte(unsigned char b) {
    int saved = errno;
    ssize_t ignored = ::write(g_event_pipe[1], &b, 1);
    (void)ignored;
    errno = saved;
}

void console_signal(int sig) { post_byte(static_cast<unsigned char>(sig)); }

int event_of_signal(int sig) {
    switch (sig) {
        case SIGINT: return 0;
        case SIGQUIT: return 1;
        case SIGHUP:
        case SIGTERM: return 2;
        default: return -1;
    }
}

void handle_console_signal(int sig) {
    int event = event_of_signal(sig);
    if (event < 0) return;
    if (console_event_handler(event) != 0) return;
    // Left to the program: run its own handler here, outside signal context.
    rtl_sighandler_t h = program_disposition(sig);
    if (is_program_handler(h)) h(sig);
}

void* runtime_thread(void*) {
    sigset_t all;
    sigfillset(&all);
    for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP}) sigdelset(&all, s);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    diag_thread_init();
    g_runtime_tid.store(static_cast<long>(::syscall(SYS_gettid)));
    for (;;) {
        unsigned char b = 0;
        ssize_t n = ::read(g_event_pipe[0], &b, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;
        if (b == kFaultMessage)
            handle_posted_fault();
        else
            handle_console_signal(b);
    }
}

}  // namespace

rtl_sighandler_t program_disposition(int sig) {
    if (sig <= 0 || sig >= kMaxSignal) return RTL_SIG_DFL;
    return g_dispositions[sig].load();
}

bool is_program_handler(rtl_sighandler_t h) {
    return h != RTL_SIG_DFL && h != RTL_SIG_IGN && h != RTL_SIG_SGE && h != RTL_SIG_ACK && h != RTL_SIG_ERR;
}

long runtime_thread_tid() { return g_runtime_tid.load(); }

bool post_fault_to_runtime_thread() {
    if (g_event_pipe[1] < 0 || g_runtime_tid.load() == 0) return false;
    post_byte(kFaultMessage);
    return true;
}

void install_console_events() {
    if (::pipe2(g_event_pipe, O_CLOEXEC) != 0) return;
    // A full pipe drops a console event rather than blocking a signal handler.
    ::fcntl(g_event_pipe[1], F_SETFL, O_NONBLOCK);
    pthread_t thread;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    int rc = pthread_create(&thread, &attr, runtime_thread, nullptr);
    pthread_attr_destroy(&attr);
    if (rc != 0) return;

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
    if (event == 0 || event == 1) {
        if (is_program_handler(program_disposition(event == 0 ? SIGINT : SIGQUIT))) return 0;
    } else if (event != 2) {
        return 0;
    }
    issue_with_origin(0x800000C8, nullptr, 1, kNames[event]);
    rtl_exit_handler();
    if (hooks().program_ended != nullptr) hooks().program_ended(event);
    process_exit(event);
}
