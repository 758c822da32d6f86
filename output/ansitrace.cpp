/*
 * Draws the debugging view of a highlighted text: folding regions above each line, then the
 * coloured line, then labels naming formats and contexts below it. highlightTrace sets up a
 * DebugSyntaxHighlighter and feeds it line by line. The engine's callbacks only collect runs and
 * region marks, because the graph above the text has to be written before the text itself.
 * labelRuns then replays prefixes of the line through a second highlighter to learn the context at
 * each run. The highlighting state, the region depth and the regions still open pass from line to
 * line, while the runs are emptied after each.
 */
#include "abstracthighlighter.h"
#include "ansihighlighter_p.h"
#include "context_p.h"
#include "definitiondata_p.h"
#include "foldingregion.h"
#include "format.h"
#include "statedata_p.h"
#include "theme.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace Velloram
{
namespace
{
const QString ReverseVideo = QStringLiteral("\x1b[7m");
// Switches off bold, italic and underline, which the colour sequence in front may have set, so
// that a bar keeps only the colour.
const QString Bar = QStringLiteral("\x1b[22;23;24m|");
const QString Separator = QStringLiteral(
    "\x1b[0m"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
    "\x1b[K\n");
// On terminals that erase with the current background, this carries the background on past the end
// of the text.
const QString EraseLine = QStringLiteral("\x1b[K\n");
// The reset follows the erase, which still needs the background, and precedes the line break, so
// that no attribute runs on into the next row.
const QString EraseLineReset = QStringLiteral("\x1b[K\x1b[0m\n");

struct TracedRun {
    QString name;
    int offset;
    int length;
    int formatId;
};

// One end of a folding region on the current line, or a region still open from an earlier line.
// Marks refer to each other by index, so whatever moves a mark must also correct the index kept in
// its partner.
struct RegionMark {
    enum Kind : quint8 { Begin = 0, End = 1, Open = 2 };

    // Picks the colour; -1 for an end that matches nothing.
    int depth;
    // For a begin that is closed on the same line, writeRegionGraph replaces this with the row of
    // its label.
    int offset;
    // Index in regionMarks of the other end, or -1 while there is none.
    int partner;
    int regionId;
    quint8 kind;
};

// Two terminal lines, one of bars and one of labels. The widths are kept apart from the strings
// because those also hold escape sequences. labelsWidth includes bars drawn into the label line,
// while labelsEnd stops at the last label, so a bar alone does not keep a label out of the row.
struct GraphRow {
    QString bars;
    QString labels;
    int barsWidth = 0;
    int labelsWidth = 0;
    int labelsEnd = 0;
};

// Columns on the terminal: escape sequences take none.
int visibleWidth(QStringView text)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A sequence runs up to its first character from 0x40 to 0x7e. The inner loop stops on
        // that character and the for statement steps over it: in "\x1b[7mab" it stops at the m, so
        // only a and b count and the width is 2.
        if (text[i] == QChar(0x1b) && i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
            i += 2;
            while (i < text.size() && !(text[i].unicode() >= 0x40 && text[i].unicode() <= 0x7e))
                ++i;
            continue;
        }
        ++width;
    }
    return width;
}

QString repeated(QChar c, int count)
{
    // Callers pass differences that can be negative, such as the distance to a column already
    // passed; these give no padding.
    return count > 0 ? QString(count, c) : QString();
}

// Re-runs the engine over a prefix of a line to learn the state reached there.
class ContextCaptureHighlighter : public AbstractHighlighter
{
public:
    // The run of the prefix that covers probeOffset is kept in (offset, length);
    // it starts as the traced run itself, so a prefix that splits the text the
    // same way leaves it unchanged.
    State capture(QStringView text, const State &state, int probeOffset, int probeLength)
    {
        m_probe = probeOffset;
        offset = probeOffset;
        length = probeLength;
        return highlightLine(text, state);
    }

    int offset = 0;
    int length = 0;

protected:
    void applyFormat(int runOffset, int runLength, const Format &) override
    {
        // A run of length 0 covers nothing and never matches. If no run covers the probe, the
        // values set by capture stay.
        if (runOffset <= m_probe && m_probe < runOffset + runLength) {
            offset = runOffset;
            length = runLength;
        }
    }

private:
    int m_probe = 0;
};

class DebugSyntaxHighlighter : public AbstractHighlighter
{
public:
    bool labelFormats = false;
    bool drawRegions = false;
    bool labelDepth = false;
    bool labelContexts = false;
    std::vector<TracedRun> runs;
    std::vector<GraphRow> labelGraph;
    ContextCaptureHighlighter contextCapture;
    int regionDepth = 0;
    std::vector<RegionMark> regionMarks;
    std::vector<GraphRow> regionGraph;
    std::vector<QString> regionColours;
    QHash<const Context *, const DefinitionData *> contextOwners;

    // Sequences of the running export.
    QString labelStyle;
    QString resetSequence;
    const std::vector<StyleCode> *styleCodes = nullptr;

    void setDefinition(const Definition &definition) override
    {
        AbstractHighlighter::setDefinition(definition);
        contextCapture.setDefinition(definition);
        contextOwners.clear();
        const QList<Definition> included = definition.includedDefinitions();
        for (const Definition &owner : included) {
            // The map is keyed by the address of each context, so the data must be loaded first
            // and its contexts must stay in place while the map is used.
            DefinitionData *data = DefinitionData::get(owner);
            data->load();
            for (const Context &context : data->contexts)
                contextOwners.insert(&context, data);
        }
    }

    State line(QStringView text, const State &state)
    {
        return highlightLine(text, state);
    }

    const StyleCode &styleOf(int formatId) const
    {
        // Ids outside the table get an empty style, so their text is written without sequences. It
        // is static because a reference to it is returned.
        static const StyleCode none;
        if (formatId >= 0 && size_t(formatId) < styleCodes->size())
            return (*styleCodes)[size_t(formatId)];
        return none;
    }

    void writeRegionGraph(Utf8Writer &out, QStringView text);
    void labelRuns(QStringView text, const State &start);
    void writeLabelGraph(Utf8Writer &out);

protected:
    void applyFormat(int offset, int length, const Format &format) override
    {
        runs.push_back({labelFormats ? Utf8Writer::withVisibleControls(format.name()) : QString(), offset, length, format.id()});
    }

    void applyFolding(int offset, int, FoldingRegion region) override
    {
        if (!drawRegions)
            return;
        const int id = region.id();
        if (region.type() == FoldingRegion::Begin) {
            regionMarks.push_back({regionDepth, offset, -1, id, RegionMark::Begin});
            const size_t last = regionMarks.size() - 1;
            if (last > 0) {
                RegionMark &previous = regionMarks[last - 1];
                // A region that begins where another ends goes in front of that end. The end
                // thereby moves to the last index and its partner has to follow: with begin 0 and
                // end 1 paired, a new begin at the same offset takes index 1, the end becomes 2
                // and mark 0 gets partner 2.
                if (previous.kind == RegionMark::End && previous.offset == offset) {
                    std::swap(regionMarks[last - 1], regionMarks[last]);
                    const RegionMark &end = regionMarks[last];
                    if (end.partner >= 0)
                        regionMarks[size_t(end.partner)].partner = int(last);
                }
            }
            ++regionDepth;
            return;
        }
        if (region.type() != FoldingRegion::End)
            return;

        int counter = 0;
        int match = -1;
        // Searches backwards for an unpaired mark of the same id, begun on this line or still open
        // from an earlier one.
        for (int i = int(regionMarks.size()) - 1; i >= 0; --i) {
            const RegionMark &mark = regionMarks[size_t(i)];
            if (mark.regionId != id || mark.partner != -1)
                continue;
            if (mark.kind == RegionMark::End) {
                ++counter;
            } else if (counter == 0) {
                match = i;
                break;
            } else {
                --counter;
            }
        }
        if (match >= 0) {
            // The end is not in the list yet, so the current size is the index it is about to get.
            // It takes over the depth of its begin, and with it the colour.
            regionMarks[size_t(match)].partner = int(regionMarks.size());
            regionMarks.push_back({regionMarks[size_t(match)].depth, offset, match, id, RegionMark::End});
        } else {
            regionMarks.push_back({-1, offset, -1, id, RegionMark::End});
        }
        regionDepth = std::max(regionDepth - 1, 0);
    }

private:
    const QString &regionColour(int depth) const
    {
        // Depths beyond the list start again at its front. Depth -1 turns into the largest
        // unsigned value and still gives a valid index: 5 with 10 colours. The list must not be
        // empty, or the modulo would divide by zero.
        return regionColours[size_t(quint64(qint64(depth)) % quint64(regionColours.size()))];
    }

    static GraphRow &firstFit(std::vector<GraphRow> &graph, int column, int *rowNumber)
    {
        for (size_t r = 0; r < graph.size(); ++r) {
            // The strict comparison leaves a blank column between labels: after a label that ends
            // at 7, column 7 needs another row and column 8 fits. Column 0 fits no existing row,
            // as labelsEnd is never below 0.
            if (graph[r].labelsEnd < column) {
                *rowNumber = int(r);
                return graph[r];
            }
        }
        // Adding a row may move the others, so references returned earlier must not be used
        // afterwards.
        graph.emplace_back();
        *rowNumber = int(graph.size() - 1);
        return graph.back();
    }

    void drawLabel(GraphRow &row, int column, const QString &colour, const QString &label) const
    {
        row.labels += repeated(QLatin1Char(' '), column - row.labelsWidth);
        row.labels += colour + ReverseVideo + label + labelStyle;
        row.labelsWidth = column + visibleWidth(label);
        row.labelsEnd = row.labelsWidth;
    }

    void drawBar(std::vector<GraphRow> &graph, int x, const QString &colour, int upToRow, bool onlyFreeRows) const
    {
        const QString bar = colour + Bar + labelStyle;
        for (int r = 0; r <= upToRow && size_t(r) < graph.size(); ++r) {
            GraphRow &row = graph[size_t(r)];
            // Where the bars already reach past column x, the row is left as it is, so two region
            // marks in one column share a bar.
            if (onlyFreeRows && row.barsWidth > x)
                continue;
            row.bars += repeated(QLatin1Char(' '), x - row.barsWidth);
            row.bars += bar;
            row.barsWidth = x + 1;
            // A label that already covers column x stays whole; the bar then shows only in the
            // line of bars.
            if (row.labelsWidth <= x) {
                row.labels += repeated(QLatin1Char(' '), x - row.labelsWidth);
                row.labels += bar;
                row.labelsWidth = x + 1;
            }
        }
    }
};

// Places the marks in list order, which must have a begin ahead of its end, because the end looks
// up the row its begin was given. Afterwards only the regions that stay open are kept for the next
// line.
void DebugSyntaxHighlighter::writeRegionGraph(Utf8Writer &out, QStringView text)
{
    regionGraph.clear();
    const int lineLength = int(text.size());
    bool anyOpen = false;

    for (RegionMark &mark : regionMarks) {
        if (mark.kind == RegionMark::Open) {
            anyOpen = true;
            continue;
        }
        const QString &colour = regionColour(mark.depth);
        const QString number = QString::number(mark.regionId);
        const int numberWidth = int(number.size());
        const RegionMark *partner = mark.partner >= 0 ? &regionMarks[size_t(mark.partner)] : nullptr;

        if (mark.kind == RegionMark::End && partner && partner->kind == RegionMark::Begin) {
            // Closes a region begun on this line: the begin's offset holds its label row.
            drawBar(regionGraph, mark.offset, colour, partner->offset, true);
            continue;
        }

        QString label;
        int labelColumn = mark.offset;
        // Runs to the column just after the text: in a line of 20 characters, id 3 begun at 5
        // gives "(3" and 14 dashes, which fill columns 5 to 20.
        if (mark.kind == RegionMark::Begin && !partner) {
            label = QLatin1Char('(') + number + repeated(QLatin1Char('-'), lineLength - mark.offset - numberWidth);
        } else if (mark.kind == RegionMark::Begin) {
            // With a one-digit id the closing bracket stands in the column of the end: from 4 to
            // 10, id 7 gives "(7----)", 7 columns wide.
            label = QLatin1Char('(') + number + repeated(QLatin1Char('-'), partner->offset - mark.offset - 2)
                + QLatin1Char(')');
        } else if (!partner) {
            label = number + QLatin1Char('>');
        } else {
            // The region comes from an earlier line, so the label starts at column 0: id 3 ending
            // at 8 gives 7 dashes, the 3, and the bracket in column 8.
            label = repeated(QLatin1Char('-'), mark.offset - numberWidth) + number + QLatin1Char(')');
            labelColumn = 0;
        }

        int rowNumber = 0;
        GraphRow &row = firstFit(regionGraph, labelColumn, &rowNumber);
        drawLabel(row, labelColumn, colour, label);
        drawBar(regionGraph, mark.offset, colour, rowNumber, true);
        if (mark.kind == RegionMark::Begin && partner)
            mark.offset = rowNumber;
    }

    out << labelStyle;
    if (anyOpen) {
        const QString dashes = repeated(QLatin1Char('-'), lineLength > 0 ? lineLength : 5);
        for (const RegionMark &mark : regionMarks) {
            if (mark.kind == RegionMark::Open && mark.partner == -1)
                out << regionColour(mark.depth) << ReverseVideo << dashes << labelStyle << EraseLine;
        }
    }
    // Row 0 belongs next to the text that follows, so the rows are written from last to first,
    // each with its bars below its labels.
    for (size_t r = regionGraph.size(); r-- > 0;) {
        const GraphRow &row = regionGraph[r];
        out << row.labels << EraseLine << row.bars << (r == 0 ? EraseLineReset : EraseLine);
    }

    // What stays open is drawn as a full line on the following lines.
    std::vector<RegionMark> open;
    for (const RegionMark &mark : regionMarks) {
        if (mark.partner == -1 && mark.kind != RegionMark::End)
            open.push_back({mark.depth, 0, -1, mark.regionId, RegionMark::Open});
    }
    regionMarks = std::move(open);
}

// Puts the state in which a run starts in front of its name; the first run takes the state of the
// line's start. highlightLine returns a state only for the end of what it was given, so the later
// ones come from highlighting ever longer prefixes again.
void DebugSyntaxHighlighter::labelRuns(QStringView text, const State &start)
{
    State state = start;
    for (TracedRun &run : runs) {
        QString label;
        const StateData *data = StateData::get(state);
        const bool empty = !data || data->size() == 0;
        if (labelDepth)
            label += QLatin1Char('(') + QString::number(empty ? 0 : data->size()) + QLatin1Char(')');
        if (labelContexts) {
            if (empty) {
                label += QLatin1String("[???]");
            } else {
                const Context *context = data->topContext();
                const auto owner = contextOwners.constFind(context);
                if (owner != contextOwners.cend())
                    label += QLatin1Char('<') + Utf8Writer::withVisibleControls((*owner)->name) + QLatin1Char('>');
                label += QLatin1Char('[') + Utf8Writer::withVisibleControls(context->name()) + QLatin1Char(']');
            }
        }

        // The next run's label describes the state one character past this run.
        const int prefix = int(std::min<qsizetype>(qsizetype(run.offset) + run.length + 1, text.size()));
        state = contextCapture.capture(text.first(prefix), start, run.offset, run.length);
        // The ~ tells the reader that the prefix was split differently from the whole line, so the
        // state shown may not be the one of the real run.
        if (contextCapture.offset != run.offset && contextCapture.length != run.length)
            label.prepend(QLatin1Char('~'));

        run.name.prepend(label);
    }
}

// Here row 0 is written first, as the graph hangs below the text. A label 7 columns wide at column
// 0 sends a run at 3 to row 1, while a run at 8 fits into row 0 again.
void DebugSyntaxHighlighter::writeLabelGraph(Utf8Writer &out)
{
    labelGraph.clear();
    for (const TracedRun &run : runs) {
        const QString colour = QString::fromLatin1(styleOf(run.formatId).on);
        int rowNumber = 0;
        GraphRow &row = firstFit(labelGraph, run.offset, &rowNumber);
        drawLabel(row, run.offset, colour, run.name);
        drawBar(labelGraph, run.offset, colour, rowNumber, false);
    }
    out << labelStyle;
    for (size_t r = 0; r < labelGraph.size(); ++r) {
        const GraphRow &row = labelGraph[r];
        out << row.bars << EraseLine << row.labels << (r + 1 == labelGraph.size() ? EraseLineReset : EraseLine);
    }
}
}

void highlightTrace(AnsiHighlighterPrivate &d, const Definition &definition, LineReader &input,
                    AnsiHighlighter::Options options)
{
    const bool paintBackground = options.testFlag(AnsiHighlighter::PaintBackground);
    QByteArray labelStyle("\x1b[0;48;");
    d.appendColourCode(labelStyle, d.m_theme.editorColor(paintBackground ? Theme::TemplateBackground : Theme::BackgroundColor));
    // The colour parameters end in ";", which is turned into the m that closes the sequence.
    labelStyle.back() = 'm';

    DebugSyntaxHighlighter tracer;
    tracer.setTheme(d.m_theme);
    tracer.setDefinition(definition);
    // Nothing in the trace prepares a style, so the codes must have their sequences before this
    // point.
    for (const StyleCode &code : d.styleCodes)
        tracer.regionColours.push_back(QString::fromLatin1(code.on));
    // Sorting brings equal sequences together, as unique drops only neighbours. Regions at
    // successive depths then differ in colour once two sequences are left.
    std::sort(tracer.regionColours.begin(), tracer.regionColours.end());
    tracer.regionColours.erase(std::unique(tracer.regionColours.begin(), tracer.regionColours.end()),
                               tracer.regionColours.end());
    tracer.labelFormats = options.testFlag(AnsiHighlighter::ShowFormats);
    tracer.drawRegions = options.testFlag(AnsiHighlighter::ShowRegions);
    tracer.labelContexts = options.testFlag(AnsiHighlighter::ShowContexts);
    tracer.labelDepth = options.testFlag(AnsiHighlighter::ShowContextDepth);
    tracer.labelStyle = QString::fromLatin1(labelStyle);
    if (paintBackground) {
        QByteArray reset = d.backgroundSequence;
        // The array must be filled by now, since back() needs at least one character.
        reset.back() = 'm';
        tracer.resetSequence = QString::fromLatin1(reset);
    } else {
        tracer.resetSequence = QStringLiteral("\x1b[0m");
    }
    tracer.styleCodes = &d.styleCodes;

    const bool anyLabel = tracer.labelFormats || tracer.labelContexts || tracer.labelDepth;
    const bool separate = tracer.drawRegions && anyLabel;
    const bool flushLines = options.testFlag(AnsiHighlighter::FlushLines);
    Utf8Writer &out = d.output;

    State state;
    QStringView text;
    bool first = true;
    while (input.next(&text)) {
        // Kept because labelRuns replays the line from here after state has moved on to its end.
        const State start = state;
        state = tracer.line(text, start);

        if (separate && !first)
            out << Separator;
        first = false;

        // Also holds on a line without marks of its own while an earlier region is still open.
        if (!tracer.regionMarks.empty()) {
            tracer.writeRegionGraph(out, text);
            out << tracer.resetSequence;
        }

        for (const TracedRun &run : tracer.runs) {
            const StyleCode &code = tracer.styleOf(run.formatId);
            out << code.on;
            out.writeVisibleText(text.mid(run.offset, run.length));
            out << code.off;
        }
        out << EraseLine;

        if (anyLabel && !tracer.runs.empty()) {
            if (tracer.labelContexts || tracer.labelDepth)
                tracer.labelRuns(text, start);
            tracer.writeLabelGraph(out);
            out << tracer.resetSequence;
        }

        // applyFormat appends runs whether labels are wanted or not, so they must go before the
        // next line.
        tracer.runs.clear();
        if (flushLines)
            out.flush();
    }
}
}
