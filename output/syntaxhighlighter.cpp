/*
 * Drives Qt's per-block highlighting with the line highlighter and keeps, in each text block's
 * user data, the state the line ended in and its unmatched folding markers. highlightBlock()
 * starts from the previous block's state, while applyFormat() and applyFolding() turn the reported
 * runs and regions into character formats and pending markers. The folding queries read only the
 * stored markers, so they answer for blocks that have already been highlighted. Converted formats
 * are cached by format id until the definition or theme changes.
 */
#include "syntaxhighlighter.h"
#include "syntaxhighlighter_p.h"
#include "definitiondata_p.h"
#include "format_p.h"
#include "themedata_p.h"

#include <QBrush>
#include <QMetaType>
#include <QTextDocument>

#include <algorithm>

namespace Velloram
{
namespace
{
const State &emptyState()
{
    static const State state;
    return state;
}

void registerBlockType()
{
    // highlightBlock() passes a QTextBlock through a queued call, which can copy its argument only
    // if the type is known to the meta-object system by this name.
    qRegisterMetaType<QTextBlock>("QTextBlock");
}

FoldingRegion lastBeginRegion(const QTextBlock &block)
{
    // The cast also yields null for a block without user data, so a block not yet highlighted
    // counts as opening nothing.
    const auto *data = dynamic_cast<const TextBlockUserData *>(block.userData());
    if (!data)
        return {};
    for (auto it = data->regions.crbegin(); it != data->regions.crend(); ++it) {
        if (it->type() == FoldingRegion::Begin)
            return *it;
    }
    return {};
}
}

QTextCharFormat SyntaxHighlighterPrivate::convert(const Format &format, const Theme &theme)
{
    QTextCharFormat result;
    result.setForeground(QBrush(format.textColor(theme)));
    if (format.hasBackgroundColor(theme))
        result.setBackground(QBrush(format.backgroundColor(theme)));
    if (format.isBold(theme))
        result.setFontWeight(700);
    if (format.isItalic(theme))
        result.setFontItalic(true);
    if (format.isUnderline(theme))
        result.setFontUnderline(true);
    if (format.isStrikeThrough(theme))
        result.setFontStrikeOut(true);
    return result;
}

const QTextCharFormat &SyntaxHighlighterPrivate::textFormat(const Format &format)
{
    // Converted at a format's first run: most formats of the definitions a
    // document reaches never show up in it.
    const std::size_t id = std::size_t(format.id());
    // Ids index the table directly: id 5 in a table of 3 grows it to 6, and the entries skipped
    // keep a null identity until their first use. Growing moves the entries, so a returned
    // reference holds only until the next call.
    if (id >= textFormats.size())
        textFormats.resize(id + 1);
    TextFormat &entry = textFormats[id];
    if (entry.identity != FormatPrivate::get(format)) {
        entry.charFormat = convert(format, m_theme);
        entry.identity = FormatPrivate::get(format);
        entry.format = format;
    }
    return entry.charFormat;
}

SyntaxHighlighter::SyntaxHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
    , AbstractHighlighter(new SyntaxHighlighterPrivate)
{
    registerBlockType();
}

SyntaxHighlighter::SyntaxHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
    , AbstractHighlighter(new SyntaxHighlighterPrivate)
{
    registerBlockType();
}

SyntaxHighlighter::~SyntaxHighlighter() = default;

SyntaxHighlighterPrivate *SyntaxHighlighter::d_func()
{
    // Qualified because QObject has a d_ptr too. The cast holds since both constructors pass a
    // SyntaxHighlighterPrivate.
    return static_cast<SyntaxHighlighterPrivate *>(AbstractHighlighter::d_ptr);
}

const SyntaxHighlighterPrivate *SyntaxHighlighter::d_func() const
{
    return static_cast<const SyntaxHighlighterPrivate *>(AbstractHighlighter::d_ptr);
}

void SyntaxHighlighter::setDefinition(const Definition &def)
{
    SyntaxHighlighterPrivate *d = d_func();
    // A copy, because m_definition may be replaced before the second comparison. Other data that
    // compares equal is still adopted and empties the cache, but does not start a new pass.
    const Definition previous = d->m_definition;
    if (DefinitionData::get(def) != DefinitionData::get(previous)) {
        d->m_definition = def;
        d->textFormats.clear();
    }
    if (def != previous)
        rehighlight();
}

void SyntaxHighlighter::setTheme(const Theme &theme)
{
    SyntaxHighlighterPrivate *d = d_func();
    if (ThemeData::get(theme) != ThemeData::get(d->m_theme)) {
        d->m_theme = theme;
        // Entries are checked by format identity, not by theme, so old colours would survive
        // without this.
        d->textFormats.clear();
    }
}

bool SyntaxHighlighter::startsFoldingRegion(const QTextBlock &block) const
{
    return lastBeginRegion(block).isValid();
}

QTextBlock SyntaxHighlighter::findFoldingRegionEnd(const QTextBlock &startBlock) const
{
    const FoldingRegion region = lastBeginRegion(startBlock);
    // A block that opens nothing has no end to find.
    if (!region.isValid())
        return {};

    // Counts only markers of the same id after the start block. For "{", "}", "} else {" on the
    // following lines, depth goes 2, 1, 0, and the third block is returned before its own Begin is
    // counted.
    int depth = 1;
    for (QTextBlock block = startBlock.next(); block.isValid(); block = block.next()) {
        const auto *data = dynamic_cast<const TextBlockUserData *>(block.userData());
        if (!data)
            continue;
        for (const FoldingRegion &marker : data->regions) {
            if (marker.id() != region.id())
                continue;
            depth += marker.type() == FoldingRegion::Begin ? 1 : -1;
            if (depth == 0)
                return block;
        }
    }
    return {};
}

void SyntaxHighlighter::highlightBlock(const QString &text)
{
    SyntaxHighlighterPrivate *d = d_func();
    const QTextBlock block = currentBlock();

    State start = emptyState();
    if (block.position() >= 1) {
        if (const auto *previous = dynamic_cast<const TextBlockUserData *>(block.previous().userData()))
            start = previous->endState;
    }

    // highlightLine() fills this list through applyFolding(), so markers left from the previous
    // block must go first.
    d->pendingRegions.clear();
    const State newState = highlightLine(text, start);

    auto *data = dynamic_cast<TextBlockUserData *>(currentBlockUserData());
    if (!data) {
        data = new TextBlockUserData;
        data->endState = newState;
        data->regions = d->pendingRegions;
        setCurrentBlockUserData(data);
        return;
    }
    // An unchanged result ends the spread: the next block would start from the same state as
    // before.
    if (data->endState == newState && data->regions == d->pendingRegions)
        return;
    data->endState = newState;
    data->regions = d->pendingRegions;
    const QTextBlock next = block.next();
    if (next.isValid())
        QMetaObject::invokeMethod(this, "rehighlightBlock", Qt::QueuedConnection, Q_ARG(QTextBlock, next));
}

void SyntaxHighlighter::applyFormat(int offset, int length, const Format &format)
{
    if (length == 0)
        return;
    SyntaxHighlighterPrivate *d = d_func();
    // A negative id cannot index the cache, so such a format is converted for each run.
    if (format.id() < 0) {
        setFormat(offset, length, SyntaxHighlighterPrivate::convert(format, d->m_theme));
        return;
    }
    setFormat(offset, length, d->textFormat(format));
}

void SyntaxHighlighter::applyFolding(int offset, int length, FoldingRegion region)
{
    Q_UNUSED(offset);
    Q_UNUSED(length);
    SyntaxHighlighterPrivate *d = d_func();
    switch (region.type()) {
    case FoldingRegion::Begin:
        d->pendingRegions.push_back(region);
        break;
    case FoldingRegion::End:
        // A region opened and closed within one block cancels out, innermost first, so "{ }"
        // leaves nothing. In "} else {" the End finds no open Begin and is kept, giving End,
        // Begin.
        for (qsizetype i = d->pendingRegions.size() - 1; i >= 0; --i) {
            const FoldingRegion &open = d->pendingRegions.at(i);
            if (open.type() == FoldingRegion::Begin && open.id() == region.id()) {
                d->pendingRegions.removeAt(i);
                return;
            }
        }
        d->pendingRegions.push_back(region);
        break;
    case FoldingRegion::None:
        break;
    }
}
}
