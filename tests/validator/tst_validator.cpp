/*
 * Runs the validator program as a child process on fixture files and compares its error output,
 * exit code and index file with exact expectations. Every test goes through one helper, which
 * starts the process inside the test data directory, so paths in arguments and in messages are
 * relative to it. The exit codes told apart are 0 for a pass, warnings included, 1 for problems
 * found and 2 for wrong usage. Tests with a _data slot run once per row; the tests share no state,
 * and those that write an index use a temporary directory of their own.
 */
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ValidatorTest : public QObject
{
    Q_OBJECT

private:
    // The result of one run. The code stays -1 when the process did not finish or crashed; as the
    // tests expect 0, 1 or 2, such a run cannot pass for a real result.
    struct Run {
        int exitCode = -1;
        QString errors;
        QString output;
    };

    static Run validate(const QStringList &arguments)
    {
        QProcess process;
        // Must be set before start(), as QProcess applies it when it launches the program.
        process.setWorkingDirectory(QStringLiteral(VELLORAM_TEST_DATA));
        process.start(QStringLiteral(VELLORAM_VALIDATOR), arguments);
        Run run;
        // False after 60 seconds, and also when the program could not be started: both give the
        // default Run with empty texts. On a timeout the QProcess destructor kills the child.
        if (!process.waitForFinished(60000))
            return run;
        // exitCode() means something only after a normal exit, so a crash is mapped to -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // QProcess keeps the two channels apart by default, so errors can be compared whole
        // without ordinary output mixed in.
        run.errors = QString::fromUtf8(process.readAllStandardError());
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        return run;
    }

private Q_SLOTS:
    // Qt Test calls this before problems() because of the matching name, then runs problems() once
    // per row. A row holds the files to pass and the complete error lines in the order they must
    // be printed.
    void problems_data()
    {
        // The names and types here must match the QFETCH calls in problems().
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");

        // Puts "bad/" before every file and every expected line: "twin.xml:2: ..." becomes
        // "bad/twin.xml:2: ...". Only the start of a line changes, so a file named inside a
        // message is expected without its directory.
        const auto row = [](const char *name, const QStringList &files, const QStringList &expected) {
            QStringList paths;
            for (const QString &file : files)
                paths.append(QStringLiteral("bad/") + file);
            QStringList lines;
            for (const QString &line : expected)
                lines.append(QStringLiteral("bad/") + line);
            QTest::newRow(name) << paths << lines;
        };
        // One line only: a file that cannot be parsed must not bring follow-up messages.
        row("malformed", {QStringLiteral("malformed.xml")},
            {QStringLiteral("malformed.xml:7: XML is not well-formed: Opening and ending tag mismatch.")});
        row("no section", {QStringLiteral("no-section.xml")}, {QStringLiteral("no-section.xml:2: the language element has no section")});
        // One cause, two lines: the version comparison reports it, and the engine's refusal is
        // reported as well.
        row("too new", {QStringLiteral("too-new.xml")},
            {QStringLiteral("too-new.xml:2: marlversion \"6.4\" is newer than 6.3"),
             QStringLiteral("too-new.xml:2: the engine does not admit this definition")});
        // The order of the files matters: the message belongs to the second file and names the
        // first, which gets no line itself.
        row("name used twice", {QStringLiteral("same-name.xml"), QStringLiteral("twin.xml")},
            {QStringLiteral("twin.xml:2: the name \"Twin\" is already used by same-name.xml")});
        // The suggested name is the language name in lower case with a hyphen for the space: "Bad
        // Naming" gives "bad-naming.xml".
        row("file name", {QStringLiteral("badnaming.xml")},
            {QStringLiteral("badnaming.xml:2: the file name should be \"bad-naming.xml\" for the language \"Bad Naming\"")});
        row("unknown format", {QStringLiteral("unknown-format.xml")},
            {QStringLiteral("unknown-format.xml:6: the format \"Nope\" has no itemData"),
             QStringLiteral("unknown-format.xml:2: loading warns: Rule: Unknown format \"Nope\" in context \"Normal\" of definition \"Unknown Format\"")});
        // Loading falls back to the Normal style here without a warning, so this check's line is
        // the only one expected.
        row("default style", {QStringLiteral("bad-style.xml")},
            {QStringLiteral("bad-style.xml:15: the itemData \"Keyword\" has the defStyleNum \"Keyword\", which is not a default style")});
        row("unused format", {QStringLiteral("unused-format.xml")},
            {QStringLiteral("unused-format.xml:10: the itemData \"Keyword\" is used by no rule or context")});
        row("missing context", {QStringLiteral("missing-context.xml")},
            {QStringLiteral("missing-context.xml:6: the context \"Nowhere\" does not exist"),
             QStringLiteral("missing-context.xml:2: loading warns: cannot find context \"Nowhere\" in \"Missing Context\"")});
        row("missing include", {QStringLiteral("missing-include.xml")},
            {QStringLiteral("missing-include.xml:6: the definition \"Elsewhere\" does not exist"),
             QStringLiteral("missing-include.xml:2: loading warns: Unable to resolve external include rule for definition \"Elsewhere\" in \"Missing Include\"")});
        row("unreached context", {QStringLiteral("unreached-context.xml")},
            {QStringLiteral("unreached-context.xml:7: the context \"Lonely\" is never reached")});
        row("missing list", {QStringLiteral("missing-list.xml")},
            {QStringLiteral("missing-list.xml:6: the keyword list \"nothing\" does not exist"),
             QStringLiteral("missing-list.xml:2: loading warns: Rule: Unknown keyword list \"nothing\" in context \"Normal\" of definition \"Missing List\"")});
        row("empty list", {QStringLiteral("empty-list.xml")}, {QStringLiteral("empty-list.xml:7: the keyword list \"words\" is empty")});
        row("unused list", {QStringLiteral("unused-list.xml")},
            {QStringLiteral("unused-list.xml:8: the keyword list \"spare\" is used by no rule")});
        // The delimiter stands twice in the word, yet one line is expected for it.
        row("keyword with delimiter", {QStringLiteral("delimiter-keyword.xml")},
            {QStringLiteral("delimiter-keyword.xml:6: the keyword \"std::vector\" contains the delimiter \":\" and can never match")});
        row("keyword twice", {QStringLiteral("twice-keyword.xml")},
            {QStringLiteral("twice-keyword.xml:7: the keyword \"alpha\" stands twice in the list \"words\"")});
        row("keyword include", {QStringLiteral("bad-keyword-include.xml")},
            {QStringLiteral("bad-keyword-include.xml:6: the keyword include \"absent\" does not resolve"),
             QStringLiteral("bad-keyword-include.xml:2: loading warns: Unresolved include keyword \"absent\" in \"Bad Keyword Include\"")});
        // The words after the last colon are PCRE2's own, passed on by QRegularExpression, so a
        // change of wording there would fail this row.
        row("regexp does not compile", {QStringLiteral("bad-regexp.xml")},
            {QStringLiteral("bad-regexp.xml:6: the regular expression \"(ab\" does not compile: missing closing parenthesis")});
        // Zero repeats satisfy "[0-9]*": on "abc" it matches at position 0 with length 0.
        row("regexp matches empty", {QStringLiteral("empty-regexp.xml")},
            {QStringLiteral("empty-regexp.xml:6: the regular expression \"[0-9]*\" can match the empty string, and such a match never counts"),
             // Decided by trying the expression: the empty match needs text after it, or the expression sets an option.
             QStringLiteral("empty-regexp.xml:7: the regular expression \"(?=a)\" can match the empty string, and such a match never counts"),
             QStringLiteral("empty-regexp.xml:8: the regular expression \"(?i)x*\" can match the empty string, and such a match never counts")});
        // A lookAhead rule consumes no text, so without a context switch neither the position nor
        // the context would change.
        row("lookAhead without switch", {QStringLiteral("lookahead-stay.xml")},
            {QStringLiteral("lookahead-stay.xml:6: a lookAhead rule without a context switch never moves on")});
        row("region never closed", {QStringLiteral("open-region.xml")},
            {QStringLiteral("open-region.xml:6: the region \"Brace\" is opened but never closed")});
        // The checks have nothing of their own to say here, so this row shows that a loading
        // warning alone is enough for exit code 1.
        row("engine warning only", {QStringLiteral("unknown-rule.xml")},
            {QStringLiteral("unknown-rule.xml:2: loading warns: Unknown rule type: \"Detect3Chars\"")});
        // Rules that loading leaves out are still checked for what they name.
        row("rejected rules", {QStringLiteral("rejected-rules.xml")},
            {QStringLiteral("rejected-rules.xml:7: the context \"Nowhere\" does not exist"),
             QStringLiteral("rejected-rules.xml:8: the format \"\" has no itemData"),
             QStringLiteral("rejected-rules.xml:8: the region \"Open\" is opened but never closed"),
             QStringLiteral("rejected-rules.xml:9: the regular expression \"\" can match the empty string, and such a match never counts"),
             QStringLiteral("rejected-rules.xml:2: loading warns: \"Rejected Rules\" at line 7 :  char attribute must contain exactly 1 character"),
             QStringLiteral("rejected-rules.xml:2: loading warns: Unknown rule type: \"Detect3Chars\""),
             QStringLiteral("rejected-rules.xml:2: loading warns: \"Rejected Rules\" at line 9 :  String attribute is empty")});
        // The list's words end at the element inside the list; the contexts after it are still read,
        // by loading as well.
        row("list ended by a child element", {QStringLiteral("list-ends-early.xml")},
            {QStringLiteral("list-ends-early.xml:7: the context \"Nowhere\" does not exist"),
             QStringLiteral("list-ends-early.xml:2: loading warns: cannot find context \"Nowhere\" in \"List Ends Early\"")});
    }

    void problems()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        const Run run = validate(files);
        // Compares the whole list, so an extra, missing or reordered line fails. Skipping empty
        // parts drops the empty string that splitting leaves after the final newline. The text is
        // compared before the exit code, so a failure shows the messages first.
        QCOMPARE(run.errors.split(u'\n', Qt::SkipEmptyParts), expected);
        QCOMPARE(run.exitCode, 1);
    }

    // Expressions that can backtrack without bound are told, yet pass.
    void runawayRegExprWarns()
    {
        const Run run = validate({QStringLiteral("warnings/runaway-regexp.xml")});
        // The line number is filled in first and the expression last, so a percent sign in an
        // expression could not be taken for a placeholder.
        const QString warning = QStringLiteral("warnings/runaway-regexp.xml:%1: warning: the regular expression \"%2\" nests unbounded "
                                               "repeats over the same characters, which can backtrack without bound on lines that almost match");
        // For "(a+)+$", a run of four "a" can be divided between the inner and outer repeat in 8
        // ways, and each further "a" doubles that. The second expression shows that a high fixed
        // count outside is reported too, the last one that a repeat inside an alternative is. The
        // outer parentheses keep the commas in the braces from separating macro arguments.
        QCOMPARE(run.errors.split(u'\n', Qt::SkipEmptyParts),
                 (QStringList{warning.arg(7).arg(QStringLiteral("(a+)+$")), warning.arg(8).arg(QStringLiteral("(.*a){20}")),
                              warning.arg(9).arg(QStringLiteral("x(?:\\s*\\w+)*;")), warning.arg(10).arg(QStringLiteral("~(?:[0-9]+|v)*!"))}));
        QCOMPARE(run.exitCode, 0);
    }

    void goodSetPasses()
    {
        // A directory is passed instead of single files. The empty error output also rules out
        // warnings, which the exit code would not reveal.
        const Run run = validate({QStringLiteral("good")});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.exitCode, 0);
    }

    void themeCustomStyles()
    {
        // The definitions in "good" bring no messages themselves, as goodSetPasses() shows, so
        // both lines come from the theme.
        const Run run = validate({QStringLiteral("--themes"), QStringLiteral("themes"), QStringLiteral("good")});
        QCOMPARE(run.errors.split(u'\n', Qt::SkipEmptyParts),
                 QStringList({QStringLiteral("themes/styled.theme:7: the custom styles name the format \"Missing Format\", which the definition \"Good Host\" does not have"),
                              QStringLiteral("themes/styled.theme:9: the custom styles name the definition \"No Such Language\", which does not exist")}));
        QCOMPARE(run.exitCode, 1);
    }

    void index()
    {
        // Removes the directory and the index in it when the test returns, also when a failed
        // comparison returns early.
        QTemporaryDir output;
        const QString indexPath = output.filePath(QStringLiteral("index.marlsyntax"));
        const Run run = validate({QStringLiteral("--index"), indexPath, QStringLiteral("good")});
        QCOMPARE(run.errors, QString());
        QCOMPARE(run.exitCode, 0);

        QFile file(indexPath);
        QVERIFY(file.open(QFile::ReadOnly));
        const QByteArray bytes = file.readAll();

        // Entries by file name, keys in a fixed order, every key present.
        QCborMap helper;
        // QCborMap keeps the order of insertion and compares element by element, so these inserts
        // must stay in the order the program writes, which is alphabetical.
        helper.insert(QStringLiteral("alternativeNames"), QString());
        helper.insert(QStringLiteral("author"), QStringLiteral("Velloram contributors"));
        helper.insert(QStringLiteral("extensions"), QString());
        helper.insert(QStringLiteral("hidden"), true);
        helper.insert(QStringLiteral("indenter"), QStringLiteral("none"));
        helper.insert(QStringLiteral("license"), QStringLiteral("MIT"));
        helper.insert(QStringLiteral("mimetype"), QString());
        helper.insert(QStringLiteral("name"), QStringLiteral("Good Helper"));
        // A QByteArray becomes a CBOR byte string, not a text string; the two never compare equal,
        // so the type is checked along with the content.
        helper.insert(QStringLiteral("nameUtf8"), QByteArray("Good Helper"));
        helper.insert(QStringLiteral("priority"), 0);
        helper.insert(QStringLiteral("section"), QStringLiteral("Other"));
        helper.insert(QStringLiteral("sectionUtf8"), QByteArray("Other"));
        helper.insert(QStringLiteral("style"), QStringLiteral("plain"));
        helper.insert(QStringLiteral("version"), 1);
        QCborMap host;
        host.insert(QStringLiteral("alternativeNames"), QStringLiteral("GoodHost;gh"));
        host.insert(QStringLiteral("author"), QStringLiteral("Velloram contributors"));
        host.insert(QStringLiteral("extensions"), QStringLiteral("*.gh;*.ghost"));
        host.insert(QStringLiteral("hidden"), false);
        host.insert(QStringLiteral("indenter"), QString());
        host.insert(QStringLiteral("license"), QStringLiteral("MIT"));
        host.insert(QStringLiteral("mimetype"), QStringLiteral("text/x-gh"));
        host.insert(QStringLiteral("name"), QStringLiteral("Good Host"));
        host.insert(QStringLiteral("nameUtf8"), QByteArray("Good Host"));
        // Checks a negative integer: CBOR stores -3 in the single byte 0x22.
        host.insert(QStringLiteral("priority"), -3);
        host.insert(QStringLiteral("section"), QStringLiteral("Sources"));
        host.insert(QStringLiteral("sectionUtf8"), QByteArray("Sources"));
        host.insert(QStringLiteral("style"), QString());
        host.insert(QStringLiteral("version"), 2);
        QCborMap expected;
        expected.insert(QStringLiteral("good-helper.xml"), helper);
        expected.insert(QStringLiteral("good-host.xml"), host);

        QCborParserError error;
        // Decodes one item from the start of the data. Bytes left over after it would show up only
        // in the byte comparison below.
        const QCborValue decoded = QCborValue::fromCbor(bytes, &error);
        QCOMPARE(error.error, QCborError::NoError);
        // toMap() gives an empty map for any other type, so a wrong outermost type fails here too.
        QCOMPARE(decoded.toMap(), expected);
        // Definite lengths, shortest integers and this order give exactly these bytes.
        QCOMPARE(bytes.toHex(), expected.toCborValue().toCbor().toHex());
        // 0xa0 marks a map and the low bits its entry count, here 2, one per file. A map of
        // indefinite length would begin with 0xbf.
        QCOMPARE(quint8(bytes.at(0)), quint8(0xa2));
    }

    // An index from an earlier run must be gone after a failed check, or it would pass for a
    // current one.
    void failedCheckLeavesNoIndex()
    {
        QTemporaryDir output;
        const QString indexPath = output.filePath(QStringLiteral("index.marlsyntax"));
        QFile stale(indexPath);
        QVERIFY(stale.open(QFile::WriteOnly));
        stale.write("stale");
        // Flushes the text to disk and releases the file before the validator runs; some platforms
        // refuse to delete an open file.
        stale.close();
        const Run run = validate({QStringLiteral("--index"), indexPath, QStringLiteral("bad/empty-list.xml")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFile::exists(indexPath));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("option without its value") << QStringList{QStringLiteral("--index")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("good")};
        // "themes" is taken as the value of the option, which leaves no path to check.
        QTest::newRow("no paths") << QStringList{QStringLiteral("--themes"), QStringLiteral("themes")};
    }

    void usage()
    {
        QFETCH(QStringList, arguments);
        const Run run = validate(arguments);
        // Compares the entire output, so no further message may accompany the usage line.
        QCOMPARE(run.errors, QStringLiteral("usage: velloram-validate [--index FILE] [--themes DIR] PATH...\n"));
        QCOMPARE(run.exitCode, 2);
    }

    // Help goes to standard output, names every option and checks nothing.
    void help()
    {
        // The files in "bad" would give errors and exit code 1, so code 0 with no errors shows
        // that the path was not checked.
        const Run run = validate({QStringLiteral("--help"), QStringLiteral("bad")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
        // Only the beginning is fixed; the rest of the help may be reworded as long as each option
        // below appears.
        QVERIFY2(run.output.startsWith(QStringLiteral("Usage: velloram-validate [options] PATH...\n")), qPrintable(run.output));
        for (const char *option : {"--index <FILE>", "--themes <DIR>", "--help"})
            QVERIFY2(run.output.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(ValidatorTest)
#include "tst_validator.moc"
