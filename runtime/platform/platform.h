// The runtime's view of the desktop: application and message loop, windows,
// menus, message boxes, screen metrics, threads and process services.
//
// This is the only interface through which the runtime reaches the desktop
// toolkit; no toolkit type appears here. Texts are single-byte Windows-1252
// strings on this side; the implementation converts at its boundary.
//
// Threads: the thread that calls app_create() is the message thread. Every
// window and menu call must run there; call_on_message_thread() carries a call
// across from another thread and waits for it.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rv::plat {

struct WindowObject;
struct MenuObject;
struct PaintContext;
using WindowHandle = WindowObject*;
using MenuHandle = MenuObject*;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// ---------------------------------------------------------------------------
// Application, message loop, threads

// Creates the application object on the calling thread, which becomes the
// message thread. Returns false when no display can be opened.
bool app_create(int& argc, char** argv);
bool app_exists();
bool on_message_thread();

// Runs the message loop until post_quit(); returns the quit value.
int run_message_loop();
// Runs a nested message loop until post_quit() (message thread only).
int run_nested_loop();
// Ends every running message loop of the message thread with `value`.
void post_quit(int value);
// True once the outermost message loop has ended (or never ran).
bool message_loop_ended();

// Runs `fn` on the message thread and waits for it. On the message thread it
// runs at once. Returns false (without running) once the loop has ended.
bool call_on_message_thread(const std::function<void()>& fn);
// Queues `fn` for the message thread and returns at once.
void post_to_message_thread(std::function<void()> fn);
// Processes pending events once and makes the paints a frame holds back
// (message thread only).
void process_events();
// Message thread: brings the screen up to date without handling input or
// queued calls: pending paints are done, exposures of closed menus and boxes
// handled, and the window system has shown the result.
void screen_catch_up();

// Sleeps. On the message thread, once its loop runs, the windows keep
// painting meanwhile (exposures, paints, requests to paint from other
// threads) while input, menu commands and calls from other threads wait
// until the sleep is over.
void sleep_ms(int ms);
uint32_t current_thread_id();
uint32_t current_process_id();
enum class Priority { Normal, AboveNormal };
void set_thread_priority(Priority p);

// Flushes standard streams and ends the process at once with `status`.
[[noreturn]] void process_exit(int status);

// The program file's full path, or an empty text when it cannot be read.
std::string module_file_name();

// Integer value `key` of section `section` in the runtime's profile file,
// or `fallback` when absent.
int profile_int(const std::string& section, const std::string& key, int fallback);

// Environment variable as Windows-1252 text; `found` tells whether it is set.
std::string env_value(const char* name, bool* found = nullptr);
bool file_exists(const std::string& path);
// Looks `name` up in the program's directory, the current directory and PATH.
std::string search_path(const std::string& name);

// Thread parking: stopping a thread wherever it is (even in a loop that
// calls nothing) and letting it go on later. A thread makes itself parkable
// once; others then park and unpark it by its slot.
struct ParkSlot;
// The calling thread's slot, made on first use (never the message thread's
// business to park itself).
ParkSlot* thread_parkable_self();
// Stops the thread at a safe point: in the program's own code, or in a
// no-park region (it then counts as parked and parks when it leaves). Gone:
// the thread has ended, or it is the caller. Busy: it stayed in a library
// or a region-less wait for `timeout_ms` and runs on.
enum class ParkResult { Parked, Gone, Busy };
ParkResult thread_park(ParkSlot* slot, int timeout_ms = 2000);
// Lets a parked thread go on; returns at once.
void thread_unpark(ParkSlot* slot);
bool thread_is_parked(ParkSlot* slot);
// While one exists on a thread, that thread is not parked: a request that
// arrives meanwhile parks it when the outermost region ends. Wraps the short
// stretches where a thread holds a lock the message thread also takes, and
// the runtime's waits (sleeps, reads, calls to the message thread), which
// must hold no lock of their own.
class NoParkRegion {
public:
    NoParkRegion();
    ~NoParkRegion();
    NoParkRegion(const NoParkRegion&) = delete;
    NoParkRegion& operator=(const NoParkRegion&) = delete;
};
// True when a pause wants the calling thread parked.
bool thread_park_wanted();
// A safe point: parks the calling thread here when a pause wants it (holding
// no lock), else returns at once.
void thread_park_point();
// While one exists on a thread, a pause parks that thread only at its
// thread_park_point calls (for work that holds a lock between them).
class ParkOnlyAtPoints {
public:
    ParkOnlyAtPoints();
    ~ParkOnlyAtPoints();
    ParkOnlyAtPoints(const ParkOnlyAtPoints&) = delete;
    ParkOnlyAtPoints& operator=(const ParkOnlyAtPoints&) = delete;
};
// The same as calls, for regions that do not follow a scope.
void no_park_enter();
void no_park_leave();

// A mutex whose holder is never parked: for locks that the message thread
// takes too. Use it with std::condition_variable_any.
class NoParkMutex {
public:
    void lock() {
        no_park_enter();
        m_.lock();
    }
    bool try_lock() {
        no_park_enter();
        if (m_.try_lock()) return true;
        no_park_leave();
        return false;
    }
    void unlock() {
        m_.unlock();
        no_park_leave();
    }

private:
    std::mutex m_;
};

// ---------------------------------------------------------------------------
// Screen metrics

struct Metrics {
    int screen_w = 0, screen_h = 0;            // whole screen
    int full_client_w = 0, full_client_h = 0;  // client area of a maximised frame
    int min_window_w = 0, min_window_h = 0;    // smallest window size
    int caption_h = 0, menu_h = 0;             // title bar, menu bar
    int border_w = 0, border_h = 0;            // sizing border
    int vscroll_w = 0, hscroll_h = 0;          // scroll bars
    int bits_per_pixel = 0, planes = 1;
    int system_char_w = 0, system_line_h = 0;  // system font
};
Metrics metrics();

// ---------------------------------------------------------------------------
// Menus. A menu is a list of items; an item is a command with an id, a
// separator, or a popup holding another menu. Positions count from 0.

struct MenuItem {
    std::string text;
    int id = 0;
    bool grayed = false;
    bool disabled = false;
    bool checked = false;
    bool separator = false;
    bool column_break = false;   // the item starts a new column
    bool system_button = false;  // the maximised child's system-menu button
    MenuHandle popup = nullptr;
};

MenuHandle menu_create_bar();
MenuHandle menu_create_popup();
bool menu_is_valid(MenuHandle m);
// Destroys the menu and every popup it holds.
void menu_destroy(MenuHandle m);
int menu_count(MenuHandle m);  // -1 for an invalid handle
// Inserts before `pos`; pos == count or -1 appends.
bool menu_insert(MenuHandle m, int pos, const MenuItem& item);
// Removes the item; its popup is detached (kept) or destroyed.
bool menu_remove(MenuHandle m, int pos, bool destroy_popup);
bool menu_get(MenuHandle m, int pos, MenuItem& out);
bool menu_set(MenuHandle m, int pos, const MenuItem& item);
// Finds a command item by id anywhere under `m`: its menu and position.
bool menu_find_id(MenuHandle m, int id, MenuHandle* owner, int* pos);

// ---------------------------------------------------------------------------
// Windows

enum class ShowState { Normal, Minimised, Maximised };

// Events the runtime handles for the frame; all run on the message thread.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    virtual void command(int id) = 0;
    // The user or the runtime asked to close the frame; return true to let it close.
    virtual bool close_requested() = 0;
    virtual void destroyed() = 0;
    virtual void resized(ShowState state, int client_w, int client_h) = 0;
    // A popup of the frame's menu bar is about to open.
    virtual void menu_opening(MenuHandle popup) = 0;
    // The active child window changed (nullptr: none active).
    virtual void child_activated(WindowHandle child) = 0;
    // F1 was pressed while a menu was open; the highlighted item is then chosen.
    virtual void help_key() = 0;
};

// Events of a child window; all run on the message thread.
class ChildEvents {
public:
    virtual ~ChildEvents() = default;
    virtual void paint(PaintContext& pc, int client_w, int client_h) = 0;
    virtual bool close_requested() = 0;
    virtual void destroyed() = 0;
    virtual void moved(int x, int y) = 0;
    virtual void resized(ShowState state, int client_w, int client_h) = 0;
    virtual void scrolled(int x, int y) = 0;
    virtual void command(int id) = 0;
    // A mouse message in the client area: `event` is one of the MouseEventBit
    // values, `key_state` the MouseKeyBits held after it, (x, y) the client
    // position. Returns true when the program handled it.
    virtual bool mouse_event(int event, int key_state, int x, int y) {
        (void)event, (void)key_state, (void)x, (void)y;
        return false;
    }
    // A key pressed (also each auto-repeat) or released in the window: `vk`
    // its VirtualKey code (0 for keys the runtime has no code for), `mods`
    // the KeyMods held. Returns true when the key was used; a used key press
    // gives no character.
    virtual bool key_down(int vk, int mods) {
        (void)vk, (void)mods;
        return false;
    }
    virtual bool key_up(int vk, int mods) {
        (void)vk, (void)mods;
        return false;
    }
    // A character typed in the window after key_down left the key alone:
    // its Windows-1252 byte (control keys give their control characters:
    // Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl with a letter 1-26), or -1
    // for a character that has no Windows-1252 form.
    virtual void character(int ch) { (void)ch; }
    // What a screen reader reads in the window: its text lines joined by
    // '\n' (Windows-1252), and in `caret` the caret's offset in them (-1:
    // none). Asked on the message thread.
    virtual std::string accessible_text(int* caret) {
        *caret = -1;
        return {};
    }
};

// Key codes of the keys the runtime acts on, in the classic numbering:
// letters and digits are their upper-case ASCII codes.
enum VirtualKey : int {
    kVkBack = 8,
    kVkTab = 9,
    kVkReturn = 13,
    kVkShift = 16,
    kVkControl = 17,
    kVkMenu = 18,  // Alt
    kVkPause = 19,
    kVkEscape = 27,
    kVkSpace = 32,
    kVkPrior = 33,  // Page Up
    kVkNext = 34,   // Page Down
    kVkEnd = 35,
    kVkHome = 36,
    kVkLeft = 37,
    kVkUp = 38,
    kVkRight = 39,
    kVkDown = 40,
    kVkInsert = 45,
    kVkDelete = 46,
    kVkF1 = 112,  // F1 to F12 follow in order
};
enum KeyMods : int { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// Mouse messages of child windows: one bit per kind of message.
enum MouseEventBit : int {
    kMouseLeftDown = 1,
    kMouseLeftUp = 2,
    kMouseLeftDouble = 4,
    kMouseRightDown = 8,
    kMouseRightUp = 16,
    kMouseRightDouble = 32,
    kMouseMove = 64,
};
// Buttons and keys held during a mouse message, in the classic flag encoding.
enum MouseKeyBits : int {
    kMouseKeyLeft = 0x01,
    kMouseKeyRight = 0x02,
    kMouseKeyShift = 0x04,
    kMouseKeyControl = 0x08,
    kMouseKeyMiddle = 0x10,
};

// Draws `src` of a 0xFFRRGGBB image (stride in pixels) into `dst` of the
// client area, scaling when the sizes differ.
void paint_image(PaintContext& pc, const uint32_t* pixels, int width, int height, int stride, const Rect& src,
                 const Rect& dst);
void paint_fill(PaintContext& pc, const Rect& r, uint32_t rgb);
// Inverts the colours of the painted pixels in `r` (the text caret).
void paint_invert(PaintContext& pc, const Rect& r);

struct FrameLayout {
    WindowHandle frame = nullptr;
    WindowHandle mdi_client = nullptr;
    WindowHandle status_bar = nullptr;
};

// Creates the frame with its MDI client and status bar (hidden).
FrameLayout frame_create(const std::string& caption, FrameEvents* events);
void frame_destroy(WindowHandle frame);
void frame_set_menu(WindowHandle frame, MenuHandle bar);
MenuHandle frame_menu(WindowHandle frame);
// Shows the menu model on screen again after changes.
bool frame_draw_menu_bar(WindowHandle frame);
void frame_show(WindowHandle frame, ShowState s);
void frame_set_placement(WindowHandle frame, const Rect& outer);
// Moves the frame's outer top-left corner to (x, y) and sizes it so that the
// MDI client is exactly w by h.
void frame_set_client_space(WindowHandle frame, int x, int y, int w, int h);
ShowState frame_state(WindowHandle frame);
Rect frame_outer_rect(WindowHandle frame);
Rect mdi_client_rect(WindowHandle frame);
// The frame's client area under the menu bar: MDI client plus status bar.
Rect frame_client_rect(WindowHandle frame);
void frame_close(WindowHandle frame);  // asks, as a close request, asynchronously
void frame_set_status_bar_visible(WindowHandle frame, bool visible);
bool frame_status_bar_visible(WindowHandle frame);
// How many times the frame has been painted (message thread).
int frame_paint_count(WindowHandle frame);
int status_bar_height(WindowHandle frame);
void status_bar_set_texts(WindowHandle frame, const std::string& left, const std::string& right);

struct StatusTexts {
    std::string left, right;
};
StatusTexts status_bar_texts(WindowHandle frame);

enum class MdiArrange { Cascade, Tile, ArrangeIcons };
void mdi_arrange(WindowHandle frame, MdiArrange how);
WindowHandle mdi_active_child(WindowHandle frame);

// Creates a child window in the frame's MDI client, hidden until shown.
WindowHandle child_create(WindowHandle frame, const std::string& caption, ChildEvents* events);
void child_destroy(WindowHandle child);
bool child_is_valid(WindowHandle child);
void child_set_caption(WindowHandle child, const std::string& caption);
// The accessible description of the child's drawing (Windows-1252).
void child_set_description(WindowHandle child, const std::string& text);
std::string child_caption(WindowHandle child);
void child_show(WindowHandle child, ShowState s);
void child_activate(WindowHandle child);
ShowState child_state(WindowHandle child);
// Outer rectangle relative to the MDI client, and client size without scroll bars.
Rect child_outer_rect(WindowHandle child);
Rect child_client_rect(WindowHandle child);
void child_move_resize_outer(WindowHandle child, const Rect& outer);
// Frame sizes around a client area of a child window: borders plus caption.
int child_frame_extra_w();
int child_frame_extra_h();
void child_set_closable(WindowHandle child, bool closable);
bool child_closable(WindowHandle child);
void child_set_scroll(WindowHandle child, int content_w, int content_h, int x, int y);
void child_scroll_pos(WindowHandle child, int* x, int* y);
// Thread-safe: scrolls the child's view down by dy pixels (up for dy < 0)
// soon, on the message thread; nothing when the window is gone by then.
void child_scroll_by_later(WindowHandle child, int dy);
// Thread-safe: asks for the whole child to be painted again soon; several
// requests before the paint coalesce into one.
void child_request_repaint(WindowHandle child);
// Message thread: paint now.
void child_repaint_now(WindowHandle child);
// Message thread: paints the part `r` of the child's client area now and
// returns once the window system shows it (drawing done on the message
// thread is seen at once, even while a routine holds that thread).
void child_paint_now(WindowHandle child, const Rect& r);
// Repaints the child's client area after `ms` milliseconds (message thread).
// Requests made while one is waiting are folded into it.
void child_repaint_later(WindowHandle child, int ms);
void* child_native_id(WindowHandle child);

// What the child window's client area shows now, 0xFFRRGGBB pixels (message thread).
struct Snapshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};
Snapshot child_snapshot(WindowHandle child);
// What the window system holds for the child's client area, windows above it
// included: the X server's pixels, or the window's backing store where there
// is no X server. Unlike child_snapshot nothing is painted for it (message
// thread).
Snapshot child_screen_image(WindowHandle child);
// The child's client area in screen coordinates (message thread).
Rect child_screen_rect(WindowHandle child);
// Any thread: the pixels the X server shows in `r` (screen coordinates),
// read over a connection of its own; empty without an X server.
Snapshot screen_image(const Rect& r);

// ---------------------------------------------------------------------------
// Full-screen view: a borderless window covering the screen, painted through
// `events` (paint; key_down gets Esc and Enter with their modifiers; a close
// from the desktop arrives as Esc). One at a time; message thread.
WindowHandle full_screen_open(const std::string& caption, ChildEvents* events);
// The view's size in pixels (message thread).
Rect full_screen_rect(WindowHandle view);
// Queues a mouse message for the view as the desktop delivers one, as
// child_post_mouse does for a child window. Any thread; for tests.
void full_screen_post_mouse(WindowHandle view, int event, int key_state, int x, int y);
bool full_screen_is_open(WindowHandle view);
// Closes the view and gives the focus to `frame_to_focus`.
void full_screen_close(WindowHandle view, WindowHandle frame_to_focus);
// Any thread: paint the view again soon.
void full_screen_request_repaint(WindowHandle view);
void full_screen_repaint_later(WindowHandle view, int ms);
Snapshot full_screen_snapshot(WindowHandle view);

// ---------------------------------------------------------------------------
// Help viewer (message thread): one window, reused.
struct HelpPage {
    std::string name;  // linked from other pages as "rvhelp:NAME"
    std::string html;  // Windows-1252
};
// Shows the runtime's own book at page `topic`.
void help_viewer_show_book(const std::vector<HelpPage>& book, const std::string& topic);
// Shows an HTML help file at `anchor` (may be empty); a file that cannot be
// read shows `failure_html` instead.
void help_viewer_show_file(const std::string& path, const std::string& anchor, const std::string& failure_html);
struct HelpViewerState {
    bool visible = false;
    std::string topic;  // the address last asked for ("rvhelp:NAME", a file URL, or empty)
    std::string text;   // the page as plain text
};
HelpViewerState help_viewer_state();
void help_viewer_close();

// Queues a mouse message for the child's client area as the desktop delivers
// one: (x, y) in client pixels, `key_state` the buttons and keys held after
// it. Any thread; returns at once. For tests and measurements.
void child_post_mouse(WindowHandle child, int event, int key_state, int x, int y);
// Queues a key press (and its release) for the child as the desktop delivers
// one: `vk` a VirtualKey code, `mods` the KeyMods held, `text` the UTF-8 text
// the key types (empty for keys that type nothing). Any thread; returns at
// once. For tests and measurements.
void child_post_key(WindowHandle child, int vk, int mods, const std::string& text);
// A key held down for `presses` presses of one repeat run, as the desktop
// delivers it: the first press, then pairs of an auto-repeat release and
// press, then the release.
void child_post_key_repeat(WindowHandle child, int vk, int mods, int presses);

// Sounds the desktop's bell. Any thread.
void beep();
// How many times beep() was called since the start. For tests.
int beep_count();

// The interval within which a second click counts as a double click, for
// every window of the program (message thread).
void set_double_click_interval(int ms);
int double_click_interval();

// Waits for events and handles them once (message thread only): one turn of
// a modal loop that ends on a condition of its own.
void wait_and_process_events();

// ---------------------------------------------------------------------------
// Window style bits (frame and child windows)

enum StyleBits : uint32_t {
    kStyleMaximizeBox = 0x00010000,
    kStyleMinimizeBox = 0x00020000,
    kStyleThickFrame = 0x00040000,
    kStyleSysMenu = 0x00080000,
    kStyleHScroll = 0x00100000,
    kStyleVScroll = 0x00200000,
    kStyleDlgFrame = 0x00400000,
    kStyleBorder = 0x00800000,
    kStyleCaption = 0x00C00000,  // border and dialog frame
    kStyleClipChildren = 0x02000000,
    kStyleClipSiblings = 0x04000000,
    kStyleVisible = 0x10000000,
    kStyleChild = 0x40000000,
};

// The window's style bits; 0 for an unknown handle.
uint32_t window_style(WindowHandle w);
// Applies the bits that have an effect here: for the frame, the sizing
// border (without it the user cannot resize the frame) and the maximise
// box; for a child window, the caption, system menu and sizing border
// (without a caption the child has no title bar). Returns the previous bits.
uint32_t window_set_style(WindowHandle w, uint32_t style);

// ---------------------------------------------------------------------------
// Message boxes

// Button ids returned by message boxes.
enum BoxResult : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdTryAgain = 10,
    kIdContinue = 11,
};

// Flag encoding of message boxes.
enum BoxFlags : unsigned {
    kBoxOk = 0x0,
    kBoxOkCancel = 0x1,
    kBoxAbortRetryIgnore = 0x2,
    kBoxYesNoCancel = 0x3,
    kBoxYesNo = 0x4,
    kBoxRetryCancel = 0x5,
    kBoxCancelTryContinue = 0x6,
    kBoxIconStop = 0x10,
    kBoxIconQuestion = 0x20,
    kBoxIconExclamation = 0x30,
    kBoxIconInformation = 0x40,
    kBoxDefault2 = 0x100,
    kBoxDefault3 = 0x200,
    kBoxDefault4 = 0x300,
    kBoxSystemModal = 0x1000,
    kBoxTaskModal = 0x2000,
    kBoxSetForeground = 0x10000,
    kBoxTopmost = 0x40000,
};

struct BoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    WindowHandle owner = nullptr;
};

// Shows a box from any thread and waits for it; returns the pressed button's
// id, or 0 when the box could not be shown (unknown button set, no display).
int message_box(WindowHandle owner, const std::string& text, const std::string& caption, unsigned flags);

// Testing: when set, boxes are not shown; the responder (run on the message
// thread) answers each request instead.
void set_box_responder(std::function<int(const BoxRequest&)> responder);

// ---------------------------------------------------------------------------
// Save-file dialog (message thread): filters as (name, pattern) pairs, a
// default extension added to a name typed without one, and a question before
// an existing file is replaced. Returns the chosen path, empty when cancelled.

struct SaveDialogRequest {
    WindowHandle owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filters;
    std::string default_extension;
};
std::string save_file_dialog(const SaveDialogRequest& req);

// Testing: when set, the dialog is not shown; the responder answers instead.
void set_save_dialog_responder(std::function<std::string(const SaveDialogRequest&)> responder);

// ---------------------------------------------------------------------------
// Printing (message thread). The printer settings are made at the first
// print_settings_create() and kept for the whole run, so the user's printer
// choice carries over from one print to the next.

// The entry of the print dialog that writes a PDF file instead of printing.
inline constexpr const char* kPrintToFileEntry = "Print to File (PDF)";

// Extended errors of the print dialog (print_dialog() returned false).
enum PrintDialogError : int {
    kPrintCancelled = 0,
    kPrintLoadDriverFailed = 4100,  // the chosen printer cannot be opened
    kPrintNoDefaultPrinter = 4103,
    kPrintNoPrinterDevices = 4104,  // nothing to print on at all
    kPrintDialogFailed = 0xFFFF,    // anything else
};

bool print_settings_create();
bool print_settings_exist();

// What the print dialog offers and what the user picked: `printers` the
// printer names followed by kPrintToFileEntry when printing to a file is
// offered; `printer` the chosen one (on entry the kept choice, empty at
// first); `output_file` the PDF file with kPrintToFileEntry.
struct PrintChoice {
    std::vector<std::string> printers;
    std::string default_printer;
    std::string printer;
    std::string output_file;
};

// Shows the print dialog (printer choice only: no page range, no
// selection; copies are forced to 1). True when a printer was chosen; else
// print_dialog_error() tells why.
bool print_dialog(WindowHandle owner);
int print_dialog_error();
// The kept choice (for tests and for the document name of a file).
PrintChoice print_current_choice();

// Testing: when set, the dialog is not shown; the responder sees what the
// dialog would offer, picks by filling `printer` (and `output_file`) and
// returns true, or returns false for Cancel.
void set_print_dialog_responder(std::function<bool(PrintChoice&)> responder);
// Testing: where the printers come from. By default the system's print
// service lists them and printing to a PDF file is offered.
struct PrinterSource {
    bool system = true;               // ask the print service
    std::vector<std::string> names;   // used when `system` is false
    std::string default_name;         // used when `system` is false
    bool print_to_file = true;        // offer kPrintToFileEntry
};
void set_printer_source(const PrinterSource& source);

// One print job on the chosen printer. Nothing leaves for the printer
// before print_end_document(): a job aborted before then prints nothing.
struct PrintJob;
// Opens a job named `name`; null when the printer or the file cannot be
// opened.
PrintJob* print_start_document(const std::string& name);
// The printable area in device pixels and the device's resolution.
struct PageMetrics {
    int width = 0, height = 0;
    int dpi_x = 0, dpi_y = 0;
};
PageMetrics print_page_metrics(PrintJob* job);
bool print_start_page(PrintJob* job);
// Stretches a 0xFFRRGGBB image (stride in pixels) onto `target` of the
// page, pixel for pixel without smoothing. False for an empty target.
bool print_stretch_image(PrintJob* job, const uint32_t* pixels, int width, int height, int stride,
                         const Rect& target);
bool print_end_page(PrintJob* job);
// Sends the document; false when it could not be written or sent.
bool print_end_document(PrintJob* job);
// Abandons the job: nothing is sent.
void print_abort_document(PrintJob* job);
// Frees the job (ending nothing that was not ended).
void print_delete(PrintJob* job);

// Enables or disables the frame's own input (menu bar, windows, status
// bar); dialogs it owns stay usable.
void frame_set_enabled(WindowHandle frame, bool enabled);
bool frame_enabled(WindowHandle frame);

// ---------------------------------------------------------------------------
// Clipboard writing (message thread)

// Puts Windows-1252 text on the system clipboard (other programs get UTF-8).
bool clipboard_set_text(const std::string& cp1252);
// Puts a 0xFFRRGGBB image (stride in pixels) on the clipboard, with the
// window's palette beside it as its own format (kPaletteMimeType: four
// bytes red, green, blue, flags per entry).
inline constexpr const char* kPaletteMimeType = "application/x-ravendel-palette";
bool clipboard_set_image(const uint32_t* pixels, int width, int height, int stride,
                         const std::vector<uint32_t>& palette_rgbx);
// What the clipboard holds, for tests: its text as UTF-8, its image, and the
// palette format's bytes.
std::string clipboard_text_utf8();
Snapshot clipboard_image();
std::string clipboard_palette_bytes();

// ---------------------------------------------------------------------------
// Overlays painted over a child window's surface

// Draws rectangles with the not-XOR raster operation in colour `rgb`
// (0xRRGGBB): drawing the same twice restores what was there. `outlines`
// are 1-pixel frames covering their rectangle's edge pixels.
void paint_not_xor(PaintContext& pc, const std::vector<Rect>& filled, const std::vector<Rect>& outlines,
                   uint32_t rgb);
// Runs `fn` on the message thread after `ms` milliseconds unless the child
// window is gone by then.
void child_call_later(WindowHandle child, int ms, std::function<void()> fn);

// ---------------------------------------------------------------------------
// Text conversion at the boundary

std::string to_utf8(const std::string& cp1252);
std::string from_utf8(const std::string& utf8);
// The Windows-1252 byte of a character, or -1 when it has none.
int cp1252_byte(char32_t c);

// ---------------------------------------------------------------------------
// Clipboard

// The clipboard's text as Windows-1252 (characters without a Windows-1252
// form become '?'); false when it holds no text (message thread).
bool clipboard_get_text(std::string& cp1252_out);
// True when the clipboard holds text (message thread).
bool clipboard_has_text();

}  // namespace rv::plat
