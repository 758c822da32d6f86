; SPDX-License-Identifier: MIT
; Desktop helpers.  TODO: make the paths configurable.
#Requires AutoHotkey v2.0
#SingleInstance Force
#Include %A_ScriptDir%\lib\tools.ahk   ; shared helpers

/*
  Block comment: hotkeys for the editor and the browser.
  FIXME: Win+E clashes with Explorer.
*/

global LogFile := A_ScriptDir "\hotkeys.log"
global MaxRetries := 3
Mask := 0xFF
Ratio := 0.75
Count := 0

::btw::by the way
:*:@@::someone@example.org
::sig::Best regards,`nThe Team

^!t::
{
    Run "notepad.exe"
    WinWaitActive "ahk_exe notepad.exe", , 2
    Send "Hello from AutoHotkey{Enter}"
}

#e::Run A_ScriptDir

F12::
{
    static toggled := false
    toggled := !toggled
    ToolTip toggled ? "On" : "Off"
    SetTimer () => ToolTip(), -1000
}

~LButton & RButton::MsgBox "Both buttons"

Log(message, level := "info")
{
    global LogFile
    stamp := FormatTime(A_Now, "yyyy-MM-dd HH:mm:ss")
    FileAppend stamp " [" level "] " message "`n", LogFile
    return true
}

class Counter extends Object
{
    value := 0

    Increment(step := 1)
    {
        this.value += step
        if (this.value > 100 and not IsSet(Limit))
            throw Error("too many")
        return this.value
    }
}

CheckWindow()
{
    loop MaxRetries
    {
        if WinExist("Untitled - Notepad")
        {
            WinActivate
            break
        }
        else if (A_Index = 2)
            continue
        Sleep 250
    }
    try
    {
        result := RegExMatch("abc123", "\d+", &match)
    }
    catch Error as err
    {
        MsgBox "Failed: " err.Message
    }
    finally
    {
        Log("checked window")
    }
    switch A_UserName
    {
        case "admin":
            MsgBox 'Hello, admin! It`'s "you".'
        default:
            MsgBox "Hello, " A_UserName
    }
    for index, name in ["a", "b", "c"]
        Count += index
    while (Count < 10)
        Count++
    return Count
}

OldStyle:
    MsgBox, The value is %Count%
return

Esc::ExitApp
