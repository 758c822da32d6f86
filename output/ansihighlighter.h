#pragma once

#include <Velloram/abstracthighlighter.h>
#include <Velloram/velloram_export.h>

#include <QFlags>
#include <QString>

#include <cstdio>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace Velloram
{
class AnsiHighlighterPrivate;

/// Copies a text to a terminal, wrapping every run in SGR escape sequences
/// taken from the theme; optionally draws a trace of formats, contexts and
/// folding regions around each line.
class VELLORAM_EXPORT AnsiHighlighter : public AbstractHighlighter
{
public:
    /// How colours are written.
    enum AnsiFormat : int {
        /// 24-bit colour escapes.
        Rgb24 = 0,
        /// Nearest entry of the xterm 256-colour palette (16 to 255).
        Palette256 = 1,
    };

    /// What the output shows besides the text.
    enum Option {
        /// Paint the theme's background behind the text.
        PaintBackground = 0x1,
        /// Flush the output after every line, for pipes read as they fill.
        FlushLines = 0x2,
        /// Trace: name the format of every run.
        ShowFormats = 0x4,
        /// Trace: mark folding regions.
        ShowRegions = 0x8,
        /// Trace: show the context stack at every switch.
        ShowContexts = 0x10,
        /// Trace: show the depth of the context stack.
        ShowContextDepth = 0x20,
        /// A gutter of line numbers in the theme's line-number colour; not
        /// drawn in the trace.
        LineNumbers = 0x40,
    };
    Q_DECLARE_FLAGS(Options, Option)

    /// Constructs an exporter without output, definition or theme.
    AnsiHighlighter();
    /// Destroys the exporter, closing an output file it opened itself.
    ~AnsiHighlighter() override;

    /// Writes the next export to \a fileName, created or truncated. A file that cannot be opened is reported as a warning.
    void setOutputFile(const QString &fileName);
    /// The handle stays open and owned by the caller.
    void setOutputFile(FILE *fileHandle);

    /// Highlights the text file \a fileName to the output in \a format with \a options. A file that cannot be read, or a missing output, is reported as a warning.
    void highlightFile(const QString &fileName, AnsiFormat format = Rgb24, Options options = {});
    /// Unbinds the output when done: every export needs a new setOutputFile.
    void highlightData(QIODevice *device, AnsiFormat format = Rgb24, Options options = {});

protected:
    /// Writes a run of the current line with the escape sequences of \a format.
    void applyFormat(int offset, int length, const Format &format) override;

private:
    AnsiHighlighterPrivate *d_func();
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Velloram::AnsiHighlighter::Options)
