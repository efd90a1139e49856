// Pause and Resume.
//
// A pause stops every thread in the thread list (never the message thread)
// with the platform's thread parking, which stops a thread only at a safe
// point: in the program's own code, or in a runtime wait. It is taken on a
// short-lived thread, the pause taker, which then checks that no parked
// thread holds a lock the message thread waits for or tries (the window
// table lock, the thread list lock, every window's drawing lock and the
// active window's output lock); when one does, it lets the threads go and
// tries again a moment later. The taker never waits for a lock, and the
// message thread never waits for the taker: it hears back through its
// queue. "Paused" shows only once every thread is parked; a thread that
// cannot be stopped, or a program that finished meanwhile, lets every
// parked thread go again.
#include "runtime/window/pause.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"
#include "runtime/window/program.h"
#include "runtime/window/window_state.h"

namespace rv {

bool (*selection_end_hook)(WindowState& ws) = nullptr;

namespace {

// How long the taker tries to stop every thread at a safe point, holding no
// runtime lock, before it gives the pause up.
constexpr int kPauseTakeMs = 3000;

// Message thread only.
std::atomic<bool> g_taker{false};  // a pause taker is at work
bool g_keep_paused = false;
std::vector<std::function<void()>> g_waiting;  // once_taken of requests made while taking
// The threads this pause parked (message thread, written by the taker's
// report).
std::vector<plat::ParkSlot*> g_parked;

WindowRef active_window() {
    RuntimeGlobals& g = G();
    if (!g.frame) return nullptr;
    WindowState* ws = window_by_handle(plat::mdi_active_child(g.frame));
    return ws ? window_ref(ws->number) : nullptr;
}

void run_all(std::vector<std::function<void()>>& list) {
    std::vector<std::function<void()>> run;
    run.swap(list);
    for (auto& fn : run)
        if (fn) fn();
}

// True when none of the locks that the message thread waits for or tries
// is held by another thread: the window table lock, the thread list lock,
// the active window's output lock and every window's drawing lock. Each is
// only tried, and given back at once.
bool runtime_locks_free(const WindowRef& active) {
    RuntimeGlobals& g = G();
    std::unique_lock<std::recursive_mutex> table(g.global_lock, std::try_to_lock);
    if (!table.owns_lock()) return false;
    std::unique_lock<std::mutex> list(g.thread_list_lock, std::try_to_lock);
    if (!list.owns_lock()) return false;
    if (DrawState* ds = active ? surface_state(active->surface) : nullptr) {
        std::unique_lock<std::recursive_mutex> output(ds->output_lock, std::try_to_lock);
        if (!output.owns_lock()) return false;
    }
    for (const WindowRef& w : g.window_table) {
        DrawState* ds = w ? surface_state(w->surface) : nullptr;
        if (!ds) continue;
        std::unique_lock<std::recursive_mutex> drawing(ds->lock, std::try_to_lock);
        if (!drawing.owns_lock()) return false;
    }
    return true;
}

void let_go(std::vector<plat::ParkSlot*>& parked) {
    for (plat::ParkSlot* p : parked) plat::thread_unpark(p);
    parked.clear();
}

// The pause taker's work, on its own thread. It parks every thread of the
// program at a safe point (the platform's rule), then checks that none of
// them holds a runtime lock the message thread needs; when one does, it
// lets them all go and tries again a moment later. The taker itself never
// waits for a lock, so the message thread never waits for the taker.
void take_pause(WindowRef active) {
    RuntimeGlobals& g = G();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPauseTakeMs);
    std::vector<plat::ParkSlot*> parked;
    bool all = false;
    for (;;) {
        std::vector<plat::ParkSlot*> slots;
        {
            std::lock_guard<std::mutex> list(g.thread_list_lock);
            for (ThreadRecord* r : g.thread_records)
                if (r->parkable) slots.push_back(r->park);
        }
        bool busy = false;
        for (plat::ParkSlot* slot : slots) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            plat::ParkResult result = plat::thread_park(slot, static_cast<int>(std::max<int64_t>(left.count(), 1)));
            if (result == plat::ParkResult::Parked) parked.push_back(slot);
            if (result == plat::ParkResult::Busy) {
                busy = true;
                break;
            }
        }
        if (!busy && runtime_locks_free(active)) {
            all = true;
            break;
        }
        let_go(parked);
        if (busy || std::chrono::steady_clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    plat::post_to_message_thread([parked = std::move(parked), all, active]() mutable {
        g_taker = false;
        if (!all || G().program_state != 0) {
            // A thread could not be stopped, or the program finished while
            // the pause was being taken: nothing stays parked. A finished
            // program takes the pause as it always does (the selection
            // commands go on); a running one is not paused.
            let_go(parked);
            if (G().program_state == 2) {
                run_all(g_waiting);
            } else {
                g_waiting.clear();
                plat::beep();
            }
            return;
        }
        g_parked = parked;
        program_state_set(1);
        gray_application_items(true);
        // Whatever was drawn before the pause shows now.
        if (active && active->handle) plat::child_request_repaint(active->handle);
        run_all(g_waiting);
    });
}

}  // namespace

void pause_command(std::function<void()> once_taken) {
    RuntimeGlobals& g = G();
    if (g.program_state == 1) {
        g_keep_paused = true;
        if (once_taken) once_taken();
        return;
    }
    if (g_taker) {
        // The pause under way serves this request too.
        if (once_taken) g_waiting.push_back(std::move(once_taken));
        return;
    }
    if (g.program_state == 2) {
        // Nothing runs any more: the pause is taken at once and stops nothing.
        if (once_taken) once_taken();
        return;
    }
    g_taker = true;
    if (once_taken) g_waiting.push_back(std::move(once_taken));
    std::thread(take_pause, active_window()).detach();
}

namespace {

bool resume(bool* ended_selection) {
    RuntimeGlobals& g = G();
    if (ended_selection) *ended_selection = false;
    if (g_taker || g.program_state == 0) return false;
    if (selection_end_hook) {
        WindowRef ws = active_window();
        if (ws && selection_end_hook(*ws) && ended_selection) *ended_selection = true;
    }
    if (g_keep_paused) {
        g_keep_paused = false;
        return true;
    }
    if (g.program_state != 1) return true;  // finished: stays so
    program_state_set(0);
    gray_application_items(false);
    let_go(g_parked);
    return true;
}

}  // namespace

void resume_command() { resume(nullptr); }

bool resume_ending_selection() {
    bool ended = false;
    resume(&ended);
    return ended;
}

bool program_paused() { return G().program_state == 1; }

bool pause_taking() { return g_taker; }

bool pause_holds_threads() { return !g_parked.empty(); }

}  // namespace rv
