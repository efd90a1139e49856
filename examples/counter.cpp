// A program that only computes: its main program counts in a loop that
// never calls the runtime, and a helper thread prints the count ten times a
// second. Pause (Ctrl+S) stops the count, Resume (Ctrl+Q) lets it go on.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <ravendel/ravendel.h>

namespace {

std::atomic<uint64_t> g_count{0};

int initial_settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    menu_append(2, 4, "&State", cb_none);
    menu_append(2, 4, "&Pause", cb_pause);
    menu_append(3, 4, "&View", cb_none);
    menu_append(3, 4, "&Size To Fit", cb_size_to_fit);
    menu_append(3, 4, "&Full Screen", cb_full_screen);
    menu_append(4, 4, "&Help", cb_none);
    menu_append(4, 4, "&Contents", cb_help_contents);
    menu_append(4, 4, "Using &Help", cb_help_using);
    return 1;
}

void main_program() {
    WindowConfig config{};
    config.surface_width = 320;
    config.surface_height = 200;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    if (window_set_config(config) == 0) window_set_config(config);
    gfx_set_bk_color_rgb(0xC0C0C0);
    clear_screen(0);
    // The reporter never calls the runtime, so a pause leaves it running.
    std::thread([] {
        for (;;) {
            std::printf("count %llu\n", static_cast<unsigned long long>(g_count.load()));
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();
    // The count takes a whole processor: at a lower priority it leaves the
    // windows (and the desktop) room to answer on a busy machine.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
    uint64_t x = 1;
    for (;;) {
        for (int i = 0; i < 10000; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        g_count.fetch_add(1 + (x >> 63 & 0), std::memory_order_relaxed);
    }
}

}  // namespace

RAVENDEL_PROGRAM(initial_settings, main_program)
