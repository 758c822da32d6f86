#include "abstracthighlighter.h"
#include "definition.h"
#include "format.h"
#include "repository.h"
#include "state.h"
#include "theme.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <memory>
#include <mutex>
#include <thread>

using namespace Velloram;

namespace
{
constexpr int ThreadCount = 8;

struct Sample {
    QString fileName;
    QStringList lines;
};

// Writes what the engine reports, with names rather than ids: ids depend on
// the order in which a repository loads its definitions.
class TranscriptHighlighter : public AbstractHighlighter
{
public:
    QString transcript;
    QList<Format> formats;
    State last;

    void run(const QStringList &lines)
    {
        State state;
        for (const QString &line : lines) {
            state = highlightLine(line, state);
            transcript += QLatin1Char('\n');
        }
        last = state;
    }

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        transcript += QStringLiteral("%1+%2:%3 ").arg(offset).arg(length).arg(format.name());
        if (formats.size() < 64)
            formats.append(format);
    }

    void applyFolding(int offset, int length, FoldingRegion region) override
    {
        transcript += QStringLiteral("%1+%2%3 ").arg(offset).arg(length).arg(region.type() == FoldingRegion::Begin ? QLatin1Char('{') : QLatin1Char('}'));
    }
};

// The values one thread made and hands on to another.
struct Handed {
    QList<State> states;
    QList<Definition> definitions;
    QList<Format> formats;
    Theme theme;
};

// What the handed formats say under the handed theme.
QString describe(const Handed &handed)
{
    QString text;
    for (const Format &format : handed.formats)
        text += QStringLiteral("%1 %2 %3 %4\n").arg(format.name()).arg(format.id()).arg(format.textColor(handed.theme).name()).arg(format.isBold(handed.theme));
    return text;
}

// Highlights every sample with the repository's definitions, starting at a
// different sample on every thread so that loads overlap.
QString highlightAll(const QList<Sample> &samples, int start, Handed *handed)
{
    Repository repository;
    const Theme theme = repository.defaultTheme();
    // The first query loads the theme, on the thread that owns it.
    QString transcript = QString::number(theme.textColor(Theme::Keyword), 16) + QLatin1Char('\n');
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const Sample &sample = samples[(start + i) % samples.size()];
        TranscriptHighlighter highlighter;
        highlighter.setDefinition(repository.definitionForFileName(sample.fileName));
        highlighter.setTheme(theme);
        highlighter.run(sample.lines);
        transcript += sample.fileName + QLatin1Char('\n') + highlighter.transcript;
        if (handed) {
            handed->states.append(highlighter.last);
            handed->definitions.append(highlighter.definition());
            handed->formats.append(highlighter.formats);
        }
    }
    if (handed)
        handed->theme = theme;
    return transcript;
}
}

class ThreadsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noData;
    QList<Sample> m_samples;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_noData.isValid());
        qputenv("XDG_DATA_HOME", m_noData.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_noData.path().toLocal8Bit());
        const QDir inputs(QStringLiteral(VELLORAM_SAMPLES));
        for (const QString &name : inputs.entryList(QDir::Files, QDir::Name)) {
            QFile file(inputs.filePath(name));
            QVERIFY(file.open(QFile::ReadOnly));
            m_samples.append({name, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))});
        }
        QVERIFY(m_samples.size() >= 8);

        // Fences load their languages while the text is highlighted, so every
        // thread reads and resolves definitions halfway through its work.
        QStringList fences{QStringLiteral("# Fences")};
        for (const char *language : {"cpp", "python", "js", "html", "php", "css", "bash", "yaml", "sql", "rust", "go", "xml", "json", "java"}) {
            fences << QStringLiteral("```%1").arg(QLatin1String(language)) << QStringLiteral("x = <a href=\"y\">/* z */ 'q' # r</a>; $v")
                   << QStringLiteral("```") << QString();
        }
        m_samples.append({QStringLiteral("fences.md"), fences});
    }

    void repositoryPerThread()
    {
        // Each thread's own repository must highlight exactly as one alone does.
        QStringList expected;
        for (int t = 0; t < ThreadCount; ++t)
            expected.append(highlightAll(m_samples, t * 3, nullptr));

        // Standard primitives: the sanitizer sees through them, not through Qt's.
        std::latch start(ThreadCount + 1);
        std::mutex mailboxLock;
        QList<std::pair<int, std::shared_ptr<Handed>>> mailbox;
        QStringList transcripts(ThreadCount);
        QStringList made(ThreadCount);
        QStringList received(ThreadCount);
        QList<int> receivedFrom(ThreadCount, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < ThreadCount; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // The shared default format is made once, whoever asks first.
                const Format none;
                auto handed = std::make_shared<Handed>();
                transcripts[t] = highlightAll(m_samples, t * 3, handed.get());
                made[t] = describe(*handed) + none.name();

                // Take what another thread made and read it, copy it around and let
                // it go, while that thread may still be releasing its references.
                std::pair<int, std::shared_ptr<Handed>> other;
                {
                    const std::lock_guard locker(mailboxLock);
                    mailbox.append({t, handed});
                    if (mailbox.size() > 1)
                        other = mailbox.takeFirst();
                }
                handed.reset();
                if (other.second) {
                    receivedFrom[t] = other.first;
                    for (int round = 0; round < 16; ++round) {
                        const Handed copy = *other.second;
                        received[t] = describe(copy) + none.name();
                    }
                    other.second.reset();
                }
            });
        }
        start.arrive_and_wait();
        for (std::thread &thread : threads)
            thread.join();
        mailbox.clear();

        for (int t = 0; t < ThreadCount; ++t) {
            QCOMPARE(transcripts[t], expected[t]);
            if (receivedFrom[t] >= 0)
                QCOMPARE(received[t], made[receivedFrom[t]]);
        }
        QCOMPARE(receivedFrom.count(-1), 1);
    }
};

QTEST_GUILESS_MAIN(ThreadsTest)

#include "tst_threads.moc"
