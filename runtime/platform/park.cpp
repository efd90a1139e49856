// Stopping and restarting threads of the program from outside. The desktop
// offers no call that suspends another thread, so each thread that may be
// stopped is sent a signal of its own; the handler parks it in sigsuspend
// until the restart signal arrives.
//
// A thread is parked only at a safe point, where it holds nothing another
// thread may need:
// - The handler parks the thread only when it was interrupted in the
//   program's own code (the main executable, where the runtime is linked
//   too). Inside a shared library (the C library's allocator or stdio, the
//   C++ library, the toolkit, fontconfig) it may hold a lock nobody here
//   knows of: the handler lets it run on and the parker sends the signal
//   again a little later, until it meets the thread back in the program.
// - Inside a stretch that parks only at its own park points (text output,
//   which holds its output lock between them) the handler lets it run on
//   until the next point.
// - Inside a no-park region (where it holds a lock that the message thread
//   takes, or where it waits in the runtime: a sleep, a read, a box) the
//   handler only notes the request; the thread parks itself when it leaves
//   the region, before it runs any more of the program, and counts as
//   parked meanwhile.
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>

#include <atomic>
#include <chrono>
#include <cstdint>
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
    std::atomic<int> points_only{0};   // parked only at its park points
    std::atomic<unsigned> handled{0};  // park signals the handler has seen
    sem_t ack;                         // posted when the thread has parked
};

namespace {

int park_signal() { return SIGRTMIN + 3; }
int resume_signal() { return SIGRTMIN + 4; }

thread_local ParkSlot* t_slot = nullptr;
std::mutex g_park_lock;  // one park or unpark at a time

// The executable segments of the main program, read once before the first
// signal can arrive.
struct CodeRange {
    uintptr_t begin = 0, end = 0;
};
constexpr int kMaxRanges = 8;
CodeRange g_ranges[kMaxRanges];
int g_range_count = 0;

int note_program_ranges(dl_phdr_info* info, size_t, void*) {
    // The first object listed is the main program itself.
    for (int i = 0; i < info->dlpi_phnum && g_range_count < kMaxRanges; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_X) == 0) continue;
        uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
        g_ranges[g_range_count++] = {begin, begin + ph.p_memsz};
    }
    return 1;
}

// The interrupted instruction's address, or 0 where it cannot be read (the
// thread is then taken to be in the program).
uintptr_t interrupted_at(void* context) {
    auto* uc = static_cast<ucontext_t*>(context);
    if (!uc) return 0;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

bool in_program_code(uintptr_t pc) {
    if (pc == 0 || g_range_count == 0) return true;
    for (int i = 0; i < g_range_count; ++i)
        if (pc >= g_ranges[i].begin && pc < g_ranges[i].end) return true;
    return false;
}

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

void on_park_signal(int, siginfo_t*, void* context) {
    int saved = errno;
    ParkSlot* slot = t_slot;
    if (slot) {
        // Inside a no-park region the thread parks when it leaves the
        // region; inside a library it is asked again later.
        if (slot->region_depth.load() == 0 && slot->points_only.load() == 0 && in_program_code(interrupted_at(context)))
            park_here(slot);
        slot->handled.fetch_add(1);
    }
    errno = saved;
}

void on_resume_signal(int) {}

void install_handlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        dl_iterate_phdr(note_program_ranges, nullptr);
        struct sigaction sa {};
        sa.sa_sigaction = on_park_signal;
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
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

// How long the parker waits for one signal's answer before it asks again.
constexpr auto kRetry = std::chrono::milliseconds(2);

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

ParkResult thread_park(ParkSlot* slot, int timeout_ms) {
    if (!slot) return ParkResult::Gone;
    std::lock_guard<std::mutex> l(g_park_lock);
    if (!slot->alive.load() || slot == t_slot) return ParkResult::Gone;
    while (sem_trywait(&slot->ack) == 0) {
    }
    slot->want_park.store(1);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    unsigned sent = slot->handled.load();
    auto asked = std::chrono::steady_clock::time_point{};
    for (;;) {
        if (slot->parked.load() != 0) return ParkResult::Parked;
        // Inside a no-park region (waiting for the message thread, say):
        // the thread parks itself on leaving it, before it runs any more of
        // the program.
        if (slot->region_depth.load() > 0 && slot->points_only.load() == 0) return ParkResult::Parked;
        auto now = std::chrono::steady_clock::now();
        if (now > until) break;
        // One signal at a time: a new one only once the last was handled
        // (the thread was in a library, or in a region it has left since).
        if (slot->handled.load() == sent && now - asked > kRetry) {
            if (pthread_kill(slot->thread, park_signal()) != 0) {
                slot->want_park.store(0);
                return ParkResult::Gone;
            }
            ++sent;
            asked = now;
        }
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
    // Parked in the last moment (the restart is not sent: nobody will).
    if (slot->parked.load() != 0 && slot->alive.load()) pthread_kill(slot->thread, resume_signal());
    return slot->alive.load() ? ParkResult::Busy : ParkResult::Gone;
}

void thread_unpark(ParkSlot* slot) {
    if (!slot) return;
    std::lock_guard<std::mutex> l(g_park_lock);
    slot->want_park.store(0);
    if (slot->alive.load() && slot->parked.load() != 0) pthread_kill(slot->thread, resume_signal());
}

bool thread_is_parked(ParkSlot* slot) { return slot && slot->parked.load() != 0; }

bool thread_park_wanted() {
    ParkSlot* slot = t_slot;
    return slot && slot->want_park.load() != 0;
}

void thread_park_point() {
    ParkSlot* slot = t_slot;
    if (!slot || slot->want_park.load() == 0) return;
    // As a no-park region that ends here, with the points-only mark set
    // aside for the moment.
    int points = slot->points_only.exchange(0);
    no_park_enter();
    no_park_leave();
    slot->points_only.store(points);
}

ParkOnlyAtPoints::ParkOnlyAtPoints() {
    if (ParkSlot* slot = t_slot) slot->points_only.fetch_add(1);
}

ParkOnlyAtPoints::~ParkOnlyAtPoints() {
    if (ParkSlot* slot = t_slot) slot->points_only.fetch_sub(1);
}

NoParkRegion::NoParkRegion() { no_park_enter(); }

NoParkRegion::~NoParkRegion() { no_park_leave(); }

void no_park_enter() {
    if (ParkSlot* slot = t_slot) slot->region_depth.fetch_add(1);
}

void no_park_leave() {
    ParkSlot* slot = t_slot;
    if (!slot) return;
    if (slot->region_depth.fetch_sub(1) != 1 || slot->want_park.load() == 0) return;
    // Work that parks only at its own points goes on to the next one.
    if (slot->points_only.load() > 0) return;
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
