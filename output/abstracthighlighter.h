#pragma once

#include <Velloram/definition.h>
#include <Velloram/foldingregion.h>
#include <Velloram/format.h>
#include <Velloram/state.h>
#include <Velloram/theme.h>
#include <Velloram/velloram_export.h>

#include <QStringView>

namespace Velloram
{
class AbstractHighlighterPrivate;

/// Base of every front-end: runs the engine over one line at a time and
/// reports runs and folding markers through the virtual callbacks.
class VELLORAM_EXPORT AbstractHighlighter
{
public:
    /// Destroys the highlighter and frees its private data. The definition and theme handles it holds are released; their data lives on while other handles share it.
    virtual ~AbstractHighlighter();

    /// The definition the highlighter runs; an invalid Definition until setDefinition() is called.
    Definition definition() const;
    /// Highlights with \a definition from the next call of highlightLine() on. States made with another definition are not reused: the next line starts from the document start. With an invalid definition, highlightLine() reports each line as one run without a format and returns a null State.
    virtual void setDefinition(const Definition &definition);

    /// The theme formats are resolved against; an invalid Theme until setTheme() is called.
    Theme theme() const;
    /// Uses \a theme for the formats reported from now on. Front-ends that cache colours per format rebuild them; nothing is highlighted again by this call.
    virtual void setTheme(const Theme &theme);

protected:
    /// Constructs a highlighter without definition and theme.
    AbstractHighlighter();
    /// Constructs a highlighter on the front-end's private data \a dd, derived from the engine's; the highlighter takes ownership of \a dd.
    explicit AbstractHighlighter(AbstractHighlighterPrivate *dd);

    /// Highlights one line, \a text without its line break, starting from \a state,
    /// the state returned for the previous line (a null State for the first line of a
    /// document). Runs are reported through applyFormat() and folding markers through
    /// applyFolding(), in text order. Returns the state for the next line; two equal
    /// states mean the following line highlights the same.
    ///
    /// Never fails: without a valid definition the whole line is one run with an
    /// invalid Format and a null State is returned; a definition that loops or nests without bound ends the line early.
    /// Loads the definition (and those it switches into) on first use, so call it on
    /// the thread that uses the definition's repository.
    State highlightLine(QStringView text, const State &state);

    /// Called by highlightLine() for each run: \a length characters from \a offset of the line have \a format. An invalid format marks text without one. Runs do not overlap and come in text order.
    virtual void applyFormat(int offset, int length, const Format &format) = 0;
    /// Called by highlightLine() for each folding marker found at \a offset with \a length characters of the line. The default implementation ignores it.
    virtual void applyFolding(int offset, int length, FoldingRegion region);

    /// The private data; owned by this object.
    AbstractHighlighterPrivate *d_ptr;

private:
    Q_DISABLE_COPY(AbstractHighlighter)
    Q_DECLARE_PRIVATE(AbstractHighlighter)
};
}
