// The process-wide record, thread records and cross-thread helpers.
#include "runtime/window/globals.h"

#include "runtime/window/window_state.h"

namespace rv {

RuntimeGlobals& G() {
    static RuntimeGlobals* g = new RuntimeGlobals;  // lives until the process ends
    return *g;
}

namespace {
thread_local ThreadRecord* t_record = nullptr;
}

ThreadRecord& thread_record() {
    if (t_record) return *t_record;
    if (G().graphics_starting) {
        // Before the window table exists (inside the menu hook) there is no
        // window to pick; the thread's record is made once there is, so the
        // message thread still gets the first window at start-up.
        thread_local ThreadRecord early;
        early.current_window = -1;
        return early;
    }
    auto* r = new ThreadRecord;
    r->thread_id = plat::current_thread_id();
    if (!on_message_thread()) {
        r->park = plat::thread_parkable_self();
        std::lock_guard<std::mutex> lock(G().thread_list_lock);
        G().thread_records.push_back(r);
    } else {
        G().message_record = r;
    }
    t_record = r;
    // A thread starts with the first window and otherwise picks one.
    r->current_window = 1024;
    if (choose_window(1024) < 0) choose_window(-1);
    return *r;
}

bool on_message_thread() { return plat::on_message_thread(); }

bool on_program_thread() { return G().program_thread_id != 0 && plat::current_thread_id() == G().program_thread_id; }

void on_message(const std::function<void()>& fn) { plat::call_on_message_thread(fn); }

const std::string& program_state_text() {
    RuntimeGlobals& g = G();
    switch (g.program_state.load()) {
        case 0: return g.text_running;
        case 1: return g.text_paused;
        default: return g.text_finished;
    }
}

void status_bar_refresh() {
    auto update = [] {
        RuntimeGlobals& g = G();
        if (g.frame) plat::status_bar_set_texts(g.frame, program_state_text(), g.status_messages.shown);
    };
    if (on_message_thread())
        update();
    else
        plat::post_to_message_thread(update);
}

}  // namespace rv
