// The line loop: highlightLine() runs a definition over one line.
//
// The state of the previous line is a stack of contexts (each with what its
// dynamic rules captured). The loop starts from a copy of it, or from the
// definition's initial context at the document start, and walks the line
// offset by offset. At each offset the top context names the rules that can
// match the character there (its dispatch buckets, built once per context),
// and they are tried in definition order; the first that matches decides the
// pass. A match reports its format, applies its context switch (pushes, pops,
// captures) and its folding markers, and moves the offset past what it
// consumed; a look-ahead match only switches. With no match the context's
// fall-through switch applies, or the character takes the context's own
// format. Adjacent characters of one format are reported as one run. At the
// line end the line-end switches run and the stack becomes the next line's
// state, made canonical so that equal states share one object.
//
// A context is resolved when it is first entered and a switch into another
// definition when it is first taken; after that, per position, the loop only
// looks up tables. Rules that failed at an offset and cannot
// match before some later one are remembered in the skip table for the rest
// of the line, and bounds on passes at one offset and on switches stop
// definitions that would never make progress.
#include "abstracthighlighter.h"
#include "abstracthighlighter_p.h"
#include "characterrules_p.h"
#include "context_p.h"
#include "contextresolver_p.h"
#include "definitiondata_p.h"
#include "format_p.h"
#include "keywordlistrule_p.h"
#include "logging_p.h"
#include "repository.h"
#include "repository_p.h"
#include "rule_p.h"
#include "statedata_p.h"

#include <algorithm>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Velloram
{
namespace
{
// Bounds against definitions whose switches never make progress.
constexpr int MaxPassesAtOffset = 1024;
constexpr int MaxLineSwitches = 1025;
// Beyond this the set of canonical states starts over, so it cannot grow without end.
constexpr qsizetype MaxCanonicalStates = 65536;
// States of deep stacks are large: the stack entries the set holds are bounded too.
constexpr qsizetype MaxCanonicalStackEntries = qsizetype(1) << 20;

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

// The regular-expression rules promise the matcher valid UTF-16, on which it
// relies for memory safety: lone surrogates become replacement characters,
// which keeps every offset.
QString withoutLoneSurrogates(QStringView text)
{
    QString repaired = text.toString();
    QChar *c = repaired.data();
    const qsizetype size = repaired.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate())
            ++i;
        else if (c[i].isSurrogate())
            c[i] = QChar::ReplacementCharacter;
    }
    return repaired;
}

// Only text with surrogates can be invalid, and most lines have none: they
// are found four units at a time before the full check is paid for.
bool isValidUtf16(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    // Eight at a time where the machine has the registers for it.
    const __m128i mask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogates = _mm_set1_epi16(short(0xD800));
    __m128i eightFound = _mm_setzero_si128();
    for (; i + 8 <= size; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        eightFound = _mm_or_si128(eightFound, _mm_cmpeq_epi16(_mm_and_si128(eight, mask), surrogates));
    }
    if (_mm_movemask_epi8(eightFound))
        return text.isValidUtf16();
#endif
    quint64 found = 0;
    constexpr quint64 Lanes = 0x0001000100010001ULL;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        std::memcpy(&four, units + i, sizeof four);
        // A lane is zero exactly where the unit lies in D800..DFFF.
        const quint64 lanes = (four & (0xF800 * Lanes)) ^ (0xD800 * Lanes);
        found |= (lanes - Lanes) & ~lanes & (0x8000 * Lanes);
    }
    for (; i < size; ++i)
        found |= (units[i] & 0xF800) == 0xD800;
    return !found || text.isValidUtf16();
}

int firstNonSpaceIndex(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isSpace())
            return int(i);
    }
    return int(text.size());
}
}

namespace
{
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
}

AbstractHighlighterPrivate::Transition *AbstractHighlighterPrivate::transitionSlot(const WorkingState &ws)
{
    const StateData::Stack &pushed = ws.pushed();
    if (pushed.size() > qsizetype(std::tuple_size_v<decltype(Transition::pushed)>))
        return nullptr;
    quint64 hash = quint64(quintptr(StateData::get(ws.incoming()))) ^ quint64(ws.kept()) << 56;
    for (const StackEntry &entry : pushed) {
        if (!entry.captures.isEmpty())
            return nullptr;
        hash = (hash ^ quint64(quintptr(entry.context))) * 0x9e3779b97f4a7c15ULL;
    }
    hash *= 0x9e3779b97f4a7c15ULL;
    return &m_transitions[hash >> (64 - TransitionBits)];
}

bool AbstractHighlighterPrivate::isTransition(const Transition &slot, const WorkingState &ws)
{
    const StateData::Stack &pushed = ws.pushed();
    if (StateData::get(slot.from) != StateData::get(ws.incoming()) || slot.kept != ws.kept() || slot.pushedCount != pushed.size())
        return false;
    for (qsizetype i = 0; i < pushed.size(); ++i) {
        if (slot.pushed[size_t(i)] != pushed[i].context)
            return false;
    }
    // A state the definition stopped keeping is looked up again.
    return StateData::get(slot.to)->canonical;
}

namespace
{
// The state the definition keeps for the value of next, next itself if none yet.
State canonicalState(DefinitionData &defData, State next)
{
    StateData *nextData = StateData::get(next);
    if (nextData->canonical)
        return next;
    QSet<State> &canonicalStates = defData.canonicalStates;
    const auto it = canonicalStates.constFind(next);
    if (it != canonicalStates.cend())
        return *it;
    nextData->canonical = true;
    canonicalStates.insert(next);
    defData.canonicalStackEntries += nextData->size();
    return next;
}
}

inline void AbstractHighlighterPrivate::prepareDefinition()
{
    // The case of every line but the first: nothing in the call would do anything.
    const DefinitionData *data = DefinitionData::get(m_definition);
    if (data->ownerRepository && data->isLoaded())
        return;
    lookUpAndLoadDefinition();
}

void AbstractHighlighterPrivate::lookUpAndLoadDefinition()
{
    DefinitionData *data = DefinitionData::get(m_definition);
    if (!m_definition.isValid() && data->ownerRepository && !data->name.isEmpty()) {
        qCDebug(Log) << "Definition became invalid, trying re-lookup.";
        m_definition = data->ownerRepository->definitionForName(data->name);
        data = DefinitionData::get(m_definition);
    }
    if (!data->ownerRepository && !data->fileName.isEmpty())
        qCCritical(Log) << "Repository got deleted while a highlighter is still active!";
    if (m_definition.isValid())
        data->load();
}

AbstractHighlighter::AbstractHighlighter()
    : d_ptr(new AbstractHighlighterPrivate)
{
}

AbstractHighlighter::AbstractHighlighter(AbstractHighlighterPrivate *dd)
    : d_ptr(dd)
{
}

AbstractHighlighter::~AbstractHighlighter()
{
    delete d_ptr;
}

Definition AbstractHighlighter::definition() const
{
    return d_ptr->m_definition;
}

void AbstractHighlighter::setDefinition(const Definition &definition)
{
    Q_D(AbstractHighlighter);
    d->m_definition = definition;
}

Theme AbstractHighlighter::theme() const
{
    return d_ptr->m_theme;
}

void AbstractHighlighter::setTheme(const Theme &theme)
{
    Q_D(AbstractHighlighter);
    d->m_theme = theme;
}

void AbstractHighlighter::applyFolding(int offset, int length, FoldingRegion region)
{
    Q_UNUSED(offset);
    Q_UNUSED(length);
    Q_UNUSED(region);
}

State AbstractHighlighter::highlightLine(QStringView text, const State &state)
{
    Q_D(AbstractHighlighter);
    d->prepareDefinition();
    // Held for the whole call: the callbacks below may replace the stored definition.
    const Definition definition = d->m_definition;
    DefinitionData *defData = DefinitionData::get(definition);
    const int length = int(text.size());
    QString repaired;
    if (!isValidUtf16(text)) {
        repaired = withoutLoneSurrogates(text);
        text = repaired;
    }

    if (!definition.isValid() || !defData->isLoaded()) {
        applyFormat(0, length, Format());
        return State();
    }

    if (defData->canonicalStates.size() > MaxCanonicalStates || defData->canonicalStackEntries > MaxCanonicalStackEntries)
        defData->clearCanonicalStates();

    State incoming = state;
    const StateData *incomingData = StateData::get(state);
    if (incomingData && incomingData->definitionId != defData->id) {
        qCDebug(Log) << "Got invalid state, resetting.";
        incomingData = nullptr;
    }
    if (!incomingData) {
        StateData *data = StateData::reset(incoming);
        Context *initial = defData->initialContext();
        if (Q_UNLIKELY(!initial->isReady()))
            ContextResolver::prepareContext(*initial);
        data->push(initial, QStringList());
        data->definitionId = defData->id;
    }
    WorkingState ws(std::move(incoming));

    if (length == 0) {
        int switches = 0;
        while (!ws.topContext()->lineEmptyContext().isStay()) {
            if (!ws.applySwitch(ws.topContext()->lineEmptyContext(), QStringList()))
                break;
            if (ws.topContext()->stopEmptyLineContextSwitchLoop())
                break;
            if (++switches == MaxLineSwitches) {
                qCDebug(Log) << "Endless switch context transitions for line empty context, aborting highlighting of line.";
                break;
            }
        }
        applyFormat(0, 0, ws.topContext()->attributeFormat());
    } else {
        CompiledPatternCache &cache = RepositoryPrivate::get(defData->ownerRepository)->m_patternCache;
        int offset = 0;
        int lastOffset = 0;
        int passCount = 0;
        int runStart = 0;
        const Format *runFormat = &ws.topContext()->attributeFormat();
        bool lineContinue = false;
        int firstNonSpace = -1;
        // A highlighter called again from one of its own callbacks gets a table of its own.
        std::optional<SkipTable> nestedSkipTable;
        const bool nested = d->m_skipTableInUse;
        SkipTable &ruleSkipTable = nested ? nestedSkipTable.emplace() : d->m_skipTable;
        d->m_skipTableInUse = true;
        ruleSkipTable.clear();
        KeywordSkips keywordSkips;
        // Skip offsets of a dynamic rule hold only for the captures they were
        // found with. Each rule keeps up to eight sets of captures with an
        // entry of its own, so that a line through nested blocks of differing
        // captures does not search the rule again at every change: the entry
        // is filed under the rule's address plus the number of the set, which
        // lies inside the rule and is no other rule's.
        struct DynamicSkip {
            const Rule *rule;
            QStringList captures;
        };
        QVarLengthArray<DynamicSkip, 8> dynamicSkips;
        const auto dynamicSkipKey = [&](const Rule *rule, const QStringList &current) {
            const auto key = [rule](int set) {
                return reinterpret_cast<const Rule *>(reinterpret_cast<const char *>(rule) + set);
            };
            int sets = 0;
            for (const DynamicSkip &skip : std::as_const(dynamicSkips)) {
                if (skip.rule != rule)
                    continue;
                if (skip.captures == current)
                    return key(sets);
                ++sets;
            }
            if (sets < 8 && dynamicSkips.size() < 64) {
                dynamicSkips.append({rule, current});
                return key(sets);
            }
            // Captures that keep changing: the table starts over.
            dynamicSkips.clear();
            ruleSkipTable.clear();
            keywordSkips.clear();
            dynamicSkips.append({rule, current});
            return key(0);
        };
        WordAtOffset wordAtOffset;
        // What the matching rule captured, empty between passes: most rules are tried and fail.
        QStringList matchCaptures;
        const auto applyMatchSwitch = [&](const Rule &rule) {
            ws.applySwitch(rule.context(), std::move(matchCaptures));
            // A switch that pushes nothing leaves them.
            if (!matchCaptures.isEmpty())
                matchCaptures = QStringList();
        };

        while (offset < length) {
            if (offset == lastOffset) {
                if (passCount == MaxPassesAtOffset) {
                    qCDebug(Log) << "Endless state transitions, aborting highlighting of line.";
                    break;
                }
                ++passCount;
            } else {
                passCount = 0;
                lastOffset = offset;
            }

            const Context *context = ws.topContext();
            // Valid until the switch of a match, after which the pass ends.
            const QStringList &captures = ws.topCaptures();
            enum class Pass { NoMatch, LookAhead, Consumed, Refused } pass = Pass::NoMatch;
            int newOffset = offset;
            const Format *newFormat = nullptr;

            // Only the rules that can match the character at the offset are tried.
            const int bucket = context->bucketFor(text[offset].unicode());
            const Context::QuickPass *quick = context->isQuick(bucket) ? &context->quickPass(bucket) : nullptr;
            const std::vector<Context::Candidate> &candidates = context->isUnplaced(bucket)
                ? context->bucket(bucket)
                : placedRulesAt(*context, text, offset, firstNonSpace, quick);
            if (quick) {
                // The first rule always matches and changes nothing but the offset.
                newOffset = shortcutEnd(quick->shortcut, text, offset);
                newFormat = quick->format ? quick->format : &context->attributeFormat();
            } else {
                const Context::Candidate *const candidatesEnd = candidates.data() + candidates.size();
                for (const Context::Candidate *candidate = candidates.data(); candidate != candidatesEnd; ++candidate) {
                    const Rule *rule = candidate->rule;
                    if (candidate->placed && !triedAt(*rule, text, offset, firstNonSpace))
                        continue;

                    int matchEnd;
                    if (candidate->shortcut == RuleShortcut::Fails) {
                        // What its failed search would leave: no further tries on this line.
                        SkipTable::Entry &stored = ruleSkipTable.entryFor(rule);
                        if (stored.offset >= 0 && stored.offset <= offset)
                            stored = SkipTable::Entry{-1, 0};
                        continue;
                    }
                    if (candidate->shortcut != RuleShortcut::None) {
                        matchEnd = shortcutEnd(candidate->shortcut, text, offset);
                    } else if (candidate->keywordGroup >= 0 && !keywordSkips.skipsAny(offset, ruleSkipTable)) {
                        const int members = int(context->keywordGroup(candidate->keywordGroup).rules.size());
                        const int failures = tryKeywordGroup(*context, candidate, text, offset, wordAtOffset, keywordSkips, ruleSkipTable);
                        if (failures == members) {
                            candidate += members - 1;
                            continue;
                        }
                        candidate += failures;
                        rule = candidate->rule;
                        matchEnd = wordAtOffset.end;
                    } else if (candidate->isKeyword) {
                        // Neither dynamic nor searching past anything.
                        if (keywordSkips.skips(rule, offset, ruleSkipTable))
                            continue;
                        const auto *keywordRule = static_cast<const KeywordListRule *>(rule);
                        const KeywordListRule::WordMatch word = candidate->keywordBit >= 0
                            ? keywordRule->matchInIndex(text, offset, wordAtOffset, context->keywordIndex(), candidate->keywordBit, candidate->wordClass)
                            : keywordRule->matchWord(text, offset);
                        if (!word.listed) {
                            if (word.end > offset)
                                keywordSkips.failed(&candidate->rule, 1, word.end, ruleSkipTable);
                            continue;
                        }
                        matchEnd = word.end;
                    } else {
                        SkipTable::Entry *stored = nullptr;
                        int skipOffset = 0;
                        if (rule->reportsSkipOffset()) {
                            // Its match could only start later, where it is tried anyway
                            // (known only of expressions, never of dynamic ones).
                            if (rule->searchesPast(text[offset]))
                                continue;
                            stored = &ruleSkipTable.entryFor(rule->isDynamic() ? dynamicSkipKey(rule, captures) : rule);
                            skipOffset = stored->offset;
                            if (skipOffset < 0 || skipOffset > offset)
                                continue;
                        }

                        // A search from before the offset may already have found the match here.
                        RuleMatch match = stored && skipOffset == offset && stored->matchEnd > 0 ? RuleMatch(stored->matchEnd)
                                                                                                 : rule->matchAt(text, offset, captures, cache);

                        if (stored && (match.skipOffset < 0 || match.skipOffset > skipOffset))
                            *stored = SkipTable::Entry{match.skipOffset, match.skipMatchEnd};
                        if (match.offset <= offset)
                            continue;
                        matchEnd = match.offset;
                        matchCaptures = std::move(match.captures);
                    }

                    if (candidate->plain) {
                        // Most plain rules stay: the switch would only drop the captures.
                        if (!rule->context().isStay())
                            applyMatchSwitch(*rule);
                        else if (!matchCaptures.isEmpty())
                            matchCaptures = QStringList();
                    } else {
                        // Resolved before the folding calls: a look-ahead rule whose
                        // target is missing is passed over as if it were not there.
                        if (Q_UNLIKELY(rule->context().isLazy()) && !ContextResolver::resolveRuleSwitch(*rule)) {
                            matchCaptures = QStringList();
                            continue;
                        }
                        const int matchLength = rule->isLookAhead() ? 0 : matchEnd - offset;
                        const FoldingRegion endRegion = rule->endRegion();
                        const FoldingRegion beginRegion = rule->beginRegion();
                        if (endRegion.isValid())
                            applyFolding(offset, beginRegion.isValid() ? 0 : matchLength, endRegion);
                        if (beginRegion.isValid())
                            applyFolding(offset, matchLength, beginRegion);

                        const int refusedBefore = ws.refusedPushes();
                        applyMatchSwitch(*rule);

                        if (rule->isLookAhead()) {
                            // A look-ahead that could not push would find itself again
                            // at this offset until the pass bound: the offset ends here.
                            pass = ws.refusedPushes() != refusedBefore ? Pass::Refused : Pass::LookAhead;
                            break;
                        }
                        if (matchEnd == length && rule->isLineContinue())
                            lineContinue = true;
                    }

                    newFormat = isValidFormat(rule->attributeFormat()) ? &rule->attributeFormat() : &ws.topContext()->attributeFormat();
                    newOffset = matchEnd;
                    pass = Pass::Consumed;
                    break;
                }

                if (pass == Pass::LookAhead)
                    continue;
                if (pass == Pass::NoMatch) {
                    const ContextChange &fallthrough = context->fallthroughContext();
                    if (!fallthrough.isStay()) {
                        // One that leaves the stack as it was (a refused push, a pop of the
                        // bottom entry) would come back here until the pass bound.
                        const qsizetype sizeBefore = ws.size();
                        const int refusedBefore = ws.refusedPushes();
                        const QStringList capturesBefore = captures;
                        ws.applySwitch(fallthrough, QStringList());
                        if (ws.refusedPushes() == refusedBefore
                            && (ws.size() != sizeBefore || ws.topContext() != context || ws.topCaptures() != capturesBefore))
                            continue;
                        pass = Pass::Refused;
                    }
                }
                if (pass == Pass::Refused) {
                    // The character goes to the context now on top, as though it had no rules.
                    newOffset = offset + 1;
                    newFormat = &ws.topContext()->attributeFormat();
                } else if (pass == Pass::NoMatch) {
                    newOffset = offset + 1;
                    // The offsets after it where no rule would even be called end their
                    // passes just like this one, in the same context and format: take them now.
                    while (newOffset < length
                           && (context->triesNothingAt(text[newOffset].unicode()) || passesOver(*context, text, newOffset, firstNonSpace)))
                        ++newOffset;
                    newFormat = &context->attributeFormat();
                }
            }

            if (!continuesRun(*newFormat, *runFormat)) {
                if (offset >= 1)
                    applyFormat(runStart, offset - runStart, *runFormat);
                runStart = offset;
                runFormat = newFormat;
            }
            offset = newOffset;
        }

        if (!nested)
            d->m_skipTableInUse = false;
        if (runStart < offset)
            applyFormat(runStart, length - runStart, *runFormat);
        else
            // Aborted before the first character was placed: the line still shows, in the context reached.
            applyFormat(0, length, ws.topContext()->attributeFormat());

        if (!lineContinue) {
            int switches = 0;
            while (!ws.topContext()->lineEndContext().isStay()) {
                if (!ws.applySwitch(ws.topContext()->lineEndContext(), QStringList()))
                    break;
                if (++switches == MaxLineSwitches) {
                    qCDebug(Log) << "Endless switch context transitions for line end context, aborting highlighting of line.";
                    break;
                }
            }
        }
    }

    AbstractHighlighterPrivate::Transition *transition = nullptr;
    if (!ws.isUnchanged()) {
        transition = d->transitionSlot(ws);
        if (transition && AbstractHighlighterPrivate::isTransition(*transition, ws))
            return transition->to;
    }
    State next = canonicalState(*defData, ws.result(defData->id));
    if (transition) {
        transition->from = ws.incoming();
        transition->kept = ws.kept();
        transition->pushedCount = int(ws.pushed().size());
        for (qsizetype i = 0; i < ws.pushed().size(); ++i)
            transition->pushed[size_t(i)] = ws.pushed()[i].context;
        transition->to = next;
    }
    return next;
}
}
