// Internal: the unit table.
#pragma once

namespace rv {
// Forgets every open unit (the run-time library's exit).
void close_all_units();
}  // namespace rv
