// Switches resolved lazily: a switch into another definition is looked up,
// and its target context made ready, the first time a line takes it.
#include "context_p.h"

#include "rule_p.h"

#include <utility>

namespace Velloram
{
void ContextChange::setTarget(Context *target) const
{
    m_target = target;
    m_isStay = m_popCount == 0 && !target;
}

void ContextChange::resolvePending() const
{
    if (const PendingSwitch *pending = std::exchange(m_pending, nullptr))
        setTarget(pending->loader->lookUpSwitchTarget(*pending));
}

void ContextChange::resolve() const
{
    if (m_lazy == Lazy::Inert)
        return;
    resolvePending();
    if (m_target && !m_target->isReady())
        m_target->prepare();
    m_lazy = Lazy::None;
}

CaptureNeed ContextChange::captureNeed() const
{
    if (m_pending)
        return CaptureNeed::Undecided;
    if (!m_target)
        return CaptureNeed::No;
    if (m_target->m_resolveState == Context::ResolveState::Resolved)
        return m_target->hasDynamicRule() ? CaptureNeed::Yes : CaptureNeed::No;
    // Includes only ever add dynamic rules.
    for (const auto &rule : m_target->rules()) {
        if (rule->type() != Rule::Type::IncludeRules && rule->isDynamic())
            return CaptureNeed::Yes;
    }
    return CaptureNeed::Undecided;
}

bool Rule::resolveSwitch() const
{
    if (m_context.m_lazy == ContextChange::Lazy::Inert)
        return false;
    m_context.resolve();
    // A look-ahead rule that stays would match at the same offset forever.
    if (m_lookAhead && m_context.isStay()) {
        m_context.m_lazy = ContextChange::Lazy::Inert;
        return false;
    }
    return true;
}
}
