// Writes fuzzing seeds from compiled resource files: each whole file for the
// resource reader, and every dialog template and dialog-initialisation entry
// for the template decoder.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/dialog/resources.h"

int main(int argc, char** argv) {
    // Two output directories and at least one resource file are required.
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <resource seeds dir> <template seeds dir> file.res...\n", argv[0]);
        return 2;
    }
    int n = 0;
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each whole file is saved as res_<i>, where i is its position among the arguments, so
        // names start at res_3.
        std::ofstream(std::string(argv[1]) + "/res_" + std::to_string(i), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        rv::res::walk(bytes.data(), bytes.size(), [&](const rv::res::Entry& e) {
            if (e.type == rv::res::kTypeDialog || e.type == rv::res::kTypeDialogInit) {
                // The name joins the entry's type and name with n. Since n counts across all
                // files, entries with the same type and name from different files still get
                // distinct files.
                std::string name = std::string(argv[2]) + "/t" + std::to_string(e.type) + "_" + std::to_string(e.name) +
                                   "_" + std::to_string(n++);
                std::ofstream(name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(e.data), static_cast<std::streamsize>(e.size));
            }
            return true;
        });
    }
    // The count covers both dialog templates and dialog-initialisation entries.
    std::printf("%d template seeds\n", n);
    return 0;
}
