// Dialog controls' signals and events as the dialog's events for the
// runtime: clicks, text changes, selections, scrolling, focus and tab
// changes, and the keys dialogs handle themselves (arrows within a group,
// Enter from a multi-line edit).
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "runtime/platform/dialog_parts.h"

namespace rv::plat::dlgwin {

namespace {

// Arrow keys on a button move to the previous or next control of its group
// (controls from one with the group style up to the next such one), as
// desktop dialogs do; an automatic radio button reached this way is checked.
class GroupKeys : public QObject {
public:
    // Each filter is parented to the dialog's guard by its caller, so destroy_now deletes it
    // together with the guard.
    GroupKeys(DialogObject* o, QObject* parent) : QObject(parent), obj(o) {}
    bool eventFilter(QObject* w, QEvent* e) override;
    DialogObject* obj;
};

// Sends focus changes of edit and combo controls as their notifications.
class FocusWatch : public QObject {
public:
    FocusWatch(DialogObject* o, int id, int got, int lost, QObject* parent)
        : QObject(parent), obj(o), id_(id), got_(got), lost_(lost) {}
    // Always returns false, so the control still gets its focus events; FocusIn sends the got code
    // and FocusOut the lost code as a command of id_.
    bool eventFilter(QObject* w, QEvent* e) override {
        (void)w;
        if (obj->destroyed || !obj->events) return false;
        // The call may end the dialog and delete this filter: nothing after it.
        if (e->type() == QEvent::FocusIn)
            obj->events->command(obj, id_, got_);
        else if (e->type() == QEvent::FocusOut)
            obj->events->command(obj, id_, lost_);
        return false;
    }
    DialogObject* obj;

private:
    int id_, got_, lost_;
};

// Finds the control that owns the widget, then the group around it. first walks back to the
// nearest control with the group style, or to the first control. last stops before the next
// control with that style. Candidates are then visited cyclically from the current one, and
// controls that are disabled, hidden or take no focus are skipped.
bool GroupKeys::eventFilter(QObject* w, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !obj || obj->destroyed) return QObject::eventFilter(w, e);
    int key = static_cast<QKeyEvent*>(e)->key();
    bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    if (!forward && !back) return QObject::eventFilter(w, e);
    auto& cs = obj->controls;
    int n = static_cast<int>(cs.size()), at = -1;
    for (int i = 0; i < n; ++i)
        if (cs[static_cast<size_t>(i)].w == w) at = i;
    if (at < 0) return false;
    int first = at, last = at;
    while (first > 0 && !(cs[static_cast<size_t>(first)].style & kWsGroup)) --first;
    while (last + 1 < n && !(cs[static_cast<size_t>(last + 1)].style & kWsGroup)) ++last;
    int span = last - first + 1;
    for (int step = 1; step < span; ++step) {
        // Cyclic index within the group. With first 3, last 6 (span 4) and at 5: forward step 1
        // gives 3 + (3 % 4) = 6, and step 2 gives 3 + (4 % 4) = 3, wrapping round; back step 1
        // gives 3 + (5 % 4) = 4.
        int i = first + ((at - first + (forward ? step : span - step)) % span);
        Control& c = cs[static_cast<size_t>(i)];
        if (!c.w || !c.w->isEnabled() || c.w->isHidden() || c.w->focusPolicy() == Qt::NoFocus) continue;
        c.w->setFocus(Qt::OtherFocusReason);
        auto* rb = qobject_cast<QRadioButton*>(c.w.data());
        // Only radio buttons in a button group are clicked. click emits clicked, so the dialog
        // gets the button's command as it would for a mouse click.
        if (rb && rb->group() && !rb->isChecked()) rb->click();
        return true;
    }
    // The arrow is consumed even when no other control in the group can take the focus, so it
    // never reaches the button's own key handling.
    return true;
}

// Hands Enter from a multi-line edit to its dialog's default button.
class ReturnToDialog : public QObject {
public:
    using QObject::QObject;
    // Enter without Control is consumed and handed to press_default of the edit's window when that
    // is a DialogWindow; Control+Enter and every other key go on to the edit.
    bool eventFilter(QObject* w, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(w, e);
        int key = static_cast<QKeyEvent*>(e)->key();
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
            (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier))
            return false;
        if (auto* dw = dynamic_cast<DialogWindow*>(static_cast<QWidget*>(w)->window())) dw->press_default();
        return true;
    }
};

// Maps a slider action to the runtime's scroll code; -1, for actions such as SliderNoAction, makes
// the caller send nothing.
int scroll_code(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: return kScrollLineDown;
        case QAbstractSlider::SliderSingleStepSub: return kScrollLineUp;
        case QAbstractSlider::SliderPageStepAdd: return kScrollPageDown;
        case QAbstractSlider::SliderPageStepSub: return kScrollPageUp;
        case QAbstractSlider::SliderToMinimum: return kScrollTop;
        case QAbstractSlider::SliderToMaximum: return kScrollBottom;
        case QAbstractSlider::SliderMove: return kScrollThumbTrack;
    }
    return -1;
}

}  // namespace

// Every connection has the dialog's guard as its context and each lambda also checks destroyed, so
// nothing reaches the runtime once destroy_now has run. The events pointer is captured as it is at
// wiring time.
void wire_signals(DialogObject* o, Cls cls, QWidget* w, const DlgItemSpec& it) {
    DialogEvents* ev = o->events;
    int id = it.id;
    switch (cls) {
        case Cls::Button:
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                w->installEventFilter(new GroupKeys(o, o->guard));
                QObject::connect(b, &QAbstractButton::clicked, o->guard, [o, ev, id] {
                    if (!o->destroyed) ev->command(o, id, kBnClicked);
                });
            }
            break;
        case Cls::Edit:
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                // Without the want-return style, Enter belongs to the dialog.
                if (!(it.style & 0x1000)) e->installEventFilter(new ReturnToDialog(e));
                QObject::connect(e, &QPlainTextEdit::textChanged, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    // Both notifications follow every text change, update first; textChanged fires
                    // for text set by code as well as for typed text.
                    ev->command(o, id, kEnUpdate);
                    ev->command(o, id, kEnChange);
                });
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                QObject::connect(e, &QLineEdit::textChanged, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    ev->command(o, id, kEnUpdate);
                    ev->command(o, id, kEnChange);
                });
            }
            w->installEventFilter(new FocusWatch(o, id, kEnSetFocus, kEnKillFocus, o->guard));
            break;
        case Cls::ListBox: {
            // Assumes the widget built for a list box is a QListWidget. A selection change made by
            // code also emits itemSelectionChanged.
            auto* lb = static_cast<QListWidget*>(w);
            QObject::connect(lb, &QListWidget::itemSelectionChanged, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kLbnSelChange);
            });
            QObject::connect(lb, &QListWidget::itemDoubleClicked, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kLbnDblClk);
            });
            break;
        }
        case Cls::ScrollBar:
        case Cls::Slider: {
            auto* s = static_cast<QAbstractSlider*>(w);
            // When actionTriggered fires, sliderPosition already holds the position after the
            // action while value does not yet, so the runtime gets the new position; thumb drags
            // arrive as SliderMove.
            QObject::connect(s, &QAbstractSlider::actionTriggered, o->guard, [o, ev, id, s](int action) {
                int code = scroll_code(action);
                if (o->destroyed || code < 0) return;
                ev->scroll(o, id, code, s->sliderPosition());
            });
            break;
        }
        case Cls::Combo: {
            auto* cb = static_cast<QComboBox*>(w);
            // activated fires only on the user's choice, not on setCurrentIndex from code.
            QObject::connect(cb, &QComboBox::activated, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kCbnSelChange);
            });
            if (cb->lineEdit()) {
                // textEdited, unlike the edits' textChanged, reports only typed changes.
                QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    ev->command(o, id, kCbnEditUpdate);
                    ev->command(o, id, kCbnEditChange);
                });
                // An editable combo box's focus sits in its line edit, so the watch goes there.
                cb->lineEdit()->installEventFilter(new FocusWatch(o, id, kCbnSetFocus, kCbnKillFocus, o->guard));
            } else {
                cb->installEventFilter(new FocusWatch(o, id, kCbnSetFocus, kCbnKillFocus, o->guard));
            }
            break;
        }
        case Cls::Spin:
            // Any value change, whether by the arrows or by code, is sent as a thumb position
            // carrying the new value.
            QObject::connect(static_cast<QSpinBox*>(w), &QSpinBox::valueChanged, o->guard, [o, ev, id](int v) {
                if (!o->destroyed) ev->scroll(o, id, kScrollThumbPosition, v);
            });
            break;
        case Cls::Tab: {
            auto* tc = static_cast<TabControl*>(w);
            // The bar has already switched when this runs. reported still holds the old tab during
            // the changing notice and the new tab during the change notice.
            QObject::connect(tc->bar, &QTabBar::currentChanged, o->guard, [o, ev, id, tc](int now) {
                if (o->destroyed) return;
                ev->notify(o, id, kTcnSelChanging);
                tc->reported = now;
                ev->notify(o, id, kTcnSelChange);
            });
            break;
        }
        case Cls::Static:
        case Cls::Progress:
        case Cls::Other: break;
    }
}

}  // namespace rv::plat::dlgwin
