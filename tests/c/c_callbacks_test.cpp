// C routines given to the runtime through the C interface: menu items run
// them on the message thread with the item's checked state, predefined
// markers become the runtime's commands, mouse and dialog routines get the
// runtime's arguments through pointers.
#include <atomic>

#include "ravendel/ravendel_c.h"
#include "runtime/window/menu_state.h"
#include "runtime/window/window_state.h"
#include "tests/window/runtime_fixture.h"

using namespace rvtest;

namespace {

std::atomic<int> g_routine{0};
std::atomic<int> g_checked{-1};
std::atomic<bool> g_on_message_thread{false};

extern "C" void first_routine(int32_t* checked) {
    g_routine = 1;
    g_checked = *checked;
    g_on_message_thread = rv::plat::on_message_thread();
}
extern "C" void second_routine(int32_t* checked) {
    g_routine = 2;
    g_checked = *checked;
}

void choose(int id) {
    on_ui([id] { rv::frame_events()->command(id); });
}

TEST(CMenu, EachRoutineRunsWithItsItemsCheckedState) {
    int m = new_menu("&C routines");
    ASSERT_EQ(rv_menu_append(m, RV_MENU_ENABLED | RV_MENU_CHECKED, "first checked", first_routine), 1);
    ASSERT_EQ(rv_menu_append(m, RV_MENU_ENABLED, "second", second_routine), 1);
    ASSERT_EQ(rv_menu_append(m, RV_MENU_ENABLED, "first again", first_routine), 1);
    struct Case {
        int index;
        int routine;
        int checked;
    } cases[] = {{0, 1, 1}, {1, 2, 0}, {2, 1, 0}};
    for (const Case& c : cases) {
        g_routine = 0;
        g_checked = -1;
        choose(popup_item(m, c.index).id);
        EXPECT_EQ(g_routine, c.routine) << "item " << c.index;
        EXPECT_EQ(g_checked, c.checked) << "item " << c.index;
    }
    EXPECT_TRUE(g_on_message_thread);
}

TEST(CMenu, MarkersBecomeTheRuntimesCommands) {
    int m = new_menu("&C markers");
    struct Case {
        rv_menu_callback marker;
        int id;
    } cases[] = {{rv_cb_exit, 1000}, {rv_cb_copy, 1004}, {rv_cb_pause, 1008}, {rv_cb_about, 1018}, {rv_cb_input, 1023}};
    int index = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(rv_menu_append(m, RV_MENU_ENABLED, "marker", c.marker), 1);
        EXPECT_EQ(popup_item(m, index).id, c.id) << "item " << index;
        ++index;
    }
    // A routine set on a marker's item replaces the command.
    ASSERT_EQ(rv_menu_set_callback(m, 1, first_routine), 1);
    g_routine = 0;
    choose(popup_item(m, 0).id);
    EXPECT_EQ(g_routine, 1);
}

std::atomic<int> g_mouse_unit{0}, g_mouse_event{0}, g_mouse_x{-1}, g_mouse_y{-1};

extern "C" void mouse_routine(int32_t* unit, int32_t* event, int32_t* key_state, int32_t* x, int32_t* y) {
    (void)key_state;
    g_mouse_unit = *unit;
    g_mouse_event = *event;
    g_mouse_x = *x;
    g_mouse_y = *y;
}

TEST(CMouse, RoutineGetsUnitEventAndPosition) {
    constexpr int32_t kUnit = 43;
    ASSERT_GE(unit_open_window(kUnit, "C mouse"), 0);
    WindowConfig c = sized(300, 200);
    ASSERT_EQ(window_set_config(c), 1);
    const int32_t unit = kUnit, events = RV_MOUSE_LEFT_DOWN;
    ASSERT_EQ(rv_mouse_register(&unit, &events, mouse_routine), 0);
    intptr_t handle = rv_window_get_handle(&unit);
    // With another window chosen last, the window reports its own unit.
    rv::choose_window(1024);
    int handled = 0;
    on_ui([&] { handled = mouse_dispatch(handle, RV_MOUSE_LEFT_DOWN, 0, 17 << 16 | 23); });
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(wait_until([] { return g_mouse_event.load() == RV_MOUSE_LEFT_DOWN; }));
    EXPECT_EQ(g_mouse_unit, kUnit);
    EXPECT_EQ(g_mouse_x, 23);
    EXPECT_EQ(g_mouse_y, 17);
    rv_mouse_unregister(&unit, &events);
    unit_close(kUnit, 0);
    rv::choose_window(1024);
    settle();
}

rv_dialog_record* g_dlg_seen = nullptr;
int g_dlg_id = 0, g_dlg_reason = 0;

extern "C" void dialog_routine(rv_dialog_record* dlg, const int32_t* id, const int32_t* reason) {
    g_dlg_seen = dlg;
    g_dlg_id = *id;
    g_dlg_reason = *reason;
}

// The runtime calls a dialog routine with its record: the C routine sees
// the same record, the control id and the reason.
TEST(CDialog, RoutineSeesTheRecordIdAndReason) {
    constexpr int32_t kDialogId = 77;
    ControlEntry own{};
    DialogRecord dlg{};
    dlg.dialog_id = kDialogId;
    dlg.control_count = 0;
    dlg.table = &own;
    dlg.table_size = 1;
    const int32_t id = kDialogId;
    ASSERT_NE(rv_dlg_set_callback(reinterpret_cast<rv_dialog_record*>(&dlg), &id, dialog_routine, nullptr), 0);
    ASSERT_NE(dlg.dialog_callback, nullptr);
    dlg.dialog_callback(dlg, id, INDEX_CLICKED);
    EXPECT_EQ(g_dlg_seen, reinterpret_cast<rv_dialog_record*>(&dlg));
    EXPECT_EQ(g_dlg_id, kDialogId);
    EXPECT_EQ(g_dlg_reason, INDEX_CLICKED);
}

}  // namespace
