(* SPDX-License-Identifier: MIT *)
(* Stock keeping in Component Pascal; (* nested *) comments are fine. *)
MODULE ShopInventory;

  IMPORT Log := StdLog, Strings;

  CONST
    max* = 100;
    mask = 0FFH;
    bell = 7X;
    ratio = 2.5E-1;

  TYPE
    Item* = POINTER TO ItemDesc;
    ItemDesc* = EXTENSIBLE RECORD
      name-: ARRAY 32 OF CHAR;
      count*: INTEGER;
      price: REAL;
      next: Item
    END;

    Food* = POINTER TO RECORD (ItemDesc)
      expires: LONGINT
    END;

    Visitor* = ABSTRACT RECORD END;

  VAR
    first: Item;
    size-: INTEGER;

  PROCEDURE (v: Visitor) Visit* (it: Item), NEW, ABSTRACT;

  PROCEDURE Add* (IN name: ARRAY OF CHAR; count: INTEGER; price: REAL);
    VAR it: Item;
  BEGIN
    ASSERT(size < max, 20);
    NEW(it);
    it.name := name$;
    it.count := count;
    it.price := price;
    it.next := first;
    first := it;
    INC(size)
  END Add;

  (* TODO: cache the total *)
  PROCEDURE Total* (): REAL;
    VAR it: Item; sum: REAL;
  BEGIN
    sum := 0; it := first;
    WHILE it # NIL DO
      sum := sum + it.count * it.price;
      it := it.next
    END;
    RETURN sum
  END Total;

  PROCEDURE Describe (it: Item);
  BEGIN
    WITH it: Food DO
      Log.String("food")
    ELSE
      Log.String('other')
    END;
    IF it.count > 10 THEN
      Log.String(" many")
    ELSIF it.count = 0 THEN
      Log.String(" none")
    END;
    CASE it.count OF
    | 1: Log.String(" one")
    ELSE
    END;
    Log.Ln
  END Describe;

  PROCEDURE Report*;
    VAR i: INTEGER; ok: BOOLEAN;
  BEGIN
    FOR i := 1 TO 3 BY 1 DO Log.Int(i) END;
    REPEAT DEC(i) UNTIL i = 0;
    LOOP EXIT END;
    ok := TRUE & ~FALSE;
    Describe(first);
    Log.Real(Total() * ratio); Log.Int(mask); Log.Char(bell); Log.Ln
  END Report;

BEGIN
  first := NIL; size := 0
CLOSE
  first := NIL
END ShopInventory.
