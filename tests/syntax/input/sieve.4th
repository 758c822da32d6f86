\ SPDX-License-Identifier: MIT
\ sieve.4th: primes by the sieve of Eratosthenes, and a few helpers.
\ TODO: use a bit array instead of one byte per number.

DECIMAL

1000 CONSTANT LIMIT
CREATE FLAGS  LIMIT ALLOT
VARIABLE #PRIMES
0 VALUE LARGEST
2VARIABLE RANGE
DEFER REPORT

: CLEAR-FLAGS ( -- )  FLAGS LIMIT 1 FILL ;

: PRIME? ( n -- flag )  FLAGS + C@ 0<> ;

: STRIKE ( n -- )  \ mark every multiple of n, starting at n*n
   DUP DUP * BEGIN DUP LIMIT < WHILE
      0 OVER FLAGS + C!  OVER +
   REPEAT 2DROP ;

: SIEVE ( -- )
   CLEAR-FLAGS  0 #PRIMES !
   LIMIT 2 ?DO
      I PRIME? IF
         I STRIKE  1 #PRIMES +!  I TO LARGEST
      THEN
   LOOP ;

: .PRIMES ( -- )
   LIMIT 2 DO I PRIME? IF I . THEN LOOP CR ;

: SUMMARY ( -- )
   ." Found " #PRIMES @ . ." primes below " LIMIT . CR
   ." The largest is " LARGEST . CR ;

' SUMMARY IS REPORT

: CLASSIFY ( n -- )
   CASE
      0 OF ." zero" ENDOF
      1 OF ." one" ENDOF
      DUP 0< IF ." negative" ELSE ." many" THEN
   ENDCASE CR ;

: COUNTDOWN ( n -- )
   BEGIN DUP . 1- DUP 0= UNTIL DROP ;

: FOREVER ( -- )  BEGIN KEY? UNTIL ;

: NUMBERS ( -- )
   $FF . #99 . %1010 . 'A' . -42 . 123. D. ;

: GREETING ( -- addr u )  S" Hello, Forth" ;
: ESCAPED ( -- addr u )  S\" tab\there\n" ;
: CHECKED ( n -- )  0< ABORT" negative argument" ;

: [HEX] ( -- )  HEX ; IMMEDIATE

: ADD-ONE ( n -- n+1 )  [ 1 ] LITERAL + ;
: FIRST-CHAR ( -- c )  [CHAR] x ;
: SQUARE ( n -- n*n )  DUP * ;
: CUBE ( n -- n^3 )  DUP SQUARE * ;

:NONAME ( -- )  ." anonymous" CR ; DROP

.( Loading the sieve ) CR
( A parenthesised comment
  that spans two lines. )
1.5E0 FDROP
SIEVE REPORT
7 CLASSIFY  3 COUNTDOWN
GREETING TYPE CR
5 CUBE . CR
