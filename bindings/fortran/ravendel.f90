! The runtime for Fortran programs: the operations under their own names,
! with Fortran's arguments.
!
! - Integer arguments are default INTEGER. A value outside the range the
!   runtime takes (16 bits for coordinates, colour indices and modes) is
!   refused as the runtime refuses a bad argument: nothing is drawn, the
!   graphics result becomes -1 and the operation gives its failure value.
! - Texts are character(*). Where a name or an option is meant (menu texts,
!   file names, font options, titles) trailing blanks are removed; text_out,
!   text_write, text_width and window_write_record keep every character.
! - Logicals cross as the runtime's -1 (true) and 0 (false).
! - Callbacks are Fortran procedures: a menu routine is
!   `subroutine cb(checked)` with `integer :: checked`.
!
! Entry: `call run_program(settings, principal)` from the main program.
module ravendel
  use, intrinsic :: iso_c_binding
  use, intrinsic :: iso_fortran_env, only: output_unit, input_unit
  use ravendel_c_api, only: dialog_record, position_xy, point_w
  use ravendel_c_api
  implicit none
  private

  public :: dialog_record, position_xy, point_w
  public :: size_record, window_config, font_info
  public :: menu_callback, dialog_callback, mouse_callback, settings_function, principal_routine

  ! Constants.
  integer, parameter, public :: FRAME_UNIT = -huge(0) - 1
  integer, parameter, public :: FIRST_WINDOW = 1024, WINDOW_SLOTS = 40
  integer, parameter, public :: MENU_GRAYED = 1, MENU_DISABLED = 2, MENU_ENABLED = 4, MENU_SEPARATOR = 8, &
                                MENU_CHECKED = 16, MENU_UNCHECKED = 32
  integer, parameter, public :: MOUSE_LEFT_DOWN = 1, MOUSE_LEFT_UP = 2, MOUSE_LEFT_DOUBLE_CLICK = 4, &
                                MOUSE_RIGHT_DOWN = 8, MOUSE_RIGHT_UP = 16, MOUSE_RIGHT_DOUBLE_CLICK = 32, &
                                MOUSE_MOVE = 64
  integer, parameter, public :: INDEX_INIT = 0, INDEX_DEFAULT = -1, INDEX_TITLE = -2, INDEX_ENABLED = -3, &
                                INDEX_CLICKED = -4, INDEX_STATE = -5, INDEX_CHANGED = -6, INDEX_UPDATE = -7, &
                                INDEX_RANGE_MAX = -8, INDEX_POSITION = -9, INDEX_SEL_CHANGE = -10, &
                                INDEX_BIG_STEP = -11, INDEX_SMALL_STEP = -12, INDEX_ITEM_COUNT = -13, &
                                INDEX_DBLCLICK = -14, INDEX_DESTROY = -15, INDEX_RANGE_MIN = -16, &
                                INDEX_TICK_FREQ = -17, INDEX_GOT_FOCUS = -18, INDEX_LOST_FOCUS = -19, &
                                INDEX_SEL_CHANGING = -20, INDEX_ADD_ITEM = -21, INDEX_TEXT_LENGTH = -22, &
                                INDEX_OBJECT = -23, INDEX_SIZE = -24
  integer, parameter, public :: WS_MAXIMIZE_BOX = int(z'00010000'), WS_MINIMIZE_BOX = int(z'00020000'), &
                                WS_THICK_FRAME = int(z'00040000'), WS_SYS_MENU = int(z'00080000'), &
                                WS_BORDER = int(z'00800000'), WS_CAPTION = int(z'00C00000')
  integer, parameter, public :: COMMAND_STARTED = 33, COMMAND_NO_PROGRAM = 2, SHELL_OPEN_STARTED = 42

  ! A window size: for the frame in pixels, for a child window in text
  ! cells. Height comes before width.
  type :: size_record
    integer :: type = 4
    integer :: x = 0, y = 0, h = 0, w = 0
  end type

  ! A window configuration; -1 in a field means "choose for me".
  type :: window_config
    integer :: surface_width = -1, surface_height = -1, text_columns = -1, text_rows = -1
    integer :: colour_count = -1
    integer :: font_cell = -1
    character(len=80) :: title = ' '
    integer :: bits_per_pixel = -1
    integer :: mode = 0
    character(len=32) :: font_name = ' '
    integer :: font_cell_ext = 0, font_flags = 0
  end type

  ! What font_get_info fills.
  type :: font_info
    integer :: type = 0, ascent = 0, pixel_width = 0, pixel_height = 0, average_width = 0
    character(len=81) :: file_name = ' '
    character(len=32) :: face_name = ' '
    integer :: italic = 0, emphasized = 0, underline = 0
  end type

  abstract interface
    subroutine menu_callback(checked)
      integer :: checked
    end subroutine
    subroutine dialog_callback(dlg, control_id, reason)
      import :: dialog_record
      type(dialog_record) :: dlg
      integer :: control_id, reason
    end subroutine
    subroutine mouse_callback(unit, event, key_state, x, y)
      integer :: unit, event, key_state, x, y
    end subroutine
    integer function settings_function()
    end function
    subroutine principal_routine()
    end subroutine
  end interface

  ! Entry and program state.
  public :: run_program, connect_standard_streams
  public :: exit_set_mode, exit_get_mode, sleep_ms, exit_program, program_state_set, program_state_get, program_end
  ! Menus.
  public :: cb_exit, cb_select_text, cb_select_graphics, cb_select_all, cb_copy, cb_size_to_fit, cb_full_screen, &
            cb_pause, cb_cascade, cb_tile, cb_arrange, cb_status_bar, cb_help_contents, cb_help_using, cb_about, &
            cb_print, cb_save, cb_paste, cb_clear_paste, cb_input, cb_none
  public :: menu_append, menu_insert, menu_delete, menu_set_flags, menu_set_text, menu_set_callback, &
            menu_set_window_list, menu_click
  ! Windows, terminals, mouse.
  public :: window_get_handle, unit_to_window, window_to_unit, window_focus, window_get_active_unit, &
            window_get_size, window_set_size, window_get_config, window_set_config, window_close, &
            window_get_style, window_set_style, unit_open_window, unit_close
  public :: window_write_record, window_read_line, read_line, window_read_key
  public :: mouse_register, mouse_unregister, mouse_wait, mouse_set_double_click_time
  ! Boxes, reports, desktop.
  public :: message_box, about_set_text, about_show, runtime_warning, runtime_error, runtime_fatal, help_file_name
  public :: shell_open, command_line_start
  ! Graphics.
  public :: gfx_set_color_rgb, gfx_get_color_rgb, gfx_set_bk_color_rgb, gfx_get_bk_color_rgb, &
            gfx_set_text_color_rgb, gfx_get_text_color_rgb, gfx_set_color, gfx_get_color, gfx_set_bk_color, &
            gfx_get_bk_color, gfx_set_text_color, gfx_get_text_color
  public :: palette_remap_all, palette_remap_all_vga, palette_remap, palette_remap_vga
  public :: gfx_move_to, gfx_move_to_w, gfx_get_position, gfx_get_position_w, gfx_set_viewport_origin, &
            gfx_set_clip_rect, gfx_set_viewport, gfx_set_window, gfx_viewport_to_physical, &
            gfx_physical_to_viewport, gfx_window_to_viewport, gfx_viewport_to_window
  public :: clear_screen, gfx_set_display_mode, gfx_get_result
  public :: gfx_rectangle, gfx_rectangle_w, gfx_set_pixel_rgb, gfx_set_pixel_rgb_w, gfx_get_pixel_rgb, &
            gfx_get_pixel_rgb_w, gfx_set_pixels_rgb, gfx_get_pixels_rgb
  ! Images.
  public :: image_load, image_load_w, image_save, image_save_w, image_size, image_size_w, image_record_size, &
            image_get, image_put, save_window_as_bitmap
  ! Fonts and text.
  public :: fonts_initialize, fonts_initialize_from, font_set, font_select_index, text_out, text_width, &
            font_get_info, font_get_info_padded, fonts_release, text_set_angle, text_get_angle, &
            text_set_direction, text_get_direction
  public :: text_write, text_write_raw, text_set_position, text_get_position, text_set_window, text_get_window, &
            text_set_wrap, text_set_cursor_visible, text_set_cursor_shape, text_get_cursor_shape, text_scroll
  ! Dialogs.
  public :: dlg_init, dlg_init_with_module, dlg_uninit, dlgmodal, dlg_modal_with_parent, dlgmodeless, dlgexit, &
            dlg_set_return, dlg_set_title, dlg_set_int, dlg_get_int, dlg_set_logical, dlg_get_logical, &
            dlg_set_text, dlg_get_text, dlg_set_callback, dlg_send_ctrl_message, dlg_control_window

  ! A predefined command by its marker, or 1 status bar, 2 tile, 3 cascade,
  ! 4 arrange icons.
  interface menu_click
    module procedure menu_click_marker, menu_click_code
  end interface

  procedure(settings_function), pointer :: g_settings => null()
  procedure(principal_routine), pointer :: g_principal => null()
  logical :: g_standard_units = .true.

  integer(c_int32_t), parameter :: TRUE_VALUE = -1, FALSE_VALUE = 0
  integer(c_int16_t), parameter :: BAD_CONTROL = 0

contains

  ! --------------------------------------------------------------------------
  ! Conversions

  ! True when every value fits the runtime's 16-bit arguments.
  pure logical function fits16(a, b, c, d, e)
    integer, intent(in) :: a
    integer, intent(in), optional :: b, c, d, e
    fits16 = in16(a)
    if (present(b)) fits16 = fits16 .and. in16(b)
    if (present(c)) fits16 = fits16 .and. in16(c)
    if (present(d)) fits16 = fits16 .and. in16(d)
    if (present(e)) fits16 = fits16 .and. in16(e)
  end function

  pure logical function in16(v)
    integer, intent(in) :: v
    in16 = v >= -32768 .and. v <= 32767
  end function

  ! The runtime's own refusal of a bad argument: a rectangle with an invalid
  ! control draws nothing and sets the graphics result to -1.
  subroutine refuse()
    integer(c_int16_t) :: ignored
    ignored = c_gfx_rectangle(BAD_CONTROL, 0_c_int16_t, 0_c_int16_t, 0_c_int16_t, 0_c_int16_t)
  end subroutine

  ! A name or option: trailing blanks removed, NUL-terminated.
  pure function c_name(text) result(s)
    character(len=*), intent(in) :: text
    character(kind=c_char, len=:), allocatable :: s
    s = trim(text) // c_null_char
  end function

  pure integer(c_int32_t) function c_logical(value)
    logical, intent(in) :: value
    c_logical = merge(TRUE_VALUE, FALSE_VALUE, value)
  end function

  ! Copies a NUL-terminated C text into a blank-padded Fortran text.
  subroutine from_c_chars(chars, text)
    character(kind=c_char), intent(in) :: chars(:)
    character(len=*), intent(out) :: text
    integer :: i
    text = ' '
    do i = 1, min(size(chars), len(text))
      if (chars(i) == c_null_char) exit
      text(i:i) = chars(i)
    end do
  end subroutine

  ! Copies a Fortran text into a C field, trailing blanks removed and
  ! NUL-terminated when there is room.
  subroutine to_c_chars(text, chars)
    character(len=*), intent(in) :: text
    character(kind=c_char), intent(out) :: chars(:)
    integer :: i, n
    chars = c_null_char
    n = min(len_trim(text), size(chars) - 1)
    do i = 1, n
      chars(i) = text(i:i)
    end do
  end subroutine

  logical function size_to_c(r, c)
    type(size_record), intent(in) :: r
    type(c_size_record), intent(out) :: c
    size_to_c = fits16(r%type, r%x, r%y, r%h, r%w)
    if (.not. size_to_c) return
    c = c_size_record(int(r%type, c_int16_t), int(r%x, c_int16_t), int(r%y, c_int16_t), int(r%h, c_int16_t), &
                      int(r%w, c_int16_t))
  end function

  subroutine size_from_c(c, r)
    type(c_size_record), intent(in) :: c
    type(size_record), intent(out) :: r
    r = size_record(int(c%type), int(c%x), int(c%y), int(c%h), int(c%w))
  end subroutine

  logical function config_to_c(r, c)
    type(window_config), intent(in) :: r
    type(c_window_config), intent(out) :: c
    config_to_c = fits16(r%surface_width, r%surface_height, r%text_columns, r%text_rows, r%colour_count) &
                  .and. fits16(r%bits_per_pixel, r%mode)
    if (.not. config_to_c) return
    c%surface_width = int(r%surface_width, c_int16_t)
    c%surface_height = int(r%surface_height, c_int16_t)
    c%text_columns = int(r%text_columns, c_int16_t)
    c%text_rows = int(r%text_rows, c_int16_t)
    c%colour_count = int(r%colour_count, c_int16_t)
    c%font_cell_low = int(ibits(r%font_cell, 0, 16) - merge(65536, 0, btest(r%font_cell, 15)), c_int16_t)
    c%font_cell_high = int(shifta(r%font_cell, 16), c_int16_t)
    call to_c_chars(r%title, c%title)
    c%bits_per_pixel = int(r%bits_per_pixel, c_int16_t)
    c%reserved1 = 0
    c%mode = int(r%mode, c_int16_t)
    c%reserved2 = c_null_char
    call to_c_chars(r%font_name, c%font_name)
    c%font_cell_ext = r%font_cell_ext
    c%font_flags = r%font_flags
  end function

  subroutine config_from_c(c, r)
    type(c_window_config), intent(in) :: c
    type(window_config), intent(inout) :: r
    r%surface_width = c%surface_width
    r%surface_height = c%surface_height
    r%text_columns = c%text_columns
    r%text_rows = c%text_rows
    r%colour_count = c%colour_count
    r%font_cell = ior(shiftl(int(c%font_cell_high), 16), iand(int(c%font_cell_low), 65535))
    call from_c_chars(c%title, r%title)
    r%bits_per_pixel = c%bits_per_pixel
    r%mode = c%mode
    call from_c_chars(c%font_name, r%font_name)
    r%font_cell_ext = c%font_cell_ext
    r%font_flags = c%font_flags
  end subroutine

  ! --------------------------------------------------------------------------
  ! Entry

  ! Runs the program: `settings` builds the menu bar (nonzero: success) on
  ! the message thread, `principal` runs on the program thread. Unless
  ! standard_units is .false., units 5 and 6 (and PRINT, READ *) are the
  ! default window. The process ends with the runtime's exit status, or
  ! that status is returned in `status`.
  subroutine run_program(settings, principal, standard_units, status)
    procedure(settings_function) :: settings
    procedure(principal_routine) :: principal
    logical, intent(in), optional :: standard_units
    integer, intent(out), optional :: status
    integer(c_int32_t) :: rc
    g_settings => settings
    g_principal => principal
    g_standard_units = .true.
    if (present(standard_units)) g_standard_units = standard_units
    rc = c_run(c_funloc(settings_hook), c_funloc(principal_hook))
    flush (output_unit)
    if (present(status)) then
      status = rc
      return
    end if
    call c_exit(int(rc, c_int))
  end subroutine

  integer(c_int) function settings_hook() bind(C)
    settings_hook = 1
    if (associated(g_settings)) settings_hook = int(g_settings(), c_int)
  end function

  subroutine principal_hook() bind(C)
    if (g_standard_units) then
      if (.not. connect_standard_streams()) continue
    end if
    if (associated(g_principal)) call g_principal()
    flush (output_unit)
  end subroutine

  ! Connects units 5 and 6 (PRINT, READ *) to the default window. The units
  ! are opened again on the window's terminal so that each record shows as
  ! it is written.
  logical function connect_standard_streams()
    integer :: ios
    connect_standard_streams = c_connect_standard_streams() /= 0
    if (.not. connect_standard_streams) return
    flush (output_unit)
    open (unit=output_unit, file='/dev/stdout', action='write', status='old', iostat=ios)
    open (unit=input_unit, file='/dev/stdin', action='read', status='old', iostat=ios)
  end function

  integer function exit_set_mode(mode)
    integer, intent(in) :: mode
    exit_set_mode = c_exit_set_mode(int(mode, c_int32_t))
  end function

  integer function exit_get_mode()
    exit_get_mode = c_exit_get_mode()
  end function

  subroutine sleep_ms(ms)
    integer, intent(in) :: ms
    integer(c_int32_t) :: v
    v = ms
    call c_sleep_ms(v)
  end subroutine

  subroutine exit_program(code)
    integer, intent(in), optional :: code
    integer(c_int32_t) :: v
    flush (output_unit)
    if (present(code)) then
      v = code
      call c_exit_program(v)
    else
      call c_exit_program()
    end if
  end subroutine

  subroutine program_state_set(state)
    integer, intent(in) :: state
    call c_program_state_set(int(state, c_int32_t))
  end subroutine

  integer function program_state_get()
    program_state_get = c_program_state_get()
  end function

  integer function program_end(code)
    integer, intent(in) :: code
    program_end = c_program_end(int(code, c_int32_t))
  end function

  ! --------------------------------------------------------------------------
  ! Menus. The predefined commands are markers: compared, never called.

  subroutine cb_exit(checked)
    integer :: checked
    checked = 1000
  end subroutine
  subroutine cb_select_text(checked)
    integer :: checked
    checked = 1001
  end subroutine
  subroutine cb_select_graphics(checked)
    integer :: checked
    checked = 1002
  end subroutine
  subroutine cb_select_all(checked)
    integer :: checked
    checked = 1003
  end subroutine
  subroutine cb_copy(checked)
    integer :: checked
    checked = 1004
  end subroutine
  subroutine cb_size_to_fit(checked)
    integer :: checked
    checked = 1006
  end subroutine
  subroutine cb_full_screen(checked)
    integer :: checked
    checked = 1007
  end subroutine
  subroutine cb_pause(checked)
    integer :: checked
    checked = 1008
  end subroutine
  subroutine cb_cascade(checked)
    integer :: checked
    checked = 1010
  end subroutine
  subroutine cb_tile(checked)
    integer :: checked
    checked = 1011
  end subroutine
  subroutine cb_arrange(checked)
    integer :: checked
    checked = 1012
  end subroutine
  subroutine cb_status_bar(checked)
    integer :: checked
    checked = 1015
  end subroutine
  subroutine cb_help_contents(checked)
    integer :: checked
    checked = 1016
  end subroutine
  subroutine cb_help_using(checked)
    integer :: checked
    checked = 1017
  end subroutine
  subroutine cb_about(checked)
    integer :: checked
    checked = 1018
  end subroutine
  subroutine cb_print(checked)
    integer :: checked
    checked = 1019
  end subroutine
  subroutine cb_save(checked)
    integer :: checked
    checked = 1020
  end subroutine
  subroutine cb_paste(checked)
    integer :: checked
    checked = 1021
  end subroutine
  subroutine cb_clear_paste(checked)
    integer :: checked
    checked = 1022
  end subroutine
  subroutine cb_input(checked)
    integer :: checked
    checked = 1023
  end subroutine
  subroutine cb_none(checked)
    integer :: checked
    checked = 0
  end subroutine

  ! The C routine the runtime gets for a Fortran one: a marker's C twin, or
  ! the routine itself (its one argument is a default INTEGER by reference).
  function menu_routine(cb) result(p)
    procedure(menu_callback) :: cb
    type(c_funptr) :: p
    p = c_funloc(cb)
    if (c_associated(p, c_funloc(cb_exit))) then; p = c_funloc(c_cb_exit)
    else if (c_associated(p, c_funloc(cb_select_text))) then; p = c_funloc(c_cb_select_text)
    else if (c_associated(p, c_funloc(cb_select_graphics))) then; p = c_funloc(c_cb_select_graphics)
    else if (c_associated(p, c_funloc(cb_select_all))) then; p = c_funloc(c_cb_select_all)
    else if (c_associated(p, c_funloc(cb_copy))) then; p = c_funloc(c_cb_copy)
    else if (c_associated(p, c_funloc(cb_size_to_fit))) then; p = c_funloc(c_cb_size_to_fit)
    else if (c_associated(p, c_funloc(cb_full_screen))) then; p = c_funloc(c_cb_full_screen)
    else if (c_associated(p, c_funloc(cb_pause))) then; p = c_funloc(c_cb_pause)
    else if (c_associated(p, c_funloc(cb_cascade))) then; p = c_funloc(c_cb_cascade)
    else if (c_associated(p, c_funloc(cb_tile))) then; p = c_funloc(c_cb_tile)
    else if (c_associated(p, c_funloc(cb_arrange))) then; p = c_funloc(c_cb_arrange)
    else if (c_associated(p, c_funloc(cb_status_bar))) then; p = c_funloc(c_cb_status_bar)
    else if (c_associated(p, c_funloc(cb_help_contents))) then; p = c_funloc(c_cb_help_contents)
    else if (c_associated(p, c_funloc(cb_help_using))) then; p = c_funloc(c_cb_help_using)
    else if (c_associated(p, c_funloc(cb_about))) then; p = c_funloc(c_cb_about)
    else if (c_associated(p, c_funloc(cb_print))) then; p = c_funloc(c_cb_print)
    else if (c_associated(p, c_funloc(cb_save))) then; p = c_funloc(c_cb_save)
    else if (c_associated(p, c_funloc(cb_paste))) then; p = c_funloc(c_cb_paste)
    else if (c_associated(p, c_funloc(cb_clear_paste))) then; p = c_funloc(c_cb_clear_paste)
    else if (c_associated(p, c_funloc(cb_input))) then; p = c_funloc(c_cb_input)
    else if (c_associated(p, c_funloc(cb_none))) then; p = c_funloc(c_cb_none)
    end if
  end function

  integer function menu_append(menu, flags, text, routine)
    integer, intent(in) :: menu, flags
    character(len=*), intent(in) :: text
    procedure(menu_callback) :: routine
    menu_append = c_menu_append(int(menu, c_int32_t), int(flags, c_int32_t), c_name(text), menu_routine(routine))
  end function

  integer function menu_insert(menu, item, flags, text, routine)
    integer, intent(in) :: menu, item, flags
    character(len=*), intent(in) :: text
    procedure(menu_callback) :: routine
    menu_insert = c_menu_insert(int(menu, c_int32_t), int(item, c_int32_t), int(flags, c_int32_t), c_name(text), &
                                menu_routine(routine))
  end function

  integer function menu_delete(menu, item)
    integer, intent(in) :: menu, item
    menu_delete = c_menu_delete(int(menu, c_int32_t), int(item, c_int32_t))
  end function

  integer function menu_set_flags(menu, item, flags)
    integer, intent(in) :: menu, item, flags
    menu_set_flags = c_menu_set_flags(int(menu, c_int32_t), int(item, c_int32_t), int(flags, c_int32_t))
  end function

  integer function menu_set_text(menu, item, text)
    integer, intent(in) :: menu, item
    character(len=*), intent(in) :: text
    menu_set_text = c_menu_set_text(int(menu, c_int32_t), int(item, c_int32_t), c_name(text))
  end function

  integer function menu_set_callback(menu, item, routine)
    integer, intent(in) :: menu, item
    procedure(menu_callback) :: routine
    menu_set_callback = c_menu_set_callback(int(menu, c_int32_t), int(item, c_int32_t), menu_routine(routine))
  end function

  integer function menu_set_window_list(menu)
    integer, intent(in) :: menu
    menu_set_window_list = c_menu_set_window_list(int(menu, c_int32_t))
  end function

  integer function menu_click_marker(what)
    procedure(menu_callback) :: what
    menu_click_marker = c_menu_click(menu_routine(what))
  end function

  integer function menu_click_code(what)
    integer, intent(in) :: what
    menu_click_code = c_menu_click_code(int(what, c_int32_t))
  end function

  ! --------------------------------------------------------------------------
  ! Windows

  integer(c_intptr_t) function window_get_handle(unit)
    integer, intent(in) :: unit
    integer(c_int32_t) :: u
    u = unit
    window_get_handle = c_window_get_handle(u)
  end function

  integer function unit_to_window(unit)
    integer, intent(in) :: unit
    unit_to_window = c_unit_to_window(int(unit, c_int32_t))
  end function

  integer function window_to_unit(window_number)
    integer, intent(in) :: window_number
    window_to_unit = c_window_to_unit(int(window_number, c_int32_t))
  end function

  integer function window_focus(unit)
    integer, intent(in) :: unit
    integer(c_int32_t) :: u
    u = unit
    window_focus = c_window_focus(u)
  end function

  integer function window_get_active_unit(unit)
    integer, intent(out) :: unit
    integer(c_int32_t) :: u
    u = 0
    window_get_active_unit = c_window_get_active_unit(u)
    unit = u
  end function

  integer function window_get_size(unit, what, record)
    integer, intent(in) :: unit, what
    type(size_record), intent(out) :: record
    integer(c_int32_t) :: u, w
    type(c_size_record) :: c
    u = unit
    w = what
    c = c_size_record(0_c_int16_t, 0_c_int16_t, 0_c_int16_t, 0_c_int16_t, 0_c_int16_t)
    window_get_size = c_window_get_size(u, w, c)
    call size_from_c(c, record)
  end function

  integer function window_set_size(unit, record)
    integer, intent(in) :: unit
    type(size_record), intent(in) :: record
    integer(c_int32_t) :: u
    type(c_size_record) :: c
    window_set_size = 0
    if (.not. size_to_c(record, c)) return
    u = unit
    window_set_size = c_window_set_size(u, c)
  end function

  ! Logical result: .true. when the configuration was applied.
  logical function window_get_config(config)
    type(window_config), intent(inout) :: config
    type(c_window_config) :: c
    if (.not. config_to_c(config, c)) c = c_window_config(0_c_int16_t, 0_c_int16_t, 0_c_int16_t, 0_c_int16_t, &
                                                          0_c_int16_t, 0_c_int16_t, 0_c_int16_t, c_null_char, &
                                                          0_c_int16_t, 0_c_int16_t, 0_c_int16_t, c_null_char, &
                                                          c_null_char, 0_c_int32_t, 0_c_int32_t)
    window_get_config = c_window_get_config(c) /= 0
    call config_from_c(c, config)
  end function

  ! Applies a configuration; .false. when it was not applied, the adjusted
  ! values are then in `config`. A field outside 16 bits is refused.
  logical function window_set_config(config)
    type(window_config), intent(inout) :: config
    type(c_window_config) :: c
    window_set_config = .false.
    if (.not. config_to_c(config, c)) return
    window_set_config = c_window_set_config(c) /= 0
    call config_from_c(c, config)
  end function

  integer function window_close(window_number, keep)
    integer, intent(in) :: window_number
    logical, intent(in) :: keep
    window_close = c_window_close(int(window_number, c_int32_t), merge(1_c_int32_t, 0_c_int32_t, keep))
  end function

  integer function window_get_style(handle)
    integer(c_intptr_t), intent(in) :: handle
    window_get_style = c_window_get_style(handle)
  end function

  integer function window_set_style(handle, style)
    integer(c_intptr_t), intent(in) :: handle
    integer, intent(in) :: style
    window_set_style = c_window_set_style(handle, int(style, c_int32_t))
  end function

  integer function unit_open_window(unit, title, size)
    integer, intent(in) :: unit
    character(len=*), intent(in), optional :: title
    type(size_record), intent(in), optional :: size
    type(c_size_record) :: c
    unit_open_window = -1
    if (present(size)) then
      if (.not. size_to_c(size, c)) return
      if (present(title)) then
        unit_open_window = c_unit_open_window(int(unit, c_int32_t), c_name(title), c)
      else
        unit_open_window = c_unit_open_window(int(unit, c_int32_t), size=c)
      end if
    else if (present(title)) then
      unit_open_window = c_unit_open_window(int(unit, c_int32_t), c_name(title))
    else
      unit_open_window = c_unit_open_window(int(unit, c_int32_t))
    end if
  end function

  integer function unit_close(unit, keep)
    integer, intent(in) :: unit
    logical, intent(in) :: keep
    unit_close = c_unit_close(int(unit, c_int32_t), merge(1_c_int32_t, 0_c_int32_t, keep))
  end function

  ! A record: every character of `text` is kept.
  integer function window_write_record(text, window)
    character(len=*), intent(in) :: text
    integer, intent(in) :: window
    window_write_record = c_window_write_record(text, int(len(text), c_int32_t), int(window, c_int32_t))
  end function

  ! Reads a line typed in `window` (-1: the current window) into `buffer`,
  ! padded with blanks; the number of characters, or -1.
  integer function window_read_line(buffer, window)
    character(len=*), intent(out) :: buffer
    integer, intent(in) :: window
    buffer = ' '
    window_read_line = c_window_read_line(buffer, int(len(buffer), c_int32_t), int(window, c_int32_t))
    if (window_read_line >= 0 .and. window_read_line < len(buffer)) buffer(window_read_line + 1:) = ' '
  end function

  integer function read_line(window, buffer)
    integer, intent(in) :: window
    character(len=*), intent(out) :: buffer
    read_line = window_read_line(buffer, window)
  end function

  integer function window_read_key()
    window_read_key = c_window_read_key()
  end function

  ! --------------------------------------------------------------------------
  ! Mouse

  integer function mouse_register(unit, events, routine)
    integer, intent(in) :: unit, events
    procedure(mouse_callback) :: routine
    integer(c_int32_t) :: u, e
    u = unit
    e = events
    mouse_register = c_mouse_register(u, e, c_funloc(routine))
  end function

  integer function mouse_unregister(unit, events)
    integer, intent(in) :: unit, events
    integer(c_int32_t) :: u, e
    u = unit
    e = events
    mouse_unregister = c_mouse_unregister(u, e)
  end function

  integer function mouse_wait(events, key_state, x, y)
    integer, intent(in) :: events
    integer, intent(out) :: key_state, x, y
    integer(c_int32_t) :: e, k, cx, cy
    e = events
    k = 0
    cx = 0
    cy = 0
    mouse_wait = c_mouse_wait(e, k, cx, cy)
    key_state = k
    x = cx
    y = cy
  end function

  integer function mouse_set_double_click_time(ms)
    integer, intent(in) :: ms
    integer(c_int32_t) :: v
    v = ms
    mouse_set_double_click_time = c_mouse_set_double_click_time(v)
  end function

  ! --------------------------------------------------------------------------
  ! Boxes, reports, desktop

  integer function message_box(text, caption, flags)
    character(len=*), intent(in) :: text, caption
    integer, intent(in) :: flags
    message_box = c_message_box(c_name(text), c_name(caption), int(flags, c_int32_t))
  end function

  integer function about_set_text(text)
    character(len=*), intent(in) :: text
    about_set_text = c_about_set_text(c_name(text))
  end function

  subroutine about_show()
    call c_about_show()
  end subroutine

  subroutine runtime_warning(code, module_name, line)
    integer, intent(in) :: code, line
    character(len=*), intent(in) :: module_name
    call c_runtime_warning(int(code, c_int32_t), c_name(module_name), int(line, c_int32_t))
  end subroutine

  subroutine runtime_error(code, module_name, line)
    integer, intent(in) :: code, line
    character(len=*), intent(in) :: module_name
    call c_runtime_error(int(code, c_int32_t), c_name(module_name), int(line, c_int32_t))
  end subroutine

  subroutine runtime_fatal(code, module_name, line)
    integer, intent(in) :: code, line
    character(len=*), intent(in) :: module_name
    call c_runtime_fatal(int(code, c_int32_t), c_name(module_name), int(line, c_int32_t))
  end subroutine

  function help_file_name() result(name)
    character(len=:), allocatable :: name
    type(c_ptr) :: p
    character(kind=c_char), pointer :: chars(:)
    integer :: i, n
    p = c_help_file_name()
    name = ''
    if (.not. c_associated(p)) return
    n = int(c_strlen(p))
    call c_f_pointer(p, chars, [n])
    allocate (character(len=n) :: name)
    do i = 1, n
      name(i:i) = chars(i)
    end do
  end function

  integer function shell_open(owner, verb, file, params, directory, show)
    integer(c_intptr_t), intent(in) :: owner
    character(len=*), intent(in) :: verb, file, params, directory
    integer, intent(in) :: show
    shell_open = c_shell_open(owner, c_name(verb), c_name(file), c_name(params), c_name(directory), &
                              int(show, c_int32_t))
  end function

  integer function command_line_start(command_line, show)
    character(len=*), intent(in) :: command_line
    integer, intent(in) :: show
    command_line_start = c_command_line_start(c_name(command_line), int(show, c_int32_t))
  end function

  ! --------------------------------------------------------------------------
  ! Colours and palette

  integer function gfx_set_color_rgb(rgb)
    integer, intent(in) :: rgb
    gfx_set_color_rgb = c_gfx_set_color_rgb(int(rgb, c_int32_t))
  end function
  integer function gfx_get_color_rgb()
    gfx_get_color_rgb = c_gfx_get_color_rgb()
  end function
  integer function gfx_set_bk_color_rgb(rgb)
    integer, intent(in) :: rgb
    gfx_set_bk_color_rgb = c_gfx_set_bk_color_rgb(int(rgb, c_int32_t))
  end function
  integer function gfx_get_bk_color_rgb()
    gfx_get_bk_color_rgb = c_gfx_get_bk_color_rgb()
  end function
  integer function gfx_set_text_color_rgb(rgb)
    integer, intent(in) :: rgb
    gfx_set_text_color_rgb = c_gfx_set_text_color_rgb(int(rgb, c_int32_t))
  end function
  integer function gfx_get_text_color_rgb()
    gfx_get_text_color_rgb = c_gfx_get_text_color_rgb()
  end function

  integer function gfx_set_color(index)
    integer, intent(in) :: index
    gfx_set_color = -1
    if (.not. in16(index)) then
      call refuse()
      return
    end if
    gfx_set_color = c_gfx_set_color(int(index, c_int16_t))
  end function
  integer function gfx_get_color()
    gfx_get_color = c_gfx_get_color()
  end function
  integer function gfx_set_bk_color(index)
    integer, intent(in) :: index
    gfx_set_bk_color = c_gfx_set_bk_color(int(index, c_int32_t))
  end function
  integer function gfx_get_bk_color()
    gfx_get_bk_color = c_gfx_get_bk_color()
  end function
  integer function gfx_set_text_color(index)
    integer, intent(in) :: index
    gfx_set_text_color = -1
    if (.not. in16(index)) then
      call refuse()
      return
    end if
    gfx_set_text_color = c_gfx_set_text_color(int(index, c_int16_t))
  end function
  integer function gfx_get_text_color()
    gfx_get_text_color = c_gfx_get_text_color()
  end function

  ! One value per palette entry given; entries beyond them keep their colours.
  integer function palette_remap_all(rgb_values)
    integer, intent(in) :: rgb_values(:)
    integer(c_int32_t) :: v(size(rgb_values))
    v = rgb_values
    palette_remap_all = c_palette_remap_all_count(v, int(size(v), c_int32_t))
  end function

  integer function palette_remap_all_vga(vga_values)
    integer, intent(in) :: vga_values(:)
    integer(c_int32_t) :: v(size(vga_values))
    v = vga_values
    palette_remap_all_vga = c_palette_remap_all_vga_count(v, int(size(v), c_int32_t))
  end function

  integer function palette_remap(index, rgb)
    integer, intent(in) :: index, rgb
    palette_remap = c_palette_remap(int(index, c_int32_t), int(rgb, c_int32_t))
  end function

  integer function palette_remap_vga(index, vga)
    integer, intent(in) :: index, vga
    palette_remap_vga = c_palette_remap_vga(int(index, c_int32_t), int(vga, c_int32_t))
  end function

  ! --------------------------------------------------------------------------
  ! Positions and coordinates

  ! Moves the current position; `old` (when given) receives the old one.
  ! The result is the old position packed (x low, y high 16 bits).
  integer function gfx_move_to(x, y, old)
    integer, intent(in) :: x, y
    type(position_xy), intent(out), optional :: old
    integer(c_int16_t) :: cx, cy
    type(position_xy) :: o
    gfx_move_to = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    cx = int(x, c_int16_t)
    cy = int(y, c_int16_t)
    o = position_xy(0_c_int16_t, 0_c_int16_t)
    gfx_move_to = c_gfx_move_to(cx, cy, o)
    if (present(old)) old = o
  end function

  type(point_w) function gfx_move_to_w(x, y)
    real(c_double), intent(in) :: x, y
    gfx_move_to_w = c_gfx_move_to_w(x, y)
  end function

  integer function gfx_get_position()
    gfx_get_position = c_gfx_get_position()
  end function

  type(point_w) function gfx_get_position_w()
    gfx_get_position_w = c_gfx_get_position_w()
  end function

  integer function gfx_set_viewport_origin(x, y)
    integer, intent(in) :: x, y
    gfx_set_viewport_origin = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_set_viewport_origin = c_gfx_set_viewport_origin(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function gfx_set_clip_rect(x1, y1, x2, y2)
    integer, intent(in) :: x1, y1, x2, y2
    gfx_set_clip_rect = -1
    if (.not. fits16(x1, y1, x2, y2)) then
      call refuse()
      return
    end if
    gfx_set_clip_rect = c_gfx_set_clip_rect(int(x1, c_int16_t), int(y1, c_int16_t), int(x2, c_int16_t), &
                                            int(y2, c_int16_t))
  end function

  integer function gfx_set_viewport(x1, y1, x2, y2)
    integer, intent(in) :: x1, y1, x2, y2
    gfx_set_viewport = -1
    if (.not. fits16(x1, y1, x2, y2)) then
      call refuse()
      return
    end if
    gfx_set_viewport = c_gfx_set_viewport(int(x1, c_int16_t), int(y1, c_int16_t), int(x2, c_int16_t), &
                                          int(y2, c_int16_t))
  end function

  integer function gfx_set_window(y_up, x1, y1, x2, y2)
    logical, intent(in) :: y_up
    real(c_double), intent(in) :: x1, y1, x2, y2
    gfx_set_window = c_gfx_set_window(c_logical(y_up), x1, y1, x2, y2)
  end function

  integer function gfx_viewport_to_physical(x, y)
    integer, intent(in) :: x, y
    gfx_viewport_to_physical = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_viewport_to_physical = c_gfx_viewport_to_physical(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function gfx_physical_to_viewport(x, y)
    integer, intent(in) :: x, y
    gfx_physical_to_viewport = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_physical_to_viewport = c_gfx_physical_to_viewport(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function gfx_window_to_viewport(x, y)
    real(c_double), intent(in) :: x, y
    gfx_window_to_viewport = c_gfx_window_to_viewport(x, y)
  end function

  type(point_w) function gfx_viewport_to_window(x, y)
    integer, intent(in) :: x, y
    gfx_viewport_to_window = point_w(0.0_c_double, 0.0_c_double)
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_viewport_to_window = c_gfx_viewport_to_window(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function clear_screen(mode)
    integer, intent(in) :: mode
    clear_screen = c_clear_screen(int(mode, c_int32_t))
  end function

  integer function gfx_set_display_mode(mode)
    integer, intent(in) :: mode
    gfx_set_display_mode = -1
    if (.not. in16(mode)) then
      call refuse()
      return
    end if
    gfx_set_display_mode = c_gfx_set_display_mode(int(mode, c_int16_t))
  end function

  integer function gfx_get_result()
    gfx_get_result = c_gfx_get_result()
  end function

  ! --------------------------------------------------------------------------
  ! Primitives

  integer function gfx_rectangle(control, x1, y1, x2, y2)
    integer, intent(in) :: control, x1, y1, x2, y2
    gfx_rectangle = 0
    if (.not. fits16(control, x1, y1, x2, y2)) then
      call refuse()
      return
    end if
    gfx_rectangle = c_gfx_rectangle(int(control, c_int16_t), int(x1, c_int16_t), int(y1, c_int16_t), &
                                    int(x2, c_int16_t), int(y2, c_int16_t))
  end function

  integer function gfx_rectangle_w(control, corner1, corner2)
    integer, intent(in) :: control
    type(point_w), intent(in) :: corner1, corner2
    type(point_w) :: a, b
    gfx_rectangle_w = 0
    if (.not. in16(control)) then
      call refuse()
      return
    end if
    a = corner1
    b = corner2
    gfx_rectangle_w = c_gfx_rectangle_w(int(control, c_int16_t), a, b)
  end function

  integer function gfx_set_pixel_rgb(x, y, rgb)
    integer, intent(in) :: x, y, rgb
    gfx_set_pixel_rgb = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_set_pixel_rgb = c_gfx_set_pixel_rgb(int(x, c_int16_t), int(y, c_int16_t), int(rgb, c_int32_t))
  end function

  integer function gfx_set_pixel_rgb_w(x, y, rgb)
    real(c_double), intent(in) :: x, y
    integer, intent(in) :: rgb
    gfx_set_pixel_rgb_w = c_gfx_set_pixel_rgb_w(x, y, int(rgb, c_int32_t))
  end function

  integer function gfx_get_pixel_rgb(x, y)
    integer, intent(in) :: x, y
    gfx_get_pixel_rgb = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    gfx_get_pixel_rgb = c_gfx_get_pixel_rgb(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function gfx_get_pixel_rgb_w(x, y)
    real(c_double), intent(in) :: x, y
    gfx_get_pixel_rgb_w = c_gfx_get_pixel_rgb_w(x, y)
  end function

  ! Sets pixel i to rgb(i) for every i; nothing when a coordinate is out of range.
  subroutine gfx_set_pixels_rgb(x, y, rgb)
    integer, intent(in) :: x(:), y(:), rgb(:)
    integer(c_int16_t) :: cx(size(x)), cy(size(x))
    integer(c_int32_t) :: c(size(x))
    if (size(y) < size(x) .or. size(rgb) < size(x)) then
      call refuse()
      return
    end if
    if (any(x < -32768 .or. x > 32767) .or. any(y(1:size(x)) < -32768 .or. y(1:size(x)) > 32767)) then
      call refuse()
      return
    end if
    cx = int(x, c_int16_t)
    cy = int(y(1:size(x)), c_int16_t)
    c = rgb(1:size(x))
    call c_gfx_set_pixels_rgb(int(size(x), c_int32_t), cx, cy, c)
  end subroutine

  subroutine gfx_get_pixels_rgb(x, y, rgb)
    integer, intent(in) :: x(:), y(:)
    integer, intent(out) :: rgb(:)
    integer(c_int16_t) :: cx(size(x)), cy(size(x))
    integer(c_int32_t) :: c(size(x))
    rgb = -1
    if (size(y) < size(x) .or. size(rgb) < size(x)) then
      call refuse()
      return
    end if
    if (any(x < -32768 .or. x > 32767) .or. any(y(1:size(x)) < -32768 .or. y(1:size(x)) > 32767)) then
      call refuse()
      return
    end if
    cx = int(x, c_int16_t)
    cy = int(y(1:size(x)), c_int16_t)
    c = -1
    call c_gfx_get_pixels_rgb(int(size(x), c_int32_t), cx, cy, c)
    rgb(1:size(x)) = c
  end subroutine

  ! --------------------------------------------------------------------------
  ! Images

  integer function image_load(name, x, y)
    character(len=*), intent(in) :: name
    integer, intent(in) :: x, y
    image_load = c_image_load(trim(name), int(len_trim(name), c_int32_t), int(x, c_int32_t), int(y, c_int32_t))
  end function

  integer function image_load_w(name, x, y)
    character(len=*), intent(in) :: name
    real(c_double), intent(in) :: x, y
    image_load_w = c_image_load_w(trim(name), int(len_trim(name), c_int32_t), x, y)
  end function

  integer function image_save(name, x1, y1, x2, y2)
    character(len=*), intent(in) :: name
    integer, intent(in) :: x1, y1, x2, y2
    image_save = c_image_save(trim(name), int(len_trim(name), c_int32_t), int(x1, c_int32_t), int(y1, c_int32_t), &
                              int(x2, c_int32_t), int(y2, c_int32_t))
  end function

  integer function image_save_w(name, corner1, corner2)
    character(len=*), intent(in) :: name
    type(point_w), intent(in) :: corner1, corner2
    type(point_w) :: a, b
    a = corner1
    b = corner2
    image_save_w = c_image_save_w(trim(name), int(len_trim(name), c_int32_t), a, b)
  end function

  integer function image_size(x1, y1, x2, y2)
    integer, intent(in) :: x1, y1, x2, y2
    image_size = -1
    if (.not. fits16(x1, y1, x2, y2)) then
      call refuse()
      return
    end if
    image_size = c_image_size(int(x1, c_int16_t), int(y1, c_int16_t), int(x2, c_int16_t), int(y2, c_int16_t))
  end function

  integer function image_size_w(corner1, corner2)
    type(point_w), intent(in) :: corner1, corner2
    type(point_w) :: a, b
    a = corner1
    b = corner2
    image_size_w = c_image_size_w(a, b)
  end function

  integer(c_int64_t) function image_record_size(bits_per_pixel, width, height)
    integer, intent(in) :: bits_per_pixel, width, height
    image_record_size = c_image_record_size(int(bits_per_pixel, c_int32_t), int(width, c_int32_t), &
                                            int(height, c_int32_t))
  end function

  ! Captures the rectangle into `image` (at least image_size bytes).
  integer function image_get(x1, y1, x2, y2, image)
    integer, intent(in) :: x1, y1, x2, y2
    integer(c_int8_t), intent(inout), target :: image(:)
    image_get = 0
    if (.not. fits16(x1, y1, x2, y2)) then
      call refuse()
      return
    end if
    if (image_size(x1, y1, x2, y2) > size(image)) then
      call refuse()
      return
    end if
    image_get = c_image_get(int(x1, c_int16_t), int(y1, c_int16_t), int(x2, c_int16_t), int(y2, c_int16_t), &
                            c_loc(image))
  end function

  integer function image_put(x, y, image, action)
    integer, intent(in) :: x, y, action
    integer(c_int8_t), intent(in), target :: image(:)
    image_put = 0
    if (.not. fits16(x, y, action)) then
      call refuse()
      return
    end if
    image_put = c_image_put(int(x, c_int16_t), int(y, c_int16_t), c_loc(image), int(action, c_int16_t))
  end function

  subroutine save_window_as_bitmap()
    call c_save_window_as_bitmap()
  end subroutine

  ! --------------------------------------------------------------------------
  ! Fonts and graphic text

  integer function fonts_initialize()
    fonts_initialize = c_fonts_initialize()
  end function

  integer function fonts_initialize_from(text)
    character(len=*), intent(in) :: text
    fonts_initialize_from = c_fonts_initialize_from(trim(text), int(len_trim(text), c_int32_t))
  end function

  ! Options such as "t'Arial'h18b"; trailing blanks are removed.
  integer function font_set(options)
    character(len=*), intent(in) :: options
    font_set = c_font_set(trim(options), int(len_trim(options), c_int32_t))
  end function

  integer function font_select_index(index, width, height)
    integer, intent(in) :: index, width, height
    font_select_index = c_font_select_index(int(index, c_int32_t), int(width, c_int32_t), int(height, c_int32_t))
  end function

  ! Every character of `text` is drawn, trailing blanks too.
  subroutine text_out(text)
    character(len=*), intent(in) :: text
    call c_text_out(text, int(len(text), c_int32_t))
  end subroutine

  integer function text_width(text)
    character(len=*), intent(in) :: text
    text_width = c_text_width(text, int(len(text), c_int32_t))
  end function

  integer function font_get_info(info)
    type(font_info), intent(out) :: info
    font_get_info = get_info(info, .false.)
  end function

  integer function font_get_info_padded(info)
    type(font_info), intent(out) :: info
    font_get_info_padded = get_info(info, .true.)
  end function

  integer function get_info(info, padded)
    type(font_info), intent(out) :: info
    logical, intent(in) :: padded
    type(c_font_info) :: c
    integer :: i
    c%type = 0
    c%file_name = c_null_char
    c%face_name = c_null_char
    if (padded) then
      get_info = c_font_get_info_padded(c)
    else
      get_info = c_font_get_info(c)
    end if
    info%type = c%type
    info%ascent = c%ascent
    info%pixel_width = c%pixel_width
    info%pixel_height = c%pixel_height
    info%average_width = c%average_width
    call from_c_chars(c%file_name, info%file_name)
    call from_c_chars(c%face_name, info%face_name)
    if (padded) then
      do i = 1, 32
        info%face_name(i:i) = c%face_name(i)
      end do
    end if
    info%italic = c%italic
    info%emphasized = c%emphasized
    info%underline = c%underline
  end function

  integer function fonts_release()
    fonts_release = c_fonts_release()
  end function

  integer function text_set_angle(angle)
    integer, intent(in) :: angle
    text_set_angle = c_text_set_angle(int(angle, c_int32_t))
  end function

  integer function text_get_angle()
    text_get_angle = c_text_get_angle()
  end function

  integer function text_set_direction(x, y)
    integer, intent(in) :: x, y
    text_set_direction = -1
    if (.not. fits16(x, y)) then
      call refuse()
      return
    end if
    text_set_direction = c_text_set_direction(int(x, c_int16_t), int(y, c_int16_t))
  end function

  integer function text_get_direction(x, y)
    integer, intent(out) :: x, y
    integer(c_int16_t) :: cx, cy
    cx = 0
    cy = 0
    text_get_direction = c_text_get_direction(cx, cy)
    x = cx
    y = cy
  end function

  ! --------------------------------------------------------------------------
  ! Text windows

  ! Writes every character of `text` at the text cursor.
  integer function text_write(text)
    character(len=*), intent(in) :: text
    text_write = c_text_write_count(text, int(len(text), c_int32_t))
  end function

  integer function text_write_raw(text)
    character(len=*), intent(in) :: text
    text_write_raw = 0
    if (.not. in16(len(text))) then
      call refuse()
      return
    end if
    text_write_raw = c_text_write_raw(text, int(len(text), c_int16_t))
  end function

  integer function text_set_position(row, column)
    integer, intent(in) :: row, column
    text_set_position = -1
    if (.not. fits16(row, column)) then
      call refuse()
      return
    end if
    text_set_position = c_text_set_position(int(row, c_int16_t), int(column, c_int16_t))
  end function

  integer function text_get_position()
    text_get_position = c_text_get_position()
  end function

  integer function text_set_window(top, left, bottom, right)
    integer, intent(in) :: top, left, bottom, right
    text_set_window = 0
    if (.not. fits16(top, left, bottom, right)) then
      call refuse()
      return
    end if
    text_set_window = c_text_set_window(int(top, c_int16_t), int(left, c_int16_t), int(bottom, c_int16_t), &
                                        int(right, c_int16_t))
  end function

  subroutine text_get_window(top, left, bottom, right)
    integer, intent(out) :: top, left, bottom, right
    integer(c_int16_t) :: t, l, b, r
    t = 0
    l = 0
    b = 0
    r = 0
    call c_text_get_window(t, l, b, r)
    top = t
    left = l
    bottom = b
    right = r
  end subroutine

  integer function text_set_wrap(mode)
    integer, intent(in) :: mode
    text_set_wrap = -1
    if (.not. in16(mode)) then
      call refuse()
      return
    end if
    text_set_wrap = c_text_set_wrap(int(mode, c_int16_t))
  end function

  integer function text_set_cursor_visible(mode)
    integer, intent(in) :: mode
    text_set_cursor_visible = -1
    if (.not. in16(mode)) then
      call refuse()
      return
    end if
    text_set_cursor_visible = c_text_set_cursor_visible(int(mode, c_int16_t))
  end function

  integer function text_set_cursor_shape(shape)
    integer, intent(in) :: shape
    text_set_cursor_shape = -1
    if (.not. in16(shape)) then
      call refuse()
      return
    end if
    text_set_cursor_shape = c_text_set_cursor_shape(int(shape, c_int16_t))
  end function

  integer function text_get_cursor_shape()
    text_get_cursor_shape = c_text_get_cursor_shape()
  end function

  subroutine text_scroll(n)
    integer, intent(in) :: n
    if (.not. in16(n)) then
      call refuse()
      return
    end if
    call c_text_scroll(int(n, c_int16_t))
  end subroutine

  ! --------------------------------------------------------------------------
  ! Dialogs. Logical results and values cross as -1 / 0.

  logical function dlg_init(id, dlg)
    integer, intent(in) :: id
    type(dialog_record), intent(inout) :: dlg
    integer(c_int32_t) :: i
    i = id
    dlg_init = c_dlg_init(i, dlg) /= 0
  end function

  logical function dlg_init_with_module(id, module_handle, dlg)
    integer, intent(in) :: id
    integer(c_intptr_t), intent(in) :: module_handle
    type(dialog_record), intent(inout) :: dlg
    integer(c_int32_t) :: i
    integer(c_intptr_t) :: m
    i = id
    m = module_handle
    dlg_init_with_module = c_dlg_init_with_module(i, m, dlg) /= 0
  end function

  logical function dlg_uninit(dlg)
    type(dialog_record), intent(inout) :: dlg
    dlg_uninit = c_dlg_uninit(dlg) /= 0
  end function

  integer function dlgmodal(dlg)
    type(dialog_record), intent(inout) :: dlg
    dlgmodal = c_DLGMODAL(dlg)
  end function

  integer function dlg_modal_with_parent(dlg, owner)
    type(dialog_record), intent(inout) :: dlg
    integer(c_intptr_t), intent(in) :: owner
    integer(c_intptr_t) :: o
    o = owner
    dlg_modal_with_parent = c_dlg_modal_with_parent(dlg, o)
  end function

  logical function dlgmodeless(dlg, show_command, owner)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in), optional :: show_command
    integer(c_intptr_t), intent(in), optional :: owner
    integer(c_int32_t) :: s
    integer(c_intptr_t) :: o
    if (present(show_command)) s = show_command
    if (present(owner)) o = owner
    if (present(show_command) .and. present(owner)) then
      dlgmodeless = c_DLGMODELESS(dlg, s, o) /= 0
    else if (present(show_command)) then
      dlgmodeless = c_DLGMODELESS(dlg, show_command=s) /= 0
    else if (present(owner)) then
      dlgmodeless = c_DLGMODELESS(dlg, owner=o) /= 0
    else
      dlgmodeless = c_DLGMODELESS(dlg) /= 0
    end if
  end function

  subroutine dlgexit(dlg)
    type(dialog_record), intent(inout) :: dlg
    call c_DLGEXIT(dlg)
  end subroutine

  subroutine dlg_set_return(dlg, value)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: value
    integer(c_int32_t) :: v
    v = value
    call c_dlg_set_return(dlg, v)
  end subroutine

  subroutine dlg_set_title(dlg, text)
    type(dialog_record), intent(inout) :: dlg
    character(len=*), intent(in) :: text
    integer(c_int32_t) :: n
    n = len_trim(text)
    call c_dlg_set_title(dlg, trim(text), n)
  end subroutine

  logical function dlg_set_int(dlg, id, value, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id, value
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, v, x
    i = id
    v = value
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_set_int = c_dlg_set_int(dlg, i, v, x) /= 0
  end function

  logical function dlg_get_int(dlg, id, value, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    integer, intent(out) :: value
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, v, x
    i = id
    v = 0
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_get_int = c_dlg_get_int(dlg, i, v, x) /= 0
    value = v
  end function

  logical function dlg_set_logical(dlg, id, value, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    logical, intent(in) :: value
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, v, x
    i = id
    v = c_logical(value)
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_set_logical = c_dlg_set_logical(dlg, i, v, x) /= 0
  end function

  logical function dlg_get_logical(dlg, id, value, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    logical, intent(out) :: value
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, v, x
    i = id
    v = 0
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_get_logical = c_dlg_get_logical(dlg, i, v, x) /= 0
    value = v /= 0
  end function

  ! The control's text is `text` without its trailing blanks.
  logical function dlg_set_text(dlg, id, text, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    character(len=*), intent(in) :: text
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, n, x
    i = id
    n = len_trim(text)
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_set_text = c_dlg_set_text(dlg, i, trim(text), n, x) /= 0
  end function

  ! Fills `text`, padded with blanks.
  logical function dlg_get_text(dlg, id, text, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    character(len=*), intent(out) :: text
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, n, x
    i = id
    n = len(text)
    x = INDEX_DEFAULT
    if (present(index)) x = index
    text = ' '
    dlg_get_text = c_dlg_get_text(dlg, i, text, n, x) /= 0
  end function

  logical function dlg_set_callback(dlg, id, routine, index)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    procedure(dialog_callback) :: routine
    integer, intent(in), optional :: index
    integer(c_int32_t) :: i, x
    i = id
    x = INDEX_DEFAULT
    if (present(index)) x = index
    dlg_set_callback = c_dlg_set_callback(dlg, i, c_funloc(routine), x) /= 0
  end function

  integer function dlg_send_ctrl_message(dlg, id, message, p1, p2)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id, message
    integer(c_intptr_t), intent(in) :: p1, p2
    integer(c_int32_t) :: i, m
    integer(c_intptr_t) :: a, b
    i = id
    m = message
    a = p1
    b = p2
    dlg_send_ctrl_message = c_dlg_send_ctrl_message(dlg, i, m, a, b)
  end function

  integer(c_intptr_t) function dlg_control_window(dlg, id)
    type(dialog_record), intent(inout) :: dlg
    integer, intent(in) :: id
    integer(c_int32_t) :: i
    i = id
    dlg_control_window = c_dlg_control_window(dlg, i)
  end function

end module ravendel
