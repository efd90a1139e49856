// Internal to the dialog windows of the platform layer: the pieces the
// dialog window, the control kinds, the signals to the runtime and the
// control access share (message thread).
#pragma once

#include <QButtonGroup>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <set>
#include <string>
#include <vector>

#include "runtime/platform/dialog_window.h"
#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

namespace dlgwin {

enum class Cls { Button, Edit, Static, ListBox, ScrollBar, Combo, Spin, Slider, Progress, Tab, Other };

inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsChild = 0x40000000;
inline constexpr uint32_t kWsVScroll = 0x00200000;
inline constexpr uint32_t kWsHScroll = 0x00100000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
inline constexpr uint32_t kWsCaption = 0x00C00000;
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kDsCenter = 0x0800;
inline constexpr uint32_t kBsDefPushButton = 1;
// The command Enter sends when the dialog has no default push button.
inline constexpr int kIdDefaultCommand = 1;

// The kind of control a template item makes.
Cls classify(const DlgItemSpec& it);
// Text shown for a title with '&' marks: the marks removed, "&&" kept as one.
QString without_marks(const QString& s);

// A radio button that does not check itself when clicked.
class PlainRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

// Tab control: the tab row and a display area for pages.
class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
        bar->setDrawBase(true);
        bar->setExpanding(false);
    }
    QRect display_area() const {
        int top = bar->sizeHint().height();
        return QRect(4, top + 4, std::max(0, width() - 8), std::max(0, height() - top - 8));
    }
    QTabBar* bar;
    int reported = -1;  // the current tab as the dialog last learned it

protected:
    void resizeEvent(QResizeEvent*) override { bar->setGeometry(0, 0, width(), bar->sizeHint().height()); }
    void paintEvent(QPaintEvent*) override {}
};

// An up-down control: a number with two arrows; its range may run downwards.
class UpDown : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    int lower = 0, upper = 100;
    void apply_range() {
        QSignalBlocker b(this);
        setRange(std::min(lower, upper), std::max(lower, upper));
    }
    void stepBy(int steps) override { QSpinBox::stepBy(upper < lower ? -steps : steps); }
};

struct Control {
    int id = 0;
    Cls cls = Cls::Other;
    uint32_t style = 0;
    QPointer<QWidget> w;
    QString raw_text;                           // window text as set, with its '&' marks
    int sb_min = 0, sb_max = 100, sb_page = 0;  // scroll bar range as given
};

inline QString crlf_to_lf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
inline QString lf_to_crlf(QString s) { return s.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }

// A scroll bar's range and page as given, applied to its widget.
void sb_apply(Control& c);

class DialogWindow;

}  // namespace dlgwin

using dlgwin::Cls;
using dlgwin::Control;
using dlgwin::DialogWindow;

struct DialogObject {
    QPointer<DialogWindow> win;
    DialogEvents* events = nullptr;
    bool modal = false;
    bool ended = false;
    bool destroyed = false;
    int result = 0;
    QEventLoop* loop = nullptr;
    // Context of every connection and event filter that calls back here.
    QPointer<QObject> guard;
    DialogHandle host = nullptr;
    int host_tab = 0;
    std::vector<Control> controls;
    std::vector<DialogHandle> pages;  // modeless dialogs placed in tab controls
    Control* find(int id) {
        for (auto& c : controls)
            if (c.id == id && c.w) return &c;
        return nullptr;
    }
};

namespace dlgwin {

// Every dialog that exists.
std::set<DialogObject*>& registry();
// The dialog when it exists and is not being destroyed.
DialogObject* valid(DialogHandle d);
// Its control `id`, null when none.
Control* ctl(DialogHandle d, int id);
// Takes the dialog down now: its pages, the runtime's destroyed call, the
// window.
void destroy_now(DialogObject* o);

// Builds the control of one template item into the dialog (dialog units of
// bx x by pixels); automatic radio buttons join the open `group`.
// Names edits, lists and combo boxes after the static text before them.
void name_controls_by_labels(DialogObject& o);
void build_control(DialogObject* o, QWidget* parent, const DlgItemSpec& it, int bx, int by,
                   std::vector<QButtonGroup*>& groups, QButtonGroup*& group);
// Connects a control's signals and events to the dialog's events.
void wire_signals(DialogObject* o, Cls cls, QWidget* w, const DlgItemSpec& it);

class DialogWindow : public QDialog {
public:
    DialogWindow(DialogObject* o, QWidget* parent, Qt::WindowFlags f) : QDialog(parent, f), obj(o) {}
    DialogObject* obj;

    // Enter outside a push button: the template's default push button, or
    // without one the dialog's default command, OK (1), as a click of that
    // id. The toolkit's own choice (the next auto-default button after the
    // focus) is not the dialog's.
    void press_default() {
        if (!obj || obj->destroyed || !obj->events) return;
        for (auto& c : obj->controls) {
            if (c.cls != Cls::Button || (c.style & 0xF) != kBsDefPushButton || !c.w) continue;
            if (c.w->isEnabled() && c.w->isVisible()) static_cast<QAbstractButton*>(c.w.data())->click();
            return;
        }
        Control* ok = obj->find(kIdDefaultCommand);
        if (ok && !ok->w->isEnabled()) return;
        obj->events->command(obj, kIdDefaultCommand, kBnClicked);
    }

    void reject() override {
        if (obj && obj->events && !obj->destroyed) obj->events->command(obj, 2, 0);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!enter || (e->modifiers() & ~Qt::KeypadModifier)) {
            QDialog::keyPressEvent(e);
            return;
        }
        // A push button with the focus takes Enter itself; anything else
        // that lets it through leaves it to the dialog.
        auto* pb = qobject_cast<QPushButton*>(focusWidget());
        if (pb && pb->isEnabled() && pb->window() == this)
            pb->click();
        else
            press_default();
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (obj && obj->events && !obj->destroyed) obj->events->command(obj, 2, 0);
    }
    void resizeEvent(QResizeEvent* e) override {
        QDialog::resizeEvent(e);
        if (obj && obj->events && !obj->destroyed && isVisible()) obj->events->resized(obj, 0);
    }
    void changeEvent(QEvent* e) override {
        QDialog::changeEvent(e);
        if (!obj || !obj->events || obj->destroyed) return;
        if (e->type() == QEvent::WindowStateChange) {
            if (windowState() & Qt::WindowMinimized)
                obj->events->resized(obj, 1);
            else if (windowState() & Qt::WindowMaximized)
                obj->events->resized(obj, 2);
        } else if (e->type() == QEvent::ActivationChange) {
            obj->events->activated(obj, isActiveWindow());
        }
    }
};

}  // namespace dlgwin

}  // namespace rv::plat
