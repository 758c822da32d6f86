// SPDX-License-Identifier: MIT
/* Rules for the droppers seen in the March campaign.
   TODO: tighten the PDF rule once more samples arrive. */
import "pe"
import "math"
include "common.yar"

private rule IsPE
{
    condition:
        uint16(0) == 0x5A4D and uint32(uint32(0x3C)) == 0x00004550
}

global rule SmallFile
{
    condition:
        filesize < 10MB
}

rule Dropper_Campaign_March : dropper loader
{
    meta:
        author = "Velloram contributors"
        description = "Loader with an XOR-encoded \"config\" block"
        severity = 7
        confidence = 0.8
        active = true
        date = "2024-03-18"

    strings:
        $mz = { 4D 5A 90 00 }
        $stub = { E8 ?? ?? ?? ?? 5? [2-4] ( 8B | 89 ) 4? ~00 }
        $key = { 6A 40 [4] 68 00 30 00 00 [-] C3 }   // jump of any length
        $url = "http://update.example.org/" ascii wide nocase
        $mutex = "Global\\MarchMutex" fullword
        $xored = "config" xor(0x01-0xff)
        $b64 = "powershell" base64 base64wide
        $re = /https?:\/\/[a-z0-9.-]+\/gate\.php\?id=[0-9]{4,8}/ nocase
        $name = /loader_v[0-9]\.[0-9]/is
        $tab = "col1\tcol2\x41"

    condition:
        IsPE and SmallFile and
        ($mz at 0) and
        2 of ($stub, $key, $url) and
        #url > 1 and @stub[1] < 0x1000 and !stub[1] == 12 and
        any of ($x*, $b64) and
        for all i in (1..#key) : (@key[i] > entrypoint) and
        math.entropy(0, filesize) > 7.2 and
        pe.number_of_sections > 3 and
        pe.imports("kernel32.dll", "VirtualAlloc") and
        not $re in (0..1024)
}

rule Document_Macro
{
    meta:
        reference = "https://example.org/reports/macro"
    strings:
        $auto = "AutoOpen" nocase
        $shell = "Shell" fullword
    condition:
        all of them and pe.machine != 0 or int8be(4) == -1 or
        $auto matches /Auto(Open|Exec)/ or
        pe.sections[0].name icontains ".text" and none of ($shell) or false
}
