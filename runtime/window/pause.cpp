// Pause and Resume.
//
// A pause stops every thread in the thread list (never the message thread)
// with the platform's thread parking. It is taken on a short-lived thread,
// the pause taker, which first takes the locks that the message thread
// waits for (the window table lock, the thread list lock, and the active
// window's output and drawing locks), so that no thread is parked while it
// holds one of them; locks that the message thread only tries, or takes in
// the platform's no-park regions, need no more. The message thread itself
// never waits for the taker: it hears back through its queue.
#include "runtime/window/pause.h"

#include <atomic>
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

// The pause taker's work, on its own thread.
void take_pause(WindowRef ws) {
    RuntimeGlobals& g = G();
    std::vector<plat::ParkSlot*> parked;
    {
        std::unique_lock<std::recursive_mutex> table(g.global_lock, std::defer_lock);
        std::unique_lock<std::mutex> list(g.thread_list_lock, std::defer_lock);
        DrawState* ds = ws ? surface_state(ws->surface) : nullptr;
        if (ds) {
            std::unique_lock<std::recursive_mutex> output(ds->output_lock, std::defer_lock);
            std::unique_lock<std::recursive_mutex> drawing(ds->lock, std::defer_lock);
            // All at once, backing off, whatever order the program takes them in.
            std::lock(output, drawing, table, list);
            for (ThreadRecord* r : g.thread_records)
                if (r->parkable && plat::thread_park(r->park)) parked.push_back(r->park);
        } else {
            std::lock(table, list);
            for (ThreadRecord* r : g.thread_records)
                if (r->parkable && plat::thread_park(r->park)) parked.push_back(r->park);
        }
    }
    plat::post_to_message_thread([parked = std::move(parked), ws] {
        g_parked = parked;
        if (G().program_state == 0) program_state_set(1);
        gray_application_items(true);
        g_taker = false;
        // Whatever was drawn before the pause shows now.
        if (ws && ws->handle) plat::child_request_repaint(ws->handle);
        run_all(g_waiting);
    });
}

void let_go() {
    std::vector<plat::ParkSlot*> parked;
    parked.swap(g_parked);
    for (plat::ParkSlot* p : parked) plat::thread_unpark(p);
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
    let_go();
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

}  // namespace rv
