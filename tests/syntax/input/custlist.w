/* custlist.p: list customers with a balance over a limit
   /* nested comments are allowed */
   TODO: sort by region */
&SCOPED-DEFINE MAX-ROWS 50
{includes/common.i}

DEFINE VARIABLE dLimit AS DECIMAL NO-UNDO INITIAL 1000.50.
DEFINE VARIABLE iCount AS INTEGER NO-UNDO.
DEFINE VARIABLE cName  AS CHARACTER NO-UNDO FORMAT "x(30)".
DEFINE TEMP-TABLE ttCust NO-UNDO
    FIELD CustNum AS INTEGER
    FIELD Name    AS CHARACTER
    INDEX idxNum IS PRIMARY UNIQUE CustNum.

FUNCTION fmtBalance RETURNS CHARACTER (INPUT dValue AS DECIMAL):
    RETURN STRING(dValue, "->>,>>9.99").
END FUNCTION.

FOR EACH Customer NO-LOCK WHERE Customer.Balance > dLimit BY Customer.Name:
    iCount = iCount + 1.
    IF iCount > {&MAX-ROWS} THEN LEAVE.
    CREATE ttCust.
    ASSIGN ttCust.CustNum = Customer.CustNum
           ttCust.Name    = Customer.Name.
    DISPLAY Customer.Name fmtBalance(Customer.Balance) FORMAT "x(12)" WITH FRAME f DOWN.
END.

&IF DEFINED(DEBUG) &THEN
MESSAGE "rows:" iCount "~nlast:" cName VIEW-AS ALERT-BOX.
&ENDIF

DO WHILE iCount > 0:
    iCount = iCount - 1.
END.
FIND FIRST Customer WHERE Customer.CustNum = 1 NO-LOCK NO-ERROR.
IF AVAILABLE Customer THEN cName = 'found ' + Customer.Name.
ELSE cName = ?.
DEFINE VARIABLE lDone AS LOGICAL NO-UNDO INITIAL TRUE. // done flag
