// BMP reading: every size taken from a header is checked against the bytes
// really left in the file and against overflow before anything is allocated.
#include "runtime/graphics/images/bmp.h"

#include <cstring>
#include <limits>
#include <new>

namespace rv::bmp {

// Clamps the request to the bytes left, so reading past the end gives a short count and never
// fails; the copy is skipped for zero bytes, and pos_ then stays at size_.
int64_t MemorySource::read(void* buffer, size_t n) {
    size_t left = size_ - pos_;
    if (n > left) n = left;
    if (n > 0) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
}

namespace {

// True only when all n bytes arrived; a short read and a read error (-1) both give false.
bool read_exact(Source& source, void* buffer, size_t n) { return source.read(buffer, n) == static_cast<int64_t>(n); }

// Colour-table size for a depth: 2, 16 or 256 entries for 1, 4 or 8 bits, 0 for 16, 24 and 32
// bits, and -1 for any other depth, which read reports as -3 and parse_record rejects.
int table_entries(int32_t bits) {
    switch (bits) {
        case 1:
        case 4:
        case 8: return 1 << bits;
        case 16:
        case 24:
        case 32: return 0;
        default: return -1;
    }
}

// Largest record the reader builds (also bounds what a header can ask for).
constexpr int64_t kMaxRecord = std::numeric_limits<int32_t>::max();

}  // namespace

// The file header (14 bytes, starting "BM") is read first, then an info header whose own size
// field must be exactly 40. Codes: -11 for too few bytes, -12 for a layout the reader does not
// accept, -3 for the depth, -13 for the size limit and -8 for memory.
int read(Source& source, int32_t max_width, int32_t max_height, Record& out) {
    uint8_t header[kFileHeader + kInfoHeader];
    if (!read_exact(source, header, kFileHeader)) return -11;
    if (header[0] != 'B' || header[1] != 'M') return -12;
    uint8_t* info = header + kFileHeader;
    if (!read_exact(source, info, kInfoHeader)) return -11;
    if (get32(info) != kInfoHeader) return -12;
    Layout l;
    l.width = static_cast<int32_t>(get32(info + 4));
    l.height = static_cast<int32_t>(get32(info + 8));
    l.bits = get16(info + 14);
    const uint32_t compression = get32(info + 16);
    int64_t image_bytes = get32(info + 20);
    if (compression != 0) return -12;
    // Top-down (negative height) and empty pictures are outside the format.
    if (l.width <= 0 || l.height <= 0) return -12;
    const int entries = table_entries(l.bits);
    if (entries < 0) return -3;
    if (l.width > max_width || l.height > max_height) return -13;

    l.table_entries = entries;
    l.row_bytes = row_bytes(l.bits, l.width);
    const int64_t needed = l.row_bytes * l.height;
    // A size field of 0 stands for exactly the bytes the rows need. For example, 8 bits and 10 x 3
    // pixels give row_bytes (80 + 31) / 32 * 4 = 12, so needed is 36.
    if (image_bytes == 0) image_bytes = needed;
    // Pixel data must follow the colour table directly and cover the picture.
    l.offset_bits = kFileHeader + kInfoHeader + 4 * int64_t{entries};
    // For 8 bits the offset must be 54 + 4 * 256 = 1078; any gap or overlap between the table and
    // the pixels is refused.
    if (get32(header + 10) != l.offset_bits || image_bytes < needed) return -12;
    l.image_bytes = image_bytes;

    // For the 8-bit example, size is 1078 + 36 = 1114.
    const int64_t size = l.offset_bits + image_bytes;
    const int64_t left = source.remaining();
    // The 54 header bytes are already consumed, so only the rest is compared with what remains. An
    // unknown remainder (-1) skips the check, and a short file is then caught by the final
    // read_exact.
    if (size > kMaxRecord || (left >= 0 && size - (kFileHeader + kInfoHeader) > left)) return -11;

    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes) return -8;
    // The headers already read are copied to the front, so the record holds the whole file exactly
    // as stored.
    std::memcpy(bytes.get(), header, sizeof header);
    if (!read_exact(source, bytes.get() + sizeof header,
                    static_cast<size_t>(size - static_cast<int64_t>(sizeof header))))
        return -11;
    // out is written only on success; every failure leaves it untouched.
    out.layout = l;
    out.bytes = std::move(bytes);
    out.size = size;
    return 0;
}

// Unlike read, this allows a gap before the pixel data (the offset may exceed the minimum). It
// recomputes image_bytes from the row length instead of trusting the header, and limits each side
// to 32767.
bool parse_record(const uint8_t* record, Layout& out) {
    if (record == nullptr) return false;
    const uint8_t* info = record + kFileHeader;
    if (get32(info) != kInfoHeader || get32(info + 16) != 0) return false;
    Layout l;
    l.width = static_cast<int32_t>(get32(info + 4));
    l.height = static_cast<int32_t>(get32(info + 8));
    l.bits = get16(info + 14);
    const int entries = table_entries(l.bits);
    if (entries < 0 || l.width <= 0 || l.height <= 0 || l.width > 32767 || l.height > 32767) return false;
    l.table_entries = entries;
    l.row_bytes = row_bytes(l.bits, l.width);
    l.image_bytes = l.row_bytes * l.height;
    l.offset_bits = get32(record + 10);
    if (l.offset_bits < kFileHeader + kInfoHeader + 4 * int64_t{entries}) return false;
    out = l;
    return true;
}

// Table entries are stored blue, green, red, reserved. Indices past the table become opaque black,
// so every possible index byte has a colour.
void colour_lut(const uint8_t* record, const Layout& l, uint32_t (&lut)[256]) {
    const uint8_t* table = record + kFileHeader + kInfoHeader;
    for (int i = 0; i < 256; ++i) {
        if (i >= l.table_entries) {
            lut[i] = 0xFF000000u;
            continue;
        }
        const uint8_t* e = table + 4 * i;
        lut[i] = 0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
    }
}

// Builds the table on each call; for deeper records lut stays unfilled, and the other overload
// never reads it.
void decode_row(const uint8_t* record, const Layout& l, int32_t row, uint32_t* out) {
    uint32_t lut[256];
    if (l.table_entries > 0) colour_lut(record, l, lut);
    decode_row(record, l, row, out, lut);
}

void decode_row(const uint8_t* record, const Layout& l, int32_t row, uint32_t* out, const uint32_t* lut) {
    // Rows are stored bottom-up: with height 3, row 0 starts at offset_bits + 2 * row_bytes.
    const uint8_t* src = record + l.offset_bits + (l.height - 1 - row) * l.row_bytes;
    const int32_t w = l.width;
    switch (l.bits) {
        case 1:
            // The most significant bit is the leftmost pixel: x = 9 reads byte 1, shifted right by
            // 6.
            for (int32_t x = 0; x < w; ++x) out[x] = lut[src[x >> 3] >> (7 - (x & 7)) & 1];
            break;
        case 4:
            // An even x takes the high nibble.
            for (int32_t x = 0; x < w; ++x) out[x] = lut[x & 1 ? src[x >> 1] & 0xF : src[x >> 1] >> 4];
            break;
        case 8: {
            int32_t x = 0;
            // Four index bytes are read as one little-endian word, so the low byte is the leftmost
            // pixel; the tail loop handles the last width % 4 pixels.
            for (; x + 4 <= w; x += 4) {
                const uint32_t four = get32(src + x);
                out[x] = lut[four & 0xFF];
                out[x + 1] = lut[four >> 8 & 0xFF];
                out[x + 2] = lut[four >> 16 & 0xFF];
                out[x + 3] = lut[four >> 24];
            }
            for (; x < w; ++x) out[x] = lut[src[x]];
            break;
        }
        case 16:
            // 5-5-5, each component widened to 8 bits.
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = get16(src + 2 * x);
                // The top bit is ignored. Widening as c << 3 | c >> 2 maps 0 to 0, 16 to 132 and
                // 31 to 255.
                uint32_t r = v >> 10 & 31, g = v >> 5 & 31, b = v & 31;
                out[x] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
            }
            break;
        case 24:
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = src + 3 * x;
                // Bytes are stored blue, green, red.
                out[x] = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            }
            break;
        default:
            // Only 32 bits reaches this case; the fourth byte is dropped and alpha is forced
            // opaque.
            for (int32_t x = 0; x < w; ++x) out[x] = 0xFF000000u | (get32(src + 4 * x) & 0xFFFFFFu);
            break;
    }
}

}  // namespace rv::bmp
