// A runtime for the launcher's routines that draws nothing and opens nothing:
// it writes down every call the routines make, with its arguments, one line
// each, and answers as the script says. The launcher's three units are built
// against it, so a test reads exactly what the routines asked for and in
// which order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake {

// The answers.
struct Script {
    int16_t screen_w = 1024, screen_h = 738;  // the graphics window's width and the frame's full-screen client size
    int32_t frame_style = 0x00CF0000;         // overlapped window: caption, system menu, sizing border, boxes
    int32_t graphics_style = 0x00CF0000;
    std::map<std::string, int16_t> fonts;  // option strings font_set finds, with its result; others -1
    int32_t open_result = 42;              // what shell_open answers
    int32_t dialog_button = 1;             // what DLGMODAL answers
    int32_t checked_control = 1015;        // the one radio button left checked
};

Script& script();
std::vector<std::string>& calls();
void reset();

// The calls that begin with `prefix`.
std::vector<std::string> calls_starting(const std::string& prefix);

// Handles that window_get_handle gives for the frame and for unit 0.
inline constexpr intptr_t kFrameHandle = 0x1001;
inline constexpr intptr_t kGraphicsHandle = 0x1002;

// Thrown by the recording sleep and by exit_program to leave PRINCIPAL.
struct ProgramLeft {
    std::string how;
};

}  // namespace fake
