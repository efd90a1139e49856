// The ".trace" table of a program image: code addresses (offsets from the
// image's load base) to routine names, source files and lines.
//
// Layout (little-endian), a sequence of entries each starting with a type byte:
//   0                 one filler byte
//   1  unit           u24 file count, u32 start, u32 size, u32 record length
//                     (from this record to the next unit), then the file
//                     names: u16 length + characters each; the unit's line
//                     entries follow up to the end of the record
//   11 unit           as 1 with start and size swapped (size at 4, start at 8)
//   10                eight more bytes, skipped
// Inside a unit, after the file names:
//   2  routine        pad, u16 name length at 2, u32 start at 4, name at 8
//   12 long routine   u16 name length at 6, u32 start at 8, name at 12
//   3  file           u32 index into the unit's file names
//   4, 5, 6           line += signed 8-, 16-, 32-bit operand
//   7, 8, 9, 13       address += 8-, 16-, 32-, 32-bit operand + 1
//   0x80-0xBF         line += 1, address += (byte & 0x3F) + 1
//   0xC0-0xFF         line += following signed byte, address += (byte & 0x3F) + 1
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rv::diag {

enum TraceEntry : uint8_t {
    kTraceFiller = 0,
    kTraceUnit = 1,
    kTraceRoutine = 2,
    kTraceFile = 3,
    kTraceLine8 = 4,
    kTraceLine16 = 5,
    kTraceLine32 = 6,
    kTraceAddr8 = 7,
    kTraceAddr16 = 8,
    kTraceAddr32 = 9,
    kTraceSkip8 = 10,
    kTraceUnitSwapped = 11,
    kTraceLongRoutine = 12,
    kTraceAddr32b = 13,
    kTraceStep = 0x80,      // | (address step - 1), line += 1
    kTraceStepLine = 0xC0,  // | (address step - 1), then the signed line step
};

inline constexpr size_t kTraceUnitHeader = 16;

struct TracePlace {
    bool known = false;  // routine found
    std::string routine = "Unknown";
    std::string file;  // as stored (full path)
    int32_t line = 0;
};

// Looks `address` up in the table. A table that is damaged or runs out ends
// the walk like an unknown entry: routine "Unknown".
TracePlace trace_lookup(const uint8_t* table, size_t size, uint32_t address);

}  // namespace rv::diag
