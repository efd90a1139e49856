// Running dialogs: the dialog procedures, modal and modeless showing,
// closing, notifications and scrolling.
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <ravendel/records.h>
#include <ravendel/windows.h>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/dialog/resources.h"
#include "runtime/dialog/template.h"
#include "runtime/platform/platform.h"

namespace rv::dlg {

thread_local DialogRecord* current_dialog = nullptr;
DialogRecord* active_modeless_dialog = nullptr;
thread_local DialogRecord* running_modal_dialog = nullptr;

namespace {

// Records whose dialog procedure is running, and records whose controls
// are being set up (their rows are not pulled until the first push has
// written them). A procedure may run on the program thread while its
// accesses run on the message thread, so both threads ask.
struct RecordMarks {
    plat::NoParkMutex lock;
    std::multiset<const DialogRecord*> running, initialising;
};

RecordMarks& marks() {
    static auto* m = new RecordMarks;
    return *m;
}

void mark(std::multiset<const DialogRecord*>& set, const DialogRecord* r, bool on) {
    std::lock_guard<plat::NoParkMutex> l(marks().lock);
    if (on)
        set.insert(r);
    else if (auto it = set.find(r); it != set.end())
        set.erase(it);
}

bool marked(std::multiset<const DialogRecord*>& set, const DialogRecord* r) {
    std::lock_guard<plat::NoParkMutex> l(marks().lock);
    return set.count(r) != 0;
}

std::map<plat::DialogHandle, DialogStartBlock*>& blocks() {
    static auto* m = new std::map<plat::DialogHandle, DialogStartBlock*>;
    return *m;
}

DialogStartBlock* block_of(plat::DialogHandle h) {
    auto it = blocks().find(h);
    return it == blocks().end() ? nullptr : it->second;
}

struct CurrentGuard {
    DialogRecord* saved;
    DialogRecord* record;
    explicit CurrentGuard(DialogRecord* r) : saved(current_dialog), record(r) {
        current_dialog = r;
        mark(marks().running, r, true);
    }
    ~CurrentGuard() {
        mark(marks().running, record, false);
        current_dialog = saved;
    }
};

struct InitialisingGuard {
    DialogRecord* record;
    explicit InitialisingGuard(DialogRecord* r) : record(r) { mark(marks().initialising, r, true); }
    ~InitialisingGuard() { mark(marks().initialising, record, false); }
};

void call(DialogRecord& d, ControlEntry& e, int slot, int32_t reason) {
    if (slot < 1 || slot > e.callback_count || e.kind == kCtlActiveX) return;
    DlgCallback cb = e.callbacks[slot - 1];
    int32_t id = static_cast<int32_t>(e.id);
    if (cb) cb(d, id, reason);
}

void append_init_items(DialogRecord& d) {
    res::Entry e;
    if (!res::find(own_entry(d).id, res::kTypeDialogInit, d.dialog_id, 0, &e)) return;
    std::vector<InitRecord> recs;
    decode_init(e.data, e.size, recs);
    for (const InitRecord& r : recs) {
        if (r.message != 323 && r.message != 384 && r.message != 1025 && r.message != 1027) continue;
        int32_t id = r.id, index = INDEX_ADD_ITEM, len = static_cast<int32_t>(r.text.size());
        dlg_set_text(d, id, r.text.data(), len, &index);
    }
}

// Command and notify messages; true when a callback ran. `current` is the
// tab control's current tab (from 0) when the message was sent.
bool dispatch(DialogRecord& d, int id, int code, int current) {
    ControlEntry* e = find_row(d, id);
    if (!e || id == 0 || is_true(d.pushing)) return false;
    if (e->kind == kCtlScrollBar && !is_true(L(*e, 1))) return false;
    int slot = 0;
    int32_t reason = 0;
    switch (e->kind) {
        case kCtlPushButton:
        case kCtlCheckBox:
        case kCtlRadioButton:
            if (code == plat::kBnClicked) slot = 1, reason = INDEX_CLICKED;
            break;
        case kCtlEdit:
            if (code == plat::kEnChange) slot = 1, reason = INDEX_CHANGED;
            if (code == plat::kEnUpdate) slot = 2, reason = INDEX_UPDATE;
            if (code == plat::kEnSetFocus) slot = 3, reason = INDEX_GOT_FOCUS;
            if (code == plat::kEnKillFocus) slot = 4, reason = INDEX_LOST_FOCUS;
            break;
        case kCtlListBox:
        case kCtlDropDownList:
            if (code == plat::kLbnSelChange) slot = 1, reason = INDEX_SEL_CHANGE;
            if (code == plat::kLbnDblClk) slot = 2, reason = INDEX_DBLCLICK;
            break;
        case kCtlComboBox:
            if (code == plat::kCbnSelChange) {
                d.combo_text_from_edit = kFalse;
                call(d, *e, 1, INDEX_SEL_CHANGE);
                d.combo_text_from_edit = kTrue;
                push(d, false);
                return true;
            }
            if (code == plat::kCbnDblClk) slot = 2, reason = INDEX_DBLCLICK;
            if (code == plat::kCbnEditUpdate) slot = 3, reason = INDEX_UPDATE;
            if (code == plat::kCbnEditChange) slot = 4, reason = INDEX_CHANGED;
            if (code == plat::kCbnSetFocus) slot = 5, reason = INDEX_GOT_FOCUS;
            if (code == plat::kCbnKillFocus) slot = 6, reason = INDEX_LOST_FOCUS;
            break;
        case kCtlTab:
            if (code == plat::kTcnSelChanging) {
                I(*e, 2) = current + 1;
                call(d, *e, 2, INDEX_SEL_CHANGING);
                on_dialog_thread(d, [&] { tab_hide_page(d, *e, current + 1); });
                push(d, false);
                return false;
            }
            if (code == plat::kTcnSelChange) {
                I(*e, 2) = current + 1;
                on_dialog_thread(d, [&] { tab_show_page(d, *e, current + 1); });
                slot = 1, reason = INDEX_SEL_CHANGE;
            }
            break;
        default: break;
    }
    if (slot == 0) return false;
    call(d, *e, slot, reason);
    push(d, false);
    return true;
}

void scroll(DialogRecord& d, int id, int code, int pos) {
    ControlEntry* e = find_row(d, id);
    if (!e || is_true(d.pushing)) return;
    if (e->kind != kCtlScrollBar && e->kind != kCtlSpin && e->kind != kCtlSlider) return;
    if (!is_true(L(*e, 1))) return;
    int32_t& p = I(*e, 1);
    switch (code) {
        case plat::kScrollLineUp: p -= I(*e, 3); break;
        case plat::kScrollLineDown: p += I(*e, 3); break;
        case plat::kScrollPageUp: p -= I(*e, 4); break;
        case plat::kScrollPageDown: p += I(*e, 4); break;
        case plat::kScrollThumbPosition:
        case plat::kScrollThumbTrack: p = pos; break;
        case plat::kScrollTop: p = 1; break;
        case plat::kScrollBottom: p = I(*e, 2); break;
        default: break;
    }
    p = std::max(p, I(*e, 5));
    p = std::min(p, I(*e, 2));
    // The control shows the new position before the callback reads it.
    if (e->kind == kCtlScrollBar || e->kind == kCtlSlider) {
        int32_t shown = p;
        on_dialog_thread(d, [&] {
            d.pushing = kTrue;
            plat::ctl_set(handle_of(d), id, plat::CtlProp::Pos, shown);
            d.pushing = kFalse;
        });
    }
    call(d, *e, 1, INDEX_CHANGED);
    push(d, false);
}

// The thread a dialog's procedure and callbacks run on when it is not the
// message thread: the program thread waiting in DLGMODAL. The message
// thread hands it the work of each message and goes on at once, so a long
// callback leaves the frame responsive; the waiting thread runs the work in
// order, and its accesses to the controls cross back to the message thread.
class DialogThread {
public:
    void hand_over(std::function<void()> work) {
        {
            std::lock_guard<plat::NoParkMutex> l(lock_);
            work_.push_back(std::move(work));
        }
        ready_.notify_one();
    }
    // Runs handed-over work until `done` is set (by that work).
    void serve(const bool& done) {
        while (!done) {
            std::function<void()> next;
            {
                std::unique_lock<plat::NoParkMutex> l(lock_);
                ready_.wait(l, [&] { return !work_.empty(); });
                next = std::move(work_.front());
                work_.pop_front();
            }
            next();
        }
    }
    // Runs the work handed over so far.
    void drain() {
        for (;;) {
            std::function<void()> next;
            {
                std::lock_guard<plat::NoParkMutex> l(lock_);
                if (work_.empty()) return;
                next = std::move(work_.front());
                work_.pop_front();
            }
            next();
        }
    }

private:
    plat::NoParkMutex lock_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> work_;
};

// The calling thread's hand-over queue.
DialogThread& this_dialog_thread() {
    thread_local DialogThread t;
    return t;
}

// The dialog procedure of one dialog window. Its events arrive on the
// message thread; their work runs there, or on the dialog's own thread
// when it has one.
class Procedure : public plat::DialogEvents {
public:
    Procedure(DialogStartBlock* b, DialogThread* thread) : block_(b), thread_(thread) {}

    void initialised(plat::DialogHandle h) override {
        blocks()[h] = block_;
        DialogRecord* r = block_->record;
        work([r, h] {
            DialogRecord& d = *r;
            CurrentGuard g(&d);
            d.window = reinterpret_cast<intptr_t>(h);
            {
                InitialisingGuard init(&d);
                append_init_items(d);
                ControlEntry& own = own_entry(d);
                if (own.text) {
                    std::string title = tb_text(own.text);
                    on_dialog_thread(d, [&] { plat::dialog_set_title(h, title); });
                }
                push(d, true);
            }
            int32_t id = d.dialog_id, reason = INDEX_INIT;
            d.dialog_callback(d, id, reason);
            push(d, false);
        });
    }
    void command(plat::DialogHandle h, int id, int code) override { notified(h, id, code); }
    void notify(plat::DialogHandle h, int id, int code) override { notified(h, id, code); }
    void scroll(plat::DialogHandle h, int id, int code, int pos) override {
        DialogRecord* r = block_->record;
        if (is_true(r->pushing)) return;
        work([r, h, id, code, pos] {
            if (r->window != reinterpret_cast<intptr_t>(h)) return;
            CurrentGuard g(r);
            rv::dlg::scroll(*r, id, code, pos);
        });
    }
    void resized(plat::DialogHandle h, int type) override {
        if (type < 0 || type > 2) return;
        DialogRecord* r = block_->record;
        work([r, h] {
            if (r->window != reinterpret_cast<intptr_t>(h)) return;
            CurrentGuard g(r);
            int32_t id = r->dialog_id, reason = INDEX_SIZE;
            ControlEntry& own = own_entry(*r);
            if (own.callback_count > 0 && own.callbacks[0]) own.callbacks[0](*r, id, reason);
        });
    }
    void activated(plat::DialogHandle, bool active) override {
        if (block_->modal) return;
        DialogRecord* r = block_->record;
        if (active)
            active_modeless_dialog = r;
        else if (active_modeless_dialog == r)
            active_modeless_dialog = nullptr;
    }
    void ended(plat::DialogHandle, int) override {
        work([this] { ended_ = true; });
    }
    void destroyed(plat::DialogHandle h) override {
        DialogRecord* r = block_->record;
        bool modal = block_->modal != 0;
        if (!modal) pull_all(*r);
        if (active_modeless_dialog == r) active_modeless_dialog = nullptr;
        blocks().erase(h);
        work([r] {
            DialogRecord& d = *r;
            CurrentGuard g(&d);
            // The window is going: from here on the record is closed, so
            // whatever the callback asks of this dialog (closing it again,
            // emptying the record) finds nothing displayed.
            d.window = 0;
            int32_t id = d.dialog_id, reason = INDEX_DESTROY;
            d.dialog_callback(d, id, reason);
        });
        if (!modal) {
            delete block_;
            delete this;
        }
    }

    // On the dialog's own thread: runs the handed-over work until the
    // dialog has ended.
    void serve() { thread_->serve(ended_); }
    void drain() { thread_->drain(); }

private:
    void notified(plat::DialogHandle h, int id, int code) {
        DialogRecord* r = block_->record;
        // Notifications caused by the runtime's own pushing never reach
        // callbacks.
        if (is_true(r->pushing)) return;
        int current = code == plat::kTcnSelChanging || code == plat::kTcnSelChange
                          ? plat::ctl_get(h, id, plat::CtlProp::Current)
                          : -1;
        work([r, h, id, code, current] {
            if (r->window != reinterpret_cast<intptr_t>(h)) return;
            CurrentGuard g(r);
            dispatch(*r, id, code, current);
        });
    }
    void work(std::function<void()> fn) {
        if (thread_)
            thread_->hand_over(std::move(fn));
        else
            fn();
    }

    DialogStartBlock* block_;
    DialogThread* thread_;  // null: the message thread
    bool ended_ = false;    // touched on the dialog's own thread only
};

DialogStartBlock* new_block(DialogRecord& d, bool modal) {
    auto* b = new DialogStartBlock{};
    b->size = sizeof(DialogStartBlock);
    b->signature = kStartSignature;
    b->record = &d;
    b->modal = modal ? 1 : 0;
    return b;
}

plat::DialogOwner resolve_owner(intptr_t h) {
    plat::DialogOwner o;
    if (h == 0) return o;
    auto dh = reinterpret_cast<plat::DialogHandle>(h);
    if (plat::dialog_is_valid(dh)) {
        o.dialog = dh;
        return o;
    }
    plat::DialogHandle host = nullptr;
    int id = 0;
    if (plat::ctl_resolve(h, &host, &id)) {
        o.dialog = host;
        o.tab_control_id = id;
        return o;
    }
    int32_t frame_unit = kFrameUnit;
    if (h == window_get_handle(frame_unit)) o.window = reinterpret_cast<plat::WindowHandle>(h);
    return o;
}

intptr_t frame_handle() {
    int32_t frame_unit = kFrameUnit;
    intptr_t f = window_get_handle(frame_unit);
    return f == -1 ? 0 : f;
}

// Decodes the record's template; false when it cannot be had.
bool load_spec(DialogRecord& d, plat::DlgSpec& spec) {
    res::Entry e;
    if (!d.table || !res::find(own_entry(d).id, res::kTypeDialog, d.dialog_id, 0, &e)) return false;
    return decode_template(e.data, e.size, spec);
}

// Runs a modal dialog on the calling thread; -1 when it cannot be shown.
int32_t run_modal(DialogRecord& d, intptr_t owner) {
    if (!d.table || d.window) return -1;
    DialogRecord* saved = running_modal_dialog;
    running_modal_dialog = &d;
    if (owner == 0) {
        if (saved && saved->window)
            owner = saved->window;
        else if (current_dialog && current_dialog->window)
            owner = current_dialog->window;
        else
            owner = frame_handle();
    }
    int32_t result = -1;
    plat::DlgSpec spec;
    if (is_true(own_entry(d).pending)) {
        // No container component for ActiveX controls exists here.
        dlg_error(no_container_error());
    } else if (load_spec(d, spec)) {
        DialogStartBlock* block = new_block(d, true);
        if (plat::on_message_thread() || !plat::app_exists()) {
            Procedure proc(block, nullptr);
            plat::DialogHandle h = plat::dialog_create(spec, resolve_owner(owner), &proc, true);
            if (h) {
                plat::dialog_run_modal(h);
                result = d.return_value;
            }
        } else {
            // The window lives on the message thread; this thread waits in
            // the dialog's run and does the work of its messages.
            Procedure proc(block, &this_dialog_thread());
            plat::DialogHandle h = nullptr;
            plat::call_on_message_thread([&] { h = plat::dialog_create(spec, resolve_owner(owner), &proc, true); });
            if (h) {
                proc.drain();  // the initialisation
                plat::call_on_message_thread([&] { plat::dialog_show_modal(h); });
                proc.serve();
                plat::call_on_message_thread([&] { plat::dialog_destroy(h); });
                proc.drain();  // the destruction
                result = d.return_value;
            }
        }
        d.window = 0;
        delete block;
    }
    running_modal_dialog = saved;
    return result;
}

}  // namespace

int32_t page_dialog_id(plat::DialogHandle page) {
    DialogStartBlock* b = block_of(page);
    return b ? b->record->dialog_id : 0;
}

bool procedure_running(const DialogRecord& d) { return marked(marks().running, &d); }
bool initialising(const DialogRecord& d) { return marked(marks().initialising, &d); }

}  // namespace rv::dlg

using namespace rv::dlg;
namespace plat = rv::plat;

int32_t DLGMODAL(DialogRecord& dlg) {
    intptr_t owner = 0;
    return dlg_modal_with_parent(dlg, owner);
}

int32_t dlg_modal_with_parent(DialogRecord& dlg, const intptr_t& owner) {
    // The dialog runs on the calling thread: its procedure and callbacks
    // run here while the message thread keeps the window.
    return run_modal(dlg, owner);
}

int32_t DLGMODELESS(DialogRecord& dlg, const int32_t* show_command, const intptr_t* owner) {
    int32_t show = show_command ? *show_command : 1;
    intptr_t o = owner ? *owner : 0;
    if (o == 0 && current_dialog) o = current_dialog->window;
    bool created = false;
    int32_t refusal = no_container_error();
    auto run = [&] {
        if (!dlg.table || dlg.window) return;
        if (o == 0) o = frame_handle();
        if (is_true(own_entry(dlg).pending)) {
            dlg_error(refusal);
            return;
        }
        plat::DlgSpec spec;
        if (!load_spec(dlg, spec)) return;
        DialogStartBlock* block = new_block(dlg, false);
        auto* proc = new Procedure(block, nullptr);
        plat::DialogHandle h = plat::dialog_create(spec, resolve_owner(o), proc, false);
        // The window was made; a dialog closed by its own initialisation
        // callback is gone already, and its procedure with it.
        created = true;
        if (h) plat::dialog_show(h, show);
    };
    if (plat::on_message_thread())
        run();
    else
        plat::call_on_message_thread(run);
    return logical(created);
}

void DLGEXIT(DialogRecord& dlg) {
    on_dialog_thread(dlg, [&] {
        if (!dlg.window) return;
        auto h = handle_of(dlg);
        DialogStartBlock* b = block_of(h);
        bool modal = b && b->modal;
        if (modal) pull_all(dlg);
        plat::dialog_end(h, dlg.return_value);
        dlg.window = 0;
    });
}

void dlg_set_return(DialogRecord& dlg, const int32_t& value) {
    int32_t v = value;
    on_dialog_thread(dlg, [&] { dlg.return_value = v; });
}

void dlg_set_title(DialogRecord& dlg, const char* text, const int32_t& length) {
    if (!dlg.table) return;
    std::string t = trim_right(text, length > 0 ? static_cast<size_t>(length) : 0);
    on_dialog_thread(dlg, [&] {
        ControlEntry& own = own_entry(dlg);
        tb_set(own.text, t.data(), t.size());
        if (dlg.window) plat::dialog_set_title(handle_of(dlg), t);
    });
}

int32_t dlg_send_ctrl_message(DialogRecord& dlg, const int32_t& id, const int32_t& message, const intptr_t& p1,
                              const intptr_t& p2) {
    intptr_t result = 0;
    on_dialog_thread(dlg, [&] {
        if (!dlg.window || !plat::ctl_exists(handle_of(dlg), id)) return;
        result = plat::ctl_message(handle_of(dlg), id, static_cast<uint32_t>(message), static_cast<uintptr_t>(p1), p2);
    });
    return static_cast<int32_t>(result);
}

intptr_t dlg_control_window(DialogRecord& dlg, const int32_t& id) {
    intptr_t h = 0;
    on_dialog_thread(dlg, [&] {
        if (dlg.window) h = plat::ctl_handle(handle_of(dlg), id);
    });
    return h;
}

int32_t dlg_is_dialog_message(const void* message) {
    // The pointer belongs to the message thread.
    DialogRecord* d = nullptr;
    if (plat::on_message_thread() || !plat::app_exists())
        d = active_modeless_dialog;
    else
        plat::call_on_message_thread([&] { d = active_modeless_dialog; });
    if (!d || !message) return kFalse;
    return dlg_is_dialog_message(message, *d);
}

int32_t dlg_is_dialog_message(const void* message, DialogRecord& dlg) {
    // The toolkit hands input to the dialog window itself; a message of the
    // program's own loop counts as consumed while the dialog takes input.
    bool consumed = false;
    on_dialog_thread(dlg, [&] { consumed = message && dlg.window && plat::dialog_accepts_input(handle_of(dlg)); });
    return logical(consumed);
}

int32_t DLGSETCTRLEVENTHANDLER(DialogRecord& dlg, const int32_t& id, void* routine, const int32_t& dispatch_id,
                               const int32_t* event_id) {
    bool ok = false;
    on_dialog_thread(dlg, [&] {
        ControlEntry* e = find_row(dlg, id);
        if (!e || e->kind != kCtlActiveX || is_true(e->duplicate) || e->callback_count < 1) return;
        auto* b = reinterpret_cast<EventBinding*>(e->callbacks[0]);
        b->words[0] = routine;
        b->words[1] = reinterpret_cast<void*>(static_cast<intptr_t>(dispatch_id));
        b->words[2] = reinterpret_cast<void*>(static_cast<intptr_t>(event_id ? *event_id : 0));
        ok = true;
    });
    return logical(ok);
}
