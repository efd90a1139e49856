// Records written to window units and the standard-stream adapter.

#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <streambuf>
#include <string>

#include <ravendel/terminal.h>
#include <ravendel/windows.h>

#include "runtime/graphics/draw_state.h"
#include "runtime/graphics/text.h"
#include "runtime/window/boxes.h"
#include "runtime/window/keyboard.h"

namespace {

// Gives null for a number outside the slot range, or for a slot with no window, no handle or one
// marked closed, so callers return -1.
rv::WindowRef usable_window(int32_t window) {
    if (window < kFirstWindow || window >= kFirstWindow + kWindowSlots) return nullptr;
    rv::WindowRef ws = rv::window_ref(window);
    if (!ws || !ws->handle || ws->closed) return nullptr;
    return ws;
}

// Writes text (with the line end when `end_line`) into the window's text
// window; -1 when the window cannot take it.
int write_to_window(const char* text, int32_t length, int32_t window, bool end_line) {
    // A negative length is refused, and so is a null text with a positive length. A zero length
    // with null text passes.
    if (length < 0 || (length > 0 && text == nullptr)) return -1;
    rv::WindowRef ws = usable_window(window);
    if (!ws) return -1;
    rv::ensure_configured(ws);
    DrawState& ds = *rv::surface_state(ws->surface);
    // One record at a time in a window, even from several threads.
    std::lock_guard<std::recursive_mutex> output(ds.output_lock);
    // An empty record that ends a line writes a single blank before its line end.
    if (end_line && length == 0) {
        text_write_to(ds, " ", 1, true);
    } else if (length > 0) {
        // Every character of the record shows: a NUL in it is drawn as a blank.
        std::string copy;
        // A failed copy reports runtime error 4 and returns -1, so bad_alloc never leaves this
        // function.
        try {
            copy.assign(text, static_cast<size_t>(length));
        } catch (const std::bad_alloc&) {
            runtime_error(4, "rvgwnd", __LINE__);
            return -1;
        }
        for (char& c : copy)
            if (c == '\0') c = ' ';
        text_write_to(ds, copy.data(), length);
    }
    if (end_line) text_write_to(ds, "\n", 1);
    // Returns the length given, without the line end. For example, "ab" with end_line returns 2.
    return length;
}

// Output is collected in line_ and written as one record at each newline. Input reads a line from
// the window into in_. unit_to_window is called at every write and read, not once at construction.
class UnitBuffer : public std::streambuf {
public:
    explicit UnitBuffer(int32_t unit) : unit_(unit) { setg(in_, in_, in_); }

protected:
    int_type overflow(int_type c) override {
        // An eof passed in writes nothing and is answered with success.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (ch == '\n') {
            if (write_to_window(line_.data(), static_cast<int32_t>(line_.size()), window(), true) < 0) {
                // A failed write drops the line and returns eof, so the stream sets badbit.
                line_.clear();
                return traits_type::eof();
            }
            line_.clear();
        } else {
            line_ += ch;
        }
        return c;
    }

    int sync() override {
        if (line_.empty()) return 0;
        const int r = write_to_window(line_.data(), static_cast<int32_t>(line_.size()), window(), false);
        line_.clear();
        return r < 0 ? -1 : 0;
    }

    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        sync();  // a prompt shows before the wait
        const int n = window_read_line(in_, kLine, window());
        if (n < 0) return traits_type::eof();
        // The count excludes the newline, so one is appended into the extra byte of in_. For
        // example, n = 3 makes a get area of 4 characters.
        in_[n] = '\n';
        setg(in_, in_, in_ + n + 1);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr int kLine = 128;
    int32_t window() const { return unit_to_window(unit_); }
    int32_t unit_;
    std::string line_;
    char in_[kLine + 1];
};

struct UnitStream {
    UnitBuffer buffer;
    std::iostream stream;
    explicit UnitStream(int32_t unit) : buffer(unit), stream(&buffer) {}
};

}  // namespace

int window_write_record(const char* text, int32_t length, int32_t window) {
    return write_to_window(text, length, window, true);
}

namespace rv {

std::iostream& unit_stream(int32_t unit) {
    static std::mutex lock;
    // The map is allocated once and never freed, so returned references stay valid for the rest of
    // the program.
    static auto* streams = new std::map<int32_t, std::unique_ptr<UnitStream>>;
    std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<UnitStream>& s = (*streams)[unit];
    if (!s) s = std::make_unique<UnitStream>(unit);
    return s->stream;
}

}  // namespace rv
