#include "rule_p.h"

#include "logging_p.h"

#include <QRegularExpression>

namespace Velloram
{
Rule::~Rule() = default;

IncludeRules *Rule::asIncludeRules()
{
    // loadCommon sets this type for the same rule data from which createRule builds an
    // IncludeRules, which is what makes the static_cast valid.
    return m_type == Type::IncludeRules ? static_cast<IncludeRules *>(this) : nullptr;
}

// Replaces the recorded start set with what a match beginning with c allows. For a surrogate it
// returns before the reset, so whatever was recorded earlier stays in force.
void Rule::setStartChar(QChar c, Qt::CaseSensitivity cs)
{
    // A surrogate folds together with its pair: nothing certain about the first unit.
    if (c.isSurrogate())
        return;
    m_startChars.reset();
    if (cs == Qt::CaseSensitive) {
        if (c.unicode() < 128)
            m_startChars.set(c.unicode());
        // An exact comparison settles both sides: for 'a' the non-ASCII side closes, for a
        // character from 128 up it is the only one open.
        m_startsNonAscii = c.unicode() >= 128;
        return;
    }
    // Case folding can map non-ASCII characters onto ASCII ones (KELVIN SIGN), so
    // the non-ASCII side always stays open.
    const char32_t folded = QChar::toCaseFolded(char32_t(c.unicode()));
    // Several characters can share one folded form, so all of ASCII is tried: 'K' and 'k' both
    // fold to 'k' and both get set, also when c is KELVIN SIGN.
    for (char16_t a = 0; a < 128; ++a) {
        if (QChar::toCaseFolded(char32_t(a)) == folded)
            m_startChars.set(a);
    }
    m_startsNonAscii = true;
}

bool Rule::setCommon(Common common)
{
    m_type = common.type;
    m_attributeFormat = std::move(common.attributeFormat);
    m_context = std::move(common.context);
    m_column = common.column;
    m_beginRegion = common.beginRegion;
    m_endRegion = common.endRegion;
    m_firstNonSpace = common.firstNonSpace;
    m_lookAhead = common.lookAhead;
    m_plain = m_column < 0 && !m_firstNonSpace && !m_lookAhead && !m_beginRegion.isValid() && !m_endRegion.isValid()
        && m_type != Type::LineContinue;
    return !(m_lookAhead && m_context.isStay());
}

IncludeRules::IncludeRules(const QString &contextName, bool includeAttribute)
    : m_includeAttribute(includeAttribute)
    , m_contextName(contextName)
{
    // Replaced by the included rules when contexts are resolved; keeps the other defaults.
    m_type = Type::IncludeRules;
}

RuleMatch IncludeRules::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    Q_UNUSED(text)
    Q_UNUSED(captures)
    Q_UNUSED(cache)
    // Tried at every offset that reaches it: once per rule says it all.
    if (!m_reported) {
        m_reported = true;
        qCWarning(Log) << "Unresolved include rule";
    }
    return RuleMatch(offset);
}

// Replaces %1, %2 and so on with the captures of those numbers. With escape set, captured text is
// inserted so that a regular expression matches it literally: a captured "." then stands for a
// dot, not for any character.
QString substituteCaptures(const QString &pattern, const QStringList &captures, bool escape)
{
    const qsizetype count = captures.size();
    // Without captures the placeholders stay in the text as written.
    if (count == 0 || !pattern.contains(QLatin1Char('%')))
        return pattern;

    // One pass over the pattern: at each '%' the highest capture number whose
    // digits start there wins, which is what counting down from the last
    // capture gives, without rescanning captured text that contains '%'.
    QString result;
    result.reserve(pattern.size());
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c != QLatin1Char('%')) {
            result.append(c);
            ++i;
            continue;
        }
        qsizetype best = 0;
        qsizetype bestEnd = i + 1;
        qsizetype value = 0;
        // Reads digits as long as they name an existing capture. With 3 captures, "%12" accepts 1,
        // stops at 12, and becomes the first capture followed by "2"; with 12 captures it becomes
        // the twelfth.
        for (qsizetype j = i + 1; j < n; ++j) {
            const char16_t d = pattern[j].unicode();
            if (d < u'0' || d > u'9')
                break;
            value = value * 10 + (d - u'0');
            // More digits only make the number larger, so nothing after this point could fit.
            // Stopping here also keeps value from overflowing on a long run of digits. A leading
            // zero ends the number at once, so "%0" and "%01" are no placeholders.
            if (value == 0 || value > count)
                break;
            best = value;
            bestEnd = j + 1;
        }
        // No capture fits: the '%' is kept as text, and any digits after it are copied by the next
        // rounds.
        if (best == 0) {
            result.append(c);
            ++i;
            continue;
        }
        // Placeholders count from 1, the list from 0.
        const QString &capture = captures.at(best - 1);
        result.append(escape ? QRegularExpression::escape(capture) : capture);
        i = bestEnd;
    }
    return result;
}
}
