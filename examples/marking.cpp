// Marking and copying: a picture of coloured blocks with the File menu's
// print and save commands and the Edit menu's select and copy commands.
// Mark part of it with the mouse or the keys, copy it into another program,
// or print the window to a printer or a PDF file.
#include <cstdio>

#include <ravendel/ravendel.h>

namespace {

constexpr int16_t kWidth = 440, kHeight = 280;

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "&Print...", cb_print);
    menu_append(1, 4, "&Save...", cb_save);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Edit", cb_none);
    menu_append(2, 4, "Select &Text", cb_select_text);
    menu_append(2, 4, "Select &Graphics", cb_select_graphics);
    menu_append(2, 4, "Select &All", cb_select_all);
    menu_append(2, 4, "&Copy\tCtrl+Ins", cb_copy);
    menu_append(3, 4, "&Help", cb_none);
    menu_append(3, 4, "&About", cb_about);
    return 1;
}

void main_program() {
    about_set_text("Marking example\nMark, copy and print the picture.");
    WindowConfig config{};
    config.surface_width = kWidth;
    config.surface_height = kHeight;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    if (window_set_config(config) == 0) window_set_config(config);
    SizeRecord fit{4, 0, 0, kHeight / 16, kWidth / 8};
    window_set_size(0, fit);

    gfx_set_bk_color_rgb(0xFFFFFF);
    clear_screen(0);
    // Eight blocks of 110 x 140 pixels in colours 0x00BBGGRR.
    const int32_t colours[] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0, 0xC000C0, 0xC0C000, 0x404040, 0x0080FF};
    for (int i = 0; i < 8; ++i) {
        gfx_set_color_rgb(colours[i]);
        const int16_t x = static_cast<int16_t>(i % 4 * 110), y = static_cast<int16_t>(i / 4 * 140);
        gfx_rectangle(3, x, y, static_cast<int16_t>(x + 109), static_cast<int16_t>(y + 139));
    }
    std::printf("ready %d x %d\n", kWidth, kHeight);
    std::fflush(stdout);
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
