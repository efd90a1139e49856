// Fuzz target for the BMP reader: whatever the bytes, reading either refuses
// them with a code or yields a record whose every row can be decoded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/graphics/images/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rv::bmp::MemorySource source(data, size);
    rv::bmp::Record record;
    // A surface of the size the launcher uses, so that pictures get through.
    const int code = rv::bmp::read(source, 1024, 768, record);
    if (code != 0) return 0;
    rv::bmp::Layout layout;
    if (!rv::bmp::parse_record(record.bytes.get(), layout)) __builtin_trap();
    if (layout.offset_bits + layout.image_bytes > record.size) __builtin_trap();
    std::vector<uint32_t> row(static_cast<size_t>(layout.width));
    for (int32_t y = 0; y < layout.height; ++y) rv::bmp::decode_row(record.bytes.get(), layout, y, row.data());
    return 0;
}
