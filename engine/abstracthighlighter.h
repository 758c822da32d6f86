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

// Base of every front-end: runs the engine over one line at a time and
// reports runs and folding markers through the virtual callbacks.
class VELLORAM_EXPORT AbstractHighlighter
{
public:
    virtual ~AbstractHighlighter();

    Definition definition() const;
    virtual void setDefinition(const Definition &definition);

    Theme theme() const;
    virtual void setTheme(const Theme &theme);

protected:
    AbstractHighlighter();
    // Takes ownership of dd.
    explicit AbstractHighlighter(AbstractHighlighterPrivate *dd);

    // text is one line without its line break.
    State highlightLine(QStringView text, const State &state);

    virtual void applyFormat(int offset, int length, const Format &format) = 0;
    virtual void applyFolding(int offset, int length, FoldingRegion region);

    AbstractHighlighterPrivate *d_ptr;

private:
    Q_DISABLE_COPY(AbstractHighlighter)
    Q_DECLARE_PRIVATE(AbstractHighlighter)
};
}
