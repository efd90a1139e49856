// The C interface: each rv_ function forwards to the runtime operation of the
// same name. C callbacks reach the runtime through trampolines, one per
// distinct C function, because the runtime calls its callbacks with
// references.
#include "ravendel/ravendel_c.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bindings/c/trampolines.h"
// The runtime's own operations that C programs reach as well: program state
// and end, the runtime error boxes, the Save command, font selection by index.
#include <ravendel/ravendel.h>

#include "runtime/graphics/fonts/fonts.h"
#include "runtime/window/boxes.h"
#include "runtime/window/program.h"
#include "runtime/window/save_command.h"

// The C records are the C++ records.
static_assert(sizeof(rv_size_record) == sizeof(SizeRecord));
// Each assert pins the size of a record or the offset of one of its members. If either header
// reorders or resizes a member, the build stops, instead of the cpp() casts below quietly reading
// the wrong fields.
static_assert(offsetof(rv_size_record, h) == offsetof(SizeRecord, h));
static_assert(offsetof(rv_size_record, w) == offsetof(SizeRecord, w));
static_assert(sizeof(rv_window_config) == sizeof(WindowConfig));
static_assert(offsetof(rv_window_config, font_cell) == offsetof(WindowConfig, font_cell));
static_assert(offsetof(rv_window_config, title) == offsetof(WindowConfig, title));
static_assert(offsetof(rv_window_config, bits_per_pixel) == offsetof(WindowConfig, bits_per_pixel));
static_assert(offsetof(rv_window_config, mode) == offsetof(WindowConfig, mode));
static_assert(offsetof(rv_window_config, font_name) == offsetof(WindowConfig, font_name));
static_assert(offsetof(rv_window_config, font_flags) == offsetof(WindowConfig, font_flags));
static_assert(sizeof(rv_font_info) == sizeof(FontInfo));
static_assert(offsetof(rv_font_info, face_name) == offsetof(FontInfo, face_name));
static_assert(offsetof(rv_font_info, underline) == offsetof(FontInfo, underline));
static_assert(sizeof(rv_position_xy) == sizeof(PositionXY));
static_assert(sizeof(rv_point_w) == sizeof(PointW));
static_assert(offsetof(rv_point_w, y) == offsetof(PointW, y));
static_assert(sizeof(rv_dlg_chars) == sizeof(DlgChars));
static_assert(sizeof(rv_control_entry) == sizeof(ControlEntry));
static_assert(offsetof(rv_control_entry, id) == offsetof(ControlEntry, id));
static_assert(offsetof(rv_control_entry, ints) == offsetof(ControlEntry, ints));
static_assert(offsetof(rv_control_entry, logicals) == offsetof(ControlEntry, logicals));
static_assert(offsetof(rv_control_entry, chars) == offsetof(ControlEntry, chars));
static_assert(offsetof(rv_control_entry, callbacks) == offsetof(ControlEntry, callbacks));
static_assert(offsetof(rv_control_entry, text) == offsetof(ControlEntry, text));
static_assert(sizeof(rv_dialog_record) == sizeof(DialogRecord));
static_assert(offsetof(rv_dialog_record, window) == offsetof(DialogRecord, window));
static_assert(offsetof(rv_dialog_record, dialog_callback) == offsetof(DialogRecord, dialog_callback));
static_assert(offsetof(rv_dialog_record, control_count) == offsetof(DialogRecord, control_count));
static_assert(offsetof(rv_dialog_record, table) == offsetof(DialogRecord, table));
static_assert(offsetof(rv_dialog_record, table_size) == offsetof(DialogRecord, table_size));
// The C constants must equal the runtime's own, so values from a C program reach the runtime
// unchanged and need no translation table.
static_assert(RV_FRAME_UNIT == kFrameUnit);
static_assert(RV_FIRST_WINDOW == kFirstWindow && RV_WINDOW_SLOTS == kWindowSlots);
static_assert(RV_MENU_CHECKED == kMenuChecked && RV_MENU_UNCHECKED == kMenuUnchecked);
static_assert(RV_MOUSE_MOVE == kMouseMove && RV_MOUSE_KEY_MIDDLE == kMouseKeyMiddle);
static_assert(RV_WS_CAPTION == kWsCaption && RV_WS_THICK_FRAME == kWsThickFrame);
// These enumerators belong to different enum types, so each side is compared as int; the braces
// reject any narrowing conversion.
static_assert(int{RV_INDEX_SIZE} == int{INDEX_SIZE} && int{RV_INDEX_DEFAULT} == int{INDEX_DEFAULT});
static_assert(int{RV_CTL_ACTIVEX} == int{kCtlActiveX} && int{RV_DLG_ERR_CONTROL} == int{kDlgErrControl});
static_assert(RV_SHELL_OPEN_STARTED == kShellOpenStarted && RV_COMMAND_STARTED == kCommandStarted);

namespace {

using rv_c::callback_pool;

// These casts are only valid because the asserts above prove the two layouts match. A null record
// pointer stays null through the pointer overloads.
DialogRecord* cpp(rv_dialog_record* dlg) { return reinterpret_cast<DialogRecord*>(dlg); }
SizeRecord* cpp(rv_size_record* r) { return reinterpret_cast<SizeRecord*>(r); }
const SizeRecord* cpp(const rv_size_record* r) { return reinterpret_cast<const SizeRecord*>(r); }
WindowConfig* cpp(rv_window_config* r) { return reinterpret_cast<WindowConfig*>(r); }
// This overload dereferences, so every corner handed to it must be non-null.
const PointW& cpp(const rv_point_w* p) { return *reinterpret_cast<const PointW*>(p); }
// The result is built member by member, so it does not rely on the layout asserts.
rv_point_w c_point(PointW p) { return rv_point_w{p.x, p.y}; }

// Menu callbacks ------------------------------------------------------------

struct MenuMarker {
    // The C marker function, matched by address against what a C program passes.
    rv_menu_callback c;
    // The runtime's own marker that replaces it, so the runtime sees its familiar callback.
    MenuCallback cpp;
};

// Built once, on the first call. menu_callback looks a C marker up here by function address before
// spending a trampoline, so a marker never uses up a pool slot.
const std::array<MenuMarker, 21>& menu_markers() {
    static const std::array<MenuMarker, 21> table = {{
        {rv_cb_exit, cb_exit},
        {rv_cb_select_text, cb_select_text},
        {rv_cb_select_graphics, cb_select_graphics},
        {rv_cb_select_all, cb_select_all},
        {rv_cb_copy, cb_copy},
        {rv_cb_size_to_fit, cb_size_to_fit},
        {rv_cb_full_screen, cb_full_screen},
        {rv_cb_pause, cb_pause},
        {rv_cb_cascade, cb_cascade},
        {rv_cb_tile, cb_tile},
        {rv_cb_arrange, cb_arrange},
        {rv_cb_status_bar, cb_status_bar},
        {rv_cb_help_contents, cb_help_contents},
        {rv_cb_help_using, cb_help_using},
        {rv_cb_about, cb_about},
        {rv_cb_print, cb_print},
        {rv_cb_save, cb_save},
        {rv_cb_paste, cb_paste},
        {rv_cb_clear_paste, cb_clear_paste},
        {rv_cb_input, cb_input},
        {rv_cb_none, cb_none},
    }};
    // The reference stays valid for the whole process, because the table is a function-local
    // static.
    return table;
}

// This is the adapter the pool uses: it calls the stored C function with the address of the
// runtime's reference, so the C side can write the checked state back.
struct MenuCall {
    static void call(rv_menu_callback fn, int32_t& checked) { fn(&checked); }
};
using MenuPool = callback_pool<rv_menu_callback, void (*)(int32_t&), MenuCall>;

// There is one instantiation per pool index. get picks the instantiation, and invoke<I> then
// forwards to whichever C function the pool holds for I.
template <size_t I>
void menu_trampoline(int32_t& checked) {
    MenuPool::invoke<I>(checked);
}

// The runtime's callback for a C one: a marker's C++ twin, a trampoline,
// null for null. `ok` is false when no trampoline is left.
MenuCallback menu_callback(rv_menu_callback c, bool& ok) {
    // Set first so that a null callback and a marker both count as success. Only an exhausted pool
    // clears it.
    ok = true;
    // A null C callback becomes a null runtime callback, and it still counts as ok.
    if (!c) return nullptr;
    for (const MenuMarker& m : menu_markers())
        if (m.c == c) return m.cpp;
    // get hands the lambda a value whose type carries the index as ::value, and the lambda returns
    // the matching trampoline. A null result means no trampoline is free.
    MenuCallback t = MenuPool::get(c, [](auto i) { return &menu_trampoline<decltype(i)::value>; });
    ok = t != nullptr;
    return t;
}

// Mouse callbacks -----------------------------------------------------------

struct MouseCall {
    // The five references go to C as addresses, so the C callback can read the event and also
    // change any of the values.
    static void call(rv_mouse_event_callback fn, int32_t& unit, int32_t& event, int32_t& key_state, int32_t& x,
                     int32_t& y) {
        fn(&unit, &event, &key_state, &x, &y);
    }
};
using MousePool = callback_pool<rv_mouse_event_callback, mouse_event_callback, MouseCall>;

// This has the exact signature of mouse_event_callback, so it can be registered with the runtime
// directly.
template <size_t I>
void mouse_trampoline(int32_t& unit, int32_t& event, int32_t& key_state, int32_t& x, int32_t& y) {
    MousePool::invoke<I>(unit, event, key_state, x, y);
}

// Dialog callbacks ----------------------------------------------------------

struct DlgCall {
    // The record goes back to C as the C record type, which the layout asserts make valid. id and
    // reason go as pointers to const, so C can read them but not change them.
    static void call(rv_dlg_callback fn, DialogRecord& dlg, const int32_t& id, const int32_t& reason) {
        fn(reinterpret_cast<rv_dialog_record*>(&dlg), &id, &reason);
    }
};
using DlgPool = callback_pool<rv_dlg_callback, DlgCallback, DlgCall>;

// There is one dialog trampoline per DlgPool index, in the same way as the menu and mouse
// trampolines.
template <size_t I>
void dlg_trampoline(DialogRecord& dlg, const int32_t& id, const int32_t& reason) {
    DlgPool::invoke<I>(dlg, id, reason);
}

// The command line as the process got it, for the toolkit.
struct CommandLine {
    // This owns the argument strings. It must stop growing once argv points into them, or those
    // pointers could dangle.
    std::vector<std::string> args;
    // Pointers into args, followed by a terminating null, in the shape main receives.
    std::vector<char*> argv;
    // Counts the arguments only, not the trailing null.
    int argc = 0;
};

// Built once per process and then reused. For example, the bytes "prog\0-x\0" give args {"prog",
// "-x"}, argc 2, and argv {prog, -x, null}.
CommandLine& command_line() {
    static CommandLine line;
    // After the first build argv always holds at least the trailing null, so a non-empty argv
    // means the work is already done.
    if (!line.argv.empty()) return line;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
        std::string arg;
        int ch;
        while ((ch = std::fgetc(f)) != EOF) {
            // Each argument ends at a NUL. Trailing bytes with no NUL after them are never pushed.
            if (ch == '\0') {
                line.args.push_back(arg);
                arg.clear();
            } else {
                arg.push_back(static_cast<char>(ch));
            }
        }
        std::fclose(f);
    }
    // If the file is missing or empty, the toolkit still gets one program-name argument.
    if (line.args.empty()) line.args.push_back("ravendel");
    // This runs only after args is complete, so no later push_back can move the strings these
    // pointers refer to.
    for (std::string& a : line.args) line.argv.push_back(a.data());
    line.argc = static_cast<int>(line.args.size());
    // The terminator matches argv[argc] == nullptr as main receives it.
    line.argv.push_back(nullptr);
    return line;
}

}  // namespace

extern "C" {

// Program entry ---------------------------------------------------------------

int rv_run(int (*initial_settings)(void), void (*main_program)(void)) {
    // The C function pointers have the same signatures the hooks expect, so they are stored with
    // no wrapper.
    ProgramHooks hooks;
    hooks.initial_settings = initial_settings;
    hooks.main_program = main_program;
    // A C program never passes its own argc and argv, so the process's command line is read back
    // for the toolkit instead.
    CommandLine& line = command_line();
    return runtime_start(line.argc, line.argv.data(), hooks);
}

int rv_exit_set_mode(int mode) { return exit_set_mode(mode); }
int rv_exit_get_mode(void) { return exit_get_mode(); }
// C callers pass values by pointer, as with the other pointer-taking wrappers; the value is read
// at the moment of the call.
void rv_sleep_ms(const int32_t* ms) { sleep_ms(*ms); }
// Unlike the wrapper above, the pointer itself goes through, not the value it points to.
void rv_exit_program(const int32_t* code) { exit_program(code); }
void rv_program_state_set(int state) { program_state_set(state); }
int rv_program_state_get(void) { return program_state_get(); }
int rv_program_end(int code) { return program_end(code); }

// Menus ------------------------------------------------------------------------

// The markers keep distinct bodies, as the runtime's own do.
void rv_cb_exit(int32_t* v) { *v = 1000; }
// Each marker writes its own constant. Matching by address needs a separate function address per
// marker, and identical bodies could be folded into one by a linker.
void rv_cb_select_text(int32_t* v) { *v = 1001; }
void rv_cb_select_graphics(int32_t* v) { *v = 1002; }
void rv_cb_select_all(int32_t* v) { *v = 1003; }
void rv_cb_copy(int32_t* v) { *v = 1004; }
void rv_cb_size_to_fit(int32_t* v) { *v = 1006; }
void rv_cb_full_screen(int32_t* v) { *v = 1007; }
void rv_cb_pause(int32_t* v) { *v = 1008; }
void rv_cb_cascade(int32_t* v) { *v = 1010; }
void rv_cb_tile(int32_t* v) { *v = 1011; }
void rv_cb_arrange(int32_t* v) { *v = 1012; }
void rv_cb_status_bar(int32_t* v) { *v = 1015; }
void rv_cb_help_contents(int32_t* v) { *v = 1016; }
void rv_cb_help_using(int32_t* v) { *v = 1017; }
void rv_cb_about(int32_t* v) { *v = 1018; }
void rv_cb_print(int32_t* v) { *v = 1019; }
void rv_cb_save(int32_t* v) { *v = 1020; }
void rv_cb_paste(int32_t* v) { *v = 1021; }
void rv_cb_clear_paste(int32_t* v) { *v = 1022; }
void rv_cb_input(int32_t* v) { *v = 1023; }
// The one marker that writes zero.
void rv_cb_none(int32_t* v) { *v = 0; }

// When no trampoline is free, the result is 0 and the menu is not touched. menu_callback always
// sets ok, so ok is never read uninitialised.
int rv_menu_append(int32_t menu, int32_t flags, const char* text, rv_menu_callback callback) {
    bool ok;
    MenuCallback cb = menu_callback(callback, ok);
    return ok ? menu_append(menu, flags, text, cb) : 0;
}
// Same callback conversion and failure result as rv_menu_append.
int rv_menu_insert(int32_t menu, int32_t item, int32_t flags, const char* text, rv_menu_callback callback) {
    bool ok;
    MenuCallback cb = menu_callback(callback, ok);
    return ok ? menu_insert(menu, item, flags, text, cb) : 0;
}
int rv_menu_delete(int32_t menu, int32_t item) { return menu_delete(menu, item); }
int rv_menu_set_flags(int32_t menu, int32_t item, int32_t flags) { return menu_set_flags(menu, item, flags); }
int rv_menu_set_text(int32_t menu, int32_t item, const char* text) { return menu_set_text(menu, item, text); }
// Replaces an item's callback. A full pool leaves the old callback in place and returns 0.
int rv_menu_set_callback(int32_t menu, int32_t item, rv_menu_callback callback) {
    bool ok;
    MenuCallback cb = menu_callback(callback, ok);
    return ok ? menu_set_callback(menu, item, cb) : 0;
}
int rv_menu_set_window_list(int32_t menu) { return menu_set_window_list(menu); }
// A C marker is clicked as its runtime twin. Any other C function is wrapped first, which can also
// spend a trampoline slot.
int rv_menu_click(rv_menu_callback what) {
    bool ok;
    MenuCallback cb = menu_callback(what, ok);
    return ok ? menu_click(cb) : 0;
}
// Uses the runtime's overload that takes a command code instead of a callback.
int rv_menu_click_code(int32_t what) { return menu_click(what); }

// Windows ----------------------------------------------------------------------

intptr_t rv_window_get_handle(const int32_t* unit) { return window_get_handle(*unit); }
// Unit and window-number conversions pass straight through. Their ranges are checked by the
// runtime, not here.
int rv_unit_to_window(int32_t unit) { return unit_to_window(unit); }
int rv_window_to_unit(int32_t window_number) { return window_to_unit(window_number); }
int rv_window_focus(const int32_t* unit) { return window_focus(*unit); }
// The runtime writes the active unit straight into the C caller's variable.
int rv_window_get_active_unit(int32_t* unit) { return window_get_active_unit(*unit); }
// The size record is filled in place in the caller's memory, through the matching C++ layout.
int rv_window_get_size(const int32_t* unit, const int32_t* what, rv_size_record* record) {
    return window_get_size(*unit, *what, *cpp(record));
}
int rv_window_set_size(const int32_t* unit, const rv_size_record* record) {
    return window_set_size(*unit, *cpp(record));
}
// get and set share the same record cast. The runtime reads and writes the caller's C record
// directly.
int rv_window_get_config(rv_window_config* record) { return window_get_config(*cpp(record)); }
int rv_window_set_config(rv_window_config* record) { return window_set_config(*cpp(record)); }
int rv_window_close(int32_t window_number, int32_t keep) { return window_close(window_number, keep); }
int32_t rv_window_get_style(intptr_t handle) { return window_get_style(handle); }
int32_t rv_window_set_style(intptr_t handle, int32_t style) { return window_set_style(handle, style); }
// size may be null: the pointer overload of cpp() passes null through unchanged.
int rv_unit_open_window(int32_t unit, const char* title, const rv_size_record* size) {
    return unit_open_window(unit, title, cpp(size));
}
int rv_unit_close(int32_t unit, int32_t keep) { return unit_close(unit, keep); }

// The argument order follows each runtime function. rv_read_line below takes the window first,
// while these two take it last.
int rv_window_write_record(const char* text, int32_t length, int32_t window) {
    return window_write_record(text, length, window);
}
int rv_window_read_line(char* buffer, int32_t length, int32_t window) {
    return window_read_line(buffer, length, window);
}
int rv_read_line(int32_t window, char* buffer, int32_t length) { return read_line(window, buffer, length); }
int rv_window_read_key(void) { return window_read_key(); }

// Mouse ------------------------------------------------------------------------

int rv_mouse_register(const int32_t* unit, const int32_t* events, rv_mouse_event_callback callback) {
    // With no C callback, null is registered, with no pool slot spent.
    mouse_event_callback cb = nullptr;
    if (callback) {
        cb = MousePool::get(callback, [](auto i) { return &mouse_trampoline<decltype(i)::value>; });
        // A full mouse pool gives -1, where the menu and dialog wrappers give 0. mouse_register is
        // not called.
        if (!cb) return -1;
    }
    return mouse_register(*unit, *events, cb);
}
int rv_mouse_unregister(const int32_t* unit, const int32_t* events) { return mouse_unregister(*unit, *events); }
// The runtime writes the key state and position back through the three out-pointers.
int rv_mouse_wait(const int32_t* events, int32_t* key_state, int32_t* x, int32_t* y) {
    return mouse_wait(*events, *key_state, *x, *y);
}
int rv_mouse_set_double_click_time(const int32_t* ms) { return mouse_set_double_click_time(*ms); }

// Boxes, reports, desktop ------------------------------------------------------

int rv_message_box(const char* text, const char* caption, int32_t flags) { return message_box(text, caption, flags); }
int rv_about_set_text(const char* text) { return about_set_text(text); }
void rv_about_show(void) { about_show(); }
void rv_runtime_warning(int code, const char* module, int line) { runtime_warning(code, module, line); }
void rv_runtime_error(int code, const char* module, int line) { runtime_error(code, module, line); }
void rv_runtime_fatal(int code, const char* module, int line) { runtime_fatal(code, module, line); }
// The runtime's bool result becomes 1 or 0 for C.
int rv_runtime_add_cleanup(void (*fn)(void)) { return runtime_add_cleanup(fn) ? 1 : 0; }
// The runtime's pointer is returned as is, and the caller does not own it.
const char* rv_help_file_name(void) { return help_file_name(); }
int32_t rv_shell_open(intptr_t owner, const char* verb, const char* file, const char* params, const char* directory,
                      int32_t show) {
    return shell_open(owner, verb, file, params, directory, show);
}
int32_t rv_command_line_start(const char* command_line, int32_t show) { return command_line_start(command_line, show); }

// Graphics ---------------------------------------------------------------------

int32_t rv_gfx_set_color_rgb(int32_t rgb) { return gfx_set_color_rgb(rgb); }
int32_t rv_gfx_get_color_rgb(void) { return gfx_get_color_rgb(); }
int32_t rv_gfx_set_bk_color_rgb(int32_t rgb) { return gfx_set_bk_color_rgb(rgb); }
int32_t rv_gfx_get_bk_color_rgb(void) { return gfx_get_bk_color_rgb(); }
int32_t rv_gfx_set_text_color_rgb(int32_t rgb) { return gfx_set_text_color_rgb(rgb); }
int32_t rv_gfx_get_text_color_rgb(void) { return gfx_get_text_color_rgb(); }
int32_t rv_gfx_set_color(int16_t index) { return gfx_set_color(index); }
int32_t rv_gfx_get_color(void) { return gfx_get_color(); }
int32_t rv_gfx_set_bk_color(int32_t index) { return gfx_set_bk_color(index); }
int32_t rv_gfx_get_bk_color(void) { return gfx_get_bk_color(); }
int32_t rv_gfx_set_text_color(int16_t index) { return gfx_set_text_color(index); }
int32_t rv_gfx_get_text_color(void) { return gfx_get_text_color(); }

// With no count, the runtime's overload decides how many values to read.
int32_t rv_palette_remap_all(const int32_t* rgb_values) { return palette_remap_all(rgb_values); }
// The _count variants select the runtime overload that takes an explicit number of values.
int32_t rv_palette_remap_all_count(const int32_t* rgb_values, int32_t count) {
    return palette_remap_all(rgb_values, count);
}
int32_t rv_palette_remap_all_vga(const int32_t* vga_values) { return palette_remap_all_vga(vga_values); }
int32_t rv_palette_remap_all_vga_count(const int32_t* vga_values, int32_t count) {
    return palette_remap_all_vga(vga_values, count);
}
int32_t rv_palette_remap(int32_t index, int32_t rgb) { return palette_remap(index, rgb); }
int32_t rv_palette_remap_vga(int32_t index, int32_t vga) { return palette_remap_vga(index, vga); }

// The previous position is written into the caller's C record through the layout-checked
// PositionXY.
int32_t rv_gfx_move_to(const int16_t* x, const int16_t* y, rv_position_xy* out) {
    return gfx_move_to(*x, *y, *reinterpret_cast<PositionXY*>(out));
}
// Calls the overload that has no output record and returns its int32_t result.
int32_t rv_gfx_move_to_packed(int16_t x, int16_t y) { return gfx_move_to(x, y); }
// The world-coordinate point comes back by value, copied into the C record.
rv_point_w rv_gfx_move_to_w(double x, double y) { return c_point(gfx_move_to_w(x, y)); }
int32_t rv_gfx_get_position(void) { return gfx_get_position(); }
// The runtime writes its result through out as well as returning one.
int32_t rv_gfx_get_position_out(int32_t* out) { return gfx_get_position(*out); }
rv_point_w rv_gfx_get_position_w(void) { return c_point(gfx_get_position_w()); }
int32_t rv_gfx_set_viewport_origin(int16_t x, int16_t y) { return gfx_set_viewport_origin(x, y); }
int32_t rv_gfx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return gfx_set_clip_rect(x1, y1, x2, y2);
}
int32_t rv_gfx_set_viewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return gfx_set_viewport(x1, y1, x2, y2); }
int32_t rv_gfx_set_window(int32_t y_up, double x1, double y1, double x2, double y2) {
    return gfx_set_window(y_up, x1, y1, x2, y2);
}
int32_t rv_gfx_viewport_to_physical(int16_t x, int16_t y) { return gfx_viewport_to_physical(x, y); }
int32_t rv_gfx_physical_to_viewport(int16_t x, int16_t y) { return gfx_physical_to_viewport(x, y); }
int32_t rv_gfx_window_to_viewport(double x, double y) { return gfx_window_to_viewport(x, y); }
rv_point_w rv_gfx_viewport_to_window(int16_t x, int16_t y) { return c_point(gfx_viewport_to_window(x, y)); }

int32_t rv_clear_screen(int32_t mode) { return clear_screen(mode); }
int32_t rv_gfx_set_display_mode(int16_t mode) { return gfx_set_display_mode(mode); }
int16_t rv_gfx_get_result(void) { return gfx_get_result(); }

// control selects the drawing mode, as in the benchmarks, where 3 draws a filled rectangle.
int16_t rv_gfx_rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return gfx_rectangle(control, x1, y1, x2, y2);
}
// Both corner pointers are dereferenced by cpp(), so neither may be null.
int16_t rv_gfx_rectangle_w(int16_t control, const rv_point_w* corner1, const rv_point_w* corner2) {
    return gfx_rectangle_w(control, cpp(corner1), cpp(corner2));
}
int32_t rv_gfx_set_pixel_rgb(int16_t x, int16_t y, int32_t rgb) { return gfx_set_pixel_rgb(x, y, rgb); }
int32_t rv_gfx_set_pixel_rgb_w(double x, double y, int32_t rgb) { return gfx_set_pixel_rgb_w(x, y, rgb); }
int32_t rv_gfx_get_pixel_rgb(int16_t x, int16_t y) { return gfx_get_pixel_rgb(x, y); }
int32_t rv_gfx_get_pixel_rgb_w(double x, double y) { return gfx_get_pixel_rgb_w(x, y); }
// x, y and rgb must each hold n entries. The wrapper passes the arrays through without checking
// them.
void rv_gfx_set_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, const int32_t* rgb) {
    gfx_set_pixels_rgb(n, x, y, rgb);
}
void rv_gfx_get_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, int32_t* rgb) {
    gfx_get_pixels_rgb(n, x, y, rgb);
}

// Images -----------------------------------------------------------------------

int32_t rv_image_load(const char* name, int32_t length, int32_t x, int32_t y) { return image_load(name, length, x, y); }
int32_t rv_image_load_w(const char* name, int32_t length, double x, double y) {
    return image_load_w(name, length, x, y);
}
int32_t rv_image_save(const char* name, int32_t length, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return image_save(name, length, x1, y1, x2, y2);
}
int32_t rv_image_save_w(const char* name, int32_t length, const rv_point_w* corner1, const rv_point_w* corner2) {
    return image_save_w(name, length, cpp(corner1), cpp(corner2));
}
int32_t rv_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { return image_size(x1, y1, x2, y2); }
int32_t rv_image_size_w(const rv_point_w* corner1, const rv_point_w* corner2) {
    return image_size_w(cpp(corner1), cpp(corner2));
}
// The result is 64 bits wide, so a large width times height is not cut to 32 bits here.
int64_t rv_image_record_size(int32_t bits_per_pixel, int32_t width, int32_t height) {
    return image_record_size(bits_per_pixel, width, height);
}
// out must hold the bytes that a record of this rectangle needs, as rv_image_size reports for the
// same corners.
int16_t rv_image_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* out) {
    return image_get(x1, y1, x2, y2, out);
}
int16_t rv_image_get_w(const rv_point_w* corner1, const rv_point_w* corner2, void* out) {
    return image_get_w(cpp(corner1), cpp(corner2), out);
}
int16_t rv_image_put(int16_t x, int16_t y, const void* image, int16_t action) { return image_put(x, y, image, action); }
int16_t rv_image_put_w(double x, double y, const void* image, int16_t action) {
    return image_put_w(x, y, image, action);
}
void rv_save_window_as_bitmap(void) { save_window_as_bitmap(); }

// Fonts ------------------------------------------------------------------------

int16_t rv_fonts_initialize(void) { return fonts_initialize(); }
// Text and length are passed together, so the text need not end in a NUL.
int16_t rv_fonts_initialize_from(const char* text, int32_t length) { return fonts_initialize_from(text, length); }
int16_t rv_font_set(const char* options, int32_t length) { return font_set(options, length); }
int16_t rv_font_select_index(int32_t index, int32_t width, int32_t height) {
    return font_select_index(index, width, height);
}
void rv_text_out(const char* text, int32_t length) { text_out(text, length); }
int16_t rv_text_width(const char* text, int32_t length) { return text_width(text, length); }
// Filled in place through the layout-checked FontInfo. The padded variant below uses the same
// record.
int16_t rv_font_get_info(rv_font_info* out) { return font_get_info(*reinterpret_cast<FontInfo*>(out)); }
int16_t rv_font_get_info_padded(rv_font_info* out) { return font_get_info_padded(*reinterpret_cast<FontInfo*>(out)); }
int16_t rv_fonts_release(void) { return fonts_release(); }
int32_t rv_text_set_angle(int32_t angle) { return text_set_angle(angle); }
int32_t rv_text_get_angle(void) { return text_get_angle(); }
int32_t rv_text_set_direction(int16_t x, int16_t y) { return text_set_direction(x, y); }
// The runtime writes the direction back through both pointers.
int32_t rv_text_get_direction(int16_t* x, int16_t* y) { return text_get_direction(*x, *y); }

// Text windows -----------------------------------------------------------------

int16_t rv_text_write(const char* text) { return text_write(text); }
// Selects the text_write overload with a length. The one-argument wrapper above uses the overload
// without it.
int16_t rv_text_write_count(const char* text, int32_t length) { return text_write(text, length); }
// The raw variant takes a 16-bit length, unlike the 32-bit count above.
int16_t rv_text_write_raw(const char* text, int16_t length) { return text_write_raw(text, length); }
int32_t rv_text_set_position(int16_t row, int16_t column) { return text_set_position(row, column); }
int32_t rv_text_get_position(void) { return text_get_position(); }
int16_t rv_text_set_window(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    return text_set_window(top, left, bottom, right);
}
// All four window edges are written back through the caller's pointers.
void rv_text_get_window(int16_t* top, int16_t* left, int16_t* bottom, int16_t* right) {
    text_get_window(*top, *left, *bottom, *right);
}
int16_t rv_text_set_wrap(int16_t mode) { return text_set_wrap(mode); }
int16_t rv_text_set_cursor_visible(int16_t mode) { return text_set_cursor_visible(mode); }
int16_t rv_text_set_cursor_shape(int16_t shape) { return text_set_cursor_shape(shape); }
int16_t rv_text_get_cursor_shape(void) { return text_get_cursor_shape(); }
void rv_text_scroll(int16_t n) { text_scroll(n); }

// Dialogs ----------------------------------------------------------------------

int32_t rv_dlg_init(const int32_t* id, rv_dialog_record* dlg) { return dlg_init(*id, *cpp(dlg)); }
// id and module are read at the call, and the record is initialised in place.
int32_t rv_dlg_init_with_module(const int32_t* id, const intptr_t* module, rv_dialog_record* dlg) {
    return dlg_init_with_module(*id, *module, *cpp(dlg));
}
int32_t rv_dlg_uninit(rv_dialog_record* dlg) { return dlg_uninit(*cpp(dlg)); }
int32_t rv_DLGMODAL(rv_dialog_record* dlg) { return DLGMODAL(*cpp(dlg)); }
int32_t rv_dlg_modal_with_parent(rv_dialog_record* dlg, const intptr_t* owner) {
    return dlg_modal_with_parent(*cpp(dlg), *owner);
}
// show_command and owner are passed on as pointers rather than read here, so the runtime decides
// what a null means.
int32_t rv_DLGMODELESS(rv_dialog_record* dlg, const int32_t* show_command, const intptr_t* owner) {
    return DLGMODELESS(*cpp(dlg), show_command, owner);
}
void rv_DLGEXIT(rv_dialog_record* dlg) { DLGEXIT(*cpp(dlg)); }
void rv_dlg_set_return(rv_dialog_record* dlg, const int32_t* value) { dlg_set_return(*cpp(dlg), *value); }
void rv_dlg_set_title(rv_dialog_record* dlg, const char* text, const int32_t* length) {
    dlg_set_title(*cpp(dlg), text, *length);
}
// id and value are dereferenced, while index is passed on as a pointer, so the runtime handles a
// null index itself.
int32_t rv_dlg_set_int(rv_dialog_record* dlg, const int32_t* id, const int32_t* value, const int32_t* index) {
    return dlg_set_int(*cpp(dlg), *id, *value, index);
}
int32_t rv_dlg_get_int(rv_dialog_record* dlg, const int32_t* id, int32_t* value, const int32_t* index) {
    return dlg_get_int(*cpp(dlg), *id, *value, index);
}
int32_t rv_dlg_set_logical(rv_dialog_record* dlg, const int32_t* id, const int32_t* value, const int32_t* index) {
    return dlg_set_logical(*cpp(dlg), *id, *value, index);
}
int32_t rv_dlg_get_logical(rv_dialog_record* dlg, const int32_t* id, int32_t* value, const int32_t* index) {
    return dlg_get_logical(*cpp(dlg), *id, *value, index);
}
int32_t rv_dlg_set_text(rv_dialog_record* dlg, const int32_t* id, const char* text, const int32_t* length,
                        const int32_t* index) {
    return dlg_set_text(*cpp(dlg), *id, text, *length, index);
}
int32_t rv_dlg_get_text(rv_dialog_record* dlg, const int32_t* id, char* text, const int32_t* length,
                        const int32_t* index) {
    return dlg_get_text(*cpp(dlg), *id, text, *length, index);
}
// With a null routine, a null callback is set. A full pool returns 0 without touching the control.
int32_t rv_dlg_set_callback(rv_dialog_record* dlg, const int32_t* id, rv_dlg_callback routine, const int32_t* index) {
    DlgCallback cb = nullptr;
    if (routine) {
        cb = DlgPool::get(routine, [](auto i) { return &dlg_trampoline<decltype(i)::value>; });
        if (!cb) return 0;
    }
    return dlg_set_callback(*cpp(dlg), *id, cb, index);
}
int32_t rv_dlg_send_ctrl_message(rv_dialog_record* dlg, const int32_t* id, const int32_t* message, const intptr_t* p1,
                                 const intptr_t* p2) {
    return dlg_send_ctrl_message(*cpp(dlg), *id, *message, *p1, *p2);
}
int32_t rv_dlg_is_dialog_message(const void* message) { return dlg_is_dialog_message(message); }
int32_t rv_dlg_is_dialog_message_for(const void* message, rv_dialog_record* dlg) {
    return dlg_is_dialog_message(message, *cpp(dlg));
}
// routine is passed through untyped; only the runtime's own handling gives it meaning. event_id
// stays a pointer, like index in the calls above.
int32_t rv_DLGSETCTRLEVENTHANDLER(rv_dialog_record* dlg, const int32_t* id, void* routine, const int32_t* dispatch_id,
                                  const int32_t* event_id) {
    return DLGSETCTRLEVENTHANDLER(*cpp(dlg), *id, routine, *dispatch_id, event_id);
}
// The control's window comes back as an intptr_t, the same handle type as rv_window_get_handle.
intptr_t rv_dlg_control_window(rv_dialog_record* dlg, const int32_t* id) { return dlg_control_window(*cpp(dlg), *id); }

}  // extern "C"
