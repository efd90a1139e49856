// BMP files made by the tests: a small writer with hooks to spoil headers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bmp_fixture {

// Writes the low 16 bits of v little-endian into b[at] and b[at + 1]; any higher bits of v are
// dropped, and b must already be large enough.
inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Little-endian 32-bit store made of two 16-bit halves, so 0x11223344 at offset 2 leaves bytes 2
// to 5 as 44 33 22 11.
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// A BMP of w x h pixels at `bits` per pixel. `table` gives the colour table
// as 0x00RRGGBB (1, 4, 8 bits; entries beyond it are black); `value(x, y)`
// gives a palette index (up to 8 bits) or a 0x00RRGGBB colour, y counted from
// the top.
template <class Value>
std::vector<uint8_t> make(int bits, int w, int h, const std::vector<uint32_t>& table, Value value) {
    // Only depths up to 8 bits get a colour table (2, 16 or 256 entries); 16, 24 and 32 bits have
    // none.
    const int entries = bits <= 8 ? 1 << bits : 0;
    // Each row is padded up to a multiple of 4 bytes: 4 bits at w = 5 is 20 bits, (20 + 31) / 32 *
    // 4 = 4 bytes; 24 bits at w = 3 is 72 bits, 103 / 32 * 4 = 12 bytes.
    const size_t row = static_cast<size_t>((bits * w + 31) / 32 * 4);
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // table entry.
    const size_t offset = 54 + 4 * static_cast<size_t>(entries);
    // Zero-filled, so table entries beyond `table` stay black and the packed 1- and 4-bit pixels
    // can be OR-ed in.
    std::vector<uint8_t> b(offset + row * static_cast<size_t>(h), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(offset));
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(w));
    put32(b, 22, static_cast<uint32_t>(h));
    put16(b, 26, 1);
    put16(b, 28, static_cast<uint32_t>(bits));
    // Header fields not written here, compression among them, stay zero, which BMP reads as
    // uncompressed.
    put32(b, 34, static_cast<uint32_t>(row * h));
    for (int i = 0; i < entries && i < static_cast<int>(table.size()); ++i) put32(b, 54 + 4 * i, table[i]);
    for (int y = 0; y < h; ++y) {
        // The positive height written above means bottom-up storage, so top-based row y lives h -
        // 1 - y rows into the pixel data.
        uint8_t* r = b.data() + offset + row * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            switch (bits) {
                // Leftmost pixel in the most significant bit: x = 0 sets bit 7, x = 9 sets bit 6
                // of byte 1.
                case 1: r[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
                // Even x goes in the high nibble, odd x in the low one.
                case 4: r[x / 2] |= static_cast<uint8_t>(x % 2 ? v & 15 : (v & 15) << 4); break;
                case 8: r[x] = static_cast<uint8_t>(v); break;
                case 16: {
                    // 5-5-5 packing from each component's top 5 bits: 0xFF8000 gives 31 << 10 | 16
                    // << 5 | 0 = 0x7E00.
                    const uint32_t p = ((v >> 19) & 31) << 10 | ((v >> 11) & 31) << 5 | ((v >> 3) & 31);
                    r[2 * x] = static_cast<uint8_t>(p);
                    r[2 * x + 1] = static_cast<uint8_t>(p >> 8);
                    break;
                }
                // Stored lowest byte first, so 0x00RRGGBB lands as BB GG RR.
                case 24:
                    r[3 * x] = static_cast<uint8_t>(v);
                    r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                    r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
                // Remaining depth takes four bytes per pixel in the same order, with the fourth
                // byte left zero.
                default:
                    r[4 * x] = static_cast<uint8_t>(v);
                    r[4 * x + 1] = static_cast<uint8_t>(v >> 8);
                    r[4 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
            }
        }
    }
    return b;
}

// Fails silently: an unopenable path writes nothing and a short write is not reported.
inline void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Reads the whole file in 4096-byte chunks; a missing or unreadable file gives an empty vector.
inline std::vector<uint8_t> read(const std::string& path) {
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

}  // namespace bmp_fixture
