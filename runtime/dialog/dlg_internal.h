// Internal: shared by the sources of the dialog runtime.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <ravendel/dialog.h>

#include "runtime/platform/dialog_window.h"

namespace rv::dlg {

inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;
inline bool is_true(int32_t v) { return (v & 1) != 0; }
inline int32_t logical(bool b) { return b ? kTrue : kFalse; }

// Value k (from 1) of a row.
inline int32_t& I(ControlEntry& e, int k) { return e.ints[k - 1]; }
inline int32_t& L(ControlEntry& e, int k) { return e.logicals[k - 1]; }
inline DlgChars& C(ControlEntry& e, int k) { return e.chars[k - 1]; }

// The dialog's own entry (last element of the table).
inline ControlEntry& own_entry(DialogRecord& d) { return d.table[d.table_size - 1]; }

// Text buffers.
size_t tb_capacity(const char* buf);
const char* tb_text(const char* buf);  // "" for null
// Makes room for `len` characters; the old text is kept when `keep` is set.
void tb_reserve(char*& buf, size_t len, bool keep);
void tb_set(char*& buf, const char* text, size_t len);
void tb_free(char*& buf);

// Character fields.
void chars_set(DlgChars& f, const char* text, size_t len);
void chars_set(DlgChars& f, const std::string& s);
std::string chars_get(const DlgChars& f);  // without trailing blanks
void chars_blank(DlgChars& f);
std::string trim_right(const char* text, size_t len);

// Rows.
void row_resize_ints(ControlEntry& e, int count);
void row_resize_chars(ControlEntry& e, int count);
void row_resize_callbacks(ControlEntry& e, int count);

// The routines stored by default.
void cb_nothing(DialogRecord&, const int32_t&, const int32_t&);
void cb_close_with_id(DialogRecord& dlg, const int32_t& id, const int32_t&);

// Reports a dialog error through the run-time report: fatal ones end the
// process with -2, others return.
void dlg_error(int32_t code, const char* a1 = nullptr, const char* a2 = nullptr);
// The text a dialog error is reported with.
std::string dlg_error_text(int32_t code, const char* a1, const char* a2);

// Whether the calling thread has initialised the component system
// (COMINITIALIZE) that dialogs with ActiveX controls need.
bool component_system_ready();
// The error a dialog with ActiveX controls is refused with on the calling
// thread: no container component exists here, and without the component
// system the program is told to initialise it first.
int32_t no_container_error();

}  // namespace rv::dlg

namespace rv::dlg {

// The record whose dialog procedure runs on this thread, and the innermost
// modal dialog this thread runs; each thread keeps its own.
extern thread_local DialogRecord* current_dialog;
extern thread_local DialogRecord* running_modal_dialog;
// The modeless dialog last activated (message thread).
extern DialogRecord* active_modeless_dialog;
// Whether the record's dialog procedure is running on some thread (values
// set meanwhile are pushed when it returns), and whether its controls are
// being set up (rows are not pulled before the first push).
bool procedure_running(const DialogRecord& d);
bool initialising(const DialogRecord& d);

// Per creation: stored with the dialog window.
struct DialogStartBlock {
    int32_t size;
    uint32_t signature;  // 0xDFDBDFDB
    void* container;
    void* host;
    DialogRecord* record;
    int32_t modal;
};
inline constexpr uint32_t kStartSignature = 0xDFDBDFDB;

inline plat::DialogHandle handle_of(const DialogRecord& d) { return reinterpret_cast<plat::DialogHandle>(d.window); }
inline int ctl_id(const ControlEntry& e) { return static_cast<int>(e.id); }

// An ActiveX row's callback slot holds this record instead of a routine:
// the control id, then the event routine, dispatch id and event id bound by
// DLGSETCTRLEVENTHANDLER.
struct EventBinding {
    intptr_t control_id;
    void* words[3];
};

// Pushing and pulling.
void push(DialogRecord& d, bool forced);
void write_row(DialogRecord& d, ControlEntry& e);
void pull_row(DialogRecord& d, ControlEntry& e);
void pull_all(DialogRecord& d);
// The first row with `id`; null when none.
ControlEntry* find_row(DialogRecord& d, int32_t id);
// Runs `fn` where the dialog's windows live: on the message thread, waiting
// for it from any other thread. A dialog's procedure may run on the
// program thread; what it does to the record and the controls crosses
// here, so the two threads never touch them at once.
void on_dialog_thread(DialogRecord& d, const std::function<void()>& fn);

// Tab pages; a page is found by the dialog id of its record.
int32_t page_dialog_id(plat::DialogHandle page);
void tab_show_page(DialogRecord& d, ControlEntry& tab, int tab_number);
void tab_hide_page(DialogRecord& d, ControlEntry& tab, int tab_number);

bool build_table(DialogRecord& dlg, const plat::DlgSpec& spec, intptr_t module);
void release_table(DialogRecord& dlg);

}  // namespace rv::dlg
