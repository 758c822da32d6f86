/*
 * Checks which translation catalogs the library picks for a locale and what they translate, by
 * running a separate probe program. Each case needs a fresh process, because catalogs are
 * installed at application start-up with the locale taken from the environment. The tests lay out
 * catalogs in a temporary directory or use those under VELLORAM_CATALOGS, probe() passes
 * directories and locale on as environment variables, and the lines printed are compared with the
 * expected ones.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// Where a test builds its own directories, copies of this file serve for each language, since the
// probe reports the directory name and not the contents.
const QString GermanCatalog = QStringLiteral(VELLORAM_CATALOGS "/locale/de/LC_MESSAGES/velloram6_qt.qm");

// Runs the probe with the given locale and platform data directories and
// returns its report, one line per item.
QStringList probe(const QString &locale, const QString &dataDirs, const QStringList &arguments)
{
    // An empty data home keeps catalogs of the user running the test out of the search; it must
    // exist until the probe has exited.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_CTYPE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(u"LC_ALL"_s, locale);
    environment.insert(u"XDG_DATA_HOME"_s, home.path());
    environment.insert(u"XDG_DATA_DIRS"_s, dataDirs);

    QProcess process;
    process.setProcessEnvironment(environment);
    // Error output goes to the test's own log and cannot mix with the report on standard output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(VELLORAM_PROBE), arguments);
    // The exit code means something only after a normal exit. A failure becomes a one-line report
    // that no expected list matches.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {u"probe failed"_s};
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
}

class tst_Translations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogChoice_data();
    void catalogChoice();
    void translatedTexts_data();
    void translatedTexts();
    void startUpFromAnotherThread();
};

void tst_Translations::catalogChoice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("installed");

    // A trailing "!" makes that catalog unreadable.
    QTest::newRow("pt_PT, only pt") << u"pt_PT"_s << QStringList{u"pt"_s} << u"pt"_s;
    // QLocale leaves the territory out of a BCP 47 name only where it is the usual one: pt_PT
    // gives pt-PT, while de_DE gives de.
    QTest::newRow("pt_PT, BCP 47 name before the language") << u"pt_PT"_s << QStringList{u"pt-PT"_s, u"pt"_s} << u"pt-PT"_s;
    // English comes first where it is present, then a single catalog for the locale: the full name
    // ends the search before pt-PT and pt.
    QTest::newRow("pt_PT, full name first") << u"pt_PT"_s << QStringList{u"en"_s, u"pt_PT"_s, u"pt-PT"_s, u"pt"_s} << u"en pt_PT"_s;
    QTest::newRow("pt_PT, unreadable catalogs skipped") << u"pt_PT"_s << QStringList{u"en!"_s, u"pt_PT!"_s, u"pt"_s} << u"pt"_s;
    QTest::newRow("de_DE, de found by its BCP 47 name") << u"de_DE"_s << QStringList{u"de"_s, u"fr"_s} << u"de"_s;
    // Both steps find the same directory here, once for English and once for the locale.
    QTest::newRow("en, English catalog twice") << u"en"_s << QStringList{u"en"_s} << u"en en"_s;
    QTest::newRow("en, full name after en") << u"en"_s << QStringList{u"en"_s, u"en_US"_s} << u"en en_US"_s;
    QTest::newRow("nothing fits") << u"fr_FR"_s << QStringList{u"de"_s, u"pt"_s} << QString();
}

void tst_Translations::catalogChoice()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, present);
    QFETCH(QString, installed);

    QTemporaryDir data;
    for (QString name : present) {
        // For example, "en!" becomes the directory en with a file that exists but does not load.
        const bool broken = name.endsWith(u'!');
        if (broken)
            name.chop(1);
        const QString directory = data.filePath(u"locale/"_s + name + u"/LC_MESSAGES"_s);
        QVERIFY(QDir().mkpath(directory));
        const QString target = directory + u"/velloram6_qt.qm"_s;
        if (broken) {
            QFile file(target);
            QVERIFY(file.open(QFile::WriteOnly));
            file.write("not a catalog");
        } else {
            QVERIFY(QFile::copy(GermanCatalog, target));
        }
    }

    // A language change without a change of locale loads nothing more.
    const QStringList report = probe(locale, data.path(), {u"language-change"_s});
    QCOMPARE(report,
             (QStringList{u"start-up: "_s + installed, u"language change: "_s + installed, u"watchers: 1"_s}));
}

void tst_Translations::translatedTexts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("de_DE") << u"de_DE"_s
                           << QStringList{u"definition: E-Mail / Sonstige"_s, u"theme: Solvene Hell"_s,
                                          u"message: Neue Syntaxdefinition für „Email“ wird heruntergeladen\u2026"_s};
    QTest::newRow("fr_FR") << u"fr_FR"_s
                           << QStringList{u"definition: Courriel / Autre"_s, u"theme: Solvene Clair"_s,
                                          u"message: Téléchargement de la nouvelle définition syntaxique « Email »\u2026"_s};
    QTest::newRow("en_GB") << u"en_GB"_s
                           << QStringList{u"definition: Email / Other"_s, u"theme: Solvene Light"_s,
                                          u"message: Downloading new syntax definition for 'Email'\u2026"_s};
}

void tst_Translations::translatedTexts()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, texts);

    const QString dataDirs = QStringLiteral(VELLORAM_CATALOGS) + u':' + QStringLiteral(VELLORAM_TEST_DATA);
    const QStringList report = probe(locale, dataDirs, {u"texts"_s});
    // The report has five lines here, start-up, watchers and the three texts, so mid(2) is
    // compared. A failed probe leads to mid(-2), which returns the whole one-line list, and that
    // differs too.
    QCOMPARE(report.mid(report.size() - 3), texts);
}

void tst_Translations::startUpFromAnotherThread()
{
    QTemporaryDir data;
    const QString directory = data.filePath(u"locale/de/LC_MESSAGES"_s);
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(QFile::copy(GermanCatalog, directory + u"/velloram6_qt.qm"_s));

    // Loading is carried over to the application's thread and waits for its
    // event loop; the translators end up owned by the application.
    const QStringList report = probe(u"de_DE"_s, data.path(), {u"thread"_s});
    // The explicit call adds to what start-up installed instead of replacing it: a second de and a
    // second watcher.
    QCOMPARE(report,
             (QStringList{u"start-up: de"_s, u"from a thread, before the event loop: de"_s, u"from a thread: de de"_s, u"watchers: 2"_s}));
}

QTEST_GUILESS_MAIN(tst_Translations)

#include "tst_translations.moc"
