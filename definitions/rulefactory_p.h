#pragma once

#include <QStringView>

#include <memory>

namespace Velloram
{
class DefinitionData;
class Rule;
struct RuleData;

// The runtime rule for a record read from a definition file, its formats,
// folding regions, keyword list and switch looked up in definition; null
// when the rule is to be left out of its context (warned about where the
// file is at fault).
std::shared_ptr<Rule> createRule(DefinitionData &definition, const RuleData &rule, QStringView contextName);
}
