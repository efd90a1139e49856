// Shared state and helpers of the run-time diagnostics.
#pragma once

#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/diag/diag.h"

namespace rv::diag {

// ---- faults --------------------------------------------------------------

inline constexpr int kMaxCapturedFrames = 64;
inline constexpr int kMaxTracebackFrames = 20;

struct StackFrame {
    uintptr_t pc = 0;
    uintptr_t cfa = 0;   // canonical frame address (stack pointer at the call)
    bool exact = false;  // pc is the faulting instruction, not a return address
};

// What the fault handler records about a fault: the signal, the interrupted
// registers and the frames walked from the faulting instruction.
struct FaultContext {
    int signal = 0;
    int si_code = 0;
    uintptr_t fault_address = 0;
    uint32_t exception_code = 0;  // see exception_code_for
    uint64_t registers[23] = {};  // general registers of the interrupted thread
    bool have_registers = false;
    StackFrame frames[kMaxCapturedFrames];
    int frame_count = 0;
    bool walk_failed = false;
};

// Exception codes of this platform: their low 16 bits are the number of the
// catalog row that names the fault.
inline constexpr uint32_t kExceptionBase = 0xC0000000;
uint32_t exception_code_for(int signal, int si_code, uintptr_t fault_address, uintptr_t stack_pointer,
                            uint32_t fp_status);

// The exception-context record: allocated by rtl_startup, freed by the Ending.
struct ExceptionContextRecord {
    const FaultContext* context = nullptr;
    bool debugger_mark = false;
};

ExceptionContextRecord* exception_record();
void free_exception_record();

// ---- memory for the report texts; failures can be injected by tests -------

void* diag_alloc(size_t size);
void diag_free(void* p);
// The next `count` diag_alloc calls after `skip` successful ones return null.
void inject_alloc_failures(int skip, int count);

// ---- hooks ---------------------------------------------------------------

const DiagHooks& hooks();

// ---- issuing -------------------------------------------------------------

// The report line for `code`: "<prefix> (<number>): <message>". Writes at most
// `size` - 1 characters; returns the length of the full text.
size_t format_report(char* out, size_t size, uint32_t code, int argc, va_list args);

// While one lives on a thread, the reports issued there wait only briefly for
// reports of other threads: a console event ends the process, and a box that
// another report keeps up must not hold it back.
class UrgentReports {
public:
    UrgentReports();
    ~UrgentReports();
    UrgentReports(const UrgentReports&) = delete;
    UrgentReports& operator=(const UrgentReports&) = delete;

private:
    bool previous_;
};

// diag_issue with an explicit traceback origin (return address of the
// public caller) used when no fault context is recorded.
void issue_with_origin(uint32_t code, const void* origin, int argc, ...);

// ---- tracebacks ----------------------------------------------------------

// Appends the traceback text of `context`, or of the current point (frames
// from the caller whose return address is `origin`) when `context` is null.
void append_traceback(std::string& out, const FaultContext* context, const void* origin);

// Walks the stack from inside the fault handler and keeps the frames from the
// faulting instruction on (no memory is allocated).
void capture_fault_frames(FaultContext& fault, uintptr_t fault_pc);

// Loads the unwinder now so that the first walk in a fault handler does not.
void prepare_stack_walk();

// ---- ending --------------------------------------------------------------

// Flushes the standard streams and leaves at once with `status`; other
// threads (a window system among them) are not waited for.
[[noreturn]] void process_exit(int status);

// The Ending of severe diagnostics and traceback_report.
[[noreturn]] void end_program(int status);

// Breaks into the debugger when one is attached.
void break_into_debugger();

// ---- console events and faults -----------------------------------------

// Program disposition recorded with rtl_signal.
rtl_sighandler_t program_disposition(int sig);
bool is_program_handler(rtl_sighandler_t h);

// Starts the run-time thread and installs the console signal handling.
void install_console_events();
// Installs the fault handlers (once per process).
void install_fault_handlers();

// Turns a fault into its diagnostic. Runs on the run-time thread when the
// fault handler hands a fault over (on the faulting thread when there is no
// run-time thread).
enum class FilterDecision {
    continue_execution,    // reported; the faulting thread goes on
    pass_on,               // not handled here: the system's default action follows
    call_program_handler,  // the program's own handler for the signal takes it
};
FilterDecision exception_filter(FaultContext& fault);

// The run-time thread's id (0 before it runs).
long runtime_thread_tid();
// Wakes the run-time thread to handle the fault in the fault slot; returns
// false when no run-time thread runs.
bool post_fault_to_runtime_thread();
// Run by the run-time thread for a posted fault.
void handle_posted_fault();

// ---- floating point --------------------------------------------------------

// The abstract control value of the options word: exception mask bits 0-4
// (inexact, underflow, overflow, zero divide, invalid) and flush-denormals
// 0x1000000, valid under kFpControlMask.
inline constexpr uint32_t kFpControlMask = 0x0308001F;
uint32_t fp_control_from_options(uint32_t options);
void fp_apply_control(uint32_t control);
void fp_clear_status();
// Replaces the program's floating-point options word; returns the old one.
uint32_t fp_exchange_options(uint32_t options);
uint32_t fp_options();

// Reports the division flaw when the residual of the check is not zero.
void check_division_residual(double residual);

// ---- switches --------------------------------------------------------------

int reentrancy_mode();

}  // namespace rv::diag
