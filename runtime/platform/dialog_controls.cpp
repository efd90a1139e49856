// Dialog controls: the widget each kind of template item makes, with its
// place, font, focus and visibility.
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
#include <algorithm>

#include "runtime/platform/dialog_parts.h"

namespace rv::plat::dlgwin {

namespace {

// Class names are compared case-insensitively with their bytes taken as Latin-1, so "button"
// matches "Button".
bool same(const std::string& a, const char* b) {
    return QString::fromLatin1(a.c_str()).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// An item given by ordinal is mapped directly. An item given by name is matched
// case-insensitively: the six basic names are turned into their ordinals, and the four other known
// names return their class at once. Any other name or ordinal gives Other.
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

// Each & is dropped and the character after it kept, so "Save &As" becomes "Save As" and "&&"
// becomes "&". A trailing & stays.
QString without_marks(const QString& s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// The Qt maximum is the top position of the page, so it is max minus page - 1: min 0, max 100 and
// page 10 give a range of 0..91 with a step of 10. A page of 0 or 1 keeps 0..100, the top never
// falls below min, and the step is at least 1.
void sb_apply(Control& c) {
    auto* sb = static_cast<QScrollBar*>(c.w.data());
    int page = std::max(c.sb_page, 0);
    int top = std::max(c.sb_min, c.sb_max - std::max(page - 1, 0));
    QSignalBlocker b(sb);
    sb->setRange(c.sb_min, top);
    sb->setPageStep(std::max(page, 1));
}

// Screen readers name an edit, list or combo box by the static text that
// precedes it in the template (its label), as a user reads the dialog.
void name_controls_by_labels(DialogObject& o) {
    // A label carries only from a static to the control right after it: any non-static control
    // clears it, and a second static replaces it.
    QString label;
    for (Control& c : o.controls) {
        if (c.cls == Cls::Static) {
            label = without_marks(c.raw_text).trimmed();
            if (label.endsWith(QLatin1Char(':'))) label.chop(1);
            continue;
        }
        bool named = c.cls == Cls::Edit || c.cls == Cls::ListBox || c.cls == Cls::Combo;
        // A name the widget already has is not overwritten.
        if (named && c.w && !label.isEmpty() && c.w->accessibleName().isEmpty()) c.w->setAccessibleName(label);
        label.clear();
    }
}

// Controls are appended to o->controls in template order, which name_controls_by_labels depends
// on. group carries the current radio group from one item to the next, and groups collects every
// group created. Dialog units are scaled by bx / 4 horizontally and by / 8 vertically.
void build_control(DialogObject* o, QWidget* parent, const DlgItemSpec& it, int bx, int by,
                   std::vector<QButtonGroup*>& groups, QButtonGroup*& group) {
    Control c;
    c.id = it.id;
    c.cls = classify(it);
    c.style = it.style;
    c.raw_text = qs(it.title);
    QWidget* w = nullptr;
    // An item with kWsGroup ends the current radio group, so the next type 9 radio button starts a
    // new one.
    if (it.style & kWsGroup) group = nullptr;
    switch (c.cls) {
        case Cls::Button: {
            int type = it.style & 0xF;
            // The low four bits pick the widget: 7 gives a group box, and 2, 3, 5 and 6 give check
            // boxes, with 5 and 6 tristate. 4 and 9 give radio buttons, and any other value gives
            // a push button that is the default when the type is 1.
            if (type == 7) {
                auto* g = new QGroupBox(qs(it.title), parent);
                // The group box lets mouse events through and is lowered behind its siblings at
                // the end, so clicks reach the controls inside its frame.
                g->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = g;
            } else if (type == 3 || type == 2 || type == 5 || type == 6) {
                auto* cb = new QCheckBox(qs(it.title), parent);
                cb->setTristate(type == 5 || type == 6);
                w = cb;
            } else if (type == 4 || type == 9) {
                QRadioButton* rb =
                    type == 9 ? new QRadioButton(qs(it.title), parent) : new PlainRadio(qs(it.title), parent);
                // Qt's auto-exclusivity is off for every radio button. Type 9 buttons get
                // exclusivity from a shared QButtonGroup, while type 4 buttons join no group.
                rb->setAutoExclusive(false);
                if (type == 9) {
                    // Consecutive type 9 buttons share one group until an item with kWsGroup
                    // resets it.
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
                pb->setAutoDefault(true);
                if (type == 1) pb->setDefault(true);
                w = pb;
            }
            break;
        }
        case Cls::Edit: {
            bool multi = it.style & 0x4;
            if (multi) {
                auto* e = new QPlainTextEdit(parent);
                e->setPlainText(crlf_to_lf(qs(it.title)));
                e->setReadOnly(it.style & 0x800);
                // Lines wrap only when neither kWsHScroll nor style bit 0x80 is set.
                bool wrap = !(it.style & kWsHScroll) && !(it.style & 0x80);
                e->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
                e->setVerticalScrollBarPolicy((it.style & kWsVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy((it.style & kWsHScroll) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
                // Tab moves focus out of a multi-line edit instead of inserting a tab character.
                e->setTabChangesFocus(true);
                w = e;
            } else {
                auto* e = new QLineEdit(qs(it.title), parent);
                e->setReadOnly(it.style & 0x800);
                if (it.style & 0x20) e->setEchoMode(QLineEdit::Password);
                if ((it.style & 3) == 1) e->setAlignment(Qt::AlignHCenter);
                if ((it.style & 3) == 2) e->setAlignment(Qt::AlignRight);
                e->setFrame(true);
                w = e;
            }
            break;
        }
        case Cls::Static: {
            auto* l = new QLabel(parent);
            int type = it.style & 0x1F;
            // Types 0 to 2, 0xB and 0xC show text, taken as plain text, not markup; types 0 to 2
            // also wrap and align left, centre or right. Types 4 to 9 draw a plain box, and 0x10
            // to 0x12 draw a sunken line or box. Any other type is an empty label.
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
            // Bit 0x8 is checked before 0x800, so MultiSelection wins when both are set.
            if (it.style & 0x8)
                lb->setSelectionMode(QAbstractItemView::MultiSelection);
            else if (it.style & 0x800)
                lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
            else
                lb->setSelectionMode(QAbstractItemView::SingleSelection);
            w = lb;
            break;
        }
        case Cls::ScrollBar: {
            auto* sb = new QScrollBar((it.style & 1) ? Qt::Vertical : Qt::Horizontal, parent);
            w = sb;
            break;
        }
        case Cls::Combo: {
            auto* cb = new QComboBox(parent);
            int type = it.style & 3;
            // The combo box is editable unless its two low style bits are 3.
            cb->setEditable(type != 3);
            cb->setInsertPolicy(QComboBox::NoInsert);
            w = cb;
            break;
        }
        case Cls::Spin: {
            auto* sp = new UpDown(parent);
            sp->apply_range();
            w = sp;
            break;
        }
        case Cls::Slider: {
            auto* sl = new QSlider((it.style & 2) ? Qt::Vertical : Qt::Horizontal, parent);
            sl->setRange(0, 100);
            if (it.style & 1) sl->setTickPosition(QSlider::TicksBelow);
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
            w = tc;
            break;
        }
        case Cls::Other: w = new QWidget(parent); break;
    }
    wire_signals(o, c.cls, w, it);
    w->setFont(parent->font());
    // For example, with bx 8 and by 16, an item at 10, 20 that is 40 by 14 becomes 20, 40 with a
    // size of 80 by 28 pixels.
    int height = it.h * by / 8;
    // A drop-down combo box's height in the template includes its list.
    if (c.cls == Cls::Combo && (it.style & 3) != 1) height = std::min(height, w->sizeHint().height());
    w->setGeometry(it.x * bx / 4, it.y * by / 8, it.w * bx / 4, height);
    w->setEnabled(!(it.style & kWsDisabled));
    // Statics, progress bars, Other widgets and group boxes never take focus. Every other control
    // is reached by Tab only when it has kWsTabStop, and otherwise only by clicking.
    bool focusable = c.cls != Cls::Static && c.cls != Cls::Progress && c.cls != Cls::Other &&
                     !(c.cls == Cls::Button && (it.style & 0xF) == 7);
    if (focusable)
        w->setFocusPolicy((it.style & kWsTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    else
        w->setFocusPolicy(Qt::NoFocus);
    if (c.cls == Cls::Button && (it.style & 0xF) == 7) w->lower();
    w->setVisible(it.style & kWsVisible);
    c.w = w;
    // The Control is appended only after its widget is set, so each entry in o->controls has a
    // widget.
    o->controls.push_back(c);
}

}  // namespace rv::plat::dlgwin
