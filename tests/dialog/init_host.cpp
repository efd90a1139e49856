// Shows one dialog of the test templates with values set either before it
// shows or by its own initialisation callback, for a run that looks at the
// screen.   init_host <dialog id> none|before|init <close file>
// The dialog is titled "Init check"; it closes, and the program ends, once
// the close file exists.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <ravendel/ravendel.h>

namespace {

int32_t g_id = 0;
std::string g_mode;
std::string g_close_file;
DialogRecord g_dialog;

// The values each dialog gets: a check box cleared and renamed (no edit
// control in the dialog), a radio button of a group chosen (none either),
// an edit's text.
void set_values(DialogRecord& d) {
    int32_t box = 7, lesson = 1005, edit = 101;
    bool ok = true;
    switch (g_id) {
        case 310: ok = dlg_set_logical(d, box, 0) && dlg_set_text(d, box, "Renamed", 7); break;
        case 102: ok = dlg_set_logical(d, lesson, -1) != 0; break;
        case 313: ok = dlg_set_text(d, edit, "from the program", 16) != 0; break;
        default: ok = false;
    }
    if (!ok) {
        std::printf("values refused\n");
        std::fflush(stdout);
    }
}

void on_dialog(DialogRecord& d, const int32_t&, const int32_t& reason) {
    if (reason == INDEX_INIT) set_values(d);
}

int settings() { return 1; }

void main_program() {
    if (!dlg_init(g_id, g_dialog)) {
        std::printf("no dialog %d\n", g_id);
        std::fflush(stdout);
        std::exit(2);
    }
    dlg_set_title(g_dialog, "Init check", 10);
    if (g_mode == "before") set_values(g_dialog);
    if (g_mode == "init") dlg_set_callback(g_dialog, g_id, on_dialog);
    std::thread([] {
        struct stat st;
        while (stat(g_close_file.c_str(), &st) != 0) sleep_ms(50);
        DLGEXIT(g_dialog);
    }).detach();
    std::printf("showing\n");
    std::fflush(stdout);
    const int32_t result = DLGMODAL(g_dialog);
    std::printf("closed %d\n", result);
    std::fflush(stdout);
    dlg_uninit(g_dialog);
    exit_set_mode(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    g_id = std::atoi(argv[1]);
    g_mode = argv[2];
    g_close_file = argv[3];
    ProgramHooks hooks;
    hooks.initial_settings = settings;
    hooks.main_program = main_program;
    return runtime_start(argc, argv, hooks);
}
