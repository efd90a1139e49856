// Internal: the menu record behind a MenuHandle.
#pragma once

#include <vector>

#include "runtime/platform/platform.h"

namespace rv::plat {

struct MenuObject {
    bool bar = false;
    std::vector<MenuItem> items;
    unsigned revision = 0;
};

}  // namespace rv::plat
