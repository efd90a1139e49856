// Keyboard reads: a line or a single key typed in a child window, pasted
// clipboard text read as typed input, and the status bar and Window menu
// signals of a waiting read.
//
// The message thread only hands characters over: it queues them on the
// waiting read (or stores the key of a single-key read) and wakes it, under
// the keyboard lock, which nobody holds for longer than a few assignments.
// The read itself applies the editing keys to its line and echoes them into
// the window's text window, so drawing happens on the reading thread.
#include "runtime/window/keyboard.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>

#include <ravendel/terminal.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/text.h"
#include "runtime/window/boxes.h"
#include "runtime/window/globals.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/status_message.h"
#include "runtime/window/window_state.h"

namespace rv {

// One waiting read.
struct KeyWait {
    WindowState* ws = nullptr;
    bool key_read = false;
    std::deque<int> typed;  // line reads: characters not yet applied
    bool ended = false;     // no further characters are taken
    bool woken = false;     // something arrived (paste, key, close)
    bool closed = false;    // the window went away
    int key = 0;
    std::condition_variable_any wake;
};

namespace {

const char* const kPendingText = "Input pending in ";
const char* const kPasteText = "Paste input pending";
constexpr size_t kCapacity = 128;  // line buffer
constexpr size_t kPasteRoom = 126;  // what a line takes from pasted text
constexpr int kTabWidth = 8;

// Guards the waits, the pasted text and the carried-over rest.
plat::NoParkMutex g_kb;  // the message thread takes it too: its holder is never parked
KeyWait* g_message_wait = nullptr;  // the read waiting on the message thread
WindowState* g_reading_window = nullptr;
int g_waits = 0;  // reads waiting now
std::string g_paste;
size_t g_paste_pos = 0;
bool g_paste_pending = false;
std::string g_carry;  // the unread rest of the last line
size_t g_carry_pos = 0;

bool live(const WindowState* ws) { return ws && ws->handle && !ws->closed; }

// Sets the grayed state of a predefined command's item when the bar has it
// (message thread).
void set_item_enabled(int id, bool enabled) {
    plat::MenuHandle owner = nullptr;
    int pos = 0;
    plat::MenuItem item;
    if (!plat::menu_find_id(G().menu_bar, id, &owner, &pos) || !plat::menu_get(owner, pos, item)) return;
    if (item.grayed == !enabled) return;
    item.grayed = !enabled;
    item.disabled = false;
    plat::menu_set(owner, pos, item);
    redraw_menu_bar();
}

// Under g_kb: the pasted text is used up.
void end_paste_locked() {
    g_paste.clear();
    g_paste.shrink_to_fit();
    g_paste_pos = 0;
    g_paste_pending = false;
}

// After a piece used up the pasted text: its message goes and Clear Paste
// grays (on the message thread).
// A waiting read's message stays in front: with the lock set, only the
// message beneath it changes.
void paste_used_up() {
    on_message([] {
        status_message_withdraw();
        set_item_enabled(1022, false);
        set_item_enabled(1021, true);
    });
}

// Takes the next piece of the pasted text, expanded, of at most `room`
// characters: a tab gives 8 blanks, a NUL a blank, a carriage return starts
// the piece over (what follows overwrites it), a line feed ends the line and
// the piece. Returns true when the line ended; `used_up` when nothing is left;
// `full` when the next character (a tab, say) did not fit in `room` and
// waits for the next line.
bool take_paste_piece(size_t room, std::string& piece, bool& used_up, bool* full = nullptr) {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    piece.clear();
    used_up = false;
    if (full) *full = false;
    if (!g_paste_pending) return false;
    bool ended = false;
    size_t at = 0;
    auto put = [&](char c) {
        if (at < piece.size())
            piece[at] = c;
        else
            piece += c;
        ++at;
    };
    while (g_paste_pos < g_paste.size()) {
        const char c = g_paste[g_paste_pos];
        if (c == '\n') {
            ++g_paste_pos;
            ended = true;
            break;
        }
        const size_t width = c == '\t' ? kTabWidth : 1;
        if (c != '\r' && at + width > room) {
            if (full) *full = true;
            break;
        }
        if (c == '\r') {
            at = 0;
        } else if (c == '\t') {
            for (int i = 0; i < kTabWidth; ++i) put(' ');
        } else {
            put(c == '\0' ? ' ' : c);
        }
        ++g_paste_pos;
    }
    if (g_paste_pos >= g_paste.size()) {
        end_paste_locked();
        used_up = true;
    }
    return ended;
}

DrawState& surface_of(WindowState& ws) { return *surface_state(ws.surface); }

// How soon an echo that found the window's output taken is tried again.
constexpr int kEchoRetryMs = 20;

// Writes what waits of the message thread's echo if the window's output is
// free; else tries again a little later (message thread).
void flush_echo(WindowState& ws) {
    if (ws.pending_echo.empty()) return;
    DrawState& s = surface_of(ws);
    if (text_write_if_free(s, ws.pending_echo.data(), static_cast<int32_t>(ws.pending_echo.size()))) {
        ws.pending_echo.clear();
        return;
    }
    if (ws.echo_retry_due || !ws.handle || !ws.self) return;
    ws.echo_retry_due = true;
    // The timer goes with the window; the record stays while it waits.
    plat::child_call_later(ws.handle, kEchoRetryMs, [keep = ws.self] {
        keep->echo_retry_due = false;
        flush_echo(*keep);
    });
}

// Echoes typed text into the window. The message thread never waits for
// the window's output: another thread may hold it for long (a long text,
// or stopped in a fault report that needs the message thread); its echo
// waits, in order, until the output is free.
void echo(WindowState& ws, const std::string& text) {
    if (!on_message_thread()) {
        if (!text.empty()) text_write_to(surface_of(ws), text.data(), static_cast<int32_t>(text.size()));
        return;
    }
    ws.pending_echo += text;
    flush_echo(ws);
}

}  // namespace

void ensure_configured(const WindowRef& ws) {
    if (ws->configured) return;
    ThreadRecord& r = thread_record();
    int saved;
    {
        std::lock_guard<std::recursive_mutex> lock(G().global_lock);
        saved = r.current_window;
        r.current_window = ws->number;
    }
    current_window(true);
    std::lock_guard<std::recursive_mutex> lock(G().global_lock);
    r.current_window = saved;
}

namespace {

// The line being read with its editing keys (on the reading thread).
struct LineEditor {
    WindowState& ws;
    std::string line;
    bool complete = false;

    // Applies one typed character; echoes what changed.
    void apply(int ch, std::string& pending_echo) {
        auto flush = [&] {
            echo(ws, pending_echo);
            pending_echo.clear();
        };
        switch (ch) {
            case 8:
                flush();
                if (line.empty()) return;
                if (text_erase_back(surface_of(ws)))
                    line.pop_back();
                else
                    plat::beep();
                return;
            case 9:
                for (int i = 0; i < kTabWidth; ++i) {
                    if (line.size() + 1 > kCapacity - 2) {
                        plat::beep();
                        break;
                    }
                    line += ' ';
                    pending_echo += ' ';
                }
                return;
            case 10:
            case 13:
                pending_echo += '\n';
                flush();
                complete = true;
                return;
            default:
                if (line.size() >= kCapacity) {
                    plat::beep();
                    return;
                }
                line += static_cast<char>(ch);
                pending_echo += static_cast<char>(ch);
                return;
        }
    }
};

// Shows and withdraws the signals of a waiting read.
void announce(WindowState& ws, bool waiting) {
    std::string text = waiting ? kPendingText + ws.title() : std::string();
    on_message([&] {
        if (waiting) {
            status_message_show(text, StatusLock::set);
        } else {
            status_message_withdraw(StatusLock::clear);
        }
        set_item_enabled(1023, waiting || keyboard_read_waiting());
    });
}

// Puts `w` in place as the window's wait; false when a read already waits
// on the message thread (reads there do not nest) or the window is gone.
bool begin_wait(KeyWait& w, bool message_thread) {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    if (!live(w.ws)) return false;
    if (message_thread) {
        if (g_message_wait) return false;
        g_message_wait = &w;
    } else {
        w.ws->key_wait = &w;
    }
    g_reading_window = w.ws;
    ++g_waits;
    return true;
}

void end_wait(KeyWait& w, bool message_thread) {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    if (message_thread)
        g_message_wait = nullptr;
    else
        w.ws->key_wait = nullptr;
    if (g_reading_window == w.ws) g_reading_window = nullptr;
    --g_waits;
}

// Waits until something arrives for `w`: the message thread turns its own
// message loop meanwhile, other threads sleep on the wait's event.
void wait_for_input(KeyWait& w, bool message_thread) {
    if (message_thread) {
        {
            std::lock_guard<plat::NoParkMutex> lock(g_kb);
            if (!w.typed.empty() || w.woken || w.closed) return;
        }
        plat::wait_and_process_events();
        if (G().frame_destroyed || plat::message_loop_ended()) {
            std::lock_guard<plat::NoParkMutex> lock(g_kb);
            w.closed = true;
        }
        return;
    }
    // A runtime wait: a pause meanwhile parks the thread when the wait ends.
    plat::NoParkRegion waiting;
    std::unique_lock<plat::NoParkMutex> lock(g_kb);
    w.wake.wait(lock, [&] { return !w.typed.empty() || w.woken || w.closed || (w.key_read && w.ended); });
}

// Takes the carried-over rest of the last line; -1 when there is none.
int take_carry(char* buffer, int32_t length) {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    if (g_carry_pos >= g_carry.size()) return -1;
    const size_t n = std::min(static_cast<size_t>(length), g_carry.size() - g_carry_pos);
    std::memcpy(buffer, g_carry.data() + g_carry_pos, n);
    g_carry_pos += n;
    if (g_carry_pos >= g_carry.size()) {
        g_carry.clear();
        g_carry_pos = 0;
    }
    return static_cast<int>(n);
}

// Delivers a completed line: at most `length` characters, the rest carried.
int deliver_line(const std::string& line, char* buffer, int32_t length) {
    const size_t n = std::min(static_cast<size_t>(length), line.size());
    std::memcpy(buffer, line.data(), n);
    if (line.size() > n) {
        std::lock_guard<plat::NoParkMutex> lock(g_kb);
        g_carry = line.substr(n);
        g_carry_pos = 0;
    }
    return static_cast<int>(n);
}

// Marks a single-key read in progress, on every way out.
struct ReadingMark {
    WindowState& ws;
    explicit ReadingMark(WindowState& w) : ws(w) { ws.reading = true; }
    ~ReadingMark() { ws.reading = false; }
};

int read_line_in(const WindowRef& ws, char* buffer, int32_t length) {
    ensure_configured(ws);
    const bool message_thread = on_message_thread();
    std::unique_lock<std::mutex> input(ws->input_lock, std::defer_lock);
    if (!message_thread) input.lock();

    int carried = take_carry(buffer, length);
    if (carried >= 0) return carried;

    LineEditor editor{*ws, {}, false};
    std::string piece;
    bool used_up = false;
    // Pasted input that holds a whole line within the caller's length.
    {
        bool whole = false;
        {
            std::lock_guard<plat::NoParkMutex> lock(g_kb);
            if (g_paste_pending) {
                const size_t at = g_paste.find('\n', g_paste_pos);
                whole = at != std::string::npos && at - g_paste_pos < static_cast<size_t>(length) + 1;
            }
        }
        if (whole) {
            const bool ended = take_paste_piece(static_cast<size_t>(length), piece, used_up);
            if (used_up) paste_used_up();
            if (ended) {
                echo(*ws, piece + '\n');
                return deliver_line(piece, buffer, length);
            }
            // Tabs made it longer than the caller takes: it starts the line.
            editor.line = piece;
            echo(*ws, piece);
        }
    }

    KeyWait w;
    w.ws = ws.get();
    if (!begin_wait(w, message_thread)) return -1;
    const int saved_result = graphics_result_value();
    announce(*ws, true);
    bool closed = false;
    std::string pending_echo;
    while (!editor.complete) {
        std::deque<int> typed;
        bool paste = false;
        {
            std::lock_guard<plat::NoParkMutex> lock(g_kb);
            typed.swap(w.typed);
            w.woken = false;
            closed = w.closed;
            paste = g_paste_pending;
        }
        for (int ch : typed) {
            if (editor.complete) break;
            editor.apply(ch, pending_echo);
        }
        echo(*ws, pending_echo);
        pending_echo.clear();
        if (editor.complete) break;
        if (closed) break;
        if (paste) {
            const size_t room = editor.line.size() < kPasteRoom ? kPasteRoom - editor.line.size() : 0;
            bool full = false;
            const bool ended = take_paste_piece(room, piece, used_up, &full);
            if (used_up) paste_used_up();
            editor.line += piece;
            // A line that fills the buffer (or has no room left for the next
            // character) ends here; the paste goes on with the next read.
            if (ended || full || room == 0 || piece.size() >= room) {
                echo(*ws, piece + '\n');
                std::lock_guard<plat::NoParkMutex> lock(g_kb);
                w.ended = true;
                editor.complete = true;
                break;
            }
            echo(*ws, piece);
            continue;
        }
        wait_for_input(w, message_thread);
    }
    end_wait(w, message_thread);
    announce(*ws, false);
    set_graphics_result(saved_result);
    if (closed && !editor.complete) return -1;
    return deliver_line(editor.line, buffer, length);
}

}  // namespace

bool deliver_character(WindowState& ws, int ch) {
    if (ch < 0 || ch > 255) return false;
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    auto take = [&](KeyWait* w) {
        if (!w || w->ws != &ws || w->ended) return false;
        if (w->key_read) {
            w->key = ch;
            w->ended = true;
        } else {
            w->typed.push_back(ch);
            if (ch == 13 || ch == 10) w->ended = true;
        }
        w->wake.notify_all();
        return true;
    };
    if (take(g_message_wait)) return true;
    if (G().program_state == 1) return false;  // paused: the program sees no keys
    return take(ws.key_wait);
}

bool deliver_key(WindowState& ws, int vk) {
    if (vk <= 0) return false;
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    auto take = [&](KeyWait* w) {
        if (!w || w->ws != &ws || w->ended || !w->key_read) return false;
        w->key = 256 + vk;
        w->ended = true;
        w->wake.notify_all();
        return true;
    };
    if (take(g_message_wait)) return true;
    if (G().program_state == 1) return false;
    return take(ws.key_wait);
}

void paste_command() {
    try {
        std::string text;
        if (plat::clipboard_get_text(text)) paste_text(std::move(text));
    } catch (const std::bad_alloc&) {
        runtime_error(4, "rvgwnd", __LINE__);
    }
}

void paste_text(std::string text) {
    if (text.empty()) return;
    {
        std::lock_guard<plat::NoParkMutex> lock(g_kb);
        const bool was_pending = g_paste_pending;
        g_paste = std::move(text);
        g_paste_pos = 0;
        g_paste_pending = true;
        // Waiting line reads take it now.
        for (int n = kFirstWindow; n < kFirstWindow + kWindowSlots; ++n) {
            WindowState* ws = window_by_number(n);
            if (ws && ws->key_wait && !ws->key_wait->key_read) {
                ws->key_wait->woken = true;
                ws->key_wait->wake.notify_all();
            }
        }
        if (g_message_wait && !g_message_wait->key_read) g_message_wait->woken = true;
        if (was_pending) return;  // its message is up already
    }
    status_message_show(kPasteText);
    set_item_enabled(1022, true);
    // Nothing more is pasted while pasted input is pending.
    set_item_enabled(1021, false);
}

void clear_paste_command() {
    {
        std::lock_guard<plat::NoParkMutex> lock(g_kb);
        if (!g_paste_pending) return;
        end_paste_locked();
    }
    status_message_withdraw();
    set_item_enabled(1022, false);
    set_item_enabled(1021, true);
}

void input_command() {
    WindowState* ws;
    {
        std::lock_guard<plat::NoParkMutex> lock(g_kb);
        ws = g_reading_window;
    }
    if (ws && ws->handle) plat::child_activate(ws->handle);
}

bool keyboard_read_waiting() {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    return g_waits > 0;
}

bool paste_pending() {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    return g_paste_pending;
}

void keyboard_window_closed(WindowState& ws) {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    for (KeyWait* w : {g_message_wait, ws.key_wait}) {
        if (w && w->ws == &ws) {
            w->closed = true;
            w->wake.notify_all();
        }
    }
}

void keyboard_reset() {
    std::lock_guard<plat::NoParkMutex> lock(g_kb);
    end_paste_locked();
    g_carry.clear();
    g_carry_pos = 0;
}

}  // namespace rv

using namespace rv;

int window_read_line(char* buffer, int32_t length, int32_t window) {
    if (buffer == nullptr || length <= 0) return -1;
    WindowRef ws;
    if (window == -1) {
        ws = current_window(false);
    } else if (window >= kFirstWindow && window < kFirstWindow + kWindowSlots) {
        ws = window_ref(window);
    }
    if (!ws || !ws->handle || ws->closed) return -1;
    return read_line_in(ws, buffer, length);
}

int read_line(int32_t window, char* buffer, int32_t length) { return window_read_line(buffer, length, window); }

int window_read_key() {
    WindowRef ws = current_window(true);
    if (!ws) return 0;
    ReadingMark mark(*ws);
    const bool message_thread = on_message_thread();
    std::unique_lock<std::mutex> input(ws->input_lock, std::defer_lock);
    if (!message_thread) input.lock();
    KeyWait w;
    w.ws = ws.get();
    w.key_read = true;
    if (!begin_wait(w, message_thread)) return message_thread ? -1 : 0;
    const int saved_result = graphics_result_value();
    announce(*ws, true);
    for (;;) {
        {
            std::lock_guard<plat::NoParkMutex> lock(g_kb);
            if (w.ended || w.closed) break;
        }
        wait_for_input(w, message_thread);
    }
    end_wait(w, message_thread);
    announce(*ws, false);
    set_graphics_result(saved_result);
    return w.ended ? w.key : 0;
}
