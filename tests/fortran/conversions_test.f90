! The module's conversions, checked in a running program: texts with
! trailing blanks, logicals, integers beyond the runtime's 16-bit
! arguments, and a menu routine's checked argument written back.
module conversion_checks
  use, intrinsic :: iso_c_binding
  use ravendel
  implicit none
  integer :: failures = 0
  logical :: finished = .false.
  integer :: routine_saw = -99

  interface
    ! Runs item `index` (0-based) of menu `menu` as the runtime does.
    integer(c_int32_t) function run_item(menu, index, checked) bind(C, name='rvtest_run_item')
      import
      integer(c_int32_t), value :: menu, index, checked
    end function
  end interface

contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (.not. ok) then
      failures = failures + 1
      write (0, '(a,a)') 'check failed: ', what
    end if
  end subroutine

  ! Leaves 7 in `checked` after recording what it was given.
  subroutine seven(checked)
    integer :: checked
    routine_saw = checked
    checked = 7
  end subroutine

  integer function settings()
    settings = menu_append(1, MENU_ENABLED, '&File     ', cb_none)
    if (menu_append(1, MENU_ENABLED, 'E&xit', cb_exit) /= 1) settings = 0
    if (menu_append(2, MENU_ENABLED, '&Checks', cb_none) /= 1) settings = 0
    if (menu_append(2, MENU_ENABLED + MENU_CHECKED, 'Se&ven    ', seven) /= 1) settings = 0
  end function

  subroutine check_texts()
    character(len=40) :: name
    logical :: there
    integer :: wide, narrow, x0, x1
    name = 'fortran_checks.bmp'
    call check(image_save(name, 0, 0, 9, 9) == 0, 'image_save with a blank-padded name')
    inquire (file='fortran_checks.bmp', exist=there)
    call check(there, 'the file is named without the trailing blanks')
    call check(fonts_initialize() > 0, 'fonts_initialize')
    narrow = text_width('W')
    wide = text_width('W    ')
    call check(wide > narrow, 'text_width keeps trailing blanks')
    if (gfx_move_to(10, 50) < -1) continue
    x0 = iand(gfx_get_position(), 65535)
    call text_out('W    ')
    x1 = iand(gfx_get_position(), 65535)
    call check(x1 - x0 == wide, 'text_out draws the trailing blanks')
  end subroutine

  subroutine check_integers()
    integer, parameter :: red = int(z'0000FF')
    integer :: i
    ! Each call's 16-bit wrap would touch pixel (5, 5); refused, nothing is drawn.
    integer, parameter :: ncases = 3
    do i = 1, ncases
      if (clear_screen(0) /= 0) continue
      if (gfx_set_color_rgb(red) < -1) continue
      select case (i)
      case (1)
        call check(gfx_rectangle(3, 0, 0, 10, 65541) == 0, 'rectangle beyond 16 bits gives 0')
      case (2)
        call check(gfx_set_pixel_rgb(65541, 5, red) == -1, 'pixel beyond 16 bits gives -1')
      case (3)
        call check(gfx_set_pixel_rgb(5, -65531, red) == -1, 'pixel below 16 bits gives -1')
      end select
      call check(gfx_get_result() == -1, 'the result register says the argument was refused')
      call check(gfx_get_pixel_rgb(5, 5) /= red, 'nothing was drawn')
    end do
    ! In range, the same calls draw.
    call check(gfx_rectangle(3, 0, 0, 10, 6) /= 0, 'rectangle in range')
    call check(gfx_get_pixel_rgb(5, 5) == red, 'rectangle in range is drawn')
    call check(mouse_set_double_click_time(5000) == 4, 'the runtime refuses its own ranges')
  end subroutine

  subroutine check_config()
    type(window_config) :: config, back
    logical :: configured
    config%surface_width = 320
    config%surface_height = 200
    config%title = 'Fortran checks'
    ! A first call may adjust the request and answer false; the second takes it.
    configured = window_set_config(config)
    if (.not. configured) configured = window_set_config(config)
    call check(configured, 'window_set_config')
    call check(window_get_config(back), 'window_get_config')
    call check(back%surface_width == 320 .and. back%surface_height == 200, 'configured size')
    call check(back%title == 'Fortran checks', 'title without trailing blanks, padded back')
    config%surface_width = 70000
    call check(.not. window_set_config(config), 'a width beyond 16 bits is refused')
    call check(window_get_config(back), 'window_get_config again')
    call check(back%surface_width == 320, 'the refused configuration changed nothing')
  end subroutine

  subroutine check_logicals()
    integer :: top_y, bottom_y
    ! With the y axis up, window y = 0 is the bottom row of the viewport.
    call check(gfx_set_window(.true., 0.0_c_double, 0.0_c_double, 100.0_c_double, 100.0_c_double) /= 0, &
               'set_window y up')
    bottom_y = shifta(gfx_window_to_viewport(0.0_c_double, 0.0_c_double), 16)
    call check(gfx_set_window(.false., 0.0_c_double, 0.0_c_double, 100.0_c_double, 100.0_c_double) /= 0, &
               'set_window y down')
    top_y = shifta(gfx_window_to_viewport(0.0_c_double, 0.0_c_double), 16)
    call check(bottom_y > top_y, '.true. turns the y axis up, .false. leaves it down')
  end subroutine

  subroutine check_menu_routine()
    call check(run_item(2, 0, 1) == 7, 'the checked argument written by the routine reaches the runtime')
    call check(routine_saw == 1, 'the routine saw the checked state it was given')
  end subroutine

  subroutine principal()
    if (exit_set_mode(2) /= 0) call check(.false., 'exit_set_mode')
    call check_config()
    call check_texts()
    call check_integers()
    call check_logicals()
    call check_menu_routine()
    finished = .true.
  end subroutine

end module conversion_checks

program conversions_test
  use conversion_checks
  implicit none
  integer :: status
  call run_program(settings, principal, standard_units=.false., status=status)
  if (.not. finished) write (0, '(a)') 'the main program did not finish'
  if (failures > 0) write (0, '(i0,a)') failures, ' checks failed'
  if (status /= 0 .or. failures > 0 .or. .not. finished) error stop 1
end program conversions_test
