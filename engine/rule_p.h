#pragma once

#include "context_p.h"
#include "foldingregion.h"

#include <Velloram/format.h>

#include <QStringList>
#include <QStringView>

#include <bitset>
#include <memory>

namespace Velloram
{
class CompiledPatternCache;
class IncludeRules;

struct RuleMatch {
    RuleMatch(int offset_)
        : offset(offset_)
    {
    }
    RuleMatch(int offset_, int skipOffset_, int skipMatchEnd_ = 0)
        : offset(offset_)
        , skipOffset(skipOffset_)
        , skipMatchEnd(skipMatchEnd_)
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
    // With a skip offset: where the match starting there ends, when the rule
    // would find that very match there without captures; 0 when unknown.
    int skipMatchEnd = 0;
    QStringList captures;
};

// Common part of every rule of a context; rules are shared between the
// contexts that include them and never change after loading.
class Rule
{
public:
    enum class Type : quint8 { Other = 0, LineContinue = 1, IncludeRules = 2, Keyword = 3 };

    virtual ~Rule();

    // text is the whole line, 0 <= offset < text.size().
    virtual RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const = 0;

    // Called when a context that holds the rule builds its dispatch, so that
    // what canStartWith and searchesPast know is known by then.
    virtual void prepareDispatch() const {}

    // At an offset holding the ASCII unit u, what the loop may do instead of
    // calling matchAt; it still checks column and firstNonSpace first.
    virtual RuleShortcut shortcutAt(char16_t u) const
    {
        Q_UNUSED(u)
        return RuleShortcut::None;
    }

    // What every rule has besides its own way of matching.
    struct Common {
        Type type = Type::Other;
        Format attributeFormat;
        ContextChange context;
        int column = -1;
        FoldingRegion beginRegion;
        FoldingRegion endRegion;
        bool firstNonSpace = false;
        bool lookAhead = false;
    };
    // False when the rule is to be left out of its context: a look-ahead
    // that stays would match at the same offset forever.
    bool setCommon(Common common);

    // Looks up the switch the first time the rule matches; false when the
    // rule is to be passed over (a look-ahead rule whose target is missing).
    bool resolveSwitch() const;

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
    // Tried at any offset, consuming what it matches, with no folding
    // markers and no line continuation: the loop skips those checks.
    bool isPlain() const { return m_plain; }

    IncludeRules *asIncludeRules();

    // False only when the rule cannot match at an offset holding c; set at load
    // time so the line loop need not call rules that are bound to fail.
    bool canStartWith(QChar c) const
    {
        const char16_t u = c.unicode();
        return u < 128 ? m_startChars[u] : m_startsNonAscii;
    }

    // True when a search from an offset holding c would find nothing that a
    // search from a later offset does not find as well: the loop need not
    // call the rule there. Known only for prepared, valid expressions.
    bool searchesPast(QChar c) const;

protected:
    Rule() { m_startChars.set(); }
    // The rule matches only where the text starts with c (under cs).
    void setStartChar(QChar c, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // The rule matches only at ASCII characters for which ascii holds, or at any non-ASCII one if nonAscii.
    template<typename Predicate>
    void setStartChars(Predicate ascii, bool nonAscii)
    {
        m_startChars.reset();
        for (char16_t a = 0; a < 128; ++a) {
            if (ascii(QChar(a)))
                m_startChars.set(a);
        }
        m_startsNonAscii = nonAscii;
    }

    // Widest members first and the flags last, so that a derived rule's
    // small members fill the space after them.
    Format m_attributeFormat;
    ContextChange m_context;
    std::bitset<128> m_startChars;
    int m_column = -1;
    FoldingRegion m_beginRegion;
    FoldingRegion m_endRegion;
    Type m_type = Type::Other;
    bool m_firstNonSpace = false;
    bool m_lookAhead = false;
    bool m_reportsSkipOffset = false;
    bool m_dynamic = false;
    bool m_plain = false;
    bool m_startsNonAscii = true;
    // Set only by a SearchingRule, which holds the set.
    mutable bool m_hasSearchStart = false;
};

// A rule that may learn which units a search can pass over; only rules that
// search carry the set.
class SearchingRule : public Rule
{
protected:
    void setSearchStart(const std::bitset<128> &ascii, bool nonAscii) const
    {
        m_searchStart = ascii;
        m_searchStartsNonAscii = nonAscii;
        m_hasSearchStart = true;
    }

private:
    friend class Rule;
    mutable bool m_searchStartsNonAscii = true;
    mutable std::bitset<128> m_searchStart;
};

inline bool Rule::searchesPast(QChar c) const
{
    if (!m_hasSearchStart)
        return false;
    const SearchingRule &self = static_cast<const SearchingRule &>(*this);
    const char16_t u = c.unicode();
    return u < 128 ? !self.m_searchStart[u] : !self.m_searchStartsNonAscii;
}

class IncludeRules final : public Rule
{
public:
    IncludeRules(const QString &contextName, bool includeAttribute);
    RuleMatch matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const override;

    const QString &contextName() const { return m_contextName; }
    bool includeAttribute() const { return m_includeAttribute; }

private:
    bool m_includeAttribute;
    mutable bool m_reported = false;
    QString m_contextName;
};

// Replaces %1 ... %n by the captures (counting down, so %12 wins over %1);
// with escape the captures are made to match themselves literally.
// Inserted text is never scanned for placeholders again.
QString substituteCaptures(const QString &pattern, const QStringList &captures, bool escape);
}
