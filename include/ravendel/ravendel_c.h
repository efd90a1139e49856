/* The runtime's operations for programs written in C (C11).
 *
 * Every operation of the C++ interface is here as rv_ + its name. Where the
 * C++ operation takes a reference the C function takes a pointer; records
 * are plain structs with the layout the C++ records have. Texts are
 * single-byte Windows-1252 strings. Overloaded C++ operations have one C
 * name per form (the second form's name says what it adds).
 *
 * A program's entry:
 *
 *   static int initial_settings(void) { rv_menu_append(1, RV_MENU_ENABLED, "&File", rv_cb_none); return 1; }
 *   static void principal(void) { ... }
 *   int main(void) { return rv_run(initial_settings, principal); }
 */
#ifndef RAVENDEL_C_H
#define RAVENDEL_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define RV_C_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#define RV_C_NORETURN [[noreturn]]
#else
#define RV_C_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#define RV_C_NORETURN _Noreturn
#endif

/* ------------------------------------------------------------------------
 * Records */

#pragma pack(push, 1)

/* Window size: for the frame in pixels, for a child window in text cells.
 * Height comes before width. */
typedef struct rv_size_record {
    int16_t type; /* 1 minimised, 2 maximised, 3 restored (set only), 4 explicit */
    int16_t x;
    int16_t y;
    int16_t h;
    int16_t w;
} rv_size_record;

/* Window configuration; -1 in a field means "choose for me". */
typedef struct rv_window_config {
    int16_t surface_width;
    int16_t surface_height;
    int16_t text_columns;
    int16_t text_rows;
    int16_t colour_count;
    int32_t font_cell; /* cell width << 16 | cell height; -1 default; -2 extended fields */
    char title[80];
    int16_t bits_per_pixel;
    int16_t reserved1;
    int16_t mode; /* 128: follow output */
    char reserved2[8];
    char font_name[32];
    int32_t font_cell_ext;
    int32_t font_flags;
} rv_window_config;

/* What rv_font_get_info fills. */
typedef struct rv_font_info {
    int32_t type; /* 1 scalable, 0 raster */
    int32_t ascent;
    int32_t pixel_width; /* 0 for a proportional font */
    int32_t pixel_height;
    int32_t average_width;
    char file_name[81];
    char face_name[32];
    uint8_t italic;
    uint8_t emphasized;
    uint8_t underline;
} rv_font_info;

#pragma pack(pop)

/* A position returned by rv_gfx_move_to. */
typedef struct rv_position_xy {
    int16_t x;
    int16_t y;
} rv_position_xy;

/* A point in window (real-valued) coordinates. */
typedef struct rv_point_w {
    double x;
    double y;
} rv_point_w;

struct rv_dialog_record;

/* A control callback: the record, the control id and the reason. */
typedef void (*rv_dlg_callback)(struct rv_dialog_record* dlg, const int32_t* control_id, const int32_t* reason);

/* A character value of a control: 256 bytes, blank padded, not terminated. */
typedef struct rv_dlg_chars {
    char c[256];
} rv_dlg_chars;

/* One control row of a dialog record. Value arrays are numbered from 1 by
 * the operations; element k lives at index k - 1. */
typedef struct rv_control_entry {
    int32_t kind;
    intptr_t id;
    int32_t pending;
    int32_t duplicate;
    int32_t int_count;
    int32_t* ints;
    int32_t logical_count;
    int32_t* logicals;
    int32_t char_count;
    rv_dlg_chars* chars;
    int32_t callback_count;
    rv_dlg_callback* callbacks;
    char* text;
} rv_control_entry;

/* A dialog: declared by the program, filled by rv_dlg_init. */
typedef struct rv_dialog_record {
    int32_t dialog_id;
    intptr_t window;
    int32_t return_value;
    int32_t changed;
    int32_t pushing;
    int32_t combo_text_from_edit;
    rv_dlg_callback dialog_callback;
    int32_t control_count;
    rv_control_entry* table;
    int32_t table_size;
} rv_dialog_record;

RV_C_STATIC_ASSERT(sizeof(rv_size_record) == 10, "size record layout");
RV_C_STATIC_ASSERT(sizeof(rv_window_config) == 148, "window configuration layout");
RV_C_STATIC_ASSERT(offsetof(rv_window_config, title) == 14, "window configuration layout");
RV_C_STATIC_ASSERT(offsetof(rv_window_config, font_name) == 108, "window configuration layout");
RV_C_STATIC_ASSERT(sizeof(rv_font_info) == 136, "font information layout");
RV_C_STATIC_ASSERT(sizeof(rv_position_xy) == 4, "position layout");
RV_C_STATIC_ASSERT(sizeof(rv_point_w) == 16, "point layout");
RV_C_STATIC_ASSERT(sizeof(rv_dlg_chars) == 256, "dialog text value layout");

/* ------------------------------------------------------------------------
 * Constants */

/* The frame's unit; child window numbers. */
#define RV_FRAME_UNIT ((int32_t)INT32_MIN)
#define RV_FIRST_WINDOW 1024
#define RV_WINDOW_SLOTS 40

/* Menu item flags. */
#define RV_MENU_GRAYED 1
#define RV_MENU_DISABLED 2
#define RV_MENU_ENABLED 4
#define RV_MENU_SEPARATOR 8
#define RV_MENU_CHECKED 16
#define RV_MENU_UNCHECKED 32

/* Mouse event bits and key state bits. */
#define RV_MOUSE_LEFT_DOWN 1
#define RV_MOUSE_LEFT_UP 2
#define RV_MOUSE_LEFT_DOUBLE_CLICK 4
#define RV_MOUSE_RIGHT_DOWN 8
#define RV_MOUSE_RIGHT_UP 16
#define RV_MOUSE_RIGHT_DOUBLE_CLICK 32
#define RV_MOUSE_MOVE 64
#define RV_MOUSE_KEY_LEFT 0x01
#define RV_MOUSE_KEY_RIGHT 0x02
#define RV_MOUSE_KEY_SHIFT 0x04
#define RV_MOUSE_KEY_CONTROL 0x08
#define RV_MOUSE_KEY_MIDDLE 0x10

/* Window style bits. */
#define RV_WS_MAXIMIZE_BOX 0x00010000
#define RV_WS_MINIMIZE_BOX 0x00020000
#define RV_WS_THICK_FRAME 0x00040000
#define RV_WS_SYS_MENU 0x00080000
#define RV_WS_BORDER 0x00800000
#define RV_WS_CAPTION 0x00C00000

/* Desktop results. */
#define RV_SHELL_OPEN_STARTED 42
#define RV_SHELL_OPEN_FAILED 0
#define RV_SHELL_OPEN_NOT_FOUND 2
#define RV_SHELL_OPEN_NO_APP 31
#define RV_COMMAND_STARTED 33
#define RV_COMMAND_FAILED 0
#define RV_COMMAND_NO_PROGRAM 2

/* Control kinds of a dialog record. */
enum {
    RV_CTL_DIALOG = 0,
    RV_CTL_STATIC_TEXT = 1,
    RV_CTL_GROUP_BOX = 2,
    RV_CTL_PUSH_BUTTON = 3,
    RV_CTL_CHECK_BOX = 4,
    RV_CTL_RADIO_BUTTON = 5,
    RV_CTL_EDIT = 6,
    RV_CTL_SCROLL_BAR = 7,
    RV_CTL_LIST_BOX = 8,
    RV_CTL_COMBO_BOX = 9,
    RV_CTL_DROP_DOWN_LIST = 10,
    RV_CTL_SPIN = 11,
    RV_CTL_SLIDER = 12,
    RV_CTL_PROGRESS_BAR = 13,
    RV_CTL_TAB = 14,
    RV_CTL_ACTIVEX = 15
};

/* Dialog index codes: value selectors and callback reasons. */
enum {
    RV_INDEX_INIT = 0,
    RV_INDEX_DEFAULT = -1,
    RV_INDEX_TITLE = -2,
    RV_INDEX_ENABLED = -3,
    RV_INDEX_CLICKED = -4,
    RV_INDEX_STATE = -5,
    RV_INDEX_CHANGED = -6,
    RV_INDEX_UPDATE = -7,
    RV_INDEX_RANGE_MAX = -8,
    RV_INDEX_POSITION = -9,
    RV_INDEX_SEL_CHANGE = -10,
    RV_INDEX_BIG_STEP = -11,
    RV_INDEX_SMALL_STEP = -12,
    RV_INDEX_ITEM_COUNT = -13,
    RV_INDEX_DBLCLICK = -14,
    RV_INDEX_DESTROY = -15,
    RV_INDEX_RANGE_MIN = -16,
    RV_INDEX_TICK_FREQ = -17,
    RV_INDEX_GOT_FOCUS = -18,
    RV_INDEX_LOST_FOCUS = -19,
    RV_INDEX_SEL_CHANGING = -20,
    RV_INDEX_ADD_ITEM = -21,
    RV_INDEX_TEXT_LENGTH = -22,
    RV_INDEX_OBJECT = -23,
    RV_INDEX_SIZE = -24
};

/* Dialog error codes. */
enum {
    RV_DLG_ERR_NO_COMPONENT_SYSTEM = 50001,
    RV_DLG_ERR_NO_CONTAINER = 50002,
    RV_DLG_ERR_EXIT = 50003,
    RV_DLG_ERR_CREATE = 50004,
    RV_DLG_ERR_EVENT_HANDLER = 50005,
    RV_DLG_ERR_DISPLAY = 50006,
    RV_DLG_ERR_INVALID_STYLE = 50007,
    RV_DLG_ERR_CONTROL = 50008
};

/* ------------------------------------------------------------------------
 * Program entry and program state */

/* Creates the frame, runs `initial_settings` on the message thread (it
 * builds the menu bar and returns nonzero on success) and `main_program` on
 * the program thread, and returns the exit status when the frame closes. */
int rv_run(int (*initial_settings)(void), void (*main_program)(void));

/* Connects the process's standard input and output to the default window:
 * what is written shows there, a read waits for a line typed there.
 * Standard error stays the process's. Nonzero on success. Call it from the
 * main program (the program thread). */
int rv_connect_standard_streams(void);

int rv_exit_set_mode(int mode);
int rv_exit_get_mode(void);
void rv_sleep_ms(const int32_t* ms);
/* Ends the program (code null: status 0); does not return. */
RV_C_NORETURN void rv_exit_program(const int32_t* code);
void rv_program_state_set(int state);
int rv_program_state_get(void);
int rv_program_end(int code);

/* ------------------------------------------------------------------------
 * Menus */

typedef void (*rv_menu_callback)(int32_t* checked);

/* Predefined commands: markers compared by identity only, never called. */
void rv_cb_exit(int32_t* checked);
void rv_cb_select_text(int32_t* checked);
void rv_cb_select_graphics(int32_t* checked);
void rv_cb_select_all(int32_t* checked);
void rv_cb_copy(int32_t* checked);
void rv_cb_size_to_fit(int32_t* checked);
void rv_cb_full_screen(int32_t* checked);
void rv_cb_pause(int32_t* checked);
void rv_cb_cascade(int32_t* checked);
void rv_cb_tile(int32_t* checked);
void rv_cb_arrange(int32_t* checked);
void rv_cb_status_bar(int32_t* checked);
void rv_cb_help_contents(int32_t* checked);
void rv_cb_help_using(int32_t* checked);
void rv_cb_about(int32_t* checked);
void rv_cb_print(int32_t* checked);
void rv_cb_save(int32_t* checked);
void rv_cb_paste(int32_t* checked);
void rv_cb_clear_paste(int32_t* checked);
void rv_cb_input(int32_t* checked);
void rv_cb_none(int32_t* checked);

int rv_menu_append(int32_t menu, int32_t flags, const char* text, rv_menu_callback callback);
int rv_menu_insert(int32_t menu, int32_t item, int32_t flags, const char* text, rv_menu_callback callback);
int rv_menu_delete(int32_t menu, int32_t item);
int rv_menu_set_flags(int32_t menu, int32_t item, int32_t flags);
int rv_menu_set_text(int32_t menu, int32_t item, const char* text);
int rv_menu_set_callback(int32_t menu, int32_t item, rv_menu_callback callback);
int rv_menu_set_window_list(int32_t menu);
/* A predefined command by its marker. */
int rv_menu_click(rv_menu_callback what);
/* 1 status bar, 2 tile, 3 cascade, 4 arrange icons. */
int rv_menu_click_code(int32_t what);

/* ------------------------------------------------------------------------
 * Windows */

intptr_t rv_window_get_handle(const int32_t* unit);
int rv_unit_to_window(int32_t unit);
int rv_window_to_unit(int32_t window_number);
int rv_window_focus(const int32_t* unit);
int rv_window_get_active_unit(int32_t* unit);
int rv_window_get_size(const int32_t* unit, const int32_t* what, rv_size_record* record);
int rv_window_set_size(const int32_t* unit, const rv_size_record* record);
int rv_window_get_config(rv_window_config* record);
int rv_window_set_config(rv_window_config* record);
int rv_window_close(int32_t window_number, int32_t keep);
int32_t rv_window_get_style(intptr_t handle);
int32_t rv_window_set_style(intptr_t handle, int32_t style);
/* `title` and `size` may be null. */
int rv_unit_open_window(int32_t unit, const char* title, const rv_size_record* size);
int rv_unit_close(int32_t unit, int32_t keep);

/* Windows as terminals. */
int rv_window_write_record(const char* text, int32_t length, int32_t window);
int rv_window_read_line(char* buffer, int32_t length, int32_t window);
int rv_read_line(int32_t window, char* buffer, int32_t length);
int rv_window_read_key(void);

/* ------------------------------------------------------------------------
 * Mouse */

typedef void (*rv_mouse_event_callback)(int32_t* unit, int32_t* event, int32_t* key_state, int32_t* x, int32_t* y);

int rv_mouse_register(const int32_t* unit, const int32_t* events, rv_mouse_event_callback callback);
int rv_mouse_unregister(const int32_t* unit, const int32_t* events);
int rv_mouse_wait(const int32_t* events, int32_t* key_state, int32_t* x, int32_t* y);
int rv_mouse_set_double_click_time(const int32_t* ms);

/* ------------------------------------------------------------------------
 * Boxes, the About text, run-time reports, desktop */

int rv_message_box(const char* text, const char* caption, int32_t flags);
int rv_about_set_text(const char* text);
void rv_about_show(void);
void rv_runtime_warning(int code, const char* module, int line);
void rv_runtime_error(int code, const char* module, int line);
RV_C_NORETURN void rv_runtime_fatal(int code, const char* module, int line);
int rv_runtime_add_cleanup(void (*fn)(void));
const char* rv_help_file_name(void);

int32_t rv_shell_open(intptr_t owner, const char* verb, const char* file, const char* params, const char* directory,
                      int32_t show);
int32_t rv_command_line_start(const char* command_line, int32_t show);

/* ------------------------------------------------------------------------
 * Graphics: colours, palette, positions, coordinates, clipping, primitives */

int32_t rv_gfx_set_color_rgb(int32_t rgb);
int32_t rv_gfx_get_color_rgb(void);
int32_t rv_gfx_set_bk_color_rgb(int32_t rgb);
int32_t rv_gfx_get_bk_color_rgb(void);
int32_t rv_gfx_set_text_color_rgb(int32_t rgb);
int32_t rv_gfx_get_text_color_rgb(void);
int32_t rv_gfx_set_color(int16_t index);
int32_t rv_gfx_get_color(void);
int32_t rv_gfx_set_bk_color(int32_t index);
int32_t rv_gfx_get_bk_color(void);
int32_t rv_gfx_set_text_color(int16_t index);
int32_t rv_gfx_get_text_color(void);

int32_t rv_palette_remap_all(const int32_t* rgb_values);
int32_t rv_palette_remap_all_count(const int32_t* rgb_values, int32_t count);
int32_t rv_palette_remap_all_vga(const int32_t* vga_values);
int32_t rv_palette_remap_all_vga_count(const int32_t* vga_values, int32_t count);
int32_t rv_palette_remap(int32_t index, int32_t rgb);
int32_t rv_palette_remap_vga(int32_t index, int32_t vga);

int32_t rv_gfx_move_to(const int16_t* x, const int16_t* y, rv_position_xy* out);
/* The packed form: x in the low, y in the high 16 bits of the old position. */
int32_t rv_gfx_move_to_packed(int16_t x, int16_t y);
rv_point_w rv_gfx_move_to_w(double x, double y);
int32_t rv_gfx_get_position(void);
int32_t rv_gfx_get_position_out(int32_t* out);
rv_point_w rv_gfx_get_position_w(void);
int32_t rv_gfx_set_viewport_origin(int16_t x, int16_t y);
int32_t rv_gfx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t rv_gfx_set_viewport(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t rv_gfx_set_window(int32_t y_up, double x1, double y1, double x2, double y2);
int32_t rv_gfx_viewport_to_physical(int16_t x, int16_t y);
int32_t rv_gfx_physical_to_viewport(int16_t x, int16_t y);
int32_t rv_gfx_window_to_viewport(double x, double y);
rv_point_w rv_gfx_viewport_to_window(int16_t x, int16_t y);

int32_t rv_clear_screen(int32_t mode);
int32_t rv_gfx_set_display_mode(int16_t mode);
int16_t rv_gfx_get_result(void);

int16_t rv_gfx_rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int16_t rv_gfx_rectangle_w(int16_t control, const rv_point_w* corner1, const rv_point_w* corner2);
int32_t rv_gfx_set_pixel_rgb(int16_t x, int16_t y, int32_t rgb);
int32_t rv_gfx_set_pixel_rgb_w(double x, double y, int32_t rgb);
int32_t rv_gfx_get_pixel_rgb(int16_t x, int16_t y);
int32_t rv_gfx_get_pixel_rgb_w(double x, double y);
void rv_gfx_set_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, const int32_t* rgb);
void rv_gfx_get_pixels_rgb(int32_t n, const int16_t* x, const int16_t* y, int32_t* rgb);

/* ------------------------------------------------------------------------
 * Images */

int32_t rv_image_load(const char* name, int32_t length, int32_t x, int32_t y);
int32_t rv_image_load_w(const char* name, int32_t length, double x, double y);
int32_t rv_image_save(const char* name, int32_t length, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t rv_image_save_w(const char* name, int32_t length, const rv_point_w* corner1, const rv_point_w* corner2);
int32_t rv_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
int32_t rv_image_size_w(const rv_point_w* corner1, const rv_point_w* corner2);
int64_t rv_image_record_size(int32_t bits_per_pixel, int32_t width, int32_t height);
int16_t rv_image_get(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* out);
int16_t rv_image_get_w(const rv_point_w* corner1, const rv_point_w* corner2, void* out);
int16_t rv_image_put(int16_t x, int16_t y, const void* image, int16_t action);
int16_t rv_image_put_w(double x, double y, const void* image, int16_t action);
void rv_save_window_as_bitmap(void);

/* ------------------------------------------------------------------------
 * Fonts and graphic text */

int16_t rv_fonts_initialize(void);
int16_t rv_fonts_initialize_from(const char* text, int32_t length);
int16_t rv_font_set(const char* options, int32_t length);
int16_t rv_font_select_index(int32_t index, int32_t width, int32_t height);
void rv_text_out(const char* text, int32_t length);
int16_t rv_text_width(const char* text, int32_t length);
int16_t rv_font_get_info(rv_font_info* out);
int16_t rv_font_get_info_padded(rv_font_info* out);
int16_t rv_fonts_release(void);
int32_t rv_text_set_angle(int32_t angle);
int32_t rv_text_get_angle(void);
int32_t rv_text_set_direction(int16_t x, int16_t y);
int32_t rv_text_get_direction(int16_t* x, int16_t* y);

/* ------------------------------------------------------------------------
 * Text windows */

int16_t rv_text_write(const char* text);
int16_t rv_text_write_count(const char* text, int32_t length);
int16_t rv_text_write_raw(const char* text, int16_t length);
int32_t rv_text_set_position(int16_t row, int16_t column);
int32_t rv_text_get_position(void);
int16_t rv_text_set_window(int16_t top, int16_t left, int16_t bottom, int16_t right);
void rv_text_get_window(int16_t* top, int16_t* left, int16_t* bottom, int16_t* right);
int16_t rv_text_set_wrap(int16_t mode);
int16_t rv_text_set_cursor_visible(int16_t mode);
int16_t rv_text_set_cursor_shape(int16_t shape);
int16_t rv_text_get_cursor_shape(void);
void rv_text_scroll(int16_t n);

/* ------------------------------------------------------------------------
 * Dialogs. `index` null means RV_INDEX_DEFAULT. */

int32_t rv_dlg_init(const int32_t* id, rv_dialog_record* dlg);
int32_t rv_dlg_init_with_module(const int32_t* id, const intptr_t* module, rv_dialog_record* dlg);
int32_t rv_dlg_uninit(rv_dialog_record* dlg);
int32_t rv_DLGMODAL(rv_dialog_record* dlg);
int32_t rv_dlg_modal_with_parent(rv_dialog_record* dlg, const intptr_t* owner);
/* `show_command` and `owner` may be null. */
int32_t rv_DLGMODELESS(rv_dialog_record* dlg, const int32_t* show_command, const intptr_t* owner);
void rv_DLGEXIT(rv_dialog_record* dlg);
void rv_dlg_set_return(rv_dialog_record* dlg, const int32_t* value);
void rv_dlg_set_title(rv_dialog_record* dlg, const char* text, const int32_t* length);
int32_t rv_dlg_set_int(rv_dialog_record* dlg, const int32_t* id, const int32_t* value, const int32_t* index);
int32_t rv_dlg_get_int(rv_dialog_record* dlg, const int32_t* id, int32_t* value, const int32_t* index);
int32_t rv_dlg_set_logical(rv_dialog_record* dlg, const int32_t* id, const int32_t* value, const int32_t* index);
int32_t rv_dlg_get_logical(rv_dialog_record* dlg, const int32_t* id, int32_t* value, const int32_t* index);
int32_t rv_dlg_set_text(rv_dialog_record* dlg, const int32_t* id, const char* text, const int32_t* length,
                        const int32_t* index);
/* Fills text[0..length) and pads it with blanks. */
int32_t rv_dlg_get_text(rv_dialog_record* dlg, const int32_t* id, char* text, const int32_t* length,
                        const int32_t* index);
int32_t rv_dlg_set_callback(rv_dialog_record* dlg, const int32_t* id, rv_dlg_callback routine, const int32_t* index);
int32_t rv_dlg_send_ctrl_message(rv_dialog_record* dlg, const int32_t* id, const int32_t* message, const intptr_t* p1,
                                 const intptr_t* p2);
int32_t rv_dlg_is_dialog_message(const void* message);
int32_t rv_dlg_is_dialog_message_for(const void* message, rv_dialog_record* dlg);
int32_t rv_DLGSETCTRLEVENTHANDLER(rv_dialog_record* dlg, const int32_t* id, void* routine, const int32_t* dispatch_id,
                                  const int32_t* event_id);
intptr_t rv_dlg_control_window(rv_dialog_record* dlg, const int32_t* id);

#ifdef __cplusplus
}
#endif

#endif /* RAVENDEL_C_H */
