// Child windows over their whole life: opening with and without a size
// request, closing, what closing gives back, and threads that share a window.
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/graphics/graphics.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

long resident_kb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int used_slots() {
    int n = 0;
    for (int w = kFirstWindow; w < kFirstWindow + kWindowSlots; ++w)
        if (rv::window_by_number(w)) ++n;
    return n;
}

// Replacement windows that no unit took over and that never showed, as
// earlier tests (in any order) may leave them.
void drop_spare_windows() {
    for (int w = kFirstWindow + 1; w < kFirstWindow + kWindowSlots; ++w) {
        rv::WindowRef ws = rv::window_ref(w);
        if (ws && ws->replacement && !ws->configured) on_ui([&] { rv::destroy_child_window(*ws); });
    }
    settle();
}

// Every test starts and ends on window 1024 with no other window open.
class WindowLife : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(rv::choose_window(1024), 1024);
        drop_spare_windows();
        slots_before = used_slots();
    }
    void TearDown() override {
        rv::choose_window(1024);
        drop_spare_windows();
    }
    int slots_before = 0;
};

// One cycle of a program that opens a window, draws into it and closes it.
void open_draw_close(int32_t unit, bool close_while_current) {
    int n = unit_open_window(unit, "Cycle");
    ASSERT_GE(n, kFirstWindow);
    WindowConfig c = sized(200, 200);
    ASSERT_EQ(window_set_config(c), 1);
    gfx_set_color(4);
    gfx_rectangle(3, 10, 10, 150, 150);
    if (!close_while_current) {
        ASSERT_EQ(rv::choose_window(1024), 1024);
    }
    ASSERT_EQ(unit_close(unit, 0), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The checkers hold freed memory back and slow every cycle down: the cycles
// still run (and what they free is checked), the resident size is not measured.
constexpr int kCycles = 300;
constexpr bool kMeasureResidentSize = false;
#else
constexpr int kCycles = 3000;
constexpr bool kMeasureResidentSize = true;
#endif

TEST_F(WindowLife, ClosedWindowsAreFreed) {
    for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(open_draw_close(50, false));
    settle();
    long before = resident_kb();
    for (int i = 0; i < kCycles; ++i) {
        ASSERT_NO_FATAL_FAILURE(open_draw_close(50, false));
        // The toolkit lets go of closed widgets when the message thread is idle.
        if (i % 100 == 0) settle();
    }
    settle();
    long grown = resident_kb() - before;
    if (kMeasureResidentSize) {
        EXPECT_LT(grown, 5 * 1024) << "resident size grew by " << grown << " KB over " << kCycles << " cycles";
    }
    EXPECT_EQ(used_slots(), slots_before);
}

TEST_F(WindowLife, ClosingTheCurrentWindowDoesNotUseUpSlots) {
    for (int i = 0; i < 3 * kWindowSlots; ++i) ASSERT_NO_FATAL_FAILURE(open_draw_close(51, true)) << "cycle " << i;
    // The replacement chosen at the last close is the one window left over.
    EXPECT_LE(used_slots(), slots_before + 1);
    int spare = rv::thread_record().current_window;
    ASSERT_NE(spare, -1);
    // Once shown, a replacement is a window like any other and keeps its slot.
    WindowConfig c = sized(200, 200);
    ASSERT_EQ(window_set_config(c), 1);
    int n = unit_open_window(52, "Next");
    EXPECT_NE(n, spare);
    EXPECT_NE(rv::window_by_number(spare), nullptr);
    unit_close(52, 0);
    window_close(spare, 0);
}

TEST_F(WindowLife, UnusedReplacementBecomesTheNextUnitsWindow) {
    int n = unit_open_window(53, "First");
    ASSERT_GE(n, kFirstWindow);
    ASSERT_EQ(unit_close(53, 0), 0);
    int spare = rv::thread_record().current_window;
    ASSERT_NE(spare, -1);
    int m = unit_open_window(54, "Second");
    EXPECT_EQ(m, spare);
    EXPECT_EQ(window_to_unit(m), 0);  // the last chosen window
    EXPECT_EQ(unit_to_window(54), m);
    std::string caption;
    on_ui([&] { caption = rv::plat::child_caption(rv::window_by_number(m)->handle); });
    EXPECT_EQ(caption, "Second");
    WindowConfig got{};
    ASSERT_EQ(window_get_config(got), 1);
    EXPECT_STREQ(got.title, "Second");
    ASSERT_EQ(rv::choose_window(1024), 1024);
    unit_close(54, 0);
}

TEST_F(WindowLife, ClosedWindowsGiveMinusOne) {
    int n = unit_open_window(55, "Kept");
    ASSERT_GE(n, kFirstWindow);
    ASSERT_EQ(rv::choose_window(1024), 1024);
    ASSERT_EQ(window_close(n, 1), 0);
    EXPECT_EQ(window_close(n, 1), -1);
    EXPECT_EQ(window_close(n, 0), -1);
    std::string caption;
    on_ui([&] { caption = rv::plat::child_caption(rv::window_by_number(n)->handle); });
    EXPECT_EQ(caption, "Kept-Closed");
    on_ui([&] { rv::destroy_child_window(*rv::window_by_number(n)); });
    EXPECT_EQ(window_close(n, 0), -1);
}

TEST_F(WindowLife, OpeningRefusesTheFrameAndMinusOne) {
    for (int32_t unit : {kFrameUnit, -1}) {
        EXPECT_EQ(unit_open_window(unit, "No"), -1) << unit;
        EXPECT_EQ(used_slots(), slots_before) << unit;
    }
    EXPECT_EQ(rv::thread_record().current_window, 1024);
}

TEST_F(WindowLife, OpeningWithASizeRequest) {
    SizeRecord frame{4, 0, 0, 480, 640};
    ASSERT_EQ(window_set_size(kFrameUnit, frame), 0);
    struct Case {
        int16_t type;
        rv::plat::ShowState state;
    } shown[] = {{1, rv::plat::ShowState::Minimised}, {2, rv::plat::ShowState::Maximised}};
    for (const Case& k : shown) {
        SizeRecord request{k.type, 0, 0, 0, 0};
        int n = unit_open_window(56, "Sized", &request);
        ASSERT_GE(n, kFirstWindow) << k.type;
        WindowConfig c = sized(2000, 2000);
        ASSERT_EQ(window_set_config(c), 1);
        settle();
        rv::plat::ShowState state{};
        on_ui([&] { state = rv::plat::child_state(rv::window_by_number(n)->handle); });
        EXPECT_EQ(state, k.state) << k.type;
        ASSERT_EQ(rv::choose_window(1024), 1024);
        unit_close(56, 0);
    }
    // An explicit rectangle in text cells of the default cell.
    SizeRecord request{4, 2, 3, 10, 30};
    int n = unit_open_window(57, "Placed", &request);
    ASSERT_GE(n, kFirstWindow);
    WindowConfig c = sized(2000, 2000);
    ASSERT_EQ(window_set_config(c), 1);
    settle();
    SizeRecord got{};
    ASSERT_EQ(window_get_size(57, 4, got), 0);
    EXPECT_EQ(got.type, 4);
    EXPECT_EQ(got.x, 2);
    EXPECT_EQ(got.y, 3);
    EXPECT_EQ(got.h, 10);
    EXPECT_EQ(got.w, 30);
    ASSERT_EQ(rv::choose_window(1024), 1024);
    unit_close(57, 0);

    // Other types open nothing and leave result 8.
    for (int16_t type : {0, 3, 5, -1}) {
        SizeRecord bad{type, 0, 0, 10, 10};
        EXPECT_EQ(unit_open_window(58, "Bad", &bad), -1) << type;
        EXPECT_EQ(rv::graphics_result_value(), 8) << type;
        EXPECT_EQ(unit_to_window(58), -1) << type;
    }
    EXPECT_EQ(used_slots(), slots_before);
}

TEST_F(WindowLife, ChildSizesMustBePositive) {
    int n = unit_open_window(59, "Cells");
    ASSERT_GE(n, kFirstWindow);
    WindowConfig c = sized(800, 600);
    ASSERT_EQ(window_set_config(c), 1);
    SizeRecord fine{4, 0, 0, 10, 20};
    ASSERT_EQ(window_set_size(59, fine), 0);
    for (auto [h, w] : {std::pair<int16_t, int16_t>{0, 20}, {10, 0}, {-1, 20}, {10, -5}, {-32768, -32768}}) {
        SizeRecord bad{4, 0, 0, h, w};
        EXPECT_EQ(window_set_size(59, bad), -1) << h << " x " << w;
    }
    SizeRecord got{};
    ASSERT_EQ(window_get_size(59, 4, got), 0);
    EXPECT_EQ(got.h, 10);
    EXPECT_EQ(got.w, 20);
    ASSERT_EQ(rv::choose_window(1024), 1024);
    unit_close(59, 0);
}

// One thread sets the title and mode while another reads them: every read
// sees one whole value.
TEST_F(WindowLife, TitleAndModeReadWhileAnotherThreadSetsThem) {
    int n = unit_open_window(60, "Shared");
    ASSERT_GE(n, kFirstWindow);
    WindowConfig first = sized(200, 200);
    ASSERT_EQ(window_set_config(first), 1);
    const std::string a(60, 'a'), b(70, 'b');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        ASSERT_EQ(rv::choose_window(n), n);
        for (int i = 0; i < 400; ++i) {
            WindowConfig c = sized(200, 200);
            std::strcpy(c.title, (i % 2 ? a : b).c_str());
            c.mode = i % 2 ? 128 : 0;
            window_set_config(c);
        }
        done = true;
    });
    int torn = 0, reads = 0;
    while (!done) {
        WindowConfig got{};
        ASSERT_EQ(window_get_config(got), 1);
        std::string title(got.title, strnlen(got.title, sizeof got.title));
        if (title != a && title != b && title != "Shared") ++torn;
        if (got.mode != 0 && got.mode != 128) ++torn;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    ASSERT_EQ(rv::choose_window(1024), 1024);
    unit_close(60, 0);
}

}  // namespace
