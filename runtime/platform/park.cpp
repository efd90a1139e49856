// Stopping and restarting threads of the program from outside. The desktop
// offers no call that suspends another thread, so each thread that may be
// stopped is sent a signal of its own; the handler parks it in sigsuspend
// until the restart signal arrives. A thread inside a no-park region (where
// it holds a lock that the message thread takes) is not parked at once: the
// handler notes the request and the thread parks itself when it leaves the
// region.
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "runtime/platform/platform.h"

namespace rv::plat {

struct ParkSlot {
    pthread_t thread{};
    std::atomic<bool> alive{true};
    std::atomic<int> want_park{0};     // set by thread_park, cleared by thread_unpark
    std::atomic<int> parked{0};        // 1 while the thread sits in its park
    std::atomic<int> region_depth{0};  // no-park regions entered
    sem_t ack;                         // posted when the thread has parked
};

namespace {

int park_signal() { return SIGRTMIN + 3; }
int resume_signal() { return SIGRTMIN + 4; }

thread_local ParkSlot* t_slot = nullptr;
std::mutex g_park_lock;  // one park or unpark at a time

// Parks the calling thread while a park is wanted. The restart signal is
// blocked on entry (by the handler's mask, or by the caller), so a restart
// between the test and the wait is not lost: sigsuspend takes it at once.
void park_here(ParkSlot* slot) {
    if (slot->want_park.load() == 0) return;
    slot->parked.store(1);
    sem_post(&slot->ack);
    sigset_t wait_mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &wait_mask);
    sigdelset(&wait_mask, resume_signal());
    while (slot->want_park.load() != 0) sigsuspend(&wait_mask);
    slot->parked.store(0);
}

void on_park_signal(int) {
    int saved = errno;
    ParkSlot* slot = t_slot;
    // Inside a no-park region the thread parks when it leaves the region.
    if (slot && slot->region_depth.load() == 0) park_here(slot);
    errno = saved;
}

void on_resume_signal(int) {}

void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = on_park_signal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaddset(&sa.sa_mask, resume_signal());
        sigaction(park_signal(), &sa, nullptr);
        struct sigaction sr {};
        sr.sa_handler = on_resume_signal;
        sr.sa_flags = SA_RESTART;
        sigemptyset(&sr.sa_mask);
        sigaction(resume_signal(), &sr, nullptr);
    });
}

// Marks the slot dead when its thread ends, so that no signal goes to a
// thread that no longer exists.
struct SlotOwner {
    ParkSlot* slot = nullptr;
    ~SlotOwner() {
        if (!slot) return;
        std::lock_guard<std::mutex> l(g_park_lock);
        slot->alive.store(false);
        t_slot = nullptr;
    }
};
thread_local SlotOwner t_owner;

}  // namespace

ParkSlot* thread_parkable_self() {
    if (t_slot) return t_slot;
    install_handlers();
    auto* slot = new ParkSlot;  // kept until the process ends: others may hold it
    slot->thread = pthread_self();
    sem_init(&slot->ack, 0, 0);
    t_owner.slot = slot;
    t_slot = slot;
    // The restart signal only matters inside the park.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, resume_signal());
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return slot;
}

bool thread_park(ParkSlot* slot, int timeout_ms) {
    if (!slot) return false;
    std::lock_guard<std::mutex> l(g_park_lock);
    if (!slot->alive.load() || slot == t_slot) return false;
    while (sem_trywait(&slot->ack) == 0) {
    }
    slot->want_park.store(1);
    if (pthread_kill(slot->thread, park_signal()) != 0) {
        slot->want_park.store(0);
        return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (slot->parked.load() != 0) return true;
        // Inside a no-park region (waiting for the message thread, say):
        // the thread parks itself on leaving it, before it runs any more of
        // the program.
        if (slot->region_depth.load() > 0) return true;
        if (std::chrono::steady_clock::now() > until) break;
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        ts.tv_nsec += 200 * 1000L;
        if (ts.tv_nsec >= 1000000000L) {
            ts.tv_sec += 1;
            ts.tv_nsec -= 1000000000L;
        }
        sem_timedwait(&slot->ack, &ts);
    }
    slot->want_park.store(0);
    return false;
}

void thread_unpark(ParkSlot* slot) {
    if (!slot) return;
    std::lock_guard<std::mutex> l(g_park_lock);
    slot->want_park.store(0);
    if (slot->alive.load() && slot->parked.load() != 0) pthread_kill(slot->thread, resume_signal());
}

bool thread_is_parked(ParkSlot* slot) { return slot && slot->parked.load() != 0; }

NoParkRegion::NoParkRegion() { no_park_enter(); }

NoParkRegion::~NoParkRegion() { no_park_leave(); }

void no_park_enter() {
    if (ParkSlot* slot = t_slot) slot->region_depth.fetch_add(1);
}

void no_park_leave() {
    ParkSlot* slot = t_slot;
    if (!slot) return;
    if (slot->region_depth.fetch_sub(1) != 1 || slot->want_park.load() == 0) return;
    // Asked to park while inside: park now. Both signals are held back so
    // that the handler does not park a second time and a restart sent
    // before the wait is kept for it.
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, resume_signal());
    sigaddset(&set, park_signal());
    pthread_sigmask(SIG_BLOCK, &set, &old);
    park_here(slot);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace rv::plat
