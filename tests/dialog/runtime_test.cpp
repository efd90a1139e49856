// Dialogs shown by a program built on the window runtime: the main program
// runs on the program thread while the dialogs live on the message thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/platform/dialog_window.h"
#include "runtime/platform/platform.h"
#include "runtime/ravendel.h"

using namespace rv::dlg;
namespace plat = rv::plat;

namespace {

int g_argc;
char** g_argv;
std::mutex g_boxes_lock;
std::vector<std::string> g_boxes;

std::string widget_text(DialogRecord& d, int id) {
    std::string t;
    plat::call_on_message_thread([&] { t = plat::ctl_text(handle_of(d), id); });
    return t;
}

}  // namespace

TEST(ProgramThread, ModalDialogRunsOnTheMessageThread) {
    DialogRecord d{};
    ASSERT_TRUE(dlg_init(102, d));
    static std::atomic<bool> on_message{false};
    int32_t id = 102;
    // The dialog callback queues what the user does once the window is up.
    dlg_set_callback(d, id, [](DialogRecord& dlg, const int32_t&, const int32_t& reason) {
        if (reason != INDEX_INIT) return;
        on_message = plat::on_message_thread();
        DialogRecord* r = &dlg;
        plat::post_to_message_thread([r] {
            plat::dlg_test_click(handle_of(*r), 1002);
            plat::dlg_test_click(handle_of(*r), 1);
        });
    });
    EXPECT_EQ(DLGMODAL(d), 1);
    EXPECT_TRUE(on_message);
    int32_t v = 0, aula = 1002;
    EXPECT_TRUE(dlg_get_logical(d, aula, v));
    EXPECT_EQ(v, -1);
    dlg_uninit(d);
}

TEST(ProgramThread, ModelessDialogIsReadAndWrittenAcrossThreads) {
    DialogRecord d{};
    ASSERT_TRUE(dlg_init(313, d));
    ASSERT_TRUE(DLGMODELESS(d));
    ASSERT_NE(d.window, 0);
    int32_t edit = 101;
    ASSERT_TRUE(dlg_set_text(d, edit, "from the program", 16));
    // Pushed at once: no callback of this dialog is running.
    EXPECT_EQ(widget_text(d, 101), "from the program");
    int32_t end = 16, position = INDEX_POSITION;
    ASSERT_TRUE(dlg_set_int(d, edit, end, &position));
    plat::call_on_message_thread([&] { plat::dlg_test_type(handle_of(d), 101, "x"); });
    char buf[20];
    int32_t len = 20;
    ASSERT_TRUE(dlg_get_text(d, edit, buf, len));
    EXPECT_EQ(std::string(buf, 20), "from the programx   ");
    DLGEXIT(d);
    EXPECT_EQ(d.window, 0);
    dlg_uninit(d);
}

TEST(ProgramThread, ActiveXDialogWarnsInABoxAndFails) {
    struct Case {
        const char* what;
        bool component_system;
        const char* warning;
    } cases[] = {
        {"without the component system", false,
         "COMINITIALIZE must be called for a dialog box containing ActiveX controls"},
        {"with the component system", true,
         "The Dialog dynamic link library (RVDLGnnn.DLL) is missing or not registered"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> l(g_boxes_lock);
            g_boxes.clear();
        }
        int32_t status = -1;
        if (c.component_system) {
            COMINITIALIZE(status);
            EXPECT_EQ(status, 0);
        }
        DialogRecord d{};
        ASSERT_TRUE(dlg_init(340, d));
        EXPECT_EQ(DLGMODAL(d), -1);
        EXPECT_FALSE(DLGMODELESS(d));
        if (c.component_system) COMUNINITIALIZE();
        std::lock_guard<std::mutex> l(g_boxes_lock);
        ASSERT_EQ(g_boxes.size(), 2u);
        for (const std::string& box : g_boxes) EXPECT_NE(box.find(c.warning), std::string::npos) << box;
        dlg_uninit(d);
    }
}

namespace {

int settings() { return 1; }

void run_tests() {
    ::testing::InitGoogleTest(&g_argc, g_argv);
    int result = RUN_ALL_TESTS();
    plat::process_exit(result);
}

}  // namespace

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    plat::set_box_responder([](const plat::BoxRequest& req) {
        std::lock_guard<std::mutex> l(g_boxes_lock);
        g_boxes.push_back(req.text);
        return static_cast<int>(plat::kIdOk);
    });
    ProgramHooks hooks;
    hooks.initial_settings = settings;
    hooks.main_program = run_tests;
    return runtime_start(argc, argv, hooks);
}
