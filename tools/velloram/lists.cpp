/*
 * Prints the known languages and themes, either as aligned columns for a terminal or as
 * tab-separated fields. Both lists first collect their entries, then branch on forTerminal; the
 * column form measures all names before it writes the first row. Names are measured and padded in
 * the form in which they are shown, because replacing control characters changes their length.
 * Theme rows end with a sample line that is highlighted into memory and then cleaned of what would
 * disturb the row.
 */
#include "lists.h"

#include "console.h"

#include <Velloram/ansihighlighter.h>
#include <Velloram/definition.h>
#include <Velloram/repository.h>
#include <Velloram/theme.h>

#include <QBuffer>
#include <QColor>
#include <QList>
#include <QStringList>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

using namespace Velloram;

namespace
{
// Reports no failure itself; an error remains on the stream for the caller that flushes it.
void write(FILE *output, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), output);
}

// Standard output's, also when the list goes through a pager.
int terminalWidth()
{
    // The call fails when standard output is no terminal, and some terminals report 0 columns;
    // both give 80.
    winsize size{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// Cut to width columns, with an ellipsis where something was left out.
QString clipped(const QString &text, qsizetype width)
{
    if (width <= 0)
        return QString();
    // The ellipsis takes one of the columns: 12 characters in a width of 10 become 9 and the
    // ellipsis. Width is counted in QChars.
    return text.size() <= width ? text : text.left(width - 1) + QChar(0x2026);
}

// Never cuts: text longer than width is returned whole and pushes the columns after it to the
// right.
QString padded(const QString &text, qsizetype width)
{
    return text + QString(std::max<qsizetype>(0, width - text.size()), u' ');
}

// Names come from files anyone can write: on a terminal their control
// characters are shown in caret notation rather than obeyed, tabs too, which
// would break the columns.
QString visible(const QString &text)
{
    return inCaretNotation(text, false);
}

bool isDark(const Theme &theme)
{
    // Lightness runs from 0 to 255, halfway between the strongest and the weakest channel: a
    // background of #282c34 gives (52 + 40) / 2 = 46, so it is dark.
    return QColor::fromRgba(theme.editorColor(Theme::BackgroundColor)).lightness() < 128;
}

// One line of code in the theme, on its own background.
QString preview(const Repository &repository, const Theme &theme, bool in24Bit)
{
    static const QByteArray sample = "if (count > 0) return \"done\"; // 42 items\n";
    const Definition cpp = repository.definitionForName(QStringLiteral("C++"));
    QBuffer input;
    input.setData(sample);
    input.open(QIODevice::ReadOnly);
    char *bytes = nullptr;
    size_t size = 0;
    FILE *memory = open_memstream(&bytes, &size);
    if (!memory)
        return QString();
    AnsiHighlighter highlighter;
    highlighter.setDefinition(cpp);
    highlighter.setTheme(theme);
    highlighter.setOutputFile(memory);
    highlighter.highlightData(&input, in24Bit ? AnsiHighlighter::Rgb24 : AnsiHighlighter::Palette256,
                              AnsiHighlighter::PaintBackground);
    // Closing must come first, as it brings bytes and size up to date. The text is then copied
    // into a QString before the buffer, which belongs to this function, is freed.
    std::fclose(memory);
    QString text = QString::fromUtf8(bytes, qsizetype(size));
    std::free(bytes);
    // Only the sample is painted, not the rest of the terminal line.
    text.remove(QStringLiteral("\x1b[K"));
    // The sample's own line end goes as well, since the caller ends the row.
    text.remove(u'\n');
    return text;
}
}

void listLanguages(const Repository &repository, bool includeHidden, bool forTerminal, FILE *output)
{
    QList<Definition> shown;
    for (const Definition &definition : repository.definitions()) {
        if (definition.isValid() && (includeHidden || !definition.isHidden()))
            shown.append(definition);
    }
    // Four fields on each line, empty ones included, so a script can count on their positions.
    // Names are written as they are, without caret notation.
    if (!forTerminal) {
        for (const Definition &definition : std::as_const(shown)) {
            write(output, definition.name() + u'\t' + definition.section() + u'\t' + definition.extensions().join(u';') + u'\t'
                              + definition.alternativeNames().join(u';') + u'\n');
        }
        return;
    }
    const QString nameTitle = QStringLiteral("Language");
    const QString sectionTitle = QStringLiteral("Section");
    const QString otherNamesTitle = QStringLiteral("Also called");
    // The titles set the least width, so the heading lines up even over short names or an empty
    // list.
    qsizetype nameWidth = nameTitle.size();
    qsizetype sectionWidth = sectionTitle.size();
    qsizetype otherNamesWidth = otherNamesTitle.size();
    for (const Definition &definition : std::as_const(shown)) {
        nameWidth = std::max(nameWidth, visible(definition.name()).size());
        sectionWidth = std::max(sectionWidth, visible(definition.section()).size());
        otherNamesWidth = std::max(otherNamesWidth, visible(definition.alternativeNames().join(QStringLiteral(", "))).size());
    }
    // The other names (what -l takes too) are kept whole; file names get
    // the rest of the line.
    otherNamesWidth = std::min<qsizetype>(otherNamesWidth, 30);
    const qsizetype width = terminalWidth();
    // The bold sequences stand outside the padded texts; inside they would count as columns.
    write(output, QStringLiteral("\x1b[1m") + padded(nameTitle, nameWidth) + QStringLiteral("  ") + padded(sectionTitle, sectionWidth)
                      + QStringLiteral("  ") + padded(otherNamesTitle, otherNamesWidth) + QStringLiteral("  File names\x1b[0m\n"));
    for (const Definition &definition : std::as_const(shown)) {
        const QString line = padded(visible(definition.name()), nameWidth) + QStringLiteral("  ")
            + padded(visible(definition.section()), sectionWidth) + QStringLiteral("  ")
            + padded(visible(definition.alternativeNames().join(QStringLiteral(", "))), otherNamesWidth) + QStringLiteral("  ")
            + visible(definition.extensions().join(QStringLiteral(" ")));
        // Trimming first removes the padding left at the end when a language has no file names;
        // otherwise mere spaces could make the line too long and earn it an ellipsis.
        write(output, clipped(line.trimmed(), width) + u'\n');
    }
}

void listThemes(const Repository &repository, bool forTerminal, bool previewIn24Bit, FILE *output)
{
    const QString defaultLight = repository.defaultTheme(Repository::LightTheme).name();
    const QString defaultDark = repository.defaultTheme(Repository::DarkTheme).name();
    QList<Theme> themes = repository.themes();
    // Names as people read them: "ayu Dark" next to "Atom One Dark".
    std::stable_sort(themes.begin(), themes.end(), [](const Theme &a, const Theme &b) {
        return a.name().compare(b.name(), Qt::CaseInsensitive) < 0;
    });
    auto mark = [&](const Theme &theme) {
        // Dark is tested first, so a theme that is the default for both is marked as the dark one.
        if (theme.name() == defaultDark)
            return QStringLiteral("default dark");
        if (theme.name() == defaultLight)
            return QStringLiteral("default light");
        return QString();
    };
    if (!forTerminal) {
        for (const Theme &theme : std::as_const(themes))
            write(output, theme.name() + u'\t' + QLatin1String(isDark(theme) ? "dark" : "light") + u'\t' + mark(theme) + u'\n');
        return;
    }
    qsizetype nameWidth = 0;
    for (const Theme &theme : std::as_const(themes))
        nameWidth = std::max(nameWidth, visible(theme.name()).size());
    for (const Theme &theme : std::as_const(themes)) {
        // 5 and 13 are the lengths of "light" and "default light", the longest texts in those
        // columns. The preview comes last because its colour sequences make its length useless for
        // padding.
        write(output, padded(visible(theme.name()), nameWidth) + QStringLiteral("  ") + padded(QLatin1String(isDark(theme) ? "dark" : "light"), 5)
                          + QStringLiteral("  ") + padded(mark(theme), 13) + QStringLiteral("  ")
                          + preview(repository, theme, previewIn24Bit) + u'\n');
    }
}
