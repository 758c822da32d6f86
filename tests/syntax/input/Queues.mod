(* SPDX-License-Identifier: MIT *)
(* A bounded queue of cardinals; (* nested comments *) are allowed. *)
IMPLEMENTATION MODULE Queues;

<* ASSIGN (Overflow, TRUE) *>

FROM SYSTEM IMPORT ADDRESS, TSIZE;
FROM Storage IMPORT ALLOCATE, DEALLOCATE;
IMPORT InOut;

CONST
  Capacity = 100;
  Mask = 0FFH;
  Perms = 755B;
  Bell = 7C;
  Rate = 1.5E-3;
  NewMask = 0xFF;
  NewBits = 0b1010;
  Tab = 0u9;

TYPE
  Index = [0 .. Capacity - 1];
  Name = ARRAY [0..31] OF CHAR;
  Queue = POINTER TO QueueRec;
  QueueRec = RECORD
    items: ARRAY Index OF CARDINAL;
    head, tail: Index;
    count: CARDINAL
  END;

PROCEDURE Create(VAR q: Queue);
BEGIN
  NEW(q);
  q^.head := 0; q^.tail := 0; q^.count := 0
END Create;

PROCEDURE Put(q: Queue; x: CARDINAL): BOOLEAN;
BEGIN
  IF q^.count = Capacity THEN
    RETURN FALSE
  ELSIF q = NIL THEN
    HALT
  END;
  q^.items[q^.tail] := x;
  q^.tail := (q^.tail + 1) MOD Capacity;
  INC(q^.count);
  RETURN TRUE
END Put;

(* TODO: report underflow to the caller *)
PROCEDURE Get(q: Queue; VAR x: CARDINAL);
BEGIN
  WITH q^ DO
    x := items[head];
    head := (head + 1) MOD Capacity;
    DEC(count)
  END
END Get;

PROCEDURE Drain(q: Queue);
  VAR x, total: CARDINAL; i: INTEGER; r: REAL;
BEGIN
  total := 0;
  WHILE q^.count > 0 DO
    Get(q, x);
    total := total + x
  END;
  FOR i := 1 TO 3 BY 1 DO
    InOut.WriteInt(i, 4)
  END;
  REPEAT
    DEC(total)
  UNTIL total = 0;
  LOOP
    EXIT
  END;
  CASE total OF
    0: InOut.WriteString("empty")
  | 1 .. 9: InOut.WriteString('a few')
  ELSE
    InOut.WriteString("many")
  END;
  r := FLOAT(total) * Rate;
  InOut.WriteLn
END Drain;

BEGIN
  InOut.WriteString("Queues ready"); InOut.WriteLn
END Queues.
! An R10 line comment after the module.
