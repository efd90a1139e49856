// Internal helpers shared by the toolkit-facing sources of this folder.
#pragma once

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "runtime/platform/platform.h"

namespace rv::plat {

inline QString qs(const std::string& cp1252) { return QString::fromStdString(to_utf8(cp1252)); }
inline std::string ls(const QString& s) { return from_utf8(s.toStdString()); }

// The pixels of an image as a Snapshot (0xFFRRGGBB, row after row).
inline Snapshot snapshot_of(const QImage& image) {
    QImage img = image.convertToFormat(QImage::Format_RGB32);
    Snapshot shot;
    shot.width = img.width();
    shot.height = img.height();
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        std::copy(line, line + shot.width, shot.pixels.begin() + static_cast<ptrdiff_t>(y) * shot.width);
    }
    return shot;
}

// Holds the cross-thread tasks of the message thread (not the requests to
// paint) while it lives: their events are counted and posted again when the
// last hold ends. Message thread only.
class TaskHold {
public:
    TaskHold();
    ~TaskHold();
    TaskHold(const TaskHold&) = delete;
    TaskHold& operator=(const TaskHold&) = delete;
};
bool tasks_held();
// True on the message thread while it runs a call another thread waits for
// (it goes back to its loop as soon as the call is over).
bool serving_a_call();
// When the message thread last finished such a call.
std::chrono::steady_clock::time_point last_call_served();

// Paints asked for on the message thread to be on the screen before it goes
// on (drawing of a routine, a menu bar changed by one, windows shown again
// after a menu closed) are made while one of these lives: a frame never
// holds them back (paint_hold.cpp).
class PaintNow {
public:
    PaintNow();
    ~PaintNow();
    PaintNow(const PaintNow&) = delete;
    PaintNow& operator=(const PaintNow&) = delete;
};

// Queues a request to paint for the message thread; unlike other tasks it
// also runs while tasks are held.
void post_paint_to_message_thread(std::function<void()> fn);

// The message thread's sleep: windows keep painting, input and queued calls
// wait (screen.cpp).
void sleep_painting(int ms);

// The window system has carried out everything sent to it (screen.cpp).
void window_system_sync();
// Paints the frame's menu bar now (screen.cpp).
void frame_menu_bar_paint_now(WindowHandle frame);

// A mouse event posted by a test, in the toolkit's terms: event and key state
// are the runtime's codes; false for an event the runtime does not know.
struct PostedMouse {
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers mods;
};
bool posted_mouse(int event, int key_state, PostedMouse* m);
// The runtime's key state (buttons held, Shift, Ctrl) of a toolkit mouse event.
int key_state_of(const QMouseEvent* e);
// The event bit of a press, release or double click; 0 for other buttons.
int button_event(const QMouseEvent* e, int left, int right);

// Registers the classic faces shipped with the system's font packages, once,
// on the first call (from any thread).
void register_fonts();

// The runtime's window icons: the frame's and the child windows'.
QIcon frame_icon();
QIcon child_icon();

}  // namespace rv::plat
