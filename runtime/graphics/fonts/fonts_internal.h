// Pieces of the font layer shared between its files.
#pragma once

#include "runtime/graphics/fonts/fonts.h"

namespace rv::gfx {

FontBackend& toolkit_font_backend();
// Whether the toolkit's backend measures every variant while enumerating.
void toolkit_font_full_probe(bool full);

}  // namespace rv::gfx
