// Fuzz target: the compiled-resource reader and the lookup by type, id and
// language.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/dialog/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past its end leaves the allocation.
    std::vector<uint8_t> copy(data, data + size);
    const uint8_t* begin = copy.data();
    const uint8_t* end = begin + copy.size();
    rv::res::walk(begin, copy.size(), [&](const rv::res::Entry& e) {
        // Every entry the walk reports must lie wholly inside the input bytes.
        if (e.data < begin || e.data + e.size > end) __builtin_trap();
        return true;
    });
    rv::res::Entry e;
    // Each successful lookup must also return data inside the bytes.
    for (int type : {5, 240})
        for (int id : {102, 183, 1})
            if (rv::res::find_in_image(begin, copy.size(), type, id, 0x0416, &e) &&
                (e.data < begin || e.data + e.size > end))
                __builtin_trap();
    return 0;
}
