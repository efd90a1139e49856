// Loading a dialog template into a DialogRecord's control table, and its
// release.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/dialog/resources.h"
#include "runtime/dialog/template.h"
#include "runtime/platform/platform.h"

namespace rv::dlg {

// A text buffer is one heap block: a 4-byte capacity in host byte order, then NUL-terminated text.
// The capacity counts the whole block, header included, and a null buffer has capacity 0.
size_t tb_capacity(const char* buf) {
    if (!buf) return 0;
    uint32_t cap;
    std::memcpy(&cap, buf, 4);
    return cap;
}

const char* tb_text(const char* buf) { return buf ? buf + 4 : ""; }

void tb_reserve(char*& buf, size_t len, bool keep) {
    size_t cap = tb_capacity(buf);
    // Room for len characters needs 4 header bytes, the characters and a NUL, so len + 5 bytes.
    if (len + 5 <= cap) return;
    // The buffer grows by at least 32 bytes; for example, capacity 40 and len 50 give max(55, 72)
    // = 72.
    size_t want = std::max(len + 5, cap + 32);
    // calloc zero-fills the block, so when keep is false the new text is empty.
    char* nb = static_cast<char*>(std::calloc(want, 1));
    if (!nb) std::abort();
    uint32_t c32 = static_cast<uint32_t>(want);
    std::memcpy(nb, &c32, 4);
    // Only the old text up to its NUL is copied; it fits because the new capacity exceeds the old
    // one.
    if (keep && buf) std::memcpy(nb + 4, buf + 4, std::strlen(buf + 4) + 1);
    std::free(buf);
    buf = nb;
}

void tb_set(char*& buf, const char* text, size_t len) {
    tb_reserve(buf, len, false);
    // Exactly len bytes are copied and a NUL is added, so the text need not be terminated; a NUL
    // inside it would cut what tb_text returns.
    std::memcpy(buf + 4, text, len);
    buf[4 + len] = 0;
}

void tb_free(char*& buf) {
    std::free(buf);
    buf = nullptr;
}

void chars_set(DlgChars& f, const char* text, size_t len) {
    // Character fields have a fixed width and no terminator: longer text is cut at the field size
    // and shorter text is padded with blanks.
    if (len > sizeof f.c) len = sizeof f.c;
    std::memset(f.c, ' ', sizeof f.c);
    if (len) std::memcpy(f.c, text, len);
}
void chars_set(DlgChars& f, const std::string& s) { chars_set(f, s.data(), s.size()); }
void chars_blank(DlgChars& f) { std::memset(f.c, ' ', sizeof f.c); }

std::string trim_right(const char* text, size_t len) {
    while (len > 0 && text[len - 1] == ' ') --len;
    return std::string(text, len);
}
std::string chars_get(const DlgChars& f) { return trim_right(f.c, sizeof f.c); }

namespace {

template <class T>
void resize_array(T*& arr, int32_t& count, int n) {
    if (n < 0) n = 0;
    T* na = n ? static_cast<T*>(std::calloc(static_cast<size_t>(n), sizeof(T))) : nullptr;
    if (n && !na) std::abort();
    int keep = std::min<int>(count, n);
    if (keep > 0) std::memcpy(na, arr, sizeof(T) * static_cast<size_t>(keep));
    std::free(arr);
    arr = na;
    count = n;
}

}  // namespace

void row_resize_ints(ControlEntry& e, int count) { resize_array(e.ints, e.int_count, count); }
void row_resize_chars(ControlEntry& e, int count) {
    int old = e.char_count;
    resize_array(e.chars, e.char_count, count);
    // New fields are filled with blanks rather than zero bytes, because chars_get trims only
    // blanks.
    for (int k = old; k < count; ++k) chars_blank(e.chars[k]);
}
void row_resize_callbacks(ControlEntry& e, int count) {
    int old = e.callback_count;
    resize_array(e.callbacks, e.callback_count, count);
    // Every new slot gets cb_nothing, so each slot holds a routine that can be called.
    for (int k = old; k < count; ++k) e.callbacks[k] = cb_nothing;
}

void cb_nothing(DialogRecord&, const int32_t&, const int32_t&) {}

// This is the default routine of push buttons: pressing one ends the dialog with the button's id
// as its return value.
void cb_close_with_id(DialogRecord& dlg, const int32_t& id, const int32_t&) {
    dlg_set_return(dlg, id);
    DLGEXIT(dlg);
}

namespace {

// Compares ASCII case-insensitively; names of different lengths never match.
bool same_class(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The predefined class of an item by ordinal or by name; -1 for others.
int predefined(const plat::DlgItemSpec& it) {
    // An ordinal given in the template wins. Otherwise the name is matched after its trailing
    // blanks are removed.
    if (it.class_ordinal >= 0) return it.class_ordinal;
    static const struct {
        const char* name;
        int ordinal;
    } names[] = {{"Button", plat::kClassButton},       {"Edit", plat::kClassEdit},
                 {"Static", plat::kClassStatic},       {"ListBox", plat::kClassListBox},
                 {"ScrollBar", plat::kClassScrollBar}, {"ComboBox", plat::kClassComboBox}};
    std::string name = trim_right(it.class_name.data(), it.class_name.size());
    for (auto& n : names)
        if (same_class(name, n.name)) return n.ordinal;
    return -1;
}

void invalid_style(const char* style, int32_t id) {
    char idtext[32];
    // The id is left-justified in a 20-character blank-padded field; for example, 7 becomes "7"
    // followed by 19 blanks.
    std::snprintf(idtext, sizeof idtext, "%-20d", id);
    dlg_error(kDlgErrInvalidStyle, style, idtext);
}

// The kind of an item, after checking its style; 0 when it gets no row.
int classify(const plat::DlgItemSpec& it) {
    int cls = predefined(it);
    uint32_t s = it.style;
    switch (cls) {
        case plat::kClassButton:
            // The low four style bits choose the button kind. Values 0 and 1 make a push button, 3
            // a check box, 4, 5, 6 and 9 a radio button, and 7 a group box. Every other value is
            // reported, and the item gets no row if dlg_error returns.
            switch (s & 0xF) {
                case 0:
                case 1: return kCtlPushButton;
                case 3: return kCtlCheckBox;
                case 4:
                case 5:
                case 6:
                case 9: return kCtlRadioButton;
                case 7: return kCtlGroupBox;
                case 8: invalid_style("BS_USERBUTTON", it.id); return 0;
                case 11: invalid_style("BS_OWNERDRAW", it.id); return 0;
                default: invalid_style("<unknown>", it.id); return 0;
            }
        case plat::kClassEdit: return kCtlEdit;
        case plat::kClassStatic: return kCtlStaticText;
        case plat::kClassListBox:
            // Owner-drawn list and combo styles are reported, but the item still gets its row.
            if (s & 0x10) invalid_style("LBS_OWNERDRAWFIXED", it.id);
            if (s & 0x20) invalid_style("LBS_OWNERDRAWVARIABLE", it.id);
            return kCtlListBox;
        case plat::kClassScrollBar: return kCtlScrollBar;
        case plat::kClassComboBox:
            if (s & 0x10) invalid_style("CBS_OWNERDRAWFIXED", it.id);
            if (s & 0x20) invalid_style("CBS_OWNERDRAWVARIABLE", it.id);
            // When the low two style bits are both set the item is a drop-down list; any other
            // value makes a combo box.
            return (s & 3) == 3 ? kCtlDropDownList : kCtlComboBox;
        default: break;
    }
    // Items of other classes given by ordinal get no row. Given by name, only the listed
    // common-control classes and names starting with '{' are recognised.
    if (it.class_ordinal >= 0) return 0;
    std::string name = trim_right(it.class_name.data(), it.class_name.size());
    if (same_class(name, "msctls_updown32")) return kCtlSpin;
    if (same_class(name, "msctls_trackbar32")) return kCtlSlider;
    if (same_class(name, "msctls_progress32")) return kCtlProgressBar;
    if (same_class(name, "SysTabControl32")) return kCtlTab;
    if (!name.empty() && name[0] == '{') return kCtlActiveX;
    return 0;
}

// Sets the row's sizes by kind: its integers, its logicals, its character fields, its callback
// slots, and whether the template title becomes its text. Logical 1 always exists and holds
// whether the item is enabled.
void fill_row(ControlEntry& e, int kind, const plat::DlgItemSpec& it) {
    e.kind = kind;
    e.id = it.id;
    e.pending = kTrue;
    auto ints = [&](std::initializer_list<int32_t> v) {
        row_resize_ints(e, static_cast<int>(v.size()));
        int k = 0;
        for (int32_t x : v) e.ints[k++] = x;
    };
    // An item counts as enabled unless style bit 0x08000000 is set.
    bool enabled = (it.style & 0x08000000) == 0;
    int logicals = 1;
    int chars = 0;
    int callbacks = 0;
    bool text = false;
    switch (kind) {
        case kCtlStaticText:
        case kCtlGroupBox: text = true; break;
        case kCtlPushButton:
            text = true;
            callbacks = 1;
            break;
        case kCtlCheckBox:
            logicals = 2;
            callbacks = 1;
            text = true;
            break;
        case kCtlRadioButton:
            ints({0, 0});
            logicals = 2;
            callbacks = 1;
            text = true;
            break;
        case kCtlEdit:
            ints({0, 0});
            callbacks = 4;
            text = true;
            break;
        case kCtlScrollBar:
            ints({0, 100, 1, 10, 1});
            callbacks = 1;
            break;
        case kCtlListBox:
            ints({0, 0});
            chars = 1;
            callbacks = 2;
            break;
        case kCtlComboBox:
            ints({0});
            chars = 1;
            callbacks = 6;
            break;
        case kCtlDropDownList:
            ints({0, 0});
            logicals = 2;
            chars = 1;
            callbacks = 2;
            break;
        case kCtlSpin:
            ints({0, 100, 1, 1, 0});
            callbacks = 1;
            break;
        case kCtlSlider:
            ints({0, 100, 1, 10, 0, 1});
            callbacks = 1;
            break;
        case kCtlProgressBar: ints({0, 100, 0}); break;
        case kCtlTab:
            ints({0, 0});
            logicals = 2;
            chars = 1;
            callbacks = 2;
            break;
        case kCtlActiveX: ints({0}); break;
    }
    e.logical_count = 0;
    e.logicals = nullptr;
    row_resize_ints(e, e.int_count);  // keeps values; no-op for sizing
    resize_array(e.logicals, e.logical_count, logicals);
    L(e, 1) = logical(enabled);
    if (kind == kCtlCheckBox) L(e, 2) = kTrue;
    row_resize_chars(e, chars);
    if (kind == kCtlActiveX) {
        // An ActiveX row's single slot holds a zeroed EventBinding carrying only the control id,
        // until DLGSETCTRLEVENTHANDLER fills it. free_row releases it.
        auto* binding = static_cast<EventBinding*>(std::calloc(1, sizeof(EventBinding)));
        if (!binding) std::abort();
        binding->control_id = it.id;
        resize_array(e.callbacks, e.callback_count, 1);
        e.callbacks[0] = reinterpret_cast<DlgCallback>(binding);
    } else {
        row_resize_callbacks(e, callbacks);
        // Push buttons close the dialog by default; every other kind starts with cb_nothing.
        if (kind == kCtlPushButton) e.callbacks[0] = cb_close_with_id;
    }
    if (text) {
        std::string t = trim_right(it.title.data(), it.title.size());
        tb_set(e.text, t.data(), t.size());
    }
}

void free_row(ControlEntry& e) {
    std::free(e.ints);
    std::free(e.logicals);
    std::free(e.chars);
    // For ActiveX rows the first slot is the EventBinding block, so it is freed before the slot
    // array that holds it.
    if (e.kind == kCtlActiveX && e.callback_count > 0) std::free(reinterpret_cast<void*>(e.callbacks[0]));
    std::free(e.callbacks);
    tb_free(e.text);
    e.ints = nullptr;
    e.logicals = nullptr;
    e.chars = nullptr;
    e.callbacks = nullptr;
    e.int_count = e.logical_count = e.char_count = e.callback_count = 0;
}

}  // namespace

// Allocates one zeroed row per template item plus the dialog's own entry at the end, with the
// module kept as that entry's id. Items that get a row are packed from the front, so control_count
// can be smaller than the item count, and the unused rows before the own entry stay zeroed.
bool build_table(DialogRecord& dlg, const plat::DlgSpec& spec, intptr_t module) {
    int items = static_cast<int>(spec.items.size());
    dlg.table_size = items + 1;
    dlg.table = static_cast<ControlEntry*>(std::calloc(static_cast<size_t>(items + 1), sizeof(ControlEntry)));
    if (!dlg.table) std::abort();
    ControlEntry& own = own_entry(dlg);
    own.kind = kCtlDialog;
    own.id = module;
    own.pending = kFalse;
    row_resize_callbacks(own, 1);

    dlg.control_count = 0;
    bool group_open = false;
    int group_first = 0;
    int32_t group_end_id = 0;
    for (int k = 0; k < items; ++k) {
        const plat::DlgItemSpec& it = spec.items[static_cast<size_t>(k)];
        // This is the slot the item takes if it gets a row. An id already used by an earlier row
        // marks both that row and this one as duplicates.
        ControlEntry& next = dlg.table[dlg.control_count];
        next.duplicate = kFalse;
        for (int r = 0; r < dlg.control_count; ++r)
            if (dlg.table[r].id == it.id) {
                dlg.table[r].duplicate = kTrue;
                next.duplicate = kTrue;
            }
        int kind = classify(it);
        // An item without a row leaves the slot free for the next item.
        if (kind == 0) continue;
        ++dlg.control_count;
        int row = dlg.control_count;  // numbered from 1
        fill_row(next, kind, it);
        if (kind == kCtlRadioButton) {
            // The first radio button of a group starts selected (logical 2 true). The scan ahead
            // runs until the next item with style bit 0x00020000, and the last button of style 9
            // before it sets where the group ends. If there is none, the group ends at this
            // button.
            if (!group_open) {
                group_open = true;
                group_first = row;
                L(next, 2) = kTrue;
                group_end_id = it.id;
                for (int j = k + 1; j < items; ++j) {
                    const plat::DlgItemSpec& ahead = spec.items[static_cast<size_t>(j)];
                    if (ahead.style & 0x00020000) break;
                    if (predefined(ahead) == plat::kClassButton && (ahead.style & 0xF) == 9) group_end_id = ahead.id;
                }
            } else {
                L(next, 2) = kFalse;
            }
        }
        // On reaching the closing id, each radio row from the group's first row up to this one
        // gets the first and last row numbers; rows of other kinds in between are left alone. For
        // example, radios in rows 3, 4 and 5 all get I1 = 3 and I2 = 5.
        if (group_open && it.id == group_end_id) {
            for (int r = group_first; r <= row; ++r) {
                ControlEntry& e = dlg.table[r - 1];
                if (e.kind != kCtlRadioButton) continue;
                I(e, 1) = group_first;
                I(e, 2) = row;
            }
            group_open = false;
        }
    }
    bool found = false;
    // The own entry's pending flag is set when MVR_DLG_ACTIVEX holds a non-empty value or any row
    // is an ActiveX control.
    std::string ax = plat::env_value("MVR_DLG_ACTIVEX", &found);
    bool has_activex = found && !ax.empty();
    for (int r = 0; r < dlg.control_count; ++r)
        if (dlg.table[r].kind == kCtlActiveX) has_activex = true;
    own.pending = logical(has_activex);
    return true;
}

// Only the own entry's callbacks and text are freed, since it has no other arrays. A second call
// returns at once because the table is null by then.
void release_table(DialogRecord& dlg) {
    if (!dlg.table) return;
    for (int r = 0; r < dlg.control_count; ++r) free_row(dlg.table[r]);
    ControlEntry& own = own_entry(dlg);
    std::free(own.callbacks);
    own.callbacks = nullptr;
    own.callback_count = 0;
    tb_free(own.text);
    std::free(dlg.table);
    dlg.table = nullptr;
    dlg.table_size = 0;
}

}  // namespace rv::dlg

using namespace rv::dlg;

int32_t dlg_init(const int32_t& id, DialogRecord& dlg) {
    // Looks the dialog up among the program's own resource images.
    intptr_t module = rv::res::kOwnModule;
    return dlg_init_with_module(id, module, dlg);
}

int32_t dlg_init_with_module(const int32_t& id, const intptr_t& module, DialogRecord& dlg) {
    // The fields are reset before the lookup, so a failed lookup leaves a record with no table and
    // no rows. The result is kFalse on failure and kTrue otherwise; build_table's result is not
    // checked.
    dlg.dialog_id = id;
    dlg.window = 0;
    dlg.return_value = 1;
    dlg.changed = kTrue;
    dlg.pushing = kFalse;
    dlg.combo_text_from_edit = kTrue;
    dlg.dialog_callback = cb_nothing;
    dlg.control_count = 0;
    dlg.table = nullptr;
    dlg.table_size = 0;
    rv::res::Entry e;
    // Language 0 is asked for, so find takes an exact match on 0 first, else the first entry of
    // any language.
    if (!rv::res::find(module, rv::res::kTypeDialog, id, 0, &e)) return kFalse;
    rv::plat::DlgSpec spec;
    if (!decode_template(e.data, e.size, spec)) return kFalse;
    build_table(dlg, spec, module);
    return kTrue;
}

int32_t dlg_uninit(DialogRecord& dlg) {
    // A dialog still on the screen would go on using the table: it is closed
    // first.
    on_dialog_thread(dlg, [&] {
        if (dlg.window) DLGEXIT(dlg);
    });
    release_table(dlg);
    return 0;
}
