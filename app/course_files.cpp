// Finding the course's files whatever the case of their names.
#include "app/course_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korva {
namespace {

std::string latin1_to_utf8(const std::string& s) {
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A name on disk as single-byte text: decoded when it is UTF-8 of Latin-1
// characters, else taken byte for byte.
std::string as_latin1(const std::string& stored) {
    std::string out;
    for (size_t i = 0; i < stored.size();) {
        unsigned char c = static_cast<unsigned char>(stored[i]);
        if (c < 0x80) {
            out += stored[i++];
            continue;
        }
        if ((c & 0xE0) != 0xC0 || i + 1 >= stored.size()) return stored;
        unsigned char d = static_cast<unsigned char>(stored[i + 1]);
        unsigned code = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
        if ((d & 0xC0) != 0x80 || code < 0x80 || code > 0xFF) return stored;
        out += static_cast<char>(code);
        i += 2;
    }
    return out;
}

// Lower case of Latin-1: A-Z and the capitals 0xC0-0xDE but the
// multiplication sign 0xD7.
std::string fold(std::string s) {
    for (char& ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) ch = static_cast<char>(c + 0x20);
    }
    return s;
}

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string course_file(const std::string& name, const std::string& folder) {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    if (is_file(dir + "/" + latin1_to_utf8(name)) || is_file(dir + "/" + name)) return name;
    const std::string wanted = fold(name);
    std::vector<std::string> matches;  // as stored
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string stored = it->path().filename().native();
        if (fold(as_latin1(stored)) == wanted && is_file(it->path().native())) matches.push_back(stored);
    }
    if (matches.empty()) return name;
    return as_latin1(*std::min_element(matches.begin(), matches.end()));
}

}  // namespace korva
