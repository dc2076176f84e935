/*
 * Checks the two functions that find, for one object of a bulk edit, the matching objects in the
 * other selected events, keeping only those of a given class.
 */
#include "CommandsTestSupport.h"

#include "BulkEditModel.h"
#include "Command.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventBulkEditEvaluator.h"
#include "Model/MixerBus.h"
#include "Model/MixerReturn.h"

#include <QTest>

using Objects = QList<ManagedObject*>;

TEST_F(CommandsTest, BulkEditEquivalentsAreFilteredByClassWithTheObjectLast)
{
    Event* a = newEvent(QStringLiteral("A"));
    Event* b = newEvent(QStringLiteral("B"));
    Event* c = newEvent(QStringLiteral("C"));
    GroupTrack* music = nullptr;
    GroupTrack* inB = nullptr;
    GroupTrack* inC = nullptr;
    // newEvent has already given each event an unnamed group track, so each now has two; the lists
    // expected below hold only the buses of the Music tracks.
    edit([&] {
        music = a->addGroupTrack(QStringLiteral("Music"));
        inB = b->addGroupTrack(QStringLiteral("Music"));
        inC = c->addGroupTrack(QStringLiteral("Music"));
    });
    BulkEditModel model;
    auto* evaluator = new EventBulkEditEvaluator(&model);
    ManagedObjectSelectionModel selection;
    evaluator->setSelectionModel(&selection);
    selection.setCurrentAndSelection(a);
    selection.setSelection({ a, b, c });
    ManagedObject* bus = music->bus();
    // The evaluator's results may come only after events are processed, so the test waits up to
    // five seconds. Three selected events less the shown one give two equivalents.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bulkEditEquivalentsIn(&model, bus, MixerBus::staticMetaObject).size() == 2; }, 5000));

    EXPECT_EQ(bulkEditEquivalentsIn(&model, bus, MixerBus::staticMetaObject), (Objects { inB->bus(), inC->bus() }));
    EXPECT_EQ(withBulkEditEquivalentsIn(&model, bus, MixerBus::staticMetaObject),
        (Objects { inB->bus(), inC->bus(), bus }));
    // Equivalents of another class are left out; the object stays.
    EXPECT_TRUE(bulkEditEquivalentsIn(&model, bus, MixerReturn::staticMetaObject).isEmpty());
    EXPECT_EQ(withBulkEditEquivalentsIn(&model, bus, MixerReturn::staticMetaObject), Objects { bus });
    // Without a model, or for an object no result covers, the object alone.
    EXPECT_EQ(withBulkEditEquivalentsIn(nullptr, bus, MixerBus::staticMetaObject), Objects { bus });
    EXPECT_TRUE(bulkEditEquivalentsIn(nullptr, bus, MixerBus::staticMetaObject).isEmpty());
    // A null object yields an empty list, not a list holding a null pointer.
    EXPECT_TRUE(withBulkEditEquivalentsIn(&model, nullptr, MixerBus::staticMetaObject).isEmpty());
}
