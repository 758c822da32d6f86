// velloram -j N: the same bytes, messages and exit status as one thread, in the order given.

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// An exitCode of -1 stands for a tool that crashed or did not finish, which keeps it apart from
// the statuses 1 and 2 that the tests expect.
struct Result {
    QByteArray out;
    QByteArray err;
    int exitCode;
};
}

class JobsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_empty;

    // Runs the tool to its end and collects both streams separately. A tool that cannot be started
    // takes the same path as one that exceeds 60 seconds, and the tests then fail on the exit
    // code.
    Result run(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the built-in definitions and themes.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), m_empty.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_empty.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELLORAM_TOOL), arguments);
        if (!process.waitForFinished(60000))
            return {{}, "did not finish", -1};
        // After a crash the exit code has no meaning, so it is replaced by -1.
        return {process.readAllStandardOutput(), process.readAllStandardError(),
                process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
    }

    // Seven arguments naming five different files, the third of which does not exist. Files after
    // the missing one show that the tool carries on past the error.
    static QStringList files()
    {
        const QString data = QStringLiteral(VELLORAM_TEST_DATA "/");
        // Repeats and a missing file in the middle: order and messages must hold.
        return {data + QStringLiteral("settings.json"), data + QStringLiteral("greet.py"), data + QStringLiteral("missing.c"),
                data + QStringLiteral("each.sh"), data + QStringLiteral("list.xml"), data + QStringLiteral("greet.py"),
                data + QStringLiteral("settings.json")};
    }

private Q_SLOTS:
    void sameAsOneThread_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("ansi") << QStringList{QStringLiteral("--color"), QStringLiteral("always"), QStringLiteral("-f"), QStringLiteral("ansi")};
        QTest::newRow("ansi256 with background")
            << QStringList{QStringLiteral("--color"), QStringLiteral("always"), QStringLiteral("-f"), QStringLiteral("ansi256"),
                           QStringLiteral("--background")};
        // Not regions: their numbers are given out per repository, so per thread.
        QTest::newRow("trace") << QStringList{QStringLiteral("--color"), QStringLiteral("always"), QStringLiteral("--trace"),
                                              QStringLiteral("format,context,depth")};
        // Pages of several files go into a directory; fragments follow each other.
        QTest::newRow("html") << QStringList{QStringLiteral("-f"), QStringLiteral("html"), QStringLiteral("--fragment")};
        // No format is forced here, so plain output also goes through the comparison.
        QTest::newRow("unchanged") << QStringList{QStringLiteral("--color"), QStringLiteral("never")};
    }

    void sameAsOneThread()
    {
        QFETCH(QStringList, options);
        // Run without -j, this is the reference for the parallel runs. Its own result is checked
        // first, since equal but wrong outputs would otherwise pass.
        const Result single = run(options + files());
        // The missing file alone makes the status 1, although the other files are still written.
        QCOMPARE(single.exitCode, 1);
        // Guards against comparing empty outputs with each other.
        QVERIFY(single.out.contains("jobs"));
        const QByteArray missing = "velloram: cannot read '" VELLORAM_TEST_DATA "/missing.c': No such file or directory\n";
        QCOMPARE(single.err, missing);
        // With seven files, 2 and 3 threads have to take several files each, while 16 is more
        // threads than there are files.
        for (const char *jobs : {"2", "3", "16"}) {
            const Result parallel = run(QStringList{QStringLiteral("-j"), QLatin1String(jobs)} + options + files());
            QCOMPARE(parallel.exitCode, single.exitCode);
            QCOMPARE(parallel.err, single.err);
            QCOMPARE(parallel.out, single.out);
        }
    }

    void invalidCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-2");
        QTest::newRow("word") << QStringLiteral("many");
    }

    void invalidCount()
    {
        QFETCH(QString, count);
        // The file exists, so the count is the only thing wrong with the call. The tool has to
        // refuse it with status 2 before writing any output.
        const Result result = run({QStringLiteral("-j"), count, files().constFirst()});
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        // The message quotes the count as it was given, so "-2" must be taken as the value of -j
        // and not as another option.
        QCOMPARE(result.err, "velloram: invalid -j '" + count.toUtf8()
                                 + "' (expected a number of threads, 1 or more)\n"
                                   "Usage: velloram [options] [FILE...]\n"
                                   "Try 'velloram --help' for more information.\n");
    }
};

QTEST_GUILESS_MAIN(JobsTest)

#include "tst_jobs.moc"
