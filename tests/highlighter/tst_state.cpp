/*
 * Checks the value types behind a highlighter's state: folding regions, the context stack, and the
 * comparing, hashing and sharing of states. The state tests build their input with makeState,
 * which fills the data of a fresh State with entries that point into m_contexts, and then inspect
 * that data through StateData::get. The stacks hold raw addresses, so contexts are told apart by
 * pointer. The contexts live as long as the test object, so a change to one stays visible to later
 * tests.
 */
#include "context_p.h"
#include "foldingregion.h"
#include "statedata_p.h"

#include <QTest>

using namespace Velloram;

// Lets QTest keep FoldingRegion values in a data column and lets QFETCH take them out again by
// type.
Q_DECLARE_METATYPE(Velloram::FoldingRegion)

class StateTest : public QObject
{
    Q_OBJECT

    // Stack entries point at these; only their addresses and flags matter here.
    Context m_contexts[3];

    // Each pair is an index into m_contexts, so 0 to 2, and the captures of that entry; the first
    // pair ends up at the bottom of the stack. The data belongs to the local state and is filled
    // through the raw pointer before the state is returned. push gets a copy of the captures,
    // which leaves the caller's entries as they were. An empty list gives a state with data but no
    // stack entries, which is not a null state.
    State makeState(quint64 definitionId, const QList<QPair<int, QStringList>> &entries)
    {
        State state;
        StateData *data = StateData::reset(state);
        data->definitionId = definitionId;
        for (const auto &[index, captures] : entries)
            data->push(&m_contexts[index], QStringList(captures));
        return state;
    }

private Q_SLOTS:
    void foldingRegion_data()
    {
        QTest::addColumn<FoldingRegion>("region");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<FoldingRegion>("sibling");

        // A default region has no partner, so its sibling is the invalid default region again.
        QTest::newRow("default") << FoldingRegion() << int(FoldingRegion::None) << 0 << false << FoldingRegion();
        // The sibling swaps begin and end and keeps the id, so Begin 5 and End 5 are each other's
        // partner.
        QTest::newRow("begin") << FoldingRegion(FoldingRegion::Begin, 5) << int(FoldingRegion::Begin) << 5 << true << FoldingRegion(FoldingRegion::End, 5);
        QTest::newRow("end") << FoldingRegion(FoldingRegion::End, 5) << int(FoldingRegion::End) << 5 << true << FoldingRegion(FoldingRegion::Begin, 5);
        // 65535 fills 16 bits; an id narrowed to a signed 16-bit value on the way would come back
        // as -1.
        QTest::newRow("largest id") << FoldingRegion(FoldingRegion::End, 65535) << int(FoldingRegion::End) << 65535 << true
                                    << FoldingRegion(FoldingRegion::Begin, 65535);
    }

    void foldingRegion()
    {
        QFETCH(FoldingRegion, region);
        QFETCH(int, type);
        QFETCH(int, id);
        QFETCH(bool, valid);
        QFETCH(FoldingRegion, sibling);

        QCOMPARE(int(region.type()), type);
        QCOMPARE(int(region.id()), id);
        QCOMPARE(region.isValid(), valid);
        QVERIFY(region.sibling() == sibling);
    }

    void foldingRegionEquality()
    {
        const FoldingRegion end5(FoldingRegion::End, 5);
        QVERIFY(end5 == FoldingRegion(FoldingRegion::End, 5));
        // Differs from end5 only in type, and the next region only in id, so an operator that
        // ignored either part would fail.
        QVERIFY(end5 != FoldingRegion(FoldingRegion::Begin, 5));
        QVERIFY(end5 != FoldingRegion(FoldingRegion::End, 6));
        QVERIFY(end5 != FoldingRegion());
    }

    void pop_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("size");

        // A negative count acts like zero: nothing is removed and the call still succeeds.
        QTest::newRow("negative") << -1 << true << 3;
        QTest::newRow("zero") << 0 << true << 3;
        QTest::newRow("one") << 1 << true << 2;
        QTest::newRow("all but the bottom") << 2 << true << 1;
        // The bottom entry is not given up: with three entries, a count of 3 or 7 removes two,
        // leaves one and returns false.
        QTest::newRow("exactly the size") << 3 << false << 1;
        QTest::newRow("more than the size") << 7 << false << 1;
    }

    void pop()
    {
        QFETCH(int, count);
        QFETCH(bool, result);
        QFETCH(int, size);

        const State state = makeState(1, {{0, {}}, {1, {QStringLiteral("a")}}, {2, {}}});
        WorkingState working(state);
        QCOMPARE(working.pop(count), result);
        const State next = working.result(1);
        const StateData *data = StateData::get(next);
        QCOMPARE(data->size(), size);
        // Nothing popped: the very state that came in.
        QCOMPARE(data == StateData::get(state), size == 3);
        QCOMPARE(data->stack().first().context, &m_contexts[0]);
        // The contexts were pushed in index order, so after pop(1) two entries are left and
        // m_contexts[1] is on top.
        QCOMPARE(data->topContext(), &m_contexts[size - 1]);
    }

    void equality_data()
    {
        using Entries = QList<QPair<int, QStringList>>;
        QTest::addColumn<quint64>("idA");
        QTest::addColumn<Entries>("a");
        QTest::addColumn<quint64>("idB");
        QTest::addColumn<Entries>("b");
        QTest::addColumn<bool>("equal");

        // Each unequal row that starts from this stack changes just one thing about it, so a
        // comparison that overlooks that part fails in the row named after it.
        const Entries base{{0, {}}, {1, {QStringLiteral("EOF")}}};
        QTest::newRow("same stack") << quint64(4) << base << quint64(4) << base << true;
        QTest::newRow("other definition id") << quint64(4) << base << quint64(5) << base << false;
        QTest::newRow("captures differ in case") << quint64(4) << base << quint64(4) << Entries{{0, {}}, {1, {QStringLiteral("eof")}}} << false;
        // The extra capture is a null string, so the lists differ in length but not in visible
        // text.
        QTest::newRow("one capture more") << quint64(4) << base << quint64(4)
                                          << Entries{{0, {}}, {1, {QStringLiteral("EOF"), QString()}}} << false;
        QTest::newRow("other context") << quint64(4) << base << quint64(4) << Entries{{0, {}}, {2, {QStringLiteral("EOF")}}} << false;
        QTest::newRow("deeper stack") << quint64(4) << base << quint64(4) << Entries{{0, {}}, {1, {QStringLiteral("EOF")}}, {2, {}}} << false;
        QTest::newRow("empty stacks") << quint64(0) << Entries{} << quint64(0) << Entries{} << true;
        QTest::newRow("empty stacks, other ids") << quint64(0) << Entries{} << quint64(1) << Entries{} << false;
    }

    void equality()
    {
        using Entries = QList<QPair<int, QStringList>>;
        QFETCH(quint64, idA);
        QFETCH(Entries, a);
        QFETCH(quint64, idB);
        QFETCH(Entries, b);
        QFETCH(bool, equal);

        const State stateA = makeState(idA, a);
        const State stateB = makeState(idB, b);
        QCOMPARE(stateA == stateB, equal);
        QCOMPARE(stateB == stateA, equal);
        QCOMPARE(stateA != stateB, !equal);
        if (equal) {
            // Equal states must hash alike under the same seed, or a hash set would not find them;
            // unequal ones may collide, so nothing is asked of them.
            QCOMPARE(qHash(stateA, 0), qHash(stateB, 0));
            QCOMPARE(qHash(stateA, 77), qHash(stateB, 77));
        }
    }

    void nullState()
    {
        const State null;
        QVERIFY(null == State());
        // Data with id 0 and no entries still differs from having no data at all, whichever
        // operand comes first.
        QVERIFY(null != makeState(0, {}));
        QVERIFY(makeState(0, {}) != null);
        for (size_t seed : {size_t(0), size_t(1), size_t(0xdeadbeef)})
            QCOMPARE(qHash(null, seed), size_t(0));
        QVERIFY(!null.indentationBasedFoldingEnabled());

        State moved = makeState(3, {{0, {}}});
        const State target(std::move(moved));
        // Moving takes the data out of the source, so reading it here is deliberate: it must now
        // equal a null state.
        QVERIFY(moved == State());
        QVERIFY(target != State());
    }

    void indentationBasedFolding()
    {
        m_contexts[1].m_indentationBasedFolding = true;
        QVERIFY(makeState(1, {{0, {}}, {1, {}}}).indentationBasedFoldingEnabled());
        // Only the top entry decides: context 1 has the flag, but here it lies beneath context 0.
        QVERIFY(!makeState(1, {{1, {}}, {0, {}}}).indentationBasedFoldingEnabled());
        QVERIFY(!makeState(1, {}).indentationBasedFoldingEnabled());
        // The contexts are shared between the test functions, so the flag is put back for those
        // that follow.
        m_contexts[1].m_indentationBasedFolding = false;
    }

    void assign()
    {
        const State base = makeState(9, {{0, {}}, {1, {QStringLiteral("EOF")}}, {2, {}}});
        const StateData *original = StateData::get(base);
        State state;
        StateData *data = StateData::reset(state);
        StateData::Stack pushed;
        pushed.append(StackEntry{&m_contexts[0], {QStringLiteral("x")}});
        // Keeps the first two entries of the original and adds the pushed one: contexts 0 and 1,
        // then 0 again, three in all. The original's third entry is left out.
        data->assign(*original, 2, std::move(pushed));
        QCOMPARE(data->size(), 3);
        QCOMPARE(data->topContext(), &m_contexts[0]);
        QCOMPARE(data->stack()[1].context, &m_contexts[1]);
        // The capture texts are shared, not duplicated.
        QCOMPARE(data->stack()[1].captures.first().constData(), original->stack()[1].captures.first().constData());
        QCOMPARE(original->size(), 3);
        QCOMPARE(original->topContext(), &m_contexts[2]);
    }

    void reset()
    {
        State state = makeState(9, {{0, {}}});
        // A second holder of the data: reset has to give state new data instead of clearing what
        // this copy still sees.
        const State copy = state;
        StateData *fresh = StateData::reset(state);
        QVERIFY(fresh != StateData::get(copy));
        QCOMPARE(fresh->definitionId, quint64(0));
        QCOMPARE(fresh->size(), 0);
        QCOMPARE(StateData::get(copy)->size(), 1);
    }
};

QTEST_GUILESS_MAIN(StateTest)

#include "tst_state.moc"
