// The runtime's record of one child window.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "runtime/platform/platform.h"
#include "runtime/window/mouse_state.h"
#include "runtime/window/records.h"
#include "runtime/window/surface_link.h"

namespace rv {

struct WindowState final : plat::ChildEvents {
    int number = -1;                                  // 1024 + slot
    std::atomic<plat::WindowHandle> handle{nullptr};  // written on the message thread
    std::string caption;
    std::string title;  // caption without the mode prefixes and "-Closed"

    // The drawing surface holds the sizes, the text grid, the colours and
    // the view (client size, scroll position); see surface_facts().
    SurfaceLink* surface = nullptr;
    int pos_x = 0, pos_y = 0;
    bool follow_output = false;
    std::atomic<bool> minimised{false};
    std::atomic<bool> maximised{false};
    std::atomic<bool> configured{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> scale_to_fit{false};
    WindowMouse mouse;

    // Child window events (message thread).
    void paint(plat::PaintContext& pc, int client_w, int client_h) override;
    bool close_requested() override;
    void destroyed() override;
    void moved(int x, int y) override;
    void resized(plat::ShowState state, int client_w, int client_h) override;
    void scrolled(int x, int y) override;
    void command(int id) override;
    bool mouse_event(int event, int key_state, int x, int y) override;

    // Tells the surface how the window shows it now (message thread).
    void update_view();
};

// The window of a window number, or nullptr (bad number, empty slot).
WindowState* window_by_number(int number);

// Opens a new child window in the first free slot; returns its number or -1.
int open_child_window(const std::string& title);

// Makes `number` the calling thread's current window (-1: pick one).
// Returns the chosen number, or -1.
int choose_window(int number);

// The calling thread's current window for an operation, or nullptr. With
// `configure`, a window never configured gets its default configuration.
WindowState* current_window(bool configure);

// Fits the child window to its surface (message thread).
void fit_window_to_surface(WindowState& ws);

// Destroys a child window and frees its slot (message thread).
void destroy_child_window(WindowState& ws);

}  // namespace rv
