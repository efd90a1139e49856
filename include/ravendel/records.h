// Records that programs pass to the window operations. Their layout is the
// one programs declare: packed, fields in this order, no gaps.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Window size: for the frame in pixels of the space for child windows, for a
// child window in text cells of its client area. Height comes before width.
struct SizeRecord {
    int16_t type;  // 1 minimised, 2 maximised, 3 restored (set only), 4 explicit
    int16_t x;
    int16_t y;
    int16_t h;
    int16_t w;
};

// Window configuration; -1 in a field means "choose for me".
struct WindowConfig {
    int16_t surface_width;
    int16_t surface_height;
    int16_t text_columns;
    int16_t text_rows;
    int16_t colour_count;
    int32_t font_cell;  // cell width << 16 | cell height; -1 default; -2 extended fields
    char title[80];
    int16_t bits_per_pixel;
    int16_t reserved1;
    int16_t mode;  // 128: follow output
    char reserved2[8];
    char font_name[32];
    int32_t font_cell_ext;
    int32_t font_flags;
};

#pragma pack(pop)

static_assert(sizeof(SizeRecord) == 10);
static_assert(sizeof(WindowConfig) == 10 + 4 + 80 + 6 + 8 + 32 + 8);

// The frame is addressed by this unit number.
inline constexpr int32_t kFrameUnit = static_cast<int32_t>(0x80000000u);

// Child window numbers run from kFirstWindow to kFirstWindow + kWindowSlots - 1.
inline constexpr int kFirstWindow = 1024;
inline constexpr int kWindowSlots = 40;
