! The C interface of the runtime as Fortran sees it: the records with their
! C layout and one interface per rv_ function. Programs use the module
! `ravendel`, which converts Fortran's own arguments for these.
module ravendel_c_api
  use, intrinsic :: iso_c_binding
  implicit none
  public

  ! A window size as the runtime keeps it.
  type, bind(C) :: c_size_record
    integer(c_int16_t) :: type, x, y, h, w
  end type

  ! The packed window configuration. The runtime's 32-bit cell field sits at
  ! an offset of 10 bytes; here it is two 16-bit halves, low half first, so
  ! that the C layout has no gap.
  type, bind(C) :: c_window_config
    integer(c_int16_t) :: surface_width, surface_height, text_columns, text_rows, colour_count
    integer(c_int16_t) :: font_cell_low, font_cell_high
    character(kind=c_char) :: title(80)
    integer(c_int16_t) :: bits_per_pixel, reserved1, mode
    character(kind=c_char) :: reserved2(8)
    character(kind=c_char) :: font_name(32)
    integer(c_int32_t) :: font_cell_ext, font_flags
  end type

  type, bind(C) :: c_font_info
    integer(c_int32_t) :: type, ascent, pixel_width, pixel_height, average_width
    character(kind=c_char) :: file_name(81)
    character(kind=c_char) :: face_name(32)
    integer(c_int8_t) :: italic, emphasized, underline
  end type

  ! A position as gfx_move_to gives it.
  type, bind(C) :: position_xy
    integer(c_int16_t) :: x, y
  end type

  ! A point in window (real-valued) coordinates.
  type, bind(C) :: point_w
    real(c_double) :: x, y
  end type

  ! A dialog: declared by the program, filled by dlg_init.
  type, bind(C) :: dialog_record
    integer(c_int32_t) :: dialog_id = 0
    integer(c_intptr_t) :: window = 0
    integer(c_int32_t) :: return_value = 0
    integer(c_int32_t) :: changed = 0
    integer(c_int32_t) :: pushing = 0
    integer(c_int32_t) :: combo_text_from_edit = 0
    type(c_funptr) :: dialog_callback = c_null_funptr
    integer(c_int32_t) :: control_count = 0
    type(c_ptr) :: table = c_null_ptr
    integer(c_int32_t) :: table_size = 0
  end type

  ! The predefined menu commands' markers.
  interface
    subroutine c_cb_exit(checked) bind(C, name="rv_cb_exit")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_select_text(checked) bind(C, name="rv_cb_select_text")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_select_graphics(checked) bind(C, name="rv_cb_select_graphics")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_select_all(checked) bind(C, name="rv_cb_select_all")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_copy(checked) bind(C, name="rv_cb_copy")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_size_to_fit(checked) bind(C, name="rv_cb_size_to_fit")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_full_screen(checked) bind(C, name="rv_cb_full_screen")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_pause(checked) bind(C, name="rv_cb_pause")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_cascade(checked) bind(C, name="rv_cb_cascade")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_tile(checked) bind(C, name="rv_cb_tile")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_arrange(checked) bind(C, name="rv_cb_arrange")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_status_bar(checked) bind(C, name="rv_cb_status_bar")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_help_contents(checked) bind(C, name="rv_cb_help_contents")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_help_using(checked) bind(C, name="rv_cb_help_using")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_about(checked) bind(C, name="rv_cb_about")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_print(checked) bind(C, name="rv_cb_print")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_save(checked) bind(C, name="rv_cb_save")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_paste(checked) bind(C, name="rv_cb_paste")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_clear_paste(checked) bind(C, name="rv_cb_clear_paste")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_input(checked) bind(C, name="rv_cb_input")
      import
      integer(c_int32_t) :: checked
    end subroutine
    subroutine c_cb_none(checked) bind(C, name="rv_cb_none")
      import
      integer(c_int32_t) :: checked
    end subroutine
  end interface

  interface
    function c_run(initial_settings, main_program) bind(C, name="rv_run") result(r)
      import
      type(c_funptr), value :: initial_settings
      type(c_funptr), value :: main_program
      integer(c_int32_t) :: r
    end function
    function c_connect_standard_streams() bind(C, name="rv_connect_standard_streams") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_exit_set_mode(mode) bind(C, name="rv_exit_set_mode") result(r)
      import
      integer(c_int32_t), value :: mode
      integer(c_int32_t) :: r
    end function
    function c_exit_get_mode() bind(C, name="rv_exit_get_mode") result(r)
      import
      integer(c_int32_t) :: r
    end function
    subroutine c_sleep_ms(ms) bind(C, name="rv_sleep_ms")
      import
      integer(c_int32_t) :: ms
    end subroutine
    subroutine c_exit_program(code) bind(C, name="rv_exit_program")
      import
      integer(c_int32_t), optional :: code
    end subroutine
    subroutine c_program_state_set(state) bind(C, name="rv_program_state_set")
      import
      integer(c_int32_t), value :: state
    end subroutine
    function c_program_state_get() bind(C, name="rv_program_state_get") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_program_end(code) bind(C, name="rv_program_end") result(r)
      import
      integer(c_int32_t), value :: code
      integer(c_int32_t) :: r
    end function
    function c_menu_append(menu, flags, text, callback) bind(C, name="rv_menu_append") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: flags
      character(kind=c_char), intent(in) :: text(*)
      type(c_funptr), value :: callback
      integer(c_int32_t) :: r
    end function
    function c_menu_insert(menu, item, flags, text, callback) bind(C, name="rv_menu_insert") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: item
      integer(c_int32_t), value :: flags
      character(kind=c_char), intent(in) :: text(*)
      type(c_funptr), value :: callback
      integer(c_int32_t) :: r
    end function
    function c_menu_delete(menu, item) bind(C, name="rv_menu_delete") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: item
      integer(c_int32_t) :: r
    end function
    function c_menu_set_flags(menu, item, flags) bind(C, name="rv_menu_set_flags") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: item
      integer(c_int32_t), value :: flags
      integer(c_int32_t) :: r
    end function
    function c_menu_set_text(menu, item, text) bind(C, name="rv_menu_set_text") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: item
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t) :: r
    end function
    function c_menu_set_callback(menu, item, callback) bind(C, name="rv_menu_set_callback") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t), value :: item
      type(c_funptr), value :: callback
      integer(c_int32_t) :: r
    end function
    function c_menu_set_window_list(menu) bind(C, name="rv_menu_set_window_list") result(r)
      import
      integer(c_int32_t), value :: menu
      integer(c_int32_t) :: r
    end function
    function c_menu_click(what) bind(C, name="rv_menu_click") result(r)
      import
      type(c_funptr), value :: what
      integer(c_int32_t) :: r
    end function
    function c_menu_click_code(what) bind(C, name="rv_menu_click_code") result(r)
      import
      integer(c_int32_t), value :: what
      integer(c_int32_t) :: r
    end function
    function c_window_get_handle(unit) bind(C, name="rv_window_get_handle") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_intptr_t) :: r
    end function
    function c_unit_to_window(unit) bind(C, name="rv_unit_to_window") result(r)
      import
      integer(c_int32_t), value :: unit
      integer(c_int32_t) :: r
    end function
    function c_window_to_unit(window_number) bind(C, name="rv_window_to_unit") result(r)
      import
      integer(c_int32_t), value :: window_number
      integer(c_int32_t) :: r
    end function
    function c_window_focus(unit) bind(C, name="rv_window_focus") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_int32_t) :: r
    end function
    function c_window_get_active_unit(unit) bind(C, name="rv_window_get_active_unit") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_int32_t) :: r
    end function
    function c_window_get_size(unit, what, record) bind(C, name="rv_window_get_size") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_int32_t) :: what
      type(c_size_record) :: record
      integer(c_int32_t) :: r
    end function
    function c_window_set_size(unit, record) bind(C, name="rv_window_set_size") result(r)
      import
      integer(c_int32_t) :: unit
      type(c_size_record) :: record
      integer(c_int32_t) :: r
    end function
    function c_window_get_config(record) bind(C, name="rv_window_get_config") result(r)
      import
      type(c_window_config) :: record
      integer(c_int32_t) :: r
    end function
    function c_window_set_config(record) bind(C, name="rv_window_set_config") result(r)
      import
      type(c_window_config) :: record
      integer(c_int32_t) :: r
    end function
    function c_window_close(window_number, keep) bind(C, name="rv_window_close") result(r)
      import
      integer(c_int32_t), value :: window_number
      integer(c_int32_t), value :: keep
      integer(c_int32_t) :: r
    end function
    function c_window_get_style(handle) bind(C, name="rv_window_get_style") result(r)
      import
      integer(c_intptr_t), value :: handle
      integer(c_int32_t) :: r
    end function
    function c_window_set_style(handle, style) bind(C, name="rv_window_set_style") result(r)
      import
      integer(c_intptr_t), value :: handle
      integer(c_int32_t), value :: style
      integer(c_int32_t) :: r
    end function
    function c_unit_open_window(unit, title, size) bind(C, name="rv_unit_open_window") result(r)
      import
      integer(c_int32_t), value :: unit
      character(kind=c_char), intent(in), optional :: title(*)
      type(c_size_record), optional :: size
      integer(c_int32_t) :: r
    end function
    function c_unit_close(unit, keep) bind(C, name="rv_unit_close") result(r)
      import
      integer(c_int32_t), value :: unit
      integer(c_int32_t), value :: keep
      integer(c_int32_t) :: r
    end function
    function c_window_write_record(text, length, window) bind(C, name="rv_window_write_record") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length
      integer(c_int32_t), value :: window
      integer(c_int32_t) :: r
    end function
    function c_window_read_line(buffer, length, window) bind(C, name="rv_window_read_line") result(r)
      import
      character(kind=c_char) :: buffer(*)
      integer(c_int32_t), value :: length
      integer(c_int32_t), value :: window
      integer(c_int32_t) :: r
    end function
    function c_read_line(window, buffer, length) bind(C, name="rv_read_line") result(r)
      import
      integer(c_int32_t), value :: window
      character(kind=c_char) :: buffer(*)
      integer(c_int32_t), value :: length
      integer(c_int32_t) :: r
    end function
    function c_window_read_key() bind(C, name="rv_window_read_key") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_mouse_register(unit, events, callback) bind(C, name="rv_mouse_register") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_int32_t) :: events
      type(c_funptr), value :: callback
      integer(c_int32_t) :: r
    end function
    function c_mouse_unregister(unit, events) bind(C, name="rv_mouse_unregister") result(r)
      import
      integer(c_int32_t) :: unit
      integer(c_int32_t) :: events
      integer(c_int32_t) :: r
    end function
    function c_mouse_wait(events, key_state, x, y) bind(C, name="rv_mouse_wait") result(r)
      import
      integer(c_int32_t) :: events
      integer(c_int32_t) :: key_state
      integer(c_int32_t) :: x
      integer(c_int32_t) :: y
      integer(c_int32_t) :: r
    end function
    function c_mouse_set_double_click_time(ms) bind(C, name="rv_mouse_set_double_click_time") result(r)
      import
      integer(c_int32_t) :: ms
      integer(c_int32_t) :: r
    end function
    function c_message_box(text, caption, flags) bind(C, name="rv_message_box") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      character(kind=c_char), intent(in) :: caption(*)
      integer(c_int32_t), value :: flags
      integer(c_int32_t) :: r
    end function
    function c_about_set_text(text) bind(C, name="rv_about_set_text") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t) :: r
    end function
    subroutine c_about_show() bind(C, name="rv_about_show")
      import
    end subroutine
    subroutine c_runtime_warning(code, module, line) bind(C, name="rv_runtime_warning")
      import
      integer(c_int32_t), value :: code
      character(kind=c_char), intent(in) :: module(*)
      integer(c_int32_t), value :: line
    end subroutine
    subroutine c_runtime_error(code, module, line) bind(C, name="rv_runtime_error")
      import
      integer(c_int32_t), value :: code
      character(kind=c_char), intent(in) :: module(*)
      integer(c_int32_t), value :: line
    end subroutine
    subroutine c_runtime_fatal(code, module, line) bind(C, name="rv_runtime_fatal")
      import
      integer(c_int32_t), value :: code
      character(kind=c_char), intent(in) :: module(*)
      integer(c_int32_t), value :: line
    end subroutine
    function c_runtime_add_cleanup(fn) bind(C, name="rv_runtime_add_cleanup") result(r)
      import
      type(c_funptr), value :: fn
      integer(c_int32_t) :: r
    end function
    function c_shell_open(owner, verb, file, params, directory, show) bind(C, name="rv_shell_open") result(r)
      import
      integer(c_intptr_t), value :: owner
      character(kind=c_char), intent(in) :: verb(*)
      character(kind=c_char), intent(in) :: file(*)
      character(kind=c_char), intent(in) :: params(*)
      character(kind=c_char), intent(in) :: directory(*)
      integer(c_int32_t), value :: show
      integer(c_int32_t) :: r
    end function
    function c_command_line_start(command_line, show) bind(C, name="rv_command_line_start") result(r)
      import
      character(kind=c_char), intent(in) :: command_line(*)
      integer(c_int32_t), value :: show
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_color_rgb(rgb) bind(C, name="rv_gfx_set_color_rgb") result(r)
      import
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_color_rgb() bind(C, name="rv_gfx_get_color_rgb") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_bk_color_rgb(rgb) bind(C, name="rv_gfx_set_bk_color_rgb") result(r)
      import
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_bk_color_rgb() bind(C, name="rv_gfx_get_bk_color_rgb") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_text_color_rgb(rgb) bind(C, name="rv_gfx_set_text_color_rgb") result(r)
      import
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_text_color_rgb() bind(C, name="rv_gfx_get_text_color_rgb") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_color(index) bind(C, name="rv_gfx_set_color") result(r)
      import
      integer(c_int16_t), value :: index
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_color() bind(C, name="rv_gfx_get_color") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_bk_color(index) bind(C, name="rv_gfx_set_bk_color") result(r)
      import
      integer(c_int32_t), value :: index
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_bk_color() bind(C, name="rv_gfx_get_bk_color") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_text_color(index) bind(C, name="rv_gfx_set_text_color") result(r)
      import
      integer(c_int16_t), value :: index
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_text_color() bind(C, name="rv_gfx_get_text_color") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_palette_remap_all(rgb_values) bind(C, name="rv_palette_remap_all") result(r)
      import
      integer(c_int32_t) :: rgb_values(*)
      integer(c_int32_t) :: r
    end function
    function c_palette_remap_all_count(rgb_values, count) bind(C, name="rv_palette_remap_all_count") result(r)
      import
      integer(c_int32_t) :: rgb_values(*)
      integer(c_int32_t), value :: count
      integer(c_int32_t) :: r
    end function
    function c_palette_remap_all_vga(vga_values) bind(C, name="rv_palette_remap_all_vga") result(r)
      import
      integer(c_int32_t) :: vga_values(*)
      integer(c_int32_t) :: r
    end function
    function c_palette_remap_all_vga_count(vga_values, count) bind(C, &
        name="rv_palette_remap_all_vga_count") result(r)
      import
      integer(c_int32_t) :: vga_values(*)
      integer(c_int32_t), value :: count
      integer(c_int32_t) :: r
    end function
    function c_palette_remap(index, rgb) bind(C, name="rv_palette_remap") result(r)
      import
      integer(c_int32_t), value :: index
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_palette_remap_vga(index, vga) bind(C, name="rv_palette_remap_vga") result(r)
      import
      integer(c_int32_t), value :: index
      integer(c_int32_t), value :: vga
      integer(c_int32_t) :: r
    end function
    function c_gfx_move_to(x, y, out) bind(C, name="rv_gfx_move_to") result(r)
      import
      integer(c_int16_t) :: x
      integer(c_int16_t) :: y
      type(position_xy) :: out
      integer(c_int32_t) :: r
    end function
    function c_gfx_move_to_packed(x, y) bind(C, name="rv_gfx_move_to_packed") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_move_to_w(x, y) bind(C, name="rv_gfx_move_to_w") result(r)
      import
      real(c_double), value :: x
      real(c_double), value :: y
      type(point_w) :: r
    end function
    function c_gfx_get_position() bind(C, name="rv_gfx_get_position") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_position_out(out) bind(C, name="rv_gfx_get_position_out") result(r)
      import
      integer(c_int32_t) :: out
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_position_w() bind(C, name="rv_gfx_get_position_w") result(r)
      import
      type(point_w) :: r
    end function
    function c_gfx_set_viewport_origin(x, y) bind(C, name="rv_gfx_set_viewport_origin") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_clip_rect(x1, y1, x2, y2) bind(C, name="rv_gfx_set_clip_rect") result(r)
      import
      integer(c_int16_t), value :: x1
      integer(c_int16_t), value :: y1
      integer(c_int16_t), value :: x2
      integer(c_int16_t), value :: y2
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_viewport(x1, y1, x2, y2) bind(C, name="rv_gfx_set_viewport") result(r)
      import
      integer(c_int16_t), value :: x1
      integer(c_int16_t), value :: y1
      integer(c_int16_t), value :: x2
      integer(c_int16_t), value :: y2
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_window(y_up, x1, y1, x2, y2) bind(C, name="rv_gfx_set_window") result(r)
      import
      integer(c_int32_t), value :: y_up
      real(c_double), value :: x1
      real(c_double), value :: y1
      real(c_double), value :: x2
      real(c_double), value :: y2
      integer(c_int32_t) :: r
    end function
    function c_gfx_viewport_to_physical(x, y) bind(C, name="rv_gfx_viewport_to_physical") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_physical_to_viewport(x, y) bind(C, name="rv_gfx_physical_to_viewport") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_window_to_viewport(x, y) bind(C, name="rv_gfx_window_to_viewport") result(r)
      import
      real(c_double), value :: x
      real(c_double), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_viewport_to_window(x, y) bind(C, name="rv_gfx_viewport_to_window") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      type(point_w) :: r
    end function
    function c_clear_screen(mode) bind(C, name="rv_clear_screen") result(r)
      import
      integer(c_int32_t), value :: mode
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_display_mode(mode) bind(C, name="rv_gfx_set_display_mode") result(r)
      import
      integer(c_int16_t), value :: mode
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_result() bind(C, name="rv_gfx_get_result") result(r)
      import
      integer(c_int16_t) :: r
    end function
    function c_gfx_rectangle(control, x1, y1, x2, y2) bind(C, name="rv_gfx_rectangle") result(r)
      import
      integer(c_int16_t), value :: control
      integer(c_int16_t), value :: x1
      integer(c_int16_t), value :: y1
      integer(c_int16_t), value :: x2
      integer(c_int16_t), value :: y2
      integer(c_int16_t) :: r
    end function
    function c_gfx_rectangle_w(control, corner1, corner2) bind(C, name="rv_gfx_rectangle_w") result(r)
      import
      integer(c_int16_t), value :: control
      type(point_w) :: corner1
      type(point_w) :: corner2
      integer(c_int16_t) :: r
    end function
    function c_gfx_set_pixel_rgb(x, y, rgb) bind(C, name="rv_gfx_set_pixel_rgb") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_gfx_set_pixel_rgb_w(x, y, rgb) bind(C, name="rv_gfx_set_pixel_rgb_w") result(r)
      import
      real(c_double), value :: x
      real(c_double), value :: y
      integer(c_int32_t), value :: rgb
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_pixel_rgb(x, y) bind(C, name="rv_gfx_get_pixel_rgb") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_gfx_get_pixel_rgb_w(x, y) bind(C, name="rv_gfx_get_pixel_rgb_w") result(r)
      import
      real(c_double), value :: x
      real(c_double), value :: y
      integer(c_int32_t) :: r
    end function
    subroutine c_gfx_set_pixels_rgb(n, x, y, rgb) bind(C, name="rv_gfx_set_pixels_rgb")
      import
      integer(c_int32_t), value :: n
      integer(c_int16_t) :: x(*)
      integer(c_int16_t) :: y(*)
      integer(c_int32_t) :: rgb(*)
    end subroutine
    subroutine c_gfx_get_pixels_rgb(n, x, y, rgb) bind(C, name="rv_gfx_get_pixels_rgb")
      import
      integer(c_int32_t), value :: n
      integer(c_int16_t) :: x(*)
      integer(c_int16_t) :: y(*)
      integer(c_int32_t) :: rgb(*)
    end subroutine
    function c_image_load(name, length, x, y) bind(C, name="rv_image_load") result(r)
      import
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int32_t), value :: length
      integer(c_int32_t), value :: x
      integer(c_int32_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_image_load_w(name, length, x, y) bind(C, name="rv_image_load_w") result(r)
      import
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int32_t), value :: length
      real(c_double), value :: x
      real(c_double), value :: y
      integer(c_int32_t) :: r
    end function
    function c_image_save(name, length, x1, y1, x2, y2) bind(C, name="rv_image_save") result(r)
      import
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int32_t), value :: length
      integer(c_int32_t), value :: x1
      integer(c_int32_t), value :: y1
      integer(c_int32_t), value :: x2
      integer(c_int32_t), value :: y2
      integer(c_int32_t) :: r
    end function
    function c_image_save_w(name, length, corner1, corner2) bind(C, name="rv_image_save_w") result(r)
      import
      character(kind=c_char), intent(in) :: name(*)
      integer(c_int32_t), value :: length
      type(point_w) :: corner1
      type(point_w) :: corner2
      integer(c_int32_t) :: r
    end function
    function c_image_size(x1, y1, x2, y2) bind(C, name="rv_image_size") result(r)
      import
      integer(c_int16_t), value :: x1
      integer(c_int16_t), value :: y1
      integer(c_int16_t), value :: x2
      integer(c_int16_t), value :: y2
      integer(c_int32_t) :: r
    end function
    function c_image_size_w(corner1, corner2) bind(C, name="rv_image_size_w") result(r)
      import
      type(point_w) :: corner1
      type(point_w) :: corner2
      integer(c_int32_t) :: r
    end function
    function c_image_record_size(bits_per_pixel, width, height) bind(C, name="rv_image_record_size") result(r)
      import
      integer(c_int32_t), value :: bits_per_pixel
      integer(c_int32_t), value :: width
      integer(c_int32_t), value :: height
      integer(c_int64_t) :: r
    end function
    function c_image_get(x1, y1, x2, y2, out) bind(C, name="rv_image_get") result(r)
      import
      integer(c_int16_t), value :: x1
      integer(c_int16_t), value :: y1
      integer(c_int16_t), value :: x2
      integer(c_int16_t), value :: y2
      type(c_ptr), value :: out
      integer(c_int16_t) :: r
    end function
    function c_image_get_w(corner1, corner2, out) bind(C, name="rv_image_get_w") result(r)
      import
      type(point_w) :: corner1
      type(point_w) :: corner2
      type(c_ptr), value :: out
      integer(c_int16_t) :: r
    end function
    function c_image_put(x, y, image, action) bind(C, name="rv_image_put") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      type(c_ptr), value :: image
      integer(c_int16_t), value :: action
      integer(c_int16_t) :: r
    end function
    function c_image_put_w(x, y, image, action) bind(C, name="rv_image_put_w") result(r)
      import
      real(c_double), value :: x
      real(c_double), value :: y
      type(c_ptr), value :: image
      integer(c_int16_t), value :: action
      integer(c_int16_t) :: r
    end function
    subroutine c_save_window_as_bitmap() bind(C, name="rv_save_window_as_bitmap")
      import
    end subroutine
    function c_fonts_initialize() bind(C, name="rv_fonts_initialize") result(r)
      import
      integer(c_int16_t) :: r
    end function
    function c_fonts_initialize_from(text, length) bind(C, name="rv_fonts_initialize_from") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length
      integer(c_int16_t) :: r
    end function
    function c_font_set(options, length) bind(C, name="rv_font_set") result(r)
      import
      character(kind=c_char), intent(in) :: options(*)
      integer(c_int32_t), value :: length
      integer(c_int16_t) :: r
    end function
    function c_font_select_index(index, width, height) bind(C, name="rv_font_select_index") result(r)
      import
      integer(c_int32_t), value :: index
      integer(c_int32_t), value :: width
      integer(c_int32_t), value :: height
      integer(c_int16_t) :: r
    end function
    subroutine c_text_out(text, length) bind(C, name="rv_text_out")
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length
    end subroutine
    function c_text_width(text, length) bind(C, name="rv_text_width") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length
      integer(c_int16_t) :: r
    end function
    function c_font_get_info(out) bind(C, name="rv_font_get_info") result(r)
      import
      type(c_font_info) :: out
      integer(c_int16_t) :: r
    end function
    function c_font_get_info_padded(out) bind(C, name="rv_font_get_info_padded") result(r)
      import
      type(c_font_info) :: out
      integer(c_int16_t) :: r
    end function
    function c_fonts_release() bind(C, name="rv_fonts_release") result(r)
      import
      integer(c_int16_t) :: r
    end function
    function c_text_set_angle(angle) bind(C, name="rv_text_set_angle") result(r)
      import
      integer(c_int32_t), value :: angle
      integer(c_int32_t) :: r
    end function
    function c_text_get_angle() bind(C, name="rv_text_get_angle") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_text_set_direction(x, y) bind(C, name="rv_text_set_direction") result(r)
      import
      integer(c_int16_t), value :: x
      integer(c_int16_t), value :: y
      integer(c_int32_t) :: r
    end function
    function c_text_get_direction(x, y) bind(C, name="rv_text_get_direction") result(r)
      import
      integer(c_int16_t) :: x
      integer(c_int16_t) :: y
      integer(c_int32_t) :: r
    end function
    function c_text_write(text) bind(C, name="rv_text_write") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int16_t) :: r
    end function
    function c_text_write_count(text, length) bind(C, name="rv_text_write_count") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length
      integer(c_int16_t) :: r
    end function
    function c_text_write_raw(text, length) bind(C, name="rv_text_write_raw") result(r)
      import
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int16_t), value :: length
      integer(c_int16_t) :: r
    end function
    function c_text_set_position(row, column) bind(C, name="rv_text_set_position") result(r)
      import
      integer(c_int16_t), value :: row
      integer(c_int16_t), value :: column
      integer(c_int32_t) :: r
    end function
    function c_text_get_position() bind(C, name="rv_text_get_position") result(r)
      import
      integer(c_int32_t) :: r
    end function
    function c_text_set_window(top, left, bottom, right) bind(C, name="rv_text_set_window") result(r)
      import
      integer(c_int16_t), value :: top
      integer(c_int16_t), value :: left
      integer(c_int16_t), value :: bottom
      integer(c_int16_t), value :: right
      integer(c_int16_t) :: r
    end function
    subroutine c_text_get_window(top, left, bottom, right) bind(C, name="rv_text_get_window")
      import
      integer(c_int16_t) :: top
      integer(c_int16_t) :: left
      integer(c_int16_t) :: bottom
      integer(c_int16_t) :: right
    end subroutine
    function c_text_set_wrap(mode) bind(C, name="rv_text_set_wrap") result(r)
      import
      integer(c_int16_t), value :: mode
      integer(c_int16_t) :: r
    end function
    function c_text_set_cursor_visible(mode) bind(C, name="rv_text_set_cursor_visible") result(r)
      import
      integer(c_int16_t), value :: mode
      integer(c_int16_t) :: r
    end function
    function c_text_set_cursor_shape(shape) bind(C, name="rv_text_set_cursor_shape") result(r)
      import
      integer(c_int16_t), value :: shape
      integer(c_int16_t) :: r
    end function
    function c_text_get_cursor_shape() bind(C, name="rv_text_get_cursor_shape") result(r)
      import
      integer(c_int16_t) :: r
    end function
    subroutine c_text_scroll(n) bind(C, name="rv_text_scroll")
      import
      integer(c_int16_t), value :: n
    end subroutine
    function c_dlg_init(id, dlg) bind(C, name="rv_dlg_init") result(r)
      import
      integer(c_int32_t) :: id
      type(dialog_record) :: dlg
      integer(c_int32_t) :: r
    end function
    function c_dlg_init_with_module(id, module, dlg) bind(C, name="rv_dlg_init_with_module") result(r)
      import
      integer(c_int32_t) :: id
      integer(c_intptr_t) :: module
      type(dialog_record) :: dlg
      integer(c_int32_t) :: r
    end function
    function c_dlg_uninit(dlg) bind(C, name="rv_dlg_uninit") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: r
    end function
    function c_DLGMODAL(dlg) bind(C, name="rv_DLGMODAL") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: r
    end function
    function c_dlg_modal_with_parent(dlg, owner) bind(C, name="rv_dlg_modal_with_parent") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_intptr_t) :: owner
      integer(c_int32_t) :: r
    end function
    function c_DLGMODELESS(dlg, show_command, owner) bind(C, name="rv_DLGMODELESS") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t), optional :: show_command
      integer(c_intptr_t), optional :: owner
      integer(c_int32_t) :: r
    end function
    subroutine c_DLGEXIT(dlg) bind(C, name="rv_DLGEXIT")
      import
      type(dialog_record) :: dlg
    end subroutine
    subroutine c_dlg_set_return(dlg, value) bind(C, name="rv_dlg_set_return")
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: value
    end subroutine
    subroutine c_dlg_set_title(dlg, text, length) bind(C, name="rv_dlg_set_title")
      import
      type(dialog_record) :: dlg
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t) :: length
    end subroutine
    function c_dlg_set_int(dlg, id, value, index) bind(C, name="rv_dlg_set_int") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_int32_t) :: value
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_get_int(dlg, id, value, index) bind(C, name="rv_dlg_get_int") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_int32_t) :: value
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_set_logical(dlg, id, value, index) bind(C, name="rv_dlg_set_logical") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_int32_t) :: value
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_get_logical(dlg, id, value, index) bind(C, name="rv_dlg_get_logical") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_int32_t) :: value
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_set_text(dlg, id, text, length, index) bind(C, name="rv_dlg_set_text") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t) :: length
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_get_text(dlg, id, text, length, index) bind(C, name="rv_dlg_get_text") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      character(kind=c_char) :: text(*)
      integer(c_int32_t) :: length
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_set_callback(dlg, id, routine, index) bind(C, name="rv_dlg_set_callback") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      type(c_funptr), value :: routine
      integer(c_int32_t), optional :: index
      integer(c_int32_t) :: r
    end function
    function c_dlg_send_ctrl_message(dlg, id, message, p1, p2) bind(C, &
        name="rv_dlg_send_ctrl_message") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_int32_t) :: message
      integer(c_intptr_t) :: p1
      integer(c_intptr_t) :: p2
      integer(c_int32_t) :: r
    end function
    function c_dlg_is_dialog_message(message) bind(C, name="rv_dlg_is_dialog_message") result(r)
      import
      type(c_ptr), value :: message
      integer(c_int32_t) :: r
    end function
    function c_dlg_is_dialog_message_for(message, dlg) bind(C, name="rv_dlg_is_dialog_message_for") result(r)
      import
      type(c_ptr), value :: message
      type(dialog_record) :: dlg
      integer(c_int32_t) :: r
    end function
    function c_DLGSETCTRLEVENTHANDLER(dlg, id, routine, dispatch_id, event_id) bind(C, &
        name="rv_DLGSETCTRLEVENTHANDLER") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      type(c_ptr), value :: routine
      integer(c_int32_t) :: dispatch_id
      integer(c_int32_t), optional :: event_id
      integer(c_int32_t) :: r
    end function
    function c_dlg_control_window(dlg, id) bind(C, name="rv_dlg_control_window") result(r)
      import
      type(dialog_record) :: dlg
      integer(c_int32_t) :: id
      integer(c_intptr_t) :: r
    end function
    function c_help_file_name() bind(C, name="rv_help_file_name") result(r)
      import
      type(c_ptr) :: r
    end function
    function c_strlen(s) bind(C, name="strlen") result(r)
      import
      type(c_ptr), value :: s
      integer(c_size_t) :: r
    end function
    subroutine c_exit(status) bind(C, name="exit")
      import
      integer(c_int), value :: status
    end subroutine
  end interface
end module ravendel_c_api
