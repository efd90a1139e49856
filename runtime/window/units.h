// Internal: the unit table.
#pragma once

namespace rv {
// Forgets every open unit (the language run-time's exit).
void close_all_units();
}  // namespace rv
