// Keeping the control table and the control windows in step: pushing rows
// to the controls and pulling them back.
#include <algorithm>
#include <cstring>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/platform/platform.h"

namespace rv::dlg {

using plat::CtlProp;

// Scans the rows in table order and returns the first one whose id matches. It returns null when
// the record has no table or no row has that id.
ControlEntry* find_row(DialogRecord& d, int32_t id) {
    if (!d.table) return nullptr;
    for (int r = 0; r < d.control_count; ++r)
        if (d.table[r].id == id) return &d.table[r];
    return nullptr;
}

void on_dialog_thread(DialogRecord&, const std::function<void()>& fn) {
    // The record is shared with the dialog window, whose procedure runs on
    // the message thread: every access from another thread goes there, so
    // that the record is only ever touched by one thread at a time.
    if (plat::app_exists() && !plat::on_message_thread() && plat::call_on_message_thread(fn)) return;
    // This line is reached when there is no application, when the caller is already on the message
    // thread, or when the hand-off returned false; fn then runs on the calling thread.
    fn();
}

namespace {

// Clears the control's items, then adds item k from character value k+1. It stops at count or when
// the row runs out of character values. For example, count 3 with char_count 3 adds only two
// items, because the third would need C(e, 4).
void set_items(plat::DialogHandle h, int id, ControlEntry& e, int count) {
    plat::ctl_items_clear(h, id);
    for (int k = 1; k <= count && k + 1 <= e.char_count; ++k) plat::ctl_item_add(h, id, chars_get(C(e, k + 1)));
}

// Item texts 1..count from the control into character values 2..count+1.
void get_items(plat::DialogHandle h, int id, ControlEntry& e, int count) {
    // Items the control does not hold are blanked rather than left stale. For example, count 4
    // with have 2 fills C2 and C3 from items 0 and 1, then blanks C4 and C5 (as far as char_count
    // reaches).
    int have = plat::ctl_get(h, id, CtlProp::Count);
    for (int k = 1; k <= count && k + 1 <= e.char_count; ++k) {
        if (k <= have)
            chars_set(C(e, k + 1), plat::ctl_item_text(h, id, k - 1));
        else
            chars_blank(C(e, k + 1));
    }
}

// Keeps only the low 16 bits as a signed value, so 65535 becomes -1; only the spin range is pulled
// through it.
int16_t low16(int v) { return static_cast<int16_t>(v); }

}  // namespace

// n is the 1-based tab number, and integer value n+2 holds the dialog id of that tab's page; for
// example, n = 1 reads I(tab, 3). An id of 0, or an n outside the row, shows nothing. Only the
// first page whose start block names that dialog id is shown.
void tab_show_page(DialogRecord& d, ControlEntry& tab, int n) {
    if (n < 1 || n + 2 > tab.int_count) return;
    int page_id = I(tab, n + 2);
    if (page_id == 0) return;
    plat::DialogHandle h = handle_of(d);
    for (plat::DialogHandle page : plat::ctl_tab_pages(h, ctl_id(tab))) {
        if (page_dialog_id(page) == page_id) {
            plat::ctl_tab_show_page(h, ctl_id(tab), page);
            return;
        }
    }
}

// Mirrors tab_show_page, but hides through the page handle alone.
void tab_hide_page(DialogRecord& d, ControlEntry& tab, int n) {
    if (n < 1 || n + 2 > tab.int_count) return;
    int page_id = I(tab, n + 2);
    if (page_id == 0) return;
    plat::DialogHandle h = handle_of(d);
    for (plat::DialogHandle page : plat::ctl_tab_pages(h, ctl_id(tab)))
        if (page_dialog_id(page) == page_id) {
            plat::ctl_tab_hide_page(page);
            return;
        }
}

// Copies one row's values into its control. Duplicate rows are skipped, and so are rows whose
// control does not exist. Logical 1 means enabled for every kind except scroll bars. For scroll
// bars, spins and sliders the integer values are laid out as scroll() in run.cpp uses them: I1
// position, I2 maximum, I3 line step, I4 page step, I5 minimum.
void write_row(DialogRecord& d, ControlEntry& e) {
    if (is_true(e.duplicate)) return;
    plat::DialogHandle h = handle_of(d);
    int id = ctl_id(e);
    if (!plat::ctl_exists(h, id)) return;
    bool enabled = is_true(L(e, 1));
    switch (e.kind) {
        case kCtlStaticText:
        case kCtlGroupBox:
        case kCtlPushButton:
            plat::ctl_set_text(h, id, tb_text(e.text));
            plat::ctl_set_enabled(h, id, enabled);
            break;
        case kCtlCheckBox:
        case kCtlRadioButton:
            plat::ctl_set_text(h, id, tb_text(e.text));
            plat::ctl_set_enabled(h, id, enabled);
            plat::ctl_set_check(h, id, is_true(L(e, 2)) ? 1 : 0);
            break;
        case kCtlEdit:
            plat::ctl_set_text(h, id, tb_text(e.text));
            plat::ctl_set_enabled(h, id, enabled);
            plat::ctl_set(h, id, CtlProp::SelEnd, I(e, 2));
            break;
        // A scroll bar has no enabled call; logical 1 switches its arrows instead, and scroll()
        // ignores the bar while that value is false.
        case kCtlScrollBar:
            plat::ctl_set(h, id, CtlProp::Min, I(e, 5));
            plat::ctl_set(h, id, CtlProp::Max, I(e, 2));
            plat::ctl_set(h, id, CtlProp::Page, I(e, 4));
            plat::ctl_set(h, id, CtlProp::Pos, I(e, 1));
            plat::ctl_set(h, id, CtlProp::ArrowsOn, enabled ? 1 : 0);
            break;
        // I1 is the item count, and I2 onward hold 1-based selected item numbers up to the first
        // 0. A multiple-selection box selects each one. A single-selection box sets Current for
        // each, so the last nonzero entry wins. For example, count 3 with I2 = 2 and I3 = 0
        // selects index 1.
        case kCtlListBox: {
            plat::ctl_set_enabled(h, id, enabled);
            int count = I(e, 1);
            set_items(h, id, e, count);
            bool multiple = plat::ctl_get(h, id, CtlProp::Multiple) != 0;
            for (int s = 0; s < count && s + 2 <= e.int_count; ++s) {
                int item = I(e, s + 2);
                if (item == 0) break;
                if (multiple)
                    plat::ctl_select(h, id, item - 1, true);
                else
                    plat::ctl_set(h, id, CtlProp::Current, item - 1);
            }
            break;
        }
        case kCtlComboBox:
            plat::ctl_set_enabled(h, id, enabled);
            set_items(h, id, e, I(e, 1));
            plat::ctl_set_text(h, id, chars_get(C(e, 1)));
            break;
        case kCtlDropDownList: {
            plat::ctl_set_enabled(h, id, enabled);
            int count = I(e, 1);
            set_items(h, id, e, count);
            // Logical 2 is a one-shot request and is cleared here. It selects the first item whose
            // text begins with C1, so "App" matches "Apple"; Current becomes -1 when nothing
            // matches. Otherwise I2 is the 1-based current item, so I2 = 0 writes -1.
            if (is_true(L(e, 2))) {
                L(e, 2) = kFalse;
                std::string want = chars_get(C(e, 1));
                int found = -1;
                for (int k = 0; k < plat::ctl_get(h, id, CtlProp::Count); ++k)
                    if (plat::ctl_item_text(h, id, k).compare(0, want.size(), want) == 0) {
                        found = k;
                        break;
                    }
                plat::ctl_set(h, id, CtlProp::Current, found);
            } else {
                plat::ctl_set(h, id, CtlProp::Current, I(e, 2) - 1);
            }
            break;
        }
        case kCtlSpin:
            plat::ctl_set_enabled(h, id, enabled);
            plat::ctl_set(h, id, CtlProp::Max, I(e, 2));
            plat::ctl_set(h, id, CtlProp::Min, I(e, 5));
            plat::ctl_set(h, id, CtlProp::Pos, I(e, 1));
            break;
        case kCtlSlider:
            plat::ctl_set_enabled(h, id, enabled);
            plat::ctl_set(h, id, CtlProp::Min, I(e, 5));
            plat::ctl_set(h, id, CtlProp::Max, I(e, 2));
            plat::ctl_set(h, id, CtlProp::Pos, I(e, 1));
            plat::ctl_set(h, id, CtlProp::Line, I(e, 3));
            plat::ctl_set(h, id, CtlProp::Page, I(e, 4));
            plat::ctl_set(h, id, CtlProp::Tick, I(e, 6));
            break;
        case kCtlProgressBar:
            plat::ctl_set_enabled(h, id, enabled);
            plat::ctl_set(h, id, CtlProp::Min, I(e, 3));
            plat::ctl_set(h, id, CtlProp::Max, I(e, 2));
            plat::ctl_set(h, id, CtlProp::Pos, I(e, 1));
            break;
        // C2 to C(count+1) are the tab labels. Existing tabs are retitled, missing ones are
        // inserted, and surplus tabs are removed from the end downward so the indices still to be
        // removed stay valid.
        case kCtlTab: {
            plat::ctl_set_enabled(h, id, enabled);
            int count = I(e, 1);
            int have = plat::ctl_get(h, id, CtlProp::Count);
            for (int k = 0; k < count; ++k) {
                std::string t = k + 2 <= e.char_count ? chars_get(C(e, k + 2)) : std::string();
                if (k < have)
                    plat::ctl_item_set_text(h, id, k, t);
                else
                    plat::ctl_item_insert(h, id, k, t);
            }
            for (int k = have - 1; k >= count; --k) plat::ctl_item_remove(h, id, k);
            // This one-shot request searches from the last tab down, so the highest-numbered tab
            // whose label equals C1 becomes I2.
            if (is_true(L(e, 2))) {
                L(e, 2) = kFalse;
                std::string want = chars_get(C(e, 1));
                for (int k = count; k >= 1; --k)
                    if (k + 1 <= e.char_count && chars_get(C(e, k + 1)) == want) {
                        I(e, 2) = k;
                        break;
                    }
            }
            // I2 is the 1-based wanted tab. When it differs from the control's current tab, the
            // old page is hidden before switching. The page for I2 is then shown whenever any tab
            // exists; an I2 below 1 shows nothing.
            int current = plat::ctl_get(h, id, CtlProp::Current) + 1;
            if (I(e, 2) >= 1 && I(e, 2) != current) {
                tab_hide_page(d, e, current);
                plat::ctl_set(h, id, CtlProp::Current, I(e, 2) - 1);
            }
            if (count >= 1) tab_show_page(d, e, I(e, 2));
            break;
        }
        case kCtlActiveX: plat::ctl_set_enabled(h, id, enabled); break;
    }
}

// Reads a control back into its row, the reverse of write_row, with the same skips for duplicate
// rows and missing controls.
void pull_row(DialogRecord& d, ControlEntry& e) {
    if (is_true(e.duplicate)) return;
    plat::DialogHandle h = handle_of(d);
    int id = ctl_id(e);
    if (!plat::ctl_exists(h, id)) return;
    auto pull_text = [&] {
        std::string t = plat::ctl_text(h, id);
        tb_reserve(e.text, t.size(), false);
        tb_set(e.text, t.data(), t.size());
    };
    int32_t enabled = logical(plat::ctl_enabled(h, id));
    switch (e.kind) {
        case kCtlStaticText:
        case kCtlGroupBox:
        case kCtlPushButton:
            pull_text();
            L(e, 1) = enabled;
            break;
        case kCtlCheckBox:
        case kCtlRadioButton:
            pull_text();
            L(e, 1) = enabled;
            L(e, 2) = logical(plat::ctl_check(h, id) != 0);
            break;
        case kCtlEdit: {
            pull_text();
            // I1 is the text's length as a C string, counted up to the first NUL.
            I(e, 1) = static_cast<int32_t>(std::strlen(tb_text(e.text)));
            I(e, 2) = plat::ctl_get(h, id, CtlProp::SelEnd);
            L(e, 1) = enabled;
            break;
        }
        case kCtlScrollBar:
            L(e, 1) = logical(plat::ctl_get(h, id, CtlProp::ArrowsOn) != 0);
            I(e, 5) = plat::ctl_get(h, id, CtlProp::Min);
            I(e, 2) = plat::ctl_get(h, id, CtlProp::Max);
            I(e, 1) = plat::ctl_get(h, id, CtlProp::Pos);
            I(e, 4) = plat::ctl_get(h, id, CtlProp::Page);
            break;
        // Selected indices are sorted ascending, and any at or beyond count are dropped. They are
        // stored 1-based from I2, and zeros then fill the slots through I(count+2). For example,
        // count 3 with selection {2, 0} gives I2 = 1, I3 = 3, I4 = 0, I5 = 0. C1 takes the stored
        // text of the lowest selected item.
        case kCtlListBox: {
            L(e, 1) = enabled;
            int count = I(e, 1);
            get_items(h, id, e, count);
            std::vector<int> sel = plat::ctl_selected(h, id);
            std::sort(sel.begin(), sel.end());
            int slot = 0;
            for (int item : sel) {
                if (slot >= count || slot + 2 > e.int_count) break;
                if (item >= count) continue;
                I(e, 2 + slot++) = item + 1;
            }
            for (int s = slot; s <= count && s + 2 <= e.int_count; ++s) I(e, 2 + s) = 0;
            if (!sel.empty() && sel[0] < count && sel[0] + 2 <= e.char_count)
                C(e, 1) = C(e, sel[0] + 2);
            else
                chars_blank(C(e, 1));
            break;
        }
        case kCtlComboBox: {
            L(e, 1) = enabled;
            int count = I(e, 1);
            get_items(h, id, e, count);
            // dispatch in run.cpp clears combo_text_from_edit only while the selection-change
            // callback runs. A pull made then reads the newly selected list item instead of the
            // edit field's text.
            if (is_true(d.combo_text_from_edit)) {
                chars_set(C(e, 1), plat::ctl_text(h, id));
            } else {
                int cur = plat::ctl_get(h, id, CtlProp::Current);
                if (count > 0 && cur >= 0 && cur < plat::ctl_get(h, id, CtlProp::Count))
                    chars_set(C(e, 1), plat::ctl_item_text(h, id, cur));
                else
                    chars_blank(C(e, 1));
            }
            break;
        }
        case kCtlDropDownList: {
            L(e, 1) = enabled;
            int count = I(e, 1);
            get_items(h, id, e, count);
            // No selection (-1) is stored as 0.
            int cur = plat::ctl_get(h, id, CtlProp::Current);
            I(e, 2) = cur + 1;
            if (cur >= 0 && cur < plat::ctl_get(h, id, CtlProp::Count))
                chars_set(C(e, 1), plat::ctl_item_text(h, id, cur));
            else
                chars_blank(C(e, 1));
            break;
        }
        case kCtlSpin:
            L(e, 1) = enabled;
            I(e, 1) = plat::ctl_get(h, id, CtlProp::Pos);
            I(e, 2) = low16(plat::ctl_get(h, id, CtlProp::Max));
            I(e, 5) = low16(plat::ctl_get(h, id, CtlProp::Min));
            break;
        case kCtlSlider:
            L(e, 1) = enabled;
            I(e, 1) = plat::ctl_get(h, id, CtlProp::Pos);
            I(e, 2) = plat::ctl_get(h, id, CtlProp::Max);
            I(e, 5) = plat::ctl_get(h, id, CtlProp::Min);
            I(e, 3) = plat::ctl_get(h, id, CtlProp::Line);
            I(e, 4) = plat::ctl_get(h, id, CtlProp::Page);
            break;
        case kCtlProgressBar:
        case kCtlActiveX: L(e, 1) = enabled; break;
        // When the control's tab count differs from I1, the row is resized to count+2 integer
        // values and count+1 character values, fitting labels C2 to C(count+1) and page ids I3 to
        // I(count+2). I2 is stored 1-based.
        case kCtlTab: {
            L(e, 1) = enabled;
            int count = plat::ctl_get(h, id, CtlProp::Count);
            if (count != I(e, 1)) {
                row_resize_ints(e, count + 2);
                row_resize_chars(e, count + 1);
                I(e, 1) = count;
            }
            for (int k = 0; k < count; ++k) chars_set(C(e, k + 2), plat::ctl_item_text(h, id, k));
            I(e, 2) = plat::ctl_get(h, id, CtlProp::Current) + 1;
            break;
        }
    }
}

// Reads every row back; it does nothing without a window or a table. In run.cpp it runs before a
// modeless dialog's destroyed callback and before DLGEXIT ends a modal dialog.
void pull_all(DialogRecord& d) {
    if (!d.window || !d.table) return;
    for (int r = 0; r < d.control_count; ++r) pull_row(d, d.table[r]);
}

namespace {

// The pushing flag stays set for the whole pass, so notifications raised by these writes are
// dropped by the Procedure's handlers, dispatch and scroll. A forced push writes every row.
// Otherwise nothing is written unless the record's changed flag is set, and then only rows marked
// pending. Both flags are cleared as the rows are written.
void push_here(DialogRecord& d, bool forced) {
    if (!d.window || !d.table) return;
    d.pushing = kTrue;
    if (forced || is_true(d.changed)) {
        d.changed = kFalse;
        for (int r = 0; r < d.control_count; ++r) {
            ControlEntry& e = d.table[r];
            if (forced || is_true(e.pending)) {
                write_row(d, e);
                e.pending = kFalse;
            }
        }
    }
    d.pushing = kFalse;
}

}  // namespace

// Routes the push to the message thread. The forced form is used once, during initialisation, to
// write the whole table.
void push(DialogRecord& d, bool forced) {
    on_dialog_thread(d, [&] { push_here(d, forced); });
}

}  // namespace rv::dlg
