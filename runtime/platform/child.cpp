// Child windows in the MDI client: a sub-window frame around a scrolling
// view that paints from the runtime's surface.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

// ---------------------------------------------------------------------------
// View

// What a screen reader finds in a child window: a document named by the
// window's title whose text is the text written to the window, with the
// text cursor as its caret. Read from the window's events on each request.
namespace {

class ChildViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChildViewAccessible(ChildView* view) : QAccessibleWidget(view, QAccessible::Document) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Handing out the text interface is what lets a screen reader find the text methods below;
        // every other interface type falls through to the widget's defaults.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    using QAccessibleWidget::text;  // the name and description
    // Both ends are clamped into the text, and a negative end means the end of the text. For
    // example, with 10 characters, text(3, -1) gives characters 3 to 9, text(12, 20) gives an
    // empty string because start clamps to 10, and an end before start also gives an empty string.
    QString text(int start, int end) const override {
        QString all = read(nullptr);
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(read(nullptr).size()); }
    // A caret of -1, which read reports when there are no events or the events report none, is
    // given as position 0.
    int cursorPosition() const override {
        int caret = -1;
        read(&caret);
        return std::max(caret, 0);
    }
    // The text is read-only to a screen reader: moving the caret, selecting and scrolling do
    // nothing, no selection is ever reported, and there is no character geometry or attribute run.
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    // Fetches the whole text, and the caret when caret is not null, fresh from the window's events
    // on every call. Without a view, handle or events, the text is empty and the caret is -1.
    QString read(int* caret) const {
        auto* view = static_cast<ChildView*>(widget());
        int where = -1;
        std::string text;
        if (view && view->handle && view->handle->child_events)
            text = view->handle->child_events->accessible_text(&where);
        if (caret) *caret = where;
        return qs(text);
    }
};

// Builds the accessible object only for a ChildView. For any other object it returns null, so the
// toolkit goes on to its other factories and defaults.
QAccessibleInterface* child_view_accessible(const QString&, QObject* object) {
    auto* view = dynamic_cast<ChildView*>(object);
    return view ? new ChildViewAccessible(view) : nullptr;
}

}  // namespace

ChildView::ChildView(WindowObject* h) : handle(h) {
    // The static's initializer runs once, so the factory is installed the first time any view is
    // built and never again.
    static const bool installed = (QAccessible::installFactory(child_view_accessible), true);
    (void)installed;
    // Both bars are always shown, so the viewport's size does not change when the content grows
    // past it or shrinks back.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The viewport is marked as painting all of its pixels itself, so the toolkit neither erases
    // nor fills it before paintEvent.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Moves are reported with or without a button held.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Each range runs from 0 to how far the content exceeds the viewport, and is never negative. For
// example, content 1000 wide in a 600-wide viewport scrolls 0 to 400 with a page step of 600. A
// zero-sized viewport still gets a page step of 1.
void ChildView::update_scroll_ranges() {
    QSize vs = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content_w - vs.width()));
    horizontalScrollBar()->setPageStep(std::max(1, vs.width()));
    verticalScrollBar()->setRange(0, std::max(0, content_h - vs.height()));
    verticalScrollBar()->setPageStep(std::max(1, vs.height()));
}

void ChildView::paintEvent(QPaintEvent*) {
    // The pending flag is cleared before painting, so a child_request_repaint made while painting
    // posts a new update instead of being dropped.
    handle->repaint_pending = false;
    QPainter p(viewport());
    PaintContext pc{&p};
    if (handle->child_events) handle->child_events->paint(pc, viewport()->width(), viewport()->height());
}

// The base class resizes the viewport first, so the ranges and the size reported to the events are
// the new ones. The state is only reported once the frame exists.
void ChildView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    update_scroll_ranges();
    if (handle->child_events && handle->sub) {
        ShowState s = handle->sub->isMinimized()   ? ShowState::Minimised
                      : handle->sub->isMaximized() ? ShowState::Maximised
                                                   : ShowState::Normal;
        handle->child_events->resized(s, viewport()->width(), viewport()->height());
    }
}

// The deltas are ignored. The view moves no pixels itself: it reports both bars' absolute values
// to the events and repaints the whole viewport, so the scroll offset is applied by the runtime's
// painting.
void ChildView::scrollContentsBy(int, int) {
    if (handle->child_events)
        handle->child_events->scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->update();
}

// Returns true when the events took the event. An event code of 0 (a middle or other button) or no
// events returns false, so the base class handles it instead.
bool ChildView::deliver_mouse(QMouseEvent* e, int event) {
    if (event == 0 || !handle->child_events) return false;
    // A press in a window that is not the active one activates it first, so
    // the press reaches the program as a press in the active window.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && handle->frame &&
        handle->sub && handle->frame->mdi->activeSubWindow() != handle->sub)
        child_activate(handle);
    // Activation calls out to the frame's events, which may lead to child_destroy and clear
    // child_events, so they are checked again.
    if (!handle->child_events) return false;
    // The position is in viewport coordinates; the scroll bar values are not added.
    QPoint p = e->position().toPoint();
    return handle->child_events->mouse_event(event, key_state_of(e), p.x(), p.y());
}

void ChildView::mousePressEvent(QMouseEvent* e) {
    if (!deliver_mouse(e, button_event(e, kMouseLeftDown, kMouseRightDown))) QAbstractScrollArea::mousePressEvent(e);
}

void ChildView::mouseReleaseEvent(QMouseEvent* e) {
    if (!deliver_mouse(e, button_event(e, kMouseLeftUp, kMouseRightUp))) QAbstractScrollArea::mouseReleaseEvent(e);
}

void ChildView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!deliver_mouse(e, button_event(e, kMouseLeftDouble, kMouseRightDouble)))
        QAbstractScrollArea::mouseDoubleClickEvent(e);
}

void ChildView::mouseMoveEvent(QMouseEvent* e) {
    if (!deliver_mouse(e, kMouseMove)) QAbstractScrollArea::mouseMoveEvent(e);
}

namespace {

// Letters and digits map to themselves, since the toolkit's codes for them are their upper-case
// ASCII codes. F1 to F12 map in order, so F5 gives kVkF1 + 4. Backtab counts as Tab, keypad Enter
// as Return, and any key not listed gives 0.
int virtual_key_of(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return kVkF1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return kVkBack;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return kVkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return kVkReturn;
        case Qt::Key_Shift: return kVkShift;
        case Qt::Key_Control: return kVkControl;
        case Qt::Key_Alt: return kVkMenu;
        case Qt::Key_Pause: return kVkPause;
        case Qt::Key_Escape: return kVkEscape;
        case Qt::Key_Space: return kVkSpace;
        case Qt::Key_PageUp: return kVkPrior;
        case Qt::Key_PageDown: return kVkNext;
        case Qt::Key_End: return kVkEnd;
        case Qt::Key_Home: return kVkHome;
        case Qt::Key_Left: return kVkLeft;
        case Qt::Key_Up: return kVkUp;
        case Qt::Key_Right: return kVkRight;
        case Qt::Key_Down: return kVkDown;
        case Qt::Key_Insert: return kVkInsert;
        case Qt::Key_Delete: return kVkDelete;
        default: return 0;
    }
}

// Only Shift, Ctrl and Alt are carried over; other modifiers are dropped.
int mods_of(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? kModShift : 0) | ((m & Qt::ControlModifier) ? kModCtrl : 0) |
           ((m & Qt::AltModifier) ? kModAlt : 0);
}

// The character a key press types: control characters for the control keys
// and Ctrl with a letter, else the Windows-1252 byte of its text (-1 when
// it has none); 0 when it types nothing.
int character_of(const QKeyEvent* e, int vk, int mods) {
    // Ctrl with a letter but without Alt gives its control code. For example, Ctrl+C (vk 'C')
    // gives 'C' - 'A' + 1 = 3.
    if ((mods & kModCtrl) && !(mods & kModAlt) && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    switch (vk) {
        case kVkBack:
        case kVkTab:
        case kVkReturn:
        case kVkEscape: return vk;
        default: break;
    }
    // Any other chord with Ctrl or Alt types nothing, so shortcuts do not also insert text.
    if (mods & (kModCtrl | kModAlt)) return 0;
    const QString text = e->text();
    if (text.isEmpty()) return 0;
    char32_t c = text.at(0).unicode();
    // A character outside the basic plane comes as a surrogate pair and is joined into one code
    // point before conversion.
    if (text.size() > 1 && text.at(0).isHighSurrogate()) c = QChar::surrogateToUcs4(text.at(0), text.at(1));
    // Control characters and DEL in the event's text type nothing; the control keys were already
    // handled above from vk.
    if (c < 0x20 || c == 0x7F) return 0;
    return cp1252_byte(c);
}

}  // namespace

// A key goes to key_down first. Only when key_down returns false is the typed character, if any,
// sent as a separate character event. A key the mapping does not know is still passed on, with vk
// 0.
void ChildView::keyPressEvent(QKeyEvent* e) {
    ChildEvents* ev = handle->child_events;
    if (!ev) return QAbstractScrollArea::keyPressEvent(e);
    const int vk = virtual_key_of(e->key());
    const int mods = mods_of(e->modifiers());
    // Accepted whether or not the runtime uses it, so the press does not propagate to the frame or
    // the MDI area.
    e->accept();
    if (ev->key_down(vk, mods)) return;
    int ch = character_of(e, vk, mods);
    if (ch != 0) ev->character(ch);
}

void ChildView::keyReleaseEvent(QKeyEvent* e) {
    ChildEvents* ev = handle->child_events;
    if (!ev) return QAbstractScrollArea::keyReleaseEvent(e);
    e->accept();
    // The releases between the presses of a held key are no releases: the
    // key is still down.
    if (e->isAutoRepeat()) return;
    ev->key_up(virtual_key_of(e->key()), mods_of(e->modifiers()));
}

// ---------------------------------------------------------------------------
// Sub-window frame

ChildFrame::ChildFrame(WindowObject* h) : handle(h) {
    // Closing does not delete the frame; child_destroy hides it and deletes it later itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // With CustomizeWindowHint only the listed hints are shown, and the close button hint is not
    // among them. Closing is offered through the system menu's Close entry, which apply_closable
    // shows or hides.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint);
}

// child_destroy sets destroying before it removes and hides the frame, so a close arriving during
// teardown is let through.
void ChildFrame::closeEvent(QCloseEvent* e) {
    if (destroying) {
        e->accept();
        return;
    }
    // A child window closes only when the runtime lets it.
    e->ignore();
    // When close_requested agrees, child_destroy runs, which clears child_events and sets
    // destroying; the event itself stays ignored.
    if (handle->child_events && handle->child_events->close_requested()) child_destroy(handle);
}

void ChildFrame::moveEvent(QMoveEvent* e) {
    QMdiSubWindow::moveEvent(e);
    // x() and y() are the frame's outer position within its parent in the MDI area.
    if (handle->child_events) handle->child_events->moved(x(), y());
}

void ChildFrame::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    // A minimise, maximise or restore updates the frame's system button and menu bar, then reports
    // the new state with the view's client size, as resizeEvent does.
    if (e->type() == QEvent::WindowStateChange) {
        if (handle->frame) handle->frame->sync_system_button();
        if (handle->frame) handle->frame->draw_menu_bar();
        if (handle->child_events && handle->view) {
            ShowState s = isMinimized()   ? ShowState::Minimised
                          : isMaximized() ? ShowState::Maximised
                                          : ShowState::Normal;
            handle->child_events->resized(s, handle->view->viewport()->width(), handle->view->viewport()->height());
        }
    }
}

// ---------------------------------------------------------------------------
// Operations

namespace {
// This is the validity check every operation below shares. A null handle, a window that is not a
// child, or a destroyed child (child_destroy clears widget) gives null; sub itself is not cleared.
ChildFrame* sub_of(WindowHandle h) {
    if (!h || h->kind != WindowObject::Kind::Child || !h->widget) return nullptr;
    return h->sub;
}

// Shows or hides the "Close" entry (and the separator above it) of the
// child's system menu. The toolkit brings the entry back whenever it updates
// the menu, so this runs again each time the menu opens.
void apply_closable(ChildFrame* sub, bool closable) {
    // Without a system menu nothing changes.
    QMenu* menu = sub->systemMenu();
    if (!menu) return;
    QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* a = actions[i];
        // The entry is matched either by the standard Close shortcut or by text that starts with
        // "Close" once mnemonic ampersands are removed, so "&Close" matches.
        bool is_close = a->shortcut() == QKeySequence(QKeySequence::Close) ||
                        a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Close"));
        if (!is_close) continue;
        a->setVisible(closable);
        a->setEnabled(closable);
        // When the entry is shown, its text is reset to include the Ctrl+F4 label.
        if (closable) a->setText(QStringLiteral("&Close\tCtrl+F4"));
        // Only a separator directly above the entry is hidden or shown with it.
        if (i > 0 && actions[i - 1]->isSeparator()) actions[i - 1]->setVisible(closable);
    }
}
}  // namespace

// Returns null unless frame is a frame window. Builds the handle, the sub-window and the view, all
// pointing at the same handle. The sub-window is added to the MDI area hidden, with Close hidden,
// until child_show or child_activate shows it.
WindowHandle child_create(WindowHandle frame, const std::string& caption, ChildEvents* events) {
    if (!frame || !frame->frame) return nullptr;
    FrameWindow* fw = frame->frame;
    auto* h = new WindowObject{WindowObject::Kind::Child, nullptr, fw};
    h->child_events = events;
    auto* sub = new ChildFrame(h);
    auto* view = new ChildView(h);
    h->sub = sub;
    h->view = view;
    h->widget = sub;
    sub->setWidget(view);
    sub->setWindowTitle(qs(caption));
    view->setAccessibleName(qs(caption));  // a screen reader names the drawing by the title
    sub->setWindowIcon(child_icon());
    fw->mdi->addSubWindow(sub);
    if (QMenu* menu = sub->systemMenu())
        QObject::connect(menu, &QMenu::aboutToShow, sub, [h] {
            if (h->sub) apply_closable(h->sub, h->closable);
        });
    apply_closable(sub, false);
    sub->hide();
    return h;
}

// The order matters. The events are detached first, so nothing reaches the runtime during
// teardown. destroying lets any close through. The frame is deleted later, since this may run
// inside its own closeEvent. The handle itself is not freed: the cleared widget is what makes
// sub_of reject it.
void child_destroy(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return;
    ChildEvents* ev = child->child_events;
    child->child_events = nullptr;
    sub->destroying = true;
    if (child->frame) child->frame->mdi->removeSubWindow(sub);
    sub->hide();
    sub->deleteLater();
    child->widget = nullptr;
    // The events hear of the destruction only after the window already reads as invalid.
    if (ev) ev->destroyed();
    if (child->frame) {
        child->frame->sync_system_button();
        child->frame->draw_menu_bar();
    }
}

bool child_is_valid(WindowHandle child) { return sub_of(child) != nullptr; }

void child_set_caption(WindowHandle child, const std::string& caption) {
    if (ChildFrame* sub = sub_of(child)) {
        sub->setWindowTitle(qs(caption));
        if (child->view) child->view->setAccessibleName(qs(caption));
    }
}

void child_set_description(WindowHandle child, const std::string& text) {
    if (sub_of(child) && child->view) child->view->setAccessibleDescription(qs(text));
}

std::string child_caption(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    return sub ? ls(sub->windowTitle()) : std::string();
}

void child_show(WindowHandle child, ShowState s) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return;
    // Only the first showing of a window that has not been placed gets the default size;
    // child_move_resize_outer also marks it placed.
    if (!child->placed && child->frame) {
        // A new window takes three quarters of the client area, as a default
        // placement does; fitting to its surface may shrink it afterwards.
        child->placed = true;
        QSize area = child->frame->mdi->viewport()->size();
        // For example, an 800 by 600 area gives 600 by 450, while a 200 by 100 area gives 200 by
        // 150 because of the minimums.
        sub->resize(std::max(200, area.width() * 3 / 4), std::max(150, area.height() * 3 / 4));
    }
    switch (s) {
        case ShowState::Minimised: sub->showMinimized(); break;
        case ShowState::Maximised: sub->showMaximized(); break;
        case ShowState::Normal: sub->showNormal(); break;
    }
}

void child_activate(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub || !child->frame) return;
    // A hidden window is shown before it is made active.
    if (!sub->isVisible()) sub->show();
    QMdiSubWindow* before = child->frame->mdi->activeSubWindow();
    child->frame->mdi->setActiveSubWindow(sub);
    // Already the toolkit's active window while hidden: no signal comes, so
    // the frame hears of the activation here.
    if (before == sub && child->frame->events) child->frame->events->child_activated(child);
}

ShowState child_state(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return ShowState::Normal;
    if (sub->isMinimized()) return ShowState::Minimised;
    if (sub->isMaximized()) return ShowState::Maximised;
    return ShowState::Normal;
}

Rect child_outer_rect(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return {};
    return {sub->x(), sub->y(), sub->width(), sub->height()};
}

Rect child_client_rect(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return {};
    // The client rectangle is the view's viewport, so it leaves out the scroll bars, and its
    // origin is always 0, 0.
    QWidget* vp = child->view->viewport();
    return {0, 0, vp->width(), vp->height()};
}

void child_move_resize_outer(WindowHandle child, const Rect& r) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return;
    child->placed = true;
    // Width and height are kept at least 1. Marking the window placed stops child_show from
    // resizing it to the default later.
    sub->setGeometry(r.x, r.y, std::max(1, r.w), std::max(1, r.h));
}

// The width the sub-window's frame adds: the style's frame width on each side.
int child_frame_extra_w() {
    QStyle* s = QApplication::style();
    return 2 * s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
}

// The height the frame adds: the frame width at the top and bottom plus the style's title bar
// height.
int child_frame_extra_h() {
    QStyle* s = QApplication::style();
    return 2 * s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + s->pixelMetric(QStyle::PM_TitleBarHeight);
}

void child_set_closable(WindowHandle child, bool closable) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return;
    child->closable = closable;
    apply_closable(sub, closable);
}

// Answers from the menu itself, after re-applying the stored flag, so it reports what the menu
// shows. No menu means false. Here the entry is matched by its text only.
bool child_closable(WindowHandle child) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return false;
    apply_closable(sub, child->closable);
    QMenu* menu = sub->systemMenu();
    if (!menu) return false;
    for (QAction* a : menu->actions())
        if (a->isVisible() && a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Close"))) return true;
    return false;
}

// The ranges are set before the values, so the values are checked against the new ranges; the bars
// clamp any value outside them. A value that changes calls scrollContentsBy, which reports the
// position to the events and repaints.
void child_set_scroll(WindowHandle child, int content_w, int content_h, int x, int y) {
    ChildFrame* sub = sub_of(child);
    if (!sub) return;
    ChildView* v = child->view;
    v->content_w = content_w;
    v->content_h = content_h;
    v->update_scroll_ranges();
    v->horizontalScrollBar()->setValue(x);
    v->verticalScrollBar()->setValue(y);
}

// An invalid window reads as position 0, 0; either out pointer may be null.
void child_scroll_pos(WindowHandle child, int* x, int* y) {
    ChildFrame* sub = sub_of(child);
    int sx = 0, sy = 0;
    if (sub) {
        sx = child->view->horizontalScrollBar()->value();
        sy = child->view->verticalScrollBar()->value();
    }
    if (x) *x = sx;
    if (y) *y = sy;
}

// The scroll runs later on the message thread, and validity is checked there, since the window may
// be destroyed in between. The bar clamps the result; for example, at 390 in a range of 0 to 400,
// a dy of 30 stops at 400.
void child_scroll_by_later(WindowHandle child, int dy) {
    if (!child || child->kind != WindowObject::Kind::Child || dy == 0) return;
    post_paint_to_message_thread([child, dy] {
        if (!child_is_valid(child)) return;
        QScrollBar* bar = child->view->verticalScrollBar();
        bar->setValue(bar->value() + dy);
    });
}

void child_request_repaint(WindowHandle child) {
    if (!child || child->kind != WindowObject::Kind::Child) return;
    // Requests are coalesced. Only the first request posts a task; later ones return until the
    // posted task or paintEvent clears the flag. The atomic exchange keeps this correct when
    // requests come from several threads.
    if (child->repaint_pending.exchange(true)) return;
    post_paint_to_message_thread([child] {
        child->repaint_pending = false;
        if (child_is_valid(child)) child->view->viewport()->update();
    });
}

void child_repaint_now(WindowHandle child) {
    if (!sub_of(child)) return;
    PaintNow now;
    // repaint() paints at once, before returning, rather than queuing as update() does.
    child->view->viewport()->repaint();
}

void child_repaint_later(WindowHandle child, int ms) {
    // At most one delayed repaint waits per view. Calls made while one waits are dropped, even
    // with a shorter delay.
    if (!sub_of(child) || child->view->repaint_later_pending) return;
    ChildView* view = child->view;
    view->repaint_later_pending = true;
    // The timer belongs to the view: it goes with the window.
    QTimer::singleShot(ms, view, [view] {
        view->repaint_later_pending = false;
        view->viewport()->update();
    });
}

// The id is the frame's address, or null for an invalid window.
void* child_native_id(WindowHandle child) { return sub_of(child); }

Snapshot child_snapshot(WindowHandle child) {
    if (!sub_of(child)) return {};
    // The snapshot is the viewport as drawn, without the scroll bars or the frame.
    return snapshot_of(child->view->viewport()->grab().toImage());
}

// Alt is not represented in the mouse key state.
int key_state_of(const QMouseEvent* e) {
    int k = 0;
    Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton) k |= kMouseKeyLeft;
    if (b & Qt::RightButton) k |= kMouseKeyRight;
    if (b & Qt::MiddleButton) k |= kMouseKeyMiddle;
    Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier) k |= kMouseKeyShift;
    if (m & Qt::ControlModifier) k |= kMouseKeyControl;
    return k;
}

// The event bit of a press, release or double click; 0 for other buttons.
int button_event(const QMouseEvent* e, int left, int right) {
    if (e->button() == Qt::LeftButton) return left;
    if (e->button() == Qt::RightButton) return right;
    return 0;
}

// Turns a runtime event code and key state into the parts of a toolkit event. Type and button
// start as a move with no button, and an unknown code returns false. For example, kMouseLeftDown
// with kMouseKeyLeft | kMouseKeyShift gives a left press with the left button held and Shift down.
bool posted_mouse(int event, int key_state, PostedMouse* m) {
    m->type = QEvent::MouseMove;
    m->button = Qt::NoButton;
    switch (event) {
        case kMouseLeftDown: m->type = QEvent::MouseButtonPress, m->button = Qt::LeftButton; break;
        case kMouseLeftUp: m->type = QEvent::MouseButtonRelease, m->button = Qt::LeftButton; break;
        case kMouseLeftDouble: m->type = QEvent::MouseButtonDblClick, m->button = Qt::LeftButton; break;
        case kMouseRightDown: m->type = QEvent::MouseButtonPress, m->button = Qt::RightButton; break;
        case kMouseRightUp: m->type = QEvent::MouseButtonRelease, m->button = Qt::RightButton; break;
        case kMouseRightDouble: m->type = QEvent::MouseButtonDblClick, m->button = Qt::RightButton; break;
        case kMouseMove: break;
        default: return false;
    }
    m->buttons = {};
    if (key_state & kMouseKeyLeft) m->buttons |= Qt::LeftButton;
    if (key_state & kMouseKeyRight) m->buttons |= Qt::RightButton;
    if (key_state & kMouseKeyMiddle) m->buttons |= Qt::MiddleButton;
    m->mods = {};
    if (key_state & kMouseKeyShift) m->mods |= Qt::ShiftModifier;
    if (key_state & kMouseKeyControl) m->mods |= Qt::ControlModifier;
    return true;
}

void child_post_mouse(WindowHandle child, int event, int key_state, int x, int y) {
    if (!child || child->kind != WindowObject::Kind::Child) return;
    PostedMouse m;
    if (!posted_mouse(event, key_state, &m)) return;
    // The view is looked up when the message is handled: the window may be
    // gone by then.
    post_to_message_thread([child, m, x, y] {
        if (!child_is_valid(child)) return;
        QWidget* vp = child->view->viewport();
        QPointF local(x, y);
        QMouseEvent e(m.type, local, vp->mapToGlobal(local), m.button, m.buttons, m.mods);
        // Sending to the viewport takes the event through the view's own mouse handlers, including
        // deliver_mouse's activation, as a real click would; x and y are viewport coordinates.
        QApplication::sendEvent(vp, &e);
    });
}

namespace {

// The toolkit's keys of the runtime's key codes other than letters, digits
// and function keys.
const int kQtKeys[][2] = {
    {kVkBack, Qt::Key_Backspace}, {kVkTab, Qt::Key_Tab},         {kVkReturn, Qt::Key_Return},
    {kVkShift, Qt::Key_Shift},    {kVkControl, Qt::Key_Control}, {kVkMenu, Qt::Key_Alt},
    {kVkPause, Qt::Key_Pause},    {kVkEscape, Qt::Key_Escape},   {kVkSpace, Qt::Key_Space},
    {kVkPrior, Qt::Key_PageUp},   {kVkNext, Qt::Key_PageDown},   {kVkEnd, Qt::Key_End},
    {kVkHome, Qt::Key_Home},      {kVkLeft, Qt::Key_Left},       {kVkUp, Qt::Key_Up},
    {kVkRight, Qt::Key_Right},    {kVkDown, Qt::Key_Down},       {kVkInsert, Qt::Key_Insert},
    {kVkDelete, Qt::Key_Delete},
};

}  // namespace

// Maps the key the reverse way from virtual_key_of. Letters and digits map as they are, F1 to F12
// by offset (kVkF1 + 4 gives F5), and the rest through kQtKeys. An unknown code sends key 0.
void child_post_key(WindowHandle child, int vk, int mods, const std::string& text) {
    if (!child || child->kind != WindowObject::Kind::Child) return;
    int key = 0;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        key = vk;
    } else if (vk >= kVkF1 && vk < kVkF1 + 12) {
        key = Qt::Key_F1 + (vk - kVkF1);
    } else {
        for (const auto& row : kQtKeys)
            if (row[0] == vk) key = row[1];
    }
    Qt::KeyboardModifiers m;
    if (mods & kModShift) m |= Qt::ShiftModifier;
    if (mods & kModCtrl) m |= Qt::ControlModifier;
    if (mods & kModAlt) m |= Qt::AltModifier;
    // The text is read as UTF-8 and becomes the event's text, which character_of reads for the
    // typed character.
    const QString qtext = QString::fromStdString(text);
    post_to_message_thread([child, key, m, qtext] {
        if (!child_is_valid(child)) return;
        // A press and then a release are sent together, as one complete keystroke.
        QKeyEvent press(QEvent::KeyPress, key, m, qtext);
        QApplication::sendEvent(child->view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, qtext);
        QApplication::sendEvent(child->view, &release);
    });
}

// Only codes in kQtKeys are mapped here; letters, digits and function keys give key 0. For presses
// = 3 the view gets: press, auto-repeat release, auto-repeat press, auto-repeat release,
// auto-repeat press, then a final plain release. Since keyReleaseEvent skips auto-repeat releases,
// the runtime sees three key_downs and one key_up.
void child_post_key_repeat(WindowHandle child, int vk, int mods, int presses) {
    if (!child || child->kind != WindowObject::Kind::Child) return;
    int key = 0;
    for (const auto& row : kQtKeys)
        if (row[0] == vk) key = row[1];
    Qt::KeyboardModifiers m;
    if (mods & kModShift) m |= Qt::ShiftModifier;
    if (mods & kModCtrl) m |= Qt::ControlModifier;
    if (mods & kModAlt) m |= Qt::AltModifier;
    post_to_message_thread([child, key, m, presses] {
        for (int i = 0; i < presses; ++i) {
            // Validity is checked before each step, because a handler may have destroyed the
            // window.
            if (!child_is_valid(child)) return;
            if (i > 0) {
                QKeyEvent up(QEvent::KeyRelease, key, m, QString(), true);
                QApplication::sendEvent(child->view, &up);
            }
            QKeyEvent down(QEvent::KeyPress, key, m, QString(), i > 0);
            QApplication::sendEvent(child->view, &down);
        }
        if (!child_is_valid(child)) return;
        QKeyEvent up(QEvent::KeyRelease, key, m, QString());
        QApplication::sendEvent(child->view, &up);
    });
}

// The interval is application-wide, not per window.
void set_double_click_interval(int ms) { QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms); }

int double_click_interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

// The QImage wraps the caller's pixels without copying, so they must stay valid during the draw.
// stride counts pixels, so a line is stride * 4 bytes. Equal source and destination sizes draw
// unscaled; otherwise the source is scaled to the destination.
void paint_image(PaintContext& pc, const uint32_t* pixels, int width, int height, int stride, const Rect& src,
                 const Rect& dst) {
    if (!pixels || width <= 0 || height <= 0) return;
    QImage img(reinterpret_cast<const uchar*>(pixels), width, height, stride * 4, QImage::Format_RGB32);
    QRect s(src.x, src.y, src.w, src.h), d(dst.x, dst.y, dst.w, dst.h);
    if (s.size() == d.size())
        pc.painter->drawImage(d.topLeft(), img, s);
    else
        pc.painter->drawImage(d, img, s);
}

void paint_invert(PaintContext& pc, const Rect& r) {
    QPainter& p = *pc.painter;
    p.save();
    // XOR with white flips every colour bit, so inverting the same rectangle twice restores it.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(r.x, r.y, r.w, r.h), QColor(255, 255, 255));
    p.restore();
}

void paint_fill(PaintContext& pc, const Rect& r, uint32_t rgb) {
    // QColor::fromRgb ignores the alpha byte of rgb, so the fill is always opaque.
    pc.painter->fillRect(QRect(r.x, r.y, r.w, r.h), QColor::fromRgb(rgb));
}

}  // namespace rv::plat
