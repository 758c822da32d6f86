#pragma once

#include "definition.h"

#include <QList>
#include <QString>

namespace Velloram
{
class CompiledPatternCache;

// What a definition asks of the collection that holds it: the others by
// name, and what has to be unique or shared across all of them (format and
// folding-region ids, compiled patterns). The repository answers; a
// definition whose repository is gone has no registry and loads nothing.
class DefinitionRegistry
{
public:
    virtual Definition definitionForName(const QString &name) const = 0;
    virtual QList<Definition> definitions() const = 0;
    virtual int allocateFormatId() = 0;
    virtual quint16 regionIdFor(const QString &definitionName, const QString &regionName) = 0;
    virtual CompiledPatternCache &patternCache() = 0;

protected:
    ~DefinitionRegistry() = default;
};
}
