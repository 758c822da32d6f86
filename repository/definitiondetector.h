#pragma once

#include <Velloram/definition.h>
#include <Velloram/velloram_export.h>

#include <QString>
#include <QStringList>
#include <QStringView>

namespace Velloram
{
class Repository;

/// Picks a definition for a file from more than its name: editor modelines,
/// the interpreter of a "#!" line, backup and template suffixes, and first
/// lines that tell the format. File names are matched as the repository does.
class VELLORAM_EXPORT DefinitionDetector
{
public:
    /// Modelines first (they are the author's own word), then the file name,
    /// then the file name without a backup or template suffix, then the
    /// interpreter, then telltale first lines. fileName may be empty (standard
    /// input); firstLines are the file's first lines, lastLines its last ones
    /// (where they can be read). Invalid when nothing fits.
    static Definition definitionForFile(const Repository &repository, const QString &fileName,
                                        const QStringList &firstLines, const QStringList &lastLines = {});

    /// "foo.c.orig" gives "foo.c", "config.py.in" gives "config.py"; one
    /// suffix at a time, and the name unchanged when it has none.
    static QString strippedFileName(const QString &fileName);

    /// The program a "#!" line runs, through env and its options:
    /// "#!/usr/bin/env -S python3.11 -u" gives "python3.11"; empty otherwise.
    static QString interpreterName(QStringView firstLine);

    /// The mode of an emacs ("-*- mode: python -*-", "-*- C++ -*-") or vim
    /// ("vim: set ft=cpp:") modeline in the line, lower-cased; empty when none.
    static QString emacsMode(QStringView line);
    /// The file type of a vim modeline in \a line ("vim: set ft=cpp:"), lower-cased; empty when none.
    static QString vimFileType(QStringView line);

    /// A visible definition whose name or alternative name fits the
    /// interpreter or mode, with version suffixes dropped ("python3.11").
    static Definition definitionForInterpreter(const Repository &repository, const QString &interpreter);
    /// A visible definition whose name or alternative name fits the editor \a mode; an invalid Definition when none does.
    static Definition definitionForMode(const Repository &repository, const QString &mode);
};
}
