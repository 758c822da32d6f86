' SPDX-License-Identifier: MIT
' Channel entry point.  TODO: handle deep links from search.
Library "v30/bslCore.brs"

#const DEBUG = true
#if DEBUG
    ' debug builds log more
#end if

Sub Main(args as Dynamic)
    screen = CreateObject("roSGScreen")
    port = CreateObject("roMessagePort")
    screen.SetMessagePort(port)
    scene = screen.CreateScene("HomeScene")
    screen.Show()

    if args.contentId <> invalid and args.mediaType <> invalid then
        scene.deepLink = { id: args.contentId, kind: args.mediaType }
    end if

    while true
        msg = wait(0, port)
        if type(msg) = "roSGScreenEvent" and msg.IsScreenClosed() then return
    end while
End Sub

Function LoadCatalog(url as String) as Object
    transfer = CreateObject("roUrlTransfer")
    transfer.SetUrl(url)
    body = transfer.GetToString()
    if Len(body) = 0 then
        print "empty response from "; url
        return invalid
    else if Left(body, 1) <> "{" then
        ? "not JSON: """ + Left(body, 20) + """"
        return invalid
    end if
    return ParseJson(body)
End Function

Function Summarise(items as Object) as String
    total% = 0
    price# = 0.0
    ratio! = 2.5e-1
    mask = &hFF
    for each item in items
        total% = total% + 1
        price# = price# + item.price
    end for
    for i = 0 to items.Count() - 1 step 2
        if items[i].featured = true then exit for
    next
    count = 0
    while count < 10 and not (count mod 3 = 1)
        count++
    end while
    return Str(total%) + " items, " + StrI(Int(price# * 100)) + " cents"
End Function

Function MakeRow(title as String, entries as Object) as Object
    row = {
        title: title
        entries: entries
        size: entries.Count()
        visible: true
    }
    m.rows = [row]
    try
        row.first = entries[0]
    catch e
        print "no entries: "; e.message
    end try
    return row
End Function

retry:
    goto retry
