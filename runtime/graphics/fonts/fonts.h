// Internal: the font table, the font backend and the selection of a table
// entry for the current window.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <ravendel/fonts.h>

#include "runtime/graphics/draw_state.h"

// One variant of a face as the font table keeps it.
struct FontRecord {
    // Logical description.
    int32_t height = 0;  // pixels (cell height); 0 = natural
    int32_t width = 0;   // average character width; 0 = natural
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strike_out = 0;
    uint8_t char_set = 0;
    uint8_t out_precision = 0;
    uint8_t clip_precision = 0;
    uint8_t quality = 0;
    uint8_t pitch_and_family = 0;  // low two bits: 1 fixed pitch, 2 variable pitch
    char face[32] = {};
    // Metrics of the variant.
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t average_width = 0;
    int32_t max_width = 0;
    // Bit 0 set: raster font (fixed sizes); otherwise scalable.
    int32_t font_type = 0;
    // How the toolkit names the variant: family (with its foundry when two
    // share a face name) and style ("Regular", "Bold Italic", ...).
    char family[64] = {};
    char style[32] = {};
    int32_t probe_size = 0;  // raster: the pixel size that gave `height`
    // False while the size and metrics fields (width, and the height of a
    // scalable variant; ascent, descent, average and maximum width, the
    // pitch bits) are still to be read: the backend may leave them until a
    // selection, a size or pitch test needs them (FontBackend::measure_record).
    bool measured = true;
};

// Metrics of a created font.
struct FontMetricsOut {
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t average_width = 0;
    bool fixed_pitch = false;
};

// Where fonts come from and how text is drawn. The default draws through the
// desktop toolkit; tests install their own.
class FontBackend {
public:
    virtual ~FontBackend() = default;
    // Appends one record per variant, in a stable order; false on failure.
    // Records may come out unmeasured (measured false).
    virtual bool enumerate(std::vector<FontRecord>& out) = 0;
    // Fills in what enumerate left unmeasured and sets measured.
    virtual void measure_record(FontRecord& record) { record.measured = true; }
    // Makes a font from a record (height/width 0: natural; escapement in
    // tenths of a degree); nullptr on failure.
    virtual std::shared_ptr<FontObject> create(const FontRecord& record, FontMetricsOut& metrics) = 0;
    // Width and height of the unrotated text's box.
    virtual void measure(FontObject& font, const char* text, int32_t length, int32_t& width, int32_t& height) = 0;
    // Draws text with its top-left corner at physical (x, y) into the surface,
    // writing only pixels inside the half-open clip box.
    virtual void draw(FontObject& font, DrawState& s, int32_t clip_x1, int32_t clip_y1, int32_t clip_x2,
                      int32_t clip_y2, int32_t x, int32_t y, const char* text, int32_t length, uint32_t pixel) = 0;
};

// Installs a backend (nullptr: the toolkit's). Forgets the font table.
void fonts_set_backend(FontBackend* backend);
// Forgets the font table and every runtime-wide font setting (tests).
void fonts_reset();
// The font table (read-only view), every entry measured.
const std::vector<FontRecord>& font_table();
// With `full` set, the toolkit's backend measures every variant while the
// table is built instead of when it is first needed (to compare the two).
// Forgets the font table.
void fonts_set_full_probe(bool full);

// Selects table entry `index` (0-based) with a size override (-1: keep the
// entry's own); returns index + 1, or -1 (result -1).
int16_t font_select_index(int32_t index, int32_t width, int32_t height);
