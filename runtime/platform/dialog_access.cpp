// Dialog controls read and written by id: texts, check marks, integer
// properties, item lists, tab pages, handles and classic messages.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <algorithm>
#include <cstring>

#include "runtime/platform/dialog_parts.h"

namespace rv::plat {

using namespace dlgwin;

bool ctl_exists(DialogHandle d, int id) { return ctl(d, id) != nullptr; }

// Edit and combo-box text is read back from the widget, since the user may have changed it.
// Buttons, group boxes, labels and any other widget return raw_text instead, the text last set,
// which keeps its & marks even where the label shows them stripped. A missing control gives an
// empty string.
std::string ctl_text(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    QWidget* w = c->w;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return ls(e->text());
    // The widget holds LF breaks, so they are turned back into CRLF here, the inverse of the
    // crlf_to_lf used when the text is set.
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ls(lf_to_crlf(e->toPlainText()));
    if (auto* cb = qobject_cast<QComboBox*>(w)) return ls(cb->currentText());
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w))
        return ls(c->raw_text);
    return ls(c->raw_text);
}

// raw_text is stored first, so ctl_text returns the new text for buttons and labels even when the
// widget shows it changed. Edits are rewritten only when their text differs, which keeps the
// cursor and selection when the same text is set again.
void ctl_set_text(DialogHandle d, int id, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    QString t = qs(text);
    QWidget* w = c->w;
    c->raw_text = t;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != t) e->setText(t);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        // The comparison is made against the LF form because that is what the widget holds:
        // setting "a\r\nb" on a widget holding "a\nb" leaves it untouched.
        if (e->toPlainText() != crlf_to_lf(t)) e->setPlainText(crlf_to_lf(t));
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // An editable combo box shows any text in its edit field. A non-editable one can only
        // select a matching item, and findText gives -1 when none matches, which leaves no item
        // selected.
        if (cb->isEditable())
            cb->setEditText(t);
        else
            cb->setCurrentIndex(cb->findText(t));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        // Only a frameless label shows text; framed statics keep the new text in raw_text alone.
        // With style bit 0x80 set the & marks show as written; without it they are stripped, so
        // "&Name" shows as "Name".
        if (l->frameShape() == QFrame::NoFrame) l->setText(c->style & 0x80 ? t : without_marks(t));
    }
}

bool ctl_enabled(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    return c && c->w->isEnabled();
}
void ctl_set_enabled(DialogHandle d, int id, bool enabled) {
    if (Control* c = ctl(d, id)) c->w->setEnabled(enabled);
}

// The result is 1 for checked and 0 for unchecked, for any non-button widget, or for a missing
// control. A value of 2 is possible only for a check box that is partially checked.
int ctl_check(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    if (auto* cb = qobject_cast<QCheckBox*>(c->w.data()))
        return cb->checkState() == Qt::Checked ? 1 : cb->checkState() == Qt::PartiallyChecked ? 2 : 0;
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) return b->isChecked() ? 1 : 0;
    return 0;
}

// For a check box, state 1 checks it and state 2 gives a partial check only when it is tristate;
// any other value unchecks it. Any other checkable button is checked by any non-zero state.
void ctl_set_check(DialogHandle d, int id, int state) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* cb = qobject_cast<QCheckBox*>(c->w.data())) {
        cb->setCheckState(state == 1                       ? Qt::Checked
                          : state == 2 && cb->isTristate() ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(c->w.data());
    if (!b || !b->isCheckable()) return;
    // A button of an exclusive group can only be unchecked outside it.
    QButtonGroup* g = b->group();
    // The group is non-exclusive only while this one button is unchecked, then it is made
    // exclusive again. A button that is already unchecked takes the else branch and stays
    // unchanged.
    if (g && state == 0 && b->isChecked()) {
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
    } else {
        b->setChecked(state != 0);
    }
}

// A property the widget does not have reads as 0, except Current, which reads as -1. A missing
// control reads as 0 for every property.
int ctl_get(DialogHandle d, int id, CtlProp p) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    QWidget* w = c->w;
    switch (p) {
        case CtlProp::SelStart:
        case CtlProp::SelEnd:
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                // With no selection, SelStart and SelEnd both give the cursor position, so the
                // caller sees an empty range at the caret.
                if (!e->hasSelectedText()) return e->cursorPosition();
                return p == CtlProp::SelStart ? e->selectionStart() : e->selectionEnd();
            }
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                QTextCursor cur = e->textCursor();
                // For example, position 4 in "ab\ncd" (just before d) lies in block 1, so 5 is
                // reported: the offset of d in "ab\r\ncd".
                int pos = p == CtlProp::SelStart ? cur.selectionStart() : cur.selectionEnd();
                // Each line break counts two characters in the window text.
                return pos + cur.document()->findBlock(pos).blockNumber();
            }
            return 0;
        case CtlProp::Min:
            // Scroll bars report the range kept in sb_min, sb_max and sb_page, not the widget's
            // own range, because sb_apply shrinks the widget's maximum by the page size.
            if (c->cls == Cls::ScrollBar) return c->sb_min;
            // UpDown keeps its own lower and upper fields, which are read as stored.
            if (auto* s = dynamic_cast<UpDown*>(w)) return s->lower;
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->minimum();
            if (auto* s = qobject_cast<QProgressBar*>(w)) return s->minimum();
            return 0;
        case CtlProp::Max:
            if (c->cls == Cls::ScrollBar) return c->sb_max;
            if (auto* s = dynamic_cast<UpDown*>(w)) return s->upper;
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->maximum();
            if (auto* s = qobject_cast<QProgressBar*>(w)) return s->maximum();
            return 0;
        case CtlProp::Page:
            if (c->cls == Cls::ScrollBar) return c->sb_page;
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->pageStep();
            return 0;
        case CtlProp::Line:
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->singleStep();
            return 0;
        case CtlProp::Tick:
            if (auto* s = qobject_cast<QSlider*>(w)) return s->tickInterval();
            return 0;
        case CtlProp::Pos:
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) return s->value();
            if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
            if (auto* s = qobject_cast<QProgressBar*>(w)) return s->value();
            return 0;
        case CtlProp::Count:
            if (auto* l = qobject_cast<QListWidget*>(w)) return l->count();
            if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->count();
            // The static_cast relies on build_control creating a TabControl for every control
            // classified as Tab.
            if (c->cls == Cls::Tab) return static_cast<TabControl*>(w)->bar->count();
            return 0;
        case CtlProp::Current:
            // In single-selection mode the current row can stay set with nothing selected, so the
            // selected row is reported, or -1 when there is none. Lists that allow several
            // selections report the focus row.
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                auto sel = l->selectedItems();
                if (l->selectionMode() == QAbstractItemView::SingleSelection)
                    return sel.isEmpty() ? -1 : l->row(sel.first());
                return l->currentRow();
            }
            if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentIndex();
            // reported is refreshed from the bar's current index by every item change and by
            // ctl_set, so it follows the bar.
            if (c->cls == Cls::Tab) return static_cast<TabControl*>(w)->reported;
            return -1;
        case CtlProp::Multiple:
            if (auto* l = qobject_cast<QListWidget*>(w))
                return l->selectionMode() != QAbstractItemView::SingleSelection;
            return 0;
        // ArrowsOn reads and writes the enabled state of any kind of widget.
        case CtlProp::ArrowsOn: return w->isEnabled() ? 1 : 0;
    }
    return 0;
}

// Properties a widget does not have are ignored, and so are Count and Multiple, which are
// read-only.
void ctl_set(DialogHandle d, int id, CtlProp p, int v) {
    Control* c = ctl(d, id);
    if (!c) return;
    QWidget* w = c->w;
    switch (p) {
        case CtlProp::SelStart:
        case CtlProp::SelEnd:
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                // A line edit only moves its cursor, so setting SelStart or SelEnd drops any
                // selection. The value is clamped to 0 through the text length.
                e->setCursorPosition(std::clamp(v, 0, static_cast<int>(e->text().size())));
            } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                QTextCursor cur = e->textCursor();
                // Count the window text's two-character line breaks as one.
                QString text = lf_to_crlf(e->toPlainText());
                // This is the inverse of the read in ctl_get. For v = 5 on "ab\ncd", the CRLF text
                // is "ab\r\ncd" with one break before offset 5, so the cursor goes to 4, just
                // before d.
                int pos = std::clamp(v, 0, static_cast<int>(text.size()));
                int breaks = static_cast<int>(text.left(pos).count(QStringLiteral("\r\n")));
                cur.setPosition(std::clamp(pos - breaks, 0, static_cast<int>(e->toPlainText().size())));
                e->setTextCursor(cur);
            }
            break;
        case CtlProp::Min:
            // Scroll-bar bounds are stored on the Control and applied together by sb_apply, so
            // min, max and page can be set in any order.
            if (c->cls == Cls::ScrollBar) {
                c->sb_min = v;
                sb_apply(*c);
            } else if (auto* s = dynamic_cast<UpDown*>(w)) {
                s->lower = v;
                s->apply_range();
            } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
                // The slider's signals are blocked while its range changes, so a value clamped
                // into the new range sends no change notification.
                QSignalBlocker b(s);
                s->setMinimum(v);
            } else if (auto* s = qobject_cast<QProgressBar*>(w)) {
                s->setMinimum(v);
            }
            break;
        case CtlProp::Max:
            if (c->cls == Cls::ScrollBar) {
                c->sb_max = v;
                sb_apply(*c);
            } else if (auto* s = dynamic_cast<UpDown*>(w)) {
                s->upper = v;
                s->apply_range();
            } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
                QSignalBlocker b(s);
                s->setMaximum(v);
            } else if (auto* s = qobject_cast<QProgressBar*>(w)) {
                s->setMaximum(v);
            }
            break;
        case CtlProp::Page:
            if (c->cls == Cls::ScrollBar) {
                c->sb_page = v;
                sb_apply(*c);
            } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
                s->setPageStep(v);
            }
            break;
        case CtlProp::Line:
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) s->setSingleStep(v);
            break;
        case CtlProp::Tick:
            if (auto* s = qobject_cast<QSlider*>(w)) s->setTickInterval(v);
            break;
        case CtlProp::Pos:
            if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
                s->setValue(v);
                // setValue clamps to the range, so the slider position is set to the value as
                // stored rather than to v.
                s->setSliderPosition(s->value());
            } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
                s->setValue(v);
            } else if (auto* s = qobject_cast<QProgressBar*>(w)) {
                // The value is clamped, so a value past either end pins the bar at that end: 150
                // on a 0..100 bar shows 100.
                s->setValue(std::clamp(v, s->minimum(), s->maximum()));
            }
            break;
        case CtlProp::Current:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                // An index out of range clears both the selection and the current row, so Current
                // then reads -1 in single-selection mode.
                if (v < 0 || v >= l->count()) {
                    l->clearSelection();
                    l->setCurrentRow(-1);
                } else {
                    l->setCurrentRow(v);
                }
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                // An index out of range becomes -1, which leaves no item selected.
                cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : -1);
            } else if (c->cls == Cls::Tab) {
                auto* tc = static_cast<TabControl*>(w);
                // An index out of range keeps the current page, but reported is refreshed from the
                // bar either way.
                if (v >= 0 && v < tc->bar->count()) tc->bar->setCurrentIndex(v);
                tc->reported = tc->bar->currentIndex();
            }
            break;
        case CtlProp::ArrowsOn: w->setEnabled(v != 0); break;
        case CtlProp::Count:
        case CtlProp::Multiple: break;
    }
}

void ctl_items_clear(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) l->clear();
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        // The edit text of an editable combo box is saved before clear() and put back afterwards,
        // so the field keeps what was typed while the list empties.
        QString edit = cb->isEditable() ? cb->currentText() : QString();
        cb->clear();
        if (cb->isEditable()) cb->setEditText(edit);
    }
    if (c->cls == Cls::Tab) {
        auto* tc = static_cast<TabControl*>(c->w.data());
        while (tc->bar->count()) tc->bar->removeTab(tc->bar->count() - 1);
        // Tabs are removed from the end one at a time, and reported becomes the bar's index, -1
        // once the bar is empty.
        tc->reported = tc->bar->currentIndex();
    }
}

void ctl_item_insert(DialogHandle d, int id, int index, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) l->insertItem(index, qs(text));
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        QString edit = cb->currentText();
        // keep is true when the edit text matches no current item. Inserting can make the new item
        // current, so the selection is then reset to -1 and the typed text restored.
        bool keep = cb->isEditable() && cb->currentIndex() < 0;
        cb->insertItem(index, qs(text));
        if (keep) {
            cb->setCurrentIndex(-1);
            cb->setEditText(edit);
        }
    }
    if (c->cls == Cls::Tab) {
        auto* tc = static_cast<TabControl*>(c->w.data());
        tc->bar->insertTab(index, qs(text));
        // reported follows the bar here too, since inserting the first tab makes it current.
        tc->reported = tc->bar->currentIndex();
    }
}

// The item is appended by inserting it at the current count, which is 0 for a widget without
// items.
void ctl_item_add(DialogHandle d, int id, const std::string& text) {
    ctl_item_insert(d, id, ctl_get(d, id, CtlProp::Count), text);
}

void ctl_item_remove(DialogHandle d, int id, int index) {
    Control* c = ctl(d, id);
    if (!c) return;
    // takeItem detaches the item and hands ownership to the caller, so it is deleted here; for an
    // index out of range it yields null, and deleting null does nothing.
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) delete l->takeItem(index);
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) cb->removeItem(index);
    if (c->cls == Cls::Tab) {
        auto* tc = static_cast<TabControl*>(c->w.data());
        tc->bar->removeTab(index);
        tc->reported = tc->bar->currentIndex();
    }
}

std::string ctl_item_text(DialogHandle d, int id, int index) {
    Control* c = ctl(d, id);
    if (!c) return {};
    if (auto* l = qobject_cast<QListWidget*>(c->w.data()))
        return index >= 0 && index < l->count() ? ls(l->item(index)->text()) : std::string();
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) return ls(cb->itemText(index));
    if (c->cls == Cls::Tab) return ls(static_cast<TabControl*>(c->w.data())->bar->tabText(index));
    return {};
}

void ctl_item_set_text(DialogHandle d, int id, int index, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) {
        if (index >= 0 && index < l->count()) l->item(index)->setText(qs(text));
    } else if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        cb->setItemText(index, qs(text));
    } else if (c->cls == Cls::Tab) {
        static_cast<TabControl*>(c->w.data())->bar->setTabText(index, qs(text));
    }
}

// The indices of the selected rows come back in ascending order. Only list boxes give any; every
// other control gives an empty vector.
std::vector<int> ctl_selected(DialogHandle d, int id) {
    std::vector<int> out;
    Control* c = ctl(d, id);
    if (!c) return out;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) out.push_back(i);
    }
    return out;
}

void ctl_select(DialogHandle d, int id, int index, bool selected) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data()))
        if (index >= 0 && index < l->count()) l->item(index)->setSelected(selected);
}

// The pages are the dialogs in this dialog's pages list whose host_tab equals id; entries that no
// longer pass valid are skipped.
std::vector<DialogHandle> ctl_tab_pages(DialogHandle d, int id) {
    std::vector<DialogHandle> out;
    DialogObject* o = valid(d);
    if (!o) return out;
    for (DialogHandle p : o->pages)
        if (valid(p) && p->host_tab == id) out.push_back(p);
    return out;
}

// A page is placed over the tab control's display area each time it is shown from hidden; a page
// that is already visible keeps its geometry.
void ctl_tab_show_page(DialogHandle d, int id, DialogHandle page) {
    Control* c = ctl(d, id);
    if (!c || c->cls != Cls::Tab || !valid(page) || !page->win) return;
    if (page->win->isVisible()) return;
    page->win->setGeometry(static_cast<TabControl*>(c->w.data())->display_area());
    page->win->show();
}

void ctl_tab_hide_page(DialogHandle page) {
    if (valid(page) && page->win && page->win->isVisible()) page->win->hide();
}

// The handle is the widget's address as an integer, or 0 for a missing control; ctl_resolve maps
// it back.
intptr_t ctl_handle(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    return c ? reinterpret_cast<intptr_t>(c->w.data()) : 0;
}

// Every control of every registered dialog is searched in turn, and the first widget whose address
// equals handle gives the dialog and id. A zero handle never matches.
bool ctl_resolve(intptr_t handle, DialogHandle* d, int* id) {
    if (!handle) return false;
    for (DialogObject* o : registry())
        for (auto& c : o->controls)
            if (c.w && reinterpret_cast<intptr_t>(c.w.data()) == handle) {
                *d = o;
                *id = c.id;
                return true;
            }
    return false;
}

// Unknown messages and missing controls return 0.
intptr_t ctl_message(DialogHandle d, int id, uint32_t msg, uintptr_t p1, intptr_t p2) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    switch (msg) {
        case 0x000C:  // set text
            ctl_set_text(d, id, p2 ? reinterpret_cast<const char*>(p2) : "");
            return 1;
        case 0x000D: {  // get text into a buffer of p1 bytes
            std::string t = ctl_text(d, id);
            // With no buffer or a size of 0, nothing is written. Otherwise at most p1 - 1 bytes
            // are copied, followed by a terminator: "Hello" into p1 = 4 copies "Hel" and returns
            // 3.
            if (p1 == 0 || !p2) return 0;
            size_t n = std::min(t.size(), static_cast<size_t>(p1) - 1);
            std::memcpy(reinterpret_cast<char*>(p2), t.data(), n);
            reinterpret_cast<char*>(p2)[n] = 0;
            return static_cast<intptr_t>(n);
        }
        // The length is in bytes of the converted text, without a terminator.
        case 0x000E: return static_cast<intptr_t>(ctl_text(d, id).size());
        case 0x00F0: return ctl_check(d, id);  // check state
        case 0x00F1: ctl_set_check(d, id, static_cast<int>(p1)); return 0;
        case 0x00F5:  // click
            // click() behaves like a press: a checkable button toggles and the button's click
            // signals are emitted.
            if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) b->click();
            return 0;
        case 0x0143:  // add string (combo box)
        case 0x0180:  // add string (list box)
            ctl_item_add(d, id, p2 ? reinterpret_cast<const char*>(p2) : "");
            // The index of the new item is returned, for example 2 after a third item is added.
            return ctl_get(d, id, CtlProp::Count) - 1;
        case 0x0146:
        case 0x018B:
        // These three codes all ask for the item count.
        case 0x1304: return ctl_get(d, id, CtlProp::Count);
        case 0x0147:
        case 0x0188:
        // These three codes all read the current index.
        case 0x130B: return ctl_get(d, id, CtlProp::Current);
        case 0x014E:
        case 0x0186:
        // The index is set and then read back, so a value out of range returns -1 for a combo box,
        // and for a single-selection list.
        case 0x130C: ctl_set(d, id, CtlProp::Current, static_cast<int>(p1)); return ctl_get(d, id, CtlProp::Current);
    }
    return 0;
}

}  // namespace rv::plat
