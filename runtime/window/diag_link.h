// The run-time library's start and exit as the window runtime calls them.
#pragma once

namespace rv {
// On the program thread, before the main program.
void rtl_start();
// After the main program, at frame destruction and before every exit.
void rtl_exit();
}  // namespace rv
