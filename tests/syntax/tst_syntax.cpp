// Highlights every sample in input/ and compares the result with its
// reference in reference/. With --update-references the references are
// rewritten instead (the update-syntax-references target does that); a changed
// reference is reviewed like code.

#include "abstracthighlighter.h"
#include "definition.h"
#include "format.h"
#include "format_p.h"
#include "repository.h"
#include "repository_p.h"
#include "state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Velloram;

namespace
{
// Set in main() before the tests run and read by highlight(), which then writes the reference file
// instead of comparing with it.
bool s_updateReferences = false;

// Points at the local list of the running highlight() call, and is null at all other times.
// collectMessages() checks it before it appends.
QStringList *s_messages = nullptr;
QtMessageHandler s_previousHandler = nullptr;

// Every warning, and every message of the library, counts as a fault of the
// definitions: the library logs at debug level only for broken expressions
// and runaway context switches.
void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null, so it is tested before the string comparison.
    const bool ours = context.category && qstrcmp(context.category, "orvane.velloram") == 0;
    // A debug message from the library is collected, while a debug or info message from elsewhere,
    // such as Qt itself, goes on to the previous handler. Warnings are collected whatever their
    // category.
    if (s_messages && (ours || (type != QtDebugMsg && type != QtInfoMsg))) {
        *s_messages << QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") + message;
        return;
    }
    s_previousHandler(type, context, message);
}

// The file name a language's definition gets: lower case, "+" as "p", "#" as
// "sharp", other runs of non-alphanumerics as one "-".
QString fileNameStem(const QString &language)
{
    // For example "C++" becomes "cpp", "C#" becomes "csharp" and "Foo (Bar)" becomes "foo-bar".
    QString stem;
    bool pendingDash = false;
    for (const QChar c : language.toLower()) {
        QString part;
        if (c == u'+')
            part = QStringLiteral("p");
        else if (c == u'#')
            part = QStringLiteral("sharp");
        else if (c.isLetterOrNumber())
            part = c;
        if (part.isEmpty()) {
            pendingDash = true;
            continue;
        }
        // A dash is written only when another usable character follows and something precedes it,
        // so the stem neither starts nor ends with one.
        if (pendingDash && !stem.isEmpty())
            stem += u'-';
        pendingDash = false;
        stem += part;
    }
    return stem;
}

// One applyFormat() call: a stretch of a line, in UTF-16 units from its start, that carries one
// format.
struct Run {
    int offset;
    int length;
    Format format;
};

struct Fold {
    int offset;
    FoldingRegion region;
};

// Renders the highlighting of a text one output line per input line: runs as
// <Format>text</Format> (formats of included definitions as <Definition:Format>),
// text without a format bare, folding as <+region> and <-region> where the
// marker's match starts.
class ReferenceRenderer : public AbstractHighlighter
{
public:
    // The first gap, overlap or wrong end found in the runs, empty if there is none. render()
    // clears neither this nor usedFormats, so each sample needs a renderer of its own.
    QString error;
    // Names of this definition's own formats that some run carries.
    QSet<QString> usedFormats;

    QString render(const QString &text, const Repository &repository)
    {
        // A final newline ends the last line and does not start another: "a\n\nb\n" gives the
        // three lines "a", "" and "b". The views point into text, which has to stay alive until
        // the lines are rendered.
        QStringView rest = text;
        if (rest.endsWith(u'\n'))
            rest.chop(1);
        m_runs.clear();
        m_folds.clear();
        QList<QStringView> lines;
        State state;
        if (!rest.isEmpty()) {
            for (QStringView line : rest.tokenize(u'\n')) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                lines << line;
                // The entries for this line must exist before highlightLine() runs, because
                // applyFormat() and applyFolding() append to the last element of each vector.
                m_runs.emplace_back();
                m_folds.emplace_back();
                // The state returned for one line is the input of the next, which is how
                // constructs spanning several lines, such as block comments, carry over.
                state = highlightLine(line, state);
            }
        }

        // Region ids are handed out in load order; names keep the references stable.
        QHash<int, QString> regionNames;
        // The repository maps a pair of definition and region name to an id. The loop turns that
        // round, so renderLine() can look up a name by id.
        const auto &ids = RepositoryPrivate::get(&repository)->m_foldingRegionIds;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            regionNames.insert(it.value(), qualified(it.key().first, it.key().second));

        QString out;
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += renderLine(i, lines.at(i), regionNames) + u'\n';
        return out;
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        // An empty run shows no text, so it must not count its format as used.
        if (length <= 0)
            return;
        m_runs.back().push_back(Run{offset, length, format});
        // An included definition may have a format of the same name. Comparing the definition
        // names keeps it from standing in for this definition's own format.
        if (format.isValid() && FormatPrivate::get(format)->definitionName == definition().name())
            usedFormats.insert(format.name());
    }

    void applyFolding(int offset, int, FoldingRegion region) override
    {
        m_folds.back().push_back(Fold{offset, region});
    }

private:
    QString qualified(const QString &definitionName, const QString &name) const
    {
        return definitionName == definition().name() ? name : definitionName + u':' + name;
    }

    QString renderLine(qsizetype index, QStringView line, const QHash<int, QString> &regionNames)
    {
        const std::vector<Run> &runs = m_runs[index];
        std::vector<Fold> folds = m_folds[index];
        // The sort has to be stable: markers at the same offset, say an end followed by a begin,
        // stay in the order in which they were reported.
        std::stable_sort(folds.begin(), folds.end(), [](const Fold &a, const Fold &b) {
            return a.offset < b.offset;
        });

        // The runs must cover the line without gaps or overlaps. On a line of 5 characters, runs
        // (0,3) and (3,2) move this from 0 to 3 to 5 and pass, while (0,3) and (4,1) report a run
        // at 4 where 3 was expected.
        int expected = 0;
        for (const Run &run : runs) {
            if (run.offset != expected && error.isEmpty())
                error = QStringLiteral("line %1: run at %2, expected one at %3").arg(index + 1).arg(run.offset).arg(expected);
            expected = run.offset + run.length;
        }
        if (expected != line.size() && error.isEmpty())
            error = QStringLiteral("line %1: runs end at %2 of %3").arg(index + 1).arg(expected).arg(line.size());

        QString out;
        size_t fold = 0;
        // Writes the markers up to and including the given offset. The index only moves forward,
        // so no marker is written twice.
        auto emitFolds = [&](int upTo) {
            for (; fold < folds.size() && folds[fold].offset <= upTo; ++fold) {
                const FoldingRegion region = folds[fold].region;
                out += (region.type() == FoldingRegion::Begin ? QStringLiteral("<+") : QStringLiteral("<-"))
                    + regionNames.value(region.id(), QString::number(region.id())) + u'>';
            }
        };
        for (const Run &run : runs) {
            int pos = run.offset;
            const int end = std::min<int>(run.offset + run.length, line.size());
            // A fold inside a run splits it. With a run over 0 to 6 and a fold at 4, the first
            // pass writes characters 0 to 3 in tags, the second writes the marker and then the
            // last two characters in tags of their own.
            while (pos < end) {
                emitFolds(pos);
                // emitFolds(pos) has used up the folds at or before pos, so the next one lies
                // beyond it and the loop always advances.
                const int next = fold < folds.size() && folds[fold].offset < end ? folds[fold].offset : end;
                const QStringView piece = line.mid(pos, next - pos);
                if (run.format.isValid()) {
                    const QString tag = qualified(FormatPrivate::get(run.format)->definitionName, run.format.name());
                    out += u'<' + tag + u'>';
                    out += piece;
                    out += QStringLiteral("</") + tag + u'>';
                } else {
                    out += piece;
                }
                pos = next;
            }
        }
        // Markers at the end of the line, or on an empty line without runs, have no run to precede
        // and are written here.
        emitFolds(INT_MAX);
        return out;
    }

    std::vector<std::vector<Run>> m_runs;
    std::vector<std::vector<Fold>> m_folds;
};

// Returns a null string if the file cannot be opened, which callers here do not tell apart from an
// empty file.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
}

class TestSyntax : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void highlight_data();
    void highlight();
    void everyDefinitionHasSample();

private:
    Definition definitionForSample(const QFileInfo &sample) const;
    QFileInfoList samples() const;

    QTemporaryDir m_dir;
    // Created in initTestCase() and not with the object, because the data directories in the
    // environment have to be redirected first.
    std::unique_ptr<Repository> m_repository;
    QString m_inputDir = QStringLiteral(VELLORAM_SYNTAX_TESTS "/input");
    QString m_referenceDir = QStringLiteral(VELLORAM_SYNTAX_TESTS "/reference");
};

void TestSyntax::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Nothing installed on this machine may take part.
    const QString empty = m_dir.filePath(QStringLiteral("xdg"));
    QVERIFY(QDir().mkpath(empty));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(empty));
    qputenv("XDG_DATA_HOME", QFile::encodeName(empty));

    // The compiled-in set, read through its index as users get it.
    m_repository = std::make_unique<Repository>();
    // This check comes after the repository is constructed, since that is what registers the
    // built-in resources.
    QVERIFY(QFile::exists(QStringLiteral(":/vellodata/syntax/index.marlsyntax")));
    QVERIFY(m_repository->definitions().size() > 1);

    // Enables the library's debug messages, without which collectMessages() could miss the ones
    // that point to faulty definitions.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.velloram.debug=true"));
}

void TestSyntax::cleanupTestCase()
{
    QLoggingCategory::setFilterRules(QString());
}

QFileInfoList TestSyntax::samples() const
{
    return QDir(m_inputDir).entryInfoList(QDir::Files, QDir::Name);
}

// By file name first; helper definitions that no file name selects are found
// by the sample's base name, e.g. alerts.txt for Alerts.
Definition TestSyntax::definitionForSample(const QFileInfo &sample) const
{
    const Definition byFileName = m_repository->definitionForFileName(sample.fileName());
    if (byFileName.isValid())
        return byFileName;
    const QString base = sample.completeBaseName().toLower();
    // The first match in repository order wins. A name matches either in plain lower case or in
    // its fileNameStem() form, so a base name of "csharp" finds "C#".
    const QList<Definition> definitions = m_repository->definitions();
    for (const Definition &definition : definitions) {
        if (!definition.isValid())
            continue;
        QStringList names = definition.alternativeNames();
        names << definition.name();
        for (const QString &name : std::as_const(names)) {
            if (name.toLower() == base || fileNameStem(name) == base)
                return definition;
        }
    }
    return Definition();
}

// Makes one row per file in the input directory, so a new sample needs no change here.
void TestSyntax::highlight_data()
{
    QTest::addColumn<QString>("sample");
    for (const QFileInfo &sample : samples())
        QTest::newRow(qPrintable(sample.fileName())) << sample.absoluteFilePath();
}

void TestSyntax::highlight()
{
    QFETCH(QString, sample);
    const QFileInfo info(sample);
    const Definition definition = definitionForSample(info);
    QVERIFY2(definition.isValid(), "no definition for this sample");

    ReferenceRenderer renderer;
    renderer.setDefinition(definition);
    QStringList messages;
    // The list is set before the handler goes in and cleared after it comes out. Both happen
    // before the first check below, since a failing check returns at once and would leave
    // s_messages pointing at a dead local.
    s_messages = &messages;
    s_previousHandler = qInstallMessageHandler(collectMessages);
    const QString actual = renderer.render(readText(sample), *m_repository);
    qInstallMessageHandler(s_previousHandler);
    s_messages = nullptr;

    QCOMPARE(messages, QStringList());
    QVERIFY2(renderer.error.isEmpty(), qPrintable(renderer.error));

    // A format no sample line shows is untested, or dead.
    QStringList unused;
    for (const Format &format : definition.formats()) {
        if (!renderer.usedFormats.contains(format.name()))
            unused << format.name();
    }
    unused.sort();
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("formats not in the reference: ") + unused.join(QStringLiteral(", "))));

    const QString referencePath = m_referenceDir + u'/' + info.fileName() + QStringLiteral(".ref");
    // The checks above also apply when updating, so a sample that logs messages, has broken runs
    // or leaves formats unused does not get its reference rewritten.
    if (s_updateReferences) {
        QFile file(referencePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // write() returns -1 on failure and 0 for an empty output, so zero is accepted only in the
        // second case.
        QVERIFY(file.write(actual.toUtf8()) > 0 || actual.isEmpty());
        return;
    }

    QVERIFY2(QFile::exists(referencePath), "no reference; build the update-syntax-references target");
    const QStringList expectedLines = readText(referencePath).split(u'\n');
    const QStringList actualLines = actual.split(u'\n');
    // Runs to the longer of the two lists, with a placeholder for lines one side lacks, so missing
    // and surplus lines are reported too. QFAIL returns, so only the first difference is shown.
    for (qsizetype i = 0; i < std::max(expectedLines.size(), actualLines.size()); ++i) {
        const QString expected = expectedLines.value(i, QStringLiteral("<end of reference>"));
        const QString got = actualLines.value(i, QStringLiteral("<end of output>"));
        if (expected != got) {
            QFAIL(qPrintable(QStringLiteral("line %1 differs\n   actual: %2\n expected: %3")
                                 .arg(i + 1)
                                 .arg(got, expected)));
        }
    }
}

void TestSyntax::everyDefinitionHasSample()
{
    QSet<QString> covered;
    for (const QFileInfo &sample : samples()) {
        const Definition definition = definitionForSample(sample);
        if (definition.isValid())
            covered.insert(definition.name());
    }
    QStringList missing;
    for (const Definition &definition : m_repository->definitions()) {
        if (definition.isValid() && !covered.contains(definition.name()))
            missing << definition.name();
    }
    QCOMPARE(missing, QStringList());

    QStringList orphans;
    for (const QString &reference : QDir(m_referenceDir).entryList(QDir::Files, QDir::Name)) {
        // Removing the four characters of ".ref" gives the sample's name: "sample.c.ref" belongs
        // to "sample.c". Files with another ending count as orphans as well.
        if (!reference.endsWith(QStringLiteral(".ref")) || !QFile::exists(m_inputDir + u'/' + reference.chopped(4)))
            orphans << reference;
    }
    QCOMPARE(orphans, QStringList());
}

int main(int argc, char *argv[])
{
    std::vector<char *> arguments;
    for (int i = 0; i < argc; ++i) {
        // Taken out of the list because Qt Test does not know this option and would reject it.
        if (qstrcmp(argv[i], "--update-references") == 0)
            s_updateReferences = true;
        else
            arguments.push_back(argv[i]);
    }
    // QCoreApplication keeps a reference to the count and uses the argument array, so both are
    // declared before it and outlive it.
    int count = int(arguments.size());
    QCoreApplication app(count, arguments.data());
    TestSyntax test;
    return QTest::qExec(&test, count, arguments.data());
}

#include "tst_syntax.moc"
