// Internal: the unit table.
#pragma once

namespace rv {
// Forgets every open unit (the run-time library's exit).
void close_all_units();
// True when an open window unit shows in window `number`.
bool window_has_unit(int number);
}  // namespace rv
