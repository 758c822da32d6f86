#pragma once

#include "definition.h"
#include "skiptable_p.h"
#include "theme.h"

namespace Velloram
{
class AbstractHighlighterPrivate
{
public:
    virtual ~AbstractHighlighterPrivate() = default;

    // Looks a definition up again after a repository reload and loads it fully.
    void prepareDefinition();

    Definition m_definition;
    Theme m_theme;
    // Kept from line to line so that no line pays for setting one up.
    SkipTable m_skipTable;
    bool m_skipTableInUse = false;
};
}
