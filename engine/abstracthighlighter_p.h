#pragma once

#include "definition.h"
#include "theme.h"

namespace Velloram
{
class AbstractHighlighterPrivate
{
public:
    virtual ~AbstractHighlighterPrivate() = default;

    Definition m_definition;
    Theme m_theme;
};
}
