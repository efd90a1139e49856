// Starts the runtime and runs the in-runtime tests on its program thread.
#include <cstdio>

#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

namespace rvtest {

BoxLog& box_log() {
    static BoxLog* log = new BoxLog;
    return *log;
}

namespace {

int g_argc;
char** g_argv;

int settings() {
    menu_append(1, 4, "&File", cb_none);
    menu_append(1, 4, "E&xit", cb_exit);
    return 1;
}

// Every test starts from the same windows, whatever ran before it: window
// 1024 is the program thread's current window and the active child window.
class Baseline : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        rv::choose_window(1024);
        window_focus(0);
        settle();
    }
};

void run_tests() {
    ::testing::InitGoogleTest(&g_argc, g_argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Baseline);
    // Window 1024 is configured, and so shown and active, so that menu
    // items chosen by the tests reach it.
    WindowConfig config{};
    window_get_config(config);
    int result = RUN_ALL_TESTS();
    // A run in which no test was executed proves nothing: it fails.
    if (!GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test ran\n");
        result = 1;
    }
    rv::plat::process_exit(result);
}

}  // namespace
}  // namespace rvtest

int main(int argc, char** argv) {
    rvtest::g_argc = argc;
    rvtest::g_argv = argv;
    rv::plat::set_box_responder([](const rv::plat::BoxRequest& req) {
        auto& log = rvtest::box_log();
        if (log.modal) {
            // Like a shown box: the message thread keeps handling events.
            log.showing = true;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!log.released && std::chrono::steady_clock::now() < until) {
                rv::plat::process_events();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            log.showing = false;
        }
        std::lock_guard<std::mutex> l(log.lock);
        log.boxes.push_back(req);
        return log.answer;
    });
    ProgramHooks hooks;
    hooks.initial_settings = rvtest::settings;
    hooks.main_program = rvtest::run_tests;
    int status = runtime_start(argc, argv, hooks);
    // The tests end the process themselves; getting here means the runtime
    // did not start (no display, for example) and no test ran.
    std::fprintf(stderr, "the runtime did not start (status %d): no test ran\n", status);
    return status != 0 ? status : 1;
}
