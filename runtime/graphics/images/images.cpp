// Loading, saving, capturing and painting bitmap images on a window surface.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <ravendel/images.h>

#include "runtime/graphics/gfx_internal.h"
#include "runtime/graphics/images/bmp.h"
#include "runtime/platform/platform.h"

using namespace rv::gfx;
namespace bmp = rv::bmp;

namespace {

// A file name as the file system wants it: up to a NUL, trailing blanks
// dropped, converted from the runtime's code page.
std::string file_name(const char* name, int32_t length) {
    // A null name or a non-positive length gives an empty path, which load and save treat as an
    // open failure. A blank-padded name such as "pic.bmp   " of length 10 becomes "pic.bmp".
    if (name == nullptr || length <= 0) return {};
    const void* nul = std::memchr(name, '\0', static_cast<size_t>(length));
    size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - name) : static_cast<size_t>(length);
    std::string s(name, n);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return rv::plat::to_utf8(s);
}

class FileSource final : public bmp::Source {
public:
    explicit FileSource(int fd) : fd_(fd) {
        struct stat st {};
        // The remaining count is known only for regular files; otherwise it stays -1, and
        // bmp::read skips its size check.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) left_ = st.st_size;
    }
    int64_t read(void* buffer, size_t n) override {
        size_t done = 0;
        // Repeats short reads until n bytes arrive or end of file (0) is reached; an error returns
        // -1 and discards the partial count.
        while (done < n) {
            ssize_t got = ::read(fd_, static_cast<uint8_t*>(buffer) + done, n - done);
            if (got < 0) return -1;
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        // Counts down from the size taken at construction.
        if (left_ >= 0) left_ -= static_cast<int64_t>(done);
        return static_cast<int64_t>(done);
    }
    int64_t remaining() const override { return left_; }

private:
    int fd_;
    int64_t left_ = -1;
};

// Closes the descriptor on every return path of its scope; a negative fd is skipped.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Raster operation of an action, 0 for an unlisted action.
uint32_t raster_operation(int16_t action) {
    // Each entry accepts either of two action codes and gives the same operation; put later uses
    // only bits 16 to 23, as the ternary code.
    static const struct {
        int16_t a, b;
        uint32_t rop;
    } kActions[] = {
        {0, 134, 0xEE0086},   {1, 198, 0x8800C6},   {2, 8, 0x330008},     {3, 32, 0xCC0020},    {4, 70, 0x660046},
        {9, 9, 0x550009},     {33, 33, 0xF00021},   {66, 66, 0x000042},   {73, 73, 0x5A0049},   {98, 98, 0xFF0062},
        {166, 166, 0x1100A6}, {202, 202, 0xC000CA}, {550, 550, 0xBB0226}, {808, 808, 0x440328}, {2569, 2569, 0xFB0A09},
    };
    for (const auto& e : kActions)
        if (e.a == action || e.b == action) return e.rop;
    return 0;
}

// Applies the ternary operation `code` (bit P*4 + S*2 + D of the result
// truth table) to pattern, source and destination, bit by bit.
inline uint32_t ternary(uint32_t code, uint32_t p, uint32_t s, uint32_t d) {
    // ORs together one mask per truth-table bit that is set. For example, 0xCC sets bits 2, 3, 6
    // and 7, and each of these has S set, so the result is exactly s.
    uint32_t r = 0;
    for (uint32_t i = 0; i < 8; ++i)
        if (code >> i & 1) r |= (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
    return r;
}

// An unknown action gives result and return -4, and a bad record gives -1. A failed row buffer
// sets -8 and returns -1. Otherwise the return is 1, even when the clip hides the whole picture.
int16_t put(DrawState& s, int32_t vx, int32_t vy, const void* image, int16_t action) {
    const uint32_t rop = raster_operation(action);
    if (rop == 0) {
        set_result(-4);
        return -4;
    }
    bmp::Layout l;
    const auto* record = static_cast<const uint8_t*>(image);
    if (!bmp::parse_record(record, l)) {
        set_result(-1);
        return -1;
    }
    // The buffer is allocated before the lock, so a failure is reported before any pixel changes.
    std::vector<uint32_t> row;
    try {
        row.resize(static_cast<size_t>(l.width));
    } catch (const std::bad_alloc&) {
        set_result(-8);
        return -1;
    }
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s.lock);
        caret_hide(s);
        // Adding the origin and truncating to 16 bits wraps like the caller's coordinates: 32767 +
        // 1 gives -32768.
        const int32_t px = static_cast<int16_t>(vx + s.origin_x), py = static_cast<int16_t>(vy + s.origin_y);
        touched = intersect(Rect{px, py, px + l.width, py + l.height}, clip_rect(s));
        if (!touched.empty()) {
            const uint32_t code = rop >> 16 & 0xFF;
            // The current drawing colour is the P operand of the ternary.
            const uint32_t pattern = colour_pixel(s, s.colour);
            uint32_t lut[256];
            // The table is built once per put rather than once per row.
            if (l.table_entries > 0) bmp::colour_lut(record, l, lut);
            // A copy of whole rows decodes straight into the surface.
            const bool direct = code == 0xCC && touched.x1 == px && touched.x2 == px + l.width;
            for (int32_t y = touched.y1; y < touched.y2; ++y) {
                uint32_t* dst = s.pixels + static_cast<ptrdiff_t>(y) * s.stride;
                if (direct) {
                    // y - py is the picture row, counted from the top.
                    bmp::decode_row(record, l, y - py, dst + px, lut);
                    continue;
                }
                bmp::decode_row(record, l, y - py, row.data(), lut);
                const uint32_t* src = row.data();
                // When clipped horizontally, the whole row is decoded into the buffer and only the
                // visible span is copied.
                if (code == 0xCC) {
                    std::memcpy(dst + touched.x1, src + (touched.x1 - px),
                                static_cast<size_t>(touched.x2 - touched.x1) * sizeof(uint32_t));
                    continue;
                }
                for (int32_t x = touched.x1; x < touched.x2; ++x)
                    dst[x] = 0xFF000000u | (ternary(code, pattern, src[x - px], dst[x]) & 0xFFFFFFu);
            }
            s.modified = 1;
        }
        caret_show(s);
        show = shows_drawing(s);
    }
    // Called after the lock is released; touched may be empty.
    notify_drawn(s, touched, show);
    return 1;
}

// Bits per pixel of the records captured on a surface. The surface holds
// true colour whatever the display's depth, so records keep it exactly: as
// deep as the display at 24 and 32 bits, 24 bits below that (packing to a
// 16-bit or palette display would change what a put or a save gives back).
// Other depths have no record format (-1 from the size).
int32_t record_bits(const DrawState& s) {
    switch (s.bits_per_pixel) {
        case 1:
        case 4:
        case 8:
        case 16: return 24;
        default: return s.bits_per_pixel;
    }
}

// Surface pixel at physical (x, y); black outside the surface.
inline uint32_t surface_pixel(const DrawState& s, int32_t x, int32_t y) {
    // Points off the surface read as black, so a capture that reaches past the edge gets black
    // pixels there; alpha is stripped.
    if (x < 0 || y < 0 || x >= s.surface_width || y >= s.surface_height) return 0;
    return s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x] & 0xFFFFFFu;
}

// Reversed corners are swapped with result 3, and the capture goes on. Corners are inclusive: x1 =
// 0 and x2 = 9 give w = 10. out must hold image_record_size bytes.
int16_t get(DrawState& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* out) {
    if (x1 > x2) {
        std::swap(x1, x2);
        set_result(3);
    }
    if (y1 > y2) {
        std::swap(y1, y2);
        set_result(3);
    }
    const int32_t bits = record_bits(s);
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int64_t size = image_record_size(bits, w, h);
    // Depths without a record format fail here (-1 from the size), so past this point bits is 24
    // or 32 and no colour table follows the 54-byte header.
    if (size < 0 || size > INT32_MAX || out == nullptr) {
        set_result(-1);
        return 0;
    }
    const int64_t offset = bmp::kFileHeader + bmp::kInfoHeader;
    const int64_t row_bytes = bmp::row_bytes(bits, w);
    auto* r = static_cast<uint8_t*>(out);
    // Zeroing leaves compression, resolution and colour-count fields at 0.
    std::memset(r, 0, static_cast<size_t>(offset));
    r[0] = 'B';
    r[1] = 'M';
    bmp::put32(r + 2, static_cast<uint32_t>(size));
    bmp::put32(r + 10, static_cast<uint32_t>(offset));
    uint8_t* info = r + bmp::kFileHeader;
    bmp::put32(info, bmp::kInfoHeader);
    bmp::put32(info + 4, static_cast<uint32_t>(w));
    bmp::put32(info + 8, static_cast<uint32_t>(h));
    bmp::put16(info + 12, 1);
    bmp::put16(info + 14, static_cast<uint32_t>(bits));
    // The image size field is the record size minus the 54 header bytes.
    bmp::put32(info + 20, static_cast<uint32_t>(size - offset));

    // The lock covers only the pixel reads; the header is written without it.
    std::lock_guard guard(s.lock);
    const int32_t px = static_cast<int16_t>(x1 + s.origin_x), py = static_cast<int16_t>(y1 + s.origin_y);
    for (int32_t row = 0; row < h; ++row) {
        // Bottom-up: with h = 2, row 0 goes at offset + row_bytes.
        uint8_t* dst = r + offset + (h - 1 - row) * row_bytes;
        // Zeroes the padding; 24 bits and w = 1 give row_bytes 4, so one pad byte.
        std::memset(dst, 0, static_cast<size_t>(row_bytes));
        const int32_t sy = py + row;
        for (int32_t col = 0; col < w; ++col) {
            const uint32_t p = surface_pixel(s, px + col, sy);
            if (bits == 32) {
                bmp::put32(dst + 4 * col, p);
            } else {
                dst[3 * col] = static_cast<uint8_t>(p);
                dst[3 * col + 1] = static_cast<uint8_t>(p >> 8);
                dst[3 * col + 2] = static_cast<uint8_t>(p >> 16);
            }
        }
    }
    return 1;
}

// An open failure sets -10, and bmp::read's codes become the result. The limits are copied under
// the lock, which is released before the file is read.
int32_t load(DrawState& s, const char* name, int32_t length, int32_t x, int32_t y) {
    const std::string path = file_name(name, length);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_result(-10);
        return -1;
    }
    bmp::Record record;
    int code;
    {
        FdCloser closer{fd};
        FileSource source(fd);
        int32_t max_w, max_h;
        {
            std::lock_guard guard(s.lock);
            max_w = s.surface_width;
            max_h = s.surface_height;
        }
        code = bmp::read(source, max_w, max_h, record);
    }
    if (code != 0) {
        set_result(static_cast<int16_t>(code));
        return -1;
    }
    const bmp::Layout& l = record.layout;
    if (l.table_entries > 0) {
        // The window palette follows the file's colour table, repeated over
        // all entries.
        std::lock_guard guard(s.lock);
        const uint8_t* table = record.bytes.get() + bmp::kFileHeader + bmp::kInfoHeader;
        // The table repeats over the palette: a 2-entry table on a 256-colour window alternates
        // its two colours.
        for (int i = 0; i < s.colour_count && i < 256; ++i) {
            const uint8_t* e = table + 4 * (i % l.table_entries);
            s.palette[static_cast<size_t>(i)] = PaletteEntry{e[2], e[1], e[0], 4};
        }
    }
    // Action 3 maps to code 0xCC, the plain copy; the coordinates are truncated to 16 bits.
    put(s, static_cast<int16_t>(x), static_cast<int16_t>(y), record.bytes.get(), 3);
    // Any nonzero result left by put is reported as -14.
    if (gfx_get_result() != 0) {
        set_result(-14);
        return -1;
    }
    return 0;
}

int32_t save(DrawState& s, const char* name, int32_t length, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const std::string path = file_name(name, length);
    const int64_t size = image_record_size(record_bits(s), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    if (size < 0) {
        // -1 from the size (no record format for the depth) becomes -3; -2 (empty, or over 32-bit)
        // becomes -8.
        set_result(size == -1 ? -3 : -8);
        return -1;
    }
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!record) {
        set_result(-8);
        return -1;
    }
    get(s, x1, y1, x2, y2, record.get());
    if (gfx_get_result() != 0) {
        set_result(-15);
        return -1;
    }
    // The file is created or truncated only after the capture succeeds.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        set_result(-16);
        return -1;
    }
    FdCloser closer{fd};
    // Reads back the pixel offset, the depth (info header + 14) and the image size (info header +
    // 20) from the record.
    const int64_t offset = bmp::get32(record.get() + 10);
    const int32_t bits = static_cast<int32_t>(bmp::get16(record.get() + 28));
    const int64_t image_bytes = bmp::get32(record.get() + 34);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        set_result(-3);
        return -1;
    }
    // Repeats partial writes; a write of 0 bytes or an error fails.
    auto write_all = [fd](const uint8_t* p, int64_t n) {
        while (n > 0) {
            ssize_t done = ::write(fd, p, static_cast<size_t>(n));
            if (done <= 0) return false;
            p += done;
            n -= done;
        }
        return true;
    };
    // Writes headers, then the colour table (4 * 2^bits bytes for up to 8 bits, none above), then
    // the pixels, so the file is contiguous.
    const int64_t table = bits <= 8 ? 4 * (int64_t{1} << bits) : 0;
    if (!write_all(record.get(), bmp::kFileHeader + bmp::kInfoHeader) ||
        !write_all(record.get() + bmp::kFileHeader + bmp::kInfoHeader, table) ||
        !write_all(record.get() + offset, image_bytes)) {
        set_result(-17);
        return -1;
    }
    return 0;
}

}  // namespace

// Headers are 54 bytes plus the table: 62, 118 and 1078 for 1, 4 and 8 bits. For 24 bits and 10 x
// 10, rows are 32 bytes, so 320 + 54 = 374. -2 means empty or over INT32_MAX; -1 means an
// unsupported depth.
int64_t image_record_size(int32_t bits, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return -2;
    int64_t header;
    switch (bits) {
        case 1: header = 62; break;
        case 4: header = 118; break;
        case 8: header = 1078; break;
        case 16:
        case 24:
        case 32: header = 54; break;
        default: return -1;
    }
    const int64_t total = bmp::row_bytes(bits, width) * height + header;
    return total > INT32_MAX ? -2 : total;
}

int32_t image_load(const char* name, int32_t length, int32_t x, int32_t y) {
    DrawState* s = find_window();
    // With no window the call returns -1 without setting a result.
    if (s == nullptr) return -1;
    return load(*s, name, length, x, y);
}

int32_t image_load_w(const char* name, int32_t length, double x, double y) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t vx, vy;
    // The window-coordinate forms convert through window_to_viewport and then take the same path.
    window_to_viewport(*s, x, y, vx, vy);
    return load(*s, name, length, vx, vy);
}

int32_t image_save(const char* name, int32_t length, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return save(*s, name, length, x1, y1, x2, y2);
}

int32_t image_save_w(const char* name, int32_t length, const PointW& c1, const PointW& c2) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t x1, y1, x2, y2;
    window_to_viewport(*s, c1.x, c1.y, x1, y1);
    window_to_viewport(*s, c2.x, c2.y, x2, y2);
    return save(*s, name, length, x1, y1, x2, y2);
}

int32_t image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    const int64_t size = image_record_size(record_bits(*s), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    // Every failure collapses to -1.
    return size < 0 ? -1 : static_cast<int32_t>(size);
}

int32_t image_size_w(const PointW& c1, const PointW& c2) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t x1, y1, x2, y2;
    window_to_viewport(*s, c1.x, c1.y, x1, y1);
    window_to_viewport(*s, c2.x, c2.y, x2, y2);
    const int64_t size = image_record_size(record_bits(*s), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
    return size < 0 ? -1 : static_cast<int32_t>(size);
}

int16_t image_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* out) {
    DrawState* s = find_window();
    // get's failure value, 0, also stands for "no window".
    if (s == nullptr) return 0;
    return get(*s, x1, y1, x2, y2, out);
}

int16_t image_get_w(const PointW& c1, const PointW& c2, void* out) {
    DrawState* s = find_window();
    if (s == nullptr) return 0;
    int32_t x1, y1, x2, y2;
    window_to_viewport(*s, c1.x, c1.y, x1, y1);
    window_to_viewport(*s, c2.x, c2.y, x2, y2);
    return get(*s, x1, y1, x2, y2, out);
}

int16_t image_put(int16_t x, int16_t y, const void* image, int16_t action) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    return put(*s, x, y, image, action);
}

int16_t image_put_w(double x, double y, const void* image, int16_t action) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    int32_t vx, vy;
    window_to_viewport(*s, x, y, vx, vy);
    return put(*s, vx, vy, image, action);
}
