#include "runtime/diag/switches.h"

#include <cerrno>
#include <cstdlib>

namespace rv::diag {

bool switch_value_on(const char* value) {
    if (value == nullptr) return false;
    char first = value[0];
    if (first == 't' || first == 'T' || first == 'y' || first == 'Y') return true;
    // Integer reading as the C library does it: leading blanks and a sign are
    // allowed, trailing text is ignored, and no digits read as 0.
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(value, &end, 10);
    if (end == value) return false;
    return n != 0 || errno == ERANGE;
}

bool switch_on(const char* name) { return switch_value_on(std::getenv(name)); }

}  // namespace rv::diag
