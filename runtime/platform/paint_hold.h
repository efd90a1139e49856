// A frame's paints held back while another thread's calls follow closely.
#pragma once

#include <QTimer>
#include <chrono>

class QWidget;

namespace rv::plat {

// A program laying out its windows makes its calls one after another; every
// call that changes the frame asks for a paint, which the message thread
// would make before it serves the next call, and the program would wait for
// each. The frame instead holds its paint while calls keep coming and makes
// one once they pause: a millisecond after the last call, at once when the
// caller goes to sleep, at most a few milliseconds after the first held
// paint. Paints made under `PaintNow` and paints asked for when no call was
// just served go on at once.
class FramePaintHold {
public:
    explicit FramePaintHold(QWidget* frame);
    ~FramePaintHold();
    FramePaintHold(const FramePaintHold&) = delete;
    FramePaintHold& operator=(const FramePaintHold&) = delete;
    // Called with each of the frame's requests to update: true when it is
    // held and will be made later.
    bool hold();
    // Makes the held paint now.
    void release();

private:
    void check();

    QWidget* frame_;
    QTimer timer_;
    bool holding_ = false;
    bool delivering_ = false;
    std::chrono::steady_clock::time_point since_;
};

// Any thread, before it waits (a sleep): the held paints are made now
// rather than when the hold runs out.
void paint_holds_release();
// Message thread: makes the held paints before it returns.
void paint_holds_make_now();

}  // namespace rv::plat
