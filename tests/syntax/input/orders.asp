<%@ Language="VBScript" CodePage="65001" %>
<%
' SPDX-License-Identifier: MIT
' Order list page.  TODO: page the results.
Option Explicit
Response.Buffer = True

Dim conn, rs, sql, pageTitle, total, i
Const MAX_ROWS = 50
Const TAX_RATE = 0.19
pageTitle = "Open orders"
total = 0

Function FormatPrice(value)
    FormatPrice = FormatNumber(value * (1 + TAX_RATE), 2) & " EUR"
End Function

Sub WriteRow(name, amount)
    Response.Write "<tr><td>" & Server.HTMLEncode(name) & "</td>"
    Response.Write "<td>" & FormatPrice(amount) & "</td></tr>" & vbCrLf
End Sub

Class Basket
    Private items
    Public Property Get Count
        Count = UBound(items) + 1
    End Property
End Class

If Request.QueryString("status") = "" Then
    sql = "SELECT name, amount FROM orders WHERE open = 1"
ElseIf Len(Request.QueryString("status")) > 10 Then
    Response.Redirect "error.asp"
Else
    sql = "SELECT name, amount FROM orders WHERE status = """ & _
          Replace(Request.QueryString("status"), "'", "''") & """"
End If

On Error Resume Next
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open Application("ConnectionString")
If Err.Number <> 0 Then Response.Write "No database" : Response.End
Set rs = conn.Execute(sql)
%>
<!DOCTYPE html>
<html>
<head>
  <title><%= pageTitle %></title>
  <style>
    table { border-collapse: collapse; }
  </style>
</head>
<body>
<h1><%= pageTitle %> (<%= Date() %>)</h1>
<!-- the table is filled on the server -->
<table>
<%
i = 0
Do While Not rs.EOF And i < MAX_ROWS
    WriteRow rs("name"), rs("amount")
    total = total + CDbl(rs("amount"))
    i = i + 1
    rs.MoveNext
Loop

For i = 1 To 3 Step 1
    Select Case i
        Case 1
            Session("seen") = True
        Case Else
            Rem nothing to do here
    End Select
Next
rs.Close
Set rs = Nothing
Dim mask : mask = &HFF
Dim since : since = #2024-01-31#
%>
</table>
<p>Total: <%= FormatPrice(total) %></p>
<script>
  document.title += " - " + "<%= MAX_ROWS %> rows";
</script>
</body>
</html>
