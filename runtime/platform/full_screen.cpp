// The full-screen view: a borderless top-level window covering the whole
// screen, painted by the runtime through the child-window events.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

namespace {

// Forwards the view's paints, keys and mouse input to `events`. Once `events` is null, which
// `full_screen_close` arranges, every handler below does nothing.
class FullScreenWidget : public QWidget {
public:
    explicit FullScreenWidget(ChildEvents* ev) : events(ev) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Closing is refused in closeEvent, and the widget is freed only through `deleteLater` in
        // `full_screen_close`.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // Strong focus lets key presses reach the view. Mouse tracking reports moves even when no
        // button is held.
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    // Cleared by `full_screen_close` before `deleteLater`, so events still queued for the widget
    // reach nobody.
    ChildEvents* events;
    std::atomic<bool> repaint_pending{false};
    // At most one `full_screen_repaint_later` timer at a time. A second call while one waits is
    // dropped, so the earlier delay wins.
    bool repaint_later_pending = false;

protected:
    void paintEvent(QPaintEvent*) override {
        repaint_pending = false;
        QPainter p(this);
        PaintContext pc{&p};
        if (events) events->paint(pc, width(), height());
    }
    // Only Escape and Return/Enter get key codes. Any other key still goes out, as code 0 with its
    // modifiers; Ctrl+A, for example, becomes `key_down(0, kModCtrl)`.
    void keyPressEvent(QKeyEvent* e) override {
        e->accept();
        if (!events) return;
        int mods = 0;
        if (e->modifiers() & Qt::ShiftModifier) mods |= kModShift;
        if (e->modifiers() & Qt::ControlModifier) mods |= kModCtrl;
        if (e->modifiers() & Qt::AltModifier) mods |= kModAlt;
        int vk = 0;
        switch (e->key()) {
            case Qt::Key_Escape: vk = kVkEscape; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: vk = kVkReturn; break;
            default: break;
        }
        events->key_down(vk, mods);
    }
    // Mouse input goes to the window whose surface the view shows, in view
    // pixels; the window scales them to its surface.
    void deliver(QMouseEvent* e, int event) {
        e->accept();
        // An event code of 0 is dropped after being accepted.
        if (!events || event == 0) return;
        QPoint p = e->position().toPoint();
        events->mouse_event(event, key_state_of(e), p.x(), p.y());
    }
    void mousePressEvent(QMouseEvent* e) override { deliver(e, button_event(e, kMouseLeftDown, kMouseRightDown)); }
    void mouseReleaseEvent(QMouseEvent* e) override { deliver(e, button_event(e, kMouseLeftUp, kMouseRightUp)); }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        deliver(e, button_event(e, kMouseLeftDouble, kMouseRightDouble));
    }
    void mouseMoveEvent(QMouseEvent* e) override { deliver(e, kMouseMove); }
    void closeEvent(QCloseEvent* e) override {
        // Closing from the desktop leaves the view as Esc does.
        e->ignore();
        if (events) events->key_down(kVkEscape, 0);
    }
};

// The one view open, or nullptr (message thread; read elsewhere only to
// compare).
std::atomic<WindowObject*> g_view{nullptr};

// Only the handle of the view now open passes, so a handle from a closed view yields nullptr
// before anything is dereferenced.
FullScreenWidget* widget_of(WindowHandle h) {
    if (!h || h != g_view.load() || !h->widget) return nullptr;
    return static_cast<FullScreenWidget*>(h->widget.data());
}

}  // namespace

// One view at a time: while one is open, this returns nullptr. `g_view` is set before the window
// is shown, so events raised by showing it already find their handle.
WindowHandle full_screen_open(const std::string& caption, ChildEvents* events) {
    if (g_view.load()) return nullptr;
    auto* w = new FullScreenWidget(events);
    w->setWindowTitle(qs(caption));
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (QScreen* screen = QGuiApplication::primaryScreen()) w->setGeometry(screen->geometry());
    auto* h = new WindowObject{WindowObject::Kind::Child, w, nullptr};
    g_view = h;
    w->showFullScreen();
    w->raise();
    w->activateWindow();
    w->setFocus();
    return h;
}

bool full_screen_is_open(WindowHandle view) { return view && view == g_view.load(); }

// `g_view` and `events` are cleared first so later lookups and queued events see no view. The
// widget goes via `deleteLater` because this may run inside one of its own handlers, while the
// handle is freed at once.
void full_screen_close(WindowHandle view, WindowHandle frame_to_focus) {
    FullScreenWidget* w = widget_of(view);
    if (!w) return;
    g_view = nullptr;
    w->events = nullptr;
    w->hide();
    w->deleteLater();
    delete view;
    if (frame_to_focus && frame_to_focus->widget) {
        frame_to_focus->widget->raise();
        frame_to_focus->widget->activateWindow();
    }
}

void full_screen_request_repaint(WindowHandle view) {
    if (!view || view != g_view.load()) return;
    // The view may be closed before the posted call runs, so `widget_of` is checked again inside
    // it.
    post_paint_to_message_thread([view] {
        if (FullScreenWidget* w = widget_of(view)) {
            w->repaint_pending = false;
            w->update();
        }
    });
}

void full_screen_repaint_later(WindowHandle view, int ms) {
    FullScreenWidget* w = widget_of(view);
    if (!w || w->repaint_later_pending) return;
    w->repaint_later_pending = true;
    // The timer has the widget as its context, so it is dropped if the widget is deleted first.
    QTimer::singleShot(ms, w, [w] {
        w->repaint_later_pending = false;
        w->update();
    });
}

Rect full_screen_rect(WindowHandle view) {
    FullScreenWidget* w = widget_of(view);
    if (!w) return {};
    return {0, 0, w->width(), w->height()};
}

// When `posted_mouse` rejects the event, nothing is posted. Otherwise the built event goes through
// the widget's own mouse handlers and `deliver`, just like real input.
void full_screen_post_mouse(WindowHandle view, int event, int key_state, int x, int y) {
    PostedMouse m;
    if (!posted_mouse(event, key_state, &m)) return;
    post_to_message_thread([view, m, x, y] {
        FullScreenWidget* w = widget_of(view);
        if (!w) return;
        QPointF local(x, y);
        QMouseEvent e(m.type, local, w->mapToGlobal(local), m.button, m.buttons, m.mods);
        QApplication::sendEvent(w, &e);
    });
}

Snapshot full_screen_snapshot(WindowHandle view) {
    FullScreenWidget* w = widget_of(view);
    if (!w) return {};
    return snapshot_of(w->grab().toImage());
}

}  // namespace rv::plat
