<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>Language</name>
    <message>
        <source>Alerts</source>
        <translation>Alertes</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Commentaires</translation>
    </message>
    <message>
        <source>SPDX-Comments</source>
        <translation>Commentaires SPDX</translation>
    </message>
    <message>
        <source>Modelines</source>
        <translation>Lignes de mode</translation>
    </message>
    <message>
        <source>INI Files</source>
        <translation>Fichiers INI</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Courriel</translation>
    </message>
    <message>
        <source>Log File</source>
        <translation>Fichier journal</translation>
    </message>
    <message>
        <source>Plain Text</source>
        <translation>Texte brut</translation>
    </message>
    <message>
        <source>Log File (simplified)</source>
        <translation>Fichier journal (simplifié)</translation>
    </message>
    <message>
        <source>Git Ignore</source>
        <translation>Liste d'exclusion Git</translation>
    </message>
    <message>
        <source>Git Rebase</source>
        <translation>Liste de rebasage Git</translation>
    </message>
    <message>
        <source>Orvane Grammar</source>
        <translation>Grammaire Orvane</translation>
    </message>
    <message>
        <source>SELinux Policy</source>
        <translation>Politique SELinux</translation>
    </message>
    <message>
        <source>SELinux CIL Policy</source>
        <translation>Politique SELinux CIL</translation>
    </message>
    <message>
        <source>Literate Haskell</source>
        <translation>Haskell lettré</translation>
    </message>
    <message>
        <source>Literate Curry</source>
        <translation>Curry lettré</translation>
    </message>
    <message>
        <source>CSV (pipe)</source>
        <translation>CSV (barre verticale)</translation>
    </message>
    <message>
        <source>CSV (semicolon)</source>
        <translation>CSV (point-virgule)</translation>
    </message>
    <message>
        <source>CSV (whitespace)</source>
        <translation>CSV (espaces)</translation>
    </message>
    <message>
        <source>Log File (advanced)</source>
        <translation>Fichier journal (avancé)</translation>
    </message>
    <message>
        <source>CUE Sheet</source>
        <translation>Fichier CUE</translation>
    </message>
    <message>
        <source>Debian Changelog</source>
        <translation>Journal des modifications Debian</translation>
    </message>
    <message>
        <source>Debian Control</source>
        <translation>Fichier de contrôle Debian</translation>
    </message>
    <message>
        <source>GDB Backtrace</source>
        <translation>Trace d'appels GDB</translation>
    </message>
    <message>
        <source>GDB Init</source>
        <translation>Fichier d'initialisation GDB</translation>
    </message>
    <message>
        <source>GNU Linker Script</source>
        <translation>Script de l'éditeur de liens GNU</translation>
    </message>
    <message>
        <source>Hunspell Affix File</source>
        <translation>Fichier d'affixes Hunspell</translation>
    </message>
    <message>
        <source>Hunspell Dictionary File</source>
        <translation>Fichier de dictionnaire Hunspell</translation>
    </message>
    <message>
        <source>Hunspell Thesaurus File</source>
        <translation>Fichier de thésaurus Hunspell</translation>
    </message>
    <message>
        <source>Hunspell Thesaurus Index File</source>
        <translation>Fichier d'index de thésaurus Hunspell</translation>
    </message>
    <message>
        <source>Klipper Config</source>
        <translation>Configuration Klipper</translation>
    </message>
    <message>
        <source>QDoc Configuration</source>
        <translation>Configuration QDoc</translation>
    </message>
    <message>
        <source>SELinux File Contexts</source>
        <translation>Contextes de fichiers SELinux</translation>
    </message>
    <message>
        <source>AppArmor Security Profile</source>
        <translation>Profil de sécurité AppArmor</translation>
    </message>
    <message>
        <source>PostScript Printer Description</source>
        <translation>Description d'imprimante PostScript</translation>
    </message>
    <message>
        <source>SubRip Subtitles</source>
        <translation>Sous-titres SubRip</translation>
    </message>
    <message>
        <source>Valgrind Suppression</source>
        <translation>Suppressions Valgrind</translation>
    </message>
    <message>
        <source>Varnish Configuration Language</source>
        <translation>Langage de configuration Varnish</translation>
    </message>
    <message>
        <source>Varnish module spec file</source>
        <translation>Fichier de spécification de module Varnish</translation>
    </message>
    <message>
        <source>Varnish Test Case language</source>
        <translation>Langage de cas de test Varnish</translation>
    </message>
    <message>
        <source>Wayland Trace</source>
        <translation>Trace Wayland</translation>
    </message>
    <message>
        <source>WINE Config</source>
        <translation>Configuration WINE</translation>
    </message>
    <message>
        <source>x.org Configuration</source>
        <translation>Configuration X.Org</translation>
    </message>
    <message>
        <source>mergetag text</source>
        <translation>Texte de mergetag</translation>
    </message>
    <message>
        <source>Cucumber Gherkin feature</source>
        <translation>Fonctionnalité Cucumber Gherkin</translation>
    </message>
    <message>
        <source>XML (Debug)</source>
        <translation>XML (débogage)</translation>
    </message>
    <message>
        <source>R documentation</source>
        <translation>Documentation R</translation>
    </message>
    <message>
        <source>Django HTML Template</source>
        <translation>Modèle HTML Django</translation>
    </message>
    <message>
        <source>Wesnoth Markup Language</source>
        <translation>Langage de balisage Wesnoth</translation>
    </message>
    <message>
        <source>GNU Assembler</source>
        <translation>Assembleur GNU</translation>
    </message>
    <message>
        <source>AVR Assembler</source>
        <translation>Assembleur AVR</translation>
    </message>
    <message>
        <source>MIPS Assembler</source>
        <translation>Assembleur MIPS</translation>
    </message>
    <message>
        <source>Fortran (Fixed Format)</source>
        <translation>Fortran (format fixe)</translation>
    </message>
    <message>
        <source>Fortran (Free Format)</source>
        <translation>Fortran (format libre)</translation>
    </message>
    <message>
        <source>Modula-2 (ISO only)</source>
        <translation>Modula-2 (ISO uniquement)</translation>
    </message>
    <message>
        <source>Modula-2 (PIM only)</source>
        <translation>Modula-2 (PIM uniquement)</translation>
    </message>
    <message>
        <source>Modula-2 (R10 only)</source>
        <translation>Modula-2 (R10 uniquement)</translation>
    </message>
    <message>
        <source>Java Module</source>
        <translation>Module Java</translation>
    </message>
    <message>
        <source>E Language</source>
        <translation>Langage E</translation>
    </message>
</context>
<context>
    <name>Language Section</name>
    <message>
        <source>Sources</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Markup</source>
        <translation>Balisage</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Scripts</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Scientific</source>
        <translation>Scientifique</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>Assembler</source>
        <translation>Assembleur</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Base de données</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Matériel</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Autre</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Updating syntax definition for '%1' to version %2…</source>
        <comment>@info</comment>
        <translation>Mise à jour de la définition syntaxique « %1 » vers la version %2…</translation>
    </message>
    <message>
        <source>Downloading new syntax definition for '%1'…</source>
        <comment>@info</comment>
        <translation>Téléchargement de la nouvelle définition syntaxique « %1 »…</translation>
    </message>
    <message>
        <source>All syntax definitions are up-to-date.</source>
        <translation>Toutes les définitions syntaxiques sont à jour.</translation>
    </message>
</context>
<context>
    <name>Theme</name>
    <message>
        <source>Atom One Dark</source>
        <translation>Atom One Sombre</translation>
    </message>
    <message>
        <source>Atom One Light</source>
        <translation>Atom One Clair</translation>
    </message>
    <message>
        <source>GitHub Dark</source>
        <translation>GitHub Sombre</translation>
    </message>
    <message>
        <source>GitHub Light</source>
        <translation>GitHub Clair</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Impression</translation>
    </message>
    <message>
        <source>Solarized Dark</source>
        <translation>Solarized Sombre</translation>
    </message>
    <message>
        <source>Solarized Light</source>
        <translation>Solarized Clair</translation>
    </message>
    <message>
        <source>Solvene Dark</source>
        <translation>Solvene Sombre</translation>
    </message>
    <message>
        <source>Solvene Light</source>
        <translation>Solvene Clair</translation>
    </message>
    <message>
        <source>Tokyo Night Light</source>
        <translation>Tokyo Night Clair</translation>
    </message>
    <message>
        <source>Vim Dark</source>
        <translation>Vim Sombre</translation>
    </message>
    <message>
        <source>ayu Dark</source>
        <translation>ayu Sombre</translation>
    </message>
    <message>
        <source>ayu Light</source>
        <translation>ayu Clair</translation>
    </message>
    <message>
        <source>gruvbox Dark</source>
        <translation>gruvbox Sombre</translation>
    </message>
    <message>
        <source>gruvbox Light</source>
        <translation>gruvbox Clair</translation>
    </message>
</context>
</TS>
