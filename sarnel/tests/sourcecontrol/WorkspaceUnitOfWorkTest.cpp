// The per-user files a project writes when its window closes: those of the project root, its
// mixer and master asset folder and of every loaded event, next to the files with changed
// per-user data; events never loaded and deleted events are left out.
#include "WorkspaceUnitOfWork.h"

#include "SourceControlProjectTestSupport.h"
#include "Model/Event.h"
#include "UndoMacroScope.h"

#include <QSet>

namespace {

class WorkspaceUnitOfWorkTest : public sc_test::SavedProjectTest
{
protected:
    void SetUp() override
    {
        installInSetUp = false;
        SavedProjectTest::SetUp();
    }

    // A new event in the open project.
    QUuid addEvent()
    {
        UndoMacroScope edit(QStringLiteral("Add Event"));
        ManagedObjectPtr made(dataSet->model()->entity(QStringLiteral("Event"))->createInstance(QUuid::createUuid()));
        auto* event = qobject_cast<Event*>(made.data());
        EXPECT_NE(event, nullptr);
        if (!event)
            return {};
        event->objectCreated();
        event->setUpNewEvent(dataSet->workspace(), false);
        return event->id();
    }

    void reopen()
    {
        // The scripted provider belongs to the model of the project it was made for.
        held = ManagedObjectPtr();
        fake = nullptr;
        dataSet.reset();
        dataSet = std::make_unique<WorkspaceDataSet>(projectFile(), nullptr);
        ASSERT_NE(dataSet->workspace(), nullptr);
    }

    ManagedObject* eventWithId(const QUuid& id) const
    {
        return dataSet->model()->entity(QStringLiteral("Event"))->instanceWithId(id, true);
    }

    QSet<QString> transientPaths() const
    {
        QSet<QString> paths;
        for (ManagedObjectFileMapper* file : dataSet->unitOfWork()->transientFileMappers())
            paths.insert(file->absoluteFilePath());
        return paths;
    }
};

TEST_F(WorkspaceUnitOfWorkTest, TheRootMixerAssetFolderAndLoadedEventsWriteTheirPerUserFiles)
{
    const QUuid opened = addEvent();
    const QUuid untouched = addEvent();
    const QUuid deleted = addEvent();
    ASSERT_TRUE(dataSet->saveAs(projectFile()));
    reopen();

    Workspace* root = dataSet->workspace();
    ASSERT_NE(root->masterAssetFolder(), nullptr);
    ManagedObject* first = eventWithId(opened);
    ManagedObject* third = eventWithId(deleted);
    ASSERT_TRUE(first && third);
    first->ensureLoaded();
    third->ensureLoaded();
    const QString deletedFile = fileOf(third);
    third->deleteObject();

    const QSet<QString> paths = transientPaths();
    for (ManagedObject* object : { static_cast<ManagedObject*>(root), root->mixer(), root->masterAssetFolder(), first })
        EXPECT_TRUE(paths.contains(fileOf(object))) << qPrintable(object->description());
    EXPECT_FALSE(paths.contains(deletedFile));
    // A bus file without per-user changes is not written.
    EXPECT_FALSE(paths.contains(fileOf(mixer()->returnBuses().first())));
    // An event the session never loaded stays out.
    ManagedObject* second = eventWithId(untouched);
    if (second && second->state() == ManagedObject::NotLoaded) {
        const ManagedObjectFileMapper* file = dataSet->registry()->fileMapperForId(untouched);
        ASSERT_NE(file, nullptr);
        EXPECT_FALSE(paths.contains(file->absoluteFilePath()));
    } else {
        ADD_FAILURE() << "the reopened project loaded every event at once";
    }
}

} // namespace
