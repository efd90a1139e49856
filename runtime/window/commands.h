// Commands a child window carries out: the predefined commands and the
// program's menu items.
#pragma once

#include <string>

namespace rv {

struct WindowState;

// A menu command that reached the active child window (message thread).
void child_command(WindowState& ws, int id);

// The predefined command of `id`, run on the message thread.
void run_predefined_command(int id);

// Help viewer requests.
void help_show_context(int context);
void help_show_contents();
void help_show_using();
// The book topic that help context `context` opens ("index" for unknown ones).
std::string help_topic_of_context(int context);

// The last request handed to the help viewer: what was asked for, the help
// context (for a context request) and the help file (none for Using Help).
struct HelpRequest {
    enum Kind { None, Context, Contents, Using } kind = None;
    int context = 0;
    std::string file;
};
HelpRequest last_help_request();

// Size To Fit on the active window.
void size_to_fit_command();

// Grays (or enables) every application item of the menu bar.
void gray_application_items(bool gray);

}  // namespace rv
