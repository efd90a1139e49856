// A small program for the diagnostics tests: each scenario runs one ending
// of a program (severe error, console event, fault, stop, ...). The test
// reads what it wrote and its exit status.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/diag/diag.h"
#include "runtime/diag/diag_internal.h"

int recurse(int depth);

namespace {

// Uses write(2), unbuffered and async-signal-safe, so text from hooks and signal handlers appears
// in order and survives _exit or death by a signal.
void say(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

void units_closed() { say("units closed\n"); }

void program_ended(int code) {
    char text[64];
    snprintf(text, sizeof text, "program ended %d\n", code);
    say(text);
}

// Prints caption, flags and text to standard output so the test sees what the box would show;
// returning 1 means shown, while box_refused's 0 makes the runtime fall back to standard error.
int box_shown(const char* text, const char* caption, unsigned flags) {
    char head[128];
    snprintf(head, sizeof head, "box [%s] %#x: ", caption, flags);
    say(head);
    say(text);
    return 1;
}

int box_refused(const char*, const char*, unsigned) { return 0; }

// Exits with 50 plus the signal number so the test can tell which signal reached the program's
// handler.
void own_handler(int sig) {
    char text[64];
    snprintf(text, sizeof text, "own handler %d\n", sig);
    say(text);
    _exit(50 + sig);
}

// Overflows the stack of a second thread, set up with diag_thread_init first, for the thread_stack
// case.
void* overflow_thread(void*) {
    diag_thread_init();
    recurse(0);
    return nullptr;
}

// Sends the signal to itself and waits; the runtime's handling ends the process, so the loop never
// leaves.
void wait_for_signal(int sig) {
    kill(getpid(), sig);
    for (;;) pause();
}

}  // namespace

// Outside the anonymous namespace so that the traceback shows short names.
volatile int g_zero = 0;
// Volatile, so the compiler can't fold the null write or the division by zero away.
volatile int* volatile g_null = nullptr;

// noinline keeps each routine a frame of its own, so the traceback can be searched by its name and
// source line.
__attribute__((noinline)) void segv_here() { *g_null = 1; }

// Each frame holds 512 volatile bytes and adds pad[0] after the call, so the recursion can't turn
// into a loop and the stack runs out quickly.
__attribute__((noinline)) int recurse(int depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth < 0) return 0;  // never: the stack runs out first
    return recurse(depth + 1) + pad[0];
}

__attribute__((noinline)) int divide() { return 100 / g_zero; }

// 0/0 raises invalid operation, which the fpe scenario unmasks.
__attribute__((noinline)) double invalid() {
    volatile double zero = 0.0;
    return zero / zero;
}

__attribute__((noinline)) void severe_here() { diag_issue(0xC0000029, 0); }

int main(int argc, char** argv) {
    alarm(20);  // a hung scenario ends on its own
    if (argc < 2) return 100;
    const std::string what = argv[1];
    const std::string arg = argc > 2 ? argv[2] : "";

    // Hooks go in before rtl_startup; show_box stays unset unless box or nobox is given.
    DiagHooks hooks;
    hooks.close_units = units_closed;
    hooks.program_ended = program_ended;
    if (arg == "box") hooks.show_box = box_shown;
    if (arg == "nobox") hooks.show_box = box_refused;
    diag_set_hooks(hooks);
    if (what == "fpe") rv::diag::fp_exchange_options(0x8);  // invalid operation unmasked
    rtl_startup();

    if (what == "issue") {
        // issue CODE [box|nobox|nomem1|nomem2]
        uint32_t code = static_cast<uint32_t>(std::strtoul(argc > 3 ? argv[3] : "0", nullptr, 0));
        if (arg == "nomem1") rv::diag::inject_alloc_failures(0, 1);
        if (arg == "nomem2") rv::diag::inject_alloc_failures(0, 2);
        if (code == 0xC0000029) {
            severe_here();
        } else {
            diag_issue(code, 1, "free text\n");
        }
        // Reached only when the diagnostic returned.
        say("returned\n");
        return 0;
    }
    if (what == "severe") severe_here();
    if (what == "console") {
        // A third argument, "own", installs the probe's handlers for SIGINT and SIGQUIT.
        if (argc > 3) {
            rtl_signal(SIGINT, own_handler);
            rtl_signal(SIGQUIT, own_handler);
        }
        wait_for_signal(arg == "int" ? SIGINT : arg == "quit" ? SIGQUIT : arg == "hup" ? SIGHUP : SIGTERM);
    }
    if (what == "segv") {
        if (arg == "own") rtl_signal(SIGSEGV, own_handler);
        segv_here();
    }
    if (what == "stack") recurse(0);
    if (what == "thread_stack") {
        pthread_t t;
        pthread_create(&t, nullptr, overflow_thread, nullptr);
        pthread_join(t, nullptr);
    }
    if (what == "intdiv") divide();
    if (what == "ill") __builtin_trap();
    if (what == "fpe") {
        double r = invalid();
        printf("continued %s\n", r != r ? "nan" : "number");
        return 0;
    }
    if (what == "stop") {
        if (arg == "text") program_stop("Fim do programa", 15);
        if (arg.empty()) program_stop();
        program_stop(std::atoi(arg.c_str()));
    }
    if (what == "traceback") {
        // traceback CODE [nomem]
        int code = std::atoi(arg.c_str());
        if (argc > 3) rv::diag::inject_alloc_failures(0, 1);
        // -7 shows a status that traceback_report didn't store.
        int status = -7;
        traceback_report("dialog failed", 13, &code, &status);
        printf("status %d\n", status);
        return 0;
    }
    if (what == "flaw") {
        rv::diag::check_division_residual(256.0);
        check_processor();
        say("no flaw\n");
        return 0;
    }
    if (what == "exit_handler") {
        rtl_exit_handler();
        rtl_exit_handler();
        return 0;
    }
    // An unknown scenario, or one that returned when it should have ended, exits 99.
    return 99;
}
