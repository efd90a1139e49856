! The course launcher's start-up and title screen written in Fortran: the
! same menu bar, window layout, font chain, logo, palette and title lines.
! Run it in the course folder (it loads Logo.bmp from there). The menu items
! of the lessons and pages do nothing here.
module korva_title_screen
  use, intrinsic :: iso_c_binding, only: c_intptr_t
  use ravendel
  implicit none
  private
  public :: initial_settings, principal

  integer, parameter :: SETTLE = 50, AFTER_LAYOUT = 200, IDLE = 100, LAYOUT_SETTLE = 100
  integer, parameter :: MIN_HEIGHT = 450, MIN_WIDTH = 600, CENTRE_LIFT = 10
  integer, parameter :: FALLBACK_X = 10, FALLBACK_Y = 10, HEIGHT_RESERVE = 50, SHRINK = 25
  integer, parameter :: BACKGROUND = int(z'909090'), SECOND_PASS = int(z'505050'), WHITE = 15
  integer, parameter :: MAXIMUM_SIZE = 3, EXPLICIT = 4
  integer, parameter :: STATUS_BAR = 1, TILE = 2
  integer, parameter :: WARNING_OK = int(z'30')
  integer, parameter :: STANDARD_COLOURS(16) = [ &
    int(z'000000'), int(z'800000'), int(z'008000'), int(z'808000'), int(z'000080'), int(z'800080'), &
    int(z'008080'), int(z'C0C0C0'), int(z'808080'), int(z'FF0000'), int(z'00FF00'), int(z'FFFF00'), &
    int(z'0000FF'), int(z'FF00FF'), int(z'00FFFF'), int(z'FFFFFF')]
  character(len=*), parameter :: FONT_CHAIN(5) = [character(len=23) :: "t'tahoma'h30", &
    "t'times new roman'h37", "t'courier new'h28", "t'Arial'h35", "t'cac futura casual'h30"]

contains

  ! The text in the launcher's code page: this source is UTF-8, the
  ! runtime's texts are Latin-1.
  function l1(utf8) result(text)
    character(len=*), intent(in) :: utf8
    character(len=:), allocatable :: text
    integer :: i, n, lead
    allocate (character(len=len(utf8)) :: text)
    n = 0
    i = 1
    do while (i <= len(utf8))
      lead = ichar(utf8(i:i))
      n = n + 1
      if ((lead == 194 .or. lead == 195) .and. i < len(utf8)) then
        text(n:n) = char(ichar(utf8(i + 1:i + 1)) + merge(64, 0, lead == 195))
        i = i + 2
      else
        text(n:n) = utf8(i:i)
        i = i + 1
      end if
    end do
    text = text(1:n)
  end function

  subroutine nothing_here(checked)
    integer :: checked
    checked = checked
  end subroutine

  integer function initial_settings()
    integer :: ok
    ok = 1
    call item(1, '&Aulas', cb_none)
    call item(1, l1('&Sumário'), nothing_here)
    call item(1, 'Aula 0&1', nothing_here)
    call item(1, 'Aula 0&2', nothing_here)
    call item(1, 'Aula 0&3', nothing_here)
    call item(1, 'Aula 0&4', nothing_here)
    call item(1, 'Aula 0&5', nothing_here)
    call item(1, 'Aula 0&6', nothing_here)
    call item(1, 'Aula 0&7', nothing_here)
    call item(1, 'Aula 0&8', nothing_here)
    call item(1, 'Aula 0&9', nothing_here)
    call item(1, 'Aula 1&0', nothing_here)
    call item(1, 'A&ula 11', nothing_here)
    call item(1, 'Au&la 12', nothing_here)
    call item(2, '&Complemento', cb_none)
    call item(2, 'Aula 1&3', nothing_here)
    call item(2, 'Aula 1&4', nothing_here)
    call item(2, 'Aula 1&5', nothing_here)
    call item(3, 'I&mprimir', cb_none)
    call item(3, '&Escolher a Aula', nothing_here)
    call item(4, l1('&Informações'), cb_none)
    call item(4, '&Home Page', nothing_here)
    call separator(4)
    call item(4, '&Enviar Email', nothing_here)
    call separator(4)
    call item(4, '&Sobre', cb_about)
    call item(4, l1('&Advertência'), nothing_here)
    call item(4, '&Curriculum', nothing_here)
    call separator(4)
    call item(4, l1('Links em &Português'), nothing_here)
    call item(4, 'Links in E&nglish', nothing_here)
    call separator(4)
    call item(4, 'Link "&Valdoro"', nothing_here)
    call item(4, 'Link "&Quenlid"', nothing_here)
    call item(4, 'Link "&Marbeck"', nothing_here)
    call item(4, 'Link "&Orvessa"', nothing_here)
    call item(4, 'Link "&Wimbrel"', nothing_here)
    call item(4, 'Link "&Juvetta"', nothing_here)
    call item(4, 'Link "&Kelmora"', nothing_here)
    call item(4, 'Link "&Ubrion"', nothing_here)
    call separator(4)
    call item(4, 'Como Citar Este &Trabalho', nothing_here)
    call separator(4)
    call item(5, '&Sair', cb_none)
    call item(5, '&Sair', cb_exit)
    initial_settings = merge(-1, 0, ok == 1)
  contains
    subroutine item(menu, text, routine)
      integer, intent(in) :: menu
      character(len=*), intent(in) :: text
      procedure(menu_callback) :: routine
      if (menu_append(menu, MENU_ENABLED, text, routine) /= 1) ok = 0
    end subroutine
    subroutine separator(menu)
      integer, intent(in) :: menu
      if (menu_append(menu, MENU_SEPARATOR, '', cb_none) /= 1) ok = 0
    end subroutine
  end function

  subroutine principal()
    type(window_config) :: screen
    integer :: height, width
    if (about_set_text(l1('KORVA I' // char(10) // &
                          'Métodos Numéricos Aplicados à Engenharia das Estruturas I' // char(10) // &
                          'Dinâmica de Estruturas e Controle Ativo de Ruído e Vibração I' // char(10) // &
                          char(10) // 'Apresentações do curso, 2008-2009' // char(10) // &
                          'Orlando Tamarin')) /= 0) continue
    call sleep_ms(SETTLE)
    if (window_get_config(screen)) continue
    if (screen%surface_width <= 640) then
      if (message_box(l1('Este software não funciona adequadamente nesta resolução!'), l1('Atenção'), &
                      WARNING_OK) /= 0) continue
      call exit_program(0)
    end if
    call sleep_ms(SETTLE)
    height = 470
    width = 770
    call configura_janela(height, width)
    call sleep_ms(AFTER_LAYOUT)
    do
      call sleep_ms(IDLE)
    end do
  end subroutine

  ! Where the frame goes: centred when the wanted size fits the space for
  ! it, else that whole space less a reserve at the bottom.
  type(size_record) function frame_placement(max_w, max_h, height, width) result(r)
    integer, intent(in) :: max_w, max_h
    integer, intent(inout) :: height, width
    logical :: fits
    fits = .not. (width > max_w .or. height > max_h)
    width = max(width, MIN_WIDTH)
    height = max(height, MIN_HEIGHT)
    if (fits) then
      r = size_record(EXPLICIT, int((max_w - width) / 2.0), int((max_h - height) / 2.0 - CENTRE_LIFT), height, width)
    else
      r = size_record(EXPLICIT, FALLBACK_X, FALLBACK_Y, max_h - HEIGHT_RESERVE, max_w)
    end if
  end function

  subroutine restyle(handle, clear, set)
    integer(c_intptr_t), intent(in) :: handle
    integer, intent(in) :: clear, set
    if (window_set_style(handle, ior(iand(window_get_style(handle), not(clear)), set)) < 0) continue
  end subroutine

  subroutine configura_janela(height, width)
    integer, intent(inout) :: height, width
    type(window_config) :: layout
    type(size_record) :: frame
    integer :: i
    layout = window_config(surface_width=-1, surface_height=-1, text_columns=-1, text_rows=-1, colour_count=-1, &
                           font_cell=-1, title=' ', bits_per_pixel=0, mode=0, font_name=' ', font_cell_ext=0, &
                           font_flags=0)
    if (window_set_config(layout)) continue
    call sleep_ms(LAYOUT_SETTLE)

    if (gfx_set_bk_color_rgb(BACKGROUND) < -1) continue
    if (clear_screen(0) /= 0) continue
    if (menu_click(STATUS_BAR) /= 0) continue  ! the status bar, shown at start, goes

    if (window_get_size(FRAME_UNIT, MAXIMUM_SIZE, frame) /= 0) continue
    frame = frame_placement(frame%w, frame%h, height, width)
    if (window_set_size(FRAME_UNIT, frame) /= 0) continue
    if (menu_click(TILE) /= 0) continue  ! the graphics window fills the frame

    call restyle(window_get_handle(FRAME_UNIT), ior(WS_THICK_FRAME, WS_MAXIMIZE_BOX), WS_BORDER)
    call restyle(window_get_handle(0), ior(WS_CAPTION, ior(WS_SYS_MENU, WS_THICK_FRAME)), WS_BORDER)

    frame%w = frame%w - SHRINK
    frame%h = frame%h - SHRINK
    frame%type = EXPLICIT
    if (window_set_size(FRAME_UNIT, frame) /= 0) continue
    call sleep_ms(LAYOUT_SETTLE)

    if (fonts_initialize() < 0) continue
    do i = 1, size(FONT_CHAIN)
      if (font_set(FONT_CHAIN(i)) /= -1) exit
    end do

    if (image_load('Logo.bmp', 290, 170) /= 0) continue
    if (palette_remap_all(STANDARD_COLOURS) /= 0) continue

    if (gfx_set_color(WHITE) < -1) continue
    call draw_title(0, 0)
    if (gfx_set_color_rgb(SECOND_PASS) < -1) continue
    call draw_title(2, 2)
  end subroutine

  ! The four title lines; the second pass is drawn 2 pixels right and down.
  subroutine draw_title(dx, dy)
    integer, intent(in) :: dx, dy
    call line(l1('Métodos Numéricos Aplicados'), 175, 40)
    call line(l1('à Engenharia das Estruturas I'), 170, 80)
    call line(l1('Dinâmica de Estruturas e'), 200, 350)
    call line(l1('Controle Ativo de Ruído e Vibração I'), 100, 390)
  contains
    subroutine line(text, x, y)
      character(len=*), intent(in) :: text
      integer, intent(in) :: x, y
      if (gfx_move_to(x + dx, y + dy) < -1) continue
      call text_out(text)
    end subroutine
  end subroutine
end module korva_title_screen

program korva_title
  use ravendel, only: run_program
  use korva_title_screen
  implicit none
  call run_program(initial_settings, principal, standard_units=.false.)
end program korva_title
