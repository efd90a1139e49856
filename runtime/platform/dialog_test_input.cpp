// What a user does to a dialog, for tests and scripting: keys, clicks, the
// close box, typing, choosing, scrolling, and what the dialog then shows.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "runtime/platform/dialog_parts.h"

namespace rv::plat {

using namespace dlgwin;

// Sends a press and then a release of the key to the focused widget when it lies in this dialog,
// else to the dialog's own focus widget, else to the dialog itself; Space and Enter carry text
// too.
void dlg_test_key(DialogHandle d, DlgKey key) {
    DialogObject* o = valid(d);
    if (!o || !o->win) return;
    int k = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    switch (key) {
        case DlgKey::Enter: k = Qt::Key_Return; break;
        case DlgKey::Escape: k = Qt::Key_Escape; break;
        case DlgKey::Tab: k = Qt::Key_Tab; break;
        case DlgKey::BackTab:
            k = Qt::Key_Backtab;
            mods = Qt::ShiftModifier;
            break;
        case DlgKey::Up: k = Qt::Key_Up; break;
        case DlgKey::Down: k = Qt::Key_Down; break;
        case DlgKey::Space: k = Qt::Key_Space; break;
    }
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != o->win) target = o->win->focusWidget() ? o->win->focusWidget() : o->win.data();
    // The press may end the dialog and delete the widget; the guarded pointer keeps the release
    // from going to a deleted widget.
    QPointer<QWidget> t(target);
    QString text = key == DlgKey::Space ? QStringLiteral(" ") : key == DlgKey::Enter ? QStringLiteral("\r") : QString();
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(t, &press);
    if (t) {
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(t, &release);
    }
}

void dlg_test_click(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return;
    // A mouse click moves the focus to a control that takes it.
    if (c->w->focusPolicy() & Qt::ClickFocus) c->w->setFocus(Qt::MouseFocusReason);
    // Only buttons are clicked; other controls just get the focus.
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) b->click();
}

void dlg_test_close(DialogHandle d) {
    DialogObject* o = valid(d);
    if (o && o->win) o->win->close();
}

// Each character goes as a press with key 0 and the character as text, with no release, to the
// control or to an editable combo box's line edit. Typing stops if a handler deletes that widget.
void dlg_test_type(DialogHandle d, int id, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    QWidget* target = c->w;
    if (auto* cb = qobject_cast<QComboBox*>(target))
        if (cb->lineEdit()) target = cb->lineEdit();
    target->setFocus();
    for (QChar ch : qs(text)) {
        QPointer<QWidget> t(target);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(t, &press);
        if (!t) return;
    }
}

void dlg_test_choose(DialogHandle d, int id, int index) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) {
        // A single-selection list makes the row current, which selects it; other lists toggle the
        // row, and an index out of range does nothing.
        if (l->selectionMode() == QAbstractItemView::SingleSelection)
            l->setCurrentRow(index);
        else if (index >= 0 && index < l->count())
            l->item(index)->setSelected(!l->item(index)->isSelected());
    } else if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        cb->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which is what the dialog listens for, so it is
        // emitted here.
        emit cb->activated(index);
    } else if (c->cls == Cls::Tab) {
        // The bar's currentChanged, and so the tab notifications, follow only when the index
        // changes.
        static_cast<TabControl*>(c->w.data())->bar->setCurrentIndex(index);
    }
}

void dlg_test_scroll(DialogHandle d, int id, int code) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* s = qobject_cast<QAbstractSlider*>(c->w.data())) {
        QAbstractSlider::SliderAction a = QAbstractSlider::SliderNoAction;
        switch (code) {
            case kScrollLineUp: a = QAbstractSlider::SliderSingleStepSub; break;
            case kScrollLineDown: a = QAbstractSlider::SliderSingleStepAdd; break;
            case kScrollPageUp: a = QAbstractSlider::SliderPageStepSub; break;
            case kScrollPageDown: a = QAbstractSlider::SliderPageStepAdd; break;
            case kScrollTop: a = QAbstractSlider::SliderToMinimum; break;
            case kScrollBottom: a = QAbstractSlider::SliderToMaximum; break;
        }
        // Codes without a case, such as thumb tracking, leave the action as SliderNoAction.
        s->triggerAction(a);
    } else if (auto* sp = qobject_cast<QSpinBox*>(c->w.data())) {
        // stepBy is virtual, so an UpDown with a downward range turns the step round; every code
        // except line up steps up.
        sp->stepBy(code == kScrollLineUp ? -1 : 1);
    }
}

int dlg_test_focus_id(DialogHandle d) {
    DialogObject* o = valid(d);
    if (!o) return 0;
    QWidget* f = QApplication::focusWidget();
    if (!f && o->win) f = o->win->focusWidget();
    // Walks up from the focus widget, so that focus in a child, such as a combo box's line edit,
    // maps to its control; returns 0 when none matches.
    for (; f; f = f->parentWidget())
        for (auto& c : o->controls)
            if (c.w == f) return c.id;
    return 0;
}

std::string dlg_test_shown_text(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    // Labels, buttons and group boxes report the text they display; other kinds go through
    // ctl_text.
    if (auto* l = qobject_cast<QLabel*>(c->w.data())) return ls(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) return ls(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(c->w.data())) return ls(g->title());
    return ctl_text(d, id);
}

Rect dlg_test_geometry(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    // In pixels, relative to the control's parent widget.
    QRect g = c->w->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

}  // namespace rv::plat
