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
