/*
 * Writes highlighted text with terminal escape sequences, in 24-bit colour or with the nearest
 * entry of the 256-colour palette. highlightData() fixes the colour format, builds the style table
 * and feeds lines to the base class, which calls applyFormat() back for the runs of each line.
 * That callback finds the format's on and off sequences by format id and writes the run between
 * them; in plain output they are composed at the format's first run, in a trace beforehand. The
 * private object carries the theme, the table, the palette cache and the current line between
 * these steps, so an output has to be set first and the format chosen before any sequence is
 * built.
 */
#include "ansihighlighter.h"
#include "ansihighlighter_p.h"
#include "definition.h"
#include "format.h"
#include "format_p.h"
#include "logging_p.h"
#include "state.h"
#include "theme.h"

#include <QIODevice>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace Velloram
{
namespace
{
// The 6 x 6 x 6 colour cube and 24 greys: 216 + 24. The first 16 entries of a terminal's palette
// are left out, since users can redefine them.
constexpr int PaletteSize = 240;
// Any one of these options makes highlightData() write a trace instead of plain highlighted text.
constexpr AnsiHighlighter::Options TraceOptions = AnsiHighlighter::ShowFormats | AnsiHighlighter::ShowRegions
    | AnsiHighlighter::ShowContexts | AnsiHighlighter::ShowContextDepth;

// Undoes the sRGB transfer curve for a channel in 0..1: 0 stays 0, 1 stays 1, and 128/255 becomes
// about 0.216.
double linearise(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Oklab coordinates times 100, so that lightness runs from 0 to 100, the range the CIEDE2000
// formula is made for.
struct Lab {
    double L, a, b;
};

struct PaletteTables {
    std::array<double, 256> linear;
    std::array<Lab, PaletteSize> lab;

    // The linear table has to be filled first, because entry() reads it.
    PaletteTables()
    {
        for (int c = 0; c < 256; ++c)
            linear[c] = linearise(c / 255.0);

        static const int levels[] = {0, 95, 135, 175, 215, 255};
        // Goes from linear RGB to XYZ, then to cone responses, whose cube roots are mixed into
        // lightness and the two colour axes.
        auto entry = [this](int red, int green, int blue) {
            const double r = linear[red];
            const double g = linear[green];
            const double b = linear[blue];
            const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
            const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
            const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
            const double l = std::cbrt(0.8189330101 * x + 0.3618667424 * y - 0.1288597137 * z);
            const double m = std::cbrt(0.0329845436 * x + 0.9293118715 * y + 0.0361456387 * z);
            const double s = std::cbrt(0.0482003018 * x + 0.2643662691 * y + 0.6338517070 * z);
            return Lab{(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s) * 100,
                       (1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s) * 100,
                       (0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s) * 100};
        };
        // Blue runs fastest, as in the terminal's numbering: levels 1, 2, 3 land at 36 + 12 + 3 =
        // 51, which is palette entry 67.
        int i = 0;
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b)
                    lab[i++] = entry(levels[r], levels[g], levels[b]);
            }
        }
        // The greys follow the cube from position 216 on, from 8 for k = 0 to 238 for k = 23.
        for (int k = 0; k < 24; ++k) {
            const int grey = 8 + 10 * k;
            lab[i++] = entry(grey, grey, grey);
        }
    }
};

const PaletteTables &paletteTables()
{
    // Built at the first call, so 24-bit output never pays for it.
    static const PaletteTables tables;
    return tables;
}

void appendNumber(QByteArray &buffer, int value)
{
    // The longest int, -2147483648, takes 11 characters. to_chars() is given just these 11, which
    // leaves the twelfth for the semicolon.
    char digits[12];
    char *end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end++ = ';';
    buffer.append(digits, end - digits);
}

// "\x1b[...;" becomes "\x1b[...m".
QByteArray terminate(QByteArray sequence)
{
    // The argument is a copy, so a stored sequence keeps its trailing semicolon and can still be
    // extended. It must not be empty.
    sequence.back() = 'm';
    return sequence;
}
}

// The CIEDE2000 colour difference without its final square root: the caller just compares
// distances, and squares order the same way.
double ciede2000Squared(double L1, double a1, double b1, double L2, double a2, double b2)
{
    constexpr double epsilon = 1e-15;
    constexpr double pow25To7 = 6103515625.0;
    constexpr double pi = 3.14159265358979323846;
    auto radians = [](double degrees) {
        return degrees * pi / 180.0;
    };
    auto degrees = [](double rad) {
        return rad * 180.0 / pi;
    };

    const double C1 = std::sqrt(a1 * a1 + b1 * b1);
    const double C2 = std::sqrt(a2 * a2 + b2 * b2);
    const double Cbar = (C1 + C2) / 2;
    const double Cbar7 = std::pow(Cbar, 7);
    // Stretches the a axis for weak colours: G is 0.5 for greys, about 0.146 at a mean chroma of
    // 25 and close to 0 for strong colours.
    const double G = 0.5 * (1 - std::sqrt(Cbar7 / (Cbar7 + pow25To7)));

    const double a1p = a1 * (1 + G);
    const double a2p = a2 * (1 + G);
    const double C1p = std::sqrt(a1p * a1p + b1 * b1);
    const double C2p = std::sqrt(a2p * a2p + b2 * b2);

    auto hue = [&](double b, double ap) {
        // A grey has no hue; 0 stands in for it, which the sum for Hbarp below relies on.
        if (std::abs(b) < epsilon && std::abs(ap) < epsilon)
            return 0.0;
        double h = degrees(std::atan2(b, ap));
        // atan2() gives -180 to 180 degrees; the hue is wanted from 0 to 360, so -90 becomes 270.
        if (h < 0)
            h += 360;
        return h;
    };
    const double h1p = hue(b1, a1p);
    const double h2p = hue(b2, a2p);

    double dhp;
    double Hbarp;
    // With at least one grey there is no hue difference. The grey's hue is 0, so the sum is simply
    // the hue of the other colour.
    if (C1p * C2p < epsilon) {
        dhp = 0;
        Hbarp = h1p + h2p;
    } else {
        // Hues lie on a circle, so both the difference and the mean take the short way round. For
        // 350 and 5 the difference -345 becomes 15, and the mean is (355 + 360) / 2 = 357.5, not
        // 177.5.
        dhp = h2p - h1p;
        if (dhp > 180)
            dhp -= 360;
        else if (dhp < -180)
            dhp += 360;
        if (std::abs(h1p - h2p) <= 180)
            Hbarp = (h1p + h2p) / 2;
        else if (h1p + h2p < 360)
            Hbarp = (h1p + h2p + 360) / 2;
        else
            Hbarp = (h1p + h2p - 360) / 2;
    }

    const double dLp = L2 - L1;
    const double dCp = C2p - C1p;
    const double dHp = 2 * std::sqrt(C1p * C2p) * std::sin(radians(dhp / 2));

    const double Lbar = (L1 + L2) / 2;
    const double Cbarp = (C1p + C2p) / 2;
    const double T = 1 - 0.17 * std::cos(radians(Hbarp - 30)) + 0.24 * std::cos(radians(2 * Hbarp))
        + 0.32 * std::cos(radians(3 * Hbarp + 6)) - 0.20 * std::cos(radians(4 * Hbarp - 63));

    const double Lbar50 = (Lbar - 50) * (Lbar - 50);
    // Lightness differences count fully around 50 and less towards both ends: SL is 1 at a mean of
    // 50 and about 1.75 at 100.
    const double SL = 1 + 0.015 * Lbar50 / std::sqrt(20 + Lbar50);
    const double SC = 1 + 0.045 * Cbarp;
    const double SH = 1 + 0.015 * Cbarp * T;

    const double Cbarp7 = std::pow(Cbarp, 7);
    const double hueTerm = (Hbarp - 275) / 25;
    // Couples chroma and hue differences for hues near 275 degrees; the exponential makes it fade
    // quickly away from there.
    const double RT = -2 * std::sqrt(Cbarp7 / (Cbarp7 + pow25To7)) * std::sin(radians(60 * std::exp(-hueTerm * hueTerm)));

    const double tL = dLp / SL;
    const double tC = dCp / SC;
    const double tH = dHp / SH;
    return tL * tL + tC * tC + tH * tH + RT * tC * tH;
}

// Returns a palette index from 16 to 255. The search goes over all 240 entries, so results are
// cached by colour; alpha is part of the key but does not influence the result.
int AnsiHighlighterPrivate::nearestPaletteIndex(QRgb v)
{
    const auto cached = paletteCache.constFind(v);
    if (cached != paletteCache.cend())
        return *cached;

    const PaletteTables &tables = paletteTables();
    const double R = tables.linear[(v >> 16) & 0xff];
    const double G = tables.linear[(v >> 8) & 0xff];
    const double B = tables.linear[v & 0xff];
    // The same conversion as in PaletteTables, with the two matrices before the cube root
    // multiplied into one and the factor 100 moved into the coefficients below. Both must stay in
    // step, or colours and entries would be compared on different scales.
    const double l = std::cbrt(0.4122214708 * R + 0.5363325363 * G + 0.0514459929 * B);
    const double m = std::cbrt(0.2119034982 * R + 0.6806995451 * G + 0.1073969566 * B);
    const double s = std::cbrt(0.0883024619 * R + 0.2817188376 * G + 0.6299787005 * B);
    const double L1 = 21.04542553 * l + 79.3617785 * m - 0.40720468 * s;
    const double a1 = 197.79984951 * l - 242.8592205 * m + 45.05937099 * s;
    const double b1 = 2.59040371 * l + 78.27717662 * m - 80.8675766 * s;

    // Larger than any distance that occurs, so the first entry is always evaluated.
    double best = 1e24;
    int bestIndex = 0;
    for (int i = 0; i < PaletteSize; ++i) {
        const Lab &entry = tables.lab[i];
        // The lightness term alone bounds the distance from below (the
        // rotation term never outweighs the chroma and hue terms), so most
        // entries are ruled out without the full formula; the margin covers
        // rounding.
        const double Lbar50 = ((L1 + entry.L) / 2 - 50) * ((L1 + entry.L) / 2 - 50);
        const double tL = (entry.L - L1) / (1 + 0.015 * Lbar50 / std::sqrt(20 + Lbar50));
        // With a best squared distance of 4, an entry whose lightness term is 3 is skipped, since
        // 9 already exceeds 4.
        if (tL * tL > best + 1e-9)
            continue;
        const double e = ciede2000Squared(L1, a1, b1, entry.L, entry.a, entry.b);
        // On a tie the earlier entry stays.
        if (e < best) {
            best = e;
            bestIndex = i;
        }
    }
    const int index = 16 + bestIndex;
    paletteCache.insert(v, index);
    return index;
}

// Appends what follows "38;" or "48;", with a trailing semicolon so that more codes can follow.
// 0xff8000 gives "2;255;128;0;" in 24-bit colour, and pure red gives "5;196;" with the palette.
void AnsiHighlighterPrivate::appendColourCode(QByteArray &buffer, QRgb v)
{
    if (format == AnsiHighlighter::Palette256) {
        buffer += "5;";
        appendNumber(buffer, nearestPaletteIndex(v));
        return;
    }
    buffer += "2;";
    appendNumber(buffer, qRed(v));
    appendNumber(buffer, qGreen(v));
    appendNumber(buffer, qBlue(v));
}

// Has to run after the format is set, since the default sequences are already composed here, and
// again for every call of highlightData(), as theme and options may have changed.
void AnsiHighlighterPrivate::buildStyleTable(AnsiHighlighter::Options options)
{
    paintBackground = options.testFlag(AnsiHighlighter::PaintBackground);
    defaultForeground.clear();
    defaultBackground.clear();
    backgroundSequence.clear();
    if (paintBackground) {
        defaultForeground = "38;";
        appendColourCode(defaultForeground, m_theme.textColor(Theme::Normal));
        defaultBackground = "48;";
        appendColourCode(defaultBackground, m_theme.editorColor(Theme::BackgroundColor));
        // Left without its final "m"; users pass it through terminate().
        backgroundSequence = "\x1b[" + defaultBackground;
    }

    styleCodes.clear();
    // The trace colours its regions with the sequences of every format the
    // definition reaches, so it needs them all; plain output makes a
    // format's entry at its first run.
    if (!(options & TraceOptions))
        return;

    QList<Definition> definitions = m_definition.includedDefinitions();
    definitions.push_back(m_definition);
    QList<QList<Format>> formatTables;
    int maxId = 0;
    for (const Definition &definition : std::as_const(definitions)) {
        formatTables.push_back(definition.formats());
        for (const Format &format : std::as_const(formatTables.back()))
            maxId = qMax(maxId, format.id());
    }
    // Ids index the table directly, so the highest one needs a table one larger.
    styleCodes.resize(size_t(maxId) + 1);
    for (const QList<Format> &formats : std::as_const(formatTables)) {
        for (const Format &format : formats) {
            if (format.id() < 0)
                continue;
            StyleCode &code = styleCodes[size_t(format.id())];
            code.kind = StyleCode::Pending;
            code.format = format;
        }
    }
}

// Turns a pending entry into finished sequences. The format is moved out of the entry, as it is
// not needed once the sequences exist.
void AnsiHighlighterPrivate::prepareStyle(StyleCode &code)
{
    const Format format = std::exchange(code.format, Format());
    QByteArray sequence("\x1b[");
    if (format.hasTextColor(m_theme)) {
        sequence += "38;";
        appendColourCode(sequence, format.textColor(m_theme).rgb());
    } else if (paintBackground) {
        // The off sequence of a coloured run may leave its colour in place, so a run without a
        // colour must ask for the theme's normal one.
        sequence += defaultForeground;
    }
    const bool hasBackground = format.hasBackgroundColor(m_theme);
    if (hasBackground) {
        sequence += "48;";
        appendColourCode(sequence, format.backgroundColor(m_theme).rgb());
    }
    const bool bold = format.isBold(m_theme);
    const bool italic = format.isItalic(m_theme);
    const bool underline = format.isUnderline(m_theme);
    const bool strikeThrough = format.isStrikeThrough(m_theme);
    if (bold)
        sequence += "1;";
    if (italic)
        sequence += "3;";
    if (underline)
        sequence += "4;";
    if (strikeThrough)
        sequence += "9;";

    // Nothing was added to the two bytes of "\x1b[". The entry is reset, and the format's text is
    // written without sequences.
    if (sequence.size() == 2) {
        code = StyleCode();
        return;
    }
    code.on = terminate(sequence);

    const bool anyAttribute = bold || italic || underline || strikeThrough;
    if (!paintBackground) {
        // Without a painted background a full reset is right: it returns to the terminal's own
        // colours.
        code.off = QByteArrayLiteral("\x1b[0m");
    } else if (hasBackground) {
        // The run replaced the painted background, so that is put back; the leading 0 also ends
        // bold and the other attributes if there were any.
        code.off = terminate((anyAttribute ? QByteArray("\x1b[0;") : QByteArray("\x1b[")) + defaultBackground);
    } else if (anyAttribute) {
        // Restores only what the run changed: the next run sets its own colour.
        QByteArray off("\x1b[");
        if (bold)
            off += "22;";
        if (italic)
            off += "23;";
        if (underline)
            off += "24;";
        if (strikeThrough)
            off += "29;";
        // A bold italic run, for instance, ends with "\x1b[22;23m".
        code.off = terminate(off);
    } else {
        code.off.clear();
    }
    // The padded form is used only if both sequences could be assigned; otherwise applyFormat()
    // writes the byte arrays code.on and code.off.
    const bool padded = code.paddedOn.assign(code.on) && code.paddedOff.assign(code.off);
    code.kind = padded ? StyleCode::Padded : StyleCode::Long;
}

// For the trace, which needs the sequences before any run has asked for them.
void AnsiHighlighterPrivate::prepareAllStyles()
{
    for (StyleCode &code : styleCodes) {
        if (code.kind == StyleCode::Pending)
            prepareStyle(code);
    }
}

AnsiHighlighter::AnsiHighlighter()
    : AbstractHighlighter(new AnsiHighlighterPrivate)
{
}

AnsiHighlighter::~AnsiHighlighter()
{
    AnsiHighlighterPrivate *d = d_func();
    // The stream lets go of the file before it is closed; the private object itself is deleted by
    // the base class afterwards.
    d->output.setDevice(nullptr);
    d->outputFile.close();
}

AnsiHighlighterPrivate *AnsiHighlighter::d_func()
{
    // Valid because the constructor hands the base class an AnsiHighlighterPrivate.
    return static_cast<AnsiHighlighterPrivate *>(d_ptr);
}

// Creates or empties the file at once. highlightData() closes it when done, so an output has to be
// set again before each further run.
void AnsiHighlighter::setOutputFile(const QString &fileName)
{
    AnsiHighlighterPrivate *d = d_func();
    if (d->outputFile.isOpen())
        d->outputFile.close();
    d->outputFile.setFileName(fileName);
    if (!d->outputFile.open(QFile::WriteOnly | QFile::Truncate)) {
        qCWarning(Log) << "Failed to open output file" << fileName << ":" << d->outputFile.errorString();
        // The file the stream wrote to has just been closed: writing on into it would lose the output unseen.
        if (d->output.device() == &d->outputFile)
            d->output.setDevice(nullptr);
        return;
    }
    d->output.setDevice(&d->outputFile);
}

void AnsiHighlighter::setOutputFile(FILE *fileHandle)
{
    AnsiHighlighterPrivate *d = d_func();
    if (d->outputFile.isOpen())
        d->outputFile.close();
    // QFile does not take ownership of a handle opened this way: closing it later flushes but
    // leaves the caller's FILE open.
    d->outputFile.open(fileHandle, QFile::WriteOnly);
    d->output.setDevice(&d->outputFile);
}

void AnsiHighlighter::highlightFile(const QString &fileName, AnsiFormat format, Options options)
{
    QFile file(fileName);
    // If the input cannot be opened, the output stays set and can be used by another call.
    if (!file.open(QFile::ReadOnly)) {
        qCWarning(Log) << "Failed to open input file" << fileName << ":" << file.errorString();
        return;
    }
    highlightData(&file, format, options);
}

void AnsiHighlighter::highlightData(QIODevice *device, AnsiFormat format, Options options)
{
    AnsiHighlighterPrivate *d = d_func();
    if (!d->output.device()) {
        qCWarning(Log) << "No output stream defined!";
        return;
    }

    // The text must not be able to command the terminal it is shown on (the
    // trace composes its sequences as text and shows the text itself).
    d->output.setVisibleControls(!(options & TraceOptions));
    // Any value other than Palette256 is treated as 24-bit colour.
    d->format = format == Palette256 ? Palette256 : Rgb24;
    d->paletteCache.clear();
    d->buildStyleTable(options);

    const bool paintBackground = options.testFlag(PaintBackground);
    if (paintBackground)
        d->output << terminate(d->backgroundSequence);

    LineReader input(device);
    if (options & TraceOptions) {
        d->prepareAllStyles();
        highlightTrace(*d, d->m_definition, input, options);
    } else {
        const bool flushLines = options.testFlag(FlushLines);
        PaddedAscii lineEnd;
        // Erasing to the end of the line fills it with the current background, so the painted area
        // reaches the right edge and not just the end of the text.
        lineEnd.assign(paintBackground ? QByteArrayView("\x1b[K\n") : QByteArrayView("\n"));
        const QByteArray gutterOn = options.testFlag(LineNumbers) ? d->gutterSequence() : QByteArray();
        // The reset also drops the painted background, so it is set again before the text begins.
        const QByteArray gutterOff = paintBackground ? "\x1b[0m" + terminate(d->backgroundSequence) : QByteArray("\x1b[0m");
        int lineNumber = 0;
        State state;
        QStringView line;
        while (input.next(&line)) {
            if (!gutterOn.isEmpty()) {
                // Numbers are padded to four columns: 7 gets three spaces in front, while 12345
                // simply takes more room.
                d->output << gutterOn << QByteArray::number(++lineNumber).rightJustified(4, ' ') << " \xe2\x94\x82 "
                          << gutterOff;
            }
            // Must be set before highlightLine(), whose callbacks deliver just offsets and
            // lengths. These fit the original line even if the base class repaired lone
            // surrogates, as that keeps every offset.
            d->lineText = line;
            // The state carries open contexts, such as a comment over several lines, into the next
            // line; the first line starts from a null one.
            state = highlightLine(line, state);
            d->output.writePadded(lineEnd);
            if (flushLines)
                d->output.flush();
        }
        // The view does not own its text, so it is not kept beyond the loop.
        d->lineText = QStringView();
    }

    if (paintBackground)
        d->output << "\x1b[0m";

    // Comes before the check below, so that errors from the last buffered bytes are seen too.
    d->output.flush();
    // A full disk shows only here; without a word the output would be lost
    // silently. A caller's stdio handle is the caller's to check.
    if (d->output.writeFailed() && !d->outputFile.fileName().isEmpty())
        qCWarning(Log) << "Failed to write output file" << d->outputFile.fileName() << ":" << d->outputFile.errorString();
    d->output.setDevice(nullptr);
    d->outputFile.close();
    d->styleCodes.clear();
    d->paletteCache = {};
}

// Relies on format and paintBackground being set. A colour value of 0 counts as not given: the
// number colour is then left out, and the border falls back to the editor's background.
QByteArray AnsiHighlighterPrivate::gutterSequence()
{
    const Theme &theme = m_theme;
    QByteArray sequence("\x1b[");
    const QRgb numbers = theme.editorColor(Theme::LineNumbers);
    if (numbers != 0) {
        sequence += "38;";
        appendColourCode(sequence, numbers);
    }
    if (paintBackground) {
        const QRgb border = theme.editorColor(Theme::IconBorder);
        sequence += "48;";
        appendColourCode(sequence, border != 0 ? border : theme.editorColor(Theme::BackgroundColor));
    }
    return sequence.size() > 2 ? terminate(sequence) : QByteArray();
}

void AnsiHighlighter::applyFormat(int offset, int length, const Format &format)
{
    auto *d = static_cast<AnsiHighlighterPrivate *>(d_ptr);
    const QStringView text = d->lineText.mid(offset, length);
    // Only the formats of definitions have sequences; the invalid one (id 0) is written bare.
    const size_t id = size_t(FormatPrivate::get(format)->id);
    // Grows the table for a new id: 7 on an empty table makes eight unseen entries, of which just
    // number 7 is prepared now. The upper limit keeps out a negative id, which would become a huge
    // size_t.
    if (Q_UNLIKELY(id >= d->styleCodes.size()) && id > 0 && id <= size_t(std::numeric_limits<int>::max())) {
        StyleCode unseen;
        unseen.kind = StyleCode::Unseen;
        d->styleCodes.resize(id + 1, unseen);
    }
    if (id < d->styleCodes.size()) {
        StyleCode &code = d->styleCodes[id];
        if (Q_UNLIKELY(code.kind == StyleCode::Unseen)) {
            // The entry keeps the format just long enough for prepareStyle() to take it out again.
            code.kind = StyleCode::Pending;
            code.format = format;
        }
        if (Q_UNLIKELY(code.kind == StyleCode::Pending))
            d->prepareStyle(code);
        if (Q_LIKELY(code.kind == StyleCode::Padded)) {
            d->output.writeRun<false>(code.paddedOn, text, code.paddedOff);
            return;
        }
        if (code.kind == StyleCode::Long) {
            d->output.writeRun<false>(code.on, text, code.off);
            return;
        }
    }
    // Reached when the format has no entry or its entry holds no sequences.
    d->output.writeText(text);
}
}
