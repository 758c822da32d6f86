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
    <message>
        <source>Log File (simplified)</source>
        <translation>Protokolldatei (vereinfacht)</translation>
    </message>
    <message>
        <source>Git Ignore</source>
        <translation>Git-Ignorierliste</translation>
    </message>
    <message>
        <source>Git Rebase</source>
        <translation>Git-Rebase-Liste</translation>
    </message>
    <message>
        <source>Orvane Grammar</source>
        <translation>Orvane-Grammatik</translation>
    </message>
    <message>
        <source>SELinux Policy</source>
        <translation>SELinux-Richtlinie</translation>
    </message>
    <message>
        <source>SELinux CIL Policy</source>
        <translation>SELinux-CIL-Richtlinie</translation>
    </message>
    <message>
        <source>Literate Haskell</source>
        <translation>Literate Haskell</translation>
    </message>
    <message>
        <source>Literate Curry</source>
        <translation>Literate Curry</translation>
    </message>
    <message>
        <source>CSV (pipe)</source>
        <translation>CSV (senkrechter Strich)</translation>
    </message>
    <message>
        <source>CSV (semicolon)</source>
        <translation>CSV (Semikolon)</translation>
    </message>
    <message>
        <source>CSV (whitespace)</source>
        <translation>CSV (Leerraum)</translation>
    </message>
    <message>
        <source>Log File (advanced)</source>
        <translation>Protokolldatei (erweitert)</translation>
    </message>
    <message>
        <source>CUE Sheet</source>
        <translation>CUE-Datei</translation>
    </message>
    <message>
        <source>Debian Changelog</source>
        <translation>Debian-Änderungsprotokoll</translation>
    </message>
    <message>
        <source>Debian Control</source>
        <translation>Debian-Steuerdatei</translation>
    </message>
    <message>
        <source>GDB Backtrace</source>
        <translation>GDB-Rückverfolgung</translation>
    </message>
    <message>
        <source>GDB Init</source>
        <translation>GDB-Startdatei</translation>
    </message>
    <message>
        <source>GNU Linker Script</source>
        <translation>GNU-Linkerskript</translation>
    </message>
    <message>
        <source>Hunspell Affix File</source>
        <translation>Hunspell-Affixdatei</translation>
    </message>
    <message>
        <source>Hunspell Dictionary File</source>
        <translation>Hunspell-Wörterbuchdatei</translation>
    </message>
    <message>
        <source>Hunspell Thesaurus File</source>
        <translation>Hunspell-Thesaurusdatei</translation>
    </message>
    <message>
        <source>Hunspell Thesaurus Index File</source>
        <translation>Hunspell-Thesaurus-Indexdatei</translation>
    </message>
    <message>
        <source>Klipper Config</source>
        <translation>Klipper-Konfiguration</translation>
    </message>
    <message>
        <source>QDoc Configuration</source>
        <translation>QDoc-Konfiguration</translation>
    </message>
    <message>
        <source>SELinux File Contexts</source>
        <translation>SELinux-Dateikontexte</translation>
    </message>
    <message>
        <source>AppArmor Security Profile</source>
        <translation>AppArmor-Sicherheitsprofil</translation>
    </message>
    <message>
        <source>PostScript Printer Description</source>
        <translation>PostScript-Druckerbeschreibung</translation>
    </message>
    <message>
        <source>SubRip Subtitles</source>
        <translation>SubRip-Untertitel</translation>
    </message>
    <message>
        <source>Valgrind Suppression</source>
        <translation>Valgrind-Unterdrückungen</translation>
    </message>
    <message>
        <source>Varnish Configuration Language</source>
        <translation>Varnish-Konfigurationssprache</translation>
    </message>
    <message>
        <source>Varnish module spec file</source>
        <translation>Varnish-Modulspezifikation</translation>
    </message>
    <message>
        <source>Varnish Test Case language</source>
        <translation>Varnish-Testfallsprache</translation>
    </message>
    <message>
        <source>Wayland Trace</source>
        <translation>Wayland-Protokollmitschnitt</translation>
    </message>
    <message>
        <source>WINE Config</source>
        <translation>WINE-Konfiguration</translation>
    </message>
    <message>
        <source>x.org Configuration</source>
        <translation>X.Org-Konfiguration</translation>
    </message>
    <message>
        <source>mergetag text</source>
        <translation>Mergetag-Text</translation>
    </message>
    <message>
        <source>Cucumber Gherkin feature</source>
        <translation>Cucumber-Gherkin-Feature</translation>
    </message>
    <message>
        <source>XML (Debug)</source>
        <translation>XML (Fehlersuche)</translation>
    </message>
    <message>
        <source>R documentation</source>
        <translation>R-Dokumentation</translation>
    </message>
    <message>
        <source>Django HTML Template</source>
        <translation>Django-HTML-Vorlage</translation>
    </message>
    <message>
        <source>Wesnoth Markup Language</source>
        <translation>Wesnoth-Auszeichnungssprache</translation>
    </message>
    <message>
        <source>GNU Assembler</source>
        <translation>GNU-Assembler</translation>
    </message>
    <message>
        <source>AVR Assembler</source>
        <translation>AVR-Assembler</translation>
    </message>
    <message>
        <source>MIPS Assembler</source>
        <translation>MIPS-Assembler</translation>
    </message>
    <message>
        <source>Fortran (Fixed Format)</source>
        <translation>Fortran (festes Format)</translation>
    </message>
    <message>
        <source>Fortran (Free Format)</source>
        <translation>Fortran (freies Format)</translation>
    </message>
    <message>
        <source>Modula-2 (ISO only)</source>
        <translation>Modula-2 (nur ISO)</translation>
    </message>
    <message>
        <source>Modula-2 (PIM only)</source>
        <translation>Modula-2 (nur PIM)</translation>
    </message>
    <message>
        <source>Modula-2 (R10 only)</source>
        <translation>Modula-2 (nur R10)</translation>
    </message>
    <message>
        <source>Java Module</source>
        <translation>Java-Modul</translation>
    </message>
    <message>
        <source>E Language</source>
        <translation>Sprache E</translation>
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
