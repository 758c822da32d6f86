; SPDX-License-Identifier: MIT
; Stock keeping in PureBasic.
EnableExplicit
XIncludeFile "common.pbi"

#MaxItems = 100
#Title$ = "Inventory"

Structure Item
  name.s
  count.i
  price.d
EndStructure

Enumeration Kind
  #KindFood
  #KindTool
EndEnumeration

DeclareModule Stock
  Declare Add(name.s, count.i, price.d = 0.0)
EndDeclareModule

Module Stock
  Global NewList items.Item()

  Procedure Add(name.s, count.i, price.d = 0.0)
    If ListSize(items()) >= #MaxItems
      ProcedureReturn #False
    EndIf
    AddElement(items())
    items()\name = name
    items()\count = count
    items()\price = price
    ProcedureReturn #True
  EndProcedure
EndModule

; TODO: cache the total
Procedure.d Total()
  Protected sum.d = 0
  ForEach Stock::items()
    sum + Stock::items()\count * Stock::items()\price
  Next
  ProcedureReturn sum
EndProcedure

Macro Twice(x)
  (x) * 2
EndMacro

Procedure Show(*value.Integer)
  Select *value\i
    Case 0
      PrintN("empty")
    Default
      PrintN(~"count:\t" + Str(*value\i))
  EndSelect
EndProcedure

If OpenConsole()
  Stock::Add("bolts", 250, 0.04)
  Define i.i, mask = $FF, bits = %1010, ratio.f = 2.5
  Define c.c = 'x'
  For i = 1 To 3 Step 1
    PrintN(Str(Twice(i)))
  Next
  While mask > 0
    mask >> 1
  Wend
  Repeat
    i - 1
  Until i <= 0
  CompilerIf #PB_Compiler_Debugger
    Debug "debug build"
  CompilerEndIf
  With Stock::items()
  EndWith
  Show(@i)
  PrintN(#Title$ + " " + StrF(Total(), 2) + " " + Str(bits) + " " + StrF(ratio) + " " + Chr(c))
  CloseConsole()
EndIf
