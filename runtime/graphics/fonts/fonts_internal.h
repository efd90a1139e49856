// Pieces of the font layer shared between its files.
#pragma once

#include "runtime/graphics/fonts/fonts.h"

namespace rv::gfx {

FontBackend& toolkit_font_backend();

}  // namespace rv::gfx
