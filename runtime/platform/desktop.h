// Desktop services: opening a document or an address with the user's
// default application, and starting a program from a command line.
//
// Texts are Windows-1252 on this side. No text ever reaches a shell:
// documents go to the application the desktop associates with their type,
// and command lines are split into a program, found on PATH, and one
// argument.
#pragma once

#include <string>

namespace rv::plat {

enum class OpenResult {
    Started,        // the associated application was started
    NotFound,       // no such file
    NoApplication,  // nothing is associated with the file's type or the address's scheme
    Failed,         // the application could not be started
};

// Opens a web or mail address ("scheme:...") with the desktop's default
// handler for its scheme, or a file (relative to `directory`, or to the
// current directory when that is empty) with the default application for
// its type. A file name is looked up as UTF-8 first and then as its own
// single-byte bytes, as names copied from old media are stored.
OpenResult desktop_open(const std::string& target, const std::string& directory);

enum class StartResult { Started, NoProgram, Failed };

// Starts `program` (looked up on PATH unless it holds a '/') with `argument`
// as its only argument, without a shell and without waiting for it.
StartResult desktop_start(const std::string& program, const std::string& argument);

// True when `target` starts with a URI scheme ("https:", "mailto:", ...).
bool looks_like_address(const std::string& target);

}  // namespace rv::plat
