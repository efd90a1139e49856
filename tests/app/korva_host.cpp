// The launcher with its boxes answered and logged to standard output as
//   BOX <flags in hex>|<caption>|<text with \n shown as \\n>
// and "TITLE" printed once the title screen stands, after which it ends
// with status 0.
#include <cstdio>
#include <string>
#include <thread>

#include <ravendel/ravendel.h>

#include "app/korva.h"
#include "runtime/platform/platform.h"

namespace {

int answer_box(const rv::plat::BoxRequest& req) {
    std::string text;
    for (char c : req.text) text += c == '\n' ? std::string("\\n") : std::string(1, c);
    std::printf("BOX %x|%s|%s\n", req.flags, req.caption.c_str(), text.c_str());
    std::fflush(stdout);
    return (req.flags & 0xF) == rv::plat::kBoxYesNo ? rv::plat::kIdYes : rv::plat::kIdOk;
}

std::thread::id g_program_thread;

void watch_sleep(const int32_t& ms) {
    if (std::this_thread::get_id() == g_program_thread && ms == 200) {
        std::printf("TITLE\n");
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
    korva::sleep_for = watch_sleep;
    rv::plat::set_box_responder(answer_box);
    ProgramHooks hooks;
    hooks.initial_settings = INITIALSETTINGS;
    hooks.main_program = program;
    return runtime_start(argc, argv, hooks);
}
