// The line loop: runLine() runs a definition's contexts over one line.
//
// The state of the previous line is a stack of contexts (each with what its
// dynamic rules captured). The loop starts from a copy of it and walks the
// line offset by offset. At each offset the top context names the rules that
// can match the character there (its dispatch buckets, built once per
// context), and they are tried in definition order; the first that matches
// decides the pass. A match reports its folding markers, applies its context
// switch (pushes, pops, captures) and moves the offset past what it
// consumed; a look-ahead match only switches. With no match the context's
// fall-through switch applies, or the character takes the context's own
// format. Adjacent characters of one format are reported as one run. At the
// line end the line-end switches run, and the stack is the next line's state.
//
// A context is resolved when it is first entered and a switch into another
// definition when it is first taken; after that, per position, the loop only
// looks up tables. Rules that failed at an offset and cannot match before
// some later one are remembered in the skip table for the rest of the line,
// and bounds on passes at one offset and on switches stop definitions that
// would never make progress.
#include "lineloop_p.h"

#include "characterrules_p.h"
#include "context_p.h"
#include "format_p.h"
#include "keywordlistrule_p.h"
#include "logging_p.h"
#include "rule_p.h"

#include <optional>

namespace Velloram
{
namespace
{
// Bounds against definitions whose switches never make progress.
constexpr int MaxPassesAtOffset = 1024;
constexpr int MaxLineSwitches = 1025;

inline bool isValidFormat(const Format &format)
{
    return !FormatPrivate::get(format)->name.isEmpty();
}

// Formats with equal ids are the same style; the address test spares the id load.
inline bool continuesRun(const Format &a, const Format &b)
{
    const FormatPrivate *pa = FormatPrivate::get(a);
    const FormatPrivate *pb = FormatPrivate::get(b);
    return pa == pb || pa->id == pb->id;
}

int firstNonSpaceIndex(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSpace())
            return int(i);
    }
    return int(text.size());
}

// Whether a rule's column and firstNonSpace settings let it be tried at offset;
// the first non-space index is computed on first need.
inline bool triedAt(const Rule &rule, QStringView text, int offset, int &firstNonSpace)
{
    if (rule.column() >= 0 && rule.column() != offset)
        return false;
    if (rule.firstNonSpace()) {
        if (firstNonSpace < 0)
            firstNonSpace = firstNonSpaceIndex(text);
        if (offset > firstNonSpace)
            return false;
    }
    return true;
}

// The rules of context to try at offset: those that can match the unit there,
// less the ones that ask for a column or the first non-space once the
// offset is past all of them. quick becomes the quick pass of the late
// rules chosen, if they have one (the quick buckets' own are the loop's to look up).
inline const std::vector<Context::Candidate> &placedRulesAt(const Context &context, QStringView text, int offset, int &firstNonSpace,
                                                            const Context::QuickPass *&quick)
{
    const char16_t unit = text[offset].unicode();
    const std::vector<Context::Candidate> &all = context.rulesFor(QChar(unit));
    if (offset < context.lateFrom() || context.isUnplaced(context.bucketFor(unit)))
        return all;
    if (context.hasFirstNonSpaceRules()) {
        // A non-space just before the offset (never 0 here) shows it is past
        // the first one; the line is not scanned for that here, most lines never need it.
        if (firstNonSpace < 0 ? text[offset - 1].isSpace() : offset <= firstNonSpace)
            return all;
    }
    const Context::QuickPass &late = context.lateQuickPassAt(unit);
    if (late.shortcut != RuleShortcut::None)
        quick = &late;
    return context.lateRulesFor(unit);
}

// Where the match of a rule with a shortcut ends; the dispatch made sure it matches.
inline int shortcutEnd(RuleShortcut shortcut, QStringView text, int offset)
{
    if (shortcut == RuleShortcut::OneUnit)
        return offset + 1;
    if (shortcut == RuleShortcut::Identifier)
        return DetectIdentifier::identifierEnd(text, offset + 1);
    const qsizetype n = text.size();
    qsizetype p = offset + 1;
    while (p < n && text[p].isSpace())
        ++p;
    return int(p);
}

// Tries the members of the keyword group that candidate leads in turn, on one
// lookup of the word at offset, which ends at word.end: the number of those
// that fail before the first that holds the word, all of them if none does.
// Kept out of the loop, which has registers enough to fill without it.
Q_NEVER_INLINE int tryKeywordGroup(const Context &context, const Context::Candidate *candidate, QStringView text, int offset,
                                   WordAtOffset &word, KeywordSkips &keywordSkips, SkipTable &table)
{
    const Context::KeywordGroup &group = context.keywordGroup(candidate->keywordGroup);
    const quint64 held = group.bits
        & static_cast<const KeywordListRule *>(candidate->rule)->rulesInIndex(text, offset, word, context.keywordIndex(), candidate->wordClass);
    const int members = int(group.rules.size());
    int failures = held ? 0 : members;
    while (failures < members && !((held >> candidate[failures].keywordBit) & 1))
        ++failures;
    if (failures > 0 && word.end > offset)
        keywordSkips.failed(group.rules.data(), failures, word.end, table);
    return failures;
}

// True when the line loop would pass over every rule of the context at offset
// without calling it and without touching any state; dynamic rules clear the
// skip table, so they always count as tried.
bool passesOver(const Context &context, QStringView text, int offset, int &firstNonSpace)
{
    const QChar c = text[offset];
    const Context::QuickPass *quick = nullptr;
    for (const Context::Candidate &candidate : placedRulesAt(context, text, offset, firstNonSpace, quick)) {
        const Rule *rule = candidate.rule;
        if (candidate.placed && !triedAt(*rule, text, offset, firstNonSpace))
            continue;
        if (rule->reportsSkipOffset() && !rule->isDynamic() && rule->searchesPast(c))
            continue;
        return false;
    }
    return true;
}

// Skip offsets of a dynamic rule hold only for the captures they were found
// with. Each rule keeps up to eight sets of captures with an entry of its
// own, so that a line through nested blocks of differing captures does not
// search the rule again at every change: the entry is filed under the rule's
// address plus the number of the set, which lies inside the rule and is no
// other rule's.
class DynamicSkipKeys
{
public:
    const Rule *keyFor(const Rule *rule, const QStringList &current, SkipTable &table, KeywordSkips &keywordSkips)
    {
        int sets = 0;
        for (const Entry &entry : std::as_const(m_entries)) {
            if (entry.rule != rule)
                continue;
            if (entry.captures == current)
                return key(rule, sets);
            ++sets;
        }
        if (sets < 8 && m_entries.size() < 64) {
            m_entries.append({rule, current});
            return key(rule, sets);
        }
        // Captures that keep changing: the table starts over.
        m_entries.clear();
        table.clear();
        keywordSkips.clear();
        m_entries.append({rule, current});
        return key(rule, 0);
    }

private:
    static const Rule *key(const Rule *rule, int set) { return reinterpret_cast<const Rule *>(reinterpret_cast<const char *>(rule) + set); }

    struct Entry {
        const Rule *rule;
        QStringList captures;
    };
    QVarLengthArray<Entry, 8> m_entries;
};

// Takes switch (a line-end or empty-line one) until the context on top stays,
// or, with stopWhereAsked, until a context asks to stop there.
void switchUntilStay(WorkingState &ws, const ContextChange &(Context::*change)() const, bool stopWhereAsked, const char *what)
{
    int switches = 0;
    while (!(ws.topContext()->*change)().isStay()) {
        if (!ws.applySwitch((ws.topContext()->*change)(), QStringList()))
            break;
        if (stopWhereAsked && ws.topContext()->stopEmptyLineContextSwitchLoop())
            break;
        if (++switches == MaxLineSwitches) {
            qCDebug(Log).noquote() << "Endless switch context transitions for" << what << "context, aborting highlighting of line.";
            break;
        }
    }
}

// One line's run of the loop.
class LineRun
{
public:
    LineRun(QStringView text, WorkingState &ws, CompiledPatternCache &cache, SkipTable &skipTable, LineSink &sink)
        : m_text(text)
        , m_length(int(text.size()))
        , m_ws(ws)
        , m_cache(cache)
        , m_skipTable(skipTable)
        , m_sink(sink)
        , m_runFormat(&ws.topContext()->attributeFormat())
    {
        m_skipTable.clear();
    }

    Q_ALWAYS_INLINE void run()
    {
        int lastOffset = 0;
        int passCount = 0;
        while (m_offset < m_length) {
            if (m_offset == lastOffset) {
                if (passCount == MaxPassesAtOffset) {
                    qCDebug(Log) << "Endless state transitions, aborting highlighting of line.";
                    break;
                }
                ++passCount;
            } else {
                passCount = 0;
                lastOffset = m_offset;
            }
            Step step{m_offset, m_runFormat};
            if (takePass(step))
                moveOn(step);
        }
        closeLine();
    }

private:
    enum class Pass { NoMatch, LookAhead, Consumed, Refused };
    // Where a pass leaves the offset, and the format of what it passed.
    struct Step {
        int offset;
        const Format *format;
    };

    // One pass at the offset: false when it only switched contexts, so that
    // the next pass starts at the same offset.
    Q_ALWAYS_INLINE bool takePass(Step &step)
    {
        const Context *context = m_ws.topContext();
        // Valid until the switch of a match, after which the pass ends.
        const QStringList &captures = m_ws.topCaptures();

        // Only the rules that can match the character at the offset are tried.
        const int bucket = context->bucketFor(m_text[m_offset].unicode());
        const Context::QuickPass *quick = context->isQuick(bucket) ? &context->quickPass(bucket) : nullptr;
        const std::vector<Context::Candidate> &candidates = context->isUnplaced(bucket)
            ? context->bucket(bucket)
            : placedRulesAt(*context, m_text, m_offset, m_firstNonSpace, quick);
        if (quick) {
            // The first rule always matches and changes nothing but the offset.
            step = {shortcutEnd(quick->shortcut, m_text, m_offset), quick->format ? quick->format : &context->attributeFormat()};
            return true;
        }

        Pass pass = matchFirstRule(*context, captures, candidates, step);
        if (pass == Pass::LookAhead)
            return false;
        if (pass == Pass::NoMatch) {
            pass = fallThrough(*context, captures);
            if (pass == Pass::LookAhead)
                return false;
        }
        if (pass == Pass::Refused) {
            // The character goes to the context now on top, as though it had no rules.
            step = {m_offset + 1, &m_ws.topContext()->attributeFormat()};
        } else if (pass == Pass::NoMatch) {
            step = {passNothingTried(*context), &context->attributeFormat()};
        }
        return true;
    }

    // Tries the candidates in order and applies the first that matches.
    Q_ALWAYS_INLINE Pass matchFirstRule(const Context &context, const QStringList &captures, const std::vector<Context::Candidate> &candidates,
                                        Step &step)
    {
        const int offset = m_offset;
        const Context::Candidate *const candidatesEnd = candidates.data() + candidates.size();
        for (const Context::Candidate *candidate = candidates.data(); candidate != candidatesEnd; ++candidate) {
            const Rule *rule = candidate->rule;
            if (candidate->placed && !triedAt(*rule, m_text, offset, m_firstNonSpace))
                continue;

            int matchEnd;
            if (candidate->shortcut == RuleShortcut::Fails) {
                // What its failed search would leave: no further tries on this line.
                SkipTable::Entry &stored = m_skipTable.entryFor(rule);
                if (stored.offset >= 0 && stored.offset <= offset)
                    stored = SkipTable::Entry{-1, 0};
                continue;
            }
            if (candidate->shortcut != RuleShortcut::None) {
                matchEnd = shortcutEnd(candidate->shortcut, m_text, offset);
            } else if (candidate->keywordGroup >= 0 && !m_keywordSkips.skipsAny(offset, m_skipTable)) {
                const int members = int(context.keywordGroup(candidate->keywordGroup).rules.size());
                const int failures = tryKeywordGroup(context, candidate, m_text, offset, m_word, m_keywordSkips, m_skipTable);
                if (failures == members) {
                    candidate += members - 1;
                    continue;
                }
                candidate += failures;
                rule = candidate->rule;
                matchEnd = m_word.end;
            } else if (candidate->isKeyword) {
                // Neither dynamic nor searching past anything.
                if (m_keywordSkips.skips(rule, offset, m_skipTable))
                    continue;
                const auto *keywordRule = static_cast<const KeywordListRule *>(rule);
                const KeywordListRule::WordMatch word = candidate->keywordBit >= 0
                    ? keywordRule->matchInIndex(m_text, offset, m_word, context.keywordIndex(), candidate->keywordBit, candidate->wordClass)
                    : keywordRule->matchWord(m_text, offset);
                if (!word.listed) {
                    if (word.end > offset)
                        m_keywordSkips.failed(&candidate->rule, 1, word.end, m_skipTable);
                    continue;
                }
                matchEnd = word.end;
            } else {
                SkipTable::Entry *stored = nullptr;
                int skipOffset = 0;
                if (rule->reportsSkipOffset()) {
                    // Its match could only start later, where it is tried anyway
                    // (known only of expressions, never of dynamic ones).
                    if (rule->searchesPast(m_text[offset]))
                        continue;
                    stored = &m_skipTable.entryFor(rule->isDynamic() ? m_dynamicSkipKeys.keyFor(rule, captures, m_skipTable, m_keywordSkips) : rule);
                    skipOffset = stored->offset;
                    if (skipOffset < 0 || skipOffset > offset)
                        continue;
                }

                // A search from before the offset may already have found the match here.
                RuleMatch match = stored && skipOffset == offset && stored->matchEnd > 0 ? RuleMatch(stored->matchEnd)
                                                                                         : rule->matchAt(m_text, offset, captures, m_cache);

                if (stored && (match.skipOffset < 0 || match.skipOffset > skipOffset))
                    *stored = SkipTable::Entry{match.skipOffset, match.skipMatchEnd};
                if (match.offset <= offset)
                    continue;
                matchEnd = match.offset;
                m_matchCaptures = std::move(match.captures);
            }

            const Pass pass = applyMatch(*rule, candidate->plain, matchEnd);
            if (pass == Pass::NoMatch)
                continue;
            if (pass == Pass::Consumed)
                step = {matchEnd, isValidFormat(rule->attributeFormat()) ? &rule->attributeFormat() : &m_ws.topContext()->attributeFormat()};
            return pass;
        }
        return Pass::NoMatch;
    }

    // Reports the match's folding markers and takes its switch: NoMatch when
    // the rule is to be passed over after all (a look-ahead rule whose target
    // is missing), LookAhead or Refused for a look-ahead, Consumed otherwise.
    Q_ALWAYS_INLINE Pass applyMatch(const Rule &rule, bool plain, int matchEnd)
    {
        if (plain) {
            // Most plain rules stay: the switch would only drop the captures.
            if (!rule.context().isStay())
                applyMatchSwitch(rule);
            else if (!m_matchCaptures.isEmpty())
                m_matchCaptures = QStringList();
            return Pass::Consumed;
        }
        // Resolved before the folding calls: a look-ahead rule whose
        // target is missing is passed over as if it were not there.
        if (Q_UNLIKELY(rule.context().isLazy()) && !rule.resolveSwitch()) {
            m_matchCaptures = QStringList();
            return Pass::NoMatch;
        }
        const int matchLength = rule.isLookAhead() ? 0 : matchEnd - m_offset;
        const FoldingRegion endRegion = rule.endRegion();
        const FoldingRegion beginRegion = rule.beginRegion();
        if (endRegion.isValid())
            m_sink.applyFolding(m_offset, beginRegion.isValid() ? 0 : matchLength, endRegion);
        if (beginRegion.isValid())
            m_sink.applyFolding(m_offset, matchLength, beginRegion);

        const int refusedBefore = m_ws.refusedPushes();
        applyMatchSwitch(rule);

        if (rule.isLookAhead()) {
            // A look-ahead that could not push would find itself again
            // at this offset until the pass bound: the offset ends here.
            return m_ws.refusedPushes() != refusedBefore ? Pass::Refused : Pass::LookAhead;
        }
        if (matchEnd == m_length && rule.isLineContinue())
            m_lineContinue = true;
        return Pass::Consumed;
    }

    Q_ALWAYS_INLINE void applyMatchSwitch(const Rule &rule)
    {
        m_ws.applySwitch(rule.context(), std::move(m_matchCaptures));
        // A switch that pushes nothing leaves them.
        if (!m_matchCaptures.isEmpty())
            m_matchCaptures = QStringList();
    }

    // No rule matched: the context's fall-through switch, if it has one.
    // LookAhead when the switch changed the stack, so that the new top tries
    // the same offset; Refused when it left the stack as it was (a refused
    // push, a pop of the bottom entry), which would come back here until the
    // pass bound.
    Pass fallThrough(const Context &context, const QStringList &captures)
    {
        const ContextChange &fallthrough = context.fallthroughContext();
        if (fallthrough.isStay())
            return Pass::NoMatch;
        const qsizetype sizeBefore = m_ws.size();
        const int refusedBefore = m_ws.refusedPushes();
        const QStringList capturesBefore = captures;
        m_ws.applySwitch(fallthrough, QStringList());
        if (m_ws.refusedPushes() == refusedBefore
            && (m_ws.size() != sizeBefore || m_ws.topContext() != &context || m_ws.topCaptures() != capturesBefore))
            return Pass::LookAhead;
        return Pass::Refused;
    }

    // Where a pass that matched nothing ends: the offsets after it where no
    // rule would even be called end their passes just like this one, in the
    // same context and format, so they are taken now.
    int passNothingTried(const Context &context)
    {
        int end = m_offset + 1;
        while (end < m_length && (context.triesNothingAt(m_text[end].unicode()) || passesOver(context, m_text, end, m_firstNonSpace)))
            ++end;
        return end;
    }

    // Adjacent text of one format is reported as one run.
    Q_ALWAYS_INLINE void moveOn(const Step &step)
    {
        if (!continuesRun(*step.format, *m_runFormat)) {
            if (m_offset >= 1)
                m_sink.applyFormat(m_runStart, m_offset - m_runStart, *m_runFormat);
            m_runStart = m_offset;
            m_runFormat = step.format;
        }
        m_offset = step.offset;
    }

    // Reports the last run and takes the line-end switches.
    void closeLine()
    {
        if (m_runStart < m_offset)
            m_sink.applyFormat(m_runStart, m_length - m_runStart, *m_runFormat);
        else
            // Aborted before the first character was placed: the line still shows, in the context reached.
            m_sink.applyFormat(0, m_length, m_ws.topContext()->attributeFormat());
        if (!m_lineContinue)
            switchUntilStay(m_ws, &Context::lineEndContext, false, "line end");
    }

    const QStringView m_text;
    const int m_length;
    WorkingState &m_ws;
    CompiledPatternCache &m_cache;
    SkipTable &m_skipTable;
    LineSink &m_sink;
    int m_offset = 0;
    int m_firstNonSpace = -1;
    int m_runStart = 0;
    const Format *m_runFormat;
    bool m_lineContinue = false;
    KeywordSkips m_keywordSkips;
    DynamicSkipKeys m_dynamicSkipKeys;
    WordAtOffset m_word;
    // What the matching rule captured, empty between passes: most rules are tried and fail.
    QStringList m_matchCaptures;
};
}

void runLine(QStringView text, WorkingState &ws, CompiledPatternCache &cache, LineScratch &scratch, LineSink &sink)
{
    if (text.isEmpty()) {
        switchUntilStay(ws, &Context::lineEmptyContext, true, "line empty");
        sink.applyFormat(0, 0, ws.topContext()->attributeFormat());
        return;
    }
    std::optional<SkipTable> nestedSkipTable;
    const bool nested = scratch.skipTableInUse;
    SkipTable &skipTable = nested ? nestedSkipTable.emplace() : scratch.skipTable;
    scratch.skipTableInUse = true;
    LineRun(text, ws, cache, skipTable, sink).run();
    if (!nested)
        scratch.skipTableInUse = false;
}
}
