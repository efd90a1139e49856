// A program of another project on the installed runtime: a menu bar and a
// main program that draws a rectangle, reports the colour it reads back and
// ends, closing its window.
#include <cstdio>

#include <ravendel/ravendel.h>

namespace {

constexpr int32_t kBlue = 0xFF0000;  // 0x00BBGGRR
constexpr int16_t kFilled = 3;

int initial_settings() {
    menu_append(1, kMenuEnabled, "&File", cb_none);
    menu_append(1, kMenuEnabled, "E&xit", cb_exit);
    return 1;
}

void main_program() {
    exit_set_mode(2);  // close the window when the program ends
    gfx_set_color_rgb(kBlue);
    gfx_rectangle(kFilled, 10, 10, 100, 60);
    std::printf("consumer: pixel %06x\n", static_cast<unsigned>(gfx_get_pixel_rgb(50, 30)));
    std::fflush(stdout);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
