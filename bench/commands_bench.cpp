// Standard-command benchmarks, run inside a started runtime on its program
// thread (QT_QPA_PLATFORM=offscreen or a display).
//
// PauseToParked: from the Pause command on the message thread until a
// thread of the program that only computes is parked. ResumeToRunning: from
// Resume until that thread counts again. Counters p50_us and p99_us.
//
// Their _Raw twins stop and restart a bare computing thread with a signal
// of its own from the message thread.
//
// PaintFitted1024x768 paints a 1024 x 768 surface scaled into an 800 x 600
// client as Size To Fit shows it, PaintFullScreen1024x768 as the full-screen
// view does; their _Raw twins draw the same image with QPainter::drawImage.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <signal.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <ravendel/ravendel.h>

#include "bench/in_runtime.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/windows_qt.h"
#include "runtime/window/globals.h"
#include "runtime/window/pause.h"
#include "runtime/window/window_state.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_stop{false};
std::atomic<uint64_t> g_count{0};
std::atomic<rv::plat::ParkSlot*> g_spinner_slot{nullptr};

// Set while a twin runs: the runtime's computing thread then sleeps, so that
// the twin's own thread has the processor the runtime's had.
std::atomic<bool> g_spinner_rests{false};

void spin() {
    g_spinner_slot = rv::thread_record().park;
    uint64_t x = 1;
    while (!g_stop.load(std::memory_order_relaxed)) {
        if (g_spinner_rests.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        for (int i = 0; i < 100; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        g_count.fetch_add(1 + (x & 0), std::memory_order_relaxed);
    }
}

bool wait_for(bool (*done)()) {
    auto until = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

bool parked() { return rv::plat::thread_is_parked(g_spinner_slot); }
bool settled() {
    bool taking = true;
    rv::plat::call_on_message_thread([&] { taking = rv::pause_taking(); });
    return !taking && rv::program_paused();
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void resume_and_wait() {
    rv::plat::call_on_message_thread([] { rv::resume_command(); });
    uint64_t at = g_count.load();
    auto until = Clock::now() + std::chrono::seconds(5);
    while (g_count.load() == at && Clock::now() < until) std::this_thread::yield();
}

void PauseToParked(benchmark::State& state) {
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rv::plat::call_on_message_thread([] { rv::pause_command(); });
        if (!wait_for(parked)) {
            state.SkipWithError("the thread was not parked");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        state.PauseTiming();
        wait_for(settled);
        resume_and_wait();
        state.ResumeTiming();
    }
    report(state, us);
}

void ResumeToRunning(benchmark::State& state) {
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        rv::plat::call_on_message_thread([] { rv::pause_command(); });
        wait_for(parked);
        wait_for(settled);
        uint64_t at = g_count.load();
        state.ResumeTiming();
        auto t0 = Clock::now();
        rv::plat::call_on_message_thread([] { rv::resume_command(); });
        auto until = t0 + std::chrono::seconds(5);
        while (g_count.load() == at && Clock::now() < until) {
        }
        if (g_count.load() == at) {
            state.SkipWithError("the thread did not run again");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    report(state, us);
}

// The twins of Pause and Resume: a computing thread of the benchmark's own,
// unknown to the runtime, stopped from the message thread by a signal whose
// handler waits in sigsuspend for the restart signal; the least a program
// can do to stop and restart one of its threads from outside.
namespace raw {

std::atomic<bool> want_park{false}, parked{false}, stop{false};
std::atomic<uint64_t> count{0};
pthread_t thread;

int park_signal() { return SIGRTMIN + 6; }
int resume_signal() { return SIGRTMIN + 7; }

void on_park(int) {
    parked.store(true);
    sigset_t wait_mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &wait_mask);
    sigdelset(&wait_mask, resume_signal());
    while (want_park.load()) sigsuspend(&wait_mask);
    parked.store(false);
}
void on_resume(int) {}

void spin() {
    uint64_t x = 1;
    while (!stop.load(std::memory_order_relaxed)) {
        for (int i = 0; i < 100; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        count.fetch_add(1 + (x & 0), std::memory_order_relaxed);
    }
}

// The computing thread for one twin run, with the runtime's resting.
struct Spinner {
    std::thread t;
    Spinner() {
        struct sigaction a {};
        a.sa_handler = on_park;
        sigemptyset(&a.sa_mask);
        sigaddset(&a.sa_mask, resume_signal());  // taken only inside sigsuspend
        sigaction(park_signal(), &a, nullptr);
        a.sa_handler = on_resume;
        sigemptyset(&a.sa_mask);
        sigaction(resume_signal(), &a, nullptr);
        g_spinner_rests = true;
        stop = false;
        t = std::thread(spin);
        thread = t.native_handle();
    }
    ~Spinner() {
        stop = true;
        t.join();
        g_spinner_rests = false;
    }
};

void pause() {
    rv::plat::call_on_message_thread([] {
        want_park = true;
        pthread_kill(thread, park_signal());
    });
}
void resume() {
    rv::plat::call_on_message_thread([] {
        want_park = false;
        pthread_kill(thread, resume_signal());
    });
}
bool is_parked() { return parked.load(); }

}  // namespace raw

void PauseToParked_Raw(benchmark::State& state) {
    raw::Spinner spinner;
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = Clock::now();
        raw::pause();
        if (!wait_for(raw::is_parked)) {
            state.SkipWithError("the thread was not parked");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        state.PauseTiming();
        uint64_t at = raw::count.load();
        raw::resume();
        auto until = Clock::now() + std::chrono::seconds(5);
        while (raw::count.load() == at && Clock::now() < until) std::this_thread::yield();
        state.ResumeTiming();
    }
    report(state, us);
}

void ResumeToRunning_Raw(benchmark::State& state) {
    raw::Spinner spinner;
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        raw::pause();
        wait_for(raw::is_parked);
        uint64_t at = raw::count.load();
        state.ResumeTiming();
        auto t0 = Clock::now();
        raw::resume();
        auto until = t0 + std::chrono::seconds(5);
        while (raw::count.load() == at && Clock::now() < until) {
        }
        if (raw::count.load() == at) {
            state.SkipWithError("the thread did not run again");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    report(state, us);
}

constexpr int kClientW = 800, kClientH = 600;

void PaintFitted1024x768(benchmark::State& state) {
    rv::WindowState* ws = rv::window_by_number(1024);
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    rv::surface_set_view(ws->surface, kClientW, kClientH, 0, 0, false, true);
    for (auto _ : state) {
        QPainter p(&target);
        rv::plat::PaintContext pc{&p};
        rv::surface_paint(ws->surface, pc, kClientW, kClientH);
    }
    rv::surface_set_view(ws->surface, kClientW, kClientH, 0, 0, false, false);
}

void PaintFullScreen1024x768(benchmark::State& state) {
    rv::WindowState* ws = rv::window_by_number(1024);
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        rv::plat::PaintContext pc{&p};
        rv::surface_paint_scaled(ws->surface, pc, kClientW, kClientH);
    }
}

void paint_raw(benchmark::State& state) {
    QImage source(1024, 768, QImage::Format_RGB32);
    source.fill(0x336699);
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(QRect(0, 0, kClientW, kClientH), source, QRect(0, 0, 1024, 768));
    }
}
void PaintFitted1024x768_Raw(benchmark::State& state) { paint_raw(state); }
void PaintFullScreen1024x768_Raw(benchmark::State& state) { paint_raw(state); }

BENCHMARK(PauseToParked)->Iterations(300);
BENCHMARK(PauseToParked_Raw)->Iterations(300);
BENCHMARK(ResumeToRunning)->Iterations(300);
BENCHMARK(ResumeToRunning_Raw)->Iterations(300);
BENCHMARK(PaintFitted1024x768);
BENCHMARK(PaintFitted1024x768_Raw);
BENCHMARK(PaintFullScreen1024x768);
BENCHMARK(PaintFullScreen1024x768_Raw);

std::thread g_spinner;

void prepare() {
    // The benchmark's own thread drives the pauses and is never parked.
    rv::thread_record().parkable = false;
    WindowConfig config{};
    std::memset(&config, 0, sizeof config);
    config.surface_width = 1024;
    config.surface_height = 768;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    window_set_config(config);
    gfx_set_color_rgb(0x996633);
    gfx_rectangle(3, 0, 0, 1023, 767);
    g_spinner = std::thread(spin);
    while (!g_spinner_slot) std::this_thread::yield();
}

void finish() {
    g_stop = true;
    g_spinner.join();
}

}  // namespace

int main(int argc, char** argv) { return rvbench::run_in_runtime(argc, argv, {prepare, finish}); }
