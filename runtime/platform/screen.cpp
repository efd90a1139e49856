// Keeping the screen up to date while the message thread is busy in a
// routine: painting at once, the message thread's sleep, and reading back
// what the window system shows.
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/platform/qt_glue.h"
#include "runtime/platform/windows_qt.h"

namespace rv::plat {

namespace {

// The toolkit's own connection to the X server; none on other platforms.
xcb_connection_t* toolkit_connection() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

QWidget* child_viewport(WindowHandle child) {
    if (!child || child->kind != WindowObject::Kind::Child || !child->widget || !child->view) return nullptr;
    return child->view->viewport();
}

// Input that a sleep left in the toolkit's queue is handled only when the
// next event comes from the server; a message sent to a window of our own
// (created by this connection, so it reaches no other client) is that
// event, so the input is handled as soon as the message thread is back in
// a loop that takes input, not at the next move of the mouse.
void wake_for_held_input() {
    xcb_connection_t* c = toolkit_connection();
    if (!c) return;
    static xcb_window_t waker = 0;
    if (!waker) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        waker = xcb_generate_id(c);
        xcb_create_window(c, 0, waker, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0, nullptr);
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = waker;
    message.type = XCB_ATOM_NOTICE;
    xcb_send_event(c, 0, waker, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

}  // namespace

void window_system_sync() {
    // Everything written reaches the server, and the server has carried it
    // out: it answers a request only after every request sent before it.
    if (xcb_connection_t* c = toolkit_connection()) {
        xcb_flush(c);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

void screen_catch_up() {
    if (!app_exists() || !on_message_thread()) return;
    TaskHold hold;
    PaintNow now;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    // A menu or box that just closed left its picture on the windows below
    // it until the server's exposures come back, which on a busy machine
    // takes a while: the windows are shown again from their backing store
    // at once instead.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && !(w->windowType() == Qt::Popup) && !w->paintingActive())
            w->repaint();
    window_system_sync();
    // Exposures that came back (a menu or box that closed) and the paints
    // they ask for; input and queued calls wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    window_system_sync();
    wake_for_held_input();
}

void sleep_painting(int ms) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    // Only what keeps the windows painted is handled: exposures, paints,
    // requests to paint from other threads and the toolkit's timers. Keys,
    // clicks and a close from the desktop stay queued, and so do the menu
    // commands and every call from another thread, so no routine is entered
    // while this one sleeps.
    TaskHold hold;
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() < 1) break;
        if (!wake.isActive()) wake.start(static_cast<int>(left.count()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        window_system_sync();
    }
    // The last fraction of a millisecond.
    std::this_thread::sleep_until(until);
    wake_for_held_input();
}

void child_paint_now(WindowHandle child, const Rect& r) {
    QWidget* vp = child_viewport(child);
    if (!vp || r.w <= 0 || r.h <= 0) return;
    const QRect area(r.x, r.y, r.w, r.h);
    // Inside its own paint (or hidden) the window paints at the next chance.
    if (!vp->isVisible() || vp->paintingActive()) {
        vp->update(area);
        return;
    }
    {
        PaintNow now;
        vp->repaint(area);
    }
    window_system_sync();
}

void frame_menu_bar_paint_now(WindowHandle frame) {
    if (!frame || !frame->frame) return;
    QMenuBar* mb = frame->frame->menuBar();
    if (!mb->isVisible() || mb->paintingActive()) return;
    {
        PaintNow now;
        mb->repaint();
    }
    window_system_sync();
}

Rect child_screen_rect(WindowHandle child) {
    QWidget* vp = child_viewport(child);
    if (!vp) return {};
    const QPoint at = vp->mapToGlobal(QPoint(0, 0));
    return {at.x(), at.y(), vp->width(), vp->height()};
}

Snapshot child_screen_image(WindowHandle child) {
    QWidget* vp = child_viewport(child);
    if (!vp) return {};
    QWidget* top = vp->window();
    QScreen* screen = top->screen();
    if (!screen) return {};
    QPixmap shown;
    if (toolkit_connection()) {
        // What the server shows at that place, windows above included.
        const QPoint at = vp->mapToGlobal(QPoint(0, 0));
        window_system_sync();
        shown = screen->grabWindow(0, at.x(), at.y(), vp->width(), vp->height());
    } else {
        // Elsewhere the window's backing store: what was last painted and
        // handed to the window system.
        const QPoint at = vp->mapTo(top, QPoint(0, 0));
        shown = screen->grabWindow(top->winId(), at.x(), at.y(), vp->width(), vp->height());
    }
    return snapshot_of(shown.toImage());
}

namespace {
// A connection of our own, so that any thread can read the screen while the
// message thread is busy.
struct ReaderConnection {
    std::mutex lock;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    bool tried = false;
};
ReaderConnection& reader() {
    static ReaderConnection* r = new ReaderConnection;
    return *r;
}
}  // namespace

Snapshot screen_image(const Rect& r) {
    Snapshot shot;
    if (r.w <= 0 || r.h <= 0) return shot;
    ReaderConnection& rc = reader();
    NoParkRegion no_park;
    std::lock_guard<std::mutex> l(rc.lock);
    if (!rc.tried) {
        rc.tried = true;
        int screen_no = 0;
        xcb_connection_t* c = xcb_connect(nullptr, &screen_no);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
        } else {
            xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
            for (int i = 0; i < screen_no && it.rem; ++i) xcb_screen_next(&it);
            rc.c = c;
            rc.root = it.data->root;
        }
    }
    if (!rc.c) return shot;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        rc.c,
        xcb_get_image(rc.c, XCB_IMAGE_FORMAT_Z_PIXMAP, rc.root, static_cast<int16_t>(r.x), static_cast<int16_t>(r.y),
                      static_cast<uint16_t>(r.w), static_cast<uint16_t>(r.h), ~0u),
        nullptr);
    if (!reply) return shot;
    std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> hold(reply, std::free);
    // A 24- or 32-bit screen keeps 32 bits a pixel, blue first.
    const uint8_t* data = xcb_get_image_data(reply);
    const size_t need = static_cast<size_t>(r.w) * r.h * 4;
    if (static_cast<size_t>(xcb_get_image_data_length(reply)) < need) return shot;
    shot.width = r.w;
    shot.height = r.h;
    shot.pixels.resize(static_cast<size_t>(r.w) * r.h);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        const uint8_t* p = data + i * 4;
        shot.pixels[i] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    return shot;
}

}  // namespace rv::plat
