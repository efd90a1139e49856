// The shell's "open" action and command lines, on the desktop services of
// the platform layer.

#include "runtime/platform/desktop.h"

#include <atomic>
#include <string>

#include <ravendel/desktop.h>

namespace {
// Atomic so that one thread can set the watcher while another reads it.
std::atomic<DesktopWatcher> g_watcher{nullptr};
}  // namespace

void desktop_set_watcher(DesktopWatcher watcher) { g_watcher = watcher; }

// The watcher hears every request, including ones that then fail. Only an empty verb or "open" is
// accepted, parameters are refused, and the platform result is mapped onto the shell codes.
int32_t shell_open(intptr_t /*owner*/, const char* verb, const char* file, const char* params, const char* directory,
                   int32_t show) {
    if (DesktopWatcher w = g_watcher) w("open", file ? file : "", show);
    if (!file || !*file) return kShellOpenFailed;
    if (verb && *verb && std::string(verb) != "open") return kShellOpenNoApp;
    if (params && *params) return kShellOpenFailed;
    switch (rv::plat::desktop_open(file, directory ? directory : "")) {
        case rv::plat::OpenResult::Started: return kShellOpenStarted;
        case rv::plat::OpenResult::NotFound: return kShellOpenNotFound;
        case rv::plat::OpenResult::NoApplication: return kShellOpenNoApp;
        case rv::plat::OpenResult::Failed: break;
    }
    return kShellOpenFailed;
}

// Splits the line at the first blank after any leading blanks: "  edit  a b" starts program "edit"
// with argument "a b". A null or all-blank line fails.
int32_t command_line_start(const char* command_line, int32_t show) {
    if (DesktopWatcher w = g_watcher) w("command", command_line ? command_line : "", show);
    if (!command_line) return kCommandFailed;
    std::string line(command_line);
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return kCommandFailed;
    size_t blank = line.find(' ', start);
    std::string program = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    std::string argument;
    if (blank != std::string::npos) {
        size_t arg = line.find_first_not_of(' ', blank);
        if (arg != std::string::npos) argument = line.substr(arg);
    }
    switch (rv::plat::desktop_start(program, argument)) {
        case rv::plat::StartResult::Started: return kCommandStarted;
        case rv::plat::StartResult::NoProgram: return kCommandNoProgram;
        case rv::plat::StartResult::Failed: break;
    }
    return kCommandFailed;
}
