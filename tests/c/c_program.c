/* A C program that calls the runtime through the C header, one operation of
 * each area at least, and checks what comes back. It ends with status 0
 * only when every check held and the main program ran to its end. */
#include <stdio.h>
#include <string.h>

#include "ravendel/ravendel_c.h"

/* Form 300 must exist with three controls, including edit 1001 and tick box 1002; check_dialog
   uses 999 as an id that has no form. */
enum { kFormId = 300, kEditId = 1001, kTickId = 1002 };

/* Counts failed checks; main turns any nonzero count into exit status 1. */
static int g_failures;
/* Set only as the last step of principal, so it stays 0 if principal never runs or stops partway. */
static int g_finished;

/* Records the failure with its file and line and goes on, so one run reports every failed check,
   not just the first. */
#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_failures;                                                            \
        }                                                                            \
    } while (0)

static void own_routine(int32_t* checked) { (void)checked; }

/* Given to rv_run as its first routine; builds menu 1 with a plain item and the exit command, and
   menu 2 with a plain item and a checked item that runs own_routine. */
static int initial_settings(void) {
    CHECK(rv_menu_append(1, RV_MENU_ENABLED, "&File", rv_cb_none) == 1);
    CHECK(rv_menu_append(1, RV_MENU_ENABLED, "E&xit", rv_cb_exit) == 1);
    CHECK(rv_menu_append(2, RV_MENU_ENABLED, "&Own", rv_cb_none) == 1);
    CHECK(rv_menu_append(2, RV_MENU_ENABLED | RV_MENU_CHECKED, "&Routine", own_routine) == 1);
    return 1;
}

static void check_windows(void) {
    rv_window_config config;
    rv_window_config back;
    memset(&config, 0, sizeof config);
    config.surface_width = 200;
    config.surface_height = 120;
    config.text_columns = config.text_rows = config.colour_count = -1;
    config.font_cell = -1;
    strcpy(config.title, "C checks");
    /* A zero from the first call leads to one retry with the same record; its result is ignored,
       and the read-back below decides. */
    if (rv_window_set_config(&config) == 0) rv_window_set_config(&config);
    memset(&back, 0, sizeof back);
    CHECK(rv_window_get_config(&back) != 0);
    CHECK(back.surface_width == 200 && back.surface_height == 120);
    CHECK(strcmp(back.title, "C checks") == 0);
    /* Unit 0 must map to a window number in the window range and then back to 0. */
    CHECK(rv_unit_to_window(0) >= RV_FIRST_WINDOW);
    CHECK(rv_window_to_unit(rv_unit_to_window(0)) == 0);
}

static void check_graphics(void) {
    int16_t x = 30, y = 40;
    rv_position_xy old;
    rv_point_w at;
    rv_point_w c1 = {50.0, 50.0}, c2 = {60.0, 60.0};
    CHECK(rv_gfx_set_color_rgb(0x0000FF) >= 0);
    /* The pixel checks decide the outcome: (15,15) lies inside 10..20 and (25,25) lies outside. */
    CHECK(rv_gfx_rectangle(3, 10, 10, 20, 20) == 1 || rv_gfx_get_result() == 0);
    CHECK(rv_gfx_get_pixel_rgb(15, 15) == 0x0000FF);
    CHECK(rv_gfx_get_pixel_rgb(25, 25) != 0x0000FF);
    rv_gfx_set_color_rgb(0x00FF00);
    rv_gfx_rectangle_w(3, &c1, &c2);
    CHECK(rv_gfx_get_pixel_rgb(55, 55) == 0x00FF00);
    rv_gfx_move_to(&x, &y, &old);
    at = rv_gfx_get_position_w();
    CHECK(at.x == 30.0 && at.y == 40.0);
    /* Y goes in the high 16 bits and x in the low: 40<<16|30 = 2621470. */
    CHECK(rv_gfx_get_position() == (40 << 16 | 30));
    /* move_to_w returns the position before the move, which is 30,40 and not 5,6. */
    at = rv_gfx_move_to_w(5.0, 6.0);
    CHECK(at.x == 30.0 && at.y == 40.0);
}

static void check_text_and_fonts(void) {
    int16_t top, left, bottom, right;
    CHECK(rv_text_set_window(2, 3, 5, 20) >= 0);
    rv_text_get_window(&top, &left, &bottom, &right);
    CHECK(top == 2 && left == 3 && bottom == 5 && right == 20);
    rv_text_set_position(2, 4);
    /* The second argument of set_position comes back in the high 16 bits and the first in the low. */
    CHECK(rv_text_get_position() == (4 << 16 | 2));
    CHECK(rv_fonts_initialize() > 0);
    CHECK(rv_text_width("WWW", 3) > rv_text_width("W", 1));
}

static void check_terminal_mouse_boxes_desktop(void) {
    const int32_t too_long = 5000, fine = 300;
    CHECK(rv_window_write_record("from C", 6, rv_unit_to_window(0)) == 6);
    /* This window number is one past the last slot and must be refused with -1. */
    CHECK(rv_window_write_record("nowhere", 7, RV_FIRST_WINDOW + RV_WINDOW_SLOTS) == -1);
    /* 5000 is rejected with result 4, and 300 is accepted with 0. */
    CHECK(rv_mouse_set_double_click_time(&too_long) == 4);
    CHECK(rv_mouse_set_double_click_time(&fine) == 0);
    CHECK(rv_about_set_text("C checks\nAbout text") == 0);
    CHECK(rv_command_line_start("rv-no-such-program-here", 1) == RV_COMMAND_NO_PROGRAM);
    /* A fixed 54 bytes plus 4 bytes per pixel at 32 bits: 2 by 2 gives 54 + 16 = 70. */
    CHECK(rv_image_record_size(32, 2, 2) == 14 + 40 + 2 * 2 * 4);
    CHECK(rv_menu_set_text(2, 1, "&Routine again") == 1);
    CHECK(rv_menu_click(rv_cb_status_bar) == 0);
    CHECK(rv_menu_click(rv_cb_status_bar) == 0);
}

static void check_dialog(void) {
    rv_dialog_record dlg;
    const int32_t form = kFormId, edit = kEditId, tick = kTickId, missing = 999;
    const int32_t typed_length = 5, length = 12, truth = -1;
    int32_t value = 0;
    char text[12];
    /* An unknown id gives 0 and a known form gives -1; the set and get calls below also report
       success as -1. */
    CHECK(rv_dlg_init(&missing, &dlg) == 0);
    CHECK(rv_dlg_init(&form, &dlg) == -1);
    CHECK(dlg.dialog_id == kFormId && dlg.control_count == 3);
    CHECK(rv_dlg_set_text(&dlg, &edit, "typed", &typed_length, NULL) == -1);
    memset(text, 'x', sizeof text);
    CHECK(rv_dlg_get_text(&dlg, &edit, text, &length, NULL) == -1);
    /* The text fills all 12 bytes: the five typed characters, then spaces, with no terminating
       zero. */
    CHECK(memcmp(text, "typed       ", 12) == 0);
    CHECK(rv_dlg_set_logical(&dlg, &tick, &truth, NULL) == -1);
    CHECK(rv_dlg_get_logical(&dlg, &tick, &value, NULL) == -1);
    CHECK(value == -1);
    rv_dlg_uninit(&dlg);
}

static void principal(void) {
    CHECK(rv_program_state_get() == 0);
    CHECK(rv_exit_set_mode(9) == -1);
    CHECK(rv_exit_set_mode(2) == 0);
    CHECK(rv_exit_get_mode() == 2);
    check_windows();
    check_graphics();
    check_text_and_fonts();
    check_terminal_mouse_boxes_desktop();
    check_dialog();
    g_finished = 1;
}

/* A nonzero status from rv_run is passed through; otherwise the result is 1 if any check failed or
   principal did not finish, else 0. */
int main(void) {
    int status = rv_run(initial_settings, principal);
    if (!g_finished) fprintf(stderr, "the main program did not finish\n");
    if (g_failures) fprintf(stderr, "%d checks failed\n", g_failures);
    return status != 0 ? status : (g_failures || !g_finished) ? 1 : 0;
}
