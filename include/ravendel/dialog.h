// Dialogs for programs: a caller-owned DialogRecord with one row per control
// of a dialog template, modal and modeless dialogs, typed access to control
// values and callbacks.
#pragma once

#include <cstdint>

struct DialogRecord;

// A control callback: the record, the control id and the reason (an index code).
using DlgCallback = void (*)(DialogRecord& dlg, const int32_t& control_id, const int32_t& reason);

// A character value of the table: 256 bytes, blank padded, not terminated.
struct DlgChars {
    char c[256];
};

enum ControlKind : int32_t {
    kCtlDialog = 0,  // the dialog's own entry
    kCtlStaticText = 1,
    kCtlGroupBox = 2,
    kCtlPushButton = 3,
    kCtlCheckBox = 4,
    kCtlRadioButton = 5,
    kCtlEdit = 6,
    kCtlScrollBar = 7,
    kCtlListBox = 8,
    kCtlComboBox = 9,
    kCtlDropDownList = 10,
    kCtlSpin = 11,
    kCtlSlider = 12,
    kCtlProgressBar = 13,
    kCtlTab = 14,
    kCtlActiveX = 15,
};

// One control row. Value arrays are numbered from 1 by the operations; here
// element k lives at index k - 1.
struct ControlEntry {
    int32_t kind;
    // The control id; for the dialog's own entry the module the template
    // came from (0 = the program).
    intptr_t id;
    // Pending push; for the dialog's own entry: the dialog holds ActiveX controls.
    int32_t pending;
    int32_t duplicate;
    int32_t int_count;
    int32_t* ints;
    int32_t logical_count;
    int32_t* logicals;
    int32_t char_count;
    DlgChars* chars;
    int32_t callback_count;
    DlgCallback* callbacks;
    // Text buffer: 32-bit capacity, then the NUL-terminated text; null when none.
    char* text;
};

struct DialogRecord {
    int32_t dialog_id;
    intptr_t window;  // the dialog window while displayed, else 0
    int32_t return_value;
    int32_t changed;
    int32_t pushing;
    int32_t combo_text_from_edit;
    DlgCallback dialog_callback;
    int32_t control_count;
    ControlEntry* table;  // (template items + 1) rows; the last is the dialog's own entry
    int32_t table_size;
};

// Index codes: value selectors and callback reasons.
enum DlgIndex : int32_t {
    INDEX_INIT = 0,
    INDEX_DEFAULT = -1,
    INDEX_TITLE = -2,
    INDEX_ENABLED = -3,
    INDEX_CLICKED = -4,
    INDEX_STATE = -5,
    INDEX_CHANGED = -6,
    INDEX_UPDATE = -7,
    INDEX_RANGE_MAX = -8,
    INDEX_POSITION = -9,
    INDEX_SEL_CHANGE = -10,
    INDEX_BIG_STEP = -11,
    INDEX_SMALL_STEP = -12,
    INDEX_ITEM_COUNT = -13,
    INDEX_DBLCLICK = -14,
    INDEX_DESTROY = -15,
    INDEX_RANGE_MIN = -16,
    INDEX_TICK_FREQ = -17,
    INDEX_GOT_FOCUS = -18,
    INDEX_LOST_FOCUS = -19,
    INDEX_SEL_CHANGING = -20,
    INDEX_ADD_ITEM = -21,
    INDEX_TEXT_LENGTH = -22,
    INDEX_OBJECT = -23,
    INDEX_SIZE = -24,
};

// Dialog error codes.
enum DlgError : int32_t {
    kDlgErrNoComponentSystem = 50001,
    kDlgErrNoContainer = 50002,
    kDlgErrExit = 50003,
    kDlgErrCreate = 50004,
    kDlgErrEventHandler = 50005,
    kDlgErrDisplay = 50006,
    kDlgErrInvalidStyle = 50007,
    kDlgErrControl = 50008,
};

// Template loading (logical results: -1 true, 0 false).
int32_t dlg_init(const int32_t& id, DialogRecord& dlg);
int32_t dlg_init_with_module(const int32_t& id, const intptr_t& module, DialogRecord& dlg);
int32_t dlg_uninit(DialogRecord& dlg);

// Running dialogs.
int32_t DLGMODAL(DialogRecord& dlg);
int32_t dlg_modal_with_parent(DialogRecord& dlg, const intptr_t& owner);
int32_t DLGMODELESS(DialogRecord& dlg, const int32_t* show_command = nullptr, const intptr_t* owner = nullptr);
void DLGEXIT(DialogRecord& dlg);
void dlg_set_return(DialogRecord& dlg, const int32_t& value);
void dlg_set_title(DialogRecord& dlg, const char* text, const int32_t& length);

// Typed access; `index` null means INDEX_DEFAULT.
int32_t dlg_set_int(DialogRecord& dlg, const int32_t& id, const int32_t& value, const int32_t* index = nullptr);
int32_t dlg_get_int(DialogRecord& dlg, const int32_t& id, int32_t& value, const int32_t* index = nullptr);
int32_t dlg_set_logical(DialogRecord& dlg, const int32_t& id, const int32_t& value, const int32_t* index = nullptr);
int32_t dlg_get_logical(DialogRecord& dlg, const int32_t& id, int32_t& value, const int32_t* index = nullptr);
int32_t dlg_set_text(DialogRecord& dlg, const int32_t& id, const char* text, const int32_t& length,
                     const int32_t* index = nullptr);
// Fills text[0..length) and pads it with blanks.
int32_t dlg_get_text(DialogRecord& dlg, const int32_t& id, char* text, const int32_t& length,
                     const int32_t* index = nullptr);
int32_t dlg_set_callback(DialogRecord& dlg, const int32_t& id, DlgCallback routine, const int32_t* index = nullptr);
int32_t dlg_send_ctrl_message(DialogRecord& dlg, const int32_t& id, const int32_t& message, const intptr_t& p1,
                              const intptr_t& p2);
// A message of the program's own loop for the active modeless dialog
// (second form: for `dlg`); true when consumed.
int32_t dlg_is_dialog_message(const void* message);
int32_t dlg_is_dialog_message(const void* message, DialogRecord& dlg);
int32_t DLGSETCTRLEVENTHANDLER(DialogRecord& dlg, const int32_t& id, void* routine, const int32_t& dispatch_id,
                               const int32_t* event_id = nullptr);

// The component system of the calling thread, for dialogs holding ActiveX
// controls; status 0 on success. Calls nest; each is undone by one
// COMUNINITIALIZE.
void COMINITIALIZE(int32_t& status);
void COMUNINITIALIZE();

// The window of control `id` of a displayed dialog, 0 when none; a tab
// control's window is the owner to give DLGMODELESS for its pages.
intptr_t dlg_control_window(DialogRecord& dlg, const int32_t& id);

// Convenience: the index as a value.
inline int32_t dlg_index(int32_t i) { return i; }
