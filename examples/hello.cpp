// A small program on the runtime: a menu bar with a routine of its own, the
// About text, and a main program that idles until the user leaves.
#include <cstdio>
#include <thread>

#include <ravendel/ravendel.h>

namespace {

// The menu hook runs on the message thread; routines run there too.
std::thread::id g_message_thread;

// Runs on the message thread when "Say hello" is chosen.
void say_hello(int32_t& checked) {
    (void)checked;
    std::printf("say_hello ran on the %s thread\n",
                std::this_thread::get_id() == g_message_thread ? "message" : "program");
    std::fflush(stdout);
    message_box("Hello from the menu!", "Greeting", 0x40);  // information icon, OK
}

int initial_settings() {
    g_message_thread = std::this_thread::get_id();
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Demo", cb_none);
    menu_append(2, 4, "Say &hello", say_hello);
    menu_append(3, 4, "&Window", cb_none);
    menu_append(3, 4, "&Cascade", cb_cascade);
    menu_append(3, 4, "&Tile", cb_tile);
    menu_append(3, 4, "&Status Bar", cb_status_bar);
    menu_append(4, 4, "&Help", cb_none);
    menu_append(4, 4, "&About", cb_about);
    return 1;
}

void main_program() {
    about_set_text("Hello example\nA program built on the Ravendel runtime.");
    // A 480 x 300 drawing surface in the program's first window.
    WindowConfig config{};
    config.surface_width = 480;
    config.surface_height = 300;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    if (window_set_config(config) == 0) window_set_config(config);
    SizeRecord fit{4, 0, 0, 300 / 16, 480 / 8};
    window_set_size(0, fit);

    gfx_set_bk_color_rgb(0xC0C0C0);  // grey background
    clear_screen(0);
    gfx_set_color_rgb(0x800000);  // dark blue, 0x00BBGGRR
    gfx_rectangle(3, 40, 40, 439, 99);
    gfx_set_color(14);  // yellow from the palette
    gfx_rectangle(2, 40, 120, 439, 259);
    for (int16_t x = 60; x < 420; ++x) gfx_set_pixel_rgb(x, static_cast<int16_t>(190 + (x % 40) - 20), 0x0000FF);
    std::printf("surface %d x %d\n", config.surface_width, config.surface_height);
    std::fflush(stdout);
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
