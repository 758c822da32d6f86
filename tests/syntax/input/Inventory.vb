' SPDX-License-Identifier: MIT
Option Strict On
Imports System
Imports System.Collections.Generic

#Region "Model"
Namespace Shop
    <Serializable()>
    Public Structure Item
        Public Name As String
        Public Count As Integer
        Public Price As Decimal
    End Structure

    Public Enum Kind
        Food = 1
        Tool
    End Enum

    Public Interface IStock
        Function Total() As Decimal
    End Interface

    Public Class Stock
        Implements IStock
        Private ReadOnly _items As New List(Of Item)
        Private Const Limit As Integer = &HFF
        Private _owner As String = "north"

        Public Property Owner() As String
            Get
                Return _owner
            End Get
            Set(ByVal value As String)
                _owner = value
            End Set
        End Property

        Public Sub Add(ByVal name As String, ByVal count As Integer, Optional ByVal price As Decimal = 0D)
            If _items.Count >= Limit Then
                Throw New InvalidOperationException("stock is full")
            End If
            _items.Add(New Item With {.Name = name, .Count = count, .Price = price})
        End Sub

        ' TODO: cache the total
        Public Function Total() As Decimal Implements IStock.Total
            Dim sum As Decimal = 0
            For Each it As Item In _items
                sum += it.Count * it.Price
            Next
            Return sum
        End Function
    End Class
End Namespace
#End Region

Module Program
    Sub Main(ByVal args() As String)
        Dim s As New Shop.Stock()
        s.Add("bolts", 250, 0.04D)
        Dim ratio As Double = 2.5E-3
        Dim mask As Integer = &HFF
        Dim perms As Integer = &O755
        Dim bits As Integer = &B1010
        Dim total# = 1.5
        Dim ok As Boolean = True AndAlso Not False
        Dim title As String = "It said ""hi"""
#If DEBUG Then
        Console.WriteLine("debug")
#End If
        Select Case s.Total()
            Case Is > 100D
                Console.WriteLine("big")
            Case Else
                Console.WriteLine("small")
        End Select
        Try
            For i As Integer = 1 To 3
                Console.WriteLine(i)
            Next
        Catch ex As Exception
            Console.WriteLine(ex.Message)
        Finally
            ok = False
        End Try
        Do While ok
            ok = False
        Loop
        While mask > 0
            mask \= 2
        End While
        Using w As New IO.StringWriter()
            w.Write(title & CStr(ratio) & perms.ToString())
        End Using
        If s Is Nothing Then Return
        REM done
    End Sub
End Module
