// The launcher on a desktop that has no program for presentations: the
// student is told that the lesson is there but cannot be opened, not that it
// is missing. Each case is the launcher in a process of its own, with its
// own desktop (the system's MIME data, no application at all) and course
// folder, choosing one menu item.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string run_choosing(const std::vector<std::string>& files, int menu, int item) {
    char tmpl[] = "/tmp/rv_korva_noapp_XXXXXX";
    fs::path dir = mkdtemp(tmpl);
    fs::create_directories(dir / "course");
    fs::create_directories(dir / "data/applications");
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "sys");
    fs::create_symlink("/usr/share/mime", dir / "sys/mime");
    for (const std::string& f : files) std::ofstream(dir / "course" / f) << "slides";
    const std::string d = dir.string();
    std::string cmd = "cd '" + d + "/course' && XDG_DATA_HOME='" + d + "/data' XDG_DATA_DIRS='" + d +
                      "/sys' XDG_CONFIG_HOME='" + d + "/config' XDG_CONFIG_DIRS='" + d +
                      "/sys' QT_QPA_PLATFORM='offscreen:configfile=" KORVA_SCREEN "' timeout 60 '" KORVA_HOST "' " +
                      std::to_string(menu) + " " + std::to_string(item) + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    fs::remove_all(dir);
    return out;
}

TEST(NoProgram, PresentFilesWithoutAProgramAreNotCalledMissing) {
    const std::string box = "BOX 2030|Aten\xE7\xE3o|Aten\xE7\xE3o: ";
    struct Case {
        std::vector<std::string> files;
        int menu, item;
        std::string text;
    } cases[] = {
        {{"Aula_04.pps"},
         1,
         5,
         "Esta aula est\xE1 no diret\xF3rio deste curso, mas este computador n\xE3o tem um programa que abra "
         "apresenta\xE7\xF5"
         "es!"},
        {{"Sum\xC3\xA1rio.pps"},
         1,
         1,
         "O sum\xE1rio est\xE1 no diret\xF3rio deste curso, mas este computador n\xE3o tem um programa que abra "
         "apresenta\xE7\xF5"
         "es!"},
        {{"AULA_14.PPS"},
         2,
         2,
         "Esta aula est\xE1 no diret\xF3rio deste curso, mas este computador n\xE3o tem um programa que abra "
         "apresenta\xE7\xF5"
         "es!"},
        // Missing: the warning for a missing file stays.
        {{"Aula_05.pps"}, 1, 5, "Esta aula n\xE3o foi encontrada no diret\xF3rio deste curso!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        const std::string out = run_choosing(c.files, c.menu, c.item);
        EXPECT_NE(out.find("TITLE"), std::string::npos) << out;
        EXPECT_NE(out.find(box + c.text + "\n"), std::string::npos) << out;
    }
}

}  // namespace
