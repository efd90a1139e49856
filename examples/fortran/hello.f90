! A small Fortran program on the runtime: menus with routines of its own, a
! drawing, PRINT and READ in the program's window, and a dialog from the
! template in hello.rc.
module hello_routines
  use ravendel
  implicit none
  integer, parameter :: IDD_NAME = 100, IDC_NAME = 1001, IDOK = 1
  integer, parameter :: RED = int(z'0000FF'), DARK_BLUE = int(z'800000'), GREY = int(z'C0C0C0')
  integer, parameter :: INFORMATION_OK = int(z'40')
contains

  ! Menu routines run on the message thread with the item's checked state.
  subroutine say_hello(checked)
    integer :: checked
    if (message_box('Hello from Fortran!', 'Greeting', INFORMATION_OK) == 0) checked = 0
  end subroutine

  subroutine ask_name(checked)
    integer :: checked
    type(dialog_record) :: dlg
    character(len=64) :: name
    if (.not. dlg_init(IDD_NAME, dlg)) return
    if (dlg_set_text(dlg, IDC_NAME, 'Fortran')) continue
    if (dlgmodal(dlg) == IDOK) then
      if (dlg_get_text(dlg, IDC_NAME, name)) print '(2a)', 'Hello, ', trim(name)
    end if
    if (dlg_uninit(dlg)) checked = 0
  end subroutine

  integer function settings()
    settings = 1
    if (menu_append(1, MENU_ENABLED, '&File', cb_none) /= 1) settings = 0
    if (menu_append(1, MENU_ENABLED, 'E&xit', cb_exit) /= 1) settings = 0
    if (menu_append(2, MENU_ENABLED, '&Demo', cb_none) /= 1) settings = 0
    if (menu_append(2, MENU_ENABLED, 'Say &hello', say_hello) /= 1) settings = 0
    if (menu_append(2, MENU_ENABLED, '&Name...', ask_name) /= 1) settings = 0
    if (menu_append(3, MENU_ENABLED, '&Help', cb_none) /= 1) settings = 0
    if (menu_append(3, MENU_ENABLED, '&About', cb_about) /= 1) settings = 0
  end function

  subroutine principal()
    type(window_config) :: config
    type(size_record) :: fit
    character(len=80) :: line, out_file
    integer :: status, unit
    if (about_set_text('Hello example in Fortran' // char(10) // 'A program built on the Ravendel runtime.') /= 0) &
      return
    config%surface_width = 480
    config%surface_height = 300
    if (.not. window_set_config(config)) then
      if (.not. window_set_config(config)) return
    end if
    fit = size_record(4, 0, 0, 18, 60)  ! text cells of 8 x 16 pixels
    if (window_set_size(0, fit) /= 0) continue

    if (gfx_set_bk_color_rgb(GREY) < -1) continue
    if (clear_screen(0) /= 0) continue
    if (gfx_set_color_rgb(RED) < -1) continue
    if (gfx_rectangle(3, 40, 120, 439, 179) == 0) return
    if (gfx_set_color_rgb(DARK_BLUE) < -1) continue
    if (gfx_rectangle(2, 40, 200, 439, 259) == 0) return

    ! PRINT and READ go to the window.
    print '(a)', 'Hello from Fortran'
    write (*, '(a)', advance='no') 'Your name? '
    read (*, '(a)', iostat=status) line
    if (status == 0) then
      print '(2a)', 'Hello, ', trim(line)
      ! Other units stay files.
      call get_environment_variable('HELLO_OUT', out_file, status=status)
      if (status /= 0) out_file = 'hello_name.txt'
      open (newunit=unit, file=trim(out_file), action='write', status='replace')
      write (unit, '(a)') trim(line)
      close (unit)
    end if
    do
      call sleep_ms(100)
    end do
  end subroutine
end module hello_routines

program hello
  use ravendel
  use hello_routines
  implicit none
  call run_program(settings, principal)
end program hello
