// A desktop made for tests: a default application for presentations and web
// and mail addresses, and an xdg-open on PATH, both writing their arguments
// to a log in a temporary XDG tree. Lay it out before anything reads the
// desktop's environment.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace rvtest {

class FakeDesktop {
public:
    std::filesystem::path root;

    FakeDesktop() {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/rv_desktop_XXXXXX";
        root = mkdtemp(tmpl);
        write(root / "bin/recorder", recorder_script("open.log"), true);
        write(root / "bin/xdg-open", recorder_script("cmd.log"), true);
        write(root / "data/applications/recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (root / "bin/recorder").string() +
                  " %U\nMimeType=application/vnd.ms-powerpoint;x-scheme-handler/https;x-scheme-handler/mailto;\n");
        write(root / "config/mimeapps.list",
              "[Default Applications]\napplication/vnd.ms-powerpoint=recorder.desktop\n"
              "x-scheme-handler/https=recorder.desktop\nx-scheme-handler/mailto=recorder.desktop\n");
        // The system's MIME database only: no application of the system answers.
        fs::create_directories(root / "sys");
        fs::create_symlink("/usr/share/mime", root / "sys/mime");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "sys").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root / "sys").c_str(), 1);
        std::string path = (root / "bin").string() + ":/usr/bin:/bin";
        setenv("PATH", path.c_str(), 1);
    }
    ~FakeDesktop() { std::filesystem::remove_all(root); }

    static void write(const std::filesystem::path& p, const std::string& text, bool executable = false) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        if (executable)
            std::filesystem::permissions(p, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
    }

    // Waits up to 10 s for a recorder's log ("open.log" or "cmd.log"),
    // returns its lines and removes it; empty when nothing came.
    std::string take(const char* name) const {
        auto log = root / name;
        for (int i = 0; i < 1000 && !std::filesystem::exists(log); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        std::filesystem::remove(log);
        return ss.str();
    }
    bool has(const char* name) const { return std::filesystem::exists(root / name); }
    void forget() const {
        std::filesystem::remove(root / "open.log");
        std::filesystem::remove(root / "cmd.log");
    }

private:
    // Writes its arguments, one a line, and renames the log into place so a
    // reader never sees half of it.
    std::string recorder_script(const char* log) const {
        std::string path = (root / log).string();
        return "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path + ".tmp\"\nmv \"" + path +
               ".tmp\" \"" + path + "\"\n";
    }
};

}  // namespace rvtest
