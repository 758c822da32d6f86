#include "regexprules_p.h"

#include "asciimatcher_p.h"
#include "compiledpatterncache_p.h"
#include "logging_p.h"
#include "patternfacts_p.h"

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


// A switch into another definition not looked up yet has a target as far as
// the choice of matcher goes: it may well have one.
bool hasTarget(const Rule &rule)
{
    return rule.context().target() || rule.context().pending();
}
}

namespace
{
// Told once per rule and load, by the rule's own flag.
void warnExceededLimit(const QString &pattern)
{
    qCWarning(Log) << "Rule: Regular expression exceeds its work limit, taken as no match:" << pattern;
}
}

int limitTier(qsizetype searchedLength)
{
    int tier = 0;
    while (tier < LimitTiers - 1 && searchedLength > PatternTierLengths[tier])
        ++tier;
    return tier;
}

QString boundedPattern(const QString &pattern, int tier)
{
    // Start-of-pattern settings must come first, and of two limits the later
    // one holds: the bounds go after the pattern's own, which cannot lift them.
    qsizetype settingsEnd = 0;
    while (pattern.mid(settingsEnd, 2) == QLatin1String("(*")) {
        qsizetype i = settingsEnd + 2;
        while (i < pattern.size() && (pattern[i].isUpper() || pattern[i].isDigit() || pattern[i] == QLatin1Char('_') || pattern[i] == QLatin1Char('=')))
            ++i;
        if (i >= pattern.size() || pattern[i] != QLatin1Char(')'))
            break;
        settingsEnd = i + 1;
    }
    // The depth limit bounds the memory of the interpreter, which runs where
    // the compiled matcher is not available.
    const int limit = tier < LimitTiers - 1 ? PatternMatchLimits[tier] : 10000000;
    QString bounded = pattern;
    bounded.insert(settingsEnd, QStringLiteral("(*LIMIT_MATCH=%1)(*LIMIT_DEPTH=%1)").arg(limit));
    return bounded;
}

RuleMatch searchPattern(const QRegularExpression &regexp, QStringView text, int offset, int from, bool &exceeded, bool anchored)
{
    // Matching an invalid expression would only print a warning per attempt.
    if (!regexp.isValid())
        return RuleMatch(offset, -1);

    QRegularExpression::MatchOptions options = QRegularExpression::DontCheckSubjectStringMatchOption;
    if (anchored)
        options |= QRegularExpression::AnchorAtOffsetMatchOption;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QRegularExpressionMatch match = regexp.matchView(text, from, QRegularExpression::NormalMatch, options);
#else
    const QRegularExpressionMatch match = regexp.match(text, from, QRegularExpression::NormalMatch, options);
#endif
    if (!match.hasMatch()) {
        // Of a valid expression, only an error of the engine leaves the match invalid.
        if (!match.isValid())
            exceeded = true;
        // Nothing is known of the offsets after an anchored attempt.
        return anchored ? RuleMatch(offset) : RuleMatch(offset, -1);
    }

    const qsizetype start = match.capturedStart();
    if (start != offset)
        return RuleMatch(offset, int(start), match.lastCapturedIndex() <= 0 ? int(match.capturedEnd()) : 0);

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

struct RegExpr::Analysis {
    // What the pattern's tree tells; first, as a search reads it.
    PatternFacts facts;
    QRegularExpression regexp;
    // For searches of long texts, with higher limits; made on first need.
    std::unique_ptr<QRegularExpression> longer[LimitTiers - 1];
    // Until prepared; the matcher is made from it.
    std::unique_ptr<PatternNode> tree;
    int asciiUndecided = 0;
};

RegExpr::RegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_caseInsensitive(caseSensitivity == Qt::CaseInsensitive)
    , m_minimal(minimal)
    , m_pattern(pattern)
{
    m_reportsSkipOffset = true;
}

RegExpr::~RegExpr() = default;

void RegExpr::analyse() const
{
    if (m_analysis)
        return;
    m_analysis = std::make_unique<Analysis>();
    Analysis &a = *m_analysis;
    a.regexp = QRegularExpression(boundedPattern(m_pattern), creationOptions(m_caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive, m_minimal));
    bool certainlyValid = false;
    a.tree = parsePattern(m_pattern, m_caseInsensitive, m_minimal, &certainlyValid);
    m_certainlyValid = certainlyValid;
    a.facts = analysePattern(a.tree.get(), m_caseInsensitive);
    m_matchesIndependentOfSearchStart = a.tree && !a.tree->contains(PatternNode::Kind::SearchStart);
    // Only of an expression sure to be valid: the others learn it when first tried.
    m_failsWhereNoFirst = m_certainlyValid && a.facts.firstKnown && a.tree->beginsWith(PatternNode::Kind::SearchStart);
}

void RegExpr::prepareDispatch() const
{
    analyse();
    const PatternFacts &facts = m_analysis->facts;
    // Only for an expression sure to be valid: the others learn it when first tried.
    if (m_certainlyValid && facts.startKnown)
        setSearchStart(facts.start.ascii, facts.start.nonAscii);
}

RuleShortcut RegExpr::shortcutAt(char16_t u) const
{
    return m_failsWhereNoFirst && !m_analysis->facts.start.ascii[u] ? RuleShortcut::Fails : RuleShortcut::None;
}

void RegExpr::prepare() const
{
    m_prepared = true;
    analyse();
    Analysis &a = *m_analysis;
    const std::unique_ptr<PatternNode> tree = std::move(a.tree);
    QRegularExpression &regexp = a.regexp;
    const QRegularExpression::PatternOptions options = regexp.patternOptions();
    // Compiling an expression only to learn that it is valid costs more than
    // highlighting a short line; its tree tells for most expressions.
    bool valid = m_certainlyValid || regexp.isValid();
    // Until the target is resolved, the groups do not capture; the first
    // match that switches decides (decideCaptures).
    const CaptureNeed need = context().captureNeed();
    m_undecided = need == CaptureNeed::Undecided;
    // Back-references need their groups to capture.
    if (need == CaptureNeed::Yes || !valid) {
        regexp.setPatternOptions(options & ~QRegularExpression::DontCaptureOption);
        valid = valid || regexp.isValid();
    }
    if (!valid) {
        a.facts = PatternFacts();
        qCDebug(Log) << "Invalid regexp:" << m_pattern;
        return;
    }
    if (a.facts.startKnown)
        setSearchStart(a.facts.start.ascii, a.facts.start.nonAscii);
    // Captures for the target context come only from the full engine. A
    // rule without a target drops them: groups that capture only for the
    // expression's own back-references are matched here as well.
    if (tree && (regexp.patternOptions().testFlag(QRegularExpression::DontCaptureOption) || !hasTarget(*this)))
        m_asciiMatcher = AsciiMatcher::create(std::move(*tree), a.facts.startKnown ? &a.facts.start : nullptr);
    updateNeedleScan();
}

void RegExpr::updateNeedleScan() const
{
    // A matcher with one position to try learns as fast that nothing matches.
    m_scansNeedles = !m_needlesUseless && !m_analysis->facts.needles.empty() && !(m_asciiMatcher && m_asciiMatcher->triesOnePosition());
}

RuleMatch RegExpr::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    RuleMatch match = search(text, offset, captures, cache);
    if (Q_UNLIKELY(m_undecided) && match.offset > offset && decideCaptures())
        match = search(text, offset, captures, cache);
    // What a search finds at a later start is found again from there, \G
    // aside; and not without the captures the target may still ask for.
    if (!m_matchesIndependentOfSearchStart || m_undecided)
        match.skipMatchEnd = 0;
    return match;
}

bool RegExpr::decideCaptures() const
{
    m_undecided = false;
    resolveSwitch();
    if (context().captureNeed() != CaptureNeed::Yes)
        return false;
    // As if prepared with the target known: the full engine, capturing.
    QRegularExpression &regexp = m_analysis->regexp;
    regexp.setPatternOptions(regexp.patternOptions() & ~QRegularExpression::DontCaptureOption);
    // The copies with higher work limits were made without captures.
    for (std::unique_ptr<QRegularExpression> &longer : m_analysis->longer)
        longer.reset();
    m_asciiMatcher.reset();
    updateNeedleScan();
    return true;
}

RuleMatch RegExpr::search(QStringView text, int offset, const QStringList &, CompiledPatternCache &) const
{
    if (!m_prepared)
        prepare();
    // Most expressions find nothing on most lines; a scan for what every match
    // must contain is far cheaper than running the matcher to learn that.
    if (m_scansNeedles && !scanNeedles(text, offset))
        return RuleMatch(offset, -1);
    if (m_asciiMatcher) {
        ++m_asciiSearches;
        int start = 0;
        int end = 0;
        switch (m_asciiMatcher->search(text, offset, start, end)) {
        case AsciiMatcher::Outcome::NoMatch:
            return RuleMatch(offset, -1);
        case AsciiMatcher::Outcome::Match:
            return start == offset ? RuleMatch(end) : RuleMatch(offset, start, end);
        case AsciiMatcher::Outcome::Undecided:
            noteUndecided(start == offset);
            // Without \G a search from a later start finds the same later matches.
            return searchEngine(text, offset, start);
        }
    }
    return searchEngine(text, offset, offset);
}

bool RegExpr::scanNeedles(QStringView text, int offset) const
{
    // Where the needles are on almost every line the matcher runs anyway and
    // the scan is pure overhead: the first Sample scans decide whether it stays.
    constexpr int Sample = 256;
    constexpr int FewRejections = Sample / 16;
    if (!needlesPresent(m_analysis->facts, text, offset)) {
        if (m_needleRejections < FewRejections)
            ++m_needleRejections;
        return false;
    }
    if (m_needleRejections < FewRejections && m_needleScans < Sample && ++m_needleScans == Sample) {
        m_needlesUseless = true;
        m_scansNeedles = false;
    }
    return true;
}

bool RegExpr::onlyMatchesAtOffset() const
{
    // A rule placed at a column or before the first non-space is tried at few
    // offsets, and counts only where it is tried: a search of the rest of the
    // line for it, position by position, is work thrown away, and with an
    // expression that reads ahead from each position it grows with the
    // square of the line.
    return m_column >= 0 || m_firstNonSpace;
}

const QRegularExpression &RegExpr::expressionFor(qsizetype searchedLength) const
{
    Analysis &a = *m_analysis;
    const int tier = limitTier(searchedLength);
    if (tier == 0)
        return a.regexp;
    std::unique_ptr<QRegularExpression> &longer = a.longer[tier - 1];
    if (!longer)
        longer = std::make_unique<QRegularExpression>(boundedPattern(m_pattern, tier), a.regexp.patternOptions());
    return *longer;
}

RuleMatch RegExpr::searchEngine(QStringView text, int offset, int from) const
{
    bool exceeded = false;
    const bool anchored = onlyMatchesAtOffset();
    // The matcher found nothing before from: nor can an attempt at the offset.
    if (anchored && from > offset)
        return RuleMatch(offset, from);
    RuleMatch match = searchPattern(expressionFor(text.size() - from), text, offset, from, exceeded, anchored);
    if (exceeded && !m_limitReported) {
        m_limitReported = true;
        warnExceededLimit(m_pattern);
    }
    return match;
}

void RegExpr::noteUndecided(bool atOffset) const
{
    // An expression whose searches often outgrow the matcher's budget pays
    // for the matcher on top of the engine, less so when the matcher got past
    // some starts first. Over each stretch of at least Sample searches, more
    // than a quarter of Sample such searches at the offset itself, or more
    // than half of Sample after some progress, leave it to the engine from
    // then on; a search at the offset counts twice.
    constexpr int Sample = 256;
    Analysis &a = *m_analysis;
    a.asciiUndecided += atOffset ? 2 : 1;
    if (a.asciiUndecided * 2 > Sample && m_asciiSearches >= Sample) {
        m_asciiMatcher.reset();
        updateNeedleScan();
    } else if (m_asciiSearches >= Sample) {
        m_asciiSearches = a.asciiUndecided = 0;
    }
}

DynamicRegExpr::DynamicRegExpr(const QString &pattern, Qt::CaseSensitivity caseSensitivity, bool minimal)
    : m_options(creationOptions(caseSensitivity, minimal))
    , m_pattern(pattern)
{
    m_reportsSkipOffset = true;
    m_dynamic = true;
}

void DynamicRegExpr::prepare() const
{
    m_prepared = true;
    // Checked with the placeholders still in place; the options serve every substitution.
    QRegularExpression regexp(boundedPattern(m_pattern), m_options);
    const CaptureNeed need = context().captureNeed();
    m_undecided = need == CaptureNeed::Undecided;
    if (need == CaptureNeed::Yes || !regexp.isValid()) {
        m_options &= ~QRegularExpression::DontCaptureOption;
        regexp.setPatternOptions(m_options);
    }
    if (!regexp.isValid())
        qCDebug(Log) << "Invalid regexp:" << m_pattern;
}

DynamicRegExpr::~DynamicRegExpr() = default;

void DynamicRegExpr::substitute(const QStringList &captures) const
{
    m_substituted = true;
    m_lastCaptures = captures;
    m_lastPattern = substituteCaptures(m_pattern, captures, true);
    m_lastMatcher.reset();
    const bool caseInsensitive = m_options.testFlag(QRegularExpression::CaseInsensitiveOption);
    bool certainlyValid = false;
    std::unique_ptr<PatternNode> tree =
        parsePattern(m_lastPattern, caseInsensitive, m_options.testFlag(QRegularExpression::InvertedGreedinessOption), &certainlyValid);
    // As for RegExpr: captures for the target context come only from the full engine.
    if (!tree || !certainlyValid || !(m_options.testFlag(QRegularExpression::DontCaptureOption) || !hasTarget(*this)))
        return;
    const PatternFacts facts = analysePattern(tree.get(), caseInsensitive);
    m_lastMatcher = AsciiMatcher::create(std::move(*tree), facts.startKnown ? &facts.start : nullptr);
}

RuleMatch DynamicRegExpr::matchAt(QStringView text, int offset, const QStringList &captures, CompiledPatternCache &cache) const
{
    if (!m_prepared)
        prepare();
    if (!m_substituted || captures != m_lastCaptures)
        substitute(captures);
    // Looked up even when the matcher decides, so that the cache sees every use.
    const QRegularExpression &regexp = cache.compilePattern(m_lastPattern, m_options);
    RuleMatch match(offset, -1);
    int start = 0;
    int end = 0;
    switch (m_lastMatcher ? m_lastMatcher->search(text, offset, start, end) : AsciiMatcher::Outcome::Undecided) {
    case AsciiMatcher::Outcome::NoMatch:
        break;
    case AsciiMatcher::Outcome::Match:
        match = start == offset ? RuleMatch(end) : RuleMatch(offset, start, end);
        break;
    case AsciiMatcher::Outcome::Undecided: {
        bool exceeded = false;
        const int from = m_lastMatcher ? start : offset;
        const int tier = limitTier(text.size() - from);
        match = searchPattern(tier == 0 ? regexp : cache.compilePattern(m_lastPattern, m_options, tier), text, offset, from, exceeded, false);
        if (exceeded && !m_limitReported) {
            m_limitReported = true;
            warnExceededLimit(m_pattern);
        }
        break;
    }
    }
    match.skipMatchEnd = 0;
    if (Q_UNLIKELY(m_undecided) && match.offset > offset) {
        m_undecided = false;
        resolveSwitch();
        if (context().captureNeed() == CaptureNeed::Yes) {
            // As if prepared with the target known.
            m_options &= ~QRegularExpression::DontCaptureOption;
            m_substituted = false;
            return matchAt(text, offset, captures, cache);
        }
    }
    return match;
}
}
