// Result register, window lookup, hooks, palette and colour operations.
#include <limits>
#include <mutex>

#include "runtime/graphics/gfx_internal.h"

namespace rv::gfx {

// Holds the graphics result register, the process-wide hooks, the display information, the default
// palette and the per-index inexact flags, and implements the colour and palette calls for the
// current window. Hooks are function pointers in atomics, stored by the gfx_set_* calls with
// release ordering. Display information is copied whole under its own mutex. Each colour call
// finds the window and returns -1 when there is none. It then holds the window's lock while it
// reads or writes one of three colour fields, each holding either a palette index or RGB with
// kRgbFlag set. Palette remapping releases the lock before asking for a repaint.
std::atomic<int16_t> graphics_result{0};
std::atomic<WindowResolver> window_resolver{nullptr};

namespace {

// Null means every palette entry counts as shown exactly.
std::atomic<NearestColourQuery> nearest_colour_query{nullptr};

std::mutex display_info_mutex;
DisplayInfo current_display_info;

constexpr PaletteEntry grey(uint8_t flags) { return {64, 64, 64, flags}; }

// Entries 0 to 15 are the 16 standard colours and entry 16 is grey, all with flag 4. Entries 17 to
// 255 are grey with flags 0.
constexpr std::array<PaletteEntry, 256> make_default_palette() {
    std::array<PaletteEntry, 256> p{};
    const PaletteEntry standard[16] = {
        {0, 0, 0, 4},     {0, 0, 128, 4},     {0, 128, 0, 4},     {0, 128, 128, 4},   {128, 0, 0, 4}, {128, 0, 128, 4},
        {128, 128, 0, 4}, {192, 192, 192, 4}, {128, 128, 128, 4}, {0, 0, 255, 4},     {0, 255, 0, 4}, {0, 255, 255, 4},
        {255, 0, 0, 4},   {255, 0, 255, 4},   {255, 255, 0, 4},   {255, 255, 255, 4},
    };
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = standard[i];
    p[16] = grey(4);
    for (size_t i = 17; i < 256; ++i) p[i] = grey(0);
    return p;
}

}  // namespace

const std::array<PaletteEntry, 256> default_palette = make_default_palette();
// One flag per index, set to 1 when the nearest-colour query reported a different colour for that
// entry. create_palette writes these flags and gfx_set_color reads them.
std::array<std::atomic<uint8_t>, 256> inexact_colour_flags{};

std::atomic<ConfigApplier> config_applier{nullptr};
std::atomic<PendingLineEnder> pending_line_ender{nullptr};
std::atomic<RuntimeErrorReporter> runtime_error_reporter{nullptr};

// Returns a copy taken under the mutex, so the result never mixes fields from two
// gfx_set_display_info calls.
DisplayInfo display_info() {
    std::lock_guard guard(display_info_mutex);
    return current_display_info;
}


// Decodes rgb as 0x00BBGGRR and picks, among the first colour_count entries, the one with the
// smallest squared distance. The strict comparison keeps the lowest index on ties, and the result
// is 0 when colour_count is 0. Example: pure red (255, 0, 0) with the default 16 entries matches
// entry 12 at distance 0.
int32_t nearest_index(const DrawState& s, int32_t rgb) {
    const int r = rgb & 0xFF, g = rgb >> 8 & 0xFF, b = rgb >> 16 & 0xFF;
    int32_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (int i = 0; i < s.colour_count; ++i) {
        const PaletteEntry& e = s.palette[static_cast<size_t>(i)];
        const int dr = e.red - r, dg = e.green - g, db = e.blue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

// Clamps the count to 2..256. A count of 2 gives black and white; a larger count copies that many
// default entries, so 300 gives all 256. Entries past the count are zeroed, and their inexact
// flags are left as they were.
void create_palette(DrawState& s, int colour_count) {
    if (colour_count < 2) colour_count = 2;
    if (colour_count > 256) colour_count = 256;
    s.palette.fill(PaletteEntry{0, 0, 0, 0});
    if (colour_count == 2) {
        s.palette[0] = {0, 0, 0, 4};
        s.palette[1] = {255, 255, 255, 4};
    } else {
        for (size_t i = 0; i < static_cast<size_t>(colour_count); ++i) s.palette[i] = default_palette[i];
    }
    s.colour_count = colour_count;

    NearestColourQuery query = nearest_colour_query.load(std::memory_order_acquire);
    for (size_t i = 0; i < static_cast<size_t>(colour_count); ++i) {
        const int32_t wanted = entry_rgb(s.palette[i]);
        // Only the low 24 bits of the query's answer are compared.
        const int32_t shown = query != nullptr ? (query(wanted) & 0xFFFFFF) : wanted;
        inexact_colour_flags[i].store(shown != wanted ? 1 : 0, std::memory_order_relaxed);
    }
}

}  // namespace rv::gfx

using namespace rv::gfx;

// Release stores pair with acquire loads, so a thread that loads a hook sees it fully set.
void gfx_set_window_resolver(WindowResolver resolver) { window_resolver.store(resolver, std::memory_order_release); }
void gfx_set_config_applier(ConfigApplier applier) { config_applier.store(applier, std::memory_order_release); }
void gfx_set_nearest_colour_query(NearestColourQuery query) {
    nearest_colour_query.store(query, std::memory_order_release);
}
void gfx_set_pending_line_ender(PendingLineEnder ender) { pending_line_ender.store(ender, std::memory_order_release); }
void gfx_set_runtime_error_reporter(RuntimeErrorReporter reporter) {
    runtime_error_reporter.store(reporter, std::memory_order_release);
}
void gfx_set_display_info(const DisplayInfo& info) {
    std::lock_guard guard(display_info_mutex);
    current_display_info = info;
}

// A relaxed load is enough because the result is a single value that publishes no other data.
int16_t gfx_get_result() { return graphics_result.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// RGB setters and getters. A setter returns the previous colour as RGB, an
// index being looked up in the standard palette; a getter looks indexes up in
// the window's own palette.

namespace {

// An RGB value passes through masked to 24 bits. An index is looked up in the default palette,
// with indexes above 255 reading entry 255; for example 300 gives grey 64, 64, 64.
int32_t standard_rgb(int32_t colour) {
    if (is_rgb(colour)) return colour & 0xFFFFFF;
    int index = colour & 0xFFFF;
    return entry_rgb(default_palette[static_cast<size_t>(index > 255 ? 255 : index)]);
}

// The member pointer selects which colour field to change. The new value is always stored as RGB.
int32_t set_rgb(int32_t DrawState::*field, int32_t rgb) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    const int32_t previous = standard_rgb(s->*field);
    s->*field = rgb | kRgbFlag;
    return previous;
}

int32_t get_rgb(int32_t DrawState::*field) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    return colour_rgb(*s, s->*field);
}

// Index getters report an RGB colour as its nearest palette index.
int32_t get_index(int32_t DrawState::*field) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    // Example: RGB white with the default 16 entries reports index 15.
    const int32_t c = s->*field;
    return is_rgb(c) ? nearest_index(*s, c & 0xFFFFFF) : (c & 0xFFFF);
}

// -2 reports that the previous colour was RGB and so had no index.
int32_t previous_index(int32_t colour) { return is_rgb(colour) ? -2 : (colour & 0xFFFF); }

// Clamps an index into the window's palette; result 3 when it had to.
int32_t clamp_index(const DrawState& s, int32_t index) {
    // Example: with 16 colours, index 20 becomes 15 and -3 becomes 0, and each sets result 3.
    if (index >= s.colour_count) {
        set_result(3);
        return s.colour_count - 1;
    }
    if (index < 0) {
        set_result(3);
        return 0;
    }
    return index;
}

}  // namespace

int32_t gfx_set_color_rgb(int32_t rgb) { return set_rgb(&DrawState::colour, rgb); }
int32_t gfx_get_color_rgb() { return get_rgb(&DrawState::colour); }
int32_t gfx_set_bk_color_rgb(int32_t rgb) { return set_rgb(&DrawState::background_colour, rgb); }
int32_t gfx_get_bk_color_rgb() { return get_rgb(&DrawState::background_colour); }
int32_t gfx_set_text_color_rgb(int32_t rgb) { return set_rgb(&DrawState::text_colour, rgb); }
int32_t gfx_get_text_color_rgb() { return get_rgb(&DrawState::text_colour); }

int32_t gfx_set_color(int16_t index) {
    // Asking for the colour already current leaves even the result alone.
    DrawState* s = find_window_keep_result();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    const int32_t previous = s->colour;
    // This return comes before set_result(0), which is how the result stays untouched.
    if (!is_rgb(previous) && (previous & 0xFFFF) == index) return index;
    set_result(0);
    const int32_t wanted = index;
    const int32_t chosen = clamp_index(*s, wanted);
    // Only an index that needed no clamping checks its inexact flag. chosen is below colour_count,
    // which is at most 256, so it indexes the flag array in range. A negative index clamps to 0
    // and never reaches this check.
    if (chosen == wanted && inexact_colour_flags[static_cast<size_t>(chosen)].load(std::memory_order_relaxed))
        set_result(3);
    s->colour = chosen;
    return previous_index(previous);
}

int32_t gfx_get_color() { return get_index(&DrawState::colour); }

// Unlike gfx_set_color, this neither resets the result nor checks the inexact flags. It only
// clamps the index.
int32_t gfx_set_bk_color(int32_t index) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    const int32_t previous = s->background_colour;
    s->background_colour = clamp_index(*s, index);
    return previous_index(previous);
}

int32_t gfx_get_bk_color() { return get_index(&DrawState::background_colour); }

int32_t gfx_set_text_color(int16_t index) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    std::lock_guard guard(s->lock);
    const int32_t previous = s->text_colour;
    // The range checked is 0..255, not the window's colour count, so an index past colour_count is
    // stored as given. An index outside 0..255 changes nothing and sets the result to -4.
    if (index < 0 || index > 255) {
        set_result(-4);
        return previous_index(previous);
    }
    s->text_colour = index;
    return previous_index(previous);
}

int32_t gfx_get_text_color() { return get_index(&DrawState::text_colour); }

// ---------------------------------------------------------------------------
// Palette remapping. Only windows with more than 20 colours have a palette
// that may be changed. The surface is true-colour: remapping changes how
// indexes draw from now on, not pixels already drawn.

namespace {

constexpr int kMinRemapColours = 21;

// New entries always get flag 4.
PaletteEntry entry_from_rgb(int32_t rgb) {
    return {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>(rgb >> 8 & 0xFF),
            static_cast<uint8_t>(rgb >> 16 & 0xFF), 4};
}

// 6 bits per component -> 8 bits per component.
int32_t vga_to_rgb(int32_t vga) {
    // Each 6-bit component is multiplied by 4, so 0x3F becomes 252. Bits above the low 6 of each
    // byte are ignored.
    const int32_t r = (vga & 0x3F) * 4, g = (vga >> 8 & 0x3F) * 4, b = (vga >> 16 & 0x3F) * 4;
    return r | g << 8 | b << 16;
}

// Drops the low two bits of each component, so 252 gives back 63 and a round trip through
// vga_to_rgb is exact.
int32_t rgb_to_vga(int32_t rgb) {
    return (rgb & 0xFF) >> 2 | ((rgb >> 8 & 0xFF) >> 2) << 8 | ((rgb >> 16 & 0xFF) >> 2) << 16;
}

int32_t remap_all(const int32_t* values, int32_t count, bool vga) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    {
        std::lock_guard guard(s->lock);
        if (s->colour_count < kMinRemapColours || values == nullptr) {
            set_result(-1);
            return -1;
        }
        // values is read only after the checks above, and only for the first min(count,
        // colour_count) entries. A count of 0 or less changes nothing but still asks for a repaint
        // and returns 0.
        const int32_t n = count < s->colour_count ? count : s->colour_count;
        for (int32_t i = 0; i < n; ++i)
            s->palette[static_cast<size_t>(i)] = entry_from_rgb(vga ? vga_to_rgb(values[i]) : values[i]);
    }
    // Runs after the lock is released.
    notify_repaint(*s);
    return 0;
}

int32_t remap_one(int32_t index, int32_t value, bool vga) {
    DrawState* s = find_window();
    if (s == nullptr) return -1;
    // Only the low 16 bits of the index are used, read as unsigned, so -1 becomes 65535 and fails
    // the range check.
    const int entry = static_cast<uint16_t>(index);
    int32_t previous;
    {
        std::lock_guard guard(s->lock);
        if (s->colour_count < kMinRemapColours || entry >= s->colour_count) {
            set_result(-1);
            return -1;
        }
        PaletteEntry& e = s->palette[static_cast<size_t>(entry)];
        previous = entry_rgb(e);
        e = entry_from_rgb(vga ? vga_to_rgb(value) : value);
    }
    notify_repaint(*s);
    // The previous entry is returned in the same form as the new value.
    return vga ? rgb_to_vga(previous) : previous;
}

constexpr int32_t kEveryEntry = 256;

}  // namespace

// Without a count, at most colour_count values are read, because remap_all caps 256 at the
// window's colour count.
int32_t palette_remap_all(const int32_t* rgb_values) { return remap_all(rgb_values, kEveryEntry, false); }
int32_t palette_remap_all(const int32_t* rgb_values, int32_t count) { return remap_all(rgb_values, count, false); }
int32_t palette_remap_all_vga(const int32_t* vga_values) { return remap_all(vga_values, kEveryEntry, true); }
int32_t palette_remap_all_vga(const int32_t* vga_values, int32_t count) { return remap_all(vga_values, count, true); }
int32_t palette_remap(int32_t index, int32_t rgb) { return remap_one(index, rgb, false); }
int32_t palette_remap_vga(int32_t index, int32_t vga) { return remap_one(index, vga, true); }
