// The public face of the line loop: a highlighter holds a definition and a
// theme, hands each line to runLine() from the state of the one before, and
// makes the state it returns canonical, so that equal states share one
// object and an editor can tell by comparing them where to stop.
#include "abstracthighlighter.h"
#include "abstracthighlighter_p.h"
#include "definitiondata_p.h"
#include "definitionregistry_p.h"
#include "lineloop_p.h"
#include "logging_p.h"

#include "simd_p.h"

#include <cstring>

namespace Velloram
{
namespace
{
// Beyond this the set of canonical states starts over, so it cannot grow without end.
constexpr qsizetype MaxCanonicalStates = 65536;
// States of deep stacks are large: the stack entries the set holds are bounded too.
constexpr qsizetype MaxCanonicalStackEntries = qsizetype(1) << 20;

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
    if constexpr (Simd::Blocks) {
        // Eight at a time where the machine has the registers for it.
        Simd::Hits8 found = Simd::noHits();
        for (; i + 8 <= size; i += 8)
            found = found | Simd::inRange(Simd::load8(units + i), 0xD800, 0xDFFF);
        if (Simd::mask(found).any())
            return text.isValidUtf16();
    }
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
    if (data->registry && data->isLoaded())
        return;
    lookUpAndLoadDefinition();
}

void AbstractHighlighterPrivate::lookUpAndLoadDefinition()
{
    DefinitionData *data = DefinitionData::get(m_definition);
    if (!m_definition.isValid() && data->registry && !data->name.isEmpty()) {
        qCDebug(Log) << "Definition became invalid, trying re-lookup.";
        m_definition = data->registry->definitionForName(data->name);
        data = DefinitionData::get(m_definition);
    }
    if (!data->registry && !data->fileName.isEmpty())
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
            initial->prepare();
        data->push(initial, QStringList());
        data->definitionId = defData->id;
    }
    WorkingState ws(std::move(incoming));

    // The stack is ready; the callbacks go to this highlighter.
    struct Sink final : LineSink {
        AbstractHighlighter *highlighter;
        explicit Sink(AbstractHighlighter *h)
            : highlighter(h)
        {
        }
        void applyFormat(int offset, int length, const Format &format) override { highlighter->applyFormat(offset, length, format); }
        void applyFolding(int offset, int length, FoldingRegion region) override { highlighter->applyFolding(offset, length, region); }
    } sink(this);
    runLine(text, ws, defData->registry->patternCache(), d->m_lineScratch, sink);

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
