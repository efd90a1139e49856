/*
 * Serializes routines and their source-line rows into the trace table's byte stream, written
 * little-endian into one growing vector. encode_trace_table cuts the routine list into consecutive
 * groups, and encode_unit turns each group into one unit record. A unit record holds a header, a
 * file-name table, and then, for each routine, any file and line changes, a routine record and
 * opcodes that step an address counter through each line's range. merged_rows first reduces each
 * routine's rows to one row per change of place, and Writer picks the shortest opcode form for
 * every step. Line and file state carry across the routines of a unit and restart at each new
 * unit.
 */
#include "tools/trace_encode.h"

#include <map>

#include "runtime/diag/trace_table.h"

namespace rv::trace {
namespace {

using rv::diag::TraceEntry;

// Appends to the caller's vector, which must outlive the Writer; every multi-byte value goes least
// significant byte first.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void le(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) u8((v >> (8 * i)) & 0xFF);
    }
    // Overwrites four bytes already written at offset `at`, so a length can be filled in once the
    // record's end is known; `at + 4` must not exceed size().
    void patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
    // Appends at most `max` bytes of `s` with no length or terminator; callers write the length
    // themselves.
    void text(const std::string& s, size_t max) {
        size_t n = s.size() < max ? s.size() : max;
        out_.insert(out_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    size_t size() const { return out_.size(); }

    // Emits a line change with the smallest operand that holds the signed delta, and nothing for
    // zero; e.g. -5 gives kTraceLine8 then 0xFB, and 300 gives kTraceLine16 then 0x2C 0x01.
    void line_step(int64_t delta) {
        if (delta == 0) return;
        if (delta >= -128 && delta <= 127) {
            u8(rv::diag::kTraceLine8);
            le(static_cast<uint32_t>(delta), 1);
        } else if (delta >= -32768 && delta <= 32767) {
            u8(rv::diag::kTraceLine16);
            le(static_cast<uint32_t>(delta), 2);
        } else {
            u8(rv::diag::kTraceLine32);
            le(static_cast<uint32_t>(delta), 4);
        }
    }
    // Moves the address counter on by `step` (>= 1) and the line by `line_delta`.
    void advance(uint32_t step, int64_t line_delta) {
        // A short step is stored as step-1 (0..63) ORed into the opcode; e.g. step 24 with line
        // delta 1 is the single byte kTraceStep|23.
        if (step <= 64 && line_delta == 1) {
            u8(rv::diag::kTraceStep | (step - 1));
        } else if (step <= 64 && line_delta >= -128 && line_delta <= 127) {
            u8(rv::diag::kTraceStepLine | (step - 1));
            le(static_cast<uint32_t>(line_delta), 1);
        } else {
            // Longer steps, or line deltas outside one byte, fall back to a separate line opcode
            // (none when the delta is zero) and an address opcode whose operand is again step-1;
            // e.g. step 200 with delta 3 gives kTraceLine8, 3, kTraceAddr8, 199.
            line_step(line_delta);
            uint32_t operand = step - 1;
            if (operand <= 0xFF) {
                u8(rv::diag::kTraceAddr8);
                le(operand, 1);
            } else if (operand <= 0xFFFF) {
                u8(rv::diag::kTraceAddr16);
                le(operand, 2);
            } else {
                u8(rv::diag::kTraceAddr32);
                le(operand, 4);
            }
        }
    }

private:
    std::vector<uint8_t>& out_;
};

// Rows with consecutive equal places merged; empty ranges dropped.
std::vector<LineRow> merged_rows(const Routine& r) {
    std::vector<LineRow> out;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const LineRow& row = r.rows[i];
        // Rows outside [start, end) are ignored.
        if (row.address < r.start || row.address >= r.end) continue;
        if (!out.empty() && out.back().address == row.address) {
            out.back() = row;  // the later row at an address wins
        } else if (out.empty() || out.back().file != row.file || out.back().line != row.line) {
            out.push_back(row);
        }
        if (out.size() >= 2 && out[out.size() - 2].file == out.back().file &&
            out[out.size() - 2].line == out.back().line)
            out.pop_back();
    }
    if (!out.empty()) out.front().address = r.start;  // the prologue belongs to the first line
    return out;
}

// Writes one unit for routines[first, last), which must be non-empty; the header size spans from
// the first routine's start to the last routine's end, gaps included.
void encode_unit(Writer& w, const std::vector<Routine>& routines, size_t first, size_t last) {
    std::vector<std::vector<LineRow>> rows;
    std::map<std::string, uint32_t> file_index;
    std::vector<std::string> files;
    for (size_t i = first; i < last; ++i) {
        rows.push_back(merged_rows(routines[i]));
        for (const LineRow& row : rows.back()) {
            // Files get indices in order of first appearance across the unit's merged rows;
            // emplace fails on a repeat, so each path is listed once.
            if (file_index.emplace(row.file, static_cast<uint32_t>(files.size())).second) files.push_back(row.file);
        }
    }
    const uint32_t start = routines[first].start;
    const uint32_t size = routines[last - 1].end - start;
    const size_t record = w.size();
    // Header: opcode, 3-byte file count, start, size, then a 4-byte length at offset 12 from the
    // record start.
    w.u8(rv::diag::kTraceUnit);
    w.le(static_cast<uint32_t>(files.size()), 3);
    w.le(start, 4);
    w.le(size, 4);
    w.le(0, 4);  // record length, patched below
    for (const std::string& f : files) {
        // Each file name is a 2-byte length followed by at most 0xFFFF bytes of the path.
        size_t n = f.size() < 0xFFFF ? f.size() : 0xFFFF;
        w.le(static_cast<uint32_t>(n), 2);
        w.text(f, n);
    }

    int64_t line = 0;
    int64_t file = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Routine& r = routines[first + k];
        const std::vector<LineRow>& rr = rows[k];
        // Place of the first line before the routine record, so that the
        // routine's first address already reports it.
        int64_t first_line = rr.empty() ? 0 : rr[0].line;
        if (!rr.empty() && file_index[rr[0].file] != file) {
            file = file_index[rr[0].file];
            w.u8(rv::diag::kTraceFile);
            w.le(static_cast<uint32_t>(file), 4);
        }
        // For a routine without rows first_line is 0, so this moves the line back to 0.
        w.line_step(first_line - line);
        line = first_line;

        size_t name_len = r.name.size() < 0xFFFF ? r.name.size() : 0xFFFF;
        w.u8(rv::diag::kTraceRoutine);
        w.u8(0);
        w.le(static_cast<uint32_t>(name_len), 2);
        w.le(r.start, 4);
        w.text(r.name, name_len);

        // Each entry brings the address counter to the last byte of its line's range.
        uint32_t addr = r.start;
        if (rr.empty()) {
            // A routine without rows still steps the counter to its last byte with no line change;
            // a one-byte routine emits nothing here.
            if (r.end - 1 > addr) w.advance(r.end - 1 - addr, 0);
            continue;
        }
        for (size_t i = 0; i < rr.size(); ++i) {
            uint32_t last_byte = (i + 1 < rr.size() ? rr[i + 1].address : r.end) - 1;
            if (i == 0) {
                // The first row's line was already set before the routine record, so only the
                // address moves.
                if (last_byte > addr) w.advance(last_byte - addr, 0);
            } else {
                int64_t f = file_index[rr[i].file];
                if (f != file) {
                    file = f;
                    w.u8(rv::diag::kTraceFile);
                    w.le(static_cast<uint32_t>(f), 4);
                }
                w.advance(last_byte - addr, rr[i].line - line);
                line = rr[i].line;
            }
            addr = last_byte;
        }
    }
    // The length counts every byte from the unit opcode to the end of the unit.
    w.patch32(record + 12, static_cast<uint32_t>(w.size() - record));
}

}  // namespace

std::vector<uint8_t> encode_trace_table(const std::vector<Routine>& routines, size_t routines_per_unit) {
    std::vector<uint8_t> out;
    Writer w(out);
    // A zero group size is taken as 1, and the last group holds the remainder; e.g. 130 routines
    // at 64 give units of 64, 64 and 2. No routines yields an empty vector.
    if (routines_per_unit == 0) routines_per_unit = 1;
    for (size_t first = 0; first < routines.size(); first += routines_per_unit) {
        size_t last = first + routines_per_unit < routines.size() ? first + routines_per_unit : routines.size();
        encode_unit(w, routines, first, last);
    }
    return out;
}

}  // namespace rv::trace
