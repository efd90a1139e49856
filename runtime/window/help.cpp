// Finding the runtime's help file.
#include <mutex>
#include <string>
#include <utility>

#include "runtime/window/boxes.h"
#include "runtime/window/commands.h"
#include "runtime/window/globals.h"

namespace rv {

std::string locate_help_file() {
    bool set = false;
    std::string value = plat::env_value("FRVDL_HLP", &set);
    if (set) {
        // Directory, name and extension; missing parts take the defaults.
        size_t slash = value.find_last_of('/');
        std::string dir = slash == std::string::npos ? "" : value.substr(0, slash + 1);
        std::string base = slash == std::string::npos ? value : value.substr(slash + 1);
        size_t dot = base.find_last_of('.');
        std::string name = dot == std::string::npos ? base : base.substr(0, dot);
        std::string ext = dot == std::string::npos ? "" : base.substr(dot + 1);
        if (name.empty()) name = "FRVDL";
        if (ext.empty()) ext = "HLP";
        std::string path = dir + name + "." + ext;
        if (plat::file_exists(path)) return path;
        return "FRVDL.HLP";
    }
    std::string found = plat::search_path("FRVDL.HLP");
    if (!found.empty() && found.size() <= 292) return found;
    return "FRVDL.HLP";
}

namespace {

std::mutex g_help_lock;
HelpRequest g_last_help;

void record_help(HelpRequest request) {
    std::lock_guard<std::mutex> l(g_help_lock);
    g_last_help = std::move(request);
}

}  // namespace

// Help viewing arrives with the standard help commands; until then each
// request is recorded (with the help file it names) and nothing is shown.
void help_show_context(int context) { record_help({HelpRequest::Context, context, help_file_name()}); }
void help_show_contents() { record_help({HelpRequest::Contents, 0, help_file_name()}); }
void help_show_using() { record_help({HelpRequest::Using, 0, ""}); }

HelpRequest last_help_request() {
    std::lock_guard<std::mutex> l(g_help_lock);
    return g_last_help;
}

}  // namespace rv

const char* help_file_name() {
    static std::once_flag once;
    static std::string* name = nullptr;
    std::call_once(once, [] { name = new std::string(rv::locate_help_file()); });
    return name->c_str();
}
