// Decoding of dialog templates (standard and extended form).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/platform/dialog_window.h"

namespace rv::dlg {

// Decodes the template in [data, data + size). Returns false when the
// template is malformed or runs past its end; `out` is then incomplete.
bool decode_template(const uint8_t* data, size_t size, plat::DlgSpec& out);

// UTF-16 code unit to the single-byte code page ('?' when it has no byte).
char from_utf16(uint16_t c);

// Items of the dialog-initialisation resource: control id, message, text.
struct InitRecord {
    int id;
    int message;
    std::string text;
};
// Decodes a dialog-initialisation resource; stops at a 0 id or at the end.
bool decode_init(const uint8_t* data, size_t size, std::vector<InitRecord>& out);

}  // namespace rv::dlg
