#include "runtime/platform/paint_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <vector>

#include "runtime/platform/qt_glue.h"

namespace rv::plat {
namespace {

using Clock = std::chrono::steady_clock;

// Calls closer together than this are one burst: a program thread woken by
// the end of one call makes its next within a few tens of microseconds, a
// little more on a busy machine.
constexpr auto kCallGap = std::chrono::milliseconds(1);
// A burst never keeps the frame from painting for longer than this.
constexpr auto kLongestHold = std::chrono::milliseconds(8);

int g_paint_now_depth = 0;

// The frames' holds (message thread), and how many of them hold a paint
// (read by any thread).
std::vector<FramePaintHold*>& all_holds() {
    static std::vector<FramePaintHold*> holds;
    return holds;
}
std::atomic<int> g_holding{0};
std::atomic<bool> g_release_posted{false};

}  // namespace

PaintNow::PaintNow() { ++g_paint_now_depth; }
PaintNow::~PaintNow() { --g_paint_now_depth; }

void paint_holds_release() {
    if (g_holding.load(std::memory_order_acquire) == 0 || g_release_posted.exchange(true)) return;
    post_paint_to_message_thread([] {
        g_release_posted = false;
        paint_holds_make_now();
    });
}

void paint_holds_make_now() {
    // A copy: a paint may close a frame.
    const std::vector<FramePaintHold*> holds = all_holds();
    for (FramePaintHold* h : holds)
        if (std::find(all_holds().begin(), all_holds().end(), h) != all_holds().end()) h->release();
}

FramePaintHold::FramePaintHold(QWidget* frame) : frame_(frame) {
    // Checked again every millisecond while held; calls that come meanwhile
    // are served as usual.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
    all_holds().push_back(this);
}

FramePaintHold::~FramePaintHold() {
    if (holding_) g_holding.fetch_sub(1);
    auto& holds = all_holds();
    holds.erase(std::remove(holds.begin(), holds.end(), this), holds.end());
}

bool FramePaintHold::hold() {
    if (delivering_ || g_paint_now_depth > 0) return false;
    if (!holding_) {
        const Clock::time_point now = Clock::now();
        if (now - last_call_served() >= kCallGap) return false;
        holding_ = true;
        g_holding.fetch_add(1, std::memory_order_release);
        since_ = now;
    }
    if (!timer_.isActive()) timer_.start();
    return true;
}

void FramePaintHold::check() {
    if (!holding_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_call_served() < kCallGap && now - since_ < kLongestHold) {
        timer_.start();
        return;
    }
    release();
}

void FramePaintHold::release() {
    if (!holding_) return;
    timer_.stop();
    holding_ = false;
    g_holding.fetch_sub(1);
    delivering_ = true;
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(frame_, &paint);
    delivering_ = false;
}

}  // namespace rv::plat
