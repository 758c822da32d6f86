/*
 * Turns clues in a file's text and name into a syntax definition. Small text parsers pull a mode,
 * file type or interpreter name out of a line, and the lookups at the top turn that name into a
 * definition through the repository, the alias tables and repeated dropping of version digits.
 * definitionForFile ties them together and returns at the first valid result, so the order of its
 * steps is its ranking. An invalid Definition or an empty string means "no clue here" throughout,
 * which lets the steps be chained without special cases. Apart from compiled expressions nothing
 * is kept between calls.
 */
#include "definitiondetector.h"

#include "repository.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <iterator>

namespace Velloram
{
namespace
{
// Suffixes that editors, package managers and build systems add to a file
// whose content keeps the language of the name in front of them.
constexpr QStringView strippableSuffixes[] = {
    u".dpkg-dist", u".dpkg-old", u".dpkg-new", u".dpkg-bak", u".rpmnew", u".rpmsave", u".rpmorig",
    u".orig", u".bak", u".old", u".dist", u".sample", u".template", u".in", u"~",
};

// Spellings are compared exactly with names that were lower-cased before, so a new entry must be
// written in lower case. The definition side is a name the repository is asked for.
struct Alias {
    QStringView spelling;
    QStringView definition;
};

// Interpreters whose names no definition carries.
constexpr Alias interpreterAliases[] = {
    {u"ash", u"Bash"},       {u"dash", u"Bash"},           {u"ksh", u"Bash"},       {u"mksh", u"Bash"},
    {u"busybox", u"Bash"},   {u"openrc-run", u"Bash"},     {u"csh", u"Tcsh"},       {u"nodejs", u"JavaScript"},
    {u"gjs", u"JavaScript"}, {u"ts-node", u"TypeScript"},  {u"pypy", u"Python"},    {u"runghc", u"Haskell"},
    {u"runhaskell", u"Haskell"}, {u"escript", u"Erlang"},  {u"tclsh", u"Tcl/Tk"},   {u"wish", u"Tcl/Tk"},
    {u"expect", u"Tcl/Tk"},  {u"perl6", u"Raku"},          {u"rakudo", u"Raku"},    {u"guile", u"Scheme"},
    {u"sbcl", u"Common Lisp"}, {u"clisp", u"Common Lisp"}, {u"ocaml", u"Objective Caml"},
};

// Emacs major modes and vim file types whose names no definition carries.
constexpr Alias modeAliases[] = {
    {u"shell-script", u"Bash"},     {u"cperl", u"Perl"},         {u"js2", u"JavaScript"},
    {u"makefile-gmake", u"Makefile"}, {u"gnumakefile", u"Makefile"}, {u"nxml", u"XML"},
    {u"tcl", u"Tcl/Tk"},            {u"lisp", u"Common Lisp"},   {u"ocaml", u"Objective Caml"},
    {u"tuareg", u"Objective Caml"}, {u"nroff", u"Roff"},         {u"groff", u"Roff"},
    {u"spec", u"RPM Spec"},         {u"debcontrol", u"Debian Control"}, {u"debchangelog", u"Debian Changelog"},
    {u"gitrebase", u"Git Rebase"},  {u"po", u"GNU Gettext"},     {u"m4", u"GNU M4"},
    {u"yacc", u"Yacc/Bison"},       {u"lex", u"Lex/Flex"},       {u"csh", u"Tcsh"},
    {u"proto", u"Protobuf"},        {u"hcl", u"Terraform"},      {u"mysql", u"SQL (MySQL)"},
    {u"sql-mode", u"SQL"},          {u"conf-unix", u"INI Files"}, {u"conf", u"INI Files"},
};

// Turns a hidden definition into an invalid one, so callers need to test only isValid().
Definition visible(const Definition &definition)
{
    return definition.isValid() && !definition.isHidden() ? definition : Definition();
}

Definition byNameOrAlias(const Repository &repository, const QString &name, const Alias *aliases, std::size_t count)
{
    if (name.isEmpty())
        return {};
    // The repository's own names win; the alias table is read only when no visible definition
    // answers to the name.
    const Definition byName = visible(repository.definitionForName(name));
    if (byName.isValid())
        return byName;
    for (std::size_t i = 0; i < count; ++i) {
        // The first matching spelling decides, even when its definition is absent or hidden; the
        // result is then invalid.
        if (aliases[i].spelling == name)
            return visible(repository.definitionForName(aliases[i].definition.toString()));
    }
    return {};
}

// "python3.11", "python3", "python": the name, then without its version suffixes.
Definition withoutVersions(const Repository &repository, QString name, const Alias *aliases, std::size_t count)
{
    // Matches one trailing group of digits with its separator, so "python3.11" loses ".11" in the
    // first round and "3" in the second.
    static const QRegularExpression versionSuffix(QStringLiteral("[.-]?[0-9]+$"));
    while (!name.isEmpty()) {
        // Tried before anything is cut off, so a definition that carries the digits in its name is
        // preferred to the bare one.
        const Definition definition = byNameOrAlias(repository, name, aliases, count);
        if (definition.isValid())
            return definition;
        const QString shorter = QString(name).remove(versionSuffix);
        // Nothing was removed, so another round would ask the same question again; this ends the
        // loop for unknown names.
        if (shorter == name)
            break;
        name = shorter;
    }
    return {};
}

bool isHexDigits(QStringView text)
{
    for (QChar c : text) {
        // Letters count only in lower case, the way git writes commit ids.
        if (!c.isDigit() && !(c >= u'a' && c <= u'f'))
            return false;
    }
    return !text.isEmpty();
}

// Patches and diffs have first lines no other format starts with.
bool looksLikeDiff(const QStringList &firstLines)
{
    if (firstLines.isEmpty())
        return false;
    const QString &first = firstLines.first();
    if (first.startsWith(u"diff --git ") || first.startsWith(u"diff -u") || first.startsWith(u"diff -r")
        || first.startsWith(u"Index: "))
        return true;
    // git format-patch: "From <commit> Mon Sep 17 00:00:00 2001".
    if (first.startsWith(u"From ") && first.size() > 45 && isHexDigits(QStringView(first).mid(5, 40)))
        return true;
    // A line starting with "--- " can occur in other formats, so it counts only together with a
    // "+++ " line below it.
    return firstLines.size() >= 2 && first.startsWith(u"--- ") && firstLines[1].startsWith(u"+++ ");
}

// Vim reads modelines from the first and the last five lines.
constexpr int vimModelineLines = 5;
}

QString DefinitionDetector::strippedFileName(const QString &fileName)
{
    for (QStringView suffix : strippableSuffixes) {
        // The name must be longer than the suffix, so a file called just ".bak" keeps its name
        // instead of becoming empty.
        if (fileName.size() > suffix.size() && fileName.endsWith(suffix))
            return fileName.left(fileName.size() - suffix.size());
    }
    return fileName;
}

QString DefinitionDetector::interpreterName(QStringView firstLine)
{
    if (!firstLine.startsWith(u"#!"))
        return {};
    const QList<QStringView> words = firstLine.mid(2).split(u' ', Qt::SkipEmptyParts);
    QList<QStringView> tokens;
    // Words are split again at tabs, and trimming drops the carriage return that a file with
    // Windows line ends leaves on the last token.
    for (QStringView word : words) {
        for (QStringView token : word.split(u'\t', Qt::SkipEmptyParts))
            tokens.append(token.trimmed());
    }
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole word is kept.
    auto baseName = [](QStringView path) { return path.mid(path.lastIndexOf(u'/') + 1); };
    qsizetype i = 0;
    if (tokens.isEmpty())
        return {};
    QStringView program = baseName(tokens[i]);
    if (program == u"env") {
        // Skip env's own options and variable assignments; -S splits the rest,
        // which the kernel hands over as one word anyway.
        for (++i; i < tokens.size(); ++i) {
            const QStringView token = tokens[i];
            // These options take their value from the next token. The extra step here and the one
            // in the loop header pass over both, so "env -u HOME python3" gives "python3".
            if (token == u"-u" || token == u"-C" || token == u"--unset" || token == u"--chdir") {
                ++i;
                continue;
            }
            // The program may be glued to the option: "-Spython3" gives "python3". A lone "-S"
            // falls through to the next test and is skipped like other options.
            if (token.startsWith(u"-S") && token.size() > 2)
                return baseName(token.mid(2)).toString();
            if (token.startsWith(u'-') || token.contains(u'='))
                continue;
            break;
        }
        // Only options and assignments followed env, so there is no program to name.
        if (i >= tokens.size())
            return {};
        program = baseName(tokens[i]);
    }
    return program.toString();
}

QString DefinitionDetector::emacsMode(QStringView line)
{
    const qsizetype start = line.indexOf(u"-*-");
    if (start < 0)
        return {};
    // The search starts behind the opening marker, so that marker cannot be taken for the closing
    // one.
    const qsizetype end = line.indexOf(u"-*-", start + 3);
    if (end < 0)
        return {};
    const QStringView inside = line.mid(start + 3, end - start - 3).trimmed();
    QString mode;
    // Without a colon the whole text is the mode: "-*- C++ -*-" gives "c++". With one it is a list
    // of variables, and "-*- tab-width: 4; mode: Python -*-" gives "python".
    if (!inside.contains(u':')) {
        mode = inside.toString();
    } else {
        for (QStringView variable : inside.split(u';')) {
            const qsizetype colon = variable.indexOf(u':');
            if (colon > 0 && variable.left(colon).trimmed().compare(u"mode", Qt::CaseInsensitive) == 0) {
                mode = variable.mid(colon + 1).trimmed().toString();
                break;
            }
        }
    }
    mode = mode.toLower();
    if (mode.endsWith(u"-mode"))
        mode.chop(5);
    // A mode name is a single word; text with a space between the markers is something else.
    if (mode.contains(u' '))
        return {};
    return mode;
}

QString DefinitionDetector::vimFileType(QStringView line)
{
    // Cheap test that spares most lines the regular expressions; "vi" also covers "vim".
    if (!line.contains(u"vi") && !line.contains(u"Vim") && !line.contains(u"ex:"))
        return {};
    static const QRegularExpression modeline(
        QStringLiteral("(?:^|\\s)(?:vi|[Vv]im(?:[<=>]?[0-9]+)?|ex):\\s*(.*)$"));
    // The option must follow a space, a colon or the start of the captured text. For "vim: set
    // ft=cpp:" that text is "set ft=cpp:", and the name ends before the last colon.
    static const QRegularExpression fileType(QStringLiteral("(?:^|[\\s:])(?:ft|filetype)=([A-Za-z0-9_+-]+)"));
    const QRegularExpressionMatch match = modeline.match(line);
    if (!match.hasMatch())
        return {};
    const QRegularExpressionMatch type = fileType.match(match.capturedView(1));
    return type.hasMatch() ? type.captured(1).toLower() : QString();
}

Definition DefinitionDetector::definitionForInterpreter(const Repository &repository, const QString &interpreter)
{
    // Lower-cased because the alias spellings are.
    return withoutVersions(repository, interpreter.toLower(), interpreterAliases, std::size(interpreterAliases));
}

Definition DefinitionDetector::definitionForMode(const Repository &repository, const QString &mode)
{
    return withoutVersions(repository, mode.toLower(), modeAliases, std::size(modeAliases));
}

Definition DefinitionDetector::definitionForFile(const Repository &repository, const QString &fileName,
                                                 const QStringList &firstLines, const QStringList &lastLines)
{
    // Emacs reads its mode from the first line, or the second after a "#!" line.
    for (qsizetype i = 0; i < std::min<qsizetype>(firstLines.size(), 2); ++i) {
        // A line without a mode gives an empty name, for which the lookup returns an invalid
        // definition at once.
        const Definition byMode = definitionForMode(repository, emacsMode(firstLines[i]));
        if (byMode.isValid())
            return byMode;
        if (!firstLines[i].startsWith(u"#!"))
            break;
    }
    auto vim = [&repository](const QStringList &lines, qsizetype from, qsizetype to) {
        // Both ends are clamped: with three last lines the caller passes -2 as the start, and the
        // loop still runs from 0 to 2.
        for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, lines.size()); ++i) {
            const Definition byType = definitionForMode(repository, vimFileType(lines[i]));
            if (byType.isValid())
                return byType;
        }
        return Definition();
    };
    Definition definition = vim(firstLines, 0, vimModelineLines);
    if (!definition.isValid())
        definition = vim(lastLines, lastLines.size() - vimModelineLines, lastLines.size());
    if (definition.isValid())
        return definition;

    if (!fileName.isEmpty()) {
        // Directories are dropped, so only the last part of the path is matched.
        QString name = QFileInfo(fileName).fileName();
        definition = repository.definitionForFileName(name);
        // The name is tried before each cut, so a definition for the suffixed name itself wins.
        // "foo.c.orig~" is tried as it stands, then as "foo.c.orig", then as "foo.c". The loop
        // ends when stripping changes nothing.
        for (QString shorter = strippedFileName(name); !definition.isValid() && shorter != name;
             shorter = strippedFileName(name)) {
            name = shorter;
            definition = repository.definitionForFileName(name);
        }
        if (definition.isValid())
            return definition;
    }

    if (!firstLines.isEmpty()) {
        definition = definitionForInterpreter(repository, interpreterName(firstLines.first()));
        if (definition.isValid())
            return definition;
    }
    // Asked last, so the look of the content decides only when modelines, name and interpreter
    // gave nothing.
    if (looksLikeDiff(firstLines))
        return visible(repository.definitionForName(QStringLiteral("Diff")));
    return {};
}
}
