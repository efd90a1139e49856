// Unit PRINCIPAL: start-up checks, the window layout and the title screen.
#include <cstring>
#include <string>

#include <ravendel/ravendel.h>

#include "app/course_files.h"
#include "app/korva.h"
#include "app/latin1.h"
#include "runtime/diag/diag.h"

using korva::operator""_l1;

int32_t SELETOR = 0;

namespace korva {
// A replaceable pointer rather than a direct call, so every settle and idle pause in this unit
// goes through whatever function it holds; it starts as ::sleep_ms.
void (*sleep_for)(const int32_t& ms) = ::sleep_ms;
}  // namespace korva

namespace {

constexpr int32_t kSettle = 50;
constexpr int32_t kAfterLayout = 200;
constexpr int32_t kIdle = 100;
constexpr int32_t kLayoutSettle = 100;

constexpr int32_t kMinHeight = 450, kMinWidth = 600;
constexpr int32_t kCentreLift = 10;
constexpr int16_t kFallbackX = 10, kFallbackY = 10;
constexpr int32_t kHeightReserve = 50;
constexpr int16_t kShrink = 25;
constexpr int32_t kBackground = 0x909090;
constexpr int32_t kSecondPass = 0x505050;
constexpr int16_t kWhite = 15;
constexpr int32_t kMaximumSize = 3;
constexpr int16_t kExplicit = 4;

// PRINCIPAL fills this with window_get_config, and only surface_width is read from it.
WindowConfig g_screen_config{};  // filled by the screen check
// CONFIGURA_JANELA sets the fields it uses to -1 and zeroes the title before passing this to
// window_set_config.
WindowConfig g_layout_config{};
// Shared by the layout steps in order: window_get_size fills it, frame_placement replaces it, and
// the shrink step edits it in place.
SizeRecord g_frame_size{};

struct TitleLine {
    const char* text;
    int32_t length;
    int16_t x, y;  // first pass; the second is 2 pixels right and down
};

constexpr auto& kLine1 = "Métodos Numéricos Aplicados"_l1;
constexpr auto& kLine2 = "à Engenharia das Estruturas I"_l1;
constexpr auto& kLine3 = "Dinâmica de Estruturas e"_l1;
constexpr auto& kLine4 = "Controle Ativo de Ruído e Vibração I"_l1;
// Literal lengths must match the counts written into kTitle; with one byte per accented letter,
// "Métodos Numéricos Aplicados" is 7+1+9+1+9 = 27.
static_assert(kLine1.length == 27 && kLine2.length == 29 && kLine3.length == 24 && kLine4.length == 36);

const TitleLine kTitle[] = {
    {kLine1.c_str(), 27, 175, 40},
    {kLine2.c_str(), 29, 170, 80},
    {kLine3.c_str(), 24, 200, 350},
    {kLine4.c_str(), 36, 100, 390},
};

struct FontOption {
    const char* options;
    int32_t length;
};
// Tried in order until font_set returns something other than -1; if all five fail, no font from
// this list is set. Each length is its string's size, e.g. "t'Arial'h35" is 11.
const FontOption kFontChain[] = {
    {"t'tahoma'h30", 12}, {"t'times new roman'h37", 21},   {"t'courier new'h28", 17},
    {"t'Arial'h35", 11},  {"t'cac futura casual'h30", 23},
};

const int32_t kStandardColours[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr auto& kAbout =
    "KORVA I\n"
    "Métodos Numéricos Aplicados à Engenharia das Estruturas I\n"
    "Dinâmica de Estruturas e Controle Ativo de Ruído e Vibração I\n"
    "\n"
    "Apresentações do curso, 2008-2009\n"
    "Orlando Tamarin"_l1;
constexpr auto& kNarrowScreen = "Este software não funciona adequadamente nesta resolução!"_l1;
constexpr auto& kAttention = "Atenção"_l1;

// Each line is drawn at its table position plus the same offset, so one call can draw the whole
// title shifted.
void draw_title(int16_t dx, int16_t dy) {
    for (const TitleLine& line : kTitle) {
        gfx_move_to(static_cast<int16_t>(line.x + dx), static_cast<int16_t>(line.y + dy));
        text_out(line.text, line.length);
    }
}

// Reads the style bits of a window, clears and sets some, writes them back.
void restyle(intptr_t handle, int32_t clear, int32_t set) {
    // Clear bits are removed before set bits are added, so a bit named in both ends up set.
    int32_t style = window_get_style(handle);
    window_set_style(handle, (style & ~clear) | set);
}

}  // namespace

SizeRecord korva::frame_placement(int32_t max_w, int32_t max_h, int32_t& height, int32_t& width) {
    // Fit is judged on the requested size, before the 600 x 450 minimum raises it; the raised
    // values go back to the caller.
    const bool fits = !(width > max_w || height > max_h);
    if (width < kMinWidth) width = kMinWidth;
    if (height < kMinHeight) height = kMinHeight;
    SizeRecord r{};
    if (fits) {
        r.w = static_cast<int16_t>(width);
        r.h = static_cast<int16_t>(height);
        // With a 1024 x 768 maximum and 770 x 470: x = (1024-770)/2 = 127, y = (768-470)/2 - 10 =
        // 139.
        r.x = static_cast<int16_t>((max_w - width) / 2.0);
        r.y = static_cast<int16_t>((max_h - height) / 2.0 - kCentreLift);
    } else {
        // With a 700 x 500 maximum and 770 x 470, the width does not fit: the frame becomes 700 x
        // 450 at (10, 10).
        r.w = static_cast<int16_t>(max_w);
        r.h = static_cast<int16_t>(max_h - kHeightReserve);
        r.x = kFallbackX;
        r.y = kFallbackY;
    }
    r.type = kExplicit;
    return r;
}

void PRINCIPAL() {
    check_processor();
    set_reentrancy_mode(0);
    SELETOR = 0;
    about_set_text(kAbout.c_str());
    korva::sleep_for(kSettle);
    window_get_config(g_screen_config);
    int32_t surface_width = g_screen_config.surface_width;
    // A width of exactly 640 is refused too; exit_program ends the run here.
    if (surface_width <= 640) {
        message_box(kNarrowScreen.c_str(), kAttention.c_str(), 0x30);
        const int32_t code = 0;
        exit_program(&code);
    }
    korva::sleep_for(kSettle);
    int32_t height = 470, width = 770;
    CONFIGURA_JANELA(height, width);
    korva::sleep_for(kAfterLayout);
    // PRINCIPAL never returns and idles after the title is drawn.
    for (;;) korva::sleep_for(kIdle);
}

void CONFIGURA_JANELA(int32_t& height, int32_t& width) {
    g_layout_config.surface_width = -1;
    g_layout_config.surface_height = -1;
    g_layout_config.text_columns = -1;
    g_layout_config.text_rows = -1;
    g_layout_config.colour_count = -1;
    g_layout_config.font_cell = -1;
    std::memset(g_layout_config.title, 0, sizeof g_layout_config.title);
    window_set_config(g_layout_config);
    korva::sleep_for(kLayoutSettle);

    gfx_set_bk_color_rgb(kBackground);
    clear_screen(0);
    menu_click(1);  // the status bar, shown at start, goes

    // The width and height read back here are the bounds that frame_placement centres the frame
    // within.
    window_get_size(kFrameUnit, kMaximumSize, g_frame_size);
    g_frame_size = korva::frame_placement(g_frame_size.w, g_frame_size.h, height, width);
    window_set_size(kFrameUnit, g_frame_size);
    menu_click(2);  // tile: the graphics window fills the frame

    restyle(window_get_handle(kFrameUnit), kWsThickFrame | kWsMaximizeBox, kWsBorder);
    const int32_t graphics_unit = 0;
    restyle(window_get_handle(graphics_unit), kWsCaption | kWsSysMenu | kWsThickFrame, kWsBorder);

    // Applied after tiling, this makes e.g. a 770 x 470 frame 745 x 445 while x and y stay as
    // placed.
    g_frame_size.w = static_cast<int16_t>(g_frame_size.w - kShrink);
    g_frame_size.h = static_cast<int16_t>(g_frame_size.h - kShrink);
    g_frame_size.type = kExplicit;
    window_set_size(kFrameUnit, g_frame_size);
    korva::sleep_for(kLayoutSettle);

    fonts_initialize();
    for (const FontOption& option : kFontChain)
        if (font_set(option.options, option.length) != -1) break;

    int32_t logo_x = 290, logo_y = 170;
    // Eight is the length of "Logo.bmp"; LOAD_BMP remaps the palette after loading.
    LOAD_BMP("Logo.bmp", 8, logo_x, logo_y);

    gfx_set_color(kWhite);
    // White first, then the darker second pass 2 pixels right and down is drawn over it.
    draw_title(0, 0);
    gfx_set_color_rgb(kSecondPass);
    draw_title(2, 2);

    // The title lines are pixels: a screen reader reads them here.
    std::string course;
    for (const TitleLine& line : kTitle) {
        // Joins the four lines with single spaces, using the explicit lengths.
        if (!course.empty()) course += ' ';
        course.append(line.text, static_cast<size_t>(line.length));
    }
    window_set_description(0, course.c_str());
}

// Only trailing blanks are trimmed, so a name that is all blanks becomes empty before course_file
// resolves it.
void LOAD_BMP(const char* name, int32_t length, int32_t& x, int32_t& y) {
    while (length > 0 && name[length - 1] == ' ') --length;
    const std::string on_disk = korva::course_file(std::string(name, static_cast<size_t>(length)));
    image_load(on_disk.c_str(), static_cast<int32_t>(on_disk.size()), x, y);
    // Each loaded image is followed by a remap to the 16 standard colours.
    REMAPEAMENTO();
}

void REMAPEAMENTO() { palette_remap_all(kStandardColours, 16); }
