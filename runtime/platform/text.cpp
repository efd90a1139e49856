// Windows-1252 <-> UTF-8 at the toolkit boundary.
#include "runtime/platform/platform.h"

namespace rv::plat {
namespace {

// Code points of bytes 0x80-0x9F; the rest of the code page equals Latin-1.
// Unassigned bytes map to themselves (C1 controls), so every byte survives
// a round trip.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes c as one to four UTF-8 bytes, the count chosen by its range; for example 0xE9 is below
// 0x800, so it becomes 0xC3 (0xC0 | 0xE9 >> 6) and then 0xA9 (0x80 | 0x29).
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A code point the code page cannot hold becomes '?', so each decoded character gives exactly one
// byte.
char from_code_point(char32_t c) {
    int b = cp1252_byte(c);
    return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

// ASCII and 0xA0-0xFF are their own bytes; any other code point is searched for in kHigh and gives
// 0x80 plus its index, or -1 when it is not there.
int cp1252_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

std::string to_utf8(const std::string& cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 4);
    // Bytes below 0x80 are copied, 0x80-0x9F go through kHigh, and 0xA0-0xFF are encoded as the
    // code point of the same value.
    for (unsigned char b : cp1252) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (b < 0xA0)
            put_utf8(out, kHigh[b - 0x80]);
        else
            put_utf8(out, b);
    }
    return out;
}

std::string from_utf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    // The lead byte gives the length n and its payload bits, and each continuation byte adds six
    // more; C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, written as byte 0xE9.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        char32_t c;
        size_t n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the string yields one '?' and ends the decoding.
        if (i + n > utf8.size()) {
            out += '?';
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char t = static_cast<unsigned char>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (t & 0x3F);
        }
        // On a bad continuation byte only the lead byte is skipped, so the byte after it is read
        // again as a possible lead.
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        out += from_code_point(c);
        i += n;
    }
    return out;
}

}  // namespace rv::plat
