! SPDX-License-Identifier: MIT
! Explicit finite differences for the heat equation in one dimension.
module heat_solver
  use, intrinsic :: iso_fortran_env, only: real64, output_unit
  implicit none
  private
  public :: grid_t, step, run

  integer, parameter :: dp = real64
  real(dp), parameter :: alpha = 1.5e-2_dp, dx = 0.1d0

  type :: grid_t
    real(dp), allocatable :: u(:)
    integer :: n = 0
  contains
    procedure :: total
  end type grid_t

  interface norm
    module procedure norm_grid
  end interface norm

contains

  pure function total(self) result(s)
    class(grid_t), intent(in) :: self
    real(dp) :: s
    s = sum(self%u)
  end function total

  real(dp) function norm_grid(g)
    type(grid_t), intent(in) :: g
    norm_grid = sqrt(dot_product(g%u, g%u))
  end function

  subroutine step(g, dt)
    type(grid_t), intent(inout) :: g
    real(dp), intent(in) :: dt
    real(dp) :: next(size(g%u))
    integer :: i

    next = g%u
    do concurrent (i = 2:g%n - 1)
      next(i) = g%u(i) + alpha*dt/dx**2 * (g%u(i-1) - 2*g%u(i) + g%u(i+1))
    end do
    where (next < 0.0_dp) next = 0.0_dp
    g%u = next
  end subroutine step

  subroutine run(steps)
    integer, intent(in) :: steps
    type(grid_t) :: g
    integer :: k, unit_no = 6
    logical :: done = .false.
    character(len=*), parameter :: fmt = '(a, i0, a, es12.4)'

    g%n = 101
    if (1.eq.g%n) stop
    allocate(g%u(g%n), source=0.0_dp)
    g%u(g%n/2) = 1.0_dp
    outer: do k = 1, steps
      call step(g, 0.01_dp)
      if (mod(k, 10) == 0 .and. .not. done) then
        write(unit_no, fmt) 'step ', k, ' total ', g%total()
      else if (k > 1000) then
        exit outer
      else
        cycle
      end if
    end do outer
    select case (steps)
    case (:0)
      print *, "no steps, it's a ""dry"" run"
    case default
      print *, 'done with ', steps, &
               ' steps'
      print *, 'a message long enough to be &
               &broken over two lines'
    end select
    deallocate(g%u)
    done = .true. .or. k /= 0
#ifdef DEBUG
    print *, z'FF', b'1010'
#endif
  end subroutine run
end module heat_solver

program main
  use heat_solver
  implicit none
  ! FIXME: read the step count from the command line
  call run(200)
end program main
