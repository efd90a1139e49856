// The run-time message catalog: one template per diagnostic code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rv::diag {

struct CatalogRow {
    uint32_t code;     // severity class in bits 31-30, message number in the low 16 bits
    const char* text;  // message template, printf rules, ending in CR LF
};

// Every row, sorted by code.
const CatalogRow* catalog_rows();
size_t catalog_size();

// Template for exactly this code, or nullptr when the catalog has no such row.
const char* catalog_lookup(uint32_t code);

// "mvrtl", "mvrtl: info", "mvrtl: warning", "mvrtl: error" or "mvrtl: severe".
const char* class_prefix(uint32_t code);

inline constexpr unsigned severity_class(uint32_t code) { return code >> 30; }
inline constexpr int message_number(uint32_t code) { return static_cast<int16_t>(code & 0xFFFF); }

}  // namespace rv::diag
