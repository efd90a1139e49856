// The launcher with its boxes answered and logged to standard output as
//   BOX <flags in hex>|<caption>|<text with \n shown as \\n>
// and "TITLE" printed once the title screen stands, after which it ends
// with status 0. Given a menu and an item number (1-based; korva_host 1 5
// is "Aula 0&4"), it first chooses that item as the user would and waits
// for its routine to end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <ravendel/ravendel.h>

#include "app/korva.h"
#include "runtime/platform/platform.h"
#include "runtime/window/globals.h"

namespace {

int answer_box(const rv::plat::BoxRequest& req) {
    std::string text;
    for (char c : req.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("BOX %x|%s|%s\n", req.flags, req.caption.c_str(), text.c_str());
    std::fflush(stdout);
    return (req.flags & 0xF) == rv::plat::kBoxYesNo ? rv::plat::kIdYes : rv::plat::kIdOk;
}

std::thread::id g_program_thread;
int g_menu = 0, g_item = 0;  // the item to choose, when given

void choose_item() {
    rv::plat::call_on_message_thread([] {
        rv::plat::MenuItem entry, item;
        rv::plat::menu_get(rv::G().menu_bar, g_menu - 1, entry);
        rv::plat::menu_get(entry.popup, g_item - 1, item);
        std::printf("CHOSE %s\n", item.text.c_str());
        std::fflush(stdout);
        rv::frame_events()->command(item.id);
    });
}

void watch_sleep(const int32_t& ms) {
    if (std::this_thread::get_id() == g_program_thread && ms == 200) {
        std::printf("TITLE\n");
        std::fflush(stdout);
        if (g_menu > 0) choose_item();
        rv::plat::process_exit(0);
    }
    sleep_ms(ms);
}

void program() {
    g_program_thread = std::this_thread::get_id();
    PRINCIPAL();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        g_menu = std::atoi(argv[1]);
        g_item = std::atoi(argv[2]);
        argc = 1;
    }
    korva::sleep_for = watch_sleep;
    rv::plat::set_box_responder(answer_box);
    ProgramHooks hooks;
    hooks.initial_settings = INITIALSETTINGS;
    hooks.main_program = program;
    return runtime_start(argc, argv, hooks);
}
