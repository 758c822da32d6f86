#include "contextresolver_p.h"

#include "contextdata_p.h"
#include "definitiondata_p.h"
#include "definitionregistry_p.h"
#include "logging_p.h"
#include "rule_p.h"
#include "rulefactory_p.h"

#include <optional>

namespace Velloram
{
namespace
{
// Set while everything is resolved: a load then resolves all it reads, and
// what that names, before it returns. One thread at a time uses a
// repository, and this is only ever raised and lowered within one call on
// that thread.
thread_local int eagerDepth = 0;

class EagerResolution
{
public:
    EagerResolution() { ++eagerDepth; }
    ~EagerResolution() { --eagerDepth; }
    Q_DISABLE_COPY_MOVE(EagerResolution)
};

// The definition of that name, loaded and recorded as included by
// definition; null when the repository does not know it. Within
// resolveEverything it is resolved whole.
// A default Definition allocates a whole empty definition, hence the optional:
// most switches and includes never need a handle.
DefinitionData *loadForeignDefinition(DefinitionData &definition, QStringView definitionName, std::optional<Definition> &keepAlive)
{
    if (!definition.registry) {
        return nullptr;
    }
    keepAlive = definition.registry->definitionForName(definitionName.toString());
    if (!keepAlive->isValid()) {
        return nullptr;
    }
    DefinitionData *other = DefinitionData::get(*keepAlive);
    definition.addDirectInclude(other);
    if (eagerDepth > 0)
        ContextResolver::resolveEverything(*other);
    else
        other->load();
    return other;
}

// A definition that failed to load has no initial context to hand out.
Context *initialContextOf(DefinitionData &definition)
{
    return definition.isLoaded() ? definition.initialContext() : nullptr;
}

// The target in another definition, looked up now; warns when there is none.
Context *lookUpForeignTarget(DefinitionData &definition, QStringView contextName, QStringView definitionName)
{
    Context *target = nullptr;
    std::optional<Definition> keepAlive;
    if (DefinitionData *other = loadForeignDefinition(definition, definitionName, keepAlive)) {
        target = contextName.isEmpty() ? initialContextOf(*other) : other->contextByName(contextName);
    }
    if (!target) {
        qCWarning(Log) << "cannot find context" << contextName.toString() << "in" << definition.name;
    }
    return target;
}

ContextChange contextChange(DefinitionData &definition, QStringView switchText, bool lazy)
{
    const SwitchText parsed = parseSwitchText(switchText);

    ContextChange change;
    change.m_popCount = parsed.popCount;
    change.m_isStay = parsed.popCount == 0;

    const QStringView contextName = parsed.contextName();
    const QStringView definitionName = parsed.definitionName();
    if (contextName.isEmpty() && definitionName.isEmpty()) {
        return change;
    }

    if (!definitionName.isEmpty()) {
        if (lazy && eagerDepth == 0) {
            // Read as a switch that pushes until it is looked up.
            definition.pendingSwitches.push_back(PendingSwitch{&definition, contextName.toString(), definitionName.toString()});
            change.m_pending = &definition.pendingSwitches.back();
            change.m_isStay = false;
            change.m_lazy = ContextChange::Lazy::Pending;
            return change;
        }
        change.setTarget(lookUpForeignTarget(definition, contextName, definitionName));
    } else if (Context *target = definition.contextByName(contextName)) {
        change.setTarget(target);
    } else {
        qCWarning(Log) << "cannot find context" << contextName.toString() << "in" << definition.name;
    }
    if (change.m_target && !change.m_target->isReady())
        change.m_lazy = ContextChange::Lazy::Pending;
    return change;
}

// The context's own switches looked up; an empty line switches as the line
// end does unless the context says otherwise.
void finishSwitches(Context &context)
{
    context.m_lineEndContext.resolvePending();
    context.m_lineEmptyContext.resolvePending();
    context.m_fallthroughContext.resolvePending();
    if (context.m_lineEmptyContext.isStay()) {
        context.m_lineEmptyContext = context.m_lineEndContext;
    }
    context.m_switchesReady = true;
}
}

namespace ContextResolver
{
void resolveContexts(DefinitionData &definition)
{
    const bool eager = eagerDepth > 0;
    if (eager)
        definition.complete = true;

    // A shared copy: nested loads must not be able to pull the records away.
    const QList<ContextData> records = definition.loadedContexts;

    // Every context exists before any switch is resolved, and the vector is
    // never resized afterwards, so pointers into it stay valid.
    definition.contexts.reserve(records.size());
    for (const ContextData &data : records) {
        Context &context = definition.contexts.emplace_back();
        context.m_name = data.name;
        context.m_loader = &definition;
        if (!data.attribute.isEmpty()) {
            context.m_attributeFormat = definition.formatByName(data.attribute);
            if (!context.m_attributeFormat.isValid()) {
                qCWarning(Log) << "Context: Unknown format" << data.attribute << "in context" << data.name << "of definition" << definition.name;
            }
        }
        context.m_indentationBasedFolding = definition.indentationBasedFolding && !data.noIndentationBasedFolding;
    }

    for (qsizetype i = 0; i < records.size(); ++i) {
        const ContextData &data = records[i];
        Context &context = definition.contexts[std::size_t(i)];
        context.m_lineEndContext = readContextChange(definition, data.lineEndContext);
        context.m_lineEmptyContext = readContextChange(definition, data.lineEmptyContext);
        context.m_fallthroughContext = readContextChange(definition, data.fallthroughContext);
        context.m_stopEmptyLineContextSwitchLoop = data.stopEmptyLineContextSwitchLoop;
        if (eager) {
            finishSwitches(context);
        }
        context.m_rules.reserve(std::size_t(data.rules.size()));
        for (const RuleData &ruleData : data.rules) {
            if (auto rule = createRule(definition, ruleData, context.m_name)) {
                context.m_rules.push_back(std::move(rule));
            }
        }
    }

    // Not clear(): on the copy still shared with records, that would allocate a new buffer of the same size.
    definition.loadedContexts = QList<ContextData>();

    if (eager) {
        for (Context &context : definition.contexts) {
            expandIncludes(context, definition);
        }
    }
}

void resolveEverything(DefinitionData &definition)
{
    if (definition.complete) {
        return;
    }
    const EagerResolution eager;
    if (!definition.isLoaded()) {
        definition.load();
        return;
    }
    // Read by a load that resolved nothing of it: resolved here in file order.
    definition.complete = true;
    for (Context &context : definition.contexts) {
        if (!context.m_switchesReady)
            finishSwitches(context);
        // A copy: what resolving loads may expand this very context.
        const std::vector<std::shared_ptr<Rule>> rules = context.m_rules;
        for (const auto &rule : rules)
            rule->context().resolvePending();
    }
    for (Context &context : definition.contexts) {
        prepareContext(context, definition);
    }
    // Definitions reached before, while highlighting, are resolved as well.
    const QList<std::weak_ptr<DefinitionData>> included = definition.directIncludes;
    for (const auto &weak : included) {
        if (const std::shared_ptr<DefinitionData> other = weak.lock())
            resolveEverything(*other);
    }
}

ContextChange resolveContextChange(DefinitionData &definition, QStringView switchText)
{
    return contextChange(definition, switchText, false);
}

ContextChange readContextChange(DefinitionData &definition, QStringView switchText)
{
    return contextChange(definition, switchText, true);
}

void prepareContext(Context &context, DefinitionData &definition)
{
    if (!context.m_switchesReady) {
        finishSwitches(context);
    }
    if (context.m_resolveState != Context::ResolveState::Resolved) {
        expandIncludes(context, definition);
    }
}

Context *lookUpSwitchTarget(DefinitionData &definition, const PendingSwitch &pending)
{
    return lookUpForeignTarget(definition, pending.contextName, pending.definitionName);
}

void expandIncludes(Context &context, DefinitionData &definition)
{
    if (context.m_resolveState == Context::ResolveState::Resolved) {
        return;
    }
    if (context.m_resolveState == Context::ResolveState::Resolving) {
        qCWarning(Log) << "Cyclic dependency!";
        return;
    }
    context.m_resolveState = Context::ResolveState::Resolving;

    auto &rules = context.m_rules;
    std::size_t cursor = 0;
    while (cursor < rules.size()) {
        IncludeRules *include = rules[cursor]->asIncludeRules();
        if (!include) {
            if (rules[cursor]->isDynamic()) {
                context.m_hasDynamicRule = true;
            }
            ++cursor;
            continue;
        }

        const QString includeText = include->contextName();
        const bool includeAttribute = include->includeAttribute();
        Context *included = nullptr;
        DefinitionData *owner = &definition;
        std::optional<Definition> keepAlive;

        const qsizetype definitionIndex = includeText.indexOf(u"##");
        if (definitionIndex >= 0) {
            const QStringView definitionName = QStringView(includeText).mid(definitionIndex + 2);
            owner = loadForeignDefinition(definition, definitionName, keepAlive);
            if (!owner) {
                qCWarning(Log) << "Unable to resolve external include rule for definition" << definitionName.toString() << "in" << definition.name;
                ++cursor;
                continue;
            }
            included = definitionIndex == 0 ? initialContextOf(*owner) : owner->contextByName(QStringView(includeText).left(definitionIndex));
        } else {
            included = definition.contextByName(includeText);
        }

        if (!included) {
            qCWarning(Log) << "Unable to resolve include rule for definition" << includeText << "in" << definition.name;
            ++cursor;
            continue;
        }
        if (included == &context) {
            qCWarning(Log) << "Unable to resolve self include rule for definition" << includeText << "in" << definition.name;
            ++cursor;
            continue;
        }

        if (included->m_resolveState != Context::ResolveState::Resolved) {
            expandIncludes(*included, *owner);
        }
        if (included->m_hasDynamicRule) {
            context.m_hasDynamicRule = true;
        }
        if (includeAttribute) {
            context.m_attributeFormat = included->m_attributeFormat;
        }

        // The included context's rules are shared, not copied; the ones
        // inserted here are not examined again.
        const std::vector<std::shared_ptr<Rule>> inserted = included->m_rules;
        rules.erase(rules.begin() + std::ptrdiff_t(cursor));
        rules.insert(rules.begin() + std::ptrdiff_t(cursor), inserted.begin(), inserted.end());
        cursor += inserted.size();
    }

    context.m_resolveState = Context::ResolveState::Resolved;
}
}
}
