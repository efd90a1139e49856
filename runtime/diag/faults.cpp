// Processor faults: the fault handler, the alternate signal stacks and the
// exception filter that turns a fault into its diagnostic.
//
// The handler runs on the faulting thread's alternate stack. It records the
// registers and walks the stack into a fault slot, hands the slot to the
// run-time thread (which formats, delivers and usually ends the process) and
// waits for its decision.
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include "runtime/diag/diag_internal.h"
#include "runtime/diag/switches.h"

namespace rv::diag {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP};
constexpr size_t kAltStackSize = 256 * 1024;
constexpr uintptr_t kStackOverflowReach = 64 * 1024;

// Catalog numbers of the fault rows.
enum : uint32_t {
    kAccessViolation = 157,
    kDatatypeMisalignment = 158,
    kBreakpoint = 159,
    kSingleStep = 160,
    kArrayBoundsExceeded = 161,
    kDenormalOperand = 162,
    kFloatingStackCheck = 163,
    kIntegerDivideByZero = 164,
    kIntegerOverflow = 165,
    kPrivilegedInstruction = 166,
    kInPageError = 167,
    kIllegalInstruction = 168,
    kNoncontinuable = 169,
    kStackOverflow = 170,
    kInvalidDisposition = 171,
    kFloatInvalid = 65,
    kFloatOverflow = 72,
    kFloatDivideByZero = 73,
    kFloatUnderflow = 74,
    kFloatInexact = 140,
};

std::atomic<bool> g_installed{false};
int g_reply_pipe[2] = {-1, -1};
std::atomic<long> g_slot_owner{0};
FaultContext g_slot;

struct AltStack {
    void* memory = nullptr;
    size_t size = 0;
    ~AltStack() {
        if (memory == nullptr) return;
        stack_t ss{};
        ss.ss_flags = SS_DISABLE;
        sigaltstack(&ss, nullptr);
        munmap(memory, size);
    }
};
thread_local AltStack t_alt_stack;

long current_tid() { return static_cast<long>(::syscall(SYS_gettid)); }

void restore_default(int sig) {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// Leaves the fault to the system: with the default action back in place the
// faulting instruction faults again on return; a sent signal is sent anew.
void pass_on(int sig, const siginfo_t* si) {
    restore_default(sig);
    if (si->si_code <= 0 || sig == SIGTRAP) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, sig);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::syscall(SYS_tgkill, ::getpid(), current_tid(), sig);
    }
}

// Masks the floating-point exception that fired in the interrupted context,
// so that the instruction completes with its masked result on return.
void mask_fired_fp_exception(ucontext_t* uc, int si_code) {
#if defined(__x86_64__)
    fpregset_t fp = uc->uc_mcontext.fpregs;
    if (fp == nullptr) return;
    unsigned sse = 0;
    unsigned x87 = 0;
    switch (si_code) {
        case FPE_FLTINV:
            sse = 0x0080;
            x87 = 0x01;
            break;
        case FPE_FLTDIV:
            sse = 0x0200;
            x87 = 0x04;
            break;
        case FPE_FLTOVF:
            sse = 0x0400;
            x87 = 0x08;
            break;
        case FPE_FLTUND:
            sse = 0x0800;
            x87 = 0x10;
            break;
        case FPE_FLTRES:
            sse = 0x1000;
            x87 = 0x20;
            break;
        default:
            sse = 0x1F80;
            x87 = 0x3F;
            break;
    }
    fp->mxcsr = (fp->mxcsr | sse) & ~0x3Fu;
    fp->cwd = static_cast<uint16_t>(fp->cwd | x87);
    fp->swd = static_cast<uint16_t>(fp->swd & ~0x80FFu);
#else
    (void)uc;
    (void)si_code;
#endif
}

void fault_signal(int sig, siginfo_t* si, void* raw) {
    int saved_errno = errno;
    auto* uc = static_cast<ucontext_t*>(raw);
    const long me = current_tid();

    // One fault at a time. A fault inside the handling of this thread's own
    // fault is passed on at once.
    for (;;) {
        long expected = 0;
        if (g_slot_owner.compare_exchange_strong(expected, me)) break;
        if (expected == me) {
            pass_on(sig, si);
            errno = saved_errno;
            return;
        }
        struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }

    FaultContext& fault = g_slot;
    fault = FaultContext{};
    fault.signal = sig;
    fault.si_code = si->si_code;
    fault.fault_address = reinterpret_cast<uintptr_t>(si->si_addr);
    uintptr_t pc = 0;
    uintptr_t sp = 0;
    uint32_t fp_status = 0;
#if defined(__x86_64__)
    for (int i = 0; i < 23; ++i) fault.registers[i] = static_cast<uint64_t>(uc->uc_mcontext.gregs[i]);
    fault.have_registers = true;
    pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    if (uc->uc_mcontext.fpregs != nullptr)
        fp_status = (uc->uc_mcontext.fpregs->mxcsr & 0x3F) | (static_cast<uint32_t>(uc->uc_mcontext.fpregs->swd) << 16);
#endif
    fault.exception_code = exception_code_for(sig, si->si_code, fault.fault_address, sp, fp_status);
    capture_fault_frames(fault, pc);

    FilterDecision decision;
    if (me != runtime_thread_tid() && post_fault_to_runtime_thread()) {
        unsigned char answer = 0;
        ssize_t n;
        do {
            n = ::read(g_reply_pipe[0], &answer, 1);
        } while (n < 0 && errno == EINTR);
        decision = n == 1 ? static_cast<FilterDecision>(answer) : FilterDecision::pass_on;
    } else {
        decision = exception_filter(fault);
    }

    g_slot_owner.store(0);
    switch (decision) {
        case FilterDecision::continue_execution:
            if (sig == SIGFPE) mask_fired_fp_exception(uc, si->si_code);
            break;
        case FilterDecision::call_program_handler: {
            // As with the C library's signal(): the disposition goes back to
            // default before the program's handler runs, so a second fault
            // of the kind is reported.
            rtl_sighandler_t h = rtl_signal(sig, RTL_SIG_DFL);
            if (is_program_handler(h)) h(sig);
            break;
        }
        case FilterDecision::pass_on: pass_on(sig, si); break;
    }
    errno = saved_errno;
}

uint32_t issue_for_fault(uint32_t exception_code) {
    uint32_t low = exception_code & 0xFFFF;
    if ((exception_code & 0xFFFF0000u) == kExceptionBase && low >= kAccessViolation && low <= kInvalidDisposition)
        return kExceptionBase | low;
    if ((exception_code & 0xFFFF0000u) == kExceptionBase &&
        (low == kFloatInvalid || low == kFloatOverflow || low == kFloatDivideByZero || low == kFloatUnderflow ||
         low == kFloatInexact))
        return 0x80000000u | low;
    return 0xC00000ACu;
}

}  // namespace

uint32_t exception_code_for(int sig, int code, uintptr_t fault_address, uintptr_t sp, uint32_t fp_status) {
    auto named = [](uint32_t n) { return kExceptionBase | n; };
    const bool sent = code <= 0;  // kill(), raise(), sigqueue()
    switch (sig) {
        case SIGSEGV:
            if (!sent && code == SEGV_BNDERR) return named(kArrayBoundsExceeded);
            if (!sent && sp != 0 && fault_address + kStackOverflowReach >= sp &&
                fault_address <= sp + kStackOverflowReach)
                return named(kStackOverflow);
            return named(kAccessViolation);
        case SIGBUS:
            if (!sent && (code == BUS_ADRERR || code == BUS_OBJERR)) return named(kInPageError);
            return named(kDatatypeMisalignment);
        case SIGILL:
            if (!sent && (code == ILL_PRVOPC || code == ILL_PRVREG)) return named(kPrivilegedInstruction);
            return named(kIllegalInstruction);
        case SIGTRAP: return named(code == TRAP_TRACE ? kSingleStep : kBreakpoint);
        case SIGFPE:
            if (!sent) {
                switch (code) {
                    case FPE_INTDIV: return named(kIntegerDivideByZero);
                    case FPE_INTOVF: return named(kIntegerOverflow);
                    case FPE_FLTDIV: return named(kFloatDivideByZero);
                    case FPE_FLTOVF: return named(kFloatOverflow);
                    case FPE_FLTUND: return named(kFloatUnderflow);
                    case FPE_FLTRES: return named(kFloatInexact);
                    case FPE_FLTINV: return named(kFloatInvalid);
                    case FPE_FLTSUB: return named(kArrayBoundsExceeded);
                    default: break;
                }
                if (fp_status & (0x40u << 16)) return named(kFloatingStackCheck);  // x87 stack fault
                if (fp_status & 0x02u || fp_status & (0x02u << 16)) return named(kDenormalOperand);
            }
            break;
        default: break;
    }
    // Not a fault with a name: the signal and its code, kept apart from the
    // named rows.
    return 0xE0000000u | (static_cast<uint32_t>(sig & 0x7F) << 8) | (static_cast<uint32_t>(code) & 0xFF);
}

FilterDecision exception_filter(FaultContext& fault) {
    if (switch_on(kIgnoreExceptions)) return FilterDecision::pass_on;
    ExceptionContextRecord* record = exception_record();
    if (record != nullptr) {
        record->context = &fault;
        record->debugger_mark = switch_on(kDebuggerPresent);
    }
    FilterDecision decision = FilterDecision::pass_on;
    if (is_program_handler(program_disposition(fault.signal))) {
        decision = FilterDecision::call_program_handler;
    } else {
        uint32_t code = issue_for_fault(fault.exception_code);
        if (code == 0xC00000ACu) {
            long low = static_cast<long>(fault.exception_code & 0xFFFF);
            issue_with_origin(code, nullptr, 2, low, low);
        } else {
            issue_with_origin(code, nullptr, 0);
        }
        // Severe rows only come back here under the debugger mark; the
        // fault then goes on to the system (and the debugger).
        decision = (code >> 30) == 3 ? FilterDecision::pass_on : FilterDecision::continue_execution;
    }
    if (record != nullptr) record->context = nullptr;
    return decision;
}

void handle_posted_fault() {
    unsigned char answer = static_cast<unsigned char>(exception_filter(g_slot));
    ssize_t ignored = ::write(g_reply_pipe[1], &answer, 1);
    (void)ignored;
}

void install_fault_handlers() {
    if (g_installed.exchange(true)) return;
    if (::pipe2(g_reply_pipe, O_CLOEXEC) != 0) g_reply_pipe[0] = g_reply_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_sigaction = fault_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int sig : kFaultSignals) sigaction(sig, &sa, nullptr);
}

}  // namespace rv::diag

long diag_faulted_thread_id() { return rv::diag::g_slot_owner.load(); }

void diag_thread_init() {
    using namespace rv::diag;
    install_fault_handlers();
    if (t_alt_stack.memory != nullptr) return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t total = kAltStackSize + page;
    void* mem = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mem == MAP_FAILED) return;
    mprotect(mem, page, PROT_NONE);  // guard below the alternate stack
    stack_t ss{};
    ss.ss_sp = static_cast<char*>(mem) + page;
    ss.ss_size = kAltStackSize;
    if (sigaltstack(&ss, nullptr) != 0) {
        munmap(mem, total);
        return;
    }
    t_alt_stack.memory = mem;
    t_alt_stack.size = total;
}
