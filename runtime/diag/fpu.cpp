// Floating-point control from the program's options word.
#include <atomic>
#include <cfenv>

#include "runtime/diag/diag_internal.h"

namespace rv::diag {
namespace {

// Abstract control bits (a set bit masks the exception).
constexpr uint32_t kMaskInexact = 0x01;
constexpr uint32_t kMaskUnderflow = 0x02;
constexpr uint32_t kMaskOverflow = 0x04;
constexpr uint32_t kMaskZeroDivide = 0x08;
constexpr uint32_t kMaskInvalid = 0x10;
constexpr uint32_t kFlushDenormals = 0x01000000;

// Only the word is held, process-wide; storing it changes no register, so a new word takes effect
// when fp_apply_control runs on a thread.
std::atomic<uint32_t> g_options{0};

}  // namespace

// Starts from 31, all five exceptions masked. Options bits 0-3 flip control bits 1-4 (underflow,
// overflow, zero divide, invalid), and options bit 0x10 unmasks inexact. Example: options 0x05
// gives 31 ^ 0x0A = 0x15, so underflow and zero divide are unmasked.
uint32_t fp_control_from_options(uint32_t options) {
    uint32_t control = ((options & 0x10) == 0 ? 31u : 30u) ^ ((options & 0xF) << 1);
    // Flushing needs 0x10000 set and 0x200 clear.
    if ((options & 0x10000) != 0 && (options & 0x200) == 0) control |= kFlushDenormals;
    return control & kFpControlMask;
}

uint32_t fp_exchange_options(uint32_t options) { return g_options.exchange(options); }
uint32_t fp_options() { return g_options.load(); }

#if defined(__x86_64__) || defined(__i386__)

void fp_clear_status() {
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    // Clears the six sticky SSE flags; fnclex then clears the x87 ones.
    mxcsr &= ~0x3Fu;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    __asm__ volatile("fnclex");
}

void fp_apply_control(uint32_t control) {
    // Clearing first keeps an already set x87 flag from firing at the next x87 instruction once
    // its exception is unmasked.
    fp_clear_status();
    // The denormal-operand exception stays masked: it is not one of the five
    // exceptions the options word governs.
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~(0x1F80u | 0x8040u);  // exception masks, flush-to-zero, denormals-are-zero
    mxcsr |= 0x0100u;               // denormal operand masked
    if (control & kMaskInvalid) mxcsr |= 0x0080u;
    if (control & kMaskZeroDivide) mxcsr |= 0x0200u;
    if (control & kMaskOverflow) mxcsr |= 0x0400u;
    if (control & kMaskUnderflow) mxcsr |= 0x0800u;
    if (control & kMaskInexact) mxcsr |= 0x1000u;
    if (control & kFlushDenormals) mxcsr |= 0x8040u;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));

    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    // Only the six mask bits change; the precision and rounding bits stay as they were.
    cw = static_cast<uint16_t>(cw & ~0x003Fu);
    cw |= 0x0002u;  // denormal operand masked
    if (control & kMaskInvalid) cw |= 0x0001u;
    if (control & kMaskZeroDivide) cw |= 0x0004u;
    if (control & kMaskOverflow) cw |= 0x0008u;
    if (control & kMaskUnderflow) cw |= 0x0010u;
    if (control & kMaskInexact) cw |= 0x0020u;
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

#else

void fp_clear_status() { std::feclearexcept(FE_ALL_EXCEPT); }

void fp_apply_control(uint32_t control) {
    fp_clear_status();
    int enable = 0;
    if (!(control & kMaskInvalid)) enable |= FE_INVALID;
    if (!(control & kMaskZeroDivide)) enable |= FE_DIVBYZERO;
    if (!(control & kMaskOverflow)) enable |= FE_OVERFLOW;
    if (!(control & kMaskUnderflow)) enable |= FE_UNDERFLOW;
    if (!(control & kMaskInexact)) enable |= FE_INEXACT;
    // Everything is disabled first, so an exception unmasked earlier is masked again when its bit
    // is now set; this path leaves kFlushDenormals unapplied.
    fedisableexcept(FE_ALL_EXCEPT);
    if (enable != 0) feenableexcept(enable);
}

#endif

}  // namespace rv::diag
