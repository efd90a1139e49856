// The course's own addresses, read from the optional file "korva.ini" in the
// course folder: UTF-8 "key = value" lines, '#' comments and blank lines.
// A line that cannot be used is skipped with one warning line and the
// built-in address stays.
#pragma once

#include <cstdio>
#include <string>

namespace korva {

// Every address the menus and the citation use, as single-byte
// (Windows-1252) texts. `email` is the bare address, without "mailto:".
struct CourseAddresses {
    std::string home, email, curriculum;
    std::string valdoro, quenlid, marbeck, orvessa, wimbrel, juvetta, kelmora, ubrion;
};

// The addresses built into the launcher.
CourseAddresses built_in_addresses();

// The longest address accepted, in bytes of the file.
inline constexpr size_t kLongestAddress = 2000;

// The built-in addresses with those of `path` put in their place. Without
// the file nothing changes and nothing is written; each skipped line gets one
// line on `warnings` that names the file and the line number.
CourseAddresses read_course_settings(const std::string& path, std::FILE* warnings);

// The addresses in use: the built-in ones until load_course_settings has
// read the course folder's file.
const CourseAddresses& course_addresses();
void load_course_settings();

}  // namespace korva
