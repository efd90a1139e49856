// Fuzz target: dialog template and dialog-initialisation decoding. A
// template may not make the decoder read outside its bytes or allocate
// without bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/dialog/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    rv::plat::DlgSpec spec;
    if (rv::dlg::decode_template(copy.data(), copy.size(), spec)) {
        // Items never outnumber what the bytes can hold.
        if (spec.items.size() > copy.size() / 18 + 1) __builtin_trap();
    }
    std::vector<rv::dlg::InitRecord> recs;
    rv::dlg::decode_init(copy.data(), copy.size(), recs);
    return 0;
}
