// Pause and Resume: stopping every thread of the program but the message
// thread, and letting them go on.
#pragma once

#include <functional>

namespace rv {

struct WindowState;

// Pause (message thread). While the program runs, a short-lived thread takes
// the pause and the call returns at once; `once_taken`, when given, runs on
// the message thread once the pause is taken. Already paused: the next
// Resume only clears the request (so the program stays paused) and
// `once_taken` runs at once. Finished: nothing is stopped and `once_taken`
// runs at once.
void pause_command(std::function<void()> once_taken = {});

// Resume (message thread): ends a selection mode of the active window, then
// lets the program go on unless a second Pause asked to keep it paused.
void resume_command();

// Ends a marking mode of `ws`; true when the window was in one. Set by the
// selection commands; nullptr when there are none.
extern bool (*selection_end_hook)(WindowState& ws);

// True while the program is paused.
bool program_paused();

// True while a pause is being taken.
bool pause_taking();

// True while a pause holds threads parked (message thread).
bool pause_holds_threads();

// Resume as Esc does it: true when a selection mode was ended, so the key
// goes no further.
bool resume_ending_selection();

}  // namespace rv
