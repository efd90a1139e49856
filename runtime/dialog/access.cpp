// Typed access to the control table: integer, logical and character values
// and callbacks, addressed by control id and index code.
#include <cstring>

#include "runtime/dialog/dlg_internal.h"

namespace rv::dlg {

namespace {

// A missing index argument means INDEX_DEFAULT.
int32_t idx(const int32_t* index) { return index ? *index : INDEX_DEFAULT; }

// Steps 1 and 2 of every access: the row, pulled when displayed and in step.
ControlEntry* access_row(DialogRecord& d, int32_t id) {
    ControlEntry* e = find_row(d, id);
    // Duplicate rows are refused, just like missing ones.
    if (!e || is_true(e->duplicate)) return nullptr;
    // The row is refreshed from the window only when the dialog is displayed, the row has no
    // pending program change, and initialising reports false. Pulling a pending row would discard
    // a value that was set but not yet pushed.
    if (d.window && !is_true(e->pending) && !initialising(d)) pull_row(d, *e);
    return e;
}

// The frame every typed access shares: `op` gets the row of `id` (null
// when there is none, or it is a duplicate), pulled when displayed and in
// step, and runs where the dialog's windows live.
template <typename Op>
void with_row(DialogRecord& d, int32_t id, Op&& op) {
    on_dialog_thread(d, [&] { op(access_row(d, id)); });
}

// Step 4 of the value setters.
void after_set(DialogRecord& d, ControlEntry* e) {
    // Runs whenever the row exists, even if the set itself was refused: it marks the dialog
    // changed and the row pending. The push to the window waits while procedure_running reports
    // true.
    if (!e) return;
    d.changed = kTrue;
    e->pending = kTrue;
    if (d.window && !procedure_running(d)) push(d, false);
}

// Item count of list-like rows; positive index n is valid for 1..count.
// The record is the program's, which may write the count: an item is only
// reached while the row's arrays hold it.
bool item_ok(ControlEntry& e, int32_t n) { return n >= 1 && n <= I(e, 1); }
// Item n's text lives in character slot n + 1. With a count of 3 but only 3 character slots, item
// 3 has no text and is refused.
bool item_text_ok(ControlEntry& e, int32_t n) { return item_ok(e, n) && n + 1 <= e.char_count; }
// The slot of item n's integer (count + 1 on for list boxes, + 2 for tabs),
// or 0 when the row's integers do not reach it.
int item_int_slot(ControlEntry& e, int32_t n, int first) {
    // List box item 2 maps to slot 3 and tab item 2 to slot 4, each only when int_count reaches
    // that slot.
    return item_ok(e, n) && n + first <= e.int_count ? n + first : 0;
}

// Which integer an index means for a kind; 0 when not accepted.
int int_slot(ControlEntry& e, int32_t index) {
    // Returns 1-based slots into the row's integers. Slot 1 is the length for edits, the position
    // for bars, spins and sliders, and the item count for the list-like kinds.
    switch (e.kind) {
        case kCtlEdit:
            if (index == INDEX_DEFAULT || index == INDEX_TEXT_LENGTH) return 1;
            if (index == INDEX_POSITION) return 2;
            return 0;
        case kCtlScrollBar:
        case kCtlSlider:
            if (index == INDEX_DEFAULT || index == INDEX_POSITION) return 1;
            if (index == INDEX_RANGE_MAX) return 2;
            if (index == INDEX_SMALL_STEP) return 3;
            if (index == INDEX_BIG_STEP) return 4;
            if (index == INDEX_RANGE_MIN) return 5;
            // Tick frequency shares the scroll bar case but is accepted only for sliders.
            if (index == INDEX_TICK_FREQ && e.kind == kCtlSlider) return 6;
            return 0;
        case kCtlSpin:
            if (index == INDEX_DEFAULT || index == INDEX_POSITION) return 1;
            if (index == INDEX_RANGE_MAX) return 2;
            if (index == INDEX_RANGE_MIN) return 5;
            return 0;
        case kCtlProgressBar:
            if (index == INDEX_DEFAULT || index == INDEX_POSITION) return 1;
            if (index == INDEX_RANGE_MAX) return 2;
            if (index == INDEX_RANGE_MIN) return 3;
            return 0;
        case kCtlListBox:
            if (index == INDEX_DEFAULT || index == INDEX_ITEM_COUNT) return 1;
            if (index > 0) return item_int_slot(e, index, 1);
            return 0;
        case kCtlComboBox: return index == INDEX_DEFAULT || index == INDEX_ITEM_COUNT ? 1 : 0;
        case kCtlDropDownList:
            if (index == INDEX_DEFAULT || index == INDEX_ITEM_COUNT) return 1;
            if (index == INDEX_STATE) return 2;
            return 0;
        case kCtlTab:
            if (index == INDEX_DEFAULT || index == INDEX_ITEM_COUNT) return 1;
            if (index == INDEX_STATE) return 2;
            if (index > 0) return item_int_slot(e, index, 2);
            return 0;
        case kCtlActiveX: return index == INDEX_DEFAULT || index == INDEX_OBJECT ? 1 : 0;
    }
    return 0;
}

// Resizes the text to n characters: a longer n pads with spaces and a shorter one cuts, so 5 over
// "ab" gives "ab" and three spaces. A negative n becomes 0, and the position in slot 2 is clamped
// to the new length.
void set_edit_length(ControlEntry& e, int32_t n) {
    if (n < 0) n = 0;
    size_t len = std::strlen(tb_text(e.text));
    tb_reserve(e.text, static_cast<size_t>(n), true);
    if (static_cast<size_t>(n) > len) std::memset(e.text + 4 + len, ' ', static_cast<size_t>(n) - len);
    e.text[4 + n] = 0;
    I(e, 1) = n;
    if (I(e, 2) > n) I(e, 2) = n;
}

void set_item_count(ControlEntry& e, int32_t n) {
    if (n < 0) n = 0;
    int32_t old = I(e, 1);
    switch (e.kind) {
        case kCtlListBox:
            // List boxes keep one integer per item after the count, and all of them are cleared
            // here. The current text in character slot 1 is blanked.
            row_resize_ints(e, n + 2);
            for (int k = 2; k <= n + 2; ++k) I(e, k) = 0;
            row_resize_chars(e, n + 1);
            chars_blank(C(e, 1));
            break;
        case kCtlComboBox:
        case kCtlDropDownList:
            row_resize_chars(e, n + 1);
            // Combo boxes and drop-down lists keep the current text unless items are dropped. A
            // drop-down list that keeps or gains items gets L(e, 2) set.
            if (n < old) chars_blank(C(e, 1));
            if (e.kind == kCtlDropDownList && n >= old) L(e, 2) = kTrue;
            break;
        case kCtlTab:
            row_resize_ints(e, n + 2);
            row_resize_chars(e, n + 1);
            break;
    }
    // The count is stored for every kind, including kinds that have no case above.
    I(e, 1) = n;
}

bool set_int(ControlEntry& e, int32_t index, int32_t value) {
    int slot = int_slot(e, index);
    // ActiveX rows can be read through slot 1 but not written.
    if (slot == 0 || e.kind == kCtlActiveX) return false;
    if (e.kind == kCtlEdit && slot == 1) {
        set_edit_length(e, value);
        return true;
    }
    if (slot == 1 &&
        (e.kind == kCtlListBox || e.kind == kCtlComboBox || e.kind == kCtlDropDownList || e.kind == kCtlTab)) {
        set_item_count(e, value);
        return true;
    }
    I(e, slot) = value;
    // Setting the state of a drop-down list or tab clears L(e, 2). A drop-down list also copies
    // the chosen item into character slot 1, so state 2 copies C(e, 3); an out-of-range state
    // blanks it instead.
    if (index == INDEX_STATE && (e.kind == kCtlDropDownList || e.kind == kCtlTab)) {
        L(e, 2) = kFalse;
        if (e.kind == kCtlDropDownList) {
            if (value >= 1 && value <= I(e, 1) && value + 1 <= e.char_count)
                C(e, 1) = C(e, value + 1);
            else
                chars_blank(C(e, 1));
        }
    }
    return true;
}

int logical_slot(ControlEntry& e, int32_t index) {
    // Enabled is slot 1 for any kind. Check boxes and radio buttons keep their check in slot 2 and
    // take it for the default or state index; other kinds treat the default as enabled.
    if (index == INDEX_ENABLED) return 1;
    bool checkable = e.kind == kCtlCheckBox || e.kind == kCtlRadioButton;
    if (checkable && (index == INDEX_DEFAULT || index == INDEX_STATE)) return 2;
    if (!checkable && index == INDEX_DEFAULT) return 1;
    return 0;
}

bool has_title(const ControlEntry& e) {
    return e.kind == kCtlStaticText || e.kind == kCtlGroupBox || e.kind == kCtlPushButton || e.kind == kCtlCheckBox ||
           e.kind == kCtlRadioButton;
}

void add_item(ControlEntry& e, const std::string& t) {
    // The new item n = count + 1 takes character slot n + 1 and, for list boxes, a cleared integer
    // n + 2. The count is raised only after both exist.
    int32_t n = I(e, 1) + 1;
    row_resize_chars(e, n + 1);
    chars_set(C(e, n + 1), t);
    if (e.kind == kCtlListBox) {
        row_resize_ints(e, n + 2);
        I(e, n + 2) = 0;
    }
    I(e, 1) = n;
}

bool set_text(ControlEntry& e, int32_t index, const std::string& t) {
    if (has_title(e)) {
        if (index != INDEX_DEFAULT && index != INDEX_TITLE) return false;
        tb_set(e.text, t.data(), t.size());
        return true;
    }
    switch (e.kind) {
        case kCtlEdit:
            if (index != INDEX_DEFAULT && index != INDEX_STATE) return false;
            tb_set(e.text, t.data(), t.size());
            I(e, 1) = static_cast<int32_t>(t.size());
            if (I(e, 2) > I(e, 1)) I(e, 2) = I(e, 1);
            return true;
        case kCtlListBox:
        case kCtlComboBox:
        case kCtlDropDownList:
        case kCtlTab:
            // A positive index names an item, and it is accepted only when that item's text slot
            // exists.
            if (index > 0) {
                if (!item_text_ok(e, index)) return false;
                chars_set(C(e, index + 1), t);
                return true;
            }
            if (index == INDEX_ADD_ITEM) {
                // Tabs take no added items through text.
                if (e.kind == kCtlTab) return false;
                add_item(e, t);
                return true;
            }
            if (index != INDEX_DEFAULT && index != INDEX_STATE) return false;
            // List boxes have no current text that can be set.
            if (e.kind == kCtlListBox) return false;
            // Combo boxes take any text. Drop-down lists and tabs take only text equal to an
            // existing item, which then becomes the selection in I(e, 2) with L(e, 2) set; with
            // items "a" and "b", setting "b" selects 2 and "c" is refused.
            if (e.kind == kCtlComboBox) {
                chars_set(C(e, 1), t);
                return true;
            }
            for (int k = 1; k <= I(e, 1); ++k)
                if (chars_get(C(e, k + 1)) == t) {
                    chars_set(C(e, 1), t);
                    I(e, 2) = k;
                    L(e, 2) = kTrue;
                    return true;
                }
            return false;
    }
    return false;
}

bool get_text(ControlEntry& e, int32_t index, std::string& out) {
    if (has_title(e)) {
        if (index != INDEX_DEFAULT && index != INDEX_TITLE) return false;
        out = tb_text(e.text);
        return true;
    }
    switch (e.kind) {
        case kCtlEdit:
            if (index != INDEX_DEFAULT && index != INDEX_STATE) return false;
            out = tb_text(e.text);
            return true;
        case kCtlListBox:
        case kCtlComboBox:
        case kCtlDropDownList:
        case kCtlTab:
            if (index > 0) {
                if (!item_text_ok(e, index)) return false;
                out = chars_get(C(e, index + 1));
                return true;
            }
            // Without an item index, the current text in character slot 1 is returned, for list
            // boxes as well, even though set_text refuses to set it for them.
            if (index != INDEX_DEFAULT && index != INDEX_STATE) return false;
            out = chars_get(C(e, 1));
            return true;
    }
    return false;
}

// Maps an index to a 1-based callback slot for each kind; 0 when the kind has no such event.
int callback_slot(const ControlEntry& e, int32_t index) {
    switch (e.kind) {
        case kCtlPushButton:
        case kCtlCheckBox:
        case kCtlRadioButton: return index == INDEX_DEFAULT || index == INDEX_CLICKED ? 1 : 0;
        case kCtlEdit:
            if (index == INDEX_DEFAULT || index == INDEX_CHANGED) return 1;
            if (index == INDEX_UPDATE) return 2;
            if (index == INDEX_GOT_FOCUS) return 3;
            if (index == INDEX_LOST_FOCUS) return 4;
            return 0;
        case kCtlListBox:
        case kCtlDropDownList:
            if (index == INDEX_DEFAULT || index == INDEX_SEL_CHANGE) return 1;
            if (index == INDEX_DBLCLICK) return 2;
            return 0;
        case kCtlComboBox:
            if (index == INDEX_DEFAULT || index == INDEX_SEL_CHANGE) return 1;
            if (index == INDEX_DBLCLICK) return 2;
            if (index == INDEX_UPDATE) return 3;
            if (index == INDEX_CHANGED) return 4;
            if (index == INDEX_GOT_FOCUS) return 5;
            if (index == INDEX_LOST_FOCUS) return 6;
            return 0;
        case kCtlTab:
            if (index == INDEX_DEFAULT || index == INDEX_SEL_CHANGE) return 1;
            if (index == INDEX_SEL_CHANGING) return 2;
            return 0;
        case kCtlScrollBar:
        case kCtlSpin:
        case kCtlSlider: return index == INDEX_DEFAULT || index == INDEX_CHANGED ? 1 : 0;
    }
    return 0;
}

}  // namespace
}  // namespace rv::dlg

using namespace rv::dlg;

int32_t dlg_set_int(DialogRecord& dlg, const int32_t& id, const int32_t& value, const int32_t* index) {
    bool ok = false;
    with_row(dlg, id, [&](ControlEntry* e) {
        // after_set runs in the same dialog-thread call, right after the change.
        if (e) ok = set_int(*e, idx(index), value);
        after_set(dlg, e);
    });
    return logical(ok);
}

int32_t dlg_get_int(DialogRecord& dlg, const int32_t& id, int32_t& value, const int32_t* index) {
    bool ok = false;
    with_row(dlg, id, [&](ControlEntry* e) {
        if (!e) return;
        int slot = int_slot(*e, idx(index));
        if (slot == 0) return;
        value = I(*e, slot);
        ok = true;
    });
    return logical(ok);
}

int32_t dlg_set_logical(DialogRecord& dlg, const int32_t& id, const int32_t& value, const int32_t* index) {
    bool ok = false;
    with_row(dlg, id, [&](ControlEntry* e) {
        if (e) {
            int slot = logical_slot(*e, idx(index));
            if (slot == 2 && e->kind == kCtlRadioButton) {
                // A radio button's integers 1 and 2 hold the first and last table rows of its
                // group, counted from 1. Every radio button in that range is unchecked and marked
                // pending.
                int first = I(*e, 1), last = I(*e, 2);
                if (first >= 1 && last >= first && last <= dlg.control_count) {
                    for (int r = first; r <= last; ++r) {
                        ControlEntry& g = dlg.table[r - 1];
                        if (g.kind != kCtlRadioButton) continue;
                        L(g, 2) = kFalse;
                        g.pending = kTrue;
                    }
                    // Checking marks this button, while unchecking falls back to the group's first
                    // row. Clearing row 5 of the group 4 to 6 therefore checks row 4.
                    ControlEntry& target = is_true(value) ? *e : dlg.table[first - 1];
                    L(target, 2) = kTrue;
                } else {
                    // Without a valid group range, only this button changes.
                    L(*e, 2) = logical(is_true(value));
                }
                ok = true;
            } else if (slot != 0) {
                L(*e, slot) = logical(is_true(value));
                ok = true;
            }
        }
        after_set(dlg, e);
    });
    return logical(ok);
}

int32_t dlg_get_logical(DialogRecord& dlg, const int32_t& id, int32_t& value, const int32_t* index) {
    bool ok = false;
    with_row(dlg, id, [&](ControlEntry* e) {
        if (!e) return;
        int slot = logical_slot(*e, idx(index));
        // Reading also requires the slot to exist among the row's logicals.
        if (slot == 0 || slot > e->logical_count) return;
        value = L(*e, slot);
        ok = true;
    });
    return logical(ok);
}

int32_t dlg_set_text(DialogRecord& dlg, const int32_t& id, const char* text, const int32_t& length,
                     const int32_t* index) {
    bool ok = false;
    // The text is taken as length characters and passed through trim_right. A null text or a
    // non-positive length gives an empty string.
    std::string t = trim_right(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    with_row(dlg, id, [&](ControlEntry* e) {
        if (e) ok = set_text(*e, idx(index), t);
        after_set(dlg, e);
    });
    return logical(ok);
}

int32_t dlg_get_text(DialogRecord& dlg, const int32_t& id, char* text, const int32_t& length, const int32_t* index) {
    bool ok = false;
    std::string out;
    with_row(dlg, id, [&](ControlEntry* e) {
        if (e) ok = get_text(*e, idx(index), out);
    });
    // The result is cut to length and padded with blanks to fill the buffer, with no terminating
    // zero.
    if (ok && text && length > 0) {
        size_t n = std::min(out.size(), static_cast<size_t>(length));
        std::memcpy(text, out.data(), n);
        std::memset(text + n, ' ', static_cast<size_t>(length) - n);
    }
    return logical(ok);
}

int32_t dlg_set_callback(DialogRecord& dlg, const int32_t& id, DlgCallback routine, const int32_t* index) {
    // Unlike the value accessors, this pulls no window state, and it works only on a dialog that
    // has a table.
    if (!dlg.table) return kFalse;
    int32_t i = idx(index);
    bool ok = false;
    on_dialog_thread(dlg, [&] {
        ControlEntry* e = find_row(dlg, id);
        // An id with no row that equals the dialog's own id sets the dialog's callbacks.
        // INDEX_SIZE goes to the first callback of own_entry, and any other index to
        // dialog_callback.
        if (!e && id == dlg.dialog_id) {
            if (i == INDEX_SIZE)
                own_entry(dlg).callbacks[0] = routine ? routine : cb_nothing;
            else
                dlg.dialog_callback = routine ? routine : cb_nothing;
            ok = true;
            return;
        }
        if (!e || is_true(e->duplicate)) return;
        int slot = callback_slot(*e, i);
        if (slot == 0 || slot > e->callback_count) return;
        // A null routine is stored as cb_nothing, so the slot this call writes is never null.
        e->callbacks[slot - 1] = routine ? routine : cb_nothing;
        ok = true;
    });
    return logical(ok);
}
