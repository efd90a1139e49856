// Drawing-to-screen benchmarks, run inside a started runtime on an X server
// (tests/e2e/x11_inprocess.sh bin/rvbench_screen starts one). The screen is
// read back over a connection of its own, so the times are those until the
// X server shows the pixels.
//
// MessageThreadDrawToScreen: a filled rectangle drawn on the message thread,
// as a menu routine draws; p50_us and p99_us run from the call until the
// pixels are on the screen.
// ProgramThreadDrawToScreen: the same from the program thread, shown by the
// deferred repaint while the message thread is idle.
// ProgramThreadBurst10000: 10,000 filled rectangles from the program thread
// and the wait until the last one shows; repaints fold together, so this
// stays close to the drawing alone (compare GfxRectangleFilled of rvbench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <ravendel/ravendel.h>

#include "bench/in_runtime.h"
#include "runtime/platform/platform.h"
#include "runtime/window/globals.h"
#include "runtime/window/window_state.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int16_t kFilled = 3;
rv::plat::Rect g_probe;  // one screen pixel inside the rectangles drawn

// Two colours drawn in turn, as 0x00BBGGRR and as the screen shows them.
constexpr int32_t kDrawn[2] = {0x2080C0, 0xC08020};
constexpr uint32_t kShown[2] = {0xC08020, 0x2080C0};

bool shows(uint32_t rgb) {
    rv::plat::Snapshot s = rv::plat::screen_image(g_probe);
    return !s.pixels.empty() && s.at(0, 0) == rgb;
}

// Draws in colour `i` and waits until the screen shows it; microseconds, or
// -1 after 5 s.
double draw_and_watch(int i) {
    const Clock::time_point start = Clock::now();
    gfx_set_color_rgb(kDrawn[i & 1]);
    gfx_rectangle(kFilled, 240, 295, 490, 340);
    while (!shows(kShown[i & 1])) {
        if (Clock::now() - start > std::chrono::seconds(5)) return -1;
        std::this_thread::yield();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void MessageThreadDrawToScreen(benchmark::State& state) {
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        double t = 0;
        rv::plat::call_on_message_thread([&] { t = draw_and_watch(i++); });
        if (t < 0) {
            state.SkipWithError("the drawing never showed");
            break;
        }
        us.push_back(t);
    }
    report(state, us);
}

void ProgramThreadDrawToScreen(benchmark::State& state) {
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        double t = draw_and_watch(i++);
        if (t < 0) {
            state.SkipWithError("the drawing never showed");
            break;
        }
        us.push_back(t);
    }
    report(state, us);
}

void ProgramThreadBurst10000(benchmark::State& state) {
    constexpr int kRectangles = 10000;
    int round = 0;
    for (auto _ : state) {
        ++round;
        gfx_set_color_rgb(kDrawn[(round + 1) & 1]);
        for (int i = 0; i < kRectangles - 1; ++i) gfx_rectangle(kFilled, 240, 295, 490, 340);
        // The last one in the other colour, waited for on the screen.
        if (draw_and_watch(round) < 0) {
            state.SkipWithError("the burst never showed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRectangles);
}

BENCHMARK(MessageThreadDrawToScreen)->Iterations(2000)->UseRealTime();
BENCHMARK(ProgramThreadDrawToScreen)->Iterations(500)->UseRealTime();
BENCHMARK(ProgramThreadBurst10000)->Iterations(20)->UseRealTime();

void prepare() {
    WindowConfig config{};
    window_get_config(config);  // shows and activates the first window
    window_focus(0);
    rv::plat::call_on_message_thread([] {
        rv::plat::Rect client = rv::plat::child_screen_rect(rv::window_by_number(1024)->handle);
        g_probe = {client.x + 300, client.y + 300, 1, 1};
    });
}

}  // namespace

int main(int argc, char** argv) { return rvbench::run_in_runtime(argc, argv, {prepare, nullptr}); }
