// A small program on the runtime: a menu bar with a routine of its own, the
// About text, and a main program that idles until the user leaves.
#include <cstdio>
#include <thread>

#include "runtime/ravendel.h"

namespace {

// The menu hook runs on the message thread; routines run there too.
std::thread::id g_message_thread;

// Runs on the message thread when "Say hello" is chosen.
void say_hello(int32_t& checked) {
    (void)checked;
    std::printf("say_hello ran on the %s thread\n", std::this_thread::get_id() == g_message_thread ? "message" : "program");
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
    WindowConfig config{};
    window_get_config(config);  // shows the default window
    std::printf("surface %d x %d\n", config.surface_width, config.surface_height);
    std::fflush(stdout);
    for (;;) sleep_ms(100);
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
