// trace_gen IMAGE OUTPUT
//
// Builds the ".trace" table of a linked program from its symbol table (nm)
// and its debug line information (objdump, addr2line for full source paths)
// and writes it to OUTPUT, ready to be added to IMAGE as section ".trace".
// Addresses are the image's own (offsets from the load base for a
// position-independent program).
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/trace_encode.h"

namespace {

using rv::trace::LineRow;
using rv::trace::Routine;

// Wraps `s` in single quotes for the shell, writing each embedded quote as '\'' (close, escaped
// quote, reopen), so a file name reaches popen as one word.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs the command through the shell and appends each output line, minus trailing CR and LF, to
// `lines`; returns true only when the command exits with status 0, though lines read before a
// failure are still appended.
bool run(const std::string& command, std::vector<std::string>& lines) {
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return false;
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&buf, &cap, p)) >= 0) {
        std::string line(buf, static_cast<size_t>(n));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(std::move(line));
    }
    free(buf);
    return pclose(p) == 0;
}

// Accepts only a non-empty string that strtoull consumes to its end in base 16.
bool parse_hex(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtoull(s.c_str(), &end, 16);
    return end != nullptr && *end == '\0';
}

struct Symbol {
    uint64_t start;
    uint64_t size;
    std::string name;
};

// Code symbols from "nm -C -S --defined-only": "ADDR [SIZE] TYPE NAME".
std::vector<Symbol> read_symbols(const std::string& image) {
    std::vector<std::string> lines;
    std::vector<Symbol> out;
    // A failing nm yields no symbols, which main reports as an error.
    if (!run("nm -C -S --defined-only " + quote(image) + " 2>/dev/null", lines)) return out;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string a, b, c;
        if (!(in >> a >> b)) continue;
        uint64_t start = 0, size = 0;
        std::string type;
        if (!parse_hex(a, start)) continue;
        // A symbol without a size has its one-letter type as the second field, e.g.
        // "0000000000001000 t _init"; otherwise the second field is the size and the type follows.
        if (b.size() == 1) {
            type = b;
        } else {
            if (!parse_hex(b, size) || !(in >> c) || c.size() != 1) continue;
            type = c;
        }
        // Only text-section symbols, local or global, and weak symbols are kept.
        if (type != "T" && type != "t" && type != "W" && type != "w") continue;
        std::string name;
        // The name is the rest of the line, since demangled names can contain spaces.
        std::getline(in, name);
        size_t lead = name.find_first_not_of(' ');
        name = lead == std::string::npos ? std::string() : name.substr(lead);
        if (name.empty() || start > UINT32_MAX) continue;
        out.push_back({start, size, name});
    }
    // Ties at one address put larger sizes first, so a sized symbol precedes a zero-size alias;
    // the stable sort otherwise keeps nm's order.
    std::stable_sort(out.begin(), out.end(), [](const Symbol& x, const Symbol& y) {
        if (x.start != y.start) return x.start < y.start;
        return x.size > y.size;  // the sized symbol of an address first
    });
    return out;
}

struct RawRow {
    uint64_t address;
    std::string base;  // file name as objdump prints it
    int64_t line;      // -1: end of a sequence
};

// Rows of "objdump --dwarf=decodedline": "FILE LINE 0xADDR [VIEW] [x]".
std::vector<RawRow> read_rows(const std::string& image) {
    std::vector<std::string> lines;
    std::vector<RawRow> out;
    // The exit status is not checked; whatever lines were printed are parsed.
    run("objdump -w --dwarf=decodedline " + quote(image) + " 2>/dev/null", lines);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string file, number, address;
        if (!(in >> file >> number >> address)) continue;
        // Lines whose third field is not a 0x address, such as headers, are skipped.
        if (address.rfind("0x", 0) != 0) continue;
        uint64_t a = 0;
        if (!parse_hex(address.substr(2), a)) continue;
        int64_t n = -1;
        // A line field of "-" marks the end of a sequence and is stored as -1.
        if (number != "-") {
            char* end = nullptr;
            n = std::strtoll(number.c_str(), &end, 10);
            if (end == nullptr || *end != '\0') continue;
        }
        out.push_back({a, file, n});
    }
    return out;
}

// Full source paths: asks addr2line once for the first address of every run
// of rows in the same file.
std::vector<std::string> full_paths(const std::string& image, const std::vector<RawRow>& rows,
                                    const std::vector<size_t>& run_starts) {
    std::vector<std::string> out(run_starts.size());
    if (run_starts.empty()) return out;
    // Addresses go to addr2line on stdin through a temporary file, one per line, so its output
    // lines come back in the same order as run_starts.
    char name[] = "/tmp/trace_gen_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return out;
    FILE* f = fdopen(fd, "w");
    for (size_t i : run_starts) std::fprintf(f, "0x%" PRIx64 "\n", rows[i].address);
    std::fclose(f);
    std::vector<std::string> lines;
    run("addr2line -e " + quote(image) + " < " + quote(name) + " 2>/dev/null", lines);
    unlink(name);
    for (size_t i = 0; i < out.size() && i < lines.size(); ++i) {
        std::string s = lines[i];
        // Strips a trailing discriminator note and the ":LINE" suffix, leaving the path.
        size_t paren = s.find(" (discriminator");
        if (paren != std::string::npos) s.erase(paren);
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) s.erase(colon);
        // Only trust a path that names the same file objdump printed.
        const std::string& base = rows[run_starts[i]].base;
        bool same = s.size() >= base.size() && s.compare(s.size() - base.size(), base.size(), base) == 0;
        out[i] = (same && s != "??") ? s : base;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage; 1 means no symbols or a failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: trace_gen IMAGE OUTPUT\n");
        return 2;
    }
    const std::string image = argv[1];
    std::vector<Symbol> symbols = read_symbols(image);
    if (symbols.empty()) {
        std::fprintf(stderr, "trace_gen: no code symbols in %s\n", image.c_str());
        return 1;
    }

    // Routines: one per address; a symbol without size ends at the next one.
    std::vector<Routine> routines;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // Symbols are sorted sized-first, so the first symbol at an address defines the routine
        // and its aliases are skipped.
        if (!routines.empty() && routines.back().start == symbols[i].start) continue;
        uint64_t end = symbols[i].start + symbols[i].size;
        // A zero-size symbol ends at the next different address; the last symbol in the list has
        // no such address and is dropped.
        if (symbols[i].size == 0) {
            size_t j = i + 1;
            while (j < symbols.size() && symbols[j].start == symbols[i].start) ++j;
            if (j == symbols.size()) continue;
            end = symbols[j].start;
        }
        if (end <= symbols[i].start || end > UINT32_MAX) continue;
        // E.g. a at 0x1000 with size 0x20 and sizeless c at 0x1010: c starts inside a, so only a
        // is kept.
        if (!routines.empty() && symbols[i].start < routines.back().end) continue;  // overlaps: keep the first
        Routine r;
        r.name = symbols[i].name;
        r.start = static_cast<uint32_t>(symbols[i].start);
        r.end = static_cast<uint32_t>(end);
        routines.push_back(std::move(r));
    }

    // Rows, without the sequences of discarded code (placed at address 0).
    std::vector<RawRow> raw = read_rows(image);
    std::vector<RawRow> rows;
    {
        std::vector<RawRow> sequence;
        for (const RawRow& row : raw) {
            if (row.line < 0) {
                // A sequence is kept only if its first address is at or after the first routine;
                // the last sequence may lack an end marker, so it is checked again after the loop.
                if (!sequence.empty() && sequence.front().address >= routines.front().start)
                    rows.insert(rows.end(), sequence.begin(), sequence.end());
                sequence.clear();
            } else {
                sequence.push_back(row);
            }
        }
        if (!sequence.empty() && sequence.front().address >= routines.front().start)
            rows.insert(rows.end(), sequence.begin(), sequence.end());
    }
    std::vector<size_t> run_starts;
    std::vector<size_t> run_of(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Consecutive rows with the same objdump file name form a run, and run_of maps each row to
        // its run, so every row takes its run's path.
        if (i == 0 || rows[i].base != rows[i - 1].base) run_starts.push_back(i);
        run_of[i] = run_starts.size() - 1;
    }
    std::vector<std::string> paths = full_paths(image, rows, run_starts);

    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The stable sort keeps objdump order among rows at one address, so merged_rows' later-wins
    // rule picks the last one printed.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return rows[x].address < rows[y].address; });
    size_t k = 0;
    for (Routine& r : routines) {
        while (k < order.size() && rows[order[k]].address < r.start) ++k;
        for (size_t m = k; m < order.size() && rows[order[m]].address < r.end; ++m) {
            const RawRow& row = rows[order[m]];
            r.rows.push_back(
                LineRow{static_cast<uint32_t>(row.address), paths[run_of[order[m]]], static_cast<int32_t>(row.line)});
        }
    }

    std::vector<uint8_t> table = rv::trace::encode_trace_table(routines);
    FILE* out = std::fopen(argv[2], "wb");
    // Failing to open, to write every byte, or to close the output all count as a write error.
    if (out == nullptr || std::fwrite(table.data(), 1, table.size(), out) != table.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "trace_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
