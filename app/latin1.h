// Single-byte texts written as readable UTF-8 literals: "Sumário"_l1 is the
// Windows-1252 (Latin-1) text "Sum\xE1rio", converted while compiling. A
// character outside Latin-1 stops the build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korva {

template <size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

// A NUL-terminated single-byte text and its length in characters.
template <size_t N>
struct Latin1 {
    char bytes[N]{};
    int32_t length = 0;

    consteval explicit Latin1(const Utf8Literal<N>& s) {
        for (size_t i = 0; i + 1 < N;) {
            unsigned lead = static_cast<unsigned char>(s.bytes[i]);
            unsigned code = lead;
            if (lead < 0x80) {
                i += 1;
            } else if ((lead & 0xE0) == 0xC0 && i + 2 < N) {
                code = ((lead & 0x1F) << 6) | (static_cast<unsigned char>(s.bytes[i + 1]) & 0x3F);
                i += 2;
            } else {
                throw "text holds a character outside Latin-1";
            }
            if (code > 0xFF) throw "text holds a character outside Latin-1";
            bytes[length++] = static_cast<char>(code);
        }
    }
    const char* c_str() const { return bytes; }
};

template <Utf8Literal S>
inline constexpr Latin1<sizeof(S.bytes)> kLatin1{S};

template <Utf8Literal S>
constexpr const Latin1<sizeof(S.bytes)>& operator""_l1() {
    return kLatin1<S>;
}

}  // namespace korva
