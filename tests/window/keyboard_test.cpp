// Keyboard reads inside a started runtime, driven by key presses posted to a
// child window as the desktop delivers them: line editing, carried-over
// rests, the status bar and Input item while a read waits, reads on the
// message thread, pasted clipboard text, single keys, Windows-1252 input,
// records written to window units and the stream adapter.
#include "runtime/window/keyboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/graphics/draw_state.h"
#include "runtime/window/commands.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;
namespace plat = rv::plat;

namespace {

std::string status_message() {
    std::string text;
    on_ui([&] { text = plat::status_bar_texts(rv::G().frame).right; });
    return text;
}

// Edit > Paste with `text` on the clipboard.
void paste(const std::string& text) {
    on_ui([&] { rv::paste_text(text); });
}

// Presses the key that types `c` (an ASCII character, Backspace, Tab or Enter).
void press(plat::WindowHandle h, char c) {
    switch (c) {
        case '\b': plat::child_post_key(h, plat::kVkBack, 0, ""); return;
        case '\t': plat::child_post_key(h, plat::kVkTab, 0, "\t"); return;
        case '\r': plat::child_post_key(h, plat::kVkReturn, 0, "\r"); return;
        default: break;
    }
    int vk = 0;
    if (c >= 'a' && c <= 'z') vk = c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) vk = c;
    if (c == ' ') vk = plat::kVkSpace;
    plat::child_post_key(h, vk, 0, std::string(1, c));
}

class Keyboard : public ::testing::Test {
protected:
    static constexpr int32_t kUnit = 43;
    const std::string pending = "Input pending in Keys";

    void SetUp() override {
        rv::keyboard_reset();
        number = unit_open_window(kUnit, "Keys");
        ASSERT_GE(number, 0);
        WindowConfig c = sized(640, 480);
        ASSERT_EQ(window_set_config(c), 1);
        ws = rv::window_ref(number);
        ASSERT_EQ(window_focus(kUnit), 0);
        settle();
    }
    void TearDown() override {
        program_state_set(0);
        on_ui([] { rv::clear_paste_command(); });
        rv::keyboard_reset();
        unit_close(kUnit, 0);
        rv::choose_window(1024);
        settle();
    }

    // Types `keys` once a read waits in the window (on another thread).
    std::thread user(const std::string& keys) {
        return std::thread([this, keys] {
            ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
            for (char c : keys) press(ws->handle, c);
        });
    }

    std::string read(int length = 128) {
        std::string buffer(static_cast<size_t>(length), '\0');
        int n = window_read_line(buffer.data(), length, number);
        if (n < 0) {
            // Built piece by piece: GCC 12 warns falsely on literal + string.
            std::string refused(1, '<');
            refused += std::to_string(n);
            refused += '>';
            return refused;
        }
        return buffer.substr(0, static_cast<size_t>(n));
    }

    std::vector<TextLine> lines() {
        DrawState* ds = rv::surface_state(ws->surface);
        std::lock_guard<std::recursive_mutex> lock(ds->lock);
        return ds->text_lines;
    }
    std::string row_text(int row) {
        for (const TextLine& l : lines())
            if (l.row == row) return l.text;
        return "";
    }

    int number = -1;
    rv::WindowRef ws;
};

TEST_F(Keyboard, TypedLinesAreEditedEchoedAndCarriedOver) {
    struct Case {
        const char* name;
        std::string keys;
        int length;
        std::string first, second;  // the read, and the next (when it carries)
    };
    const std::string hundred = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }();
    const Case cases[] = {
        {"backspace removes the last character", "abc\bd\r", 128, "abd", ""},
        {"enter on an empty line", "\r", 128, "", ""},
        {"backspace on an empty line does nothing", "\b\bxy\r", 128, "xy", ""},
        {"tab gives 8 blanks", "a\tb\r", 128, "a        b", ""},
        {"100 characters read as 80 and 20", hundred + "\r", 80, hundred.substr(0, 80), hundred.substr(80)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread u = user(c.keys);
        EXPECT_EQ(read(c.length), c.first);
        u.join();
        EXPECT_NE(status_message(), pending);
        if (!c.second.empty()) {
            // The rest comes without waiting: nobody types.
            EXPECT_EQ(read(c.length), c.second);
        }
    }
    // Every line was echoed, one row each, the long one wrapped at 80.
    EXPECT_EQ(row_text(1), "abd");
    EXPECT_EQ(row_text(4), "a        b");
    EXPECT_EQ(row_text(5), hundred.substr(0, 80));
    EXPECT_EQ(row_text(6), hundred.substr(80));
}

// A rest carried over from a long line is handed out piece by piece: each
// read takes the next part, the last exactly what is left, and the read
// after that waits for a new line.
TEST_F(Keyboard, ACarriedRestIsReadInAsManyPartsAsItTakes) {
    std::string line;
    for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        bool pasted;  // else typed
        int total;    // characters of the line
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"typed, three parts, the last shorter", false, 100, {40, 40, 40}},
        {"typed, four parts of which the last is exact", false, 100, {30, 30, 30, 10}},
        {"typed, three equal parts", false, 90, {30, 30, 30}},
        {"typed, the parts of different lengths", false, 100, {10, 50, 5, 128}},
        {"pasted, three parts, the last shorter", true, 100, {40, 40, 40}},
        {"pasted, four parts of which the last is exact", true, 100, {30, 30, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = line.substr(0, static_cast<size_t>(c.total));
        std::thread u;
        if (c.pasted)
            paste(whole + "\n");
        else
            u = user(whole + "\r");
        size_t at = 0;
        for (int length : c.lengths) {
            const size_t n = std::min(static_cast<size_t>(length), whole.size() - at);
            EXPECT_EQ(read(length), whole.substr(at, n));
            at += n;
        }
        if (u.joinable()) u.join();
        ASSERT_EQ(at, whole.size());
        // Nothing is left over: the next read waits for a line.
        std::thread next = user("next\r");
        EXPECT_EQ(read(c.lengths.front()), "next");
        next.join();
    }
}

TEST_F(Keyboard, AFullLineBeepsAndStillEndsWithEnter) {
    const int beeps = plat::beep_count();
    std::thread u = user(std::string(130, 'z') + "\r");
    std::string line = read();
    u.join();
    EXPECT_EQ(line, std::string(128, 'z'));
    EXPECT_EQ(plat::beep_count() - beeps, 2);
}

TEST_F(Keyboard, CharactersNobodyWaitsForAreRefusedWithTheBell) {
    const int beeps = plat::beep_count();
    press(ws->handle, 'q');
    settle();
    EXPECT_EQ(plat::beep_count() - beeps, 1);
    // ...and do not turn up in the next read.
    std::thread u = user("ok\r");
    EXPECT_EQ(read(), "ok");
    u.join();
}

TEST_F(Keyboard, DesktopCharactersArriveAsTheirWindows1252Bytes) {
    const int beeps = plat::beep_count();
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        for (const char* text : {"\xC3\xA9", "\xC3\xA7", "\xC3\xA3", "\xE2\x82\xAC", "\xD0\xB6"})  // é ç ã € ж
            plat::child_post_key(ws->handle, 0, 0, text);
        press(ws->handle, '\r');
    });
    EXPECT_EQ(read(), "\xE9\xE7\xE3\x80");
    u.join();
    EXPECT_EQ(plat::beep_count() - beeps, 1) << "the character without a Windows-1252 form";
}

TEST_F(Keyboard, ReadsOnBadOrClosedWindowsFailAtOnce) {
    char buffer[8];
    EXPECT_EQ(window_read_line(buffer, 8, 5000), -1);
    EXPECT_EQ(window_read_line(buffer, 8, kFirstWindow + kWindowSlots - 1), -1) << "an empty slot";
    EXPECT_EQ(window_read_line(buffer, 0, number), -1);
    EXPECT_EQ(window_read_line(nullptr, 8, number), -1);
    EXPECT_EQ(read_line(-2, buffer, 8), -1);

    // A window closed while its read waits ends the read.
    rv::WindowRef closing = ws;
    std::thread closer([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        window_close(closing->number, 1);
    });
    EXPECT_EQ(read(), "<-1>");
    closer.join();
    EXPECT_FALSE(closing->reading);
    EXPECT_EQ(window_read_line(buffer, 8, number), -1) << "closed";
    on_ui([&] { rv::destroy_child_window(*closing); });
    unit_close(kUnit, 0);
}

TEST_F(Keyboard, TheInputItemIsEnabledWhileAReadWaitsAndActivatesItsWindow) {
    int menu = new_menu("&Keys");
    ASSERT_EQ(menu_append(menu, 4, "&Input", cb_input), 1);
    rv::plat::MenuItem item;
    auto input_grayed = [&] {
        bool grayed = false;
        on_ui([&] {
            plat::MenuHandle owner;
            int pos;
            plat::MenuItem i;
            if (plat::menu_find_id(rv::G().menu_bar, 1023, &owner, &pos) && plat::menu_get(owner, pos, i))
                grayed = i.grayed;
        });
        return grayed;
    };
    on_ui([] { rv::update_menu_items(false); });  // as when a menu opens
    EXPECT_TRUE(input_grayed());
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        EXPECT_FALSE(input_grayed());
        on_ui([] { rv::update_menu_items(false); });
        EXPECT_FALSE(input_grayed());
        // Another window becomes active; Input brings the waiting one back.
        plat::WindowHandle active = nullptr;
        on_ui([&] {
            plat::child_activate(rv::window_by_number(1024)->handle);
            active = plat::mdi_active_child(rv::G().frame);
        });
        EXPECT_NE(active, ws->handle);
        on_ui([] { rv::run_predefined_command(1023); });
        on_ui([&] { active = plat::mdi_active_child(rv::G().frame); });
        EXPECT_EQ(active, ws->handle);
        press(ws->handle, '\r');
    });
    EXPECT_EQ(read(), "");
    u.join();
    EXPECT_TRUE(input_grayed());
    on_ui([&] {
        plat::MenuHandle owner;
        int pos;
        if (plat::menu_find_id(rv::G().menu_bar, 1023, &owner, &pos)) plat::menu_remove(owner, pos, true);
    });
}

// Reads from menu routines run on the message thread in a loop of their own.
std::atomic<int> g_outer{-99}, g_inner{-99};
char g_outer_buffer[32];
void outer_read(int32_t&) { g_outer = read_line(-1, g_outer_buffer, 32); }
void inner_read(int32_t&) {
    char buffer[8];
    g_inner = read_line(-1, buffer, 8);
}

TEST_F(Keyboard, AReadOnTheMessageThreadDoesNotNest) {
    int menu = new_menu("&Reads");
    int first = rv::menu_state().next_id;
    ASSERT_EQ(menu_append(menu, 4, "&Outer", outer_read), 1);
    ASSERT_EQ(menu_append(menu, 4, "&Inner", inner_read), 1);
    g_outer = g_inner = -99;
    on_ui([&] { window_focus(kUnit); });  // the message thread's current window
    plat::post_to_message_thread([first] { rv::frame_events()->command(first); });
    ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
    plat::post_to_message_thread([first] { rv::frame_events()->command(first + 1); });
    ASSERT_TRUE(wait_until([] { return g_inner != -99; }));
    EXPECT_EQ(g_inner, -1);
    EXPECT_EQ(g_outer, -99) << "the first read still waits";
    for (char c : std::string("hi\r")) press(ws->handle, c);
    ASSERT_TRUE(wait_until([] { return g_outer != -99; }));
    EXPECT_EQ(g_outer, 2);
    EXPECT_EQ(std::string(g_outer_buffer, 2), "hi");
    EXPECT_EQ(row_text(1), "hi");
}

// A read on the message thread echoes what is typed without waiting for the
// window's output, which another thread may hold for long (a long text, or
// stopped in a fault report that needs the message thread): the read ends
// with its line, and the echo shows once the output is free.
TEST_F(Keyboard, AReadOnTheMessageThreadNeverWaitsForTheWindowsOutput) {
    int menu = new_menu("&Echo");
    int first = rv::menu_state().next_id;
    ASSERT_EQ(menu_append(menu, 4, "&Outer", outer_read), 1);
    g_outer = -99;
    on_ui([&] { window_focus(kUnit); });
    plat::post_to_message_thread([first] { rv::frame_events()->command(first); });
    ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));

    DrawState* ds = rv::surface_state(ws->surface);
    std::atomic<bool> holding{false}, release{false};
    std::thread writer([&] {
        std::lock_guard<std::recursive_mutex> output(ds->output_lock);
        holding = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    ASSERT_TRUE(wait_until([&] { return holding.load(); }));
    for (char c : std::string("ok\r")) press(ws->handle, c);
    // Only flags are looked at while the output is held: a call to the
    // message thread would wait for it if it were stuck.
    const bool read_ended = wait_until([] { return g_outer != -99; }, 5);
    const std::string row_while_held = row_text(1);
    release = true;
    writer.join();
    ASSERT_TRUE(read_ended) << "the message thread waited for the output";
    EXPECT_EQ(g_outer, 2);
    EXPECT_EQ(std::string(g_outer_buffer, 2), "ok");
    EXPECT_EQ(row_while_held, "");
    EXPECT_TRUE(wait_until([&] { return row_text(1) == "ok"; }, 5)) << row_text(1);
}

TEST_F(Keyboard, PastedTextIsReadAsTypedLines) {
    paste(std::string("first line\r\nsecond\tx\nthi\0rd\nrest", 32));
    EXPECT_TRUE(rv::paste_pending());
    EXPECT_EQ(status_message(), "Paste input pending");
    EXPECT_EQ(read(), "first line");
    EXPECT_EQ(read(), "second        x");
    EXPECT_EQ(read(), "thi rd");
    // The last piece has no line end: it starts a line the user finishes.
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return row_text(4) == "rest"; }));
        for (char c : std::string("!\r")) press(ws->handle, c);
    });
    EXPECT_EQ(read(), "rest!");
    u.join();
    EXPECT_FALSE(rv::paste_pending());
    EXPECT_EQ(status_message(), "");
    EXPECT_EQ(row_text(1), "first line");
    EXPECT_EQ(row_text(3), "thi rd");
}

TEST_F(Keyboard, PasteIsGrayWhilePastedInputIsPending) {
    auto paste_item = [] {
        plat::MenuItem item;
        on_ui([&] {
            rv::update_menu_items(true);  // as when the Edit menu opens
            plat::MenuHandle owner = nullptr;
            int pos = 0;
            ASSERT_TRUE(plat::menu_find_id(rv::G().menu_bar, 1021, &owner, &pos));
            plat::menu_get(owner, pos, item);
        });
        return item;
    };
    int edit = new_menu("&Edit");
    ASSERT_EQ(menu_append(edit, 4, "&Paste", cb_paste), 1);
    on_ui([] { plat::clipboard_set_text("one\ntwo\n"); });
    EXPECT_FALSE(paste_item().grayed);
    // Shift+Insert, as the user pastes.
    on_ui([&] { plat::child_post_key(ws->handle, plat::kVkInsert, plat::kModShift, ""); });
    settle();
    ASSERT_TRUE(rv::paste_pending());
    EXPECT_TRUE(paste_item().grayed);
    // A second Shift+Insert meanwhile pastes nothing more.
    on_ui([] { plat::clipboard_set_text("other\n"); });
    on_ui([&] { plat::child_post_key(ws->handle, plat::kVkInsert, plat::kModShift, ""); });
    settle();
    EXPECT_EQ(read(), "one");
    EXPECT_EQ(read(), "two");
    EXPECT_FALSE(rv::paste_pending());
    EXPECT_FALSE(paste_item().grayed);
    menu_delete(edit, 0);
}

TEST_F(Keyboard, APastedLineThatTabsMakeLongerThanTheReadIsNotCut) {
    paste("a\tb\nnext\n");
    EXPECT_EQ(read(5), "a    ");
    EXPECT_EQ(read(5), "    b");
    EXPECT_EQ(read(5), "next");
}

TEST_F(Keyboard, APastedTabWithoutRoomEndsTheLineWithoutABusyLoop) {
    // 120 pasted characters start the line; a Tab pasted next needs 8 of
    // the 6 places left, so the line ends there and the Tab starts the next
    // one. The read never spins: it ends without Enter.
    paste(std::string(120, 'a'));
    std::atomic<bool> done{false}, needed_enter{false};
    std::thread u([&] {
        // The first paste taken, the read waits for more.
        EXPECT_TRUE(wait_until([&] { return !rv::paste_pending() && status_message() == pending; }));
        paste("\tz\n");
        if (!wait_until([&] { return done.load(); }, 10)) {
            needed_enter = true;
            press(ws->handle, '\r');
        }
    });
    EXPECT_EQ(read(), std::string(120, 'a'));
    done = true;
    u.join();
    EXPECT_FALSE(needed_enter.load()) << "the read kept taking an empty piece";
    EXPECT_EQ(read(), "        z");
}

TEST_F(Keyboard, APasteWakesAWaitingReadAndItsTypedStartIsKept) {
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        for (char c : std::string("ab")) press(ws->handle, c);
        ASSERT_TRUE(wait_until([&] { return row_text(1) == "ab"; }));
        paste("cd\nef\n");
    });
    EXPECT_EQ(read(), "abcd");
    u.join();
    EXPECT_EQ(status_message(), "Paste input pending") << "the read's message went, the paste's is back";
    EXPECT_EQ(read(), "ef");
    EXPECT_EQ(status_message(), "");
}

TEST_F(Keyboard, MegabytesOfPastedTextAreTakenInLinesAndClearPasteDropsThem) {
    std::string big;
    while (big.size() < 3u << 20) big += std::string(1000, 'x') + "\n";
    paste(big);
    // A line longer than the line buffer is split, nothing of it is lost.
    EXPECT_EQ(read(), std::string(126, 'x'));
    EXPECT_EQ(read(10), std::string(10, 'x'));
    EXPECT_EQ(read(), std::string(116, 'x')) << "the carried rest";
    on_ui([] { rv::run_predefined_command(1022); });
    EXPECT_FALSE(rv::paste_pending());
    EXPECT_EQ(status_message(), "");
    std::thread u = user("typed\r");
    EXPECT_EQ(read(), "typed");
    u.join();
}

TEST_F(Keyboard, SingleKeysComeAsCharactersOrKeyCodes) {
    window_focus(kUnit);
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        press(ws->handle, 'q');
    });
    EXPECT_EQ(window_read_key(), 'q');
    u.join();
    std::thread f([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        plat::child_post_key(ws->handle, plat::kVkF1 + 4, 0, "");
    });
    EXPECT_EQ(window_read_key(), 256 + plat::kVkF1 + 4);
    f.join();
    EXPECT_FALSE(ws->reading);
}

TEST_F(Keyboard, WhilePausedTheProgramsReadGetsNoKeys) {
    const int beeps = plat::beep_count();
    std::thread u([&] {
        ASSERT_TRUE(wait_until([&] { return status_message() == pending; }));
        program_state_set(1);
        press(ws->handle, 'p');
        settle();
        EXPECT_EQ(plat::beep_count() - beeps, 1);
        program_state_set(0);
        for (char c : std::string("r\r")) press(ws->handle, c);
    });
    EXPECT_EQ(read(), "r");
    u.join();
}

TEST_F(Keyboard, TheCaretShowsOverTheWindowAtTheTextCursor) {
    // Surface black, caret inverted over it: white where the cursor is.
    auto shot = [&] {
        settle();
        plat::Snapshot s;
        on_ui([&] { s = plat::child_snapshot(ws->handle); });
        return s;
    };
    plat::Snapshot before = shot();
    ASSERT_GT(before.width, 40);
    EXPECT_EQ(before.at(3, 8), 0u) << "no caret before any text output";
    ASSERT_NE(text_write("ab\ncd"), 0);
    plat::Snapshot after = shot();
    EXPECT_EQ(after.at(2 * 8 + 3, 16 + 14), 0xFFFFFFu) << "a block over row 2, column 3";
    EXPECT_EQ(after.at(3 * 8 + 3, 16 + 14), 0u);
    text_set_cursor_shape(0x0802);  // an underline: the bottom quarter
    after = shot();
    EXPECT_EQ(after.at(2 * 8 + 3, 16 + 14), 0xFFFFFFu);
    EXPECT_EQ(after.at(2 * 8 + 3, 16 + 4), 0u);
    text_set_cursor_visible(0);
    after = shot();
    EXPECT_EQ(after.at(2 * 8 + 3, 16 + 14), 0u);
}

TEST_F(Keyboard, FollowOutputScrollsTheViewAlongWithTheCursor) {
    WindowConfig c = sized(640, 2400);  // 150 rows, more than the window shows
    c.mode = 128;
    ASSERT_EQ(window_set_config(c), 1);
    settle();
    plat::Rect client;
    on_ui([&] { client = plat::child_client_rect(ws->handle); });
    ASSERT_LT(client.h, 2400);
    const int rows = client.h / 16 + 10;
    for (int i = 0; i < rows; ++i) window_write_record("line", 4, number);
    int x = -1, y = -1;
    ASSERT_TRUE(wait_until([&] {
        settle();
        on_ui([&] { plat::child_scroll_pos(ws->handle, &x, &y); });
        return y > 0;
    }));
    // The row after the last one written is in view.
    EXPECT_GE(y + client.h, (rows + 1) * 16);
    EXPECT_LE(y, (rows + 1) * 16);

    c.mode = 0;  // off again: the view stays
    ASSERT_EQ(window_set_config(c), 1);
    settle();
    on_ui([&] { plat::child_scroll_pos(ws->handle, &x, &y); });
    for (int i = 0; i < rows; ++i) window_write_record("more", 4, number);
    settle();
    int y2 = -1;
    on_ui([&] { plat::child_scroll_pos(ws->handle, &x, &y2); });
    EXPECT_EQ(y2, y);
}

TEST_F(Keyboard, RecordsAndStreamsWriteLinesAndReadTypedOnes) {
    EXPECT_EQ(window_write_record("hello", 5, number), 5);
    EXPECT_EQ(window_write_record("", 0, number), 0);
    EXPECT_EQ(window_write_record(std::string(100, 'r').c_str(), 100, number), 100);
    EXPECT_EQ(window_write_record("x", 1, 5000), -1);
    EXPECT_EQ(window_write_record("x", -3, number), -1);
    std::vector<TextLine> l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].text, "hello");
    EXPECT_EQ(l[1].empty_record, 1);
    EXPECT_EQ(l[2].text, std::string(80, 'r'));
    EXPECT_EQ(l[3].text, std::string(20, 'r'));

    std::iostream& io = rv::unit_stream(kUnit);
    io.clear();
    io << "x = " << 42 << '\n';
    EXPECT_EQ(row_text(5), "x = 42");
    io << "n? " << std::flush;
    EXPECT_EQ(row_text(6), "n?");
    std::thread u = user("7 8\r");
    std::string line;
    ASSERT_TRUE(std::getline(io, line));
    u.join();
    EXPECT_EQ(line, "7 8");
    EXPECT_EQ(row_text(6), "n? 7 8");
}

}  // namespace
