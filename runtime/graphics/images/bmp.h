// BMP reading and pixel conversion, independent of any window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace rv::bmp {

constexpr int32_t kFileHeader = 14;
constexpr int32_t kInfoHeader = 40;

// Where the reader gets bytes from.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to n bytes; returns the count, or -1 on a read error.
    virtual int64_t read(void* buffer, size_t n) = 0;
    // Bytes left to read, or -1 when unknown.
    virtual int64_t remaining() const = 0;
};

class MemorySource final : public Source {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int64_t read(void* buffer, size_t n) override;
    int64_t remaining() const override { return static_cast<int64_t>(size_ - pos_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A parsed image record: header fields and where its parts lie.
struct Layout {
    int32_t width = 0, height = 0, bits = 0;
    int32_t table_entries = 0;  // 2^bits for 1, 4, 8 bits; else 0
    int64_t row_bytes = 0;      // padded row length
    int64_t image_bytes = 0;    // pixel data length as read
    int64_t offset_bits = 0;    // from the record start
};

// A record read from a file, laid out as in memory.
struct Record {
    Layout layout;
    std::unique_ptr<uint8_t[]> bytes;
    int64_t size = 0;
};

// Padded row length of a picture of `width` pixels at `bits` per pixel.
inline int64_t row_bytes(int32_t bits, int64_t width) { return (int64_t{bits} * width + 31) / 32 * 4; }

// Reads a BMP file's headers, colour table and pixel data, in that order,
// refusing pictures wider or taller than max_width x max_height. Returns 0
// or the negative result code: -3, -8, -11, -12, -13.
int read(Source& source, int32_t max_width, int32_t max_height, Record& out);

// Checks a record in memory (image_put's input) and fills its layout.
// False when the headers describe no picture that can be painted.
bool parse_record(const uint8_t* record, Layout& out);

// The colour table of a 1-, 4- or 8-bit record as 0xFFRRGGBB pixels.
void colour_lut(const uint8_t* record, const Layout& layout, uint32_t (&lut)[256]);

// Converts row `row` (0 = top) of a record into 0xFFRRGGBB pixels; `lut`
// comes from colour_lut (ignored for deeper records).
void decode_row(const uint8_t* record, const Layout& layout, int32_t row, uint32_t* out, const uint32_t* lut);
// As above, working out the colour table itself.
void decode_row(const uint8_t* record, const Layout& layout, int32_t row, uint32_t* out);

inline uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

}  // namespace rv::bmp
