// Bitmap images: loading BMP files onto the current graphics window, saving
// a rectangle of it as a BMP file, and capturing and painting back image
// records in memory.
//
// An image record is a BMP file kept in memory: 14-byte file header, 40-byte
// info header, colour table (1, 4 and 8 bits per pixel), bottom-up pixel
// rows padded to 4 bytes. Records made here use the surface's bits per pixel
// (32 on this runtime), so they carry no colour table.
//
// Results go to the result register (gfx_get_result) besides the general
// codes: -3 unsupported bits per pixel, -8 out of memory, -10 the file
// cannot be opened, -11 it cannot be read or is shorter than its headers say,
// -12 not an uncompressed BMP of the accepted layout, -13 larger than the
// surface, -14 painting failed, -15 capturing the rectangle to be saved
// reported anything, -16 the file cannot be created, -17 writing failed.
#pragma once

#include <cstdint>

#include <ravendel/graphics.h>

// Loads a BMP file and paints it with its top-left corner at (x, y),
// viewport coordinates. The window palette follows the colour table of a
// 1-, 4- or 8-bit file (repeated over all entries). 0 on success, -1 on failure.
int32_t image_load(const char* name, int32_t length, int32_t x, int32_t y);
int32_t image_load_w(const char* name, int32_t length, double x, double y);

// Writes the rectangle (x1, y1)-(x2, y2), viewport coordinates, inclusive,
// as a BMP file. 0 on success, -1 on failure.
int32_t image_save(const char* name, int32_t length, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t image_save_w(const char* name, int32_t length, const PointW& corner1, const PointW& corner2);

// Bytes an image record of the rectangle needs at the surface's depth; -1
// for an unsupported depth or a size beyond 2 GB.
int32_t image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t image_size_w(const PointW& corner1, const PointW& corner2);
// The same for a given depth and pixel size.
int64_t image_record_size(int32_t bits_per_pixel, int32_t width, int32_t height);

// Captures the rectangle into `out` (image_size bytes). Nonzero on success.
int16_t image_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* out);
int16_t image_get_w(const PointW& corner1, const PointW& corner2, void* out);

// Paints a record at (x, y) with an action: 0 or 134 OR, 1 or 198 AND,
// 2 or 8 inverted image, 3 or 32 copy, 4 or 70 XOR, 9 invert the surface,
// 33 pattern, 66 black, 73 pattern XOR surface, 98 white, 166 NOT (image OR
// surface), 202 image AND pattern, 550 (NOT image) OR surface, 808 image AND
// (NOT surface), 2569 pattern OR (NOT image) OR surface. The pattern is the
// solid drawing colour. 1 on success, -4 for another action, -1 on failure.
int16_t image_put(int16_t x, int16_t y, const void* image, int16_t action);
int16_t image_put_w(double x, double y, const void* image, int16_t action);
