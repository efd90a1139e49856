// Decoding the ".trace" table.
#include "runtime/diag/trace_table.h"

#include <vector>

namespace rv::diag {
namespace {

class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // True when len bytes starting at offset at lie within the n_ bytes. It checks at <= n_ first
    // and then len <= n_ - at, so the sum at + len is never formed and cannot wrap.
    bool has(size_t at, size_t len) const { return at <= n_ && len <= n_ - at; }
    uint32_t u(size_t at, int bytes) const {
        uint32_t v = 0;
        // The loop walks from the highest byte down, which decodes the table's little-endian
        // order: the bytes 0x34 0x12 with bytes = 2 give 0x1234.
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p_[at + static_cast<size_t>(i)];
        return v;
    }
    int32_t s(size_t at, int bytes) const {
        uint32_t v = u(at, bytes);
        if (bytes < 4) {
            uint32_t sign = 1u << (bytes * 8 - 1);
            // Operands shorter than four bytes are sign-extended by flipping and then subtracting
            // the sign bit. One byte 0xFF gives (0xFF ^ 0x80) - 0x80 = -1, while 0x7F stays 127.
            v = (v ^ sign) - sign;
        }
        return static_cast<int32_t>(v);
    }
    std::string text(size_t at, size_t len) const { return std::string(reinterpret_cast<const char*>(p_ + at), len); }
    uint8_t byte(size_t at) const { return p_[at]; }

private:
    const uint8_t* p_;
    size_t n_;
};

// One unit record found by trace_lookup. begin and end bound every read that walk_unit makes, and
// start and size give the code range the unit covers.
struct Unit {
    size_t begin = 0;  // offset of the unit record
    size_t end = 0;    // offset of the next unit
    uint32_t start = 0;
    uint32_t size = 0;
    uint32_t file_count = 0;
};

TracePlace walk_unit(const Reader& r, const Unit& unit, uint32_t address) {
    TracePlace place;
    std::vector<std::string> files;
    // The file names follow the 16-byte unit header. Each length and name must fit inside the
    // unit, or the lookup gives the unknown place.
    size_t at = unit.begin + kTraceUnitHeader;
    for (uint32_t i = 0; i < unit.file_count; ++i) {
        if (!r.has(at, 2) || at + 2 > unit.end) return TracePlace{};
        size_t len = r.u(at, 2);
        if (!r.has(at + 2, len) || at + 2 + len > unit.end) return TracePlace{};
        files.push_back(r.text(at + 2, len));
        at += 2 + len;
    }

    std::string routine;
    bool in_routine = false;
    uint32_t file = 0;
    int64_t line = 0;
    // Line entries are relative: addr begins at the unit's start, line begins at 0, and each entry
    // moves them on.
    uint64_t addr = unit.start;
    // Reports the routine, file and line in effect when the walk stops. Before any routine entry
    // the place stays unknown, and a file index past the names leaves the file empty.
    auto finish = [&]() {
        TracePlace found;
        if (!in_routine) return found;
        found.known = true;
        found.routine = routine;
        if (file < files.size()) found.file = files[file];
        found.line = static_cast<int32_t>(line);
        return found;
    };

    while (at < unit.end) {
        if (!r.has(at, 1)) return TracePlace{};
        uint8_t type = r.byte(at);
        auto need = [&](size_t len) { return r.has(at, len) && at + len <= unit.end; };
        bool moved = false;
        if (type >= kTraceStep) {
            size_t len = type >= kTraceStepLine ? 2 : 1;
            if (!need(len)) return TracePlace{};
            line += type >= kTraceStepLine ? r.s(at + 1, 1) : 1;
            addr += (type & 0x3Fu) + 1;
            moved = true;
            at += len;
        } else {
            switch (type) {
                case kTraceFiller: at += 1; break;
                case kTraceRoutine:
                case kTraceLongRoutine: {
                    const bool is_long = type == kTraceLongRoutine;
                    const size_t head = is_long ? 12 : 8;
                    if (!need(head)) return TracePlace{};
                    size_t len = r.u(at + (is_long ? 6 : 2), 2);
                    uint32_t start = r.u(at + (is_long ? 8 : 4), 4);
                    if (!need(head + len)) return TracePlace{};
                    // A routine that starts past the target ends the walk with the unknown place
                    // instead of reading on.
                    if (start > address) return TracePlace{};
                    routine = r.text(at + head, len);
                    in_routine = true;
                    addr = start;
                    moved = true;
                    at += head + len;
                    break;
                }
                case kTraceFile:
                    if (!need(5)) return TracePlace{};
                    file = r.u(at + 1, 4);
                    at += 5;
                    break;
                case kTraceLine8:
                case kTraceLine16:
                case kTraceLine32: {
                    int bytes = type == kTraceLine8 ? 1 : type == kTraceLine16 ? 2 : 4;
                    if (!need(1 + static_cast<size_t>(bytes))) return TracePlace{};
                    line += r.s(at + 1, bytes);
                    at += 1 + static_cast<size_t>(bytes);
                    break;
                }
                case kTraceAddr8:
                case kTraceAddr16:
                case kTraceAddr32:
                case kTraceAddr32b: {
                    int bytes = type == kTraceAddr8 ? 1 : type == kTraceAddr16 ? 2 : 4;
                    if (!need(1 + static_cast<size_t>(bytes))) return TracePlace{};
                    addr += static_cast<uint64_t>(r.u(at + 1, bytes)) + 1;
                    moved = true;
                    at += 1 + static_cast<size_t>(bytes);
                    break;
                }
                default: return TracePlace{};
            }
        }
        // Only entries that move the address are checked. The first time the address reaches or
        // passes the target, the state built so far names it.
        if (moved && addr >= address) return finish();
    }
    return TracePlace{};
}

}  // namespace

TracePlace trace_lookup(const uint8_t* table, size_t size, uint32_t address) {
    // A null table gives the unknown place without reading anything.
    if (table == nullptr) return TracePlace{};
    Reader r(table, size);
    size_t at = 0;
    while (at < size) {
        uint8_t type = r.byte(at);
        if (type == kTraceFiller) {
            at += 1;
        } else if (type == kTraceSkip8) {
            // The type byte plus its eight skipped bytes.
            at += 9;
        } else if (type == kTraceUnit || type == kTraceUnitSwapped) {
            if (!r.has(at, kTraceUnitHeader)) return TracePlace{};
            Unit unit;
            unit.begin = at;
            unit.file_count = r.u(at + 1, 3);
            uint32_t first = r.u(at + 4, 4);
            uint32_t second = r.u(at + 8, 4);
            // Type 11 stores size before start, so the two words are read in order and swapped
            // here.
            unit.start = type == kTraceUnit ? first : second;
            unit.size = type == kTraceUnit ? second : first;
            uint32_t length = r.u(at + 12, 4);
            // A length below the header size would leave at stuck or moving backwards, so it ends
            // the lookup.
            if (length < kTraceUnitHeader) return TracePlace{};
            // A length that runs past the table is clamped to the table's end.
            unit.end = r.has(at, length) ? at + length : size;
            // Comparing address - start with size, rather than address with start + size, keeps
            // the end from wrapping. With start 0x1000 and size 0x200, 0x11FF is taken but 0x1200
            // is not.
            if (address >= unit.start && address - unit.start < unit.size) return walk_unit(r, unit, address);
            at += length;
        } else {
            return TracePlace{};
        }
    }
    return TracePlace{};
}

}  // namespace rv::diag
