/*
 * Lets a nested event gain a parameter that its players do not yet have, runs the refresh command
 * on those players and checks that they catch up in a single undo step. The fixture makes the two
 * kinds of input: an event whose players lag behind, and a snapshot instrument, which the command
 * accepts although it has nothing to refresh there. Model changes are made inside edit(), and the
 * objects created by hand are kept in held.
 */
#include "CommandsTestSupport.h"

#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model/GameParameter.h"
#include "Model/RefreshEventSoundParametersCommand.h"
#include "Model/SnapshotModule.h"

class RefreshCommandTest : public CommandsTest
{
protected:
    // A parameter added to the event without its own insertion, so that its players lag behind.
    void addLaggingParameter(Event* event, const QString& name)
    {
        edit([&] {
            Entity* entity = project->model()->entity(QStringLiteral("GameParameter"));
            ManagedObjectPtr object(ManagedObjectFactory(project->model()).create(*entity, QUuid::createUuid()));
            held.append(object);
            auto* parameter = qobject_cast<GameParameter*>(object.data());
            ASSERT_NE(parameter, nullptr);
            parameter->setNameAndRange(name, 0.0, 1.0);
            event->addRelationshipDestination("parameters", parameter);
        });
    }
    SnapshotModule* snapshotInstrument(Event* event, Snapshot* snapshot)
    {
        SnapshotModule* module = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event, QStringLiteral("SnapshotModule"));
            held.append(made);
            module = qobject_cast<SnapshotModule*>(made.data());
            // A failed assertion leaves the lambda and not the helper, so the helper then returns
            // null and the calling test goes on with it.
            ASSERT_NE(module, nullptr);
            module->setEvent(snapshot);
            module->setAudioTrack(event->groupTracks().first());
            module->setParameter(event->timeline());
            module->setStart(0.0);
            module->setLength(1.0);
        });
        return module;
    }
};

TEST_F(RefreshCommandTest, RefreshingTheSelectionIsOneUndoStep)
{
    Event* host = newEvent(QStringLiteral("Host"));
    Event* nested = newEvent(QStringLiteral("Nested"));
    EventSound* a = player(host, nested);
    EventSound* b = player(host, nested);
    const int before = a->parameters().size();
    addLaggingParameter(nested, QStringLiteral("Load"));
    // The players must still lack the parameter here. Had it reached them already, the growth by
    // one checked after execute() would not come from the command.
    ASSERT_EQ(a->parameters().size(), before);
    RefreshEventSoundParametersCommand command(QList<ManagedObject*>({ a, b }));
    EXPECT_EQ(command.text(), "Refresh Referenced Parameters");
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(a->parameters().size(), before + 1);
    EXPECT_EQ(b->parameters().size(), before + 1);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Refresh Referenced Parameters");
    // Both instruments were refreshed in one step, so a single undo brings the old count back.
    undoStack()->undo();
    EXPECT_EQ(a->parameters().size(), before);

    // An event instrument with a non-instrument, or nothing, is no selection for it.
    EXPECT_FALSE(RefreshEventSoundParametersCommand(QList<ManagedObject*>({ a, host })).canExecute());
    EXPECT_FALSE(RefreshEventSoundParametersCommand(QList<ManagedObject*>()).canExecute());
}

TEST_F(RefreshCommandTest, SnapshotInstrumentsAloneAreOfferedButChangeNothingAndLeaveNoStep)
{
    Event* host = newEvent(QStringLiteral("Host"));
    SnapshotModule* module = snapshotInstrument(host, newSnapshot(QStringLiteral("Quiet")));
    RefreshEventSoundParametersCommand command(QList<ManagedObject*>({ module }));
    ASSERT_TRUE(command.canExecute());
    const int steps = undoStack()->count();
    command.execute();
    EXPECT_EQ(undoStack()->count(), steps);
}
