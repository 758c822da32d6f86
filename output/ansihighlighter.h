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

// Copies a text to a terminal, wrapping every run in SGR escape sequences
// taken from the theme; optionally draws a trace of formats, contexts and
// folding regions around each line.
class VELLORAM_EXPORT AnsiHighlighter : public AbstractHighlighter
{
public:
    // Fixed underlying type: any value may arrive, and unknown ones mean Rgb24.
    enum AnsiFormat : int {
        Rgb24 = 0,
        // Nearest entry of the xterm 256-colour palette (16 to 255).
        Palette256 = 1,
    };

    enum Option {
        PaintBackground = 0x1,
        FlushLines = 0x2,
        ShowFormats = 0x4,
        ShowRegions = 0x8,
        ShowContexts = 0x10,
        ShowContextDepth = 0x20,
        // A gutter of line numbers in the theme's line-number colour; not
        // drawn in the trace.
        LineNumbers = 0x40,
    };
    Q_DECLARE_FLAGS(Options, Option)

    AnsiHighlighter();
    ~AnsiHighlighter() override;

    void setOutputFile(const QString &fileName);
    // The handle stays open and owned by the caller.
    void setOutputFile(FILE *fileHandle);

    void highlightFile(const QString &fileName, AnsiFormat format = Rgb24, Options options = {});
    // Unbinds the output when done: every export needs a new setOutputFile.
    void highlightData(QIODevice *device, AnsiFormat format = Rgb24, Options options = {});

protected:
    void applyFormat(int offset, int length, const Format &format) override;

private:
    AnsiHighlighterPrivate *d_func();
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Velloram::AnsiHighlighter::Options)
