// Desktop services through GIO: the freedesktop default application for a
// file's type or an address's scheme, and programs started from PATH.
// (GIO is loaded on first use; GLib is linked.)
#include "runtime/platform/desktop.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cctype>
#include <mutex>

#include "runtime/platform/platform.h"

namespace rv::plat {
namespace {

// The desktop's application database is loaded when a program first opens
// something, not at start: most runs never do, and the library brings a
// dozen more with it. GLib itself is the toolkit's and always there.
struct Gio {
    bool loaded = false;
    decltype(&g_object_unref) object_unref = nullptr;
    decltype(&g_app_info_get_default_for_uri_scheme) default_for_uri_scheme = nullptr;
    decltype(&g_app_info_launch_uris) launch_uris = nullptr;
    decltype(&g_file_new_for_path) file_new_for_path = nullptr;
    decltype(&g_file_query_info) file_query_info = nullptr;
    decltype(&g_file_info_get_content_type) file_info_get_content_type = nullptr;
    decltype(&g_app_info_get_default_for_type) default_for_type = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
};

template <typename F>
bool bind(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(::dlsym(library, name));
    return f != nullptr;
}

// The loaded functions, or nullptr when the library is not there.
const Gio* gio() {
    static Gio g;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        g.loaded = bind(library, "g_object_unref", g.object_unref) &&
                   bind(library, "g_app_info_get_default_for_uri_scheme", g.default_for_uri_scheme) &&
                   bind(library, "g_app_info_launch_uris", g.launch_uris) &&
                   bind(library, "g_file_new_for_path", g.file_new_for_path) &&
                   bind(library, "g_file_query_info", g.file_query_info) &&
                   bind(library, "g_file_info_get_content_type", g.file_info_get_content_type) &&
                   bind(library, "g_app_info_get_default_for_type", g.default_for_type) &&
                   bind(library, "g_app_info_launch", g.launch);
    });
    return g.loaded ? &g : nullptr;
}

// Owns one GLib object reference.
template <typename T>
struct GRef {
    const Gio& gio;
    T* p = nullptr;
    GRef(const Gio& g, T* q) : gio(g), p(q) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        if (p) gio.object_unref(p);
    }
};

struct GErrorHolder {
    GError* e = nullptr;
    ~GErrorHolder() {
        if (e) g_error_free(e);
    }
};

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string join(const std::string& directory, const std::string& name) {
    if (directory.empty() || (!name.empty() && name[0] == '/')) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The file-system path of `name`: its UTF-8 form, else its bytes as given.
std::string locate(const std::string& name, const std::string& directory) {
    std::string utf8 = join(to_utf8(directory), to_utf8(name));
    if (exists(utf8)) return utf8;
    std::string raw = join(directory, name);
    if (exists(raw)) return raw;
    return {};
}

OpenResult open_address(const std::string& address) {
    const Gio* g = gio();
    if (!g) return OpenResult::NoApplication;
    std::string uri = to_utf8(address);
    GErrorHolder err;
    char* scheme = g_uri_parse_scheme(uri.c_str());
    if (!scheme) return OpenResult::NoApplication;
    GRef<GAppInfo> app(*g, g->default_for_uri_scheme(scheme));
    g_free(scheme);
    if (!app.p) return OpenResult::NoApplication;
    GList uris{const_cast<char*>(uri.c_str()), nullptr, nullptr};
    return g->launch_uris(app.p, &uris, nullptr, &err.e) ? OpenResult::Started : OpenResult::Failed;
}

OpenResult open_file(const std::string& path) {
    const Gio* g = gio();
    if (!g) return OpenResult::NoApplication;
    GRef<GFile> file(*g, g->file_new_for_path(path.c_str()));
    GErrorHolder err;
    GRef<GFileInfo> info(*g, g->file_query_info(file.p, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                   G_FILE_QUERY_INFO_NONE, nullptr, &err.e));
    if (!info.p) return OpenResult::NotFound;
    const char* type = g->file_info_get_content_type(info.p);
    if (!type) return OpenResult::NoApplication;
    GRef<GAppInfo> app(*g, g->default_for_type(type, FALSE));
    if (!app.p) return OpenResult::NoApplication;
    GList files{file.p, nullptr, nullptr};
    return g->launch(app.p, &files, nullptr, &err.e) ? OpenResult::Started : OpenResult::Failed;
}

}  // namespace

bool looks_like_address(const std::string& target) {
    // A scheme is a letter followed by letters, digits, '+', '-' or '.', then
    // ':'; one letter alone would be a drive name, not a scheme.
    size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;
    if (!std::isalpha(static_cast<unsigned char>(target[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(target[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

OpenResult desktop_open(const std::string& target, const std::string& directory) {
    if (target.empty()) return OpenResult::NotFound;
    if (looks_like_address(target)) return open_address(target);
    std::string path = locate(target, directory);
    if (path.empty()) return OpenResult::NotFound;
    return open_file(path);
}

StartResult desktop_start(const std::string& program, const std::string& argument) {
    std::string prog = to_utf8(program);
    if (prog.empty()) return StartResult::NoProgram;
    gchar* found = prog.find('/') == std::string::npos
                       ? g_find_program_in_path(prog.c_str())
                       : (g_file_test(prog.c_str(), G_FILE_TEST_IS_EXECUTABLE) ? g_strdup(prog.c_str()) : nullptr);
    if (!found) return StartResult::NoProgram;
    std::string arg = to_utf8(argument);
    char* argv[] = {found, const_cast<char*>(arg.c_str()), nullptr};
    if (argument.empty()) argv[1] = nullptr;
    GErrorHolder err;
    // Without G_SPAWN_DO_NOT_REAP_CHILD the child is detached through an
    // intermediate process, so no zombie is left behind.
    gboolean ok = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &err.e);
    g_free(found);
    return ok ? StartResult::Started : StartResult::Failed;
}

}  // namespace rv::plat
