// Completion of new objects against the tool's own schema file.
#include "ObjectModelTestSupport.h"

#include "ManagedObjectFactory.h"
#include "ManagedObjectTracker.h"
#include "ObjectGraphBatch.h"
#include "UndoMacroScope.h"

namespace zevo_test_paths {
extern const char SARNEL_MAIN_MODEL[];
}

namespace {
// Each test reads the schema afresh and builds its own data set and two singletons on it, so
// nothing made in one test is seen by the next. The raw pointers start as null because a failed
// assertion in SetUp skips the test body but still runs TearDown, where deleting a null pointer
// does nothing.
class MainModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = ModelReader::readFile(QString::fromUtf8(zevo_test_paths::SARNEL_MAIN_MODEL));
        ASSERT_NE(model, nullptr);
        model->finalize();
        dataSet = new ManagedObjectDataSet(model);
        ManagedObjectFactory factory(model);
        // The snapshot list is linked to the mixer by a path, so it follows the workspace.
        workspace = factory.singletonInstance(*model->entity(QStringLiteral("Workspace")));
        snapshotList = factory.singletonInstance(*model->entity(QStringLiteral("SnapshotList")));
        ASSERT_NE(workspace.data(), nullptr);
        ASSERT_NE(snapshotList.data(), nullptr);
    }

    void TearDown() override
    {
        // The held objects go first, then the data set, then the model, the reverse of the order
        // in which SetUp made them. The data set was built on the model, and the objects are
        // instances of the model's entities.
        workspace.reset();
        snapshotList.reset();
        delete dataSet;
        delete model;
    }

    ManagedObjectPtr create(const char* name) const
    {
        return model->entity(QString::fromLatin1(name))->createInstance(QUuid::createUuid());
    }

    // Gives the destination only when there is exactly one. None and two or more both come back as
    // null, so a part made twice fails the caller's null check just like a part not made at all.
    static ManagedObject* only(ManagedObject* object, const char* relationship)
    {
        const QList<ManagedObject*> destinations = object->relationship(relationship)->destinations(false);
        return destinations.size() == 1 ? destinations.first() : nullptr;
    }

    Model* model = nullptr;
    ManagedObjectDataSet* dataSet = nullptr;
    ManagedObjectPtr workspace;
    ManagedObjectPtr snapshotList;
};
} // namespace

TEST_F(MainModelTest, NewProjectSingletonsAreInTheGraph)
{
    EXPECT_TRUE(workspace->isInGraph());
    EXPECT_TRUE(snapshotList->isInGraph());
    EXPECT_TRUE(ManagedObjectTracker::trackedObjects(model).isEmpty());
    EXPECT_EQ(dataSet->undoStack()->count(), 0);
}

TEST_F(MainModelTest, NewEventGetsOneOfEachRequiredPart)
{
    ManagedObjectPtr event = create("Event");
    {
        // The inner block ends the macro before the checks below. The parts made during completion
        // must fall into this one macro, which is why the undo stack is expected to hold a single
        // entry.
        UndoMacroScope scope(QStringLiteral("New Event"));
        ASSERT_TRUE(initializeNewObject(event.data()));
    }
    const struct
    {
        const char* relationship;
        const char* entity;
    } parts[] = { { "mixer", "EventMixer" }, { "masterTrack", "MasterTrack" }, { "mixerInput", "MixerInput" },
        { "automatableProperties", "EventAutomatableProperties" }, { "markerTracks", "MarkerTrack" },
        { "timeline", "Timeline" } };
    for (const auto& part : parts) {
        ManagedObject* made = only(event.data(), part.relationship);
        // Fatal on purpose: the next line dereferences the pointer. The streamed relationship name
        // tells which row of the table failed.
        ASSERT_NE(made, nullptr) << part.relationship;
        EXPECT_EQ(made->entity()->name(), QLatin1String(part.entity));
        EXPECT_TRUE(made->isInGraph()) << part.entity;
    }
    // The master track's mixer master is made with it and linked to the event's mixer by its path.
    ManagedObject* master = only(only(event.data(), "masterTrack"), "mixerGroup");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->entity()->name(), QLatin1String("EventMixerMaster"));
    // Two nulls would also compare equal here, but the loop above has already shown that the event
    // has exactly one mixer.
    EXPECT_EQ(only(master, "mixer"), only(event.data(), "mixer"));
    EXPECT_TRUE(event->isInGraph());
    EXPECT_TRUE(ManagedObjectTracker::trackedObjects(model).isEmpty());
    EXPECT_EQ(dataSet->undoStack()->count(), 1);

    // A second completion makes nothing new.
    const int trackers = model->entity(QStringLiteral("MarkerTrack"))->instances(false).size();
    ASSERT_TRUE(initializeNewObject(event.data()));
    // The count covers the entity's instances in the whole model, so a further marker track would
    // raise it even if it were never linked to the event.
    EXPECT_EQ(model->entity(QStringLiteral("MarkerTrack"))->instances(false).size(), trackers);
}

TEST_F(MainModelTest, PlatformJoinsTheWorkspaceWithNewEncodingSettings)
{
    ManagedObjectPtr platform = create("Platform");
    ASSERT_TRUE(initializeNewObject(platform.data()));
    EXPECT_EQ(only(platform.data(), "workspace"), workspace.data());
    ManagedObject* settings = only(platform.data(), "encodingSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->entity()->name(), QLatin1String("EncodingSetting"));
    // Checks the link from the other end: the new settings object must point back to the platform
    // it was made for.
    EXPECT_EQ(only(settings, "encodable"), platform.data());
}
