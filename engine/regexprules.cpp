#include "regexprules_p.h"

#include "compiledpatterncache_p.h"
#include "logging_p.h"

namespace Velloram
{
namespace
{
QRegularExpression::PatternOptions creationOptions(Qt::CaseSensitivity caseSensitivity, bool minimal)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DontCaptureOption;
    if (caseSensitivity == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (minimal)
        options |= QRegularExpression::InvertedGreedinessOption;
    return options;
}

// The characters a match of the pattern can start with, read from its first
// item; false whenever the pattern starts with anything less plain than a
// literal, a simple class or \d \s \w, possibly quantified with + or {n,}.
bool startCharacters(const QString &pattern, bool caseInsensitive, std::bitset<128> &set, bool &nonAscii)
{
    // Verbs such as (*COMMIT), \G and \K make where a search starts matter.
    if (pattern.contains(u"(*") || pattern.contains(u"\\G") || pattern.contains(u"\\K"))
        return false;
    // Alternatives outside groups give the pattern more than one first item.
    int depth = 0;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        const char16_t u = pattern[k].unicode();
        if (u == u'\\') {
            ++k;
        } else if (u == u'[') {
            ++k;
            if (k < pattern.size() && pattern[k] == u'^')
                ++k;
            if (k < pattern.size() && pattern[k] == u']')
                ++k;
            while (k < pattern.size() && pattern[k] != u']') {
                if (pattern[k] == u'[')
                    return false;
                k += pattern[k] == u'\\' ? 2 : 1;
            }
        } else if (u == u'(') {
            ++depth;
        } else if (u == u')') {
            --depth;
        } else if (u == u'|' && depth <= 0) {
            return false;
        }
    }
    set.reset();
    nonAscii = false;
    auto add = [&](char16_t c) {
        if (c >= 128) {
            nonAscii = true;
            return;
        }
        set.set(c);
    };
    auto addClass = [&](char16_t e) {
        // With Unicode properties the classes reach beyond ASCII.
        nonAscii = true;
        for (char16_t a = 0; a < 128; ++a) {
            const QChar c(a);
            if ((e == u'd' && a >= u'0' && a <= u'9') || (e == u's' && (a == u' ' || (a >= 9 && a <= 13)))
                || (e == u'w' && (c.isLetterOrNumber() || a == u'_')))
                set.set(a);
        }
    };
    auto isLiteralEscape = [](char16_t e) { return e < 128 && !QChar(e).isLetterOrNumber() && e != u'_'; };

    const qsizetype n = pattern.size();
    qsizetype i = 0;
    // Zero-width starts: the first item proper follows.
    while (i < n && (pattern[i] == u'^' || (pattern[i] == u'\\' && i + 1 < n && pattern[i + 1] == u'b')))
        i += pattern[i] == u'^' ? 1 : 2;
    if (i >= n)
        return false;
    const char16_t c = pattern[i].unicode();
    if (c == u'\\') {
        if (i + 1 >= n)
            return false;
        const char16_t e = pattern[i + 1].unicode();
        if (e == u'd' || e == u's' || e == u'w')
            addClass(e);
        else if (isLiteralEscape(e))
            add(e);
        else
            return false;
        i += 2;
    } else if (c == u'[') {
        ++i;
        if (i >= n || pattern[i] == u'^' || pattern[i] == u']')
            return false;
        bool closed = false;
        while (i < n) {
            char16_t a = pattern[i].unicode();
            if (a == u']') {
                closed = true;
                ++i;
                break;
            }
            if (a == u'[')
                return false;
            if (a == u'\\') {
                if (i + 1 >= n)
                    return false;
                const char16_t e = pattern[i + 1].unicode();
                i += 2;
                if (e == u'd' || e == u's' || e == u'w') {
                    addClass(e);
                    continue;
                }
                if (e == u't')
                    a = u'\t';
                else if (isLiteralEscape(e))
                    a = e;
                else
                    return false;
            } else {
                ++i;
            }
            // A range between two plain ASCII characters.
            if (i + 1 < n && pattern[i] == u'-' && pattern[i + 1] != u']') {
                const char16_t b = pattern[i + 1].unicode();
                if (a >= 128 || b >= 128 || b == u'\\' || b == u'[' || b < a)
                    return false;
                for (char16_t x = a; x <= b; ++x)
                    add(x);
                i += 2;
                continue;
            }
            add(a);
        }
        if (!closed)
            return false;
    } else if (QStringView(u".()*+?{})$").contains(QChar(c)) || QChar(c).isSurrogate()) {
        return false;
    } else {
        add(c);
        ++i;
    }
    // The item may not be optional.
    if (i < n && (pattern[i] == u'?' || pattern[i] == u'*'))
        return false;
    if (i < n && pattern[i] == u'{' && !(i + 1 < n && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9'))
        return false;

    if (caseInsensitive) {
        // Case folding joins ASCII letters with each other and with non-ASCII ones.
        std::bitset<128> folded = set;
        for (char16_t a = 0; a < 128; ++a) {
            if (!set.test(a))
                continue;
            for (char16_t b = 0; b < 128; ++b) {
                if (QChar::toCaseFolded(char32_t(a)) == QChar::toCaseFolded(char32_t(b)))
                    folded.set(b);
            }
        }
        set = folded;
        nonAscii = true;
    }
    return true;
}

bool targetNeedsCaptures(const Rule &rule)
{
    const Context *target = rule.context().target();
    return target && target->hasDynamicRule();
}
}

RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset)
{
    // Matching an invalid expression would only print a warning per attempt.
    if (!regexp.isValid())
        return RuleMatch(offset, -1);

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QRegularExpressionMatch match =
        regexp.matchView(text, offset, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
#else
    const QRegularExpressionMatch match =
        regexp.match(text, offset, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
#endif
    if (!match.hasMatch())
        return RuleMatch(offset, -1);

    const qsizetype start = match.capturedStart();
    if (start != offset)
        return RuleMatch(offset, int(start));

    const int end = offset + int(match.capturedLength());
    const int lastCaptured = match.lastCapturedIndex();
    if (lastCaptured <= 0)
        return RuleMatch(end);

    QStringList captures;
    captures.reserve(lastCaptured);
    for (int i = 1; i <= lastCaptured; ++i)
        captures.append(match.captured(i));
    return RuleMatch(end, std::move(captures));
}

RegExpr::RegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_regexp(pattern, creationOptions(caseSensitivity, minimal))
{
    m_reportsSkipOffset = true;
    m_startKnown = startCharacters(pattern, caseSensitivity == Qt::CaseInsensitive, m_startSet, m_startsNonAscii);
}

void RegExpr::prepare() const
{
    m_prepared = true;
    if (targetNeedsCaptures(*this) || !m_regexp.isValid())
        m_regexp.setPatternOptions(m_regexp.patternOptions() & ~QRegularExpression::DontCaptureOption);
    if (!m_regexp.isValid())
        qCDebug(Log) << "Invalid regexp:" << m_regexp.pattern();
    else if (m_startKnown)
        setSearchStart(m_startSet, m_startsNonAscii);
}

RuleMatch RegExpr::matchAt(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!m_prepared)
        prepare();
    return searchPattern(m_regexp, text, offset);
}

DynamicRegExpr::DynamicRegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_pattern(pattern)
    , m_options(creationOptions(caseSensitivity, minimal))
{
    m_reportsSkipOffset = true;
    m_dynamic = true;
}

void DynamicRegExpr::prepare() const
{
    m_prepared = true;
    // Checked with the placeholders still in place; the options serve every substitution.
    QRegularExpression regexp(m_pattern, m_options);
    if (targetNeedsCaptures(*this) || !regexp.isValid()) {
        m_options &= ~QRegularExpression::DontCaptureOption;
        regexp.setPatternOptions(m_options);
    }
    if (!regexp.isValid())
        qCDebug(Log) << "Invalid regexp:" << m_pattern;
}

RuleMatch DynamicRegExpr::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    if (!m_prepared)
        prepare();
    const QRegularExpression &regexp = cache.compilePattern(substituteCaptures(m_pattern, captures, true), m_options);
    return searchPattern(regexp, text, offset);
}
}
