// Commands a child window carries out: the predefined commands and the
// program's menu items.
#pragma once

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

// Grays (or enables) every application item of the menu bar.
void gray_application_items(bool gray);

}  // namespace rv
