// A program on the runtime whose behaviour is picked by its first argument.
// Boxes are answered from RV_BOX_ANSWERS (comma-separated button ids, used in
// order; OK or Yes when the list runs out; -1 leaves the box
// up for ever) and logged to standard output as
//   BOX <flags in hex>|<caption>|<text with \n shown as \\n>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ravendel/ravendel.h>

#include "runtime/diag/diag.h"
#include "runtime/graphics/graphics.h"
#include "runtime/platform/platform.h"
#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/keys.h"
#include "runtime/window/pause.h"
#include "runtime/window/window_state.h"

namespace {

std::string g_scenario;
std::mutex g_answers_lock;
std::vector<int> g_answers;
std::atomic<int> g_boxes_answered{0};

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

// Message thread: repaints and resizes window 1024 and reports the colour it
// shows inside the rectangle that fault_while_drawing drew.
void look_at_window() {
    rv::WindowState* ws = rv::window_by_number(1024);
    if (!ws || !ws->handle) return;
    rv::plat::child_repaint_now(ws->handle);
    rv::plat::Rect r = rv::plat::child_outer_rect(ws->handle);
    rv::plat::child_move_resize_outer(ws->handle, {r.x, r.y, r.w - 30, r.h - 20});
    rv::plat::Snapshot shot = rv::plat::child_snapshot(ws->handle);
    char colour[16] = "none";
    if (shot.width > 20 && shot.height > 20) std::snprintf(colour, sizeof colour, "%06x", shot.at(20, 20));
    say(std::string("SHOWN ") + colour);
}

int answer_box(const rv::plat::BoxRequest& req) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%x", req.flags);
    say("BOX " + std::string(flags) + "|" + req.caption + "|" + escaped(req.text));
    if (g_scenario == "fault_while_drawing" && req.caption.rfind("Quellant", 0) == 0) look_at_window();
    int a = 0;
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(g_answers_lock);
        ++g_boxes_answered;
        if (!g_answers.empty()) {
            a = g_answers.front();
            g_answers.erase(g_answers.begin());
            listed = true;
        }
    }
    if (a == -1) {
        // Nobody answers: the box stays up, its modal loop serving events.
        for (;;) {
            rv::plat::process_events();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (listed) return a;
    return (req.flags & 0xF) == rv::plat::kBoxYesNo ? rv::plat::kIdYes : rv::plat::kIdOk;
}

// A real access violation, which the run-time reports and ends the program
// with (the undefined-behaviour checker must not catch it first).
__attribute__((noinline, no_sanitize("undefined"))) void write_nowhere() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void exit_from_callback(int32_t&) {
    int32_t code = 7;
    exit_program(&code);
}

// Waits (at most 10 s) until the program has ended and the runtime shows it.
// With `boxes`, also until that many boxes have been answered.
void wait_for_finished(int boxes = 0) {
    for (int i = 0; i < 1000 && (program_state_get() != 2 || g_boxes_answered < boxes); ++i) sleep_ms(10);
}

void leave_later() {
    // Leaves through the Exit command once the window has been looked at.
    rv::plat::post_to_message_thread([] {
        say(std::string("STATE ") + rv::program_state_text());
        rv::run_predefined_command(1000);
    });
}

int settings() {
    if (g_scenario == "hook_fails") return 0;
    if (g_scenario == "default_menus" || g_scenario == "idle_exit") return 1;
    if (g_scenario == "pause_stress" || g_scenario == "exit_paused") return 1;
    if (g_scenario == "show_type") {
        // The frame's start-up show type, asked for inside the hook.
        const char* type = std::getenv("RV_TEST_SHOW");
        SizeRecord r{static_cast<int16_t>(type ? std::atoi(type) : 3), 0, 0, 0, 0};
        say("SETSIZE " + std::to_string(window_set_size(kFrameUnit, r)));
    }
    if (g_scenario == "hook_placement") {
        SizeRecord r{4, 30, 40, 300, 500};
        say("SETSIZE " + std::to_string(window_set_size(kFrameUnit, r)));
        SizeRecord got{};
        window_get_size(kFrameUnit, 2, got);
        say("GETSIZE " + std::to_string(got.type) + " " + std::to_string(got.x) + " " + std::to_string(got.y) + " " +
            std::to_string(got.h) + " " + std::to_string(got.w));
    }
    if (g_scenario == "hook_config") {
        // Asked before any window exists: nothing to report yet.
        WindowConfig c{};
        say("HOOK CONFIG " + std::to_string(window_get_config(c)));
    }
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&Run", cb_none);
    menu_append(2, 4, "&Leave with 7", exit_from_callback);
    return 1;
}

// "grayed" or "enabled": item `index` of top-level menu `menu` (0-based).
std::string item_state(int menu, int index) {
    std::string state = "missing";
    rv::plat::call_on_message_thread([&] {
        rv::plat::MenuItem entry, item;
        if (rv::plat::menu_get(rv::G().menu_bar, menu, entry) && entry.popup &&
            rv::plat::menu_get(entry.popup, index, item))
            state = item.grayed ? "grayed" : "enabled";
    });
    return state;
}

// --- Pausing a program that allocates, draws and writes ------------------

std::atomic<bool> g_stop_work{false};
// Blocks the program thread allocated, kept by the message thread until the
// process ends (their static destructor frees them then).
std::vector<std::vector<char>> g_kept_blocks;

// The program thread's work: allocates and frees blocks of many sizes (most
// of its time inside the allocator), draws, writes text, and hands blocks to
// the message thread, which frees them there.
void busy_program() {
    std::vector<std::vector<char>> kept(64);
    unsigned x = 12345;
    for (long round = 0; !g_stop_work; ++round) {
        x = x * 1103515245u + 12345u;
        kept[x % kept.size()] = std::vector<char>(16 + x % 6000, 'x');
        if (round % 300 == 0) {
            gfx_set_color_rgb(x & 0xFFFFFF);
            gfx_rectangle(3, 0, 0, 40 + x % 100, 30);
            text_write("Ravendel\n");
            rv::plat::post_to_message_thread([block = std::vector<char>(2000 + x % 3000)]() mutable {
                if (g_kept_blocks.size() < 400) g_kept_blocks.push_back(std::move(block));
            });
        }
    }
}

// The key path of the child window (Ctrl+S, Ctrl+Q, Ctrl+C), run on the
// message thread without waiting for it.
void press(int ch) {
    rv::plat::post_to_message_thread([ch] {
        if (rv::WindowState* ws = rv::window_by_number(1024)) rv::command_character(*ws, ch);
    });
}

// Milliseconds until the message thread has run a posted task; -1 when it
// has not within `limit_ms`.
long answer_ms(long limit_ms) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto from = std::chrono::steady_clock::now();
    rv::plat::post_to_message_thread([answered] { *answered = true; });
    for (;;) {
        long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - from).count();
        if (*answered) return ms;
        if (ms > limit_ms) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A thread outside the runtime (never parked) presses Ctrl+S and Ctrl+Q at
// random moments for RV_STRESS_SECONDS (20) and checks after each key that
// the message thread answers within a second.
void pause_stress() {
    const char* env = std::getenv("RV_STRESS_SECONDS");
    const int seconds = env ? std::atoi(env) : 20;
    std::thread driver([seconds] {
        unsigned x = 777;
        long keys = 0, resumes = 0, worst = 0;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            x = x * 1103515245u + 12345u;
            std::this_thread::sleep_for(std::chrono::microseconds(500 + x % 20000));
            const bool paused = rv::G().program_state == 1;
            press(paused ? 17 : 19);
            ++keys;
            if (paused) ++resumes;
            long ms = answer_ms(1000);
            if (ms < 0) {
                say("STALL after " + std::to_string(keys) + " keys");
                rv::plat::process_exit(1);
            }
            worst = std::max(worst, ms);
        }
        for (int i = 0; i < 500 && (rv::G().program_state == 1 || rv::pause_taking()); ++i) {
            if (rv::G().program_state == 1) press(17);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        say("KEYS " + std::to_string(keys) + " RESUMES " + std::to_string(resumes) + " WORST " + std::to_string(worst) +
            " ms");
        g_stop_work = true;
    });
    busy_program();
    driver.join();
}

// Pauses the busy program, then ends the process while it is paused: by
// Ctrl+C, the Exit command or the frame's close request (RV_EXIT_WAY). The
// process must end within 5 s.
void exit_paused() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int i = 0; i < 500 && rv::G().program_state != 1; ++i) {
            if (!rv::pause_taking() && i % 50 == 0) press(19);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (rv::G().program_state != 1) {
            say("NOT PAUSED");
            rv::plat::process_exit(4);
        }
        say("PAUSED");
        const char* way = std::getenv("RV_EXIT_WAY");
        const std::string w = way ? way : "key";
        if (w == "key")
            press(3);
        else if (w == "command")
            rv::plat::post_to_message_thread([] { rv::run_predefined_command(1000); });
        else if (w == "close")
            rv::plat::post_to_message_thread([] { rv::frame_post_close(); });
        else
            kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        say("EXIT LATE");
        rv::plat::process_exit(3);
    }).detach();
    busy_program();
}

void main_program() {
    const std::string& s = g_scenario;
    if (s == "pause_stress") return pause_stress();
    if (s == "exit_paused") return exit_paused();
    if (s == "exit_program_null") exit_program(nullptr);
    if (s == "exit_null_from_callback") {
        WindowConfig c{};
        window_get_config(c);
        rv::plat::post_to_message_thread([] { exit_program(nullptr); });
        for (;;) sleep_ms(100);
    }
    if (s == "end_grays") {
        // The window stays after the program ends; its items are then looked at.
        WindowConfig c{};
        window_get_config(c);
        exit_set_mode(3);
        say("BEFORE leave " + item_state(1, 0) + ", exit " + item_state(0, 0));
        std::thread([] {
            // Waits for the end of the program to gray the program's item.
            for (int i = 0; i < 500 && !(program_state_get() == 2 && item_state(1, 0) == "grayed"); ++i) sleep_ms(10);
            say("AFTER leave " + item_state(1, 0) + ", exit " + item_state(0, 0));
            leave_later();
        }).detach();
        return;
    }
    if (s == "return" || s == "hook_fails") return;
    if (s == "answer_no") {
        // The question is answered No; the window stays, then the test leaves
        // (once the answer has been used, however slowly the question came).
        std::thread([] {
            wait_for_finished(1);
            leave_later();
        }).detach();
        return;
    }
    if (s == "exit_program_thread") {
        int32_t code = 5;
        exit_program(&code);
    }
    if (s == "exit_from_callback") {
        WindowConfig c{};
        window_get_config(c);
        menu_click(cb_none);  // not a command: an error box, then on
        rv::plat::post_to_message_thread([] {
            int32_t checked = 0;
            exit_from_callback(checked);
        });
        for (;;) sleep_ms(100);
    }
    if (s == "mode_close") {
        exit_set_mode(2);
        return;
    }
    if (s == "mode_keep") {
        exit_set_mode(3);
        std::thread([] {
            wait_for_finished();
            leave_later();
        }).detach();
        return;
    }
    if (s == "fatal") runtime_fatal(5, "rvtest", 42);
    if (s == "fault") write_nowhere();
    if (s == "show_type") {
        rv::plat::call_on_message_thread([] {
            rv::plat::ShowState st = rv::plat::frame_state(rv::G().frame);
            say(std::string("SHOWN ") + (st == rv::plat::ShowState::Minimised   ? "minimised"
                                         : st == rv::plat::ShowState::Maximised ? "maximised"
                                                                                : "normal"));
        });
        exit_set_mode(2);
        return;
    }
    if (s == "idle_exit") {
        // The idle bar (no child window shown yet) and its Exit command.
        rv::plat::call_on_message_thread([] {
            rv::plat::MenuHandle shown = rv::plat::frame_menu(rv::G().frame);
            rv::plat::MenuItem file, exit_item;
            rv::plat::menu_get(shown, 0, file);
            if (file.popup) rv::plat::menu_get(file.popup, 0, exit_item);
            say("IDLE " + file.text + " > " + exit_item.text + " (" + std::to_string(exit_item.id) + ")");
            rv::frame_events()->command(exit_item.id);
        });
        for (;;) sleep_ms(100);
    }
    if (s == "fault_while_drawing") {
        // A red rectangle, shown; then a pixel list longer than its arrays:
        // the read past them faults while the drawing lock is held.
        gfx_set_color_rgb(0x0000FF);
        gfx_rectangle(3, 10, 10, 59, 59);
        rv::plat::call_on_message_thread([] { rv::plat::child_repaint_now(rv::window_by_number(1024)->handle); });
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        auto* mem =
            static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(mem + page, page, PROT_NONE);
        auto* xs = reinterpret_cast<int16_t*>(mem);
        auto* ys = xs + 1000;
        auto* rgb = reinterpret_cast<int32_t*>(mem + page) - 4;  // four colours, then the guard page
        for (int i = 0; i < 1000; ++i) {
            xs[i] = static_cast<int16_t>(10 + i % 50);
            ys[i] = static_cast<int16_t>(10 + i / 50);
        }
        for (int i = 0; i < 4; ++i) rgb[i] = 0x00FF00;
        say("DRAWING");
        gfx_set_pixels_rgb(1000, xs, ys, rgb);
        say("NOT REACHED");
    }
    if (s == "hook_placement") {
        rv::plat::call_on_message_thread([] {
            rv::plat::Rect r = rv::plat::frame_outer_rect(rv::G().frame);
            say("FRAME " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                std::to_string(r.h));
        });
        exit_set_mode(2);
        return;
    }
    if (s == "bar_on_activation") {
        auto which = [] {
            rv::plat::call_on_message_thread([] {
                rv::plat::MenuHandle shown = rv::plat::frame_menu(rv::G().frame);
                say(shown == rv::G().menu_bar ? "FULL BAR" : shown == rv::G().idle_bar ? "IDLE BAR" : "OTHER BAR");
            });
        };
        which();
        WindowConfig c{};
        window_get_config(c);  // the first configuration activates the window
        sleep_ms(100);
        which();
        exit_set_mode(2);
        return;
    }
    if (s == "help_contents") {
        // Help > Contents, then what the help viewer shows.
        WindowConfig c{};
        window_get_config(c);
        rv::plat::call_on_message_thread([] {
            rv::run_predefined_command(1016);
            rv::plat::HelpViewerState st = rv::plat::help_viewer_state();
            say(std::string("HELP FILE ") + help_file_name());
            say("HELP TOPIC " + st.topic);
            say("HELP TEXT " + escaped(st.text));
        });
        exit_set_mode(2);
        return;
    }
    if (s == "idle") {
        WindowConfig c{};
        window_get_config(c);
        say("READY");
        for (;;) sleep_ms(100);
    }
    if (s == "error_box") {
        // A run-time error whose box is shown (and, by the test, kept up).
        WindowConfig c{};
        window_get_config(c);
        say("READY");
        diag_issue(0x80000041u, 0);
        for (;;) sleep_ms(100);
    }
    if (s == "warning_fails") {
        runtime_warning(6, "rvtest", 7);
        say("NOT REACHED");
    }
    if (s == "default_menus") {
        WindowConfig c{};
        window_get_config(c);
        rv::plat::call_on_message_thread([] {
            rv::plat::MenuHandle bar = rv::G().menu_bar;
            std::string titles;
            for (int i = 0; i < rv::plat::menu_count(bar); ++i) {
                rv::plat::MenuItem item;
                rv::plat::menu_get(bar, i, item);
                titles += item.text + ";";
            }
            say("BAR " + titles);
        });
        leave_later();
        for (;;) sleep_ms(100);
    }
    if (s == "exit_menu") {
        WindowConfig c{};
        window_get_config(c);
        rv::plat::post_to_message_thread([] { rv::frame_events()->command(1000); });
        for (;;) sleep_ms(100);
    }
    if (s == "hook_config") {
        // The message thread has the first window as its current window.
        rv::plat::call_on_message_thread([] {
            WindowConfig c{};
            say("ROUTINE CONFIG " + std::to_string(window_get_config(c)) + " " +
                std::to_string(rv::thread_record().current_window));
        });
        exit_set_mode(2);
        return;
    }
    say("UNKNOWN SCENARIO");
}

}  // namespace

int main(int argc, char** argv) {
    g_scenario = argc > 1 ? argv[1] : "";
    if (const char* a = std::getenv("RV_BOX_ANSWERS")) {
        std::stringstream ss(a);
        std::string item;
        while (std::getline(ss, item, ',')) g_answers.push_back(std::atoi(item.c_str()));
    }
    // RV_REAL_BOXES: the toolkit's own boxes, for a person or a driver on a display.
    if (!std::getenv("RV_REAL_BOXES")) rv::plat::set_box_responder(answer_box);
    ProgramHooks hooks;
    hooks.initial_settings = settings;
    hooks.main_program = main_program;
    return runtime_start(argc, argv, hooks);
}
