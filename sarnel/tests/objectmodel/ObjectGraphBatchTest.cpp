/*
 * Completes new objects from their schema: missing required parts are generated, linked and
 * completed in turn, and links given by a path are set to the object the path reaches. The tests
 * enter through initializeNewObject(), through ObjectGraphBatch directly, or through the factory's
 * singletonInstance(), which leaves no undo step. Tests that need a model without a workspace load
 * a second one, and release its objects before deleting its data set and then the model.
 */
#include "ObjectModelTestSupport.h"

#include "ManagedObjectFactory.h"
#include "ObjectGraphBatch.h"
#include "TestObjects.h"
#include "UndoMacroScope.h"

TEST_F(ObjectModelTest, NewEventIsCompletedFromTheSchema)
{
    ManagedObjectPtr event = create("Event");
    {
        UndoMacroScope scope(QStringLiteral("New event"));
        ASSERT_TRUE(initializeNewObject(event.data()));
    }
    // One of each generated part, each connected and completed in turn.
    const QList<ManagedObject*> mixers = event->relationshipDestinations("mixer");
    ASSERT_EQ(mixers.size(), 1);
    EXPECT_EQ(event->relationshipDestinations("markerTracks").size(), 1);
    const QList<ManagedObject*> masters = mixers.first()->relationshipDestinations("master");
    ASSERT_EQ(masters.size(), 1);
    // The master is connected to the event by its path.
    EXPECT_EQ(masters.first()->relationshipDestinations("event"), QList<ManagedObject*>({ event.data() }));
    EXPECT_EQ(event->relationshipDestinations("workspace"), QList<ManagedObject*>({ workspace.data() }));
    EXPECT_TRUE(event->isInGraph());
    EXPECT_TRUE(masters.first()->isInGraph());

    // All of it is one undo step.
    ASSERT_EQ(stack()->count(), 1);
    stack()->undo();
    // The test's own pointer keeps the event alive after the undo, so its emptied lists can still
    // be read.
    EXPECT_TRUE(stored(event.data(), "mixer").isEmpty());
    EXPECT_TRUE(stored(workspace.data(), "events").isEmpty());
}

TEST_F(ObjectModelTest, ExistingGeneratedPartsAreNotMadeAgain)
{
    ManagedObjectPtr event = create("Event");
    ManagedObjectPtr track = create("MarkerTrack");
    event->addRelationshipDestination("markerTracks", track.data());
    ASSERT_TRUE(initializeNewObject(event.data()));
    EXPECT_EQ(stored(event.data(), "markerTracks"), QList<ManagedObject*>({ track.data() }));
    // Completing again changes nothing.
    const int mixers = entity("EventMixer")->instances(false).size();
    ASSERT_TRUE(initializeNewObject(event.data()));
    // Counting over the entity also catches a second mixer that was created but never linked to
    // the event.
    EXPECT_EQ(entity("EventMixer")->instances(false).size(), mixers);
}

TEST_F(ObjectModelTest, PathToAMissingSingletonFails)
{
    Model* other = loadModel();
    auto* otherSet = new ManagedObjectDataSet(other);
    {
        // No Workspace in this model: the event's workspace path reaches nothing.
        ManagedObjectPtr event(other->entity(QStringLiteral("Event"))->createInstance(QUuid::createUuid()));
        ObjectGraphBatch batch(event.data());
        EXPECT_FALSE(batch.complete());
        // What was generated before the failure stays.
        EXPECT_EQ(event->relationship("mixer")->storedDestinations().size(), 1);
        // The event and its generated mixer still link each other, so they are taken apart before
        // the data set and model are deleted.
        ManagedObject::detachFromGraph(event.data());
    }
    delete otherSet;
    delete other;
}

TEST_F(ObjectModelTest, BlockedRequirementIsLeftAlone)
{
    ManagedObjectPtr event = create("Event");
    ManagedObjectPtr mixer = create("EventMixer"); // exists, but not in the graph
    // Linked directly, the mixer fills the event's list but stays outside the graph. Completion
    // still reports success and neither replaces it nor adds another.
    event->relationship("mixer")->insertBothSides(nullptr, 0, mixer.data(), -1);
    ObjectGraphBatch batch(event.data());
    ASSERT_TRUE(batch.complete());
    EXPECT_EQ(stored(event.data(), "mixer"), QList<ManagedObject*>({ mixer.data() }));
}

TEST_F(ObjectModelTest, FactorySingletonIsCompletedWithoutUndo)
{
    Entity* workspaceEntity = entity("Workspace");
    ManagedObjectFactory factory(model);
    // Stays open across the whole test, so anything recorded on the fixture's stack would show up
    // in the final count.
    UndoMacroScope scope(QStringLiteral("Open"));
    ManagedObject* existing = factory.singletonInstance(*workspaceEntity);
    EXPECT_EQ(existing, workspace.data());
    // A new singleton: made, completed and announced once, with nothing recorded.
    Model* other = loadModel();
    auto* otherSet = new ManagedObjectDataSet(other);
    {
        ManagedObjectFactory otherFactory(other);
        ManagedObjectPtr made(otherFactory.singletonInstance(*other->entity(QStringLiteral("Workspace"))));
        ASSERT_NE(made.data(), nullptr);
        // The second request must find the instance made by the first.
        EXPECT_EQ(otherFactory.singletonInstance(*other->entity(QStringLiteral("Workspace"))), made.data());
        ManagedObjectPtr event(otherFactory.singletonInstance(*other->entity(QStringLiteral("Event"))));
        EXPECT_EQ(static_cast<Event*>(event.data())->createdCount, 1);
        // The event's path reaches a workspace in this model because the factory made one just
        // before.
        EXPECT_EQ(event->relationshipDestinations("workspace"), QList<ManagedObject*>({ made.data() }));
        EXPECT_EQ(otherSet->undoStack()->count(), 0);
    }
    // The scope object lives until the function returns, so it is ended by hand before the stack
    // is counted.
    scope.end();
    delete otherSet;
    delete other;
    EXPECT_EQ(stack()->count(), 0);
}
