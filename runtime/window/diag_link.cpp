// Connects the window runtime with the language run-time's diagnostics.
#include "runtime/window/diag_link.h"

#include "runtime/window/globals.h"
#include "runtime/window/units.h"

namespace rv {

void rtl_start() {}

void rtl_exit() { close_all_units(); }

void install_diag_hooks() {}

}  // namespace rv
