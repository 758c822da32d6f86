/*
 * Checks which definition is chosen for a file from its name, its first lines and its last lines.
 * One table of rows feeds a single comparison by definition name, where an empty name means that
 * nothing was found; a smaller table covers reading the interpreter from a first line. The last
 * test runs the detector over the sample directory and requires the same answer as the file name
 * alone gives. The lookups share one Repository that lives as long as the test object.
 */
#include <Velloram/definitiondetector.h>
#include <Velloram/repository.h>

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Velloram;

class TestDefinitionDetector : public QObject
{
    Q_OBJECT

private:
    Repository m_repository;

    // Splitting keeps empty parts, so a file that ends in a newline yields an empty last entry. A
    // file that cannot be opened yields an empty list.
    static QStringList linesOf(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n');
    }

private Q_SLOTS:
    void detection_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("firstLines");
        QTest::addColumn<QStringList>("lastLines");
        QTest::addColumn<QString>("definition");

        // The arguments are in a different order from the columns: last is an optional argument at
        // the end but is streamed third. Both line lists have the same type, so swapping them
        // would not be caught as a type error.
        auto row = [](const char *tag, const char *fileName, QStringList first, const char *expected,
                      QStringList last = {}) {
            QTest::newRow(tag) << QString::fromUtf8(fileName) << first << last << QString::fromUtf8(expected);
        };
        using L = QStringList;

        row("env node", "tool", L{QStringLiteral("#!/usr/bin/env node")}, "JavaScript");
        row("env -S with options", "run", L{QStringLiteral("#!/usr/bin/env -S python3 -u")}, "Python");
        row("env -S glued", "run", L{QStringLiteral("#!/usr/bin/env -Spython3 -u")}, "Python");
        // "-u" takes a value, so HOME has to be skipped with it, and VAR=1 is an assignment. That
        // leaves perl as the interpreter.
        row("env -u VAR", "run", L{QStringLiteral("#!/usr/bin/env -u HOME VAR=1 perl -w")}, "Perl");
        // interpreterName() returns "python3.11" with its version, so the detector itself has to
        // get from there to Python.
        row("version suffix", "run", L{QStringLiteral("#!/usr/bin/python3.11")}, "Python");
        row("zsh is not bash", "rc", L{QStringLiteral("#!/bin/zsh")}, "Zsh");
        row("env fish", "x", L{QStringLiteral("#!/usr/bin/env fish")}, "Fish");
        row("env pwsh", "x", L{QStringLiteral("#!/usr/bin/env pwsh")}, "PowerShell");
        row("space after #!, tab", "x", L{QStringLiteral("#! /bin/sh\t-e")}, "Bash");
        row("dash through the alias table", "x", L{QStringLiteral("#!/bin/dash")}, "Bash");
        row("unknown interpreter", "x", L{QStringLiteral("#!/usr/bin/env frobnicate")}, "");
        row("bare env", "x", L{QStringLiteral("#!/usr/bin/env")}, "");
        row("the file name beats the interpreter", "build.py", L{QStringLiteral("#!/bin/sh")}, "Python");

        // A mode line outranks the extension, while an interpreter does not, as the build.py row
        // above shows.
        row("emacs bare mode beats the extension", "stl_vector.h", L{QStringLiteral("// -*- C++ -*-")}, "C++");
        row("emacs bare mode, no extension", "vector", L{QStringLiteral("// -*- C++ -*-")}, "C++");
        row("emacs mode: variable", "x", L{QStringLiteral("# -*- coding: utf-8; mode: python -*-")}, "Python");
        // The second line counts here because the first is a shebang, even one with an unknown
        // interpreter. Two rows down the same mode line follows plain text and is ignored.
        row("emacs mode after a shebang", "x", L{QStringLiteral("#!/bin/frob"), QStringLiteral("# -*- mode: sh -*-")},
            "Bash");
        row("emacs mode only in the first lines", "x", L{QStringLiteral("x"), QStringLiteral("# -*- mode: sh -*-")}, "");
        row("emacs alias", "x", L{QStringLiteral("# -*- mode: shell-script -*-")}, "Bash");
        row("emacs coding only", "x.c", L{QStringLiteral("/* -*- coding: utf-8 -*- */")}, "C");
        row("vim ft= in the last lines", "x", L{QStringLiteral("x")}, "Python",
            L{QStringLiteral("pass"), QStringLiteral("# vim: ft=python ts=4")});
        row("vim set filetype=", "x", L{QStringLiteral("/* vim: set filetype=cpp : */")}, "C++");
        row("vim dotted type", "x", L{QStringLiteral("// vim: ft=cpp.doxygen")}, "C++");
        row("no vi modeline inside a word", "x", L{QStringLiteral("navi: ft=python")}, "");
        // An unknown type does not end the search: the file name still gets its turn, and ".c"
        // decides.
        row("vim unknown type falls through", "x.c", L{QStringLiteral("/* vim: ft=frob */")}, "C");

        row(".orig", "foo.c.orig", L{}, "C");
        row(".bak", "foo.cpp.bak", L{}, "C++");
        row("~", "foo.c~", L{}, "C");
        row(".in", "config.py.in", L{}, "Python");
        // Suffixes are taken off repeatedly: ".bak", then ".dpkg-dist", which leaves nginx.conf.
        row("stacked", "nginx.conf.dpkg-dist.bak", L{}, "nginx Configuration");
        row(".rpmnew", "app.ini.rpmnew", L{}, "INI Files");
        row(".sample", "settings.yaml.sample", L{}, "YAML");
        // The full name is tried before a suffix is removed.
        row("a pattern with .in wins", "Doxyfile.in", L{}, "Doxyfile");
        row("suffix alone", ".bak", L{}, "");
        // Only the last part of the path counts, so "x.py" as a directory does not make this
        // Python.
        row("directories are ignored", "/tmp/x.py/plain", L{}, "");

        row("standard input: git diff", "", L{QStringLiteral("diff --git a/x b/x")}, "Diff");
        // Both header lines are needed. A first line of "---" followed by other text finds
        // nothing, as a later row checks.
        row("standard input: unified diff", "", L{QStringLiteral("--- a/x"), QStringLiteral("+++ b/x")}, "Diff");
        row("standard input: format-patch",
            "", L{QStringLiteral("From 0123456789abcdef0123456789abcdef01234567 Mon Sep 17 00:00:00 2001")}, "Diff");
        row("standard input: --- alone", "", L{QStringLiteral("--- a/x"), QStringLiteral("text")}, "");
        row("standard input: shebang", "", L{QStringLiteral("#!/usr/bin/env ruby")}, "Ruby");
        row("standard input: nothing", "", L{}, "");
    }

    void detection()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, firstLines);
        QFETCH(QStringList, lastLines);
        QFETCH(QString, definition);
        const Definition found = DefinitionDetector::definitionForFile(m_repository, fileName, firstLines, lastLines);
        // An invalid definition becomes a null string, which compares equal to the empty name in
        // the rows.
        QCOMPARE(found.isValid() ? found.name() : QString(), definition);
    }

    void interpreterName_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << QStringLiteral("#!/usr/local/bin/python3.11 -u") << QStringLiteral("python3.11");
        QTest::newRow("env -i") << QStringLiteral("#!/usr/bin/env -i node") << QStringLiteral("node");
        QTest::newRow("not a shebang") << QStringLiteral("# !/bin/sh") << QString();
        QTest::newRow("empty") << QStringLiteral("#!") << QString();
    }

    void interpreterName()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QCOMPARE(DefinitionDetector::interpreterName(line), name);
    }

    // Every sample that its file name already names keeps its definition,
    // whatever modelines or first lines it carries.
    void samplesKeepTheirDefinition()
    {
        const QDir samples(QStringLiteral(VELLORAM_SYNTAX_SAMPLES));
        const QFileInfoList files = samples.entryInfoList(QDir::Files);
        // Without samples the loop would pass without having checked anything.
        QVERIFY(!files.isEmpty());
        for (const QFileInfo &file : files) {
            const Definition byName = m_repository.definitionForFileName(file.fileName());
            // Samples that their name does not identify have nothing to be compared with.
            if (!byName.isValid())
                continue;
            const QStringList lines = linesOf(file.filePath());
            // For a file of fewer than five lines the second start is negative, and mid() then
            // returns the whole list. First and last lines are the same in that case.
            const Definition detected =
                DefinitionDetector::definitionForFile(m_repository, file.fileName(), lines.mid(0, 5), lines.mid(lines.size() - 5));
            QVERIFY2(detected.name() == byName.name(), qPrintable(file.fileName() + u' ' + detected.name()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDefinitionDetector)
#include "tst_definitiondetector.moc"
