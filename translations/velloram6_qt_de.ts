<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>Language</name>
    <message>
        <source>Alerts</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>SPDX-Comments</source>
        <translation>SPDX-Kommentare</translation>
    </message>
    <message>
        <source>Modelines</source>
        <translation>Modezeilen</translation>
    </message>
    <message>
        <source>INI Files</source>
        <translation>INI-Dateien</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Log File</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>Plain Text</source>
        <translation>Reiner Text</translation>
    </message>
</context>
<context>
    <name>Language Section</name>
    <message>
        <source>Sources</source>
        <translation>Quelltext</translation>
    </message>
    <message>
        <source>Markup</source>
        <translation>Auszeichnung</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Scientific</source>
        <translation>Wissenschaft</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Assembler</source>
        <translation>Assembler</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstige</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Updating syntax definition for '%1' to version %2…</source>
        <comment>@info</comment>
        <translation>Syntaxdefinition für „%1“ wird auf Version %2 aktualisiert…</translation>
    </message>
    <message>
        <source>Downloading new syntax definition for '%1'…</source>
        <comment>@info</comment>
        <translation>Neue Syntaxdefinition für „%1“ wird heruntergeladen…</translation>
    </message>
    <message>
        <source>All syntax definitions are up-to-date.</source>
        <translation>Alle Syntaxdefinitionen sind auf dem neuesten Stand.</translation>
    </message>
</context>
<context>
    <name>Theme</name>
    <message>
        <source>Atom One Dark</source>
        <translation>Atom One Dunkel</translation>
    </message>
    <message>
        <source>Atom One Light</source>
        <translation>Atom One Hell</translation>
    </message>
    <message>
        <source>GitHub Dark</source>
        <translation>GitHub Dunkel</translation>
    </message>
    <message>
        <source>GitHub Light</source>
        <translation>GitHub Hell</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Solarized Dark</source>
        <translation>Solarized Dunkel</translation>
    </message>
    <message>
        <source>Solarized Light</source>
        <translation>Solarized Hell</translation>
    </message>
    <message>
        <source>Solvene Dark</source>
        <translation>Solvene Dunkel</translation>
    </message>
    <message>
        <source>Solvene Light</source>
        <translation>Solvene Hell</translation>
    </message>
    <message>
        <source>Tokyo Night Light</source>
        <translation>Tokyo Night Hell</translation>
    </message>
    <message>
        <source>Vim Dark</source>
        <translation>Vim Dunkel</translation>
    </message>
    <message>
        <source>ayu Dark</source>
        <translation>ayu Dunkel</translation>
    </message>
    <message>
        <source>ayu Light</source>
        <translation>ayu Hell</translation>
    </message>
    <message>
        <source>gruvbox Dark</source>
        <translation>gruvbox Dunkel</translation>
    </message>
    <message>
        <source>gruvbox Light</source>
        <translation>gruvbox Hell</translation>
    </message>
</context>
</TS>
