(* SPDX-License-Identifier: MIT *)
(* A thread-safe counter object; (* nested *) comments close properly. *)
MODULE Counter EXPORTS Main;

IMPORT IO, Fmt, Thread, Text;

<* FATAL Thread.Alerted *>

CONST
  Limit = 16_FF;
  Bits = 2_1010;
  Ratio = 2.5E-1;
  Name = "counter\t\"main\"";
  Tab = '\t';
  Letter = 'x';

TYPE
  T = OBJECT
    mu: MUTEX;
    value: INTEGER := 0;
  METHODS
    inc (by: INTEGER := 1) := Inc;
    get (): INTEGER := Get;
  END;

  Pair = RECORD
    a, b: CARDINAL;
  END;

EXCEPTION Overflow (INTEGER);

PROCEDURE Inc (self: T; by: INTEGER) RAISES {Overflow} =
  BEGIN
    LOCK self.mu DO
      IF self.value + by > Limit THEN
        RAISE Overflow (self.value)
      END;
      INC (self.value, by)
    END
  END Inc;

PROCEDURE Get (self: T): INTEGER =
  BEGIN
    LOCK self.mu DO RETURN self.value END
  END Get;

(* TODO: print through a writer *)
PROCEDURE Show (r: REFANY) =
  BEGIN
    TYPECASE r OF
    | NULL => IO.Put ("nil\n")
    | T (c) => IO.Put (Fmt.Int (c.get ()) & "\n")
    ELSE
      IO.Put ("unknown\n")
    END
  END Show;

VAR
  c := NEW (T, mu := NEW (MUTEX));
  p: Pair;
  done := FALSE;

BEGIN
  TRY
    FOR i := 1 TO 20 DO
      c.inc (i)
    END
  EXCEPT
  | Overflow (v) => IO.Put ("overflow at " & Fmt.Int (v) & "\n")
  FINALLY
    Show (c)
  END;
  WHILE NOT done DO done := TRUE END;
  REPEAT p.a := p.a + 1 UNTIL p.a > 2;
  LOOP EXIT END;
  WITH x = c.get () DO
    CASE x OF
    | 0 => IO.Put ("zero")
    ELSE IO.Put (Name)
    END
  END;
  IO.Put (Fmt.Int (Bits) & Fmt.Real (Ratio) & Text.FromChar (Tab) & Text.FromChar (Letter) & "\n")
END Counter.
