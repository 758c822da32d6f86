      * SPDX-License-Identifier: MIT
      * Monthly payroll summary, fixed source form.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. PAYROLL.
       AUTHOR. VELLORAM CONTRIBUTORS.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT EMPLOYEE-FILE ASSIGN TO "EMPLOYEES.DAT"
               ORGANIZATION IS LINE SEQUENTIAL
               FILE STATUS IS WS-STATUS.
       DATA DIVISION.
       FILE SECTION.
       FD  EMPLOYEE-FILE.
       01  EMPLOYEE-RECORD.
           05 EMP-ID              PIC 9(6).
           05 EMP-NAME            PIC X(30).
           05 EMP-SALARY          PIC S9(7)V99 COMP-3.
       WORKING-STORAGE SECTION.
       01  WS-STATUS              PIC XX VALUE SPACES.
           88 WS-EOF              VALUE "10".
       01  WS-TOTAL               PIC 9(9)V99 VALUE ZERO.
       01  WS-COUNT               PIC 9(5) VALUE 0.
       01  WS-RATE                PIC V999 VALUE .125.
       01  WS-LINE                PIC X(60).
       77  WS-HEX                 PIC X(2) VALUE X"0D0A".
       PROCEDURE DIVISION.
       MAIN-PARA.
           OPEN INPUT EMPLOYEE-FILE
           PERFORM READ-NEXT
           PERFORM UNTIL WS-EOF
               ADD EMP-SALARY TO WS-TOTAL
               ADD 1 TO WS-COUNT
               IF EMP-SALARY > 100000.00
                   DISPLAY "HIGH EARNER: " EMP-NAME
               ELSE
                   CONTINUE
               END-IF
               PERFORM READ-NEXT
           END-PERFORM
           CLOSE EMPLOYEE-FILE
           EXEC SQL
               SELECT COUNT(*) INTO :WS-COUNT
                 FROM EMPLOYEES
                WHERE SALARY > 100000 AND NAME <> 'X'
           END-EXEC
           PERFORM SHOW-TOTALS
           GOBACK.
      * TODO: write the totals to a report file
       READ-NEXT.
           READ EMPLOYEE-FILE
               AT END SET WS-EOF TO TRUE
           END-READ.
       SHOW-TOTALS SECTION.
           EVALUATE TRUE
               WHEN WS-COUNT = 0
                   DISPLAY 'NO EMPLOYEES, SO IT''S EMPTY'
               WHEN OTHER
                   COMPUTE WS-LINE = FUNCTION TRIM(EMP-NAME)
                   COMPUTE WS-TOTAL = FUNCTION NET-PAY(WS-TOTAL)
                   DISPLAY "EMPLOYEES: " WS-COUNT " TOTAL: " WS-TOTAL
                   DISPLAY FUNCTION CURRENT-DATE
           END-EVALUATE
           MOVE -12 TO WS-COUNT
           STOP RUN.
       END PROGRAM PAYROLL.
      / A page break, then a debugging line and a continued literal.
      D    DISPLAY "DEBUG"
           DISPLAY "A VERY LONG MESSAGE THAT GOES ON AND ON FOR THE WHOLE
      -        " LINE".
000100 IDENTIFICATION DIVISION.                                         PAY00010
000200 PROGRAM-ID. CHECKS.                                              PAY00020
000300 PROCEDURE DIVISION.                                              PAY00030
000400     DISPLAY "OK".                                                PAY00040
000500     STOP RUN.                                                    PAY00050
000600 END PROGRAM CHECKS.                                              PAY00060
       >>SOURCE FORMAT IS FREE
*> Free form from here: no columns.
IDENTIFICATION DIVISION.
PROGRAM-ID. FREE-PART.
PROCEDURE DIVISION.
    DISPLAY "free form" *> trailing comment
    EXEC SQL UPDATE EMPLOYEES SET SALARY = SALARY * 1.05 END-EXEC
    STOP RUN.
END PROGRAM FREE-PART.
