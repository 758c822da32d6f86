#pragma once

#include <Velloram/abstracthighlighter.h>
#include <Velloram/velloram_export.h>

#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace Velloram
{
class SyntaxHighlighterPrivate;

/// Highlights a QTextDocument block by block and answers folding queries.
/// A block whose end state or folding markers change schedules the next block
/// through the event loop, so edits spread forward without blocking.
class VELLORAM_EXPORT SyntaxHighlighter : public QSyntaxHighlighter, public AbstractHighlighter
{
    Q_OBJECT
public:
    /// Constructs a highlighter without a document, as a child of \a parent; set one with setDocument().
    explicit SyntaxHighlighter(QObject *parent = nullptr);
    /// Constructs a highlighter for \a document, of which it becomes a child.
    explicit SyntaxHighlighter(QTextDocument *document);
    /// Destroys the highlighter; the document keeps its text and loses the highlighting.
    ~SyntaxHighlighter() override;

    /// Highlights with \a def, and highlights the whole document again when \a def is another definition than the current one.
    void setDefinition(const Definition &def) override;
    /// Does not re-highlight: call rehighlight() to show the new theme.
    void setTheme(const Theme &theme) override;

    /// True when \a block opens a folding region: a Begin marker was reported in it.
    bool startsFoldingRegion(const QTextBlock &block) const;
    /// The block that closes the last region opened in startBlock, or an invalid block.
    QTextBlock findFoldingRegionEnd(const QTextBlock &startBlock) const;

protected:
    /// Highlights one block of the document, \a text, from the state the previous block ended in.
    void highlightBlock(const QString &text) override;
    /// Sets the character format of a run of the current block after \a format in the theme.
    void applyFormat(int offset, int length, const Format &format) override;
    /// Records \a region for the current block, for the folding queries.
    void applyFolding(int offset, int length, FoldingRegion region) override;

private:
    SyntaxHighlighterPrivate *d_func();
    const SyntaxHighlighterPrivate *d_func() const;
};
}
