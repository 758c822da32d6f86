#pragma once

#include "context_p.h"

#include <QStringView>

namespace Velloram
{
class DefinitionData;

// Turns the records read from a definition file into runtime contexts.
namespace ContextResolver
{
// Creates, binds and expands every context of the definition from its
// loadedContexts, which is emptied.
void resolveContexts(DefinitionData &definition);

// Resolves a context-switch text ("#stay", "#pop#pop!Name", "Name##Other" ...) inside definition.
ContextChange resolveContextChange(DefinitionData &definition, QStringView switchText);

void expandIncludes(Context &context, DefinitionData &definition);
}
}
