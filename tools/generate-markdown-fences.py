#!/usr/bin/env python3
"""Adds a fenced-code entry to data/syntax/markdown.xml for every built-in
definition that has none, so that ```name blocks are highlighted in every
language the library knows.

Rerun it whenever a definition is added or renamed, or its alternative names
or extensions change, then rebuild and review the Markdown reference:

    tools/generate-markdown-fences.py

Entries already in the file stay as they are, with their info strings and
the context they include (a few include a context other than the initial
one on purpose). A new definition is named by its name, its alternative
names and its plain extensions of two characters or more, each lowercased; an info string another
entry already answers to stays with that entry. Hidden definitions, which
only other definitions include, get no entry.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SYNTAX = ROOT / "data" / "syntax"
MARKDOWN = SYNTAX / "markdown.xml"

FENCE_RULE = re.compile(
    r'^        <RegExpr String="\(`\{3,\}\|~\{3,\}\)\[ \\t\]\*\\\{\?\\\.\?\(\?:(?P<aliases>[^)]*)\)'
    r'\(\?!\[\\w\+#\.\\-\]\)\.\*" insensitive="1" attribute="Fence" context="#pop!Code (?P<name>[^"]*)" beginRegion="fence"/>$')
# The catch-all rule that ends the list: any other info string is plain code.
CATCH_ALL = '        <RegExpr String="(`{3,}|~{3,}).*" attribute="Fence" context="#pop!Code Block" beginRegion="fence"/>'
CLOSE_RULE = '        <RegExpr String="^[ \\t]*%1[`~]*[ \\t]*$" dynamic="1" column="0" lookAhead="1" context="#pop!Fence Close"/>'

# Info strings too generic to name one language.
GENERIC = {"txt", "text", "conf", "cfg", "config", "inc", "in", "def", "mod", "dat", "data", "log", "out", "xml",
           "src", "file", "files", "list", "info", "doc", "docs", "tmp", "bak", "old", "new", "md", "markdown", "none"}
ALIAS = re.compile(r"^[a-z0-9][a-z0-9+#._-]*$")


def xml_text(value):
    return value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def pattern(alias):
    return re.sub(r"([+#.])", r"\\\1", alias)


def unpattern(text):
    return re.sub(r"\\(.)", r"\1", text)


def file_stem(name):
    stem, dash = "", False
    for c in name.lower():
        part = "p" if c == "+" else "sharp" if c == "#" else c if c.isalnum() else ""
        if not part:
            dash = True
            continue
        if dash and stem:
            stem += "-"
        dash = False
        stem += part
    return stem


def definitions():
    found = []
    for path in sorted(SYNTAX.glob("*.xml")):
        if path == MARKDOWN:
            continue
        root = ElementTree.parse(path).getroot()
        if root.tag != "language" or root.get("hidden", "").lower() in ("1", "true"):
            continue
        name = root.get("name")
        candidates = [name.lower(), file_stem(name)]
        candidates += [n.strip().lower() for n in root.get("alternativeNames", "").split(";")]
        for extension in root.get("extensions", "").split(";"):
            match = re.fullmatch(r"\*\.([A-Za-z0-9+#_-]{2,})", extension.strip())
            if match:
                candidates.append(match.group(1).lower())
        aliases = []
        for alias in candidates:
            if alias and ALIAS.match(alias) and alias not in GENERIC and not alias.isdigit() and alias not in aliases:
                aliases.append(alias)
        found.append((-int(root.get("priority", "0") or 0), name, aliases))
    return sorted(found)


def main():
    lines = MARKDOWN.read_text(encoding="utf-8").split("\n")
    known, claimed = set(), set()
    for line in lines:
        match = FENCE_RULE.match(line)
        if match:
            known.add(unpattern(match.group("name")))
            claimed.update(unpattern(a) for a in match.group("aliases").split("|"))

    rules, contexts = [], []
    for _, name, aliases in definitions():
        if name in known:
            continue
        free = [a for a in aliases if a not in claimed]
        if not free:
            print(f"{name}: every info string it could take is taken; no fence entry", file=sys.stderr)
            continue
        claimed.update(free)
        free.sort(key=lambda a: (-len(a), a))
        rules.append(f'        <RegExpr String="(`{{3,}}|~{{3,}})[ \\t]*\\{{?\\.?(?:{"|".join(pattern(a) for a in free)})(?![\\w+#.\\-]).*" '
                     f'insensitive="1" attribute="Fence" context="#pop!Code {xml_text(name)}" beginRegion="fence"/>')
        contexts += [f'      <context name="Code {xml_text(name)}" attribute="Normal Text" lineEndContext="#stay">',
                     CLOSE_RULE,
                     f'        <IncludeRules context="##{xml_text(name)}"/>',
                     "      </context>"]

    if not rules:
        print("markdown.xml names every definition already")
        return
    catch_all = lines.index(CATCH_ALL)
    lines[catch_all:catch_all] = rules
    last_code = max(i for i, line in enumerate(lines) if line.startswith('      <context name="Code '))
    end = lines.index("      </context>", last_code) + 1
    lines[end:end] = contexts

    text = "\n".join(lines)
    version = re.search(r'(<language name="Markdown"[^>]*? version=")(\d+)"', text, re.S)
    text = text[:version.start(2)] + str(int(version.group(2)) + 1) + text[version.end(2):]
    MARKDOWN.write_text(text, encoding="utf-8")
    print(f"markdown.xml: {len(rules)} fence entries added")


if __name__ == "__main__":
    main()
