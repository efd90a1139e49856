// Program-facing desktop services: the shell's "open" action and starting a
// command line.
#pragma once

#include <cstdint>

// shell_open's result when the desktop has started the application for the
// document or address.
constexpr int32_t kShellOpenStarted = 42;
// Its results otherwise.
constexpr int32_t kShellOpenFailed = 0;    // bad arguments or a failed launch
constexpr int32_t kShellOpenNotFound = 2;  // no such file
constexpr int32_t kShellOpenNoApp = 31;    // nothing associated with the type or scheme

// Opens `file` (a document, looked up in `directory` or else the current
// directory, or an address such as "https://..." or "mailto:...") with the
// desktop's default application. `verb` must be "open" (or null/empty,
// meaning "open"); `owner` and `show` are accepted for the program's sake:
// the desktop places the application's window itself. `params` must be
// null or empty: documents are opened, not run.
int32_t shell_open(intptr_t owner, const char* verb, const char* file, const char* params, const char* directory,
                   int32_t show);

// command_line_start's result when the program has been started.
constexpr int32_t kCommandStarted = 33;
// Its results otherwise.
constexpr int32_t kCommandFailed = 0;
constexpr int32_t kCommandNoProgram = 2;

// Starts the command line "program argument": the text up to the first blank
// names a program looked up on PATH, the rest (without its leading blanks)
// is its one argument. No shell is involved. Does not wait for the program.
int32_t command_line_start(const char* command_line, int32_t show);

// Sees every shell_open and command_line_start call as the program made it,
// before anything is started: the document, address or command line and
// the show mode. For tests; set it before the program starts, null to stop.
using DesktopWatcher = void (*)(const char* operation, const char* target, int32_t show);
void desktop_set_watcher(DesktopWatcher watcher);
