C     SPDX-License-Identifier: MIT
C     Gauss-Seidel iteration for a tridiagonal system.
*     Fixed source form: labels, continuation marks, sequence numbers.
      PROGRAM SOLVER
      IMPLICIT NONE
      INTEGER N, I, ITER, MAXIT
      PARAMETER (N = 50, MAXIT = 500)
      DOUBLE PRECISION A(N), B(N), C(N), D(N), X(N)
      DOUBLE PRECISION TOL, ERR, OLD
      LOGICAL CONV
      CHARACTER*20 TITLE
      DATA TOL /1.0D-8/, TITLE /'GAUSS''S METHOD'/
      INTEGER MASK
      DATA MASK /Z'00FF'/
      COMMON /WORK/ A, B, C, D
c     Fill the matrix; TODO check the boundary rows
      DO 10 I = 1, N
         A(I) = -1.0D0
         B(I) = 2.0D0
         C(I) = -1.0D0
         D(I) = 0.0D0
         X(I) = 0.0
   10 CONTINUE
      D(1) = 1.0D0
      D(N) = 1.0D0
      IF (1.EQ.N) STOP
      CONV = .FALSE.
      ITER = 0
   20 IF (ITER .GE. MAXIT .OR. CONV) GO TO 40
         ITER = ITER + 1
         ERR = 0.0D0
         DO I = 1, N
            OLD = X(I)
            IF (I .EQ. 1) THEN
               X(I) = (D(I) - C(I)*X(I+1)) / B(I)
            ELSE IF (I .EQ. N) THEN
               X(I) = (D(I) - A(I)*X(I-1)) / B(I)
            ELSE
               X(I) = (D(I) - A(I)*X(I-1)
     &                - C(I)*X(I+1)) / B(I)
            END IF
            ERR = MAX(ERR, ABS(X(I) - OLD))
         END DO
         CONV = ERR .LT. TOL
      GO TO 20
   40 CONTINUE
      WRITE (*, 100) TITLE, ITER, ERR
  100 FORMAT (1X, A, ' STOPPED AFTER ', I5, ' STEPS, ERROR ', E12.4)
      CALL REPORT(X, N)
      STOP
      END

      SUBROUTINE REPORT(X, N)
      INTEGER N, K
      DOUBLE PRECISION X(N)
      DO 50 K = 1, N, 10
         PRINT *, K, X(K)
   50 CONTINUE
      RETURN
      END
!     A free-form comment mark also works in column 1.
      SUBROUTINE SCALE(X, N, F)                                         SCAL0010
      INTEGER N, J                                                      SCAL0020
      REAL X(N), F                                                      SCAL0030
      DO J = 1, N                                                       SCAL0040
         X(J) = X(J) * F                                                SCAL0050
      END DO                                                            SCAL0060
D     PRINT *, 'SCALED BY ', F
      END                                                               SCAL0070
