// Building the ".trace" table of a program image (see
// runtime/diag/trace_table.h for its layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rv::trace {

// A source line from `address` up to the next row's address (the last row of
// a routine up to the routine's end).
struct LineRow {
    uint32_t address = 0;
    std::string file;  // full path
    int32_t line = 0;
};

// One routine: code from `start` up to but excluding `end`; rows sorted by
// address and inside the routine. A routine without rows reports line 0.
struct Routine {
    std::string name;
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<LineRow> rows;
};

// Encodes routines sorted by start and not overlapping, grouping up to
// `routines_per_unit` consecutive routines into one unit.
std::vector<uint8_t> encode_trace_table(const std::vector<Routine>& routines, size_t routines_per_unit = 64);

}  // namespace rv::trace
