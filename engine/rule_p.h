#pragma once

#include "context_p.h"
#include "foldingregion.h"

#include <Velloram/format.h>

#include <QStringList>
#include <QStringView>

#include <memory>

namespace Velloram
{
class CompiledPatternCache;
class DefinitionData;
class IncludeRules;
struct RuleData;

struct RuleMatch {
    RuleMatch(int offset_)
        : offset(offset_)
    {
    }
    RuleMatch(int offset_, int skipOffset_)
        : offset(offset_)
        , skipOffset(skipOffset_)
    {
    }
    RuleMatch(int offset_, QStringList &&captures_)
        : offset(offset_)
        , captures(std::move(captures_))
    {
    }

    int offset;
    // 0: nothing known; > input offset: no match before it; < 0: no match on this line.
    int skipOffset = 0;
    QStringList captures;
};

// Common part of every rule of a context; rules are shared between the
// contexts that include them and never change after loading.
class Rule
{
public:
    enum class Type : quint8 { Other = 0, LineContinue = 1, IncludeRules = 2 };

    virtual ~Rule();

    // text is the whole line, 0 <= offset < text.size().
    virtual RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const = 0;

    // Null when the rule is to be left out of its context.
    static std::shared_ptr<Rule> create(DefinitionData &definition, const RuleData &rule, QStringView contextName);

    const Format &attributeFormat() const { return m_attributeFormat; }
    const ContextChange &context() const { return m_context; }
    int column() const { return m_column; }
    FoldingRegion beginRegion() const { return m_beginRegion; }
    FoldingRegion endRegion() const { return m_endRegion; }
    Type type() const { return m_type; }
    bool isLineContinue() const { return m_type == Type::LineContinue; }
    bool firstNonSpace() const { return m_firstNonSpace; }
    bool isLookAhead() const { return m_lookAhead; }
    bool reportsSkipOffset() const { return m_reportsSkipOffset; }
    bool isDynamic() const { return m_dynamic; }

    IncludeRules *asIncludeRules();

protected:
    Format m_attributeFormat;
    ContextChange m_context;
    int m_column = -1;
    FoldingRegion m_beginRegion;
    FoldingRegion m_endRegion;
    Type m_type = Type::Other;
    bool m_firstNonSpace = false;
    bool m_lookAhead = false;
    bool m_reportsSkipOffset = false;
    bool m_dynamic = false;

private:
    // Loads the common fields from the record; false when the rule must be dropped.
    bool loadCommon(DefinitionData &definition, const RuleData &rule, QStringView contextName);
};

class IncludeRules final : public Rule
{
public:
    IncludeRules(const QString &contextName, bool includeAttribute);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

    const QString &contextName() const { return m_contextName; }
    bool includeAttribute() const { return m_includeAttribute; }

private:
    QString m_contextName;
    bool m_includeAttribute;
};

// Replaces %1 ... %n by the captures (counting down, so %12 wins over %1);
// with escape the captures are made to match themselves literally.
// Inserted text is never scanned for placeholders again.
QString substituteCaptures(const QString &pattern, const QStringList &captures, bool escape);
}
