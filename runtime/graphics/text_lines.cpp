// The stored text lines of a window: what was written to each grid row, so
// that it can be selected and copied. One entry per row, rows ascending.
#include <algorithm>

#include "runtime/graphics/gfx_internal.h"
#include "runtime/graphics/text.h"

namespace {

std::vector<TextLine>::iterator find_row(std::vector<TextLine>& lines, int32_t row) {
    return std::lower_bound(lines.begin(), lines.end(), row,
                            [](const TextLine& l, int32_t r) { return l.row < r; });
}

// Drops trailing blanks; false when nothing is left to keep. An entry that
// stands for an empty record keeps its one blank.
bool trim(TextLine& l) {
    size_t end = l.text.find_last_not_of(' ');
    if (end == std::string::npos) {
        if (!l.empty_record) return false;
        l.text.assign(1, ' ');
    } else {
        l.text.resize(end + 1);
    }
    l.past_last_column = l.first_column + static_cast<int32_t>(l.text.size());
    return true;
}

// Merges text at (row, column) into the list; the new characters replace the
// old ones in their columns, gaps become blanks.
void put(std::vector<TextLine>& lines, int32_t row, int32_t column, const std::string& text, bool empty_record) {
    if (text.empty()) return;
    auto it = find_row(lines, row);
    if (it == lines.end() || it->row != row) {
        TextLine l;
        l.row = row;
        l.first_column = column;
        l.text = text;
        l.empty_record = empty_record ? 1 : 0;
        if (trim(l)) lines.insert(it, std::move(l));
        return;
    }
    TextLine& l = *it;
    const int32_t first = std::min(l.first_column, column);
    const int32_t past = std::max(l.past_last_column, column + static_cast<int32_t>(text.size()));
    std::string merged(static_cast<size_t>(past - first), ' ');
    merged.replace(static_cast<size_t>(l.first_column - first), l.text.size(), l.text);
    merged.replace(static_cast<size_t>(column - first), text.size(), text);
    l.first_column = first;
    l.text = std::move(merged);
    // Text written over an empty record's row makes it an ordinary line.
    l.empty_record = empty_record && l.text.find_first_not_of(' ') == std::string::npos ? 1 : 0;
    if (!trim(l)) lines.erase(it);
}

}  // namespace

namespace rv::gfx {

void text_lines_discard(DrawState& s) { s.text_lines.clear(); }

void text_lines_blank_window(DrawState& s) {
    std::vector<TextLine> kept;
    kept.reserve(s.text_lines.size());
    for (TextLine& l : s.text_lines) {
        if (l.row >= s.text_top && l.row <= s.text_bottom) {
            const int32_t from = std::max(l.first_column, s.text_left);
            const int32_t to = std::min(l.past_last_column, s.text_right + 1);
            if (from < to) {
                std::fill_n(l.text.begin() + (from - l.first_column), to - from, ' ');
                l.empty_record = 0;
                // Leading blanks go too: the entry starts at its first text.
                size_t lead = l.text.find_first_not_of(' ');
                if (lead == std::string::npos) continue;
                l.text.erase(0, lead);
                l.first_column += static_cast<int32_t>(lead);
                if (!trim(l)) continue;
            }
        }
        kept.push_back(std::move(l));
    }
    s.text_lines = std::move(kept);
}

}  // namespace rv::gfx

void text_lines_record(DrawState& s, int32_t row, int32_t column, const char* text, int32_t length,
                       bool empty_record) {
    if (length <= 0 || column > s.text_right) return;
    const int32_t past = std::min<int64_t>(static_cast<int64_t>(column) + length, s.text_right + 1);
    if (past <= column) return;
    put(s.text_lines, row, column, std::string(text, static_cast<size_t>(past - column)), empty_record);
}

void text_lines_shift(DrawState& s, int32_t n) {
    if (n == 0) return;
    const auto in_rows = [&](const TextLine& l) { return l.row >= s.text_top && l.row <= s.text_bottom; };
    const bool within_columns = std::all_of(s.text_lines.begin(), s.text_lines.end(), [&](const TextLine& l) {
        return !in_rows(l) || (l.first_column >= s.text_left && l.past_last_column <= s.text_right + 1);
    });
    if (within_columns) {
        // Whole entries move; the band of the window's rows keeps its place
        // in the order, so the list stays sorted.
        std::vector<TextLine>& lines = s.text_lines;
        size_t kept = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            TextLine& l = lines[i];
            if (in_rows(l)) {
                const int64_t row = static_cast<int64_t>(l.row) - n;
                if (row < s.text_top || row > s.text_bottom) continue;
                l.row = static_cast<int32_t>(row);
            }
            if (kept != i) lines[kept] = std::move(l);
            ++kept;
        }
        lines.resize(kept);
        return;
    }
    // Entries outside the window's rows stay; inside them the part within
    // the window's columns moves, the parts left and right of it stay.
    std::vector<TextLine> out;
    struct Moved {
        int32_t row, column;
        std::string text;
        bool empty_record;
    };
    std::vector<Moved> moved;
    for (TextLine& l : s.text_lines) {
        if (l.row < s.text_top || l.row > s.text_bottom) {
            out.push_back(std::move(l));
            continue;
        }
        const int32_t from = std::max(l.first_column, s.text_left);
        const int32_t to = std::min(l.past_last_column, s.text_right + 1);
        if (l.first_column < from)
            put(out, l.row, l.first_column, l.text.substr(0, static_cast<size_t>(from - l.first_column)), false);
        if (to < l.past_last_column)
            put(out, l.row, to, l.text.substr(static_cast<size_t>(to - l.first_column)), false);
        if (from < to) {
            const int64_t row = static_cast<int64_t>(l.row) - n;
            if (row >= s.text_top && row <= s.text_bottom)
                moved.push_back({static_cast<int32_t>(row), from,
                                 l.text.substr(static_cast<size_t>(from - l.first_column),
                                               static_cast<size_t>(to - from)),
                                 l.empty_record != 0});
        }
    }
    for (Moved& m : moved) put(out, m.row, m.column, m.text, m.empty_record);
    s.text_lines = std::move(out);
}
