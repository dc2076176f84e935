/*
 * Tests how bulk editing finds the objects that are equivalent to the current one. A selection
 * model feeds an evaluator, which computes results in a deferred refresh; the bulk edit model
 * hands these out per object, and watchers follow them for a target. The fixture wires these parts
 * together, and select() sets a selection and waits for the refresh. Other tests drive matchers
 * and results directly, without an evaluator. Several tests check timing too: what is cleared at
 * once, what needs the event loop, and how often signals fire.
 */
#include "AccessTestSupport.h"

#include "BulkEditEvaluator.h"
#include "BulkEditModel.h"
#include "BulkEditResult.h"
#include "BulkEditWatcher.h"
#include "EmptyMatcher.h"
#include "FixedListMatcher.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedProperty.h"
#include "PassThroughMatcher.h"
#include "PropertyValueMatcher.h"
#include "RelationshipPathMatcher.h"
#include "RootObserverNode.h"
#include "ToOneMatcher.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The base rule of equivalence, with a tree per selected object.
class TestEvaluator : public BulkEditEvaluator
{
public:
    using BulkEditEvaluator::BulkEditEvaluator;
    using BulkEditEvaluator::observerTrees;
    using BulkEditEvaluator::results;
    // Counts trees over the evaluator's whole life, so a test takes the difference of two readings
    // to see how many trees one refresh built.
    int treesMade = 0;

protected:
    RootObserverNode* createObserverTree(ManagedObject* object) override
    {
        ++treesMade;
        return new RootObserverNode(object);
    }
};

using Objects = QList<ManagedObject*>;

} // namespace

class BulkEditTest : public AccessTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it opens the workspace that bus() links new objects under.
        AccessTest::SetUp();
        bulkEditModel = new BulkEditModel;
        evaluator = new TestEvaluator(bulkEditModel);
        selection = new ManagedObjectSelectionModel;
        evaluator->setSelectionModel(selection);
    }

    void TearDown() override
    {
        // The model and the selection go before the base teardown, while the fixture's objects
        // still exist.
        delete bulkEditModel;
        delete selection;
        AccessTest::TearDown();
    }

    // Selects the objects with the first one current and runs the deferred refresh.
    void select(const Objects& objects, ManagedObject* current)
    {
        // The current object comes from the argument and need not be the first in the list. It is
        // set first because this call also replaces the selection, which the next line then widens
        // to the full list.
        selection->setCurrentAndSelection(current);
        selection->setSelection(objects);
        // The refresh runs from the event loop, so results appear only while this wait spins it.
        // The wait ends as soon as there is any result, or fails after five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !evaluator->results().isEmpty(); }, 5000));
    }

    BulkEditModel* bulkEditModel = nullptr;
    TestEvaluator* evaluator = nullptr;
    ManagedObjectSelectionModel* selection = nullptr;
};

TEST_F(BulkEditTest, GenericMatchers)
{
    TestBus* a = bus();
    TestBus* b = bus();
    TestBus* c = bus();
    // Only a and c get the value 8; b stays unset and stands for the descriptor's default of 4. b
    // also gets no effects, which makes it the input without a match in the table below.
    a->setPropertyValue("voices", 8);
    c->setPropertyValue("voices", 8);
    TestEffect* aEq = effect(a, "eq");
    TestEffect* aDelay = effect(a, "delay");
    TestEffect* cEq = effect(c, "eq");
    a->addRelationshipDestination("output", c);
    const Objects buses { a, b, c };

    EXPECT_EQ(PassThroughMatcher().match(buses), buses);
    EXPECT_TRUE(EmptyMatcher().match(buses).isEmpty());
    EXPECT_EQ(FixedListMatcher({ c }).match(buses), Objects { c });
    // Equal values, and unset values that stand for the default.
    EXPECT_EQ(PropertyValueMatcher(a->property("voices")).match(buses), (Objects { a, c }));
    // b reads as 4 and the others as 8, so b matches just itself.
    EXPECT_EQ(PropertyValueMatcher(b->property("voices")).match(buses), Objects { b });
    // Objects of another entity are skipped.
    EXPECT_TRUE(PropertyValueMatcher(a->property("name")).match({ aEq, cEq }).isEmpty());
    // Only a has an output, so three inputs give one object; inputs without a destination add
    // nothing.
    EXPECT_EQ(ToOneMatcher("output").match(buses), Objects { c });

    // Builds a new matcher for each case; a null reference means that every effect passes. The
    // cast is needed because the two branches have unrelated pointer types until one of them is a
    // Matcher pointer.
    auto path = [](int mode, ManagedProperty* reference) {
        return RelationshipPathMatcher("effects",
            reference ? static_cast<Matcher*>(new PropertyValueMatcher(reference)) : new PassThroughMatcher,
            mode);
    };
    // The modes differ in how they treat several or missing matches. With inputs a, b, c and no
    // reference, FirstPerInput takes the eq of a but not its delay, nothing from b, and the eq of
    // c. FirstOverall goes on past inputs without a match: for b, a, c it skips b and stops at the
    // eq of a, and for c, a with the delay as reference it passes over c.
    const struct
    {
        int mode;
        ManagedProperty* reference;
        Objects input;
        Objects expected;
    } cases[] = {
        { RelationshipPathMatcher::AllRequired, aEq->property("kind"), { a, c }, { aEq, cEq } },
        // One input without a match empties the whole answer.
        { RelationshipPathMatcher::AllRequired, aEq->property("kind"), { a, b, c }, {} },
        { RelationshipPathMatcher::All, aEq->property("kind"), { a, b, c }, { aEq, cEq } },
        { RelationshipPathMatcher::All, nullptr, { a, c }, { aEq, aDelay, cEq } },
        { RelationshipPathMatcher::FirstPerInput, nullptr, { a, b, c }, { aEq, cEq } },
        { RelationshipPathMatcher::FirstOverall, nullptr, { b, a, c }, { aEq } },
        { RelationshipPathMatcher::FirstOverall, aDelay->property("kind"), { c, a }, { aDelay } },
        // No match anywhere: every mode answers empty.
        { RelationshipPathMatcher::AllRequired, nullptr, { b }, {} },
        { RelationshipPathMatcher::All, nullptr, { b }, {} },
        { RelationshipPathMatcher::FirstPerInput, nullptr, { b }, {} },
        { RelationshipPathMatcher::FirstOverall, nullptr, { b }, {} },
    };
    // The loop variable hides the bus of the same name. The trace adds the mode to a failure
    // message, since all cases share one expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(path(c.mode, c.reference).match(c.input), c.expected);
    }
}

TEST_F(BulkEditTest, CurrentObjectsResultListsTheOtherSelectedObjectsInOrder)
{
    TestBus* buses[] = { bus(), bus(), bus(), bus(), bus() };
    // The current object is the third of five, so the expected list shows it cut out of the middle
    // while the rest keep their selection order.
    select({ buses[0], buses[1], buses[2], buses[3], buses[4] }, buses[2]);
    BulkEditResultPointer result = bulkEditModel->resultForObject(buses[2]);
    ASSERT_NE(result, BulkEditResult::nullResult());
    EXPECT_EQ(result->object(), buses[2]);
    EXPECT_EQ(result->equivalentObjects(), (Objects { buses[0], buses[1], buses[3], buses[4] }));
    EXPECT_EQ(result->equivalentObjectsOfType<TestBus>().size(), 4);
    // One tree per selected object.
    EXPECT_EQ(evaluator->observerTrees().size(), 5);
    // Others get the null result.
    EXPECT_EQ(bulkEditModel->resultForObject(buses[0]), BulkEditResult::nullResult());
}

TEST_F(BulkEditTest, OnlyTheCurrentObjectSelectedGivesNoEquivalents)
{
    TestBus* a = bus();
    select({ a }, a);
    BulkEditResultPointer result = bulkEditModel->resultForObject(a);
    // An object with no equivalents still has a real result with an empty list, which is not the
    // same as the null result.
    ASSERT_NE(result, BulkEditResult::nullResult());
    EXPECT_TRUE(result->equivalentObjects().isEmpty());
}

TEST_F(BulkEditTest, CurrentObjectOutsideTheSelectionGetsNoInput)
{
    TestBus* a = bus();
    TestBus* b = bus();
    TestBus* c = bus();
    selection->setCurrent(a);
    selection->setSelection({ b, c });
    // One pass of the event loop lets the deferred refresh run. select() is not used here because
    // it would first put the current object into the selection.
    QCoreApplication::processEvents();
    BulkEditResultPointer result = bulkEditModel->resultForObject(a);
    EXPECT_TRUE(result->equivalentObjects().isEmpty());
    // The empty input shows that nothing was handed to the matcher, rather than that the matcher
    // rejected b and c.
    EXPECT_TRUE(result->input().isEmpty());
}

TEST_F(BulkEditTest, SelectionChangesRefreshOnceLater)
{
    TestBus* a = bus();
    TestBus* b = bus();
    TestBus* c = bus();
    select({ a, b }, a);
    BulkEditResultPointer result = bulkEditModel->resultForObject(a);
    ASSERT_EQ(result->equivalentObjects(), Objects { b });
    // The first selection has already built trees, so the count is saved to measure the next
    // refresh alone.
    const int treesBefore = evaluator->treesMade;
    QSignalSpy changed(result.data(), &BulkEditResult::equivalentObjectsChanged);
    selection->setSelection({ a, c });
    selection->setSelection({ a, b, c });
    // Cleared at once, recomputed in a later pass of the event loop.
    EXPECT_TRUE(result->equivalentObjects().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !result->equivalentObjects().isEmpty(); }, 5000));
    EXPECT_EQ(result->equivalentObjects(), (Objects { b, c }));
    // Three trees for a, b and c mean one refresh for both changes; a refresh per change would
    // have built two and then three, five in all.
    EXPECT_EQ(evaluator->treesMade - treesBefore, 3);
    // One signal is for the clearing and one for the new list. The second selection change finds
    // the list already empty and adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(BulkEditTest, DisabledModelAnswersTheNullResult)
{
    TestBus* a = bus();
    TestBus* b = bus();
    select({ a, b }, a);
    BulkEditWatcher watcher;
    watcher.setTarget(a);
    watcher.setBulkEditModel(bulkEditModel);
    EXPECT_EQ(watcher.equivalentObjects(), Objects { b });

    // The spies start after the watcher is wired up, so signals from the setup are not counted.
    QSignalSpy changing(&watcher, &BulkEditWatcher::equivalentObjectsChanging);
    QSignalSpy changed(&watcher, &BulkEditWatcher::equivalentObjectsChanged);
    QSignalSpy enabled(bulkEditModel, &BulkEditModel::isEnabledChanged);
    bulkEditModel->setEnabled(false);
    EXPECT_EQ(bulkEditModel->resultForObject(a), BulkEditResult::nullResult());
    EXPECT_TRUE(watcher.equivalentObjects().isEmpty());
    bulkEditModel->setEnabled(true);
    // The repeated call is deliberate: the setter announces even an unchanged value, so one
    // disable and two enables give three signals, and the watcher passes on each of them.
    bulkEditModel->setEnabled(true);
    EXPECT_EQ(enabled.count(), 3);
    EXPECT_EQ(changing.count(), 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(watcher.equivalentObjects(), Objects { b });
}

TEST_F(BulkEditTest, WatcherSwitchesToAResultAnnouncedForItsTarget)
{
    TestBus* a = bus();
    TestBus* b = bus();
    select({ a, b }, a);
    BulkEditWatcher watcher;
    watcher.setBulkEditModel(bulkEditModel);
    watcher.setTarget(b);
    // While a is current, b has only the null result, so the watcher starts out empty.
    EXPECT_TRUE(watcher.equivalentObjects().isEmpty());
    QSignalSpy changed(&watcher, &BulkEditWatcher::equivalentObjectsChanged);
    // b becomes current: its new result is announced and the watcher takes it.
    selection->setCurrent(b);
    // Only a lower bound is checked, as the number of steps on the way to the new list is not part
    // of the rule. No event loop runs in between: a change of the current object reaches the
    // watcher at once.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(watcher.equivalentObjects(), Objects { a });
}

TEST_F(BulkEditTest, SameListEmitsNothing)
{
    TestBus* a = bus();
    // This result stands alone, without a model or evaluator, so only its own calls can change it.
    BulkEditResult result(new PassThroughMatcher, a);
    QSignalSpy changing(&result, &BulkEditResult::equivalentObjectsChanging);
    result.setInput({ a });
    result.setInput({ a });
    result.update();
    // The list changes once, from empty to a; the same input again and a plain update leave it
    // equal and stay silent.
    EXPECT_EQ(changing.count(), 1);
}

TEST_F(BulkEditTest, ResultFollowsItsInputResultUntilItIsGone)
{
    TestBus* a = bus();
    TestBus* b = bus();
    BulkEditResultPointer source(new BulkEditResult(new PassThroughMatcher, a));
    BulkEditResult dependent(new ToOneMatcher("output"), a);
    b->addRelationshipDestination("output", a);
    // The link is made while the source is still empty, so the later list can only arrive by
    // following the source. Input b then passes through the source, and the dependent result maps
    // it to its output, a.
    dependent.setInputResult(source);
    EXPECT_TRUE(dependent.equivalentObjects().isEmpty());
    source->setInput({ b });
    EXPECT_EQ(dependent.equivalentObjects(), Objects { a });
    source.reset();
    dependent.update();
    // Updating after the source pointer is dropped keeps the last list; setting a null input
    // result is what empties it.
    EXPECT_EQ(dependent.equivalentObjects(), Objects { a });
    dependent.setInputResult(BulkEditResultPointer());
    EXPECT_TRUE(dependent.equivalentObjects().isEmpty());
}

TEST_F(BulkEditTest, ReverseLookupGivesEachEquivalentTheOthers)
{
    // Enabled before the selection is made, so the refresh in select() already works with it.
    evaluator->setReverseLookupEnabled(true);
    TestBus* a = bus();
    TestBus* b = bus();
    TestBus* c = bus();
    select({ a, b, c }, a);
    BulkEditResultPointer forB = bulkEditModel->resultForObject(b);
    ASSERT_NE(forB, BulkEditResult::nullResult());
    // The other equivalents come first and the current object last: b gets c, a, and c gets b, a.
    EXPECT_EQ(forB->equivalentObjects(), (Objects { c, a }));
    EXPECT_EQ(bulkEditModel->resultForObject(c)->equivalentObjects(), (Objects { b, a }));
}

TEST_F(BulkEditTest, SwitchingCurrentDropsTheCachedResults)
{
    TestBus* a = bus();
    TestBus* b = bus();
    select({ a, b }, a);
    BulkEditResultPointer first = bulkEditModel->resultForObject(a);
    BulkEditResultWeakPointer weak = first;
    EXPECT_EQ(first->equivalentObjects(), Objects { b });
    selection->setCurrent(b);
    // The old result was cleared and left the table; asking again makes a new one.
    EXPECT_TRUE(first->equivalentObjects().isEmpty());
    EXPECT_FALSE(evaluator->results().contains(a));
    first.reset();
    // The test held the last strong reference, so the weak pointer turning null proves that
    // neither the evaluator nor the model still keeps the old result.
    EXPECT_TRUE(weak.isNull());
    EXPECT_EQ(bulkEditModel->resultForObject(b)->equivalentObjects(), Objects { a });
}

TEST_F(BulkEditTest, ObjectsOutsideTheGraphOrWithoutSelectionModelGetTheNullResult)
{
    TestBus* loose = looseBus();
    TestBus* a = bus();
    EXPECT_EQ(evaluator->resultForObject(loose), BulkEditResult::nullResult());
    EXPECT_EQ(evaluator->resultForObject(nullptr), BulkEditResult::nullResult());
    BulkEditModel other;
    // A second evaluator that never gets a selection model. Even a, which is in the graph, gets
    // the null result from it, and the lookup leaves no entry in its table.
    TestEvaluator idle(&other);
    EXPECT_EQ(idle.resultForObject(a), BulkEditResult::nullResult());
    EXPECT_TRUE(idle.results().isEmpty());
}

TEST_F(BulkEditTest, ObjectLeavingTheGraphLosesItsResult)
{
    TestBus* a = bus();
    TestBus* b = bus();
    select({ a, b }, a);
    BulkEditResultPointer result = bulkEditModel->resultForObject(a);
    ASSERT_TRUE(evaluator->results().contains(a));
    // Removing the relationship takes a out of the graph, and the table entry is gone by the next
    // line without an event loop pass. The pointer held by the test keeps the result alive for the
    // check that follows.
    workspace->removeRelationshipDestination("buses", a);
    EXPECT_FALSE(evaluator->results().contains(a));
    // The removed result recomputed from an empty input.
    EXPECT_TRUE(result->equivalentObjects().isEmpty());
    EXPECT_EQ(bulkEditModel->resultForObject(a), BulkEditResult::nullResult());
}
