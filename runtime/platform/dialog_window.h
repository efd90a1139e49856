// The runtime's view of dialog windows: a window built from a decoded dialog
// template, its controls addressed by id, and the events they send.
//
// No toolkit type appears here. Texts are Windows-1252. Every call runs on
// the message thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"

namespace rv::plat {

// One item of a dialog template.
struct DlgItemSpec {
    uint32_t help_id = 0;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int32_t id = 0;
    int class_ordinal = -1;  // predefined class by ordinal, -1 when named
    std::string class_name;  // Windows-1252, no padding; empty with an ordinal
    int title_ordinal = -1;  // resource ordinal as title (icons), -1 when text
    std::string title;
    uint16_t creation_data_size = 0;
};

// A decoded dialog template.
struct DlgSpec {
    bool extended = false;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int menu_ordinal = -1;
    std::string menu;
    int class_ordinal = -1;
    std::string class_name;
    std::string title;
    bool has_font = false;
    int point_size = 0;
    int weight = 0;
    bool italic = false;
    int charset = 0;
    std::string face;
    std::vector<DlgItemSpec> items;
};

// Predefined control classes.
enum DlgClass : int {
    kClassButton = 0x80,
    kClassEdit = 0x81,
    kClassStatic = 0x82,
    kClassListBox = 0x83,
    kClassScrollBar = 0x84,
    kClassComboBox = 0x85,
};

struct DialogObject;
using DialogHandle = DialogObject*;

// Scroll codes of scroll bars, up-down controls and trackbars.
enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

// Notification codes sent with command and notify events.
enum NotifyCode : int {
    kBnClicked = 0,
    kEnSetFocus = 0x100,
    kEnKillFocus = 0x200,
    kEnChange = 0x300,
    kEnUpdate = 0x400,
    kLbnSelChange = 1,
    kLbnDblClk = 2,
    kCbnSelChange = 1,
    kCbnDblClk = 2,
    kCbnSetFocus = 3,
    kCbnKillFocus = 4,
    kCbnEditChange = 5,
    kCbnEditUpdate = 6,
    kTcnSelChange = -551,
    kTcnSelChanging = -552,
};

// What a dialog window tells its owner; every call runs on the message thread.
class DialogEvents {
public:
    virtual ~DialogEvents() = default;
    // The window and its controls exist, not yet shown.
    virtual void initialised(DialogHandle d) = 0;
    // A control's command notification; Escape and the close box arrive as
    // command 2 with code 0.
    virtual void command(DialogHandle d, int id, int code) = 0;
    virtual void notify(DialogHandle d, int id, int code) = 0;
    virtual void scroll(DialogHandle d, int id, int code, int pos) = 0;
    // 0 restored, 1 minimised, 2 maximised.
    virtual void resized(DialogHandle d, int type) = 0;
    virtual void activated(DialogHandle d, bool active) = 0;
    // A modal dialog was ended with dialog_end (its window still exists).
    virtual void ended(DialogHandle d, int result) = 0;
    // The window is being destroyed; its controls still answer.
    virtual void destroyed(DialogHandle d) = 0;
};

// Owner of a dialog: a runtime window, another dialog, or a tab control of
// another dialog (tab pages).
struct DialogOwner {
    WindowHandle window = nullptr;
    DialogHandle dialog = nullptr;
    int tab_control_id = 0;  // with `dialog`: the page goes into this tab control
};

// Builds the window and its controls and calls `initialised`. The window is
// not shown yet. Null when a modeless dialog was ended during
// `initialised` (its `destroyed` has then been called).
DialogHandle dialog_create(const DlgSpec& spec, const DialogOwner& owner, DialogEvents* events, bool modal);
// Shows the dialog modally and runs its loop until dialog_end; returns the
// end value. The window is destroyed before it returns.
int dialog_run_modal(DialogHandle d);
// A modal dialog whose caller waits elsewhere: shows it modally and returns
// at once (nothing when it has ended already); dialog_destroy takes it down
// after it has ended and returns its end value.
void dialog_show_modal(DialogHandle d);
int dialog_destroy(DialogHandle d);
// Ends a modal dialog with `result` (its loop returns), or destroys a
// modeless one.
void dialog_end(DialogHandle d, int result);
// Shows a modeless dialog: 0 hidden, 1 normal, 2 minimised, 3 maximised,
// others normal.
void dialog_show(DialogHandle d, int show_command);
bool dialog_is_valid(DialogHandle d);
void dialog_set_title(DialogHandle d, const std::string& title);
std::string dialog_title(DialogHandle d);
bool dialog_visible(DialogHandle d);
bool dialog_is_modal(DialogHandle d);
// Hands a queued input event to the dialog; true when consumed. The toolkit
// delivers input itself, so this only reports whether `d` takes input now.
bool dialog_accepts_input(DialogHandle d);
// Tab pages: the dialog that hosts `d` as a page, and the page placement.
DialogHandle dialog_host(DialogHandle d);
int dialog_host_tab(DialogHandle d);

// Controls, by id (the first control with that id).
bool ctl_exists(DialogHandle d, int id);
std::string ctl_text(DialogHandle d, int id);
void ctl_set_text(DialogHandle d, int id, const std::string& text);
bool ctl_enabled(DialogHandle d, int id);
void ctl_set_enabled(DialogHandle d, int id, bool enabled);
int ctl_check(DialogHandle d, int id);
void ctl_set_check(DialogHandle d, int id, int state);

// Integer properties of controls.
enum class CtlProp {
    SelStart,  // edit
    SelEnd,    // edit; setting places the caret at this position
    Min,       // scroll bar, up-down, trackbar, progress bar
    Max,
    Page,  // scroll bar page, trackbar page size
    Line,  // trackbar line size
    Tick,  // trackbar tick frequency
    Pos,
    Count,     // items of list box, combo box, tab control
    Current,   // current item / tab, -1 when none (0-based)
    Multiple,  // list box with multiple selection (read only)
    ArrowsOn,  // scroll bar arrows enabled
};
int ctl_get(DialogHandle d, int id, CtlProp p);
void ctl_set(DialogHandle d, int id, CtlProp p, int value);

// Item lists of list boxes, combo boxes and tab controls (0-based).
void ctl_items_clear(DialogHandle d, int id);
void ctl_item_add(DialogHandle d, int id, const std::string& text);
void ctl_item_insert(DialogHandle d, int id, int index, const std::string& text);
void ctl_item_remove(DialogHandle d, int id, int index);
std::string ctl_item_text(DialogHandle d, int id, int index);
void ctl_item_set_text(DialogHandle d, int id, int index, const std::string& text);
// List box selection.
std::vector<int> ctl_selected(DialogHandle d, int id);
void ctl_select(DialogHandle d, int id, int index, bool selected);

// Tab pages: the modeless dialogs placed in a tab control.
std::vector<DialogHandle> ctl_tab_pages(DialogHandle d, int id);
// Moves the page into the tab's display area and shows it / hides it.
void ctl_tab_show_page(DialogHandle d, int id, DialogHandle page);
void ctl_tab_hide_page(DialogHandle page);

// A control as an owner handle (for tab pages), and back.
intptr_t ctl_handle(DialogHandle d, int id);
bool ctl_resolve(intptr_t handle, DialogHandle* d, int* id);

// Generic control message: the classic message numbers for text, check,
// enable and item queries; 0 for anything else.
intptr_t ctl_message(DialogHandle d, int id, uint32_t msg, uintptr_t p1, intptr_t p2);

// Testing and scripting: what a user does.
enum class DlgKey { Enter, Escape, Tab, BackTab, Up, Down, Space };
void dlg_test_key(DialogHandle d, DlgKey key);
void dlg_test_click(DialogHandle d, int id);                          // presses a button
void dlg_test_close(DialogHandle d);                                  // the close box
void dlg_test_type(DialogHandle d, int id, const std::string& text);  // user typing into an edit
void dlg_test_choose(DialogHandle d, int id, int index);              // user picks an item / tab (0-based)
void dlg_test_scroll(DialogHandle d, int id, int code);               // user action on a ranged control
int dlg_test_focus_id(DialogHandle d);
// The text a control shows (labels without their '&' marks).
std::string dlg_test_shown_text(DialogHandle d, int id);  // id of the control with focus, 0 when none
// Pixel geometry of a control relative to the dialog's client area.
Rect dlg_test_geometry(DialogHandle d, int id);
Rect dialog_client_size(DialogHandle d);

}  // namespace rv::plat
