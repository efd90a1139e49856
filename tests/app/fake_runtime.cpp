// The recording runtime: each operation the launcher calls, written down.
#include "tests/app/fake_runtime.h"

#include <cstdio>
#include <cstring>

#include "runtime/diag/diag.h"
#include <ravendel/ravendel.h>

namespace fake {
namespace {

// This formats a value as a plain decimal number.
std::string number(long v) { return std::to_string(v); }

// The result is uppercase hex, zero-padded to at least six digits: 0xFF00 becomes "00FF00", and
// 0x80000000 gives eight digits, which still fit in the buffer.
std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%06X", v);
    return b;
}

// Each recorded operation becomes one line in calls(), kept in the order the calls were made.
void note(const std::string& line) { calls().push_back(line); }

}  // namespace

// The script holds the replies the fake calls give. It lives as long as the process and is only
// cleared by reset().
Script& script() {
    static Script s;
    return s;
}
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
// Both the replies and the recorded calls are cleared, so each test starts from empty.
void reset() {
    script() = Script{};
    calls().clear();
}
// rfind(prefix, 0) == 0 is a starts-with test. Example: the prefix "window_set" keeps every
// window_set_size and window_set_config line, in the order they were recorded.
std::vector<std::string> calls_starting(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls())
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace fake

using fake::hex;
using fake::note;
using fake::number;

// -- menus and boxes ----------------------------------------------------------

void cb_exit(int32_t&) {}
// These callbacks do nothing. menu_append records only the menu, the flags and the text, never the
// callback.
void cb_about(int32_t&) {}
void cb_none(int32_t&) {}

int menu_append(int32_t menu, int32_t flags, const char* text, MenuCallback) {
    note("menu_append " + number(menu) + " " + number(flags) + " " + text);
    return 1;
}
int menu_set_flags(int32_t menu, int32_t item, int32_t flags) {
    note("menu_set_flags " + number(menu) + " " + number(item) + " " + number(flags));
    return 1;
}
int menu_click(int32_t what) {
    note("menu_click " + number(what));
    return 1;
}
// The flags are recorded in hex, then the caption and the text, separated by '|'.
int message_box(const char* text, const char* caption, int32_t flags) {
    note("message_box " + hex(static_cast<uint32_t>(flags)) + "|" + caption + "|" + text);
    return 1;
}
int about_set_text(const char* text) {
    note(std::string("about_set_text ") + text);
    return 0;
}

// -- program and windows ------------------------------------------------------

void check_processor() { note("check_processor"); }
int set_reentrancy_mode(const int& mode) {
    note("set_reentrancy_mode " + number(mode));
    return 0;
}
void sleep_ms(const int32_t& ms) { note("sleep_ms " + number(ms)); }
// A null code is recorded as -1. The throw then stops the launcher at this point, so nothing it
// would do after the exit gets recorded.
void exit_program(const int32_t* code) {
    note("exit_program " + number(code ? *code : -1));
    throw fake::ProgramLeft{"exit_program"};
}
// Only surface_width is filled in, from the scripted screen width; every other field keeps what
// the caller put there.
int window_get_config(WindowConfig& record) {
    note("window_get_config");
    record.surface_width = fake::script().screen_w;
    return 1;
}
// Every field is written on one line. The title is cut at its field size, so it need not end with
// a nul.
int window_set_config(WindowConfig& r) {
    note("window_set_config " + number(r.surface_width) + " " + number(r.surface_height) + " " +
         number(r.text_columns) + " " + number(r.text_rows) + " " + number(r.colour_count) + " " + number(r.font_cell) +
         " title '" + std::string(r.title, strnlen(r.title, sizeof r.title)) + "' " + number(r.bits_per_pixel) + " " +
         number(r.mode));
    return 1;
}
int window_get_size(const int32_t& unit, const int32_t& what, SizeRecord& record) {
    note("window_get_size " + hex(static_cast<uint32_t>(unit)) + " " + number(what));
    // Whatever unit or `what` is asked, the answer is a maximised window (type 2) of the scripted
    // screen height and width.
    record = SizeRecord{2, 0, 0, fake::script().screen_h, fake::script().screen_w};
    return 0;
}
int window_set_size(const int32_t& unit, const SizeRecord& r) {
    note("window_set_size " + hex(static_cast<uint32_t>(unit)) + " type " + number(r.type) + " x " + number(r.x) +
         " y " + number(r.y) + " h " + number(r.h) + " w " + number(r.w));
    return 0;
}
// What a screen reader says of the title screen changes no pixel: left out
// of the call sequences.
int window_set_description(const int32_t&, const char*) { return 0; }
// The frame unit and unit 0 get two fixed fake handles; every other unit gets 0.
intptr_t window_get_handle(const int32_t& unit) {
    return unit == kFrameUnit ? fake::kFrameHandle : unit == 0 ? fake::kGraphicsHandle : 0;
}
int32_t window_get_style(intptr_t handle) {
    // Any handle other than the frame's is answered with the graphics style.
    return handle == fake::kFrameHandle ? fake::script().frame_style : fake::script().graphics_style;
}
int32_t window_set_style(intptr_t handle, int32_t style) {
    // Any handle that is not the frame's is recorded as "graphics".
    note(std::string("window_set_style ") + (handle == fake::kFrameHandle ? "frame " : "graphics ") +
         hex(static_cast<uint32_t>(style)));
    return 0;
}

// -- drawing ------------------------------------------------------------------

int32_t gfx_set_bk_color_rgb(int32_t rgb) {
    note("gfx_set_bk_color_rgb " + hex(static_cast<uint32_t>(rgb)));
    return 0;
}
int32_t gfx_set_color_rgb(int32_t rgb) {
    note("gfx_set_color_rgb " + hex(static_cast<uint32_t>(rgb)));
    return 0;
}
int32_t gfx_set_color(int16_t index) {
    note("gfx_set_color " + number(index));
    return 0;
}
int32_t clear_screen(int32_t mode) {
    note("clear_screen " + number(mode));
    return 0;
}
int32_t gfx_move_to(int16_t x, int16_t y) {
    note("gfx_move_to " + number(x) + " " + number(y));
    return 0;
}
int16_t gfx_rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    note("gfx_rectangle " + number(control) + " " + number(x1) + " " + number(y1) + " " + number(x2) + " " +
         number(y2));
    return 0;
}
void text_out(const char* text, int32_t length) {
    note("text_out '" + std::string(text, static_cast<size_t>(length)) + "' " + number(length));
}
int16_t fonts_initialize() {
    note("fonts_initialize");
    return 1;
}
int16_t font_set(const char* options, int32_t length) {
    std::string o(options, static_cast<size_t>(length));
    note("font_set " + o + " " + number(length));
    auto found = fake::script().fonts.find(o);
    // The option string is looked up in the scripted fonts: a known string returns its scripted
    // value, an unknown one returns -1.
    return found == fake::script().fonts.end() ? -1 : found->second;
}
int32_t image_load(const char* name, int32_t length, int32_t x, int32_t y) {
    note("image_load " + std::string(name, static_cast<size_t>(length)) + " " + number(length) + " " + number(x) + " " +
         number(y));
    return 0;
}
int32_t palette_remap_all(const int32_t* values, int32_t count) {
    std::string line = "palette_remap_all " + number(count);
    // Piece by piece: GCC 12 warns falsely of overlapping copies (-Wrestrict)
    // for a " " + hex() temporary here in release builds.
    for (int32_t i = 0; i < count; ++i) {
        line += ' ';
        line += hex(static_cast<uint32_t>(values[i]));
    }
    note(line);
    return 0;
}
// This overload remaps exactly 16 values.
int32_t palette_remap_all(const int32_t* values) { return palette_remap_all(values, 16); }

// -- desktop ------------------------------------------------------------------

int32_t shell_open(intptr_t owner, const char* verb, const char* file, const char* params, const char* directory,
                   int32_t show) {
    // Null strings are recorded as "-", and the frame handle is recorded by name instead of as a
    // number.
    note(std::string("shell_open ") + (owner == fake::kFrameHandle ? "frame" : number(owner)) + " " +
         (verb ? verb : "-") + " " + (file ? file : "-") + " " + (params ? params : "-") + " " +
         (directory ? directory : "-") + " " + number(show));
    return fake::script().open_result;
}
int32_t command_line_start(const char* line, int32_t show) {
    note(std::string("command_line_start ") + line + " " + number(show));
    // Every start reports the same fixed value, 33.
    return 33;
}

// -- dialogs ------------------------------------------------------------------

int32_t dlg_init(const int32_t& id, DialogRecord& dlg) {
    note("dlg_init " + number(id));
    // The id is stored in the record so the later dialog calls see it. Like the other fake dialog
    // calls, this one returns -1.
    dlg.dialog_id = id;
    return -1;
}
int32_t dlg_uninit(DialogRecord&) {
    note("dlg_uninit");
    return -1;
}
int32_t DLGMODAL(DialogRecord&) {
    note("DLGMODAL");
    // The button that ends the modal dialog is taken from the script.
    return fake::script().dialog_button;
}
int32_t dlg_get_logical(DialogRecord&, const int32_t& id, int32_t& value, const int32_t*) {
    note("dlg_get_logical " + number(id));
    // Only the scripted checked control reads as -1; every other control reads as 0.
    value = id == fake::script().checked_control ? -1 : 0;
    return -1;
}
int32_t dlg_set_text(DialogRecord&, const int32_t& id, const char* text, const int32_t& length, const int32_t*) {
    // Exactly `length` characters of the text are recorded, so the text need not end with a nul.
    note("dlg_set_text " + number(id) + " " + std::string(text, static_cast<size_t>(length)));
    return -1;
}
