// A program of another project on the installed runtime: a menu bar and a
// main program that draws once and idles.
#include <ravendel/ravendel.h>

namespace {

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    return 1;
}

void main_program() {
    gfx_set_color(14);
    gfx_rectangle(2, 10, 10, 100, 60);
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
