// Run-time diagnostics: start-up and exit handling, catalogued messages and
// their delivery, tracebacks, console events, processor faults and stops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/diag/diag_hooks.h"

namespace rv::diag {
struct FaultContext;
}

// Start-up of the run-time; the body runs once per process. Call it on the
// program thread before the main program.
void rtl_startup();

// Exit handler; the body runs once: closes the units still open.
void rtl_exit_handler();

// Prepares the calling thread for fault reporting (its own alternate signal
// stack, so that a stack overflow is reported too). rtl_startup does this for
// its thread; the window runtime calls it on every other thread it starts.
void diag_thread_init();

// Thread id (as gettid) of the thread whose fault is being reported, 0 when
// none. While it is reported that thread is stopped in the fault handler: a
// show_box hook must not wait for it (it returns 0 instead, and the text goes
// to standard error).
long diag_faulted_thread_id();

// Processor division check; a flawed processor ends the program with 0xC00000C9.
void check_processor();

// Returns the previous mode; any value but 3 becomes the new mode.
int set_reentrancy_mode(const int& mode);

// Issues the catalogued diagnostic `code`, formatting its template with the
// `argc` arguments that follow. A severe diagnostic ends the process with
// `code` as exit status.
void diag_issue(uint32_t code, int argc, ...);

inline constexpr int kDiagCaptionLong = 0;   // "Quellant run-time error "
inline constexpr int kDiagCaptionShort = 1;  // "run-time error "

// Delivers a finished text: log file, then message box or standard error.
void diag_display(int caption_choice, const char* text);

// Reports `text` followed by a traceback (of `context`, or of the caller when
// null). With a user exit code of -1 it returns with *status = 0 (1 when no
// memory was left for the text); otherwise the process ends with that code
// (0 when `user_exit_code` is null).
void traceback_report(const char* text, size_t text_len, const int* user_exit_code, int* status,
                      const rv::diag::FaultContext* context = nullptr);

// Console events: 0 control-C, 1 control-BREAK, 2 window-CLOSE. Ends the
// process, or returns 0 (false) when the program's own handler takes it.
int console_event_handler(int event);

// Signal dispositions of the program. The run-time consults them for console
// events and faults; the handlers run on a run-time thread (console events)
// or the faulting thread (faults), not inside a system signal handler.
using rtl_sighandler_t = void (*)(int);
#define RTL_SIG_DFL (reinterpret_cast<rtl_sighandler_t>(0))
#define RTL_SIG_IGN (reinterpret_cast<rtl_sighandler_t>(1))
#define RTL_SIG_SGE (reinterpret_cast<rtl_sighandler_t>(3))
#define RTL_SIG_ACK (reinterpret_cast<rtl_sighandler_t>(4))
#define RTL_SIG_ERR (reinterpret_cast<rtl_sighandler_t>(-1))

// Records the program's disposition for `sig`; returns the previous one, or
// RTL_SIG_ERR for a signal number out of range.
rtl_sighandler_t rtl_signal(int sig, rtl_sighandler_t handler);

// The stop statement: writes "Stop - Program terminated.", "Return code N" or
// the text, then ends the process (status N, else 0).
[[noreturn]] void program_stop();
[[noreturn]] void program_stop(int code);
[[noreturn]] void program_stop(const char* text, size_t len);
