// The font table, the option language of font_set, font selection and
// graphic text.
#include "runtime/graphics/fonts/fonts.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/graphics/fonts/fonts_internal.h"
#include "runtime/graphics/gfx_internal.h"

using namespace rv::gfx;

namespace {

// A window's font: the backend's object and the metrics it was made with.
struct WindowFont : FontObject {
    // The backend's font object; text_out, text_width and the backend's measure and draw all go
    // through it.
    std::shared_ptr<FontObject> native;
    // Filled by the backend's create. font_get_info falls back to these values when the selected
    // size was 0 (natural).
    FontMetricsOut metrics;
};

// Runtime-wide font settings. Font operations come from the program's own
// thread; the table is built once and then only read.
struct FontSettings {
    // Filled by fonts_initialize from the backend's enumerate. Entries may stay unmeasured until
    // measured() reaches them.
    std::vector<FontRecord> table;
    // Set only after the first build has also selected a font. Until then text_set_angle and
    // text_set_direction return without doing anything.
    bool initialised = false;
    // Set before enumerating, so a later fonts_initialize only reselects a font. It is cleared
    // again if enumerate fails, so the next call retries.
    bool built = false;
    // Index of the last entry whose font_type is not 1, or -1 when there is none; fonts_initialize
    // selects it first.
    int32_t last_scalable = -1;
    // Styles from the last font_set. select_index applies them to every selection, including
    // reselects after an angle or direction change.
    bool italic = false, underline = false, bold = false;
    // Normalised angle in tenths of a degree (0..3599). It is used as both escapement and
    // orientation.
    int32_t angle = 0;
    // The angle exactly as passed to text_set_angle; text_get_angle returns it while by_angle is
    // set.
    int32_t raw_angle = 0;
    // Direction signs (-1, 0 or 1) from text_set_direction.
    int16_t dir_x = 1, dir_y = 0;
    // True when the angle was last set by text_set_angle; false after text_set_direction succeeds.
    // Both getters branch on it.
    bool by_angle = true;
};

// fonts_reset replaces this one instance wholesale.
FontSettings& settings() {
    static FontSettings s;
    return s;
}

// nullptr means the toolkit's backend. The release store in fonts_set_backend pairs with the
// acquire load in backend().
std::atomic<FontBackend*> installed_backend{nullptr};

FontBackend& backend() {
    FontBackend* b = installed_backend.load(std::memory_order_acquire);
    return b != nullptr ? *b : toolkit_font_backend();
}

// select_index stores a WindowFont in font_object, and this cast relies on that.
WindowFont* window_font(DrawState& s) { return static_cast<WindowFont*>(s.font_object.get()); }

// Bit 0 of font_type marks a raster font; the toolkit backend sets 1 for raster and 4 for
// scalable.
bool is_raster(int32_t font_type) { return (font_type & 1) != 0; }

// Table entry j with its size and metrics read (the backend may leave them
// until they are needed).
FontRecord& measured(size_t j) {
    FontRecord& r = settings().table[j];
    // Measuring updates the table entry in place, so each entry is measured at most once.
    if (!r.measured) backend().measure_record(r);
    return r;
}

// Copies a counted text up to the first NUL; trailing blanks are dropped
// when `trim` is set.
std::string copy_text(const char* text, int32_t length, bool trim) {
    // A null text or a length of 0 or less gives an empty string.
    if (text == nullptr || length <= 0) return {};
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(length));
    // Stops at the first NUL inside the count: "Arial\0xy" with length 8 gives n = 5.
    size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : static_cast<size_t>(length);
    std::string out(text, n);
    if (trim)
        while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// ASCII case-insensitive. The strings are equal only if both end together, so "arial" does not
// match "Arial Black".
bool equal_nocase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

int16_t select_index(DrawState& s, int32_t n, int32_t width, int32_t height) {
    FontSettings& fs = settings();
    // An out-of-range index sets the result to -1 and leaves the current font in place.
    if (n < 0 || n >= static_cast<int32_t>(fs.table.size())) {
        set_result(-1);
        return -1;
    }
    // Work on a copy: the table never keeps a size override or a style.
    FontRecord r = measured(static_cast<size_t>(n));
    // If one size is given, the other -1 becomes 0 (natural): width 8 and height -1 give width 8,
    // height 0. If both are -1, the entry's own sizes stay.
    if (width != -1 || height != -1) {
        r.width = width == -1 ? 0 : width;
        r.height = height == -1 ? 0 : height;
    }
    r.escapement = fs.angle;
    r.orientation = fs.angle;
    if (fs.italic) r.italic = 1;
    if (fs.underline) r.underline = 1;
    if (fs.bold) r.weight = 700;

    auto font = std::make_shared<WindowFont>();
    // If create fails, the window keeps its previous font and settings.
    font->native = backend().create(r, font->metrics);
    if (!font->native) {
        set_result(-1);
        return -1;
    }
    {
        // The font and its cached fields change together under the lock, so text_out, text_width
        // and font_get_info never see them mixed.
        std::lock_guard guard(s.lock);
        s.font_object = std::move(font);
        s.font_type = r.font_type;
        s.font_ascent = window_font(s)->metrics.ascent;
        // Variable-pitch fonts (pitch bits 2) report a pixel width of 0.
        s.font_pixel_width = (r.pitch_and_family & 3) == 2 ? 0 : r.width;
        s.font_height = r.height;
        s.font_width = r.width;
        s.font_italic = r.italic;
        s.font_underline = r.underline;
        s.font_bold = r.weight > 699 ? 1 : 0;
        std::memcpy(s.font_face, r.face, sizeof r.face);
        // All 32 face bytes are copied, and a terminator is placed after them, so a face that
        // fills the array still ends.
        s.font_face[32] = '\0';
        s.font_index = n;
    }
    // Returns a 1-based number: entry 0 gives 1.
    return static_cast<int16_t>(n + 1);
}

// Reads decimal digits at options[i]; no digits give 0. Large values stop
// growing instead of overflowing.
int32_t read_number(const std::string& options, size_t& i) {
    int32_t value = 0;
    while (i < options.size() && options[i] >= '0' && options[i] <= '9') {
        // Once the value reaches 100000000, further digits are still consumed but ignored. Leading
        // zeros are harmless: "0012" gives 12.
        if (value < 100000000) value = value * 10 + (options[i] - '0');
        ++i;
    }
    return value;
}

}  // namespace

void fonts_set_backend(FontBackend* b) {
    // nullptr reverts to the toolkit backend. The table is then cleared because it came from the
    // previous backend.
    installed_backend.store(b, std::memory_order_release);
    fonts_reset();
}

// Clears the table, styles, angle and direction. Windows keep their current font objects.
void fonts_reset() { settings() = FontSettings{}; }

const std::vector<FontRecord>& font_table() {
    // Forces every lazily measured entry to be measured before the table is handed out.
    for (size_t j = 0; j < settings().table.size(); ++j) measured(j);
    return settings().table;
}

void fonts_set_full_probe(bool full) {
    toolkit_font_full_probe(full);
    // The reset makes the next fonts_initialize rebuild the table with the new probe mode.
    fonts_reset();
}

int16_t font_select_index(int32_t index, int32_t width, int32_t height) {
    DrawState* s = find_window();
    // find_window has already set the result to -1.
    if (s == nullptr) return -1;
    return select_index(*s, index, width, height);
}

int16_t fonts_initialize() {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    FontSettings& fs = settings();
    // On later calls the window's font is dropped and the last table entry is reselected. The
    // return is the entry count, capped at 32767 to fit int16_t.
    if (fs.built) {
        {
            std::lock_guard guard(s->lock);
            s->font_object.reset();
        }
        if (!fs.table.empty()) select_index(*s, static_cast<int32_t>(fs.table.size()) - 1, -1, -1);
        return static_cast<int16_t>(std::min<size_t>(fs.table.size(), 32767));
    }
    fs.built = true;
    fs.table.clear();
    fs.last_scalable = -1;
    std::vector<FontRecord> records;
    if (!backend().enumerate(records)) {
        set_result(-1);
        // Cleared so that the next call enumerates again.
        fs.built = false;
        return 0;
    }
    fs.table = std::move(records);
    for (size_t i = 0; i < fs.table.size(); ++i)
        if (fs.table[i].font_type != 1) fs.last_scalable = static_cast<int32_t>(i);
    // With an empty table, built stays true but initialised stays false.
    if (fs.table.empty()) return 0;
    int32_t chosen = fs.last_scalable >= 0 ? fs.last_scalable : static_cast<int32_t>(fs.table.size()) - 1;
    // If the first selection fails, 0 is returned and initialised stays false.
    if (select_index(*s, chosen, -1, -1) < 0) return 0;
    fs.initialised = true;
    return static_cast<int16_t>(std::min<size_t>(fs.table.size(), 32767));
}

// The arguments are ignored.
int16_t fonts_initialize_from(const char*, int32_t) { return fonts_initialize(); }

int16_t font_set(const char* text, int32_t length) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    // A current font is required; the best-fit search below starts from its font_index.
    if (text == nullptr || !s->font_object) {
        set_result(-1);
        return -1;
    }
    FontSettings& fs = settings();
    fs.italic = fs.underline = fs.bold = false;
    const std::string options = copy_text(text, length, true);

    std::string face;
    bool have_face = false;
    int32_t h = 0, w = 0;
    bool fixed = false, variable = false, raster = false, scalable = false;
    bool best_fit = false, italic = false, underline = false, bold = false;

    // Letters are read one at a time, case-insensitively, and unknown letters are skipped.
    // Example: "t'Helv'h12b" sets the face, height 12 and best fit.
    for (size_t i = 0; i < options.size();) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(options[i++])));
        switch (c) {
            case 't': {
                // 't' must be followed directly by a quote; otherwise the result is -4.
                if (i >= options.size() || options[i] != '\'') {
                    set_result(-4);
                    return -1;
                }
                ++i;
                std::string name;
                for (;;) {
                    if (i >= options.size()) {  // no closing quote
                        set_result(-1);
                        return -1;
                    }
                    if (options[i] == '\'') {
                        ++i;
                        break;
                    }
                    name += options[i++];
                    // A name of 32 characters or more fails, so every accepted name fits the
                    // 32-byte face with its terminator.
                    if (name.size() >= 32) {
                        set_result(-1);
                        return -1;
                    }
                }
                face = name;
                have_face = true;
                break;
            }
            // 'h' or 'w' with no digits gives 0, which means any size.
            case 'h': h = read_number(options, i); break;
            case 'w': w = read_number(options, i); break;
            case 'f':
                // The second of a conflicting pair cancels the first and sets the result to 3:
                // "fp" leaves neither fixed nor variable set, while "fpf" sets fixed again.
                if (variable) {
                    variable = false;
                    set_result(3);
                } else {
                    fixed = true;
                }
                break;
            case 'p':
                if (fixed) {
                    fixed = false;
                    set_result(3);
                } else {
                    variable = true;
                }
                break;
            case 'r':
                if (scalable) {
                    scalable = false;
                    set_result(3);
                } else {
                    raster = true;
                }
                break;
            case 'v':
                if (raster) {
                    raster = false;
                    set_result(3);
                } else {
                    scalable = true;
                }
                break;
            case 'b': best_fit = true; break;
            case 'i': italic = true; break;
            case 'u': underline = true; break;
            case 'e': bold = true; break;
            // 'n' ends parsing and selects entry n (1-based) at its own size. Sizes and styles
            // given earlier are not used.
            case 'n': {
                const int32_t n = read_number(options, i);
                if (n < 1 || n > static_cast<int32_t>(fs.table.size())) {
                    set_result(-1);
                    return -1;
                }
                return select_index(*s, n - 1, -1, -1);
            }
            default: break;
        }
    }

    if (have_face) {
        static const char* const kTranslations[][2] = {
            {"Tms Rmn", "Times New Roman"}, {"Courier", "Courier New"}, {"Helv", "Arial"}};
        for (const auto& t : kTranslations)
            if (equal_nocase(face.c_str(), t[0])) {
                face = t[1];
                break;
            }
    }
    // Saved in the settings so select_index applies them now and again on later reselects.
    fs.italic = italic;
    fs.underline = underline;
    fs.bold = bold;

    int32_t best = s->font_index;
    // The search starts from the current font. A raster entry must be closer than 200 to replace
    // it.
    int32_t best_distance = 200;
    for (size_t j = 0; j < fs.table.size(); ++j) {
        // With a face given, entries of other faces are skipped.
        if (have_face && !equal_nocase(face.c_str(), fs.table[j].face)) continue;
        // A scalable entry's metrics are needed before it is chosen only for
        // a pitch test; a raster entry's sizes are compared.
        const FontRecord& e = fixed || variable || is_raster(fs.table[j].font_type) ? measured(j) : fs.table[j];
        const int pitch = e.pitch_and_family & 3;
        if (fixed && pitch != 1) continue;
        if (variable && pitch != 2) continue;
        if (raster && !is_raster(e.font_type)) continue;
        if (scalable && is_raster(e.font_type)) continue;
        const int32_t index = static_cast<int32_t>(j);
        // With best fit, a raster entry scores the sum of its differences in the sizes asked for.
        // For h=12 and heights 10 and 13, the distances are 2 and 1, so 13 wins. Because of the
        // strict <, the earliest entry wins a tie.
        if (best_fit && is_raster(e.font_type)) {
            int32_t distance = 0;
            if (h != 0) distance += std::abs(e.height - h);
            if (w != 0) distance += std::abs(e.width - w);
            if (distance < best_distance) {
                best_distance = distance;
                best = index;
            }
        } else if (!is_raster(e.font_type)) {
            // The first scalable entry that passes the filters is chosen at once, with the
            // requested sizes, even in best-fit mode.
            return select_index(*s, index, w != 0 ? w : -1, h != 0 ? h : -1);
        } else if ((h == 0 || h == e.height) && (w == 0 || w == e.width)) {
            // Without best fit, the first raster entry whose size matches exactly is chosen.
            return select_index(*s, index, -1, -1);
        }
    }
    // With best fit and no scalable candidate, the closest raster entry is chosen, or the current
    // font again.
    if (best_fit) return select_index(*s, best, -1, -1);
    set_result(-1);
    return -1;
}

void text_out(const char* text, int32_t length) {
    DrawState* s = find_window();
    if (s == nullptr) return;
    // Not trimmed, so trailing blanks are drawn and move the position.
    const std::string t = copy_text(text, length, false);
    Rect touched;
    bool show;
    {
        std::lock_guard guard(s->lock);
        WindowFont* font = window_font(*s);
        if (font == nullptr) {
            // With no font the result is 1 and nothing is drawn.
            set_result(1);
            return;
        }
        // Empty text draws nothing and leaves the result at 0 from find_window.
        if (t.empty()) return;
        const int32_t n = static_cast<int32_t>(t.size());
        int32_t width = 0, height = 0;
        backend().measure(*font->native, t.data(), n, width, height);
        // The clip rectangle is half-open, built from the inclusive clip fields.
        const Rect clip = clip_rect(*s);
        const int32_t x = s->position_x, y = s->position_y;
        backend().draw(*font->native, *s, clip.x1, clip.y1, clip.x2, clip.y2, x, y, t.data(), n,
                       colour_pixel(*s, s->colour));
        // Computed in 64 bits so a large position cannot overflow. Result 2 means the text's box
        // passes the clip's right or bottom edge; the text is still drawn, clipped.
        if (int64_t{x} + width > s->clip_x2 || int64_t{y} + height > s->clip_y2) set_result(2);
        // Rotated text's box is not known here, so the whole clip area is reported as touched.
        touched = settings().angle == 0 ? intersect(Rect{x, y, x + width, y + height}, clip) : clip;
        // The position always advances by the unrotated width, whatever the angle.
        s->position_x = x + width;
        s->modified = 1;
        show = shows_drawing(*s);
    }
    // Called outside the lock, as notify_drawn requires.
    notify_drawn(*s, touched, show);
}

int16_t text_width(const char* text, int32_t length) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    const std::string t = copy_text(text, length, false);
    std::lock_guard guard(s->lock);
    WindowFont* font = window_font(*s);
    if (font == nullptr) {
        set_result(-1);
        return -1;
    }
    int32_t width = 0, height = 0;
    backend().measure(*font->native, t.data(), static_cast<int32_t>(t.size()), width, height);
    // Capped at 32767 to fit int16_t.
    return static_cast<int16_t>(std::min(width, 32767));
}

int16_t font_get_info(FontInfo& out) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    WindowFont* font = window_font(*s);
    if (font == nullptr) {
        set_result(-1);
        return -1;
    }
    std::memset(&out, 0, sizeof out);
    out.ascent = s->font_ascent;
    out.pixel_width = s->font_pixel_width;
    out.pixel_height = s->font_height;
    out.average_width = s->font_width;
    // Sizes stored as 0 (natural) are taken from the created font instead. A pixel width is
    // reported only if the font has a fixed pitch.
    if (out.pixel_height == 0 || out.average_width == 0) {
        if (out.average_width == 0) {
            out.average_width = font->metrics.average_width;
            out.pixel_width = font->metrics.fixed_pitch ? font->metrics.average_width : 0;
        }
        if (out.pixel_height == 0) out.pixel_height = font->metrics.ascent + font->metrics.descent;
    }
    std::memcpy(out.face_name, s->font_face, sizeof out.face_name);
    // A face longer than face_name is cut short and terminated.
    out.face_name[sizeof out.face_name - 1] = '\0';
    out.italic = s->font_italic;
    out.emphasized = s->font_bold;
    out.underline = s->font_underline;
    // Type 0 means raster, 1 means scalable.
    out.type = is_raster(s->font_type) ? 0 : 1;
    return 0;
}

int16_t font_get_info_padded(FontInfo& out) {
    int16_t r = font_get_info(out);
    if (r != 0) return r;
    auto pad = [](char* field, size_t size) {
        // Fills from the first NUL to the end of the field with blanks, leaving no terminator.
        // file_name, zeroed by font_get_info, becomes all blanks.
        size_t n = strnlen(field, size);
        std::memset(field + n, ' ', size - n);
    };
    pad(out.file_name, sizeof out.file_name);
    pad(out.face_name, sizeof out.face_name);
    return 0;
}

int16_t fonts_release() {
    DrawState* s = find_window();
    // With no window this returns 0, not -1. It returns 1 only if a font was actually released.
    if (s == nullptr) return 0;
    std::lock_guard guard(s->lock);
    const bool had = s->font_object != nullptr;
    s->font_object.reset();
    return had ? 1 : 0;
}

namespace {

// Makes the window's current font again with the current angle and styles.
int16_t reselect(DrawState& s) { return select_index(s, s.font_index, s.font_width, s.font_height); }

}  // namespace

int32_t text_set_angle(int32_t a) {
    FontSettings& fs = settings();
    if (!fs.initialised) return 0;
    // Wraps into 0..3599, including negative values: -900 gives 2700, and 4500 gives 900.
    const int32_t r = ((a % 3600) + 3600) % 3600;
    if (r == fs.angle) {
        fs.raw_angle = a;
        // For an unchanged angle there is no reselect. The return is the count of full turns: 4500
        // gives 1.
        return a / 3600;
    }
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    // Raster fonts cannot turn, so only angle 0 is accepted for them.
    if (r != 0 && is_raster(s->font_type)) {
        set_result(-1);
        return -1;
    }
    const int32_t old_angle = fs.angle, old_raw = fs.raw_angle;
    fs.angle = r;
    fs.raw_angle = a;
    const int16_t result = reselect(*s);
    // On failure the old angles are restored, so the settings still match the window's font.
    if (result < 0) {
        fs.angle = old_angle;
        fs.raw_angle = old_raw;
        return -1;
    }
    fs.by_angle = true;
    return result;
}

int32_t text_get_angle() {
    FontSettings& fs = settings();
    // While the direction is in use, the direction's sign pair maps to whole degrees rather than
    // tenths. With no window, the raw angle is returned and the result is -1.
    if (fs.by_angle || find_window_keep_result() == nullptr) return fs.raw_angle;
    static const struct {
        int16_t x, y;
        int32_t degrees;
    } kDegrees[] = {{1, 0, 0},    {1, 1, 45},    {0, 1, 90},   {-1, 1, 135},
                    {-1, 0, 180}, {-1, -1, 225}, {0, -1, 270}, {1, -1, 315}};
    for (const auto& d : kDegrees)
        if (d.x == fs.dir_x && d.y == fs.dir_y) return d.degrees;
    return 0;
}

int32_t text_set_direction(int16_t x, int16_t y) {
    FontSettings& fs = settings();
    // Packed as y in the high 16 bits and x in the low: (-1, 1) gives 0x0001FFFF.
    const int32_t previous = pack(fs.dir_x, fs.dir_y);
    if (!fs.initialised) return previous;
    // (0, 0) names no direction and is ignored.
    if (x == 0 && y == 0) return previous;
    DrawState* s = find_window();
    if (s == nullptr) return previous;
    // A raster font accepts only rightward text.
    if (is_raster(s->font_type) && !(x > 0 && y == 0)) {
        set_result(-1);
        return previous;
    }
    // Only the signs count: (5, -3) becomes (1, -1), which is angle 3150.
    const int16_t sx = static_cast<int16_t>(x > 0 ? 1 : x < 0 ? -1 : 0);
    const int16_t sy = static_cast<int16_t>(y > 0 ? 1 : y < 0 ? -1 : 0);
    static const struct {
        int16_t x, y;
        int32_t angle;
    } kAngles[] = {{1, 0, 0},     {1, 1, 450},    {0, 1, 900},   {-1, 1, 1350},
                   {-1, 0, 1800}, {-1, -1, 2250}, {0, -1, 2700}, {1, -1, 3150}};
    int32_t angle = 0;
    for (const auto& e : kAngles)
        if (e.x == sx && e.y == sy) angle = e.angle;
    const int32_t old_angle = fs.angle;
    const int16_t old_x = fs.dir_x, old_y = fs.dir_y;
    fs.angle = angle;
    fs.dir_x = sx;
    fs.dir_y = sy;
    // On failure the old angle and direction are restored; raw_angle is never changed here.
    if (reselect(*s) < 0) {
        fs.angle = old_angle;
        fs.dir_x = old_x;
        fs.dir_y = old_y;
        return previous;
    }
    fs.by_angle = false;
    return previous;
}

int32_t text_get_direction(int16_t& x, int16_t& y) {
    FontSettings& fs = settings();
    x = fs.dir_x;
    y = fs.dir_y;
    // Returns -1 while the angle was last set by text_set_angle; the x and y it reports are then
    // the last direction set, or (1, 0).
    return fs.by_angle ? -1 : 0;
}
