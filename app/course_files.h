// The course's files under the names they have on disk. A course copied from
// other systems may hold "AULA_05.PPS" or "LOGO.BMP", and "Sumário" stored
// in UTF-8 or in its single-byte form.
#pragma once

#include <string>

namespace korva {

// The name under which `name` (a single-byte Windows-1252 file name) is
// found in `folder`: `name` itself when a file of that name is there, in
// UTF-8 or in its own bytes; else the one name that matches it without
// regard to case, given back in single-byte form; of several such names the
// first in byte order. `name` unchanged when nothing matches.
std::string course_file(const std::string& name, const std::string& folder = ".");

}  // namespace korva
