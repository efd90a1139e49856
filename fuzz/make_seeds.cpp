// Writes the seed corpus of the BMP fuzz target: small valid files at every
// depth and a few with spoiled headers.
#include <string>

#include "tests/graphics/bmp_fixture.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    std::vector<uint32_t> table;
    for (int i = 0; i < 256; ++i) table.push_back(static_cast<uint32_t>(i * 0x010203));
    int n = 0;
    auto save = [&](const std::vector<uint8_t>& b) {
        bmp_fixture::write(dir + "/seed" + std::to_string(n++) + ".bmp", b);
    };
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (int w : {1, 3, 7, 33})
            save(bmp_fixture::make(bits, w, 3, table, [](int x, int y) { return static_cast<uint32_t>(x * 37 + y); }));
    auto b = bmp_fixture::make(8, 5, 5, table, [](int x, int) { return static_cast<uint32_t>(x); });
    auto spoiled = b;
    bmp_fixture::put32(spoiled, 34, 0);
    save(spoiled);
    spoiled = b;
    bmp_fixture::put32(spoiled, 22, static_cast<uint32_t>(-5));
    save(spoiled);
    spoiled = b;
    spoiled.resize(spoiled.size() - 3);
    save(spoiled);
    return 0;
}
