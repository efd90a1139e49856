/* A small C program on the runtime: a menu bar with a routine of its own,
 * the About text, and a main program that draws and then idles until the
 * user leaves. */
#include <stdio.h>
#include <string.h>

#include "ravendel/ravendel_c.h"

/* Runs on the message thread when "Say hello" is chosen. */
static void say_hello(int32_t* checked) {
    (void)checked;
    rv_message_box("Hello from C!", "Greeting", 0x40); /* information icon, OK */
}

static int initial_settings(void) {
    rv_menu_append(1, RV_MENU_ENABLED, "&File", rv_cb_none);
    rv_menu_append(1, RV_MENU_ENABLED, "E&xit", rv_cb_exit);
    rv_menu_append(2, RV_MENU_ENABLED, "&Demo", rv_cb_none);
    rv_menu_append(2, RV_MENU_ENABLED, "Say &hello", say_hello);
    rv_menu_append(3, RV_MENU_ENABLED, "&Window", rv_cb_none);
    rv_menu_append(3, RV_MENU_ENABLED, "&Cascade", rv_cb_cascade);
    rv_menu_append(3, RV_MENU_ENABLED, "&Tile", rv_cb_tile);
    rv_menu_append(4, RV_MENU_ENABLED, "&Help", rv_cb_none);
    rv_menu_append(4, RV_MENU_ENABLED, "&About", rv_cb_about);
    return 1;
}

static void principal(void) {
    rv_window_config config;
    rv_size_record fit = {4, 0, 0, 300 / 16, 480 / 8};
    const int32_t unit = 0;
    int16_t x;

    rv_about_set_text("Hello example in C\nA program built on the Ravendel runtime.");
    memset(&config, 0, sizeof config);
    config.surface_width = 480;
    config.surface_height = 300;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    if (rv_window_set_config(&config) == 0) rv_window_set_config(&config);
    rv_window_set_size(&unit, &fit);

    rv_gfx_set_bk_color_rgb(0xC0C0C0); /* grey background */
    rv_clear_screen(0);
    rv_gfx_set_color_rgb(0x800000); /* dark blue, 0x00BBGGRR */
    rv_gfx_rectangle(3, 40, 40, 439, 99);
    rv_gfx_set_color(14); /* yellow from the palette */
    rv_gfx_rectangle(2, 40, 120, 439, 259);
    for (x = 60; x < 420; ++x) rv_gfx_set_pixel_rgb(x, (int16_t)(190 + (x % 40) - 20), 0x0000FF);
    printf("surface %d x %d\n", config.surface_width, config.surface_height);
    fflush(stdout);
    for (;;) {
        const int32_t pause = 100;
        rv_sleep_ms(&pause);
    }
}

int main(void) { return rv_run(initial_settings, principal); }
