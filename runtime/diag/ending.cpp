// Start-up, the exit handler, stops and the Ending.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/diag/diag_internal.h"
#include "runtime/diag/switches.h"

namespace rv::diag {
namespace {

std::atomic<bool> g_started{false};
std::atomic<bool> g_exit_handled{false};
std::atomic<int> g_reentrancy_mode{2};

// The exception-context record lives in static storage; "freeing" it takes
// it out of use, so a thread still holding the pointer never sees freed memory.
ExceptionContextRecord g_record_storage;
std::atomic<ExceptionContextRecord*> g_record{nullptr};

bool g_no_error_dialogs = false;
std::string g_command_line;

void read_command_line() {
    if (!g_command_line.empty()) return;
    FILE* f = std::fopen("/proc/self/cmdline", "rb");
    if (f == nullptr) return;
    int c;
    while ((c = std::fgetc(f)) != EOF) g_command_line.push_back(c == '\0' ? ' ' : static_cast<char>(c));
    std::fclose(f);
    while (!g_command_line.empty() && g_command_line.back() == ' ') g_command_line.pop_back();
}

void write_stdout(const char* text, size_t len) {
    std::fflush(stdout);
    while (len > 0) {
        ssize_t w = ::write(STDOUT_FILENO, text, len);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += w;
        len -= static_cast<size_t>(w);
    }
}

[[noreturn]] void stop_with(const char* text, size_t len, int status) {
    if (hooks().write_stop_record != nullptr) {
        hooks().write_stop_record(text, len);
    } else {
        write_stdout(text, len);
        write_stdout("\n", 1);
    }
    rtl_exit_handler();
    if (hooks().program_ended != nullptr) hooks().program_ended(status);
    process_exit(status);
}

}  // namespace

ExceptionContextRecord* exception_record() { return g_record.load(); }

void free_exception_record() { g_record.store(nullptr); }

int reentrancy_mode() { return g_reentrancy_mode.load(); }

void process_exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void break_into_debugger() {
    // A trap that is ignored still stops the process when a debugger traces
    // it, and costs nothing when none does.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTRAP, &ignore, &old);
    std::raise(SIGTRAP);
    sigaction(SIGTRAP, &old, nullptr);
}

void end_program(int status) {
    rtl_exit_handler();
    free_exception_record();
    if (switch_on(kDebuggerPresent)) break_into_debugger();
    if (switch_on(kDumpFlag1) || switch_on(kDumpFlag2)) {
        static const char kAbnormal[] = "\nabnormal program termination\n";
        ssize_t ignored = ::write(STDERR_FILENO, kAbnormal, sizeof kAbnormal - 1);
        (void)ignored;
        std::fflush(stdout);
        // The abort signal ends the process with a core dump where dumps are
        // enabled. The thread that gets here may block every other signal
        // (the run-time threads do): let this one through.
        std::signal(SIGABRT, SIG_DFL);
        sigset_t abort_signal;
        sigemptyset(&abort_signal);
        sigaddset(&abort_signal, SIGABRT);
        pthread_sigmask(SIG_UNBLOCK, &abort_signal, nullptr);
        std::raise(SIGABRT);
        process_exit(3);  // not reached
    }
    if (hooks().program_ended != nullptr) hooks().program_ended(status);
    process_exit(status);
}

void check_division_residual(double residual) {
    if (residual != 0.0 && !switch_on(kRunFlawedPentium)) issue_with_origin(0xC00000C9, __builtin_return_address(0), 0);
}

}  // namespace rv::diag

using namespace rv::diag;

void rtl_startup() {
    if (g_started.exchange(true)) return;
    g_record_storage = ExceptionContextRecord{};
    g_record.store(&g_record_storage);
    errno = 0;
    diag_thread_init();  // fault handlers and this thread's alternate stack
    prepare_stack_walk();
    install_console_events();
    if (hooks().register_converters != nullptr) hooks().register_converters();
    // This platform shows no system error boxes of its own; the switch is read
    // for completeness.
    g_no_error_dialogs = switch_on(kNoErrorDialogs);
    fp_clear_status();
    read_command_line();
    fp_apply_control(fp_control_from_options(fp_options()));
}

void rtl_exit_handler() {
    if (g_exit_handled.exchange(true)) return;
    if (hooks().close_units != nullptr) hooks().close_units();
    free_exception_record();
}

__attribute__((noinline)) void check_processor() {
    volatile double dividend = 4195835.0;
    volatile double divisor = 3145727.0;
    double quotient = dividend / divisor;
    double residual = dividend - quotient * divisor;
    check_division_residual(residual);
}

int set_reentrancy_mode(const int& mode) {
    if (mode == 3) return g_reentrancy_mode.load();
    return g_reentrancy_mode.exchange(mode);
}

void program_stop() {
    static const char kText[] = "Stop - Program terminated.";
    stop_with(kText, sizeof kText - 1, 0);
}

void program_stop(int code) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "Return code %d", code);
    stop_with(text, static_cast<size_t>(n), code);
}

void program_stop(const char* text, size_t len) {
    if (text == nullptr) len = 0;
    stop_with(text != nullptr ? text : "", len, 0);
}
