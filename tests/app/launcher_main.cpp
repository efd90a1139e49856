// Starts the launcher inside the runtime and runs the launcher tests beside it.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"
#include "tests/app/launcher_fixture.h"

namespace launcher_test {
namespace {

int g_argc;
char** g_argv;
rvtest::FakeDesktop* g_desktop;
std::filesystem::path g_course;
std::atomic<bool> g_laid_out{false};
std::thread::id g_message_thread;

rv::plat::WindowHandle graphics_window() {
    rv::WindowState* ws = rv::window_by_number(kFirstWindow);
    return ws ? ws->handle.load() : nullptr;
}

void watch_sleep(const int32_t& ms) {
    if (std::this_thread::get_id() != g_message_thread) {
        // The program thread: PRINCIPAL's own delays. The 200 ms after the
        // layout means the title screen stands.
        if (ms == 200) g_laid_out = true;
        sleep_ms(ms);
        return;
    }
    bool real_time;
    {
        std::lock_guard<std::mutex> l(record().lock);
        real_time = record().real_time;
    }
    SleepStep step;
    step.ms = ms;
    step.menu_grayed = menu_states();
    // What the student sees during the sleep: the window's contents as the
    // window system holds them, not a picture painted for the test. A timed
    // run takes no pictures: their cost is the test's, not the launcher's.
    if (!real_time) step.screen = rv::plat::child_screen_image(graphics_window());
    {
        std::lock_guard<std::mutex> l(record().lock);
        record().sleeps.push_back(std::move(step));
    }
    if (real_time) sleep_ms(ms);
}

int answer_box(const rv::plat::BoxRequest& req) {
    std::lock_guard<std::mutex> l(record().lock);
    record().boxes.push_back(req);
    record().menus_at_box.push_back(menu_states());
    return (req.flags & 0xF) == rv::plat::kBoxYesNo ? rv::plat::kIdYes : rv::plat::kIdOk;
}

rv::plat::Snapshot g_title;

void run_tests() {
    while (!g_laid_out) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The title screen as start-up leaves it, before any test draws on it.
    g_title = screen();
    ::testing::InitGoogleTest(&g_argc, g_argv);
    int result = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) result = 1;
    std::filesystem::remove_all(g_course);
    rv::plat::process_exit(result);
}

void watch_desktop(const char* operation, const char* target, int32_t show) {
    std::vector<bool> menus = menu_states();
    std::lock_guard<std::mutex> l(record().lock);
    record().desktop_calls.push_back({operation, target, show, std::move(menus)});
}

std::string g_settings_warnings;

// The menu hook, with its standard error kept for the tests.
int settings() {
    g_message_thread = std::this_thread::get_id();
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    dup2(fileno(capture), 2);
    int result = INITIALSETTINGS();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) g_settings_warnings += static_cast<char>(c);
    std::fclose(capture);
    return result;
}

void program() {
    std::thread(run_tests).detach();
    PRINCIPAL();
}

}  // namespace

Record& record() {
    static Record* r = new Record;
    return *r;
}
rvtest::FakeDesktop& desktop() { return *g_desktop; }
const std::filesystem::path& course() { return g_course; }
const std::string& settings_warnings() { return g_settings_warnings; }

std::vector<bool> menu_states() {
    std::vector<bool> out;
    auto read = [&] {
        for (int m = 0; m < 5; ++m) {
            rv::plat::MenuItem entry;
            rv::plat::menu_get(rv::G().menu_bar, m, entry);
            out.push_back(entry.grayed);
        }
    };
    if (rv::plat::on_message_thread())
        read();
    else
        rv::plat::call_on_message_thread(read);
    return out;
}

rv::plat::MenuItem item(int menu, int index) {
    rv::plat::MenuItem out;
    rv::plat::call_on_message_thread([&] {
        rv::plat::MenuItem entry;
        rv::plat::menu_get(rv::G().menu_bar, menu - 1, entry);
        if (index == 0)
            out = entry;
        else
            rv::plat::menu_get(entry.popup, index - 1, out);
    });
    return out;
}

void choose(int menu, int index) {
    int id = item(menu, index).id;
    rv::plat::call_on_message_thread([id] { rv::frame_events()->command(id); });
}

const rv::plat::Snapshot& title_screen() { return g_title; }

rv::plat::Snapshot screen() {
    rv::plat::Snapshot shot;
    rv::plat::call_on_message_thread([&] {
        // Repaints asked for by the program thread are done first.
        rv::plat::process_events();
        shot = rv::plat::child_screen_image(graphics_window());
    });
    return shot;
}

}  // namespace launcher_test

int main(int argc, char** argv) {
    using namespace launcher_test;
    g_argc = argc;
    g_argv = argv;
    static rvtest::FakeDesktop desktop;
    g_desktop = &desktop;
    g_course = desktop.root / "course";
    std::filesystem::create_directories(g_course);
    std::filesystem::copy_file(std::filesystem::path(KORVA_COURSE_DIR) / "Logo.bmp", g_course / "Logo.bmp");
    // The course's own addresses for two items, and a line the launcher skips.
    std::ofstream(g_course / "korva.ini") << "# Curso de teste\n"
                                             "home = https://curso.exemplo.br/aulas/\n"
                                             "UBRION = http://tutorial.exemplo.net/ubrion\n"
                                             "curriculum = file:///etc/passwd\n";
    if (chdir(g_course.c_str()) != 0) return 2;
    korva::sleep_for = watch_sleep;
    rv::plat::set_box_responder(answer_box);
    desktop_set_watcher(watch_desktop);
    ProgramHooks hooks;
    hooks.initial_settings = settings;
    hooks.main_program = program;
    return runtime_start(argc, argv, hooks);
}
