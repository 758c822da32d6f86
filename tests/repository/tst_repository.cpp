/*
 * Runs a Repository against definition and theme files on disk and checks sort orders, lookups,
 * which of several same-named files is kept, reloading, and what happens to handles the caller
 * still holds. Each test creates a Sandbox before its Repository, because the sandbox sets the
 * environment variables for the data directories. The test then uses fixtures from the source tree
 * or files it writes itself, and passes their directory to addCustomSearchPath(). Where the public
 * interface cannot show a result, the tests compare shared data pointers and registry fields
 * through DefinitionData, ThemeData and RepositoryPrivate.
 */
#include "definitiondata_p.h"
#include "repository.h"
#include "repository_p.h"
#include "themedata_p.h"

#include <QCborArray>
#include <QCborMap>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Velloram;
using namespace Qt::StringLiterals;

namespace
{
// The macro has to expand to a string literal, since the compiler joins it with the suffix before
// QStringLiteral sees it.
const QString LookupFixtures = QStringLiteral(VELLORAM_TEST_DATA "/lookup");
const QString LookFixtures = QStringLiteral(VELLORAM_TEST_DATA "/looks");

// A private set of platform data directories, so nothing installed on the
// machine takes part. Placements: "home" (the user's data directory), "dirs"
// (the system data directory) or any other word, a custom search path.
class Sandbox
{
public:
    // The variables belong to the whole process and stay set after this object is gone, so a test
    // that skipped its own Sandbox would see the paths of an earlier one. Both directories exist
    // from the start, while the kind directories below them are created by write().
    Sandbox()
    {
        QDir root(m_root.path());
        root.mkpath(QStringLiteral("home"));
        root.mkpath(QStringLiteral("dirs"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("dirs"))));
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    // Platform directories hold their data below "vellodata", custom search paths directly:
    // ("home", "syntax") gives <root>/home/vellodata/syntax, while ("one", "syntax") gives
    // <root>/one/syntax. Expected paths in the tests come from here too, so writing and checking
    // share one layout.
    QString location(const QString &place, const QString &kind) const
    {
        if (place == QLatin1String("home") || place == QLatin1String("dirs"))
            return path(place + QStringLiteral("/vellodata/") + kind);
        return path(place + u'/' + kind);
    }

    // Creates missing directories and replaces an existing file of the same name. A failed open or
    // a short write ends the program through qFatal(), so that a missing fixture cannot pass for a
    // lookup result. The returned path is the one to compare with filePath().
    QString write(const QString &place, const QString &kind, const QString &fileName, const QByteArray &content) const
    {
        const QString directory = location(place, kind);
        QDir().mkpath(directory);
        const QString filePath = directory + u'/' + fileName;
        QFile file(filePath);
        if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(content) != content.size())
            qFatal("cannot write fixture %s", qPrintable(filePath));
        return filePath;
    }

    // Builds a small definition in which only the name, version and marlversion vary. The name
    // goes into the XML unescaped, so it must not contain quotes, ampersands or angle brackets.
    // Passing "7.0" as marlversion yields a file that is skipped as too new, as
    // customSearchPathTwice() expects.
    QString writeDefinition(const QString &place, const QString &fileName, const QString &name, int version,
                            const QByteArray &marlversion = "6.3") const
    {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<language name=\"" + name.toUtf8() + "\" section=\"Sources\" version=\""
            + QByteArray::number(version) + "\" marlversion=\"" + marlversion + "\" extensions=\"*.k\">\n"
            + "  <highlighting>\n    <contexts><context name=\"Normal\" attribute=\"Normal Text\" lineEndContext=\"#stay\"/></contexts>\n"
            + "    <itemDatas><itemData name=\"Normal Text\" defStyleNum=\"dsNormal\"/></itemDatas>\n  </highlighting>\n</language>\n";
        return write(place, QStringLiteral("syntax"), fileName, xml);
    }

    // The JSON counterpart of writeDefinition(); the name is again inserted as it is, so a quote
    // or backslash in it would break the file.
    QString writeTheme(const QString &place, const QString &fileName, const QString &name, int revision) const
    {
        const QByteArray json = "{\n    \"metadata\": { \"name\": \"" + name.toUtf8() + "\", \"revision\": " + QByteArray::number(revision)
            + " },\n    \"editor-colors\": { \"BackgroundColor\": \"#0d0e0f\" }\n}\n";
        return write(place, QStringLiteral("themes"), fileName, json);
    }

private:
    // Deletes the directory tree with the sandbox. Tests declare the sandbox before the
    // repository, so the repository is destroyed first and its files exist for as long as it does.
    QTemporaryDir m_root;
};

// The name of the repository's own definition, or "<absent>" for a handle the
// repository does not hold (the result of a failed lookup).
QString nameIn(const Repository &repository, const Definition &definition)
{
    // Handles are matched by their shared data pointer, not by name, so a definition that merely
    // has the right name but does not belong to this repository still counts as absent.
    for (const Definition &known : repository.definitions()) {
        if (DefinitionData::get(known) == DefinitionData::get(definition))
            return known.name();
    }
    return QStringLiteral("<absent>");
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
QStringList namesOf(const QList<Definition> &definitions)
{
    QStringList names;
    for (const Definition &definition : definitions)
        names.append(definition.name());
    return names;
}

// Paths tell apart two files that define the same name, which namesOf() cannot do.
QStringList filePathsOf(const QList<Definition> &definitions)
{
    QStringList paths;
    for (const Definition &definition : definitions)
        paths.append(definition.filePath());
    return paths;
}

// Global because a Qt message handler is a plain function and cannot carry state. It has to be
// cleared before the handler is installed, or entries from an earlier use would be counted.
QStringList capturedWarnings;

// While installed, this replaces the default output: messages of another type or category are
// dropped, not printed. qstrcmp() also accepts a null category.
void captureWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "orvane.velloram") == 0)
        capturedWarnings.append(message);
}
}

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. The test body runs once per row, so every row starts with a new
// Sandbox and Repository.
class RepositoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void definitionsSortedForDisplay();
    void definitionForName_data();
    void definitionForName();
    void definitionsForFileName_data();
    void definitionsForFileName();
    void definitionsForMimeType_data();
    void definitionsForMimeType();
    void definitionAdmission_data();
    void definitionAdmission();
    void themeAdmission_data();
    void themeAdmission();
    void themesInCodeUnitOrder();
    void themeLookup();
    void themeForPalette_data();
    void themeForPalette();
    void reloadRebuilds();
    void customSearchPathTwice();
    void destructionOrphansHandles();
    void idCountersRestartOnReload();
    void readSyntaxIndex_data();
    void readSyntaxIndex();
};

void RepositoryTest::definitionsSortedForDisplay()
{
    // The whole list is compared, so a definition picked up from outside the fixtures would fail
    // the test as well. "omega" between "Epsilon" and "Zeta" shows that case is ignored, as lower
    // case would otherwise come last. "Floor" after "Zeta", and "Alpha" after "Floor", each begin
    // a new section.
    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookupFixtures);

    // Section, then name, both ignoring case; the "None" definition has an empty section.
    QCOMPARE(namesOf(repository.definitions()),
             (QStringList{u"None"_s, u"Epsilon"_s, u"omega"_s, u"Zeta"_s, u"Floor"_s, u"Alpha"_s, u"Beta"_s, u"Delta"_s,
                          u"Gamma"_s}));
    const Definition none = repository.definitions().constFirst();
    QVERIFY(!none.isValid());
    QVERIFY(repository.definitions().at(1).isValid());
}

void RepositoryTest::definitionForName_data()
{
    QTest::addColumn<QString>("defName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact") << u"Alpha"_s << u"Alpha"_s;
    QTest::newRow("lower case") << u"alpha"_s << u"Alpha"_s;
    QTest::newRow("lower-case name, upper-case query") << u"OMEGA"_s << u"omega"_s;
    QTest::newRow("alternative name") << u"ALPHASCRIPT"_s << u"Alpha"_s;
    QTest::newRow("short alternative name") << u"Al"_s << u"Alpha"_s;
    // Delta sorts after Beta and lists "beta" as an alternative name.
    QTest::newRow("later alternative name takes the key") << u"Beta"_s << u"Delta"_s;
    QTest::newRow("the None definition") << u"none"_s << u"None"_s;
    QTest::newRow("empty") << QString() << u"<absent>"_s;
    // Only whole names match: the space makes this differ from the alternative name "AlphaScript",
    // which the row above finds in upper case.
    QTest::newRow("unknown") << u"Alpha Script"_s << u"<absent>"_s;
}

void RepositoryTest::definitionForName()
{
    QFETCH(QString, defName);
    QFETCH(QString, expected);

    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookupFixtures);

    const Definition definition = repository.definitionForName(defName);
    QCOMPARE(nameIn(repository, definition), expected);
    // The check goes one way only. An absent result must be invalid, but an invalid result need
    // not be absent: the "None" definition is held by the repository and is invalid too.
    if (expected == u"<absent>"_s)
        QVERIFY(!definition.isValid());
}

// "best" is the single result of definitionForFileName(), "all" the ordered result of
// definitionsForFileName(). Usually best is the first of all; the "lowest priority" row is the
// exception.
void RepositoryTest::definitionsForFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QStringList>("all");

    QTest::newRow("extension") << u"main.alpha"_s << u"Alpha"_s << QStringList{u"Alpha"_s};
    QTest::newRow("directory is ignored") << u"/tmp/x/Alphafile"_s << u"Alpha"_s << QStringList{u"Alpha"_s};
    QTest::newRow("pattern with a directory never matches") << u"/tmp/foo"_s << u"<absent>"_s << QStringList();
    QTest::newRow("case differs") << u"MAIN.ALPHA"_s << u"<absent>"_s << QStringList();
    QTest::newRow("empty") << QString() << u"<absent>"_s << QStringList();
    QTest::newRow("highest priority first") << u"x.shared"_s << u"Delta"_s
                                            << QStringList{u"Delta"_s, u"Beta"_s, u"Gamma"_s, u"Epsilon"_s};
    QTest::newRow("equal priority, name order") << u"y.bg"_s << u"Beta"_s << QStringList{u"Beta"_s, u"Gamma"_s};
    // Ties are broken by code unit, unlike the display order: 'Z' (0x5A) comes before 'o' (0x6F),
    // so "Zeta" precedes "omega". "Epsilon" would come before both by name, so its place at the
    // end is due to a lower priority.
    QTest::newRow("equal priority, case-sensitive name order") << u"a.z"_s << u"Zeta"_s
                                                               << QStringList{u"Zeta"_s, u"omega"_s, u"Epsilon"_s};
    // A definition with the lowest priority is still listed among all matches, but is not chosen
    // on its own, even when nothing else matches.
    QTest::newRow("lowest priority is never best") << u"x.floor"_s << u"<absent>"_s << QStringList{u"Floor"_s};
}

void RepositoryTest::definitionsForFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, best);
    QFETCH(QStringList, all);

    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookupFixtures);

    QCOMPARE(nameIn(repository, repository.definitionForFileName(fileName)), best);
    QCOMPARE(namesOf(repository.definitionsForFileName(fileName)), all);
}

// The whole type has to match, including its case. A prefix or a wildcard in the query finds
// nothing. Ordering follows the same priority and name rules as for file names.
void RepositoryTest::definitionsForMimeType_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("best");
    QTest::addColumn<QStringList>("all");

    QTest::newRow("single") << u"text/x-alpha"_s << u"Alpha"_s << QStringList{u"Alpha"_s};
    QTest::newRow("highest priority first") << u"text/x-shared"_s << u"Delta"_s
                                            << QStringList{u"Delta"_s, u"Beta"_s, u"Gamma"_s, u"Epsilon"_s};
    QTest::newRow("equal priority, name order") << u"text/x-bg"_s << u"Beta"_s << QStringList{u"Beta"_s, u"Gamma"_s};
    QTest::newRow("case differs") << u"TEXT/X-ALPHA"_s << u"<absent>"_s << QStringList();
    QTest::newRow("prefix only") << u"text/x-alph"_s << u"<absent>"_s << QStringList();
    QTest::newRow("no wildcards") << u"text/*"_s << u"<absent>"_s << QStringList();
}

void RepositoryTest::definitionsForMimeType()
{
    QFETCH(QString, mimeType);
    QFETCH(QString, best);
    QFETCH(QStringList, all);

    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookupFixtures);

    QCOMPARE(nameIn(repository, repository.definitionForMimeType(mimeType)), best);
    QCOMPARE(namesOf(repository.definitionsForMimeType(mimeType)), all);
}

// The rows describe one rule: directories are read as home, dirs, then custom paths in the order
// they were added, and a later file replaces an earlier one only if its version is higher. With
// home:2, one:2 and two:3, "home" holds against the equal "one" and then loses to "two".
void RepositoryTest::definitionAdmission_data()
{
    QTest::addColumn<QStringList>("placements"); // place:version, in no particular order
    QTest::addColumn<QString>("winner");

    QTest::newRow("equal versions: user directory first") << QStringList{u"home:2"_s, u"dirs:2"_s, u"one:2"_s} << u"home"_s;
    QTest::newRow("equal versions: system before custom") << QStringList{u"dirs:2"_s, u"one:2"_s} << u"dirs"_s;
    QTest::newRow("equal versions: custom paths in order") << QStringList{u"one:3"_s, u"two:3"_s} << u"one"_s;
    QTest::newRow("higher version in a custom path") << QStringList{u"home:1"_s, u"one:2"_s} << u"one"_s;
    QTest::newRow("highest version anywhere") << QStringList{u"home:2"_s, u"one:2"_s, u"two:3"_s} << u"two"_s;
    QTest::newRow("lower version read later") << QStringList{u"home:3"_s, u"one:2"_s} << u"home"_s;
}

void RepositoryTest::definitionAdmission()
{
    QFETCH(QStringList, placements);
    QFETCH(QString, winner);

    Sandbox sandbox;
    for (const QString &placement : placements) {
        // "home:2" becomes the placement "home" and the version 2.
        const QStringList parts = placement.split(u':');
        sandbox.writeDefinition(parts[0], u"kappa.xml"_s, u"Kappa"_s, parts[1].toInt());
    }
    // Created after all files are written, so that they are found by the reads that adding the
    // paths triggers. Both custom paths are added for every row, although a row without "one" or
    // "two" leaves that directory missing; this must not disturb the result.
    Repository repository;
    repository.addCustomSearchPath(sandbox.path(u"one"_s));
    repository.addCustomSearchPath(sandbox.path(u"two"_s));

    QCOMPARE(repository.definitionForName(u"Kappa"_s).filePath(), sandbox.location(winner, u"syntax"_s) + u"/kappa.xml"_s);
    // Copies that lost must not show up as further entries in the list.
    QCOMPARE(namesOf(repository.definitions()), (QStringList{u"None"_s, u"Kappa"_s}));
}

void RepositoryTest::themeAdmission_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("placements"); // place:revision
    QTest::addColumn<QString>("winner");

    QTest::newRow("higher revision read later") << u"Theta"_s << QStringList{u"home:2"_s, u"one:3"_s} << u"one"_s;
    QTest::newRow("equal revisions: first read") << u"Theta"_s << QStringList{u"home:3"_s, u"dirs:3"_s, u"one:3"_s} << u"home"_s;
    QTest::newRow("lower revision read later") << u"Theta"_s << QStringList{u"home:3"_s, u"one:1"_s} << u"home"_s;
    QTest::newRow("custom paths in order") << u"Theta"_s << QStringList{u"one:1"_s, u"two:1"_s} << u"one"_s;
    // This row and the next depend on the built-in theme having revision 9: an equal revision
    // keeps the user's copy, which is read first, and 8 loses. If the built-in revision is raised,
    // both numbers have to follow it.
    QTest::newRow("user copy of a built-in, same revision") << u"Solvene Light"_s << QStringList{u"home:9"_s} << u"home"_s;
    QTest::newRow("user copy of a built-in, older") << u"Solvene Light"_s << QStringList{u"home:8"_s} << u"builtin"_s;
}

void RepositoryTest::themeAdmission()
{
    QFETCH(QString, name);
    QFETCH(QStringList, placements);
    QFETCH(QString, winner);

    Sandbox sandbox;
    for (const QString &placement : placements) {
        const QStringList parts = placement.split(u':');
        sandbox.writeTheme(parts[0], u"theta.theme"_s, name, parts[1].toInt());
    }
    Repository repository;
    repository.addCustomSearchPath(sandbox.path(u"one"_s));
    repository.addCustomSearchPath(sandbox.path(u"two"_s));

    // Built-in themes come from the Qt resource system, so their path does not lie in the sandbox.
    const QString expected = winner == u"builtin"_s ? u":/vellodata/themes/solvene-light.theme"_s
                                                  : sandbox.location(winner, u"themes"_s) + u"/theta.theme"_s;
    QCOMPARE(repository.theme(name).filePath(), expected);
    // Each comparison adds 0 or 1, so the sum is the number of listed themes with this name.
    int copies = 0;
    for (const Theme &theme : repository.themes())
        copies += theme.name() == name;
    QCOMPARE(copies, 1);
}

void RepositoryTest::themesInCodeUnitOrder()
{
    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookFixtures);

    // Both lists are filled in the repository's own order and not sorted here. The fixture list
    // pins exact names, while the full list is checked only for its order, so that built-in themes
    // can be added without changing this test.
    QStringList all;
    QStringList fixtures;
    for (const Theme &theme : repository.themes()) {
        all.append(theme.name());
        if (theme.filePath().startsWith(LookFixtures))
            fixtures.append(theme.name());
    }
    // Code units put upper case before lower case and both before accented letters: 'B' is 0x42,
    // 'P' 0x50, 'a' 0x61 and 'Å' 0xC5.
    QCOMPARE(fixtures, (QStringList{u"Banana"_s, u"P Alpha"_s, u"P First"_s, u"P Second"_s, u"apple"_s, u"Ångström"_s}));
    // The built-in themes are placed by the same order, without duplicates.
    for (qsizetype i = 1; i < all.size(); ++i)
        QVERIFY2(all[i - 1] < all[i], qPrintable(all[i - 1] + u" / "_s + all[i]));
    QVERIFY(all.contains(u"Solvene Dark"_s));
    QVERIFY(all.contains(u"Solvene Light"_s));
}

void RepositoryTest::themeLookup()
{
    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookFixtures);

    // Theme names must match exactly, case included, unlike the names passed to
    // definitionForName(). A failed lookup returns an invalid theme and does not fall back to the
    // default one.
    QCOMPARE(repository.theme(u"P First"_s).filePath(), LookFixtures + u"/themes/p-first.theme"_s);
    QCOMPARE(repository.theme(u"Ångström"_s).name(), u"Ångström"_s);
    QVERIFY(!repository.theme(u"p first"_s).isValid());
    QVERIFY(!repository.theme(u"P"_s).isValid());
    QVERIFY(!repository.theme(QString()).isValid());
    QCOMPARE(repository.defaultTheme().filePath(), u":/vellodata/themes/solvene-light.theme"_s);
    QCOMPARE(repository.defaultTheme(Repository::LightTheme).name(), u"Solvene Light"_s);
    QCOMPARE(repository.defaultTheme(Repository::DarkTheme).filePath(), u":/vellodata/themes/solvene-dark.theme"_s);
}

// The base color is compared with the theme backgrounds first, and the highlight only decides
// between themes sharing that background. With base 0x102030, highlight 0xbbbbbb picks "P Second",
// while the unmatched 0x123123 leaves the first candidate, "P First". If no background matches,
// the lightness of the base selects a default theme: 127 is still dark, 128 already light.
void RepositoryTest::themeForPalette_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("highlight");
    QTest::addColumn<QString>("expected");

    // A QColor built from a single number ignores the top byte and is opaque; the row on palette
    // alpha therefore uses the four-component constructor.
    QTest::newRow("base and highlight") << QColor(0x102030) << QColor(0xbbbbbb) << u"P Second"_s;
    QTest::newRow("base only: first in name order") << QColor(0x102030) << QColor(0x123123) << u"P First"_s;
    // "P Alpha" sorts first and has this pair, but its background is not opaque.
    QTest::newRow("translucent theme background never matches") << QColor(0x102030) << QColor(0xcccccc) << u"P First"_s;
    QTest::newRow("palette alpha is ignored") << QColor(0x10, 0x20, 0x30, 0x80) << QColor(0xaa, 0xaa, 0xaa, 0x40) << u"P First"_s;
    QTest::newRow("built-in dark") << QColor(0x232629) << QColor(0x123123) << u"Solvene Dark"_s;
    QTest::newRow("unknown dark base") << QColor(0x010203) << QColor(0xbbbbbb) << u"Solvene Dark"_s;
    QTest::newRow("unknown base, lightness 127") << QColor(0x7f7f7f) << QColor(0xbbbbbb) << u"Solvene Dark"_s;
    QTest::newRow("unknown base, lightness 128") << QColor(0x808080) << QColor(0xbbbbbb) << u"Solvene Light"_s;
    QTest::newRow("unknown light base") << QColor(0xfefefd) << QColor(0xbbbbbb) << u"Solvene Light"_s;
}

void RepositoryTest::themeForPalette()
{
    QFETCH(QColor, base);
    QFETCH(QColor, highlight);
    QFETCH(QString, expected);

    Sandbox sandbox;
    Repository repository;
    repository.addCustomSearchPath(LookFixtures);

    QPalette palette;
    // Without a color group, setColor() sets the role for all groups, so the result does not
    // depend on which group the repository reads.
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Highlight, highlight);
    QCOMPARE(repository.themeForPalette(palette).name(), expected);
}

void RepositoryTest::reloadRebuilds()
{
    Sandbox sandbox;
    const QString alphaPath = sandbox.writeDefinition(u"one"_s, u"alpha.xml"_s, u"Alpha"_s, 1);
    sandbox.writeTheme(u"one"_s, u"tau.theme"_s, u"Tau"_s, 1);
    Repository repository;
    repository.addCustomSearchPath(sandbox.path(u"one"_s));

    // Both handles are kept across the reload to compare what becomes of them: the definition is
    // retired, the theme stays usable.
    const Definition old = repository.definitionForName(u"Alpha"_s);
    const Theme oldTheme = repository.theme(u"Tau"_s);
    QVERIFY(old.isValid());

    QStringList events;
    // The recorded strings check two things at once: the order of the signals, and the state a
    // listener finds. In aboutToReload the old handles still work; in reloaded the new definitions
    // can already be looked up.
    connect(&repository, &Repository::aboutToReload, this, [&] {
        events.append(u"aboutToReload, old handle valid: "_s + (old.isValid() ? u"yes"_s : u"no"_s));
    });
    connect(&repository, &Repository::reloaded, this, [&] {
        events.append(u"reloaded, lookup valid: "_s + (repository.definitionForName(u"Alpha"_s).isValid() ? u"yes"_s : u"no"_s));
    });
    // Written after the search path was added, so only the explicit reload can bring this
    // definition in.
    sandbox.writeDefinition(u"one"_s, u"later.xml"_s, u"Later"_s, 1);
    repository.reload();

    QCOMPARE(events, (QStringList{u"aboutToReload, old handle valid: yes"_s, u"reloaded, lookup valid: yes"_s}));
    // A retired handle keeps its name but loses its validity and file path. Its registry pointer
    // still leads to the repository, which has to clear it on destruction; see
    // destructionOrphansHandles().
    QVERIFY(!old.isValid());
    QCOMPARE(old.name(), u"Alpha"_s);
    QVERIFY(old.filePath().isEmpty());
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class that the
    // field points to.
    QCOMPARE(DefinitionData::get(old)->registry, static_cast<DefinitionRegistry *>(RepositoryPrivate::get(&repository)));

    const Definition fresh = repository.definitionForName(u"Alpha"_s);
    QVERIFY(fresh.isValid());
    QCOMPARE(fresh.filePath(), alphaPath);
    // The reload creates new data even for an unchanged file, so handles from before and after it
    // never share state.
    QVERIFY(DefinitionData::get(fresh) != DefinitionData::get(old));
    QVERIFY(repository.definitionForName(u"Later"_s).isValid());

    QVERIFY(oldTheme.isValid());
    QCOMPARE(oldTheme.name(), u"Tau"_s);
    QVERIFY(ThemeData::get(repository.theme(u"Tau"_s)) != ThemeData::get(oldTheme));
}

void RepositoryTest::customSearchPathTwice()
{
    Sandbox sandbox;
    sandbox.writeDefinition(u"one"_s, u"alpha.xml"_s, u"Alpha"_s, 1);
    const QString tooNew = sandbox.writeDefinition(u"one"_s, u"toonew.xml"_s, u"TooNew"_s, 1, "7.0");
    const QString path = sandbox.path(u"one"_s);

    Repository repository;
    QSignalSpy reloaded(&repository, &Repository::reloaded);
    capturedWarnings.clear();
    // The handler is active only while the two paths are added. The previous one is restored
    // before the first QCOMPARE, because a failing QCOMPARE returns from the function at once and
    // would leave the capturing handler installed.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    repository.addCustomSearchPath(path);
    const QStringList first = filePathsOf(repository.definitions());
    repository.addCustomSearchPath(path);
    qInstallMessageHandler(previous);

    // A repeated path is stored again and triggers another reload, yet the resulting definitions
    // stay the same, because the second copy has an equal version and does not replace the first.
    QCOMPARE(repository.customSearchPaths(), (QStringList{path, path}));
    QCOMPARE(reloaded.count(), 2);
    QCOMPARE(filePathsOf(repository.definitions()), first);
    QCOMPARE(repository.definitionForName(u"Alpha"_s).filePath(), sandbox.location(u"one"_s, u"syntax"_s) + u"/alpha.xml"_s);

    // One read for the first search path, two for the doubled one.
    const QString skipped = u"Skipping \""_s + tooNew + u"\" due to being too new, version: \"7.0\""_s;
    // Filtering by file name keeps unrelated warnings of the same category out of the count: 1 + 2
    // reads make three messages.
    QCOMPARE(capturedWarnings.filter(u"toonew.xml"_s), (QStringList{skipped, skipped, skipped}));
}

void RepositoryTest::destructionOrphansHandles()
{
    Sandbox sandbox;
    const QString alphaPath = sandbox.writeDefinition(u"one"_s, u"alpha.xml"_s, u"Alpha"_s, 1);
    // Held by pointer so that the repository can be destroyed in the middle of the test while the
    // handles live on.
    auto repository = std::make_unique<Repository>();
    repository->addCustomSearchPath(sandbox.path(u"one"_s));

    // A handle from before a reload still names the repository until it goes.
    const Definition retired = repository->definitionForName(u"Alpha"_s);
    repository->reload();
    const Definition current = repository->definitionForName(u"Alpha"_s);
    QCOMPARE(DefinitionData::get(current)->registry, static_cast<DefinitionRegistry *>(RepositoryPrivate::get(repository.get())));
    QCOMPARE(DefinitionData::get(retired)->registry, static_cast<DefinitionRegistry *>(RepositoryPrivate::get(repository.get())));

    repository.reset();

    // The registry pointers must be cleared for current and retired definitions alike, or the
    // surviving handles would point to a destroyed repository.
    QCOMPARE(DefinitionData::get(current)->registry, nullptr);
    QCOMPARE(DefinitionData::get(retired)->registry, nullptr);
    // The handle becomes invalid but keeps both name and path, whereas a reload also empties the
    // path.
    QVERIFY(!current.isValid());
    QCOMPARE(current.name(), u"Alpha"_s);
    QCOMPARE(current.filePath(), alphaPath);
}

void RepositoryTest::idCountersRestartOnReload()
{
    Sandbox sandbox;
    Repository repository;
    RepositoryPrivate *d = RepositoryPrivate::get(&repository);

    // Format ids and region ids are counted separately, each from 1. A region id belongs to the
    // pair of strings, compared with case: a new pair takes the next number, and asking for ("A",
    // "r1") again returns 1 without using one up, so ("a", "r1") gets 4.
    QCOMPARE(d->allocateFormatId(), 1);
    QCOMPARE(d->allocateFormatId(), 2);
    QCOMPARE(d->regionIdFor(u"A"_s, u"r1"_s), 1);
    QCOMPARE(d->regionIdFor(u"A"_s, u"r2"_s), 2);
    QCOMPARE(d->regionIdFor(u"B"_s, u"r1"_s), 3);
    QCOMPARE(d->regionIdFor(u"A"_s, u"r1"_s), 1);
    QCOMPARE(d->regionIdFor(u"a"_s, u"r1"_s), 4);
    QCOMPARE(d->regionIdFor(u"A"_s, u"R1"_s), 5);

    repository.reload();

    // Numbers follow the order of requests and nothing is remembered across a reload: ("B", "r1")
    // was 3 and is now 1. Ids stored before a reload must not be used after it.
    QCOMPARE(d->allocateFormatId(), 1);
    QCOMPARE(d->regionIdFor(u"B"_s, u"r1"_s), 1);
    QCOMPARE(d->regionIdFor(u"A"_s, u"r1"_s), 2);
}

void RepositoryTest::readSyntaxIndex_data()
{
    QTest::addColumn<QByteArray>("index"); // null: no index file
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("names");

    // The index maps file names to the metadata of each definition. An entry that is not a map,
    // like the number 7, is passed over without affecting its neighbors, and an entry with only a
    // name is accepted.
    QCborMap entries;
    entries.insert(u"one.xml"_s, QCborMap{{u"name"_s, u"Indexed One"_s}, {u"version"_s, 3}, {u"extensions"_s, u"*.one"_s}});
    entries.insert(u"skipped.xml"_s, 7);
    entries.insert(u"two.xml"_s, QCborMap{{u"name"_s, u"Indexed Two"_s}});
    const QByteArray valid = entries.toCborValue().toCbor();

    QTest::newRow("entries that are maps") << valid << true << QStringList{u"Indexed One"_s, u"Indexed Two"_s};
    // Only a missing file gives false. The rows below return true although they add nothing, so
    // true means that an index file was there, not that its content was usable.
    QTest::newRow("no index file") << QByteArray() << false << QStringList();
    QTest::newRow("top level not a map") << QCborArray{QCborMap{{u"name"_s, u"X"_s}}}.toCborValue().toCbor() << true << QStringList();
    // Cutting the end off makes the CBOR data incomplete, and then the entry that is still whole
    // is not used either.
    QTest::newRow("truncated") << valid.left(valid.size() - 4) << true << QStringList();
    // QByteArray("") is empty but not null, so the test writes a file of zero bytes for it, while
    // QByteArray() leaves the file out.
    QTest::newRow("empty file") << QByteArray("") << true << QStringList();
}

void RepositoryTest::readSyntaxIndex()
{
    QFETCH(QByteArray, index);
    QFETCH(bool, result);
    QFETCH(QStringList, names);

    Sandbox sandbox;
    // Not added as a search path, so the direct call to readSyntaxIndex() below is what reads this
    // directory.
    const QString directory = sandbox.path(u"indexed"_s);
    QDir().mkpath(directory);
    if (!index.isNull()) {
        // The file object lives only in this block; its destructor flushes and closes the file
        // before the index is read.
        QFile file(directory + u"/index.marlsyntax"_s);
        QVERIFY(file.open(QFile::WriteOnly));
        file.write(index);
    }
    Repository repository;
    RepositoryPrivate *d = RepositoryPrivate::get(&repository);
    // The repository already holds definitions of its own, so the names known beforehand are
    // recorded and later removed from the result, which leaves what the index added.
    const QStringList before = d->m_definitionsByName.keys();

    QCOMPARE(d->readSyntaxIndex(directory), result);

    QStringList added = d->m_definitionsByName.keys();
    for (const QString &name : before)
        added.removeOne(name);
    QCOMPARE(added, names);
    if (!names.isEmpty()) {
        const Definition one = d->m_definitionsByName.value(u"Indexed One"_s);
        QCOMPARE(one.filePath(), directory + u"/one.xml"_s);
        QCOMPARE(one.version(), 3);
        QCOMPARE(one.extensions(), QStringList{u"*.one"_s});
        // Definitions made from an index must be tied to the repository just like those read from
        // their own files.
        QCOMPARE(DefinitionData::get(one)->registry, static_cast<DefinitionRegistry *>(RepositoryPrivate::get(&repository)));
    }
}

// Creates a QCoreApplication only, so the tests need no display; QColor and QPalette are used here
// purely as values.
QTEST_GUILESS_MAIN(RepositoryTest)

#include "tst_repository.moc"
