// The application object, the message loop, cross-thread calls and process
// services.
#include <errno.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <time.h>
#include <sys/types.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/platform/paint_hold.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/qt_glue.h"

namespace rv::plat {

namespace {
QApplication* g_app = nullptr;
std::atomic<bool> g_loop_ended{false};
std::atomic<bool> g_loop_started{false};
std::atomic<int> g_quit_value{0};
Qt::HANDLE g_message_thread = nullptr;
}  // namespace

bool app_create(int& argc, char** argv) {
    if (g_app) return true;
    // The toolkit aborts when it cannot reach a display; check first so the
    // caller can fail gracefully.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    g_app = new QApplication(argc, argv);
    g_app->setQuitOnLastWindowClosed(false);
    g_message_thread = QThread::currentThreadId();
    return true;
}

bool app_exists() { return g_app != nullptr; }

bool on_message_thread() { return g_app && QThread::currentThreadId() == g_message_thread; }

int run_message_loop() {
    g_loop_started = true;
    int value = g_app ? QApplication::exec() : 0;
    g_loop_ended = true;
    return value;
}

int run_nested_loop() {
    if (!g_app || !on_message_thread()) return 0;
    QEventLoop loop;
    return loop.exec();
}

void post_quit(int value) {
    g_quit_value = value;
    // exit() ends every event loop that runs on the message thread, so a
    // nested loop and the outer loop both return.
    if (g_app)
        QMetaObject::invokeMethod(
            g_app, [value] { QCoreApplication::exit(value); }, Qt::QueuedConnection);
}

bool message_loop_ended() { return g_loop_ended.load(); }

namespace {
// Work handed to the message thread. The queue is ours, guarded by our own
// mutex, so that whatever the sender wrote before posting is visible to the
// task (and thread checkers see the hand-over). Each posted toolkit event
// runs exactly one task, keeping the order of posting.
//
// Requests to paint go through a queue of their own: they also run while a
// routine on the message thread sleeps and holds every other task (see
// TaskHold), so that drawing from other threads keeps showing then.
struct TaskQueue {
    std::mutex lock;
    std::deque<std::function<void()>> tasks;

    std::function<void()> take() {
        std::lock_guard<std::mutex> l(lock);
        if (tasks.empty()) return {};
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        return task;
    }
};
TaskQueue g_tasks;
TaskQueue g_paint_tasks;
// Message thread only: how many holds are in place, and how many task
// events arrived meanwhile and wait to be posted again.
int g_hold_depth = 0;
int g_held_events = 0;
// Message thread only: how deep the thread is in calls it runs for a
// waiting thread.
int g_serving_depth = 0;
// When the last such call was over (message thread only).
std::chrono::steady_clock::time_point g_last_call_served;

void run_one_task() {
    if (g_hold_depth > 0) {
        ++g_held_events;
        return;
    }
    if (std::function<void()> task = g_tasks.take()) task();
}

void run_one_paint_task() {
    if (std::function<void()> task = g_paint_tasks.take()) task();
}

void enqueue(TaskQueue& queue, void (*runner)(), std::function<void()> task) {
    // The message thread takes the queue's lock (and the toolkit's own event
    // queue lock): a thread is never parked while it holds either.
    NoParkRegion no_park;
    {
        std::lock_guard<std::mutex> l(queue.lock);
        queue.tasks.push_back(std::move(task));
    }
    QMetaObject::invokeMethod(g_app, runner, Qt::QueuedConnection);
}

void enqueue(std::function<void()> task) { enqueue(g_tasks, &run_one_task, std::move(task)); }
}  // namespace

TaskHold::TaskHold() { ++g_hold_depth; }

TaskHold::~TaskHold() {
    if (--g_hold_depth > 0 || g_held_events == 0) return;
    // The held tasks run, in their order, once the message thread is back in
    // a loop that lets them.
    for (; g_held_events > 0; --g_held_events) QMetaObject::invokeMethod(g_app, &run_one_task, Qt::QueuedConnection);
}

bool tasks_held() { return g_hold_depth > 0; }

bool serving_a_call() { return on_message_thread() && g_serving_depth > 0; }

std::chrono::steady_clock::time_point last_call_served() { return g_last_call_served; }

bool call_on_message_thread(const std::function<void()>& fn) {
    if (!g_app || g_loop_ended) return false;
    if (on_message_thread()) {
        fn();
        return true;
    }
    // The caller waits on a semaphore that the message thread posts: the
    // message thread never waits for a lock of the caller. A pause during
    // the wait parks the caller when the call is over.
    struct Call {
        sem_t done;
        Call() { sem_init(&done, 0, 0); }
        ~Call() { sem_destroy(&done); }
    };
    auto call = std::make_shared<Call>();
    NoParkRegion waiting;
    enqueue([call, &fn] {
        ++g_serving_depth;
        fn();
        --g_serving_depth;
        g_last_call_served = std::chrono::steady_clock::now();
        sem_post(&call->done);
    });
    for (;;) {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        ts.tv_nsec += 100 * 1000000L;
        if (ts.tv_nsec >= 1000000000L) {
            ts.tv_sec += 1;
            ts.tv_nsec -= 1000000000L;
        }
        if (sem_timedwait(&call->done, &ts) == 0) return true;
        // A call still queued when the loop has ended never runs.
        if (errno == ETIMEDOUT && g_loop_ended) return false;
    }
}

void post_to_message_thread(std::function<void()> fn) {
    if (!g_app || g_loop_ended) return;
    enqueue(std::move(fn));
}

void post_paint_to_message_thread(std::function<void()> fn) {
    if (!g_app || g_loop_ended) return;
    enqueue(g_paint_tasks, &run_one_paint_task, std::move(fn));
}

void process_events() {
    if (!g_app || !on_message_thread()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Everything pending is done, paints included: those asked for while the
    // events were handled (inside a call, the toolkit leaves events posted
    // meanwhile for its next turn) and those a frame holds for a burst of
    // calls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    paint_holds_make_now();
}

void wait_and_process_events() {
    if (g_app && on_message_thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

namespace {
std::atomic<int> g_beeps{0};
}

void beep() {
    g_beeps.fetch_add(1);
    if (g_app) QApplication::beep();
}

int beep_count() { return g_beeps.load(); }

void sleep_ms(int ms) {
    if (ms <= 0) return;
    if (g_app && on_message_thread() && g_loop_started) {
        sleep_painting(ms);
        return;
    }
    // What the caller's calls changed is shown while it sleeps.
    paint_holds_release();
    // A runtime wait: a pause meanwhile parks the thread when it wakes. The
    // callers hold no lock while they sleep.
    NoParkRegion waiting;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t current_thread_id() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }
uint32_t current_process_id() { return static_cast<uint32_t>(::getpid()); }

void set_thread_priority(Priority p) {
    // Raising a thread above normal needs privileges on this platform; the
    // message thread instead keeps the toolkit's normal priority and the
    // request is honoured where the toolkit allows it.
    if (QThread* t = QThread::currentThread())
        if (t->isRunning() || on_message_thread())
            t->setPriority(p == Priority::AboveNormal ? QThread::HighPriority : QThread::NormalPriority);
}

[[noreturn]] void process_exit(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

std::string module_file_name() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return from_utf8(std::string(buf, static_cast<size_t>(n)));
}

int profile_int(const std::string& section, const std::string& key, int fallback) {
    // The profile is an INI file in the user's configuration folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString path = qEnvironmentVariable("RV_PROFILE_FILE", dir + QStringLiteral("/ravendel/profile.ini"));
    if (!QFileInfo::exists(path)) return fallback;
    QSettings settings(path, QSettings::IniFormat);
    QVariant v = settings.value(qs(section) + QLatin1Char('/') + qs(key));
    bool ok = false;
    int value = v.toInt(&ok);
    return ok ? value : fallback;
}

std::string env_value(const char* name, bool* found) {
    const char* v = std::getenv(name);
    if (found) *found = v != nullptr;
    return v ? from_utf8(v) : std::string();
}

bool file_exists(const std::string& path) { return QFileInfo(qs(path)).isFile(); }

std::string search_path(const std::string& name) {
    QStringList dirs;
    dirs << QFileInfo(qs(module_file_name())).absolutePath() << QDir::currentPath();
    dirs << qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& d : dirs) {
        QFileInfo f(QDir(d), qs(name));
        if (f.isFile()) return ls(f.absoluteFilePath());
    }
    return {};
}

Metrics metrics() {
    Metrics m;
    auto fill = [&m] {
        QScreen* screen = QGuiApplication::primaryScreen();
        QStyle* style = QApplication::style();
        if (screen) {
            m.screen_w = screen->geometry().width();
            m.screen_h = screen->geometry().height();
            m.full_client_w = screen->availableGeometry().width();
            m.full_client_h = screen->availableGeometry().height();
            m.bits_per_pixel = screen->depth();
        }
        m.caption_h = style->pixelMetric(QStyle::PM_TitleBarHeight);
        m.menu_h = style->pixelMetric(QStyle::PM_MenuBarItemSpacing) + QFontMetrics(QApplication::font()).height() + 8;
        m.border_w = m.border_h = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        m.vscroll_w = m.hscroll_h = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        m.min_window_w = 112 + 2 * m.border_w;
        m.min_window_h = m.caption_h + 2 * m.border_h;
        QFontMetrics fm(QApplication::font());
        m.system_char_w = fm.averageCharWidth();
        m.system_line_h = fm.height();
        m.planes = 1;
        // Full-screen client area: the available screen less the frame's caption.
        m.full_client_h -= m.caption_h;
    };
    if (!g_app) return m;
    if (on_message_thread())
        fill();
    else
        call_on_message_thread(fill);
    return m;
}

}  // namespace rv::plat
