// The ".trace" table: decoding hand-made tables, and tables written by the
// build tool decoding back to the rows they were made from.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/diag/trace_table.h"
#include "tools/trace_encode.h"

namespace rv::diag {
namespace {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& le(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& name(const std::string& s) { return le(static_cast<uint32_t>(s.size()), 2).text(s); }
    Bytes& routine(const std::string& n, uint32_t start, bool long_form = false) {
        if (long_form)
            return u8(kTraceLongRoutine).u8(0).le(0, 4).le(static_cast<uint32_t>(n.size()), 2).le(start, 4).text(n);
        return u8(kTraceRoutine).u8(0).le(static_cast<uint32_t>(n.size()), 2).le(start, 4).text(n);
    }
    // A unit record around `body` (file names and entries).
    Bytes& unit(uint32_t files, uint32_t start, uint32_t size, const Bytes& body, bool swapped = false) {
        u8(swapped ? kTraceUnitSwapped : kTraceUnit).le(files, 3);
        le(swapped ? size : start, 4).le(swapped ? start : size, 4);
        le(static_cast<uint32_t>(16 + body.b.size()), 4);
        b.insert(b.end(), body.b.begin(), body.b.end());
        return *this;
    }
};

struct Variant {
    const char* name;
    bool swapped;
    bool long_routine;
    bool leading_fillers;
};

// Two units: alpha and beta in [0x1000, 0x1100), gamma in [0x2000, 0x12000).
std::vector<uint8_t> sample_table(const Variant& v) {
    Bytes first;
    first.name("/src/a.cpp").name("/src/inc/b.h");
    first.u8(kTraceLine8).u8(10);                               // line 10
    first.routine("alpha", 0x1000);                             // address 0x1000
    first.u8(0x83);                                             // line 11, address 0x1004
    first.u8(0xC7).u8(0xFD);                                    // line 8, address 0x100C
    first.u8(kTraceFile).le(1, 4);                              // b.h
    first.u8(kTraceLine16).le(300, 2);                          // line 308
    first.u8(kTraceAddr8).u8(0x0F);                             // address 0x101C
    first.routine("beta", 0x1040, v.long_routine);              // address 0x1040
    first.u8(kTraceLine32).le(static_cast<uint32_t>(-300), 4);  // line 8
    first.u8(kTraceAddr16).le(0xFF, 2);                         // address 0x1140
    Bytes second;
    second.name("/src/c.cpp");
    second.u8(kTraceLine8).u8(5);
    second.routine("gamma", 0x2000);
    second.u8(kTraceAddr32).le(0x7FF, 4);   // address 0x2800
    second.u8(0x80);                        // line 6, address 0x2801
    second.u8(kTraceLine8).u8(0xFE);        // line 4
    second.u8(kTraceAddr32b).le(0x7FE, 4);  // address 0x3000
    Bytes table;
    if (v.leading_fillers) table.u8(kTraceFiller).u8(kTraceSkip8).le(0xFFFFFFFF, 4).le(0xFFFFFFFF, 4).u8(0);
    table.unit(2, 0x1000, 0x100, first, v.swapped);
    table.u8(kTraceFiller);
    table.unit(1, 0x2000, 0x10000, second, v.swapped);
    return table.b;
}

TEST(DiagTraceTable, HandMadeTables) {
    struct Expect {
        uint32_t address;
        const char* routine;
        const char* file;
        int line;
    };
    const Expect expected[] = {
        {0x0FFF, "Unknown", "", 0},  // before every unit
        {0x1000, "alpha", "/src/a.cpp", 10},
        {0x1001, "alpha", "/src/a.cpp", 11},
        {0x1004, "alpha", "/src/a.cpp", 11},
        {0x1005, "alpha", "/src/a.cpp", 8},
        {0x100C, "alpha", "/src/a.cpp", 8},
        {0x100D, "alpha", "/src/inc/b.h", 308},
        {0x101C, "alpha", "/src/inc/b.h", 308},
        {0x101D, "Unknown", "", 0},  // between routines: beta starts beyond it
        {0x1040, "beta", "/src/inc/b.h", 308},
        {0x1041, "beta", "/src/inc/b.h", 8},
        {0x10FF, "beta", "/src/inc/b.h", 8},
        {0x1100, "Unknown", "", 0},  // past the unit's size
        {0x2000, "gamma", "/src/c.cpp", 5},
        {0x27FF, "gamma", "/src/c.cpp", 5},
        {0x2801, "gamma", "/src/c.cpp", 6},
        {0x2802, "gamma", "/src/c.cpp", 4},
        {0x3000, "gamma", "/src/c.cpp", 4},
        {0x3001, "Unknown", "", 0},  // entries run out inside the unit
    };
    const Variant variants[] = {
        {"plain", false, false, false},
        {"swapped unit records", true, false, false},
        {"long routine record", false, true, false},
        {"filler and skipped entries first", false, false, true},
    };
    for (const Variant& v : variants) {
        std::vector<uint8_t> table = sample_table(v);
        for (const Expect& e : expected) {
            TracePlace p = trace_lookup(table.data(), table.size(), e.address);
            SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(e.address));
            EXPECT_EQ(p.routine, e.routine);
            EXPECT_EQ(p.known, std::string(e.routine) != "Unknown");
            if (p.known) {
                EXPECT_EQ(p.file, e.file);
                EXPECT_EQ(p.line, e.line);
            }
        }
    }
}

TEST(DiagTraceTable, UnknownEntryEndsTheWalk) {
    Bytes body;
    body.name("/src/a.cpp").u8(kTraceLine8).u8(3).routine("alpha", 0x1000).u8(0x83).u8(0x0E).u8(0x83);
    Bytes table;
    table.unit(1, 0x1000, 0x100, body);
    EXPECT_EQ(trace_lookup(table.b.data(), table.b.size(), 0x1002).line, 4);
    EXPECT_EQ(trace_lookup(table.b.data(), table.b.size(), 0x1006).routine, "Unknown");
    // An unknown type byte where a unit record belongs ends the search too.
    std::vector<uint8_t> bad = {0x0E};
    bad.insert(bad.end(), table.b.begin(), table.b.end());
    EXPECT_EQ(trace_lookup(bad.data(), bad.size(), 0x1002).routine, "Unknown");
}

TEST(DiagTraceTable, DamagedTablesNeverReadOutside) {
    const std::vector<uint8_t> full = sample_table({"plain", false, false, false});
    // The first unit record ends where its record length says.
    const size_t first_unit_end = full[12] | full[13] << 8 | full[14] << 16 | static_cast<size_t>(full[15]) << 24;
    ASSERT_LT(first_unit_end, full.size());
    const uint32_t addresses[] = {0x1000u, 0x1005u, 0x100Du, 0x1041u, 0x2000u, 0x2802u, 0x3000u};
    for (size_t n = 0; n <= full.size(); ++n) {
        // An exact-size copy, so that a read past the end is caught by the sanitizers.
        std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        for (uint32_t a : addresses) {
            SCOPED_TRACE("cut at " + std::to_string(n) + ", address " + std::to_string(a));
            TracePlace want = trace_lookup(full.data(), full.size(), a);
            ASSERT_TRUE(want.known);
            TracePlace got = trace_lookup(cut.data(), cut.size(), a);
            // A cut table answers rightly or not at all, never with a wrong place.
            if (got.known) {
                EXPECT_EQ(got.routine, want.routine);
                EXPECT_EQ(got.file, want.file);
                EXPECT_EQ(got.line, want.line);
            } else {
                EXPECT_EQ(got.routine, "Unknown");
                // What lies wholly before the cut is still found.
                EXPECT_FALSE(n == full.size() || (n >= first_unit_end && a < 0x2000u));
            }
        }
    }
    // A record length shorter than a unit record would never move on.
    Bytes looping;
    looping.u8(kTraceUnit).le(0, 3).le(0x5000, 4).le(0x10, 4).le(0, 4);
    EXPECT_EQ(trace_lookup(looping.b.data(), looping.b.size(), 0x1000).routine, "Unknown");
    EXPECT_EQ(trace_lookup(nullptr, 0, 0x1000).routine, "Unknown");
}

// What the build tool writes decodes back to its rows for every address.
TEST(DiagTraceTable, WrittenTablesDecodeToTheirRows) {
    using rv::trace::LineRow;
    using rv::trace::Routine;
    std::vector<Routine> routines = {
        // one-byte first row, a long step, a large line jump back and forth
        {"first",
         0x1000,
         0x1400,
         {{0x1000, "/p/a.cpp", 20},
          {0x1001, "/p/a.cpp", 21},
          {0x1003, "/p/a.cpp", 40000},
          {0x1150, "/p/a.cpp", 7},
          {0x1151, "/p/h.h", 7},
          {0x1200, "/p/a.cpp", 22}}},
        {"no_lines", 0x1400, 0x1410, {}},
        // rows before the start and a repeated place are tolerated
        {"second(int)",
         0x1420,
         0x11500,
         {{0x1420, "/p/h.h", 3}, {0x1420, "/p/h.h", 4}, {0x1430, "/p/h.h", 4}, {0x1500, "/p/a.cpp", 90}}},
        {"third", 0x11500, 0x11501, {{0x11500, "/p/a.cpp", 1}}},
    };
    for (size_t per_unit : {size_t{1}, size_t{2}, size_t{64}}) {
        std::vector<uint8_t> table = rv::trace::encode_trace_table(routines, per_unit);
        for (const Routine& r : routines) {
            for (uint32_t a = r.start; a < r.end; a += (a - r.start < 0x300 ? 1 : 97)) {
                TracePlace p = trace_lookup(table.data(), table.size(), a);
                ASSERT_EQ(p.routine, r.name) << std::hex << a;
                const LineRow* row = nullptr;
                for (const LineRow& lr : r.rows)
                    if (lr.address <= a) row = &lr;
                if (row == nullptr && !r.rows.empty()) row = &r.rows.front();
                if (row == nullptr) {
                    EXPECT_EQ(p.line, 0) << std::hex << a;
                } else {
                    EXPECT_EQ(p.line, row->line) << std::hex << a;
                    EXPECT_EQ(p.file, row->file) << std::hex << a;
                }
            }
        }
        EXPECT_EQ(trace_lookup(table.data(), table.size(), 0x1410).routine, "Unknown");  // gap
        EXPECT_EQ(trace_lookup(table.data(), table.size(), 0x0FFF).routine, "Unknown");
        EXPECT_EQ(trace_lookup(table.data(), table.size(), 0x11501).routine, "Unknown");
    }
}

}  // namespace
}  // namespace rv::diag
