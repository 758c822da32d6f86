#!/bin/sed -f
# SPDX-License-Identifier: MIT
# Normalise an INI-style configuration file.
# FIXME: continuation lines inside quoted values are not handled.

# Strip comments and trailing blanks, drop empty lines.
s/[[:space:]]*[#;].*$//
s/[ \t]\+$//
/^$/d

# Section headers: lower-case the name and trim it.
/^\[/ {
    s/^\[[[:space:]]*\([^]]*[^][:space:]]\)[[:space:]]*\]$/[\L\1]/
    h
    b
}

# key = value, with the key in upper case and a single space around "=".
s/^\([A-Za-z_][A-Za-z0-9_.]*\)[[:space:]]*=[[:space:]]*/\U\1\E = /

# Paths: another delimiter avoids escaping every slash.
s|/usr/local/|/opt/|g
s#\(prefix\) = \(.*\)#\1 = "\2"#2
s,home/[^/]*/,~/,gI

# Turn yes/no into true/false, case-insensitively, and print changes.
s/= *yes$/= true/ip
s/= *no$/= false/iw changes.log

# Swap letter case of the first field only.
y/abcdefghijklmnopqrstuvwxyz/ABCDEFGHIJKLMNOPQRSTUVWXYZ/
y,\,;,:|,

# Line ranges and steps.
1,5 {
    /^$/!s/^/  /
}
10,+3d
0~4 s/$/ \\/
$ a\
# end of file
/^\[old\]/,/^\[/ {
    /^\[old\]/!{
        /^\[/!d
    }
}
\%^legacy%,\%^end%I c\
legacy block removed\
(see changes.log)

# Insert a header before the first line.
1 i\
# generated - do not edit

# Join lines that end in a backslash.
:join
/\\$/ {
    N
    s/\\\n[[:space:]]*/ /
    t join
}

# Extended forms with GNU sed -E.
s/(([0-9]{1,3}\.){3}[0-9]{1,3})/<ip:\1>/g
s/\<([a-z]+)\>-\1/\1/2g
/^include[[:space:]]+/ {
    s///
    r included.conf
    R next-line.conf
}
/^exit$/ q 3
/^abort$/Q
/^debug$/ { l; l 40; = }
/^@/ { x; G; H; g; x }
/secret/ w secrets.txt
/^run / e echo hello
/^#/ { n; p; P; D }
F
z
v 4.2
T done
s/x/y/; s/a/b/; t; :done
