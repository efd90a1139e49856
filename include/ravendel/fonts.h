// Fonts and graphic text on the calling thread's current graphics window.
//
// The font table is runtime-wide: fonts_initialize() builds it once from the
// fonts the display offers (one entry per style of a scalable face, one per
// size of a raster face) and later calls reuse it. Each window keeps one font
// object made from a table entry; font_set() chooses the entry with an option
// text:
//   t'face'  face name (up to 31 characters; "Tms Rmn", "Courier" and "Helv"
//            stand for "Times New Roman", "Courier New" and "Arial")
//   hN wN    height and width in pixels (0 or no digits: not given)
//   f p      fixed-pitch / variable-pitch faces only
//   r v      raster / scalable faces only
//   b        best fit among raster sizes (within a distance of 200 pixels)
//   i u e    italic, underline, emphasized (bold)
//   nN       table entry N at once; nothing after it is read
// Letters are case-insensitive; other characters are skipped. Conflicting
// pitch or raster/scalable options cancel each other with result 3.
//
// Text is single-byte Windows-1252, drawn transparently in the drawing colour
// with its top-left corner at the current position, which then advances by
// the text's width.
#pragma once

#include <cstdint>

// What font_get_info fills.
#pragma pack(push, 1)
struct FontInfo {
    int32_t type;  // 1 scalable, 0 raster
    int32_t ascent;
    int32_t pixel_width;  // 0 for a proportional font
    int32_t pixel_height;
    int32_t average_width;
    char file_name[81];  // always empty
    char face_name[32];
    uint8_t italic;
    uint8_t emphasized;
    uint8_t underline;
};
#pragma pack(pop)

int16_t fonts_initialize();
int16_t fonts_initialize_from(const char* text, int32_t length);
int16_t font_set(const char* options, int32_t length);
void text_out(const char* text, int32_t length);
int16_t text_width(const char* text, int32_t length);
int16_t font_get_info(FontInfo& out);
// As font_get_info, with both character fields padded with blanks.
int16_t font_get_info_padded(FontInfo& out);
int16_t fonts_release();
int32_t text_set_angle(int32_t angle);
int32_t text_get_angle();
int32_t text_set_direction(int16_t x, int16_t y);
int32_t text_get_direction(int16_t& x, int16_t& y);
