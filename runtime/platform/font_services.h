// Fonts through the desktop toolkit: enumeration, creation, measuring and
// drawing single-byte text into a 0xFFRRGGBB pixel buffer. Needs the
// application object (app_create); usable from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv::plat {

struct FontVariantInfo {
    std::string family;  // the toolkit's family text (may carry a foundry)
    std::string face;    // the face name alone
    std::string style;
    bool raster = false;
    int height = 0;  // raster: the size's cell height; scalable: 0
    int size = 0;    // raster: the pixel size asked for that gave `height`
    int weight = 400;
    bool italic = false;
    bool fixed_pitch = false;
    int ascent = 0, descent = 0, average_width = 0, max_width = 0;
    // False while the metrics above (and fixed_pitch) are still to be read
    // with font_measure_variant (a raster variant's height and size are
    // always there).
    bool measured = true;
};

// How much font_enumerate measures while listing.
enum class FontProbe {
    // Variants are listed unmeasured; the sizes of a raster face are found
    // by halving the height range where the cell height changes.
    Lazy,
    // Every variant measured, every raster height from 6 to 48 asked for.
    Full,
};

// Appends every variant of every family, families and styles in the
// toolkit's order, raster sizes ascending. False without an application.
// Both probes list the same variants with the same values.
bool font_enumerate(std::vector<FontVariantInfo>& out, FontProbe probe = FontProbe::Lazy);
// Starts making the lazy listing ahead on a thread of its own; the next
// lazy font_enumerate waits for it and answers from it (the faces a running
// program can list do not change). Does nothing a second time.
void font_prefetch_start();
// Waits until a listing started ahead is done: the process must not end
// (and take the toolkit's font database down) under it.
void font_prefetch_wait();
// Reads the metrics of a variant that font_enumerate left unmeasured.
void font_measure_variant(FontVariantInfo& variant);

struct NativeFontSpec {
    std::string family, style;
    bool raster = false;
    int height = 0;  // cell height in pixels; 0 natural
    int width = 0;   // average character width; 0 natural
    int weight = 400;
    bool italic = false, underline = false, strike_out = false;
    int angle = 0;  // tenths of a degree, counter-clockwise
};

struct NativeFont;
struct NativeFontMetrics {
    int ascent = 0, descent = 0, average_width = 0;
    bool fixed_pitch = false;
};

std::shared_ptr<NativeFont> font_create(const NativeFontSpec& spec, NativeFontMetrics& metrics);
// Width and height of the unrotated text.
void font_measure(const NativeFont& font, const char* text, int length, int& width, int& height);
// Draws the text (top-left corner of its unrotated box at x, y, rotated about
// that corner) in colour `pixel`, writing only inside the half-open clip box.
void font_draw(const NativeFont& font, uint32_t* pixels, int width, int height, int stride, int clip_x1, int clip_y1,
               int clip_x2, int clip_y2, int x, int y, const char* text, int length, uint32_t pixel);

// Coverage masks (0 background .. 255 ink) of the 256 code-page characters
// drawn in text cells of cell_w by cell_h pixels, cell after cell, row by
// row: the largest size of `face` (empty: the desktop's fixed-pitch face)
// that fits the cell, each character centred in its cell on a common
// baseline. False without an application or for an empty cell.
bool font_cell_glyphs(const std::string& face, int cell_w, int cell_h, std::vector<uint8_t>& out);

}  // namespace rv::plat
