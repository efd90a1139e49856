// The runtime's record of one child window.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <ravendel/records.h>

#include "runtime/platform/platform.h"
#include "runtime/window/mouse_state.h"
#include "runtime/window/selection_state.h"
#include "runtime/window/surface_link.h"

namespace rv {

struct WindowState;
struct KeyWait;
// A counted reference to a window's record. The window table holds one while
// the window has its slot, the window itself one while it is on screen, and
// any thread one while it works with the record; the record and its surface
// are freed when the last goes.
using WindowRef = std::shared_ptr<WindowState>;

struct WindowState final : plat::ChildEvents {
    ~WindowState() override;

    int number = -1;                                  // 1024 + slot
    std::atomic<plat::WindowHandle> handle{nullptr};  // written on the message thread

    // The caption and the title (the caption without the mode prefixes and
    // "-Closed") are set on the message thread and read on any thread.
    std::string caption() const;
    std::string title() const;
    void set_caption(const std::string& caption);
    void set_title(const std::string& title);  // the caption becomes the title too

    // The drawing surface holds the sizes, the text grid, the colours and
    // the view (client size, scroll position); see surface_facts().
    SurfaceLink* surface = nullptr;
    std::atomic<int> pos_x{0}, pos_y{0};
    std::atomic<bool> follow_output{false};
    std::atomic<bool> minimised{false};
    std::atomic<bool> maximised{false};
    std::atomic<bool> configured{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> scale_to_fit{false};
    // Set while a single-key read is in progress in this window: it takes
    // the navigation keys, which otherwise scroll (line reads never use
    // them).
    std::atomic<bool> reading{false};
    // Keyboard reads: the wait of a read on another thread than the window
    // thread (guarded by the keyboard lock), and the lock that lets such
    // reads take turns on the window.
    KeyWait* key_wait = nullptr;
    std::mutex input_lock;
    // Echo of a line read on the message thread that waits for the window's
    // output to be free (message thread), and whether a retry is due.
    std::string pending_echo{};
    bool echo_retry_due = false;
    WindowMouse mouse;
    // What is marked in the window (message thread).
    SelectionState selection;
    // Opened as the replacement of a thread's closed current window; cleared
    // once a unit takes it over.
    std::atomic<bool> replacement{false};
    // How the window first shows (set when a unit opens it with a size
    // request): type 0 normal, 1 minimised, 2 maximised, 4 placed in cells.
    SizeRecord first_show() const;
    void set_first_show(const SizeRecord& rec);

    // Keeps the record alive while its window is on screen (message thread).
    WindowRef self;

    // Child window events (message thread).
    void paint(plat::PaintContext& pc, int client_w, int client_h) override;
    bool close_requested() override;
    void destroyed() override;
    void moved(int x, int y) override;
    void resized(plat::ShowState state, int client_w, int client_h) override;
    void scrolled(int x, int y) override;
    void command(int id) override;
    bool mouse_event(int event, int key_state, int x, int y) override;
    bool key_down(int vk, int mods) override;
    bool key_up(int vk, int mods) override;
    void character(int ch) override;
    std::string accessible_text(int* caret) override;

    // Tells the surface how the window shows it now (message thread).
    void update_view();

private:
    mutable std::mutex fields_lock_;
    std::string caption_;
    std::string title_;
    SizeRecord first_show_{0, 0, 0, 0, 0};
};

// The window of a window number, or nullptr (bad number, empty slot). The
// bare pointer is for the message thread, where a window on screen cannot go
// away under a handler; other threads use window_ref().
WindowState* window_by_number(int number);
WindowRef window_ref(int number);

// Opens a new child window in the first free slot; returns its number or -1.
int open_child_window(const std::string& title);

// Gives a unit that opens a window the calling thread's replacement window
// (or another nobody uses) when one was never shown, retitled `title`;
// returns its number, or -1 when there is none.
int take_replacement_window(const std::string& title);

// Makes `number` the calling thread's current window (-1: pick one; a window
// opened by the pick is marked as a `replacement`). Returns the chosen
// number, or -1.
int choose_window(int number, bool replacement = false);

// The calling thread's current window for an operation, or nullptr. With
// `configure`, a window never configured gets its default configuration.
WindowRef current_window(bool configure);

// Fits the child window to its surface (message thread).
void fit_window_to_surface(WindowState& ws);

// Moves and sizes a shown child window to a size record's x, y, h, w in its
// text cells (message thread).
void place_in_cells(WindowState& ws, const SizeRecord& rec);

// Destroys a child window and frees its slot (message thread).
void destroy_child_window(WindowState& ws);

}  // namespace rv
