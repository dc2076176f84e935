/*
 * Checks a selection model that keeps what it was told, the current object and the selection,
 * apart from what counts of it under its flags and the object graph. The internal signals follow
 * the stored values and the plain ones the effective values, so the recorded entries tell which
 * side changed. Objects entering or leaving the graph change the effective values without a call
 * to the model. The model also holds references to its objects until they are cleared or it is
 * destroyed.
 */
#include "AccessTestSupport.h"

#include "ManagedObjectSelectionModel.h"

#include <QSignalSpy>

namespace {

// Records the model's signals in order.
struct SignalLog : QObject
{
    // The log is the context of its connections, so they end with it; the tests declare it after
    // the model.
    explicit SignalLog(ManagedObjectSelectionModel* model)
    {
        connect(model, &ManagedObjectSelectionModel::currentChanged, this,
            [this](ManagedObject*, ManagedObject*) { entries << "current"; });
        connect(
            model, &ManagedObjectSelectionModel::selectionChanged, this, [this] { entries << "selection"; });
        connect(model, &ManagedObjectSelectionModel::internalCurrentChanged, this,
            [this](ManagedObject*, ManagedObject*) { entries << "internalCurrent"; });
        connect(model, &ManagedObjectSelectionModel::internalSelectionChanged, this,
            [this] { entries << "internalSelection"; });
    }
    QStringList entries;
};

} // namespace

using SelectionModelTest = AccessTest;

TEST_F(SelectionModelTest, CurrentMustBeSelected)
{
    ManagedObjectSelectionModel model;
    model.setFlags(
        ManagedObjectSelectionModel::CurrentMustBeSelected | ManagedObjectSelectionModel::OnlyObjectsInGraph);
    TestBus* a = bus();
    SignalLog log(&model);
    // The bus is in the graph but not yet selected, so the model stores it without making it
    // effective.
    model.setCurrent(a);
    EXPECT_EQ(model.current(), a);
    EXPECT_EQ(model.effectiveCurrent(), nullptr);
    EXPECT_EQ(log.entries, QStringList { "internalCurrent" });
    log.entries.clear();
    // The effective current object changes without a new setCurrent(), since selecting the bus
    // meets the missing condition.
    model.addToSelection(a);
    EXPECT_EQ(model.effectiveCurrent(), a);
    EXPECT_EQ(log.entries, (QStringList { "current", "selection", "internalSelection" }));
}

TEST_F(SelectionModelTest, ObjectsOutsideTheGraphAreNotEffective)
{
    // No flags are set: the limit to objects in the graph holds by default.
    ManagedObjectSelectionModel model;
    TestBus* inGraph = bus();
    TestBus* loose = looseBus();
    model.setSelection({ inGraph, loose });
    EXPECT_EQ(model.selection(), (QList<ManagedObject*> { inGraph, loose }));
    EXPECT_EQ(model.effectiveSelection(), QList<ManagedObject*> { inGraph });
    model.setCurrent(loose);
    EXPECT_EQ(model.effectiveCurrent(), nullptr);

    SignalLog log(&model);
    // The model is not called here; it follows the relationship by itself, and its stored values
    // stay the same, hence no internal signals.
    workspace->addRelationshipDestination("buses", loose);
    EXPECT_EQ(model.effectiveSelection(), (QList<ManagedObject*> { inGraph, loose }));
    EXPECT_EQ(model.effectiveCurrent(), loose);
    EXPECT_TRUE(log.entries.contains("selection"));
    EXPECT_TRUE(log.entries.contains("current"));
    EXPECT_FALSE(log.entries.contains("internalSelection"));
    EXPECT_FALSE(log.entries.contains("internalCurrent"));

    // Leaving the graph takes it out again.
    workspace->removeRelationshipDestination("buses", loose);
    EXPECT_EQ(model.effectiveSelection(), QList<ManagedObject*> { inGraph });
    EXPECT_EQ(model.effectiveCurrent(), nullptr);
}

TEST_F(SelectionModelTest, MoveCurrentWrapsOnceAtTheEnds)
{
    ManagedObjectSelectionModel model;
    TestBus* a = bus();
    TestBus* b = bus();
    TestBus* c = bus();
    model.setSelection({ a, b, c });
    // A step past either end lands on the opposite end, however far it goes: from a (index 0) +5
    // gives a, the first, where counting round three objects would give c; from c (index 2) -5
    // gives c, not a.
    const struct
    {
        ManagedObject* from;
        int delta;
        ManagedObject* expected;
    } cases[] = {
        { c, 1, a },
        { a, -1, c },
        { a, 5, a },
        { a, 1, b },
        { b, -1, a },
        { c, -5, c },
        { b, 0, b },
    };
    for (const auto& c : cases) {
        model.setCurrent(c.from);
        model.moveCurrent(c.delta);
        EXPECT_EQ(model.current(), c.expected) << "delta " << c.delta;
    }
    // A current object outside the selection does not move.
    TestBus* other = bus();
    model.setCurrent(other);
    model.moveCurrent(1);
    EXPECT_EQ(model.current(), other);
}

TEST_F(SelectionModelTest, SettingTheSameValuesEmitsNothing)
{
    ManagedObjectSelectionModel model;
    TestBus* a = bus();
    TestBus* b = bus();
    model.setCurrent(a);
    model.setSelection({ a, b });
    SignalLog log(&model);
    model.setSelection({ a, b });
    model.setCurrent(a);
    // b is already selected and the new bus is not, so neither call has anything to change.
    model.addToSelection(b);
    model.removeFromSelection(bus());
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(',').toStdString();
    model.toggleSelection(b);
    EXPECT_EQ(model.selection(), QList<ManagedObject*> { a });
    model.toggleSelection(b);
    EXPECT_EQ(model.selection(), (QList<ManagedObject*> { a, b }));
}

TEST_F(SelectionModelTest, ClearFromCurrentAndSelection)
{
    TestBus* a = bus();
    TestBus* b = bus();
    {
        ManagedObjectSelectionModel model;
        model.setCurrent(a);
        model.setSelection({ a, b });
        model.clearFromCurrentAndSelection(a);
        EXPECT_EQ(model.current(), nullptr);
        EXPECT_EQ(model.selection(), QList<ManagedObject*> { b });
    }
    {
        // Only the internal current object (not effective): it stays set.
        ManagedObjectSelectionModel model;
        model.setFlags(ManagedObjectSelectionModel::CurrentMustBeSelected);
        model.setCurrent(a);
        model.setSelection({ b });
        model.clearFromCurrentAndSelection(a);
        EXPECT_EQ(model.current(), a);
    }
}

TEST_F(SelectionModelTest, ClearingTheSelectionKeepsTheCurrentObjectUnlessBothAreCleared)
{
    TestBus* a = bus();
    TestBus* b = bus();
    ManagedObjectSelectionModel model;
    model.setCurrent(a);
    model.setSelection({ a, b });
    SignalLog log(&model);
    // The current object stays effective too, as the default flags do not require it to be
    // selected.
    model.clearSelection();
    EXPECT_EQ(model.current(), a);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_FALSE(log.entries.contains("current"));
    EXPECT_TRUE(log.entries.contains("selection"));

    model.setSelection({ b });
    log.entries.clear();
    model.clearCurrentAndSelection();
    EXPECT_EQ(model.current(), nullptr);
    EXPECT_TRUE(model.selection().isEmpty());
    // The current object's change comes first.
    const int current = log.entries.indexOf("current");
    const int selection = log.entries.indexOf("selection");
    // indexOf() gives -1 for a missing entry, and a -1 for "current" would pass the comparison
    // below, so both are checked first.
    ASSERT_GE(current, 0);
    ASSERT_GE(selection, 0);
    EXPECT_LT(current, selection);
}

TEST_F(SelectionModelTest, NestedChangesFromSlotsAreDropped)
{
    ManagedObjectSelectionModel model;
    TestBus* a = bus();
    TestBus* b = bus();
    // The slot asks for b while the change to a is still being announced. That inner call is
    // dropped rather than kept for later, so a remains.
    QObject::connect(&model, &ManagedObjectSelectionModel::internalCurrentChanged, &model,
        [&](ManagedObject*, ManagedObject*) { model.setCurrent(b); });
    model.setCurrent(a);
    EXPECT_EQ(model.current(), a);
}

TEST_F(SelectionModelTest, CopiesAnotherModelsEffectiveValuesAndReleasesOnDestruction)
{
    TestBus* a = bus();
    TestBus* loose = looseBus();
    const int references = a->referenceCount();
    ManagedObjectSelectionModel other;
    other.setCurrent(a);
    other.setSelection({ a, loose });
    auto* model = new ManagedObjectSelectionModel;
    // Copies what is effective in other: loose is outside the graph, so it is left behind.
    model->setCurrentAndSelection(&other);
    EXPECT_EQ(model->current(), a);
    EXPECT_EQ(model->selection(), QList<ManagedObject*> { a });
    EXPECT_GT(a->referenceCount(), references);
    QSignalSpy changes(model, &ManagedObjectSelectionModel::selectionChanged);
    delete model;
    EXPECT_EQ(changes.count(), 0);
    // This model holds references to a as well, so the count is back at its start value once both
    // models have let go.
    other.clearCurrentAndSelection();
    EXPECT_EQ(a->referenceCount(), references);
}
