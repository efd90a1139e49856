// Dialog windows built from decoded templates, with their controls as
// toolkit widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBlock>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <set>

#include "runtime/platform/dialog_window.h"
#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

namespace {

// The kinds of widget a template item can become: classify picks one, build_control switches on
// it, and the property and item calls test it wherever a widget cast alone cannot tell two kinds
// apart, as with a scroll bar against a trackbar, or the tab control, whose class has no
// meta-object of its own.
enum class Cls { Button, Edit, Static, ListBox, ScrollBar, Combo, Spin, Slider, Progress, Tab, Other };

// Style bits read from the template. The group bit starts a new group for arrow keys and automatic
// radio buttons. The tab-stop bit decides whether Tab reaches a control. The remaining bits shape
// the dialog window itself: child or top-level, resizable or fixed, with or without a close box,
// centred or not.
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kDsCenter = 0x0800;

// Case-insensitive match of a template class name against an ASCII name. Latin-1 turns each byte
// into exactly one character, so no byte is dropped on the way; for example "BUTTON" and "button"
// both match "Button".
bool same(const std::string& a, const char* b) {
    return QString::fromLatin1(a.c_str()).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A named class is first turned into the ordinal a template would have given, so both spellings
// meet in one switch. The four common-control names return directly because they have no ordinal.
// An unknown name, or an ordinal outside the six predefined ones, gives Other, which build_control
// turns into a plain empty widget.
Cls classify(const DlgItemSpec& it) {
    int ord = it.class_ordinal;
    if (ord < 0) {
        if (same(it.class_name, "Button"))
            ord = kClassButton;
        else if (same(it.class_name, "Edit"))
            ord = kClassEdit;
        else if (same(it.class_name, "Static"))
            ord = kClassStatic;
        else if (same(it.class_name, "ListBox"))
            ord = kClassListBox;
        else if (same(it.class_name, "ScrollBar"))
            ord = kClassScrollBar;
        else if (same(it.class_name, "ComboBox"))
            ord = kClassComboBox;
        else if (same(it.class_name, "msctls_updown32"))
            return Cls::Spin;
        else if (same(it.class_name, "msctls_trackbar32"))
            return Cls::Slider;
        else if (same(it.class_name, "msctls_progress32"))
            return Cls::Progress;
        else if (same(it.class_name, "SysTabControl32"))
            return Cls::Tab;
        else
            return Cls::Other;
    }
    switch (ord) {
        case kClassButton: return Cls::Button;
        case kClassEdit: return Cls::Edit;
        case kClassStatic: return Cls::Static;
        case kClassListBox: return Cls::ListBox;
        case kClassScrollBar: return Cls::ScrollBar;
        case kClassComboBox: return Cls::Combo;
    }
    return Cls::Other;
}

// Text shown for a title with '&' marks: the marks removed, "&&" kept as one.
QString without_marks(const QString& s) {
    // At a '&' that has a following character, the '&' is skipped and the next character is
    // appended without being tested, so it can never act as a mark itself. For example "&Open"
    // gives "Open" and "a&&b" gives "a&b"; a lone '&' at the very end is kept.
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// A radio button that does not check itself when clicked.
class PlainRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // Left empty, so a click still emits clicked, and with it the command, but the check state
    // stays as it was until the owner sets it through ctl_set_check.
    void nextCheckState() override {}
};

// Tab control: the tab row and a display area for pages.
class TabControl : public QWidget {
public:
    // The bar is the only child the control draws, since paintEvent is empty. Pages are separate
    // dialog widgets parented to this control.
    explicit TabControl(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
        bar->setDrawBase(true);
        bar->setExpanding(false);
    }
    // The page area lies below the tab row, with 4-pixel margins and sizes clamped at zero. For
    // example, a 200×150 control whose bar hint is 24 high gives QRect(4, 28, 192, 118).
    // ctl_tab_show_page places pages there.
    QRect display_area() const {
        int top = bar->sizeHint().height();
        return QRect(4, top + 4, std::max(0, width() - 8), std::max(0, height() - top - 8));
    }
    QTabBar* bar;
    // Set between the SelChanging and SelChange notifications in the currentChanged handler, so an
    // owner that reads Current during SelChanging still sees the previous tab. The item calls and
    // ctl_set refresh it after any change they make.
    int reported = -1;  // the current tab as the dialog last learned it

protected:
    // Keeps the tab row across the full width at the top whenever the control changes size.
    void resizeEvent(QResizeEvent*) override { bar->setGeometry(0, 0, width(), bar->sizeHint().height()); }
    void paintEvent(QPaintEvent*) override {}
};

// An up-down control: a number with two arrows; its range may run downwards.
class UpDown : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // The range exactly as the caller gave it, which may run downwards. Qt needs an ordered range,
    // so apply_range passes min and max. Signals are blocked so that a range change sends no
    // valueChanged, and so no scroll event.
    int lower = 0, upper = 100;
    void apply_range() {
        QSignalBlocker b(this);
        setRange(std::min(lower, upper), std::max(lower, upper));
    }
    // With a downward range the arrows are reversed. For example, with lower 100 and upper 0 the
    // spin box holds 0..100, and the up arrow (+1) moves the value down by one, towards upper.
    void stepBy(int steps) override { QSpinBox::stepBy(upper < lower ? -steps : steps); }
};

// One entry per template item, kept in template order; GroupKeys and name_controls_by_labels both
// depend on that order. Because w is a QPointer, it reads as null once Qt deletes the widget, and
// find then skips the entry.
struct Control {
    int id = 0;
    Cls cls = Cls::Other;
    uint32_t style = 0;
    QPointer<QWidget> w;
    QString raw_text;                           // window text as set, with its '&' marks
    // The caller's scroll bar values. The widget's own range is derived from them by sb_apply, and
    // ctl_get returns these stored values rather than the widget's.
    int sb_min = 0, sb_max = 100, sb_page = 0;  // scroll bar range as given
};

class DialogWindow;

}  // namespace

// The object behind a handle. It lives from dialog_create until destroy_now deletes it. The
// registry holds every live one, so valid() refuses a handle that has already gone.
struct DialogObject {
    QPointer<DialogWindow> win;
    DialogEvents* events = nullptr;
    bool modal = false;
    // Set only by dialog_end on a modal dialog. dialog_run_modal tests it both before showing and
    // before entering the loop, so a dialog ended during initialised or while being shown never
    // enters the loop.
    bool ended = false;
    bool destroyed = false;
    int result = 0;
    // Points at the loop on dialog_run_modal's stack, and only while that loop runs; dialog_end
    // quits it through this pointer.
    QEventLoop* loop = nullptr;
    // Context of every connection and event filter that calls back here.
    QPointer<QObject> guard;
    // Set only for a tab page: the hosting dialog and the id of its tab control.
    DialogHandle host = nullptr;
    int host_tab = 0;
    std::vector<Control> controls;
    std::vector<DialogHandle> pages;  // modeless dialogs placed in tab controls
    // Returns the first control with this id whose widget still exists, or null.
    Control* find(int id) {
        for (auto& c : controls)
            if (c.id == id && c.w) return &c;
        return nullptr;
    }
};

namespace {

// Allocated once and never freed, so the set stays usable even for calls made while static objects
// are being destroyed.
std::set<DialogObject*>& registry() {
    static auto* s = new std::set<DialogObject*>;
    return *s;
}

class DialogWindow : public QDialog {
public:
    // obj is cleared by destroy_now before the window is scheduled for deletion, so every handler
    // below checks it and does nothing from then on.
    DialogWindow(DialogObject* o, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f), obj(o) {}
    DialogObject* obj;

    // Enter outside a control that takes it: the default push button.
    void press_default() {
        // findChildren also reaches owned dialogs that are windows of their own. The window() test
        // leaves their buttons out, while pages embedded as plain widgets share this window and so
        // still count.
        for (QPushButton* b : findChildren<QPushButton*>())
            if (b->isDefault() && b->isEnabled() && b->isVisible() && b->window() == this) {
                b->click();
                return;
            }
    }

    // QDialog calls reject on Escape. Instead of closing, it reports command 2 with code 0 and
    // leaves the decision to the owner, which ends the dialog through dialog_end.
    void reject() override {
        if (obj && obj->events && !obj->destroyed) obj->events->command(obj, 2, 0);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event keeps the window open; only dialog_end or destroy_now takes it away.
        e->ignore();
        if (obj && obj->events && !obj->destroyed) obj->events->command(obj, 2, 0);
    }
    void resizeEvent(QResizeEvent* e) override {
        QDialog::resizeEvent(e);
        // Nothing is reported while the window is hidden, so the sizing done in dialog_create
        // sends no resized event.
        if (obj && obj->events && !obj->destroyed && isVisible()) obj->events->resized(obj, 0);
    }
    void changeEvent(QEvent* e) override {
        QDialog::changeEvent(e);
        if (!obj || !obj->events || obj->destroyed) return;
        if (e->type() == QEvent::WindowStateChange) {
            // Only minimised and maximised are reported here; a state change back to normal sends
            // nothing from this handler.
            if (windowState() & Qt::WindowMinimized)
                obj->events->resized(obj, 1);
            else if (windowState() & Qt::WindowMaximized)
                obj->events->resized(obj, 2);
        } else if (e->type() == QEvent::ActivationChange) {
            obj->events->activated(obj, isActiveWindow());
        }
    }
};

// Arrow keys on a button move to the previous or next control of its group
// (controls from one with the group style up to the next such one), as
// desktop dialogs do; an automatic radio button reached this way is checked.
class GroupKeys : public QObject {
public:
    GroupKeys(DialogObject* o, QObject* parent) : QObject(parent), obj(o) {}
    bool eventFilter(QObject* w, QEvent* e) override;
    DialogObject* obj;
};

// Sends focus changes of edit and combo controls as their notifications.
class FocusWatch : public QObject {
public:
    FocusWatch(DialogObject* o, int id, int got, int lost, QObject* parent)
        : QObject(parent), obj(o), id_(id), got_(got), lost_(lost) {}
    bool eventFilter(QObject* w, QEvent* e) override {
        (void)w;
        // Always returns false, so the widget still handles its own focus change after the
        // notification has been sent.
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

bool GroupKeys::eventFilter(QObject* w, QEvent* e) {
    // Only arrow keys are taken. Any other event goes on to the widget unchanged.
    if (e->type() != QEvent::KeyPress || !obj || obj->destroyed) return QObject::eventFilter(w, e);
    int key = static_cast<QKeyEvent*>(e)->key();
    bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    bool back = key == Qt::Key_Up || key == Qt::Key_Left;
    if (!forward && !back) return QObject::eventFilter(w, e);
    auto& cs = obj->controls;
    int n = static_cast<int>(cs.size()), at = -1;
    // Finds the control whose widget received the key. Widgets that are not this dialog's controls
    // keep their own key handling.
    for (int i = 0; i < n; ++i)
        if (cs[static_cast<size_t>(i)].w == w) at = i;
    if (at < 0) return false;
    // The group runs back to the nearest control carrying the group bit (or to the first control)
    // and forward up to the control before the next one that carries it. For example, with
    // controls 0 (group), 1, 2, 3 (group) and 4, starting at 1 gives first 0, last 2, span 3.
    int first = at, last = at;
    while (first > 0 && !(cs[static_cast<size_t>(first)].style & kWsGroup)) --first;
    while (last + 1 < n && !(cs[static_cast<size_t>(last + 1)].style & kWsGroup)) ++last;
    int span = last - first + 1;
    for (int step = 1; step < span; ++step) {
        // Steps around the group and wraps at both ends. From 1 in the example, forward step 1
        // gives 0 + (1 + 1) % 3 = 2; backward step 1 gives 0 + (1 + 2) % 3 = 0. Disabled, hidden
        // and unfocusable controls are skipped.
        int i = first + ((at - first + (forward ? step : span - step)) % span);
        Control& c = cs[static_cast<size_t>(i)];
        if (!c.w || !c.w->isEnabled() || c.w->isHidden() || c.w->focusPolicy() == Qt::NoFocus) continue;
        c.w->setFocus(Qt::OtherFocusReason);
        auto* rb = qobject_cast<QRadioButton*>(c.w.data());
        // Only automatic radio buttons, which are the ones kept in a QButtonGroup, are clicked.
        // The click emits clicked, and so the BN_CLICKED command reaches the owner.
        if (rb && rb->group() && !rb->isChecked()) rb->click();
        return true;
    }
    // The key is consumed even when no other control in the group can take the focus, so a lone
    // button never handles the arrow itself.
    return true;
}

// Hands Enter from a multi-line edit to its dialog's default button.
class ReturnToDialog : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* w, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(w, e);
        int key = static_cast<QKeyEvent*>(e)->key();
        // Ctrl+Enter and all keys other than Enter pass through to the edit.
        if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
            (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier))
            return false;
        // A plain Enter always ends here and is consumed, even when no default button is enabled
        // and visible.
        if (auto* dw = dynamic_cast<DialogWindow*>(static_cast<QWidget*>(w)->window())) dw->press_default();
        return true;
    }
};

// Turns a Qt slider action into a scroll code. Any other action gives -1, which the callers drop;
// a drag arrives as thumb-track, and no thumb-position code is produced here.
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

void sb_apply(Control& c) {
    auto* sb = static_cast<QScrollBar*>(c.w.data());
    int page = std::max(c.sb_page, 0);
    // A scroll bar with page p can only reach max − p + 1 at its top. For example, min 0, max 100
    // and page 10 give a range of 0..91 with page step 10. Page 0 gives 0..100 with step 1. A max
    // below min clamps the range to min.
    int top = std::max(c.sb_min, c.sb_max - std::max(page - 1, 0));
    QSignalBlocker b(sb);
    sb->setRange(c.sb_min, top);
    sb->setPageStep(std::max(page, 1));
}

// Window text separates lines with CR LF, while the plain-text edit uses LF; these convert between
// the two forms.
QString crlf_to_lf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
QString lf_to_crlf(QString s) { return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }

// Screen readers name an edit, list or combo box by the static text that
// precedes it in the template (its label), as a user reads the dialog.
void name_controls_by_labels(DialogObject& o) {
    // The label carries forward from a static to the next non-static control only. Any other
    // control clears it, so a label never names a later control. For example "&Name:" becomes
    // "Name".
    QString label;
    for (Control& c : o.controls) {
        if (c.cls == Cls::Static) {
            label = without_marks(c.raw_text).trimmed();
            if (label.endsWith(QLatin1Char(':'))) label.chop(1);
            continue;
        }
        bool named = c.cls == Cls::Edit || c.cls == Cls::ListBox || c.cls == Cls::Combo;
        // A control that already has an accessible name keeps it.
        if (named && c.w && !label.isEmpty() && c.w->accessibleName().isEmpty()) c.w->setAccessibleName(label);
        label.clear();
    }
}

// bx and by are the dialog base units measured in dialog_create. groups gathers the exclusive
// radio groups, and group carries the current automatic radio group from one item to the next.
void build_control(DialogObject* o, QWidget* parent, const DlgItemSpec& it, const QFont&, int bx, int by,
                   std::vector<QButtonGroup*>& groups, QButtonGroup*& group) {
    Control c;
    c.id = it.id;
    c.cls = classify(it);
    c.style = it.style;
    c.raw_text = qs(it.title);
    QWidget* w = nullptr;
    DialogEvents* ev = o->events;
    int id = it.id;
    // An item with the group bit ends the current radio group, so the next automatic radio button
    // opens a new one. Items without the bit leave it open.
    if (it.style & kWsGroup) group = nullptr;
    switch (c.cls) {
        case Cls::Button: {
            // The low four bits pick the widget. Type 7 becomes a group box; 2, 3, 5 and 6 become
            // check boxes, with 5 and 6 three-state; 4 and 9 become radio buttons; every other
            // value becomes a push button, and type 1 is the default button.
            int type = it.style & 0xF;
            if (type == 7) {
                auto* g = new QGroupBox(qs(it.title), parent);
                // Clicks pass through the frame to the controls inside it; it is also lowered
                // further down so that it is drawn beneath them.
                g->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = g;
            } else if (type == 3 || type == 2 || type == 5 || type == 6) {
                auto* cb = new QCheckBox(qs(it.title), parent);
                cb->setTristate(type == 5 || type == 6);
                w = cb;
            } else if (type == 4 || type == 9) {
                QRadioButton* rb =
                    type == 9 ? new QRadioButton(qs(it.title), parent) : new PlainRadio(qs(it.title), parent);
                // Exclusivity comes only from the QButtonGroup, so a type-4 radio button is never
                // unchecked by its siblings.
                rb->setAutoExclusive(false);
                if (type == 9) {
                    if (!group) {
                        group = new QButtonGroup(parent);
                        group->setExclusive(true);
                        groups.push_back(group);
                    }
                    group->addButton(rb);
                }
                w = rb;
            } else {
                auto* pb = new QPushButton(qs(it.title), parent);
                // Auto-default lets a focused push button take Enter; type 1 starts as the
                // dialog's default button.
                pb->setAutoDefault(true);
                if (type == 1) pb->setDefault(true);
                w = pb;
            }
            // The filter and the connection both have the guard as parent or context, so
            // destroy_now cuts them when it deletes the guard.
            if (qobject_cast<QAbstractButton*>(w)) w->installEventFilter(new GroupKeys(o, o->guard));
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                QObject::connect(b, &QAbstractButton::clicked, o->guard, [o, ev, id] {
                    if (!o->destroyed) ev->command(o, id, kBnClicked);
                });
            break;
        }
        case Cls::Edit: {
            bool multi = it.style & 0x4;
            if (multi) {
                auto* e = new QPlainTextEdit(parent);
                e->setPlainText(crlf_to_lf(qs(it.title)));
                e->setReadOnly(it.style & 0x800);
                // Lines wrap unless the edit scrolls horizontally or carries the 0x80 bit.
                bool wrap = !(it.style & kWsHScroll) && !(it.style & 0x80);
                e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
                e->setVerticalScrollBarPolicy((it.style & kWsVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy((it.style & kWsHScroll) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
                // Tab moves to the next control instead of being inserted into the text.
                e->setTabChangesFocus(true);
                // Without the want-return style, Enter belongs to the dialog.
                if (!(it.style & 0x1000)) e->installEventFilter(new ReturnToDialog(e));
                // textChanged also fires for text set by code, which is why ctl_set_text compares
                // before setting. Each change sends EN_UPDATE first and then EN_CHANGE.
                QObject::connect(e, &QPlainTextEdit::textChanged, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    ev->command(o, id, kEnUpdate);
                    ev->command(o, id, kEnChange);
                });
                w = e;
            } else {
                auto* e = new QLineEdit(qs(it.title), parent);
                e->setReadOnly(it.style & 0x800);
                if (it.style & 0x20) e->setEchoMode(QLineEdit::Password);
                // The low two bits choose left, centred or right alignment.
                if ((it.style & 3) == 1) e->setAlignment(Qt::AlignHCenter);
                if ((it.style & 3) == 2) e->setAlignment(Qt::AlignRight);
                e->setFrame(true);
                QObject::connect(e, &QLineEdit::textChanged, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    ev->command(o, id, kEnUpdate);
                    ev->command(o, id, kEnChange);
                });
                w = e;
            }
            w->installEventFilter(new FocusWatch(o, id, kEnSetFocus, kEnKillFocus, o->guard));
            break;
        }
        case Cls::Static: {
            auto* l = new QLabel(parent);
            // The low five bits choose the kind. Types 0–2, 0xB and 0xC show text, and the 0x80
            // bit keeps '&' literal. Types 4–9 become box frames, and 0x10–0x12 become lines or a
            // sunken box. Any other type is an empty label. ctl_set_text only updates labels
            // without a frame.
            int type = it.style & 0x1F;
            if (type <= 2 || type == 0xB || type == 0xC) {
                l->setText(it.style & 0x80 ? qs(it.title) : without_marks(qs(it.title)));
                l->setTextFormat(Qt::PlainText);
                l->setWordWrap(type <= 2);
                l->setAlignment((type == 1   ? Qt::AlignHCenter
                                 : type == 2 ? Qt::AlignRight
                                             : Qt::AlignLeft) |
                                Qt::AlignTop);
            } else if (type >= 4 && type <= 9) {
                l->setFrameStyle(QFrame::Box | QFrame::Plain);
            } else if (type >= 0x10 && type <= 0x12) {
                l->setFrameStyle((type == 0x10   ? QFrame::HLine
                                  : type == 0x11 ? QFrame::VLine
                                                 : QFrame::Box) |
                                 QFrame::Sunken);
            }
            w = l;
            break;
        }
        case Cls::ListBox: {
            auto* lb = new QListWidget(parent);
            if (it.style & 0x8)
                lb->setSelectionMode(QAbstractItemView::MultiSelection);
            else if (it.style & 0x800)
                lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
            else
                lb->setSelectionMode(QAbstractItemView::SingleSelection);
            // Selection changes made by code, such as ctl_set Current or ctl_select, also arrive
            // here, so they notify the owner too.
            QObject::connect(lb, &QListWidget::itemSelectionChanged, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kLbnSelChange);
            });
            QObject::connect(lb, &QListWidget::itemDoubleClicked, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kLbnDblClk);
            });
            w = lb;
            break;
        }
        case Cls::ScrollBar: {
            auto* sb = new QScrollBar((it.style & 1) ? Qt::Vertical : Qt::Horizontal, parent);
            w = sb;
            // By the time actionTriggered is emitted, the slider position already reflects the
            // action, so the position sent is the new one.
            QObject::connect(sb, &QAbstractSlider::actionTriggered, o->guard, [o, ev, id, sb](int action) {
                int code = scroll_code(action);
                if (o->destroyed || code < 0) return;
                ev->scroll(o, id, code, sb->sliderPosition());
            });
            break;
        }
        case Cls::Combo: {
            auto* cb = new QComboBox(parent);
            int type = it.style & 3;
            // Type 3 gives a fixed list; every other type gets an edit field.
            cb->setEditable(type != 3);
            cb->setInsertPolicy(QComboBox::NoInsert);
            // Emitted for a user's choice and by dlg_test_choose, not by setCurrentIndex, so
            // selecting by code sends no CBN_SELCHANGE.
            QObject::connect(cb, &QComboBox::activated, o->guard, [o, ev, id] {
                if (!o->destroyed) ev->command(o, id, kCbnSelChange);
            });
            if (cb->lineEdit()) {
                // textEdited fires only for typing, never for setEditText. While editable, the
                // line edit holds the focus, so focus is watched there.
                QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, o->guard, [o, ev, id] {
                    if (o->destroyed) return;
                    ev->command(o, id, kCbnEditUpdate);
                    ev->command(o, id, kCbnEditChange);
                });
                cb->lineEdit()->installEventFilter(new FocusWatch(o, id, kCbnSetFocus, kCbnKillFocus, o->guard));
            } else {
                cb->installEventFilter(new FocusWatch(o, id, kCbnSetFocus, kCbnKillFocus, o->guard));
            }
            w = cb;
            break;
        }
        case Cls::Spin: {
            auto* sp = new UpDown(parent);
            sp->apply_range();
            // setValue emits valueChanged, so a position set through ctl_set also sends a
            // thumb-position event to the owner.
            QObject::connect(sp, &QSpinBox::valueChanged, o->guard, [o, ev, id](int v) {
                if (!o->destroyed) ev->scroll(o, id, kScrollThumbPosition, v);
            });
            w = sp;
            break;
        }
        case Cls::Slider: {
            auto* sl = new QSlider((it.style & 2) ? Qt::Vertical : Qt::Horizontal, parent);
            // Starts with a 0..100 range. The 1 bit adds ticks below and the 2 bit makes it
            // vertical.
            sl->setRange(0, 100);
            if (it.style & 1) sl->setTickPosition(QSlider::TicksBelow);
            QObject::connect(sl, &QAbstractSlider::actionTriggered, o->guard, [o, ev, id, sl](int action) {
                int code = scroll_code(action);
                if (o->destroyed || code < 0) return;
                ev->scroll(o, id, code, sl->sliderPosition());
            });
            w = sl;
            break;
        }
        case Cls::Progress: {
            auto* pb = new QProgressBar(parent);
            pb->setTextVisible(false);
            pb->setRange(0, 100);
            pb->setValue(0);
            if (it.style & 4) pb->setOrientation(Qt::Vertical);
            w = pb;
            break;
        }
        case Cls::Tab: {
            auto* tc = new TabControl(parent);
            // Programmatic tab changes, such as ctl_set, insertions and removals, also pass
            // through here. By the time SelChanging is sent, the bar has already moved.
            QObject::connect(tc->bar, &QTabBar::currentChanged, o->guard, [o, ev, id, tc](int now) {
                if (o->destroyed) return;
                ev->notify(o, id, kTcnSelChanging);
                tc->reported = now;
                ev->notify(o, id, kTcnSelChange);
            });
            w = tc;
            break;
        }
        case Cls::Other: w = new QWidget(parent); break;
    }
    w->setFont(parent->font());
    // Dialog units: x and w count quarters of bx, y and h count eighths of by, and integer
    // division truncates. With bx 6 and by 13, an item at x 10, y 20 with w 50, h 14 becomes 15,
    // 32, 75 × 22, since 14 × 13 / 8 = 22.75 truncates to 22.
    int height = it.h * by / 8;
    // A drop-down combo box's height in the template includes its list.
    if (c.cls == Cls::Combo && (it.style & 3) != 1) height = std::min(height, w->sizeHint().height());
    w->setGeometry(it.x * bx / 4, it.y * by / 8, it.w * bx / 4, height);
    w->setEnabled(!(it.style & kWsDisabled));
    // A tab stop gets StrongFocus. Any other focusable control gets ClickFocus, so Tab skips it
    // but a click still focuses it. Labels, progress bars, group boxes and unknown controls never
    // take the focus.
    bool focusable = c.cls != Cls::Static && c.cls != Cls::Progress && c.cls != Cls::Other &&
                     !(c.cls == Cls::Button && (it.style & 0xF) == 7);
    if (focusable)
        w->setFocusPolicy((it.style & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    if (c.cls == Cls::Button && (it.style & 0xF) == 7) w->lower();
    w->setVisible(it.style & kWsVisible);
    c.w = w;
    // Controls are appended in template order, which GroupKeys, label naming and find all rely on.
    o->controls.push_back(c);
}

// A handle is valid only while it is in the registry and not yet marked destroyed. destroy_now
// erases it from the registry before deleting it.
DialogObject* valid(DialogHandle d) { return d && registry().count(d) && !d->destroyed ? d : nullptr; }

Control* ctl(DialogHandle d, int id) {
    DialogObject* o = valid(d);
    return o ? o->find(id) : nullptr;
}

// The order matters. Pages go first. destroyed is then sent while the flag is still false, so the
// owner's ctl_ calls still work. The object is unlinked from its host and from the registry, the
// guard goes, the window is hidden and deleted later, and finally the object itself is deleted.
void destroy_now(DialogObject* o) {
    // A second call returns at once.
    if (o->destroyed) return;
    // Pages placed in this dialog's tab controls go first.
    for (DialogHandle p : std::vector<DialogHandle>(o->pages))
        if (valid(p)) dialog_end(p, 0);
    if (o->events) o->events->destroyed(o);
    o->destroyed = true;
    if (o->host && valid(o->host)) {
        auto& v = o->host->pages;
        v.erase(std::remove(v.begin(), v.end(), o), v.end());
    }
    registry().erase(o);
    // Every connection and event filter that reaches this object has the
    // guard as its context: deleting it cuts them all at once, so controls
    // being taken down later tell nobody.
    delete o->guard.data();
    if (o->win) {
        // From here on the window's handlers find no object and send nothing; deleteLater keeps
        // the window alive until control returns to the event loop.
        o->win->obj = nullptr;
        o->win->hide();
        o->win->deleteLater();
    }
    delete o;
}

}  // namespace

// The face a template names. Two faces are called "MS Sans Serif": the
// strikes packed as a scalable file by the "Wine" foundry, whose metrics give
// the dialog units templates were laid out with, and a raster file with
// wider advances; the first is taken when it is there.
static QString dialog_face(const QString& face) {
    // The font database lists a family offered by more than one foundry as "Family [Foundry]". The
    // list is read once, at the first call, so fonts added later are not seen.
    QString wine = face + QStringLiteral(" [Wine]");
    static const QStringList families = QFontDatabase::families();
    return families.contains(wine) ? wine : face;
}

DialogHandle dialog_create(const DlgSpec& spec, const DialogOwner& owner, DialogEvents* events, bool modal) {
    QWidget* parent = nullptr;
    DialogObject* host = nullptr;
    TabControl* tab_parent = nullptr;
    // An owner dialog that is no longer valid is ignored, and the runtime window is tried instead.
    // A tab_control_id that does not name a tab control makes the host window the parent. With no
    // owner at all, the dialog has no parent.
    if (owner.dialog && valid(owner.dialog)) {
        host = owner.dialog;
        if (owner.tab_control_id) {
            Control* c = host->find(owner.tab_control_id);
            if (c && c->cls == Cls::Tab) tab_parent = static_cast<TabControl*>(c->w.data());
        }
        parent = tab_parent ? static_cast<QWidget*>(tab_parent) : host->win.data();
    } else if (owner.window && owner.window->widget) {
        parent = owner.window->widget->window();
    }
    auto* o = new DialogObject;
    // The guard exists before any control is built, because every connection and filter uses it.
    o->guard = new QObject;
    o->events = events;
    o->modal = modal;
    // A tab page is always a child widget, whatever its style says; so is any template with the
    // child bit.
    bool child = tab_parent || (spec.style & kWsChild);
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (!child && (spec.style & kWsSysMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    auto* win = new DialogWindow(o, parent, flags);
    // A dialog widget is a window of its own unless told otherwise.
    if (child) win->setWindowFlags(Qt::Widget);
    o->win = win;
    win->setObjectName(QStringLiteral("rvDialog"));
    win->setWindowTitle(qs(spec.title));
    QFont font = QApplication::font();
    if (spec.has_font) {
        font = QFont(dialog_face(qs(spec.face)));
        // The point size is at least 1; a weight of 600 or more makes the font bold.
        font.setPointSize(std::max(spec.point_size, 1));
        if (spec.weight >= 600) font.setBold(true);
        font.setItalic(spec.italic);
    }
    win->setFont(font);
    QFontMetrics fm(font);
    // Half the average width of the 52 letters, rounded. For example, an advance of 312 gives 312
    // / 26 = 12, and (12 + 1) / 2 = 6. by is the font height, such as 13. The fallbacks apply only
    // when the metrics give zero.
    int bx =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    int by = fm.height();
    if (bx <= 0) bx = 6;
    if (by <= 0) by = 13;
    std::vector<QButtonGroup*> groups;
    QButtonGroup* group = nullptr;
    for (const DlgItemSpec& it : spec.items) build_control(o, win, it, font, bx, by, groups, group);
    name_controls_by_labels(*o);
    // Client size in dialog units. For example, w 200 and h 100 with bx 6 and by 13 give 300 ×
    // 162. Only a template with a thick frame can be resized.
    QSize client(spec.w * bx / 4, spec.h * by / 8);
    if (spec.style & kWsThickFrame)
        win->resize(client);
    else
        win->setFixedSize(client);
    // The dialog is registered before initialised is called, so the owner's ctl_ calls inside that
    // handler pass valid().
    registry().insert(o);
    if (tab_parent) {
        o->host = host;
        o->host_tab = owner.tab_control_id;
        host->pages.push_back(o);
        // A page stays hidden until ctl_tab_show_page places it in its tab's display area.
        win->hide();
    } else if (!child) {
        QRect area;
        // The reference area is the visible owner's frame, otherwise the primary screen. For
        // example, a centre of (640, 400) and a client of 300 × 162 move the window to (490, 319).
        // Without centring, the template x and y are offset from the owner's top-left.
        QWidget* over = parent && parent->isVisible() ? parent->window() : nullptr;
        if (over)
            area = over->frameGeometry();
        else if (QScreen* s = QGuiApplication::primaryScreen())
            area = s->availableGeometry();
        if ((spec.style & kDsCenter) || !over)
            win->move(area.center() - QPoint(client.width() / 2, client.height() / 2));
        else
            win->move(over->geometry().topLeft() + QPoint(spec.x * bx / 4, spec.y * by / 8));
    } else {
        // A child dialog that is not a page is placed inside its parent, in dialog units.
        win->move(spec.x * bx / 4, spec.y * by / 8);
    }
    // The first tab stop that can take the focus starts with it.
    for (auto& c : o->controls)
        if (c.w && (c.style & kWsTabStop) && c.w->focusPolicy() != Qt::NoFocus && c.w->isEnabled() &&
            !c.w->isHidden()) {
            c.w->setFocus();
            break;
        }
    // The initialisation may end a modeless dialog, which frees it: its
    // guard tells.
    QPointer<QObject> alive = o->guard.data();
    if (events) events->initialised(o);
    if (!alive) return nullptr;
    return o;
}

int dialog_run_modal(DialogHandle d) {
    DialogObject* o = valid(d);
    // Returns -1 for a handle that is not valid.
    if (!o) return -1;
    if (!o->ended) {
        o->win->setWindowModality(Qt::ApplicationModal);
        o->win->show();
        o->win->raise();
        o->win->activateWindow();
        QEventLoop loop;
        o->loop = &loop;
        // Showing and activating may already have run owner handlers that ended the dialog, so the
        // loop is only entered while it is still open; dialog_end quits it.
        if (!o->ended) loop.exec();
        o->loop = nullptr;
    }
    // The result is read before destroy_now frees the object.
    int result = o->result;
    destroy_now(o);
    return result;
}

void dialog_end(DialogHandle d, int result) {
    DialogObject* o = valid(d);
    if (!o) return;
    // A modal dialog is only marked and hidden here. Its object and window stay until
    // dialog_run_modal or dialog_destroy takes them down, and a second call replaces the result.
    if (o->modal) {
        o->ended = true;
        o->result = result;
        if (o->win) o->win->hide();
        if (o->loop) o->loop->quit();
        return;
    }
    destroy_now(o);
}

void dialog_show(DialogHandle d, int cmd) {
    DialogObject* o = valid(d);
    if (!o || !o->win) return;
    // 0 hides; 2, 6 and 7 minimise; 3 maximises; every other value shows normally.
    switch (cmd) {
        case 0: o->win->hide(); break;
        case 2:
        case 6:
        case 7: o->win->showMinimized(); break;
        case 3: o->win->showMaximized(); break;
        default: o->win->show(); break;
    }
}

bool dialog_is_valid(DialogHandle d) { return valid(d) != nullptr; }
bool dialog_is_modal(DialogHandle d) { return valid(d) && d->modal; }
void dialog_set_title(DialogHandle d, const std::string& title) {
    if (valid(d) && d->win) d->win->setWindowTitle(qs(title));
}
std::string dialog_title(DialogHandle d) { return valid(d) && d->win ? ls(d->win->windowTitle()) : std::string(); }
bool dialog_visible(DialogHandle d) { return valid(d) && d->win && d->win->isVisible(); }
// Input is accepted only while the dialog is visible and not disabled, for example while another
// modal window has not made it inactive.
bool dialog_accepts_input(DialogHandle d) { return dialog_visible(d) && d->win->isEnabled(); }
DialogHandle dialog_host(DialogHandle d) { return valid(d) ? d->host : nullptr; }
int dialog_host_tab(DialogHandle d) { return valid(d) ? d->host_tab : 0; }
Rect dialog_client_size(DialogHandle d) {
    if (!valid(d) || !d->win) return {};
    // The client size is the dialog widget's own size, with the origin always at zero.
    return {0, 0, d->win->width(), d->win->height()};
}

bool ctl_exists(DialogHandle d, int id) { return ctl(d, id) != nullptr; }

std::string ctl_text(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    QWidget* w = c->w;
    // Edits and combo boxes give their live text, and a multi-line edit's text is converted back
    // to CR LF. Every other widget gives raw_text as last set, so labels and buttons keep their
    // '&' marks.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return ls(e->text());
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ls(lf_to_crlf(e->toPlainText()));
    if (auto* cb = qobject_cast<QComboBox*>(w)) return ls(cb->currentText());
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QLabel*>(w))
        return ls(c->raw_text);
    return ls(c->raw_text);
}

void ctl_set_text(DialogHandle d, int id, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    QString t = qs(text);
    QWidget* w = c->w;
    // raw_text is stored for every kind of control before the widget is updated, so ctl_text
    // returns it even where the widget shows nothing.
    c->raw_text = t;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Setting only on a difference keeps an unchanged text from sending EN_UPDATE and
        // EN_CHANGE.
        if (e->text() != t) e->setText(t);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        if (e->toPlainText() != crlf_to_lf(t)) e->setPlainText(crlf_to_lf(t));
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        if (cb->isEditable())
            cb->setEditText(t);
        else
            cb->setCurrentIndex(cb->findText(t));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(t);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(t);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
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

int ctl_check(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    if (auto* cb = qobject_cast<QCheckBox*>(c->w.data()))
        return cb->checkState() == Qt::Checked ? 1 : cb->checkState() == Qt::PartiallyChecked ? 2 : 0;
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) return b->isChecked() ? 1 : 0;
    return 0;
}

void ctl_set_check(DialogHandle d, int id, int state) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* cb = qobject_cast<QCheckBox*>(c->w.data())) {
        // State 2 on a two-state check box unchecks it. Setting the state by code sends no
        // BN_CLICKED, since clicked is only emitted for clicks.
        cb->setCheckState(state == 1                       ? Qt::Checked
                          : state == 2 && cb->isTristate() ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
        return;
    }
    auto* b = qobject_cast<QAbstractButton*>(c->w.data());
    // Buttons that cannot be checked, such as push buttons, ignore the call.
    if (!b || !b->isCheckable()) return;
    // A button of an exclusive group can only be unchecked outside it.
    QButtonGroup* g = b->group();
    if (g && state == 0 && b->isChecked()) {
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
    } else {
        b->setChecked(state != 0);
    }
}

int ctl_get(DialogHandle d, int id, CtlProp p) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    QWidget* w = c->w;
    switch (p) {
        case CtlProp::SelStart:
        case CtlProp::SelEnd:
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                // With no selection, both SelStart and SelEnd return the caret.
                if (!e->hasSelectedText()) return e->cursorPosition();
                return p == CtlProp::SelStart ? e->selectionStart() : e->selectionEnd();
            }
            if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                QTextCursor cur = e->textCursor();
                // The document counts each line break as one character. Adding the block number
                // turns the position into one in CR LF text. For example, in "ab\ncd" position 4,
                // before 'd', lies in block 1, giving 5, the index of 'd' in "ab\r\ncd".
                int pos = p == CtlProp::SelStart ? cur.selectionStart() : cur.selectionEnd();
                // Each line break counts two characters in the window text.
                return pos + cur.document()->findBlock(pos).blockNumber();
            }
            return 0;
        case CtlProp::Min:
            // A scroll bar returns its stored values. UpDown has no meta-object of its own, so it
            // is recognised with dynamic_cast, because qobject_cast would only see a QSpinBox.
            if (c->cls == Cls::ScrollBar) return c->sb_min;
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
            // cls says the widget is a TabControl, which qobject_cast cannot tell.
            if (c->cls == Cls::Tab) return static_cast<TabControl*>(w)->bar->count();
            return 0;
        case CtlProp::Current:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                auto sel = l->selectedItems();
                // In single selection, nothing selected gives -1 even when a row is current. In
                // the multiple-selection modes the focus row is returned instead.
                if (l->selectionMode() == QAbstractItemView::SingleSelection)
                    return sel.isEmpty() ? -1 : l->row(sel.first());
                return l->currentRow();
            }
            if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->currentIndex();
            if (c->cls == Cls::Tab) return static_cast<TabControl*>(w)->reported;
            return -1;
        case CtlProp::Multiple:
            if (auto* l = qobject_cast<QListWidget*>(w))
                return l->selectionMode() != QAbstractItemView::SingleSelection;
            return 0;
        // The arrows stand for the whole widget's enabled state.
        case CtlProp::ArrowsOn: return w->isEnabled() ? 1 : 0;
    }
    return 0;
}

void ctl_set(DialogHandle d, int id, CtlProp p, int v) {
    Control* c = ctl(d, id);
    if (!c) return;
    QWidget* w = c->w;
    switch (p) {
        case CtlProp::SelStart:
        case CtlProp::SelEnd:
            // SelStart and SelEnd both only move the caret, clamped to the text, and never select
            // anything.
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                e->setCursorPosition(std::clamp(v, 0, static_cast<int>(e->text().size())));
            } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
                QTextCursor cur = e->textCursor();
                // Count the window text's two-character line breaks as one.
                QString text = lf_to_crlf(e->toPlainText());
                int pos = std::clamp(v, 0, static_cast<int>(text.size()));
                int breaks = static_cast<int>(text.left(pos).count(QStringLiteral("\r\n")));
                cur.setPosition(std::clamp(pos - breaks, 0, static_cast<int>(e->toPlainText().size())));
                e->setTextCursor(cur);
            }
            break;
        case CtlProp::Min:
            if (c->cls == Cls::ScrollBar) {
                c->sb_min = v;
                sb_apply(*c);
            } else if (auto* s = dynamic_cast<UpDown*>(w)) {
                s->lower = v;
                s->apply_range();
            } else if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
                // Signals are blocked, so a clamped position sends no event to the owner.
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
                // setValue clamps to the widget's range; for a scroll bar that is the derived
                // range, so with page 10 on 0..100 a value of 100 becomes 91. Only actionTriggered
                // is connected, so no scroll event is sent. The spin box branch, by contrast,
                // sends one through valueChanged.
                s->setValue(v);
                s->setSliderPosition(s->value());
            } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
                s->setValue(v);
            } else if (auto* s = qobject_cast<QProgressBar*>(w)) {
                s->setValue(std::clamp(v, s->minimum(), s->maximum()));
            }
            break;
        case CtlProp::Current:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                // An index out of range clears both the selection and the current row.
                if (v < 0 || v >= l->count()) {
                    l->clearSelection();
                    l->setCurrentRow(-1);
                } else {
                    l->setCurrentRow(v);
                }
            } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
                cb->setCurrentIndex(v >= 0 && v < cb->count() ? v : -1);
            } else if (c->cls == Cls::Tab) {
                auto* tc = static_cast<TabControl*>(w);
                // An index out of range leaves the current tab as it is. A valid new index runs
                // the currentChanged handler, which notifies the owner and updates reported before
                // this line copies it again.
                if (v >= 0 && v < tc->bar->count()) tc->bar->setCurrentIndex(v);
                tc->reported = tc->bar->currentIndex();
            }
            break;
        case CtlProp::ArrowsOn: w->setEnabled(v != 0); break;
        // Count and Multiple are read only; setting them does nothing.
        case CtlProp::Count:
        case CtlProp::Multiple: break;
    }
}

void ctl_items_clear(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) l->clear();
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        // An editable combo keeps its typed text across the clear.
        QString edit = cb->isEditable() ? cb->currentText() : QString();
        cb->clear();
        if (cb->isEditable()) cb->setEditText(edit);
    }
    if (c->cls == Cls::Tab) {
        auto* tc = static_cast<TabControl*>(c->w.data());
        while (tc->bar->count()) tc->bar->removeTab(tc->bar->count() - 1);
        tc->reported = tc->bar->currentIndex();
    }
}

void ctl_item_insert(DialogHandle d, int id, int index, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) l->insertItem(index, qs(text));
    if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        QString edit = cb->currentText();
        // Inserting into an empty combo makes the new item current. An editable combo that had no
        // current item gets its -1 index and its typed text back.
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
        // Inserting a first tab makes it current through currentChanged, which notifies the owner;
        // reported is refreshed either way.
        tc->reported = tc->bar->currentIndex();
    }
}

void ctl_item_add(DialogHandle d, int id, const std::string& text) {
    // Appends at the current count; a control with no item list reports a count of 0.
    ctl_item_insert(d, id, ctl_get(d, id, CtlProp::Count), text);
}

void ctl_item_remove(DialogHandle d, int id, int index) {
    Control* c = ctl(d, id);
    if (!c) return;
    // takeItem hands the item over, so it is deleted here; an index out of range gives null, and
    // deleting null does nothing.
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

std::vector<int> ctl_selected(DialogHandle d, int id) {
    std::vector<int> out;
    Control* c = ctl(d, id);
    if (!c) return out;
    if (auto* l = qobject_cast<QListWidget*>(c->w.data())) {
        // Indexes come out in ascending order.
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

std::vector<DialogHandle> ctl_tab_pages(DialogHandle d, int id) {
    std::vector<DialogHandle> out;
    DialogObject* o = valid(d);
    if (!o) return out;
    for (DialogHandle p : o->pages)
        if (valid(p) && p->host_tab == id) out.push_back(p);
    return out;
}

void ctl_tab_show_page(DialogHandle d, int id, DialogHandle page) {
    Control* c = ctl(d, id);
    if (!c || c->cls != Cls::Tab || !valid(page) || !page->win) return;
    // A page that is already visible is not moved. Its geometry is set only when it is shown, in
    // the tab control's coordinates, since the control is its parent.
    if (page->win->isVisible()) return;
    page->win->setGeometry(static_cast<TabControl*>(c->w.data())->display_area());
    page->win->show();
}

void ctl_tab_hide_page(DialogHandle page) {
    if (valid(page) && page->win && page->win->isVisible()) page->win->hide();
}

intptr_t ctl_handle(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    // The handle is the widget's address as an integer, or 0 when there is no such control.
    return c ? reinterpret_cast<intptr_t>(c->w.data()) : 0;
}

bool ctl_resolve(intptr_t handle, DialogHandle* d, int* id) {
    if (!handle) return false;
    // Searches every live dialog and takes the first match; when nothing matches, d and id are
    // left untouched.
    for (DialogObject* o : registry())
        for (auto& c : o->controls)
            if (c.w && reinterpret_cast<intptr_t>(c.w.data()) == handle) {
                *d = o;
                *id = c.id;
                return true;
            }
    return false;
}

intptr_t ctl_message(DialogHandle d, int id, uint32_t msg, uintptr_t p1, intptr_t p2) {
    Control* c = ctl(d, id);
    if (!c) return 0;
    switch (msg) {
        case 0x000C:  // set text
            // A null text pointer sets the empty string.
            ctl_set_text(d, id, p2 ? reinterpret_cast<const char*>(p2) : "");
            return 1;
        case 0x000D: {  // get text into a buffer of p1 bytes
            std::string t = ctl_text(d, id);
            if (p1 == 0 || !p2) return 0;
            // At most p1 − 1 bytes are copied, followed by a terminating zero. For example,
            // "Hello" with p1 4 gives "Hel" and returns 3. With p1 0 nothing is written and 0 is
            // returned.
            size_t n = std::min(t.size(), static_cast<size_t>(p1) - 1);
            std::memcpy(reinterpret_cast<char*>(p2), t.data(), n);
            reinterpret_cast<char*>(p2)[n] = 0;
            return static_cast<intptr_t>(n);
        }
        case 0x000E: return static_cast<intptr_t>(ctl_text(d, id).size());
        case 0x00F0: return ctl_check(d, id);  // check state
        case 0x00F1: ctl_set_check(d, id, static_cast<int>(p1)); return 0;
        case 0x00F5:  // click
            if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) b->click();
            return 0;
        case 0x0143:  // add string (combo box)
        case 0x0180:  // add string (list box)
            ctl_item_add(d, id, p2 ? reinterpret_cast<const char*>(p2) : "");
            // Returns the new item's index, which is the count after adding minus one.
            return ctl_get(d, id, CtlProp::Count) - 1;
        case 0x0146:
        case 0x018B:
        // These three numbers all return the item count; the next three return the current item.
        case 0x1304: return ctl_get(d, id, CtlProp::Count);
        case 0x0147:
        case 0x0188:
        case 0x130B: return ctl_get(d, id, CtlProp::Current);
        case 0x014E:
        case 0x0186:
        // Sets the current item and returns the item that is current afterwards, which is -1 when
        // the index was out of range.
        case 0x130C: ctl_set(d, id, CtlProp::Current, static_cast<int>(p1)); return ctl_get(d, id, CtlProp::Current);
    }
    return 0;
}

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
    // The key goes to the focused widget if it belongs to this dialog. Otherwise it goes to the
    // dialog's own focus widget, or to the dialog itself.
    if (!target || target->window() != o->win) target = o->win->focusWidget() ? o->win->focusWidget() : o->win.data();
    QPointer<QWidget> t(target);
    // Space and Enter also carry text, so widgets that read the event's text react as they would
    // to typing.
    QString text = key == DlgKey::Space ? QStringLiteral(" ") : key == DlgKey::Enter ? QStringLiteral("\r") : QString();
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(t, &press);
    // The press may end the dialog, which takes its widgets down; the release is sent only while
    // the target still exists.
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
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) b->click();
}

void dlg_test_close(DialogHandle d) {
    DialogObject* o = valid(d);
    // close() goes through closeEvent, so the owner receives command 2 with code 0.
    if (o && o->win) o->win->close();
}

void dlg_test_type(DialogHandle d, int id, const std::string& text) {
    Control* c = ctl(d, id);
    if (!c) return;
    QWidget* target = c->w;
    if (auto* cb = qobject_cast<QComboBox*>(target))
        if (cb->lineEdit()) target = cb->lineEdit();
    target->setFocus();
    // Each character is sent as one key press carrying that text, without release events. Sending
    // stops if the target is deleted along the way.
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
        // A single-selection list moves its current row; the other modes toggle the item. Either
        // way, the selection change notifies the owner.
        if (l->selectionMode() == QAbstractItemView::SingleSelection)
            l->setCurrentRow(index);
        else if (index >= 0 && index < l->count())
            l->item(index)->setSelected(!l->item(index)->isSelected());
    } else if (auto* cb = qobject_cast<QComboBox*>(c->w.data())) {
        cb->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so it is emitted here by hand to send
        // CBN_SELCHANGE as a user's choice would.
        emit cb->activated(index);
    } else if (c->cls == Cls::Tab) {
        static_cast<TabControl*>(c->w.data())->bar->setCurrentIndex(index);
    }
}

void dlg_test_scroll(DialogHandle d, int id, int code) {
    Control* c = ctl(d, id);
    if (!c) return;
    if (auto* s = qobject_cast<QAbstractSlider*>(c->w.data())) {
        QAbstractSlider::SliderAction a = QAbstractSlider::SliderNoAction;
        // Codes without an action, such as the thumb codes, leave SliderNoAction. Any real action
        // emits actionTriggered, and with it a scroll event.
        switch (code) {
            case kScrollLineUp: a = QAbstractSlider::SliderSingleStepSub; break;
            case kScrollLineDown: a = QAbstractSlider::SliderSingleStepAdd; break;
            case kScrollPageUp: a = QAbstractSlider::SliderPageStepSub; break;
            case kScrollPageDown: a = QAbstractSlider::SliderPageStepAdd; break;
            case kScrollTop: a = QAbstractSlider::SliderToMinimum; break;
            case kScrollBottom: a = QAbstractSlider::SliderToMaximum; break;
        }
        s->triggerAction(a);
    } else if (auto* sp = qobject_cast<QSpinBox*>(c->w.data())) {
        // Line-up steps down and every other code steps up; UpDown reverses both when its range
        // runs downward.
        sp->stepBy(code == kScrollLineUp ? -1 : 1);
    }
}

int dlg_test_focus_id(DialogHandle d) {
    DialogObject* o = valid(d);
    if (!o) return 0;
    QWidget* f = QApplication::focusWidget();
    if (!f && o->win) f = o->win->focusWidget();
    // Walks up the parents, so focus inside a combo's line edit gives the combo's id. When the
    // application's focus lies in another window, nothing matches and 0 is returned.
    for (; f; f = f->parentWidget())
        for (auto& c : o->controls)
            if (c.w == f) return c.id;
    return 0;
}

std::string dlg_test_shown_text(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    // Labels give the text they display. Buttons and group boxes give their widget text, and every
    // other control falls back to ctl_text.
    if (auto* l = qobject_cast<QLabel*>(c->w.data())) return ls(l->text());
    if (auto* b = qobject_cast<QAbstractButton*>(c->w.data())) return ls(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(c->w.data())) return ls(g->title());
    return ctl_text(d, id);
}

Rect dlg_test_geometry(DialogHandle d, int id) {
    Control* c = ctl(d, id);
    if (!c) return {};
    // The geometry is relative to the control's parent widget, which is the dialog's client area
    // for every control built into it.
    QRect g = c->w->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

}  // namespace rv::plat
