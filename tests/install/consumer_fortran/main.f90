program consumer
  use ravendel
  implicit none
  call run_program(settings, principal)
contains
  integer function settings()
    settings = menu_append(1, MENU_ENABLED, '&File', cb_none)
  end function
  subroutine principal()
    print '(a)', 'consumer'
  end subroutine
end program consumer
