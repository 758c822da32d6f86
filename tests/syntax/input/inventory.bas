' SPDX-License-Identifier: MIT
' Stock keeping in FreeBASIC.
#include once "crt/string.bi"
#define MAX_ITEMS 100
#ifdef __FB_DEBUG__
#print "debug build"
#endif

/' A block comment
   over two lines; TODO: load from disk '/

Type Item
    nm As String * 32
    count As Integer
    price As Double
End Type

Type Stock
    items(1 To MAX_ITEMS) As Item
    size As Integer
    Declare Sub Add(ByRef nm As String, ByVal count As Integer, ByVal price As Double)
    Declare Function Total() As Double
End Type

Enum Kind
    kFood = 1
    kTool
End Enum

Sub Stock.Add(ByRef nm As String, ByVal count As Integer, ByVal price As Double)
    If This.size >= MAX_ITEMS Then Exit Sub
    This.size += 1
    With This.items(This.size)
        .nm = nm
        .count = count
        .price = price
    End With
End Sub

Function Stock.Total() As Double
    Dim As Double sum = 0
    For i As Integer = 1 To This.size
        sum += This.items(i).count * This.items(i).price
    Next i
    Return sum
End Function

Namespace Report
    Sub Show(ByRef s As Stock)
        Dim k As Kind = kTool
        Select Case k
        Case kFood
            Print "food"
        Case Else
            Print "tool"
        End Select
        Print Using "Total: ####.##"; s.Total()
    End Sub
End Namespace

Dim s As Stock
s.Add("bolts", 250, 0.04)
s.Add("nuts", 400, 2.5e-2)
Dim mask As UInteger = &HFF
Dim perms As Integer = &O755
Dim bits As UByte = &B1010
Dim title$ = "It said ""hi"""
Dim esc As String = !"tab\there\n"
Dim ratio! = .5
Dim done As Boolean = False
Do While Not done
    done = True
Loop
While s.size < 0
    s.size += 1
Wend
If s.Total() > 1 Then
    Report.Show(s)
ElseIf s.size = 0 Then
    Print "empty"
Else
    Print Left(title$, 4); esc; mask; perms; bits; ratio!
End If
REM the end
Sleep
