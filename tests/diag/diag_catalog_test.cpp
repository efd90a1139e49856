// The message catalog, the report line, switches, floating-point control
// and the naming of faults.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "runtime/diag/catalog.h"
#include "runtime/diag/diag_internal.h"
#include "runtime/diag/switches.h"

namespace rv::diag {
namespace {

// Checks the catalog's layout as a whole: 386 rows, bits 16 to 29 of every code clear, each
// message number used once, fixed counts per severity class, and how many templates end in the
// unit-and-file tail. Rows numbered 400 to 407 are bare "%s" templates for free text in class 2 or
// lower; every other row must end in CR LF.
TEST(DiagCatalog, ShapeOfTheCatalog) {
    ASSERT_EQ(catalog_size(), 386u);
    std::map<unsigned, int> per_class;
    std::set<int> numbers;
    int unit_and_file = 0;
    for (size_t i = 0; i < catalog_size(); ++i) {
        const CatalogRow& row = catalog_rows()[i];
        ++per_class[severity_class(row.code)];
        EXPECT_EQ(row.code & 0x3FFF0000u, 0u) << std::hex << row.code;
        EXPECT_TRUE(numbers.insert(message_number(row.code)).second) << "number used twice: " << std::hex << row.code;
        std::string text = row.text;
        uint32_t number = row.code & 0xFFFF;
        if (number >= 400 && number <= 407) {
            EXPECT_EQ(text, "%s") << std::hex << row.code;
            EXPECT_LE(severity_class(row.code), 2u);
        } else {
            ASSERT_GE(text.size(), 2u);
            EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << std::hex << row.code;
        }
        EXPECT_LE(text.size(), 393u);
        // The tail ", unit %d, file %s\r\n" is exactly 20 characters, so shorter texts are skipped
        // before compare could start before the text begins.
        if (text.size() > 20 && text.compare(text.size() - 20, 20, ", unit %d, file %s\r\n") == 0) ++unit_and_file;
        if (number >= 157 && number <= 171) {
            EXPECT_EQ(text.rfind("Program Exception - ", 0), 0u) << number;
        }
    }
    EXPECT_EQ(per_class[0], 3);
    EXPECT_EQ(per_class[1], 17);
    EXPECT_EQ(per_class[2], 16);
    EXPECT_EQ(per_class[3], 350);
    EXPECT_EQ(unit_and_file, 61);
    // Lookup is by the exact code, so each number from 0x190 to 0x197 (400 to 407) is tried with
    // no class bits, with 0x40000000 and with 0x80000000, and must be found in at least one of
    // them.
    for (uint32_t code = 0x190; code <= 0x197; ++code)
        EXPECT_TRUE(catalog_lookup(code) || catalog_lookup(code | 0x40000000) || catalog_lookup(code | 0x80000000))
            << code;
    ASSERT_NE(catalog_lookup(0x40000006), nullptr);
    EXPECT_NE(std::string(catalog_lookup(0x40000006)).find("version"), std::string::npos);
}

// Compares a sample of rows with their exact text, CR LF ending and printf conversions such as %lx
// and %8.8x included, so any edit to one of these templates shows up here.
TEST(DiagCatalog, RowsGivenWordForWord) {
    const std::map<uint32_t, std::string> rows = {
        {0x00000000, "operation completed successfully\r\n"},
        {0x40000003, "ignored requested disposition\r\n"},
        {0x80000041, "floating invalid\r\n"},
        {0x80000045, "process interrupted (SIGINT)\r\n"},
        {0x80000048, "floating overflow\r\n"},
        {0x80000049, "floating divide by zero\r\n"},
        {0x8000004A, "floating underflow\r\n"},
        {0x8000008C, "floating inexact\r\n"},
        {0x800000C8, "program aborting due to %s event\r\n"},
        {0xC0000008, "internal consistency check failure, file %s, line %d\r\n"},
        {0xC0000029, "insufficient virtual memory\r\n"},
        {0xC000009D, "Program Exception - access violation\r\n"},
        {0xC00000AC, "Program Exception - exception code = 0x%lx (%ld)\r\n"},
        {0xC00000C9, "Intel Pentium fdiv flaw detected, please update the processor\r\n"},
        {0xC000018F, "Diagnostic message buffer overflow, hex message number was %8.8x\r\n"},
    };
    for (const auto& [code, text] : rows) {
        const char* found = catalog_lookup(code);
        ASSERT_NE(found, nullptr) << std::hex << code;
        EXPECT_EQ(found, text);
    }
}

// catalog_lookup matches the whole 32-bit code: the class bits and the bits between class and
// number both count, and a number absent from the catalog gives nullptr.
TEST(DiagCatalog, LookupIsByTheExactCode) {
    EXPECT_NE(catalog_lookup(0xC0000029), nullptr);
    EXPECT_EQ(catalog_lookup(0x80000029), nullptr);  // same number, other class
    EXPECT_EQ(catalog_lookup(0xC0010029), nullptr);  // bits between class and number
    EXPECT_EQ(catalog_lookup(0xC000FFFF), nullptr);
}

// The prefix follows the class, but for numbers 400 to 407 the number matters too: 0x40000191 is
// "info" while 0x40000192 and 0x40000196 are "warning" in the same class. Class 0 has no colon
// part.
TEST(DiagCatalog, ClassPrefixes) {
    const std::map<uint32_t, std::string> prefixes = {
        {0x00000000, "mvrtl"},          {0x40000003, "mvrtl: info"},   {0x40000192, "mvrtl: warning"},
        {0x40000196, "mvrtl: warning"}, {0x40000191, "mvrtl: info"},   {0x80000192, "mvrtl: error"},
        {0x800000C8, "mvrtl: error"},   {0xC0000029, "mvrtl: severe"}, {0xC0000192, "mvrtl: severe"},
    };
    for (const auto& [code, prefix] : prefixes) EXPECT_EQ(class_prefix(code), prefix) << std::hex << code;
}

// Wraps format_report, which takes a va_list, so a test can pass the arguments directly, argc
// telling how many. The returned length must equal the written string's, which holds while the
// 512-byte buffer is large enough.
std::string report(uint32_t code, int argc, ...) {
    char out[512];
    va_list args;
    va_start(args, argc);
    size_t n = format_report(out, sizeof out, code, argc, args);
    va_end(args);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

TEST(DiagReport, ReportLines) {
    EXPECT_EQ(report(0xC0000029, 0), "mvrtl: severe (41): insufficient virtual memory\r\n");
    EXPECT_EQ(report(0x800000C8, 1, "control-C"), "mvrtl: error (200): program aborting due to control-C event\r\n");
    EXPECT_EQ(report(0xC0000008, 2, "rvgwnd.cpp", 12),
              "mvrtl: severe (8): internal consistency check failure, file rvgwnd.cpp, line 12\r\n");
    // Both %lx and %ld take the long 0x1234, giving "0x1234" and "4660".
    EXPECT_EQ(report(0xC00000AC, 2, 0x1234L, 0x1234L),
              "mvrtl: severe (172): Program Exception - exception code = 0x1234 (4660)\r\n");
    EXPECT_EQ(report(0x40000192, 1, "look out\n"), "mvrtl: warning (402): look out\n");
    // Without arguments the template is taken as it is.
    EXPECT_EQ(report(0x00000190, 0), "mvrtl (400): %s");
    // Unknown codes keep their class and number.
    EXPECT_EQ(report(0xC0001234, 0), "mvrtl: severe (4660): Message not found\n");
    // The number shows as a signed 16-bit value: 0xFFFF gives -1 while 0x1234 above gives 4660;
    // "Message not found" ends in a bare LF, not CR LF.
    EXPECT_EQ(report(0x4000FFFF, 0), "mvrtl: info (-1): Message not found\n");
}

// format_report works like snprintf: the 10-byte buffer gets the first 9 characters and a
// terminator, yet the result is the full 49-character length, and a null buffer of size 0 gives
// the same length. The zeroed va_list is never read because argc is 0.
TEST(DiagReport, ShortOutputKeepsTheFullLength) {
    char out[10];
    va_list none{};
    size_t n = format_report(out, sizeof out, 0xC0000029, 0, none);
    EXPECT_EQ(n, std::strlen("mvrtl: severe (41): insufficient virtual memory\r\n"));
    EXPECT_STREQ(out, "mvrtl: se");
    EXPECT_EQ(format_report(nullptr, 0, 0xC0000029, 0, none), n);
}

// By these cases a value is on when it starts with t, T, y or Y, or when its leading integer,
// after spaces and a sign, is nonzero: "-3", " 12" and "7x" are on, while "00", "+0", "x1", the
// empty string and other words are off.
TEST(DiagSwitches, Values) {
    const std::map<std::string, bool> values = {
        {"t", true},    {"True", true}, {"y", true},   {"Yes", true}, {"1", true},   {"-3", true},
        {" 12", true},  {"7x", true},   {"0", false},  {"", false},   {"no", false}, {"false", false},
        {"off", false}, {"00", false},  {"x1", false}, {"+0", false},
    };
    for (const auto& [value, on] : values) EXPECT_EQ(switch_value_on(value.c_str()), on) << '"' << value << '"';
    // A null value is off, as for a variable that isn't set.
    EXPECT_FALSE(switch_value_on(nullptr));
}

// switch_on reads the variable at each call, so every setenv is seen by the next check; the final
// unsetenv leaves the variable unset for later tests in this process.
TEST(DiagSwitches, ReadFromTheEnvironment) {
    setenv(kRunFlawedPentium, "0", 1);
    EXPECT_FALSE(switch_on(kRunFlawedPentium));
    setenv(kRunFlawedPentium, "T", 1);
    EXPECT_TRUE(switch_on(kRunFlawedPentium));
    unsetenv(kRunFlawedPentium);
    EXPECT_FALSE(switch_on(kRunFlawedPentium));
}

// Option bits 0 to 4 each unmask one exception by clearing one bit of the mask 0x1F, though not in
// the same order: 0x10 clears bit 0, 0x01 bit 1, 0x08 bit 4. 0x10000 adds 0x1000000 to flush
// denormals unless 0x200 is also set, and bits 17 and up are dropped.
TEST(DiagFloatingPoint, ControlFromOptions) {
    struct Case {
        uint32_t options;
        uint32_t control;
    };
    const Case cases[] = {
        {0x00000, 0x1F},       // all five exceptions masked
        {0x00010, 0x1E},       // inexact unmasked
        {0x00001, 0x1D},       // underflow unmasked
        {0x00008, 0x0F},       // invalid unmasked
        {0x0001F, 0x00},       // none masked
        {0x10000, 0x100001F},  // flush denormals
        {0x10200, 0x1F},       // ... not with 0x200
        {0xFFFE0000u, 0x1F},   // other bits do not reach the control word
    };
    for (const Case& c : cases) EXPECT_EQ(fp_control_from_options(c.options), c.control) << std::hex << c.options;
}

// exception_code_for names a fault from the signal, its si_code, the fault address, the stack
// pointer and a floating-point status word. A SIGSEGV 8 bytes below the stack pointer counts as
// stack overflow, one 0x20000 bytes below as access violation; the unknown si_code 0x7F falls back
// to the status word; a signal sent with kill (SI_USER) gives 0xE0000800.
TEST(DiagFaults, ExceptionCodesNameTheFault) {
    struct Case {
        int sig;
        int code;
        uintptr_t address;
        uintptr_t sp;
        uint32_t status;
        uint32_t expected;
    };
    const uintptr_t sp = 0x7ffd00100000;
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0x10, sp, 0, 0xC000009D},
        {SIGSEGV, SEGV_ACCERR, sp - 8, sp, 0, 0xC00000AA},        // just below the stack pointer
        {SIGSEGV, SEGV_MAPERR, sp - 0x20000, sp, 0, 0xC000009D},  // far from it
        {SIGSEGV, SEGV_BNDERR, 0x10, sp, 0, 0xC00000A1},
        {SIGBUS, BUS_ADRALN, 0x11, sp, 0, 0xC000009E},
        {SIGBUS, BUS_OBJERR, 0x1000, sp, 0, 0xC00000A7},
        {SIGILL, ILL_ILLOPN, 0, sp, 0, 0xC00000A8},
        {SIGILL, ILL_PRVOPC, 0, sp, 0, 0xC00000A6},
        {SIGTRAP, TRAP_BRKPT, 0, sp, 0, 0xC000009F},
        {SIGTRAP, TRAP_TRACE, 0, sp, 0, 0xC00000A0},
        {SIGFPE, FPE_INTDIV, 0, sp, 0, 0xC00000A4},
        {SIGFPE, FPE_INTOVF, 0, sp, 0, 0xC00000A5},
        {SIGFPE, FPE_FLTINV, 0, sp, 0, 0xC0000041},
        {SIGFPE, FPE_FLTDIV, 0, sp, 0, 0xC0000049},
        {SIGFPE, FPE_FLTRES, 0, sp, 0, 0xC000008C},
        {SIGFPE, 0x7F, 0, sp, 0x40u << 16, 0xC00000A3},  // x87 stack fault
        {SIGFPE, 0x7F, 0, sp, 0x02, 0xC00000A2},         // denormal operand
        {SIGFPE, SI_USER, 0, sp, 0, 0xE0000800},         // sent, not raised by an instruction
    };
    for (const Case& c : cases)
        EXPECT_EQ(exception_code_for(c.sig, c.code, c.address, c.sp, c.status), c.expected)
            << "signal " << c.sig << " code " << c.code;
    // The rows these codes lead to exist and name the fault.
    EXPECT_STREQ(catalog_lookup(0xC00000AA), "Program Exception - stack overflow\r\n");
    EXPECT_STREQ(catalog_lookup(0xC00000A4), "Program Exception - integer divide by zero\r\n");
}

// set_reentrancy_mode returns the previous mode, and 3 changes nothing. Trace: start 2; ask 3
// gives 2; set 0 gives 2; ask 3 gives 0; set 1 gives 0; set 2 gives 1, leaving 2 as at the start
// for later tests.
TEST(DiagReentrancy, ModeThreeOnlyReads) {
    int two = 2, zero = 0, three = 3, one = 1;
    EXPECT_EQ(set_reentrancy_mode(three), 2);  // start value
    EXPECT_EQ(set_reentrancy_mode(zero), 2);
    EXPECT_EQ(set_reentrancy_mode(three), 0);
    EXPECT_EQ(set_reentrancy_mode(one), 0);
    EXPECT_EQ(set_reentrancy_mode(two), 1);
    EXPECT_EQ(reentrancy_mode(), 2);
}

}  // namespace
}  // namespace rv::diag
