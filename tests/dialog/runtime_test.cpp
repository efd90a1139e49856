// Dialogs shown by a program built on the window runtime: the main program
// runs on the program thread while the dialog windows live on the message
// thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <ravendel/ravendel.h>
#include <ravendel/windows.h>

#include "runtime/dialog/dlg_internal.h"
#include "runtime/graphics/graphics.h"
#include "runtime/platform/dialog_window.h"
#include "runtime/platform/platform.h"
#include "runtime/window/window_state.h"

using namespace rv::dlg;
namespace plat = rv::plat;

namespace {

// Copies of main's arguments, kept so that run_tests, which the runtime calls later as the main
// program, can hand them to InitGoogleTest.
int g_argc;
char** g_argv;
// Guards g_boxes: the box responder appends from whichever thread shows a box, while the tests
// clear and read the list on the program thread.
std::mutex g_boxes_lock;
// Text of each box shown since a test last cleared the list; the responder records it and answers
// OK instead of waiting for a user.
std::vector<std::string> g_boxes;

// Control text is read on the message thread, where the dialog window lives;
// call_on_message_thread is expected to block until the lambda has run, so t is filled before it
// is returned.
std::string widget_text(DialogRecord& d, int id) {
    std::string t;
    plat::call_on_message_thread([&] { t = plat::ctl_text(handle_of(d), id); });
    return t;
}

}  // namespace

// A modal dialog whose INIT callback clicks a radio and then button 1; every callback must run on
// the thread that called DLGMODAL, not on the message thread.
TEST(ProgramThread, ModalDialogCallbacksRunOnTheProgramThread) {
    // Statics, because the callbacks are captureless lambdas and can reach no local state.
    static uint32_t program = 0;
    static std::vector<uint32_t> threads;
    static std::atomic<bool> frame_answered{false};
    // Taken before the dialog opens so that each recorded callback thread can be compared with it.
    program = plat::current_thread_id();
    threads.clear();
    // The program draws into a window of its own; the callbacks' drawing
    // goes there too.
    constexpr int32_t kUnit = 40;
    ASSERT_GE(unit_open_window(kUnit, "Program"), 0);
    constexpr int32_t kRed = 0x0000FF;
    // The pixel starts at 0, so red there afterwards can only come from the 1002 callback's
    // drawing.
    gfx_set_pixel_rgb(3, 3, 0);
    DialogRecord d{};
    ASSERT_TRUE(dlg_init(102, d));
    int32_t id = 102, aula = 1002;
    // The clicks are posted rather than made here: they are handled by the window on the message
    // thread, which then runs the 1002 callback and closes the dialog through button 1, so
    // DLGMODAL returns 1.
    dlg_set_callback(d, id, [](DialogRecord& dlg, const int32_t&, const int32_t& reason) {
        threads.push_back(plat::current_thread_id());
        if (reason != INDEX_INIT) return;
        // A pointer is captured because the posted lambda runs later; d outlives the modal loop,
        // so it is still valid when the clicks arrive.
        DialogRecord* r = &dlg;
        plat::post_to_message_thread([r] {
            plat::dlg_test_click(handle_of(*r), 1002);
            plat::dlg_test_click(handle_of(*r), 1);
        });
    });
    // Draws red, then waits up to 10 s (1000 waits of 10 ms) for a flag that only the message
    // thread can set, so the wait ends early only if that thread keeps running while this callback
    // blocks the program thread.
    dlg_set_callback(d, aula, [](DialogRecord&, const int32_t&, const int32_t&) {
        threads.push_back(plat::current_thread_id());
        gfx_set_pixel_rgb(3, 3, kRed);
        // A long callback: the message thread goes on handling events.
        plat::post_to_message_thread([] { frame_answered = true; });
        for (int waited = 0; !frame_answered && waited < 10000; waited += 10) plat::sleep_ms(10);
    });
    // Blocks until the dialog has closed; 1 is the value expected after the click on button 1.
    EXPECT_EQ(DLGMODAL(d), 1);
    EXPECT_TRUE(frame_answered);
    // INIT, the click on 1002, DESTROY.
    EXPECT_EQ(threads, (std::vector<uint32_t>{program, program, program}));
    int32_t v = 0;
    // The click left radio 1002 checked, and a checked logical reads -1.
    EXPECT_TRUE(dlg_get_logical(d, aula, v));
    EXPECT_EQ(v, -1);
    // The callback's drawing reached the program's own window.
    EXPECT_EQ(gfx_get_pixel_rgb(3, 3), kRed);
    // After choose_window(1024) the same pixel is read elsewhere and must not be red, so the red
    // was drawn only into the program's window.
    rv::choose_window(1024);
    EXPECT_NE(gfx_get_pixel_rgb(3, 3), kRed);
    unit_close(kUnit, 0);
    dlg_uninit(d);
}

// A modeless dialog stays open while the program thread writes and reads it, and each value must
// reach the live control.
TEST(ProgramThread, ModelessDialogIsReadAndWrittenAcrossThreads) {
    DialogRecord d{};
    ASSERT_TRUE(dlg_init(313, d));
    ASSERT_TRUE(DLGMODELESS(d));
    // DLGMODELESS leaves the window handle in d.window; DLGEXIT resets it to 0.
    ASSERT_NE(d.window, 0);
    int32_t edit = 101;
    ASSERT_TRUE(dlg_set_text(d, edit, "from the program", 16));
    // Pushed at once: no callback of this dialog is running.
    EXPECT_EQ(widget_text(d, 101), "from the program");
    // The caret goes to 16, the end of the 16-character text, so the typed x is appended.
    int32_t end = 16, position = INDEX_POSITION;
    ASSERT_TRUE(dlg_set_int(d, edit, end, &position));
    // Typing is simulated on the message thread; dlg_get_text must then see the changed text of
    // the open control.
    plat::call_on_message_thread([&] { plat::dlg_test_type(handle_of(d), 101, "x"); });
    char buf[20];
    int32_t len = 20;
    ASSERT_TRUE(dlg_get_text(d, edit, buf, len));
    // The text comes back padded with blanks to the full 20 characters, with no terminator.
    EXPECT_EQ(std::string(buf, 20), "from the programx   ");
    DLGEXIT(d);
    EXPECT_EQ(d.window, 0);
    dlg_uninit(d);
}

// Dialog 340 is opened with the component system both uninitialised and initialised; both open
// calls must fail, and each case has its own warning.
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
            // Cleared per case so that only the boxes from this case's two failed opens are
            // counted.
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
        // Exactly two boxes are expected for the two failed opens, each holding the case's
        // warning.
        ASSERT_EQ(g_boxes.size(), 2u);
        for (const std::string& box : g_boxes) EXPECT_NE(box.find(c.warning), std::string::npos) << box;
        dlg_uninit(d);
    }
}

namespace {

int settings() { return 1; }

// Runs as the runtime's main program; the test result goes to process_exit so it becomes the
// process exit code.
void run_tests() {
    ::testing::InitGoogleTest(&g_argc, g_argv);
    int result = RUN_ALL_TESTS();
    plat::process_exit(result);
}

}  // namespace

int main(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
    // Installed before the runtime starts so that every box it shows is recorded and answered at
    // once with OK.
    plat::set_box_responder([](const plat::BoxRequest& req) {
        std::lock_guard<std::mutex> l(g_boxes_lock);
        g_boxes.push_back(req.text);
        return static_cast<int>(plat::kIdOk);
    });
    ProgramHooks hooks;
    hooks.initial_settings = settings;
    hooks.main_program = run_tests;
    // runtime_start takes over the process and later calls run_tests as the main program.
    return runtime_start(argc, argv, hooks);
}
