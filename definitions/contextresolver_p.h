#pragma once

#include "context_p.h"

#include <QStringView>

namespace Velloram
{
class DefinitionData;

// Turns the records read from a definition file into runtime contexts.
//
// A load creates every context and its rules, but looks up no other
// definition: a switch into one ("##") is looked up when it is first taken,
// and a context's own switches and its IncludeRules when it is first
// entered. Queries that need everything resolve the whole closure instead,
// in file order, loading each definition named as it is met; queried
// before any highlighting, a closure so numbers its formats and folding
// regions in one fixed order, whatever is highlighted later.
namespace ContextResolver
{
// Creates and binds every context of the definition from its
// loadedContexts, which is emptied; within resolveEverything it also
// resolves them all, and everything they reach.
void resolveContexts(DefinitionData &definition);

// Loads the definition if need be and resolves every context of it and of
// every definition it reaches.
void resolveEverything(DefinitionData &definition);

// Resolves a context-switch text ("#stay", "#pop#pop!Name", "Name##Other" ...)
// inside definition, loading the other definition it names.
ContextChange resolveContextChange(DefinitionData &definition, QStringView switchText);
// The same, but a switch into another definition is left pending unless
// everything is being resolved.
ContextChange readContextChange(DefinitionData &definition, QStringView switchText);

void expandIncludes(Context &context, DefinitionData &definition);

// Makes the context ready to be entered: its switches looked up, its
// includes expanded.
void prepareContext(Context &context, DefinitionData &definition);
// The target of a switch into another definition, loaded.
Context *lookUpSwitchTarget(const PendingSwitch &pending);
}
}
