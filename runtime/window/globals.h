// The runtime's process-wide record and per-thread records.
#pragma once

#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/platform/platform.h"
#include "runtime/window/program.h"
#include "runtime/window/status_message.h"

namespace rv {

struct WindowState;

// Per thread that calls the runtime.
struct ThreadRecord {
    // Written under global_lock; read by its own thread and, under the lock,
    // by others.
    std::atomic<int> current_window{1024};  // -1: none
    uint32_t thread_id = 0;
    // How Pause stops the thread (threads other than the message thread).
    plat::ParkSlot* park = nullptr;
    // Cleared for a thread that Pause must leave running (a test's driver).
    std::atomic<bool> parkable{true};
};

struct RuntimeGlobals {
    std::string title;
    plat::WindowHandle frame = nullptr;
    plat::WindowHandle mdi_client = nullptr;
    plat::WindowHandle status_bar = nullptr;

    plat::MenuHandle menu_bar = nullptr;
    plat::MenuHandle window_list = nullptr;       // popup listing the children
    plat::MenuHandle idle_file_popup = nullptr;   // "E&xit" (10)
    plat::MenuHandle idle_file_bar = nullptr;     // "&File" over the popup
    plat::MenuHandle idle_window_list = nullptr;  // empty window list of the idle bar
    plat::MenuHandle blank_bar = nullptr;         // one empty item (11)
    plat::MenuHandle idle_bar = nullptr;          // the one of the two shown

    plat::Rect frame_rect{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    int startup_show_set = 0;
    int startup_show = 0;
    std::atomic<int> exit_mode{1};
    std::atomic<int> program_state{0};
    bool status_bar_visible = true;
    bool frame_minimised = false;
    bool menus_frozen = true;
    std::atomic<bool> in_hook{true};
    std::atomic<bool> graphics_starting{true};
    uint32_t message_thread_id = 0;
    uint32_t program_thread_id = 0;
    uint32_t process_id = 0;
    std::atomic<bool> lower_priority_request{false};
    bool initialised = false;
    bool graphics_initialised = false;
    bool ime_available = false;
    int code_page = 1252;
    int cell_w = 8, cell_h = 16;  // default text cell

    std::recursive_mutex global_lock;  // window table and current-window choice
    std::mutex thread_list_lock;
    std::vector<ThreadRecord*> thread_records;  // every thread but the message thread
    std::atomic<ThreadRecord*> message_record{nullptr};

    std::array<std::shared_ptr<WindowState>, 40> window_table{};
    int last_chosen = 1024;

    std::mutex about_lock;
    std::string about_text;
    std::string exit_text_head = "Program Terminated with exit code ";
    std::string exit_text_tail = "\nExit Window?";
    std::string text_running = "Running", text_paused = "Paused", text_finished = "Finished";
    StatusMessages status_messages;         // right field of the status bar (message thread)
    std::string child_caption = "Graphic";  // followed by the slot number plus 1

    std::vector<void (*)()> cleanup_list;  // at most 32

    ProgramHooks hooks;
    bool frame_destroyed = false;
};

RuntimeGlobals& G();

// The calling thread's record, created on first use.
ThreadRecord& thread_record();
bool on_message_thread();
bool on_program_thread();

// Runs `fn` on the message thread (directly when already there) and waits.
void on_message(const std::function<void()>& fn);

// The status-bar text of the program state: "Running", "Paused" or "Finished".
const std::string& program_state_text();

// Repaints the status bar from the program state and message.
void status_bar_refresh();

// The child window shown through `handle`, or nullptr.
WindowState* window_by_handle(plat::WindowHandle handle);

// Frame-level entry points used across the runtime.
void frame_post_close();
void set_idle_menus();
// The frame procedure.
plat::FrameEvents* frame_events();

// The program title from the program file's path: its base name without
// extension, "Ravendel" when there is none.
std::string title_from_path(const std::string& path);

// Where the help file is, looked up afresh.
std::string locate_help_file();

// The run-time diagnostics' hooks into the window runtime are installed here.
void install_diag_hooks();

}  // namespace rv
