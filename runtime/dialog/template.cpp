// Dialog template decoding. Every read is checked against the end of the
// resource; the item list grows only as items are actually read.
#include "runtime/dialog/template.h"

#include <cstring>

namespace rv::dlg {

namespace {

// Reads dialog templates and dialog-initialisation resources from raw bytes into plain records.
// Reader is a bounds-checked cursor: every read first calls need(), and once a read would pass the
// end the failure sticks, later reads return 0 and the position never passes the end. This lets
// decode_template read a whole header and test ok() once. decode_template fills the DlgSpec
// header, then reads each item in turn, each aligned to 4 bytes. decode_init walks 8-byte record
// headers, each followed by its text.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v;
        std::memcpy(&v, d_ + pos_, 2);
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v;
        std::memcpy(&v, d_ + pos_, 4);
        pos_ += 4;
        return v;
    }
    uint8_t u8() {
        if (!need(1)) return 0;
        return d_[pos_++];
    }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    // Ordinal (0xFFFF then 16 bits) or NUL-terminated UTF-16 string.
    void sz_or_ord(int* ordinal, std::string* text) {
        text->clear();
        *ordinal = -1;
        // Peeks at the first word without consuming it, so for a string the loop below reads that
        // word again as the first character.
        if (!need(2)) return;
        uint16_t first;
        std::memcpy(&first, d_ + pos_, 2);
        if (first == 0xFFFF) {
            pos_ += 2;
            *ordinal = u16();
            return;
        }
        for (;;) {
            uint16_t c = u16();
            if (!ok_ || c == 0) return;
            // Characters past 255 are dropped, but the string is still read up to its NUL, so the
            // cursor ends just after it.
            if (text->size() < 255) text->push_back(from_utf16(c));
        }
    }
    // Rounds up to a multiple of 4: 22 becomes 24 and 24 stays. Rounding past the end fails the
    // reader.
    void align4() { seek((pos_ + 3) & ~size_t{3}); }
    // Moving to the end of the resource is allowed; beyond it is not.
    void seek(size_t p) {
        if (p > n_) {
            ok_ = false;
            pos_ = n_;
        } else {
            pos_ = p;
        }
    }

private:
    bool need(size_t k) {
        // seek keeps pos_ at or below n_, so the subtraction cannot wrap.
        if (!ok_ || n_ - pos_ < k) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Bytes 0x80..0x9F of the single-byte code page.
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// Code units below 0x80 and from 0xA0 to 0xFF map to the same byte. Any other non-zero unit found
// at slot i of kHigh becomes byte 0x80 + i.
char from_utf16(uint16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
    return '?';
}

bool decode_template(const uint8_t* data, size_t size, plat::DlgSpec& out) {
    out = plat::DlgSpec{};
    Reader r(data, size);
    if (size < 4) return false;
    uint16_t w0, w1;
    std::memcpy(&w0, data, 2);
    std::memcpy(&w1, data + 2, 2);
    // The reader starts again at offset 0. In the extended form the first four bytes are therefore
    // skipped as version and signature; in the standard form they are read as the style.
    out.extended = w1 == 0xFFFF;
    unsigned count;
    if (out.extended) {
        r.u16();  // version
        r.u16();  // signature
        r.u32();  // help id
        out.ex_style = r.u32();
        out.style = r.u32();
    } else {
        out.style = r.u32();
        out.ex_style = r.u32();
    }
    count = r.u16();
    out.x = r.s16();
    out.y = r.s16();
    out.w = r.s16();
    out.h = r.s16();
    r.sz_or_ord(&out.menu_ordinal, &out.menu);
    r.sz_or_ord(&out.class_ordinal, &out.class_name);
    int title_ordinal;
    r.sz_or_ord(&title_ordinal, &out.title);
    // Style bit 0x40 means a font block follows the title.
    if (out.style & 0x40) {
        out.has_font = true;
        out.point_size = r.u16();
        if (out.extended) {
            out.weight = r.u16();
            out.italic = r.u8() != 0;
            out.charset = r.u8();
        }
        int face_ordinal;
        r.sz_or_ord(&face_ordinal, &out.face);
    }
    if (!r.ok()) return false;
    // The smallest item takes 18 (standard) or 24 (extended) bytes plus two
    // ordinals-or-strings and the count word; never reserve more items than
    // could fit in what is left.
    size_t min_item = out.extended ? 24 + 2 + 2 + 2 : 18 + 2 + 2 + 2;
    // Example: 100 bytes left in the standard form give 100 / 24 + 1 = 5, so a count of 1000
    // reserves only 5 slots. The +1 keeps at least one.
    size_t room = (size - r.pos()) / min_item + 1;
    out.items.reserve(count < room ? count : room);
    for (unsigned k = 0; k < count; ++k) {
        // Every item starts on a 4-byte boundary of the resource.
        r.align4();
        plat::DlgItemSpec it;
        if (out.extended) {
            it.help_id = r.u32();
            it.ex_style = r.u32();
            it.style = r.u32();
        } else {
            it.style = r.u32();
            it.ex_style = r.u32();
        }
        it.x = r.s16();
        it.y = r.s16();
        it.w = r.s16();
        it.h = r.s16();
        // The standard form's 16-bit id is zero-extended, so 0xFFFF gives 65535.
        if (out.extended)
            it.id = static_cast<int32_t>(r.u32());
        else
            it.id = r.u16();
        r.sz_or_ord(&it.class_ordinal, &it.class_name);
        r.sz_or_ord(&it.title_ordinal, &it.title);
        // If the count word here holds 6, the reader moves to count_pos + 6, which skips 4 bytes
        // of data.
        size_t count_pos = r.pos();
        it.creation_data_size = r.u16();
        // A false return leaves in out the items read so far.
        if (!r.ok()) return false;
        // A non-zero count includes the count word itself.
        if (it.creation_data_size != 0) r.seek(count_pos + it.creation_data_size);
        if (!r.ok()) return false;
        out.items.push_back(std::move(it));
    }
    return true;
}

// Each record is an id (2 bytes), a message (2), a length (4) and that many bytes of text. Records
// are appended to out, which is not cleared, and those read before a false return stay. Fewer than
// 2 bytes left ends with true. A non-zero id with fewer than 8 bytes left, or a length past the
// end, ends with false.
bool decode_init(const uint8_t* data, size_t size, std::vector<InitRecord>& out) {
    size_t pos = 0;
    while (pos + 2 <= size) {
        uint16_t id, msg;
        uint32_t len;
        std::memcpy(&id, data + pos, 2);
        if (id == 0) return true;
        if (size - pos < 8) return false;
        std::memcpy(&msg, data + pos + 2, 2);
        std::memcpy(&len, data + pos + 4, 4);
        pos += 8;
        if (len > size - pos) return false;
        // The id is read as signed 16 bits, so 0xFFFF becomes -1.
        InitRecord rec{static_cast<int16_t>(id), msg, {}};
        // Text stops at the first NUL inside the record, but pos still advances by the full
        // length.
        for (size_t i = 0; i < len && data[pos + i] != 0; ++i) rec.text.push_back(static_cast<char>(data[pos + i]));
        out.push_back(std::move(rec));
        pos += len;
    }
    return true;
}

}  // namespace rv::dlg
