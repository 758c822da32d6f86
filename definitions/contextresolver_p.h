#pragma once

#include "context_p.h"

#include <QStringView>

namespace Velloram
{
class DefinitionData;

// A context-switch text taken apart: the pops, then an optional
// "Context##Definition". The views are into the text parsed.
struct SwitchText {
    int popCount = 0;
    // Where "##" starts in target, or -1 for a context of the same definition.
    qsizetype definitionIndex = -1;
    QStringView target;

    bool isForeign() const { return definitionIndex >= 0; }
    QStringView contextName() const { return definitionIndex < 0 ? target : target.left(definitionIndex); }
    QStringView definitionName() const { return definitionIndex < 0 ? QStringView() : target.mid(definitionIndex + 2); }
};

// "#stay" and an empty text change nothing; "#pop" repeats, and "#pop!" ends
// the pops with a push of what follows it. Inline, as it was inlined into
// the loader before a checker shared it.
Q_ALWAYS_INLINE SwitchText parseSwitchText(QStringView text)
{
    SwitchText parsed;
    if (text.isEmpty() || text == u"#stay") {
        return parsed;
    }
    while (text.startsWith(u"#pop")) {
        ++parsed.popCount;
        if (text.size() > 4 && text[4] == u'!') {
            text = text.mid(5);
            break;
        }
        text = text.mid(4);
    }
    if (!text.isEmpty()) {
        parsed.target = text;
        parsed.definitionIndex = text.indexOf(u"##");
    }
    return parsed;
}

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
// The target of a switch of definition's into another definition, loaded.
Context *lookUpSwitchTarget(DefinitionData &definition, const PendingSwitch &pending);
}
}
