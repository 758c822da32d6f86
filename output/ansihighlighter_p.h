#pragma once

#include "abstracthighlighter_p.h"
#include "ansihighlighter.h"
#include "format.h"
#include "textio_p.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QRgb>
#include <QString>
#include <QStringView>

#include <vector>

namespace Velloram
{
// Escape sequences are ASCII: they go to the output as they are.
struct StyleCode {
    enum Kind : quint8 {
        // Text written bare: no format of the definitions, or one that changes nothing.
        Bare,
        // A format of the definitions whose sequences are made at its first run:
        // most formats of included definitions never show up.
        Pending,
        // Sequences short enough for the padded copies.
        Padded,
        Long,
        // An id no run has had yet: its format is taken from the first one.
        Unseen,
    };

    QByteArray on;
    QByteArray off;
    // The same for writing runs, when Padded.
    PaddedAscii paddedOn;
    PaddedAscii paddedOff;
    Kind kind = Bare;
    // Kept while Pending.
    Format format;
};

class AnsiHighlighterPrivate : public AbstractHighlighterPrivate
{
public:
    Utf8Writer output;
    QFile outputFile;
    QStringView lineText;
    std::vector<StyleCode> styleCodes;

    // Per-export settings and the palette cache of the running export.
    AnsiHighlighter::AnsiFormat format = AnsiHighlighter::Rgb24;
    QHash<quint32, int> paletteCache;

    // Appends the colour parameters of v (followed by ";") in the export's format.
    void appendColourCode(QByteArray &buffer, QRgb v);
    int nearestPaletteIndex(QRgb v);
    void buildStyleTable(AnsiHighlighter::Options options);
    void prepareStyle(StyleCode &code);
    void prepareAllStyles();
    // Colours of the line-number gutter; empty when the theme has none.
    QByteArray gutterSequence();

    // Sequences of the running export, shared with the trace.
    QByteArray defaultForeground;
    QByteArray defaultBackground;
    QByteArray backgroundSequence;
    bool paintBackground = false;
};

// Squared CIEDE2000 difference of two OKLab colours given times 100.
double ciede2000Squared(double L1, double a1, double b1, double L2, double a2, double b2);

// The trace view of one export; writes to d.output.
void highlightTrace(AnsiHighlighterPrivate &d, const Definition &definition, LineReader &input,
                    AnsiHighlighter::Options options);
}
