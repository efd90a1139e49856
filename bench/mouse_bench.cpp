// Mouse-event benchmarks, run inside a started runtime on its program thread.
// <Name> sends mouse messages to a child window through the message queue
// and waits for the program's callback; its twin <Name>_Raw queues the same
// toolkit mouse events straight to a bare widget and waits for its handler.
//
// Counters: p50_us and p99_us are the event-to-callback latencies of the
// individual events; lost counts burst events that never arrived.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <atomic>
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

std::atomic<long long> g_arrived_ns{0};
std::atomic<int> g_arrivals{0};

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void arrived() {
    g_arrived_ns.store(now_ns(), std::memory_order_release);
    g_arrivals.fetch_add(1, std::memory_order_acq_rel);
}

void on_move(int32_t&, int32_t&, int32_t&, int32_t&, int32_t&) { arrived(); }

class RawWidget : public QWidget {
protected:
    void mouseMoveEvent(QMouseEvent*) override { arrived(); }
};

rv::plat::WindowHandle g_window = nullptr;
RawWidget* g_raw = nullptr;

// Waits (spinning) until `count` events have arrived; false after 5 s.
bool wait_arrivals(int count) {
    auto until = Clock::now() + std::chrono::seconds(5);
    while (g_arrivals.load(std::memory_order_acquire) < count) {
        if (Clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

void post_runtime(int i) { rv::plat::child_post_mouse(g_window, 64, 0, i % 200, i % 100); }

// The toolkit's mouse event is made and sent on the message thread, as the
// runtime does: building one registers its point with the shared pointing
// device, which only the message thread may touch (building it on the program
// thread raced with the message thread's own mouse events and corrupted the
// heap).
void post_raw(int i) {
    QPointF p(i % 200, i % 100);
    QMetaObject::invokeMethod(
        g_raw,
        [p] {
            QMouseEvent e(QEvent::MouseMove, p, g_raw->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(g_raw, &e);
        },
        Qt::QueuedConnection);
}

void report_latencies(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

template <void (*Post)(int)>
void latency(benchmark::State& state) {
    std::vector<double> us;
    int i = 0;
    for (auto _ : state) {
        g_arrivals = 0;
        long long sent = now_ns();
        Post(i++);
        if (!wait_arrivals(1)) {
            state.SkipWithError("an event did not arrive");
            break;
        }
        us.push_back(static_cast<double>(g_arrived_ns.load() - sent) / 1000.0);
    }
    report_latencies(state, us);
}

template <void (*Post)(int)>
void burst(benchmark::State& state) {
    constexpr int kEvents = 1000;
    int lost = 0;
    for (auto _ : state) {
        g_arrivals = 0;
        for (int i = 0; i < kEvents; ++i) Post(i);
        wait_arrivals(kEvents);
        // Anything past the thousand would be a duplicate; give it a moment.
        lost += kEvents - g_arrivals.load();
    }
    state.counters["lost"] = lost;
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void MouseEventToCallback(benchmark::State& state) { latency<post_runtime>(state); }
void MouseEventToCallback_Raw(benchmark::State& state) { latency<post_raw>(state); }
void MouseBurst1000(benchmark::State& state) { burst<post_runtime>(state); }
void MouseBurst1000_Raw(benchmark::State& state) { burst<post_raw>(state); }

BENCHMARK(MouseEventToCallback)->Iterations(20000);
BENCHMARK(MouseEventToCallback_Raw)->Iterations(20000);
BENCHMARK(MouseBurst1000)->Iterations(50);
BENCHMARK(MouseBurst1000_Raw)->Iterations(50);

void prepare() {
    WindowConfig config{};
    window_get_config(config);  // shows and activates the first window
    window_focus(0);
    g_window = reinterpret_cast<rv::plat::WindowHandle>(window_get_handle(0));
    mouse_register(0, kMouseMove, on_move);
    rv::plat::call_on_message_thread([] {
        g_raw = new RawWidget;
        g_raw->setMouseTracking(true);
        g_raw->resize(320, 200);
        g_raw->show();
    });
}

}  // namespace

int main(int argc, char** argv) { return rvbench::run_in_runtime(argc, argv, {prepare, nullptr}); }
