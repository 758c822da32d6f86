#pragma once

#include "foldingregion.h"
#include "skiptable_p.h"
#include "statedata_p.h"

#include <Velloram/format.h>

#include <QStringView>

namespace Velloram
{
class CompiledPatternCache;

// Where the line loop reports what it finds: runs of one format, in text
// order and without overlap, and folding markers.
class LineSink
{
public:
    virtual void applyFormat(int offset, int length, const Format &format) = 0;
    virtual void applyFolding(int offset, int length, FoldingRegion region) = 0;

protected:
    ~LineSink() = default;
};

// What a highlighter keeps from line to line, so that no line pays for
// setting it up.
struct LineScratch {
    SkipTable skipTable;
    // A highlighter called again from one of its own callbacks gets a table of its own.
    bool skipTableInUse = false;
};

// Runs the contexts of ws over one line of valid UTF-16, text without its
// line break, and reports to sink; ws is left holding the stack for the
// next line. The context on top must be ready to be entered.
void runLine(QStringView text, WorkingState &ws, CompiledPatternCache &cache, LineScratch &scratch, LineSink &sink);
}
