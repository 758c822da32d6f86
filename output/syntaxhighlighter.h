#pragma once

#include <Velloram/abstracthighlighter.h>
#include <Velloram/velloram_export.h>

#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace Velloram
{
class SyntaxHighlighterPrivate;

// Highlights a QTextDocument block by block and answers folding queries.
// A block whose end state or folding markers change schedules the next block
// through the event loop, so edits spread forward without blocking.
class VELLORAM_EXPORT SyntaxHighlighter : public QSyntaxHighlighter, public AbstractHighlighter
{
    Q_OBJECT
public:
    explicit SyntaxHighlighter(QObject *parent = nullptr);
    explicit SyntaxHighlighter(QTextDocument *document);
    ~SyntaxHighlighter() override;

    void setDefinition(const Definition &def) override;
    // Does not re-highlight: call rehighlight() to show the new theme.
    void setTheme(const Theme &theme) override;

    bool startsFoldingRegion(const QTextBlock &block) const;
    // The block that closes the last region opened in startBlock, or an invalid block.
    QTextBlock findFoldingRegionEnd(const QTextBlock &startBlock) const;

protected:
    void highlightBlock(const QString &text) override;
    void applyFormat(int offset, int length, const Format &format) override;
    void applyFolding(int offset, int length, FoldingRegion region) override;

private:
    SyntaxHighlighterPrivate *d_func();
    const SyntaxHighlighterPrivate *d_func() const;
};
}
