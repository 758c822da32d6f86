/*
 * Checks the definitions and themes built into the library as resources: that the set is complete,
 * that names lead back to their owners, that fixed colours stay readable, that embedded languages
 * load on demand and that a palette selects the right theme. The expected numbers and the source
 * directory come from macros set by the build. Each test creates its own Repository, so what one
 * test loads does not show in another.
 */
#include "abstracthighlighter.h"
#include "definition.h"
#include "definitiondata_p.h"
#include "format.h"
#include "repository.h"
#include "state.h"
#include "theme.h"

#include <QColor>
#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Velloram;

namespace
{
// WCAG relative luminance and contrast ratio.
double luminance(const QColor &colour)
{
    // Undoes the sRGB transfer curve for a channel between 0 and 1. The weights below add up to 1,
    // so black has luminance 0 and white 1.
    auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    // The order of the arguments does not matter. Equal colours give 1, and black on white gives
    // the maximum, (1 + 0.05) / (0 + 0.05) = 21.
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Discards all formats: the embedded-language test runs it only for the definitions that
// highlighting loads. The using-declaration makes highlightLine callable from the test.
class Silent : public AbstractHighlighter
{
public:
    using AbstractHighlighter::highlightLine;

protected:
    void applyFormat(int, int, const Format &) override {}
};
}

class BuiltinTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_noData;

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing on this machine may add to the built-in set.
        QVERIFY(m_noData.isValid());
        // Must happen before the first Repository is created, which is why it is done here and not
        // in the tests.
        qputenv("XDG_DATA_HOME", m_noData.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", m_noData.path().toLocal8Bit());
    }

    void definitions()
    {
        Repository repository;
        const QStringList sources = QDir(QStringLiteral(VELLORAM_SYNTAX_SOURCE)).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        // The directory and the count given by the build have to agree before either serves as a
        // measure for the repository.
        QCOMPARE(sources.size(), VELLORAM_BUILTIN_DEFINITIONS);

        QStringList builtIn;
        const QList<Definition> definitions = repository.definitions();
        for (const Definition &definition : definitions) {
            if (!definition.isValid()) {
                // The one entry without a file is the invalid definition None. It is skipped here
                // and accounts for the + 1 in the final count.
                QCOMPARE(definition.name(), QStringLiteral("None"));
                continue;
            }
            QVERIFY2(definition.filePath().startsWith(QStringLiteral(":/vellodata/syntax/")), qPrintable(definition.filePath()));
            QVERIFY(QFile::exists(definition.filePath()));
            // 19 is the length of the resource prefix checked above, so the bare file name
            // remains.
            builtIn.append(definition.filePath().mid(19));
            QCOMPARE(repository.definitionForName(definition.name()), definition);
            QCOMPARE(repository.definitionForName(definition.name().toUpper()), definition);
            // A name claimed by two definitions can lead to only one of them, so the other one
            // fails here.
            for (const QString &alternative : definition.alternativeNames())
                QCOMPARE(repository.definitionForName(alternative), definition);
        }
        // The paths were collected in the repository's order, while the source list is sorted by
        // name.
        builtIn.sort();
        QCOMPARE(builtIn, sources);
        QCOMPARE(definitions.size(), VELLORAM_BUILTIN_DEFINITIONS + 1);
    }

    // Colours a definition fixes, and those a theme gives one definition's
    // formats, must stay readable on every theme's background; the palette
    // of the text styles themselves is the theme author's.
    void colourOverridesReadable()
    {
        Repository repository;
        QStringList unreadable;
        for (const Theme &theme : repository.themes()) {
            const QColor editorBackground = QColor::fromRgb(theme.editorColor(Theme::BackgroundColor));
            for (const Definition &definition : repository.definitions()) {
                for (const Format &format : definition.formats()) {
                    const QColor text = format.textColor(theme);
                    const QColor background = format.hasBackgroundColor(theme) ? format.backgroundColor(theme) : editorBackground;
                    // A colour counts as the format's own if it differs from what the theme gives
                    // the format's text style. rgb() ignores alpha, so opacity alone makes no
                    // difference.
                    const bool ownText = text.rgb() != QColor::fromRgb(theme.textColor(format.textStyle())).rgb();
                    const bool ownBackground = format.hasBackgroundColor(theme)
                        && background.rgb() != QColor::fromRgb(theme.backgroundColor(format.textStyle())).rgb();
                    // Formats that use just the theme's colours for their style are left out.
                    if (!ownText && !ownBackground)
                        continue;
                    const double ratio = contrast(text, background);
                    // 3:1 is the lower of the WCAG limits, the one for large text. Failures are
                    // collected so that one run reports all of them.
                    if (ratio < 3.0)
                        unreadable << QStringLiteral("%1 / %2 / %3: %4 on %5 is %6:1")
                                          .arg(theme.name(), definition.name(), format.name(), text.name(), background.name())
                                          .arg(ratio, 0, 'f', 2);
                }
            }
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u'\n')));
    }

    void embeddedLanguagesLoadWhenReached_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("notLoaded");

        // None of these may be loaded by text that has inline code but no fenced block.
        const QStringList others{u"C++"_qs, u"Python"_qs, u"JavaScript"_qs, u"CSS"_qs, u"YAML"_qs};
        QTest::newRow("markdown without fences")
            << u"README.md"_qs << u"# Title\n\nSome *text*, `code` and a [link](x).\n\n- item\n> quote\n"_qs << QStringList{u"Markdown"_qs} << others;
        QTest::newRow("markdown with a C++ fence") << u"README.md"_qs << u"Text\n\n```cpp\nint main() { return 0; }\n```\n"_qs
                                                   << QStringList{u"Markdown"_qs, u"C++"_qs}
                                                   << QStringList{u"Python"_qs, u"JavaScript"_qs, u"CSS"_qs, u"YAML"_qs, u"HTML"_qs};
        QTest::newRow("html without style or script")
            << u"index.html"_qs << u"<p>Hello <b>there</b></p>\n"_qs << QStringList{u"HTML"_qs} << QStringList{u"CSS"_qs, u"JavaScript"_qs};
    }

    // Only what the text reaches is read, whatever the definition could switch into.
    void embeddedLanguagesLoadWhenReached()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, notLoaded);
        Repository repository;
        Silent highlighter;
        highlighter.setDefinition(repository.definitionForFileName(fileName));
        // The state returned for one line goes into the next. Without it the fence opened by one
        // line would be forgotten, and the code below it would not reach C++.
        State state;
        for (const QString &line : text.split(u'\n'))
            state = highlighter.highlightLine(line, state);

        QStringList reached;
        // The list names all definitions, loaded or not; the flag in the private data tells which
        // ones the text has reached.
        for (const Definition &definition : repository.definitions()) {
            if (DefinitionData::get(definition)->isLoaded())
                reached << definition.name();
        }
        for (const QString &name : loaded)
            QVERIFY2(reached.contains(name), qPrintable(reached.join(u", ")));
        for (const QString &name : notLoaded)
            QVERIFY2(!reached.contains(name), qPrintable(reached.join(u", ")));
        // With one expected name the match must be exact, which also catches languages missing
        // from the notLoaded list. The fence row names two and is checked through its lists only.
        if (loaded.size() == 1)
            QCOMPARE(reached, loaded);
    }

    void themes()
    {
        Repository repository;
        const QList<Theme> themes = repository.themes();
        QCOMPARE(themes.size(), VELLORAM_BUILTIN_THEMES);
        for (const Theme &theme : themes) {
            QVERIFY2(theme.filePath().startsWith(QStringLiteral(":/vellodata/themes/")), qPrintable(theme.filePath()));
            QVERIFY2(theme.isReadOnly(), qPrintable(theme.name()));
            // Comparing paths reveals two themes with the same name, since the lookup could return
            // only one of them.
            QCOMPARE(repository.theme(theme.name()).filePath(), theme.filePath());
        }
    }

    // The first two rows share the base white and differ only in the selection colour, which then
    // decides the theme. A base the themes do not know is judged as dark or light: 0x101112 gives
    // the dark default, 0xf0e0d0 the light one.
    void palette_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QString>("theme");

        QTest::newRow("white with the default selection") << QColor(0xffffff) << QColor(0x94caef) << QStringLiteral("Printing");
        QTest::newRow("white with another selection") << QColor(0xffffff) << QColor(0x3daee9) << QStringLiteral("GitHub Light");
        QTest::newRow("default dark base") << QColor(0x232629) << QColor(0x3daee9) << QStringLiteral("Solvene Dark");
        QTest::newRow("unknown dark base") << QColor(0x101112) << QColor(0x3daee9) << QStringLiteral("Solvene Dark");
        QTest::newRow("unknown light base") << QColor(0xf0e0d0) << QColor(0x3daee9) << QStringLiteral("Solvene Light");
    }

    void palette()
    {
        QFETCH(QColor, base);
        QFETCH(QColor, highlight);
        QFETCH(QString, theme);
        // With fewer themes built in, the expected ones may be absent, so the row is skipped and
        // not failed.
        if (VELLORAM_BUILTIN_THEMES < 30)
            QSKIP("the built-in theme set is not complete");
        Repository repository;
        QPalette palette;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Highlight, highlight);
        QCOMPARE(repository.themeForPalette(palette).name(), theme);
    }
};

// Unlike the guiless tests, this one works with QPalette and gets a GUI application when Qt Gui is
// linked.
QTEST_MAIN(BuiltinTest)
#include "tst_builtin.moc"
