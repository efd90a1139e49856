// Issuing catalogued diagnostics and delivering finished texts.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/diag/catalog.h"
#include "runtime/diag/diag_internal.h"
#include "runtime/diag/switches.h"

namespace rv::diag {
namespace {

DiagHooks g_hooks;

std::atomic<int> g_alloc_skip{0};
std::atomic<int> g_alloc_fail{0};

constexpr size_t kTextBufferSize = 16 * 1024;
constexpr size_t kMaxTemplate = 393;
constexpr const char* kNotFound = "Message not found\n";
constexpr const char* kLongCaption = "Quellant run-time error ";
constexpr const char* kShortCaption = "run-time error ";
constexpr unsigned kBoxStyle = 0x2010;  // task-modal, error icon

// Codes of classes 0-2 that always carry a traceback.
bool traceback_code(uint32_t code) {
    return code == 0x194 || code == 0x40000195 || code == 0x40000196 || code == 0x80000197;
}

// Serialises whole reports (mode 2) and deliveries (mode 1). A lock that is
// not free within a few seconds is passed over: a report from a fault on a
// thread that died inside another report must still come out. The wait polls
// try_lock, which every checker understands (a timed wait may reach a libc
// call that the thread checker does not see).
std::recursive_mutex g_issue_lock;
std::recursive_mutex g_display_lock;

thread_local bool t_urgent = false;

class ModeLock {
public:
    ModeLock(std::recursive_mutex& m, int min_mode) : m_(m) {
        if (reentrancy_mode() < min_mode) return;
        const auto limit = t_urgent ? std::chrono::milliseconds(100) : std::chrono::milliseconds(3000);
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!(held_ = m_.try_lock()) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~ModeLock() {
        if (held_) m_.unlock();
    }
    ModeLock(const ModeLock&) = delete;
    ModeLock& operator=(const ModeLock&) = delete;

private:
    std::recursive_mutex& m_;
    bool held_ = false;
};

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Appends the text to the log file without ever waiting: the file may be a
// pipe that nobody reads (the open would wait for a reader, a write for room)
// or whose reader has gone. What cannot be appended at once is left out, and
// the delivery goes on to its next step as for any unusable log file.
void append_to_log(const char* path, const char* text) {
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return;  // no such directory, no permission, a pipe without reader
    // A reader that has gone would end the process with the broken-pipe signal.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    size_t n = std::strlen(text);
    bool broken = false;
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        broken = w < 0 && errno == EPIPE;
        if (w <= 0) break;  // full (EAGAIN) or broken: leave the rest out
        text += w;
        n -= static_cast<size_t>(w);
    }
    if (broken) {
        struct timespec now = {0, 0};
        sigtimedwait(&pipe_signal, nullptr, &now);  // the signal that write raised
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(fd);
}

// Raised instead of ending when debug exceptions are asked for: the process
// stops with a trap that a debugger catches (and dumps core without one).
void raise_debug_exception() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTRAP, &sa, nullptr);
    sigset_t trap;
    sigemptyset(&trap);
    sigaddset(&trap, SIGTRAP);
    pthread_sigmask(SIG_UNBLOCK, &trap, nullptr);
    std::raise(SIGTRAP);
}

// Appends the traceback to the text in `buf` (capacity `cap`, NUL-terminated).
void append_traceback_to(char* buf, size_t cap, const FaultContext* ctx, const void* origin) {
    try {
        std::string trace;
        append_traceback(trace, ctx, origin);
        size_t used = std::strlen(buf);
        size_t room = cap - 1 - used;
        size_t n = trace.size() < room ? trace.size() : room;
        std::memcpy(buf + used, trace.data(), n);
        buf[used + n] = '\0';
    } catch (...) {
        // No memory for the traceback: the report goes out without it.
    }
}

}  // namespace

const DiagHooks& hooks() { return g_hooks; }

UrgentReports::UrgentReports() : previous_(t_urgent) { t_urgent = true; }
UrgentReports::~UrgentReports() { t_urgent = previous_; }

void* diag_alloc(size_t size) {
    if (g_alloc_skip.load() > 0) {
        g_alloc_skip.fetch_sub(1);
    } else if (g_alloc_fail.load() > 0) {
        g_alloc_fail.fetch_sub(1);
        return nullptr;
    }
    return std::calloc(1, size);
}

void diag_free(void* p) { std::free(p); }

void inject_alloc_failures(int skip, int count) {
    g_alloc_skip.store(skip);
    g_alloc_fail.store(count);
}

size_t format_report(char* out, size_t size, uint32_t code, int argc, va_list args) {
    char templ[kMaxTemplate + 1];
    const char* row = catalog_lookup(code);
    std::snprintf(templ, sizeof templ, "%s", row != nullptr ? row : kNotFound);

    int head = std::snprintf(out, size, "%s (%i): ", class_prefix(code), message_number(code));
    size_t used = head < 0 ? 0 : static_cast<size_t>(head);
    char* rest = used < size ? out + used : nullptr;
    size_t rest_size = used < size ? size - used : 0;
    int body;
    if (argc > 0) {
        // The catalog's templates are fixed texts; only the arguments vary.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        body = std::vsnprintf(rest, rest_size, templ, args);
#pragma GCC diagnostic pop
    } else {
        body = std::snprintf(rest, rest_size, "%s", templ);
    }
    return used + (body < 0 ? 0 : static_cast<size_t>(body));
}

namespace {

void issue_v(uint32_t code, const void* origin, int argc, va_list args) {
    ModeLock lock(g_issue_lock, 2);
    const bool traces_disabled = switch_on(kDisableStackTrace);

    // The text: the 16 KiB buffer; without it a block just large enough;
    // without that, the message number alone.
    char* buffer = static_cast<char*>(diag_alloc(kTextBufferSize));
    char* text = buffer;
    char number_only[16];
    if (buffer != nullptr) {
        format_report(buffer, kTextBufferSize, code, argc, args);
    } else {
        va_list measure;
        va_copy(measure, args);
        size_t need = format_report(nullptr, 0, code, argc, measure) + 21;
        va_end(measure);
        text = static_cast<char*>(diag_alloc(need));
        if (text != nullptr) {
            format_report(text, need, code, argc, args);
        } else {
            std::snprintf(number_only, sizeof number_only, "%i", message_number(code));
            text = number_only;
        }
    }
    auto release = [&] {
        if (text != number_only) diag_free(text);
    };

    ExceptionContextRecord* record = exception_record();
    if (severity_class(code) == 3) {
        // The debug exception stands in for the report of an exception only:
        // a severe error raised outside exception handling keeps its report.
        if (switch_on(kGenerateDebugException) && code != 0xC00000A9 && record != nullptr &&
            record->context != nullptr && !record->debugger_mark) {
            release();
            raise_debug_exception();
            return;
        }
        if (!traces_disabled && record != nullptr && buffer != nullptr)
            append_traceback_to(buffer, kTextBufferSize, record->context, origin);
        diag_display(kDiagCaptionLong, text);
        release();
        if (record != nullptr && record->debugger_mark) return;
        end_program(static_cast<int>(code));
    }

    if (record != nullptr && !traces_disabled && buffer != nullptr && (record->debugger_mark || traceback_code(code)))
        append_traceback_to(buffer, kTextBufferSize, record->context, origin);
    diag_display(kDiagCaptionLong, text);
    release();
}

}  // namespace

void issue_with_origin(uint32_t code, const void* origin, int argc, ...) {
    va_list args;
    va_start(args, argc);
    issue_v(code, origin, argc, args);
    va_end(args);
}

}  // namespace rv::diag

using namespace rv::diag;

void diag_set_hooks(const DiagHooks& h) { g_hooks = h; }

__attribute__((noinline)) void diag_issue(uint32_t code, int argc, ...) {
    va_list args;
    va_start(args, argc);
    issue_v(code, __builtin_return_address(0), argc, args);
    va_end(args);
}

void diag_display(int caption_choice, const char* text) {
    if (text == nullptr) return;
    ModeLock lock(g_display_lock, 1);
    const char* log = std::getenv(kDiagnosticLogFile);
    if (log != nullptr && log[0] != '\0') append_to_log(log, text);
    if (switch_on(kDisableDiagnosticDisplay)) return;
    const char* caption = caption_choice == kDiagCaptionShort ? kShortCaption : kLongCaption;
    if (g_hooks.show_box != nullptr && g_hooks.show_box(text, caption, kBoxStyle) != 0) return;
    write_all(STDERR_FILENO, text, std::strlen(text));
}

__attribute__((noinline)) void traceback_report(const char* text, size_t text_len, const int* user_exit_code,
                                                int* status, const FaultContext* context) {
    const void* origin = __builtin_return_address(0);
    const bool traces_disabled = switch_on(kDisableStackTrace);
    const int exit_code = user_exit_code != nullptr ? *user_exit_code : 0;
    if (text == nullptr) text_len = 0;
    const size_t size = text_len + 16385;
    char* block = static_cast<char*>(diag_alloc(size));
    if (block == nullptr) {
        if (exit_code == -1) {
            if (status != nullptr) *status = 1;
            return;
        }
        issue_with_origin(0xC0000029, origin, 0);
        return;
    }
    if (text_len > 0) std::memcpy(block, text, text_len);
    block[text_len] = '\n';
    if (!traces_disabled) append_traceback_to(block, size, context, origin);
    diag_display(kDiagCaptionLong, block);
    diag_free(block);
    if (exit_code == -1) {
        if (status != nullptr) *status = 0;
        return;
    }
    end_program(exit_code);
}
