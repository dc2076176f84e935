// A folder's item list is not stored: a reopened project rebuilds it folders first, then by
// name without regard to letter case.
#include "EventModelTestSupport.h"

#include "Model/EventFolder.h"
#include "Model/MasterEventFolder.h"
#include "Workspace.h"

#include <QDir>

using namespace persistence_test;

namespace {

class EventFolderOrderTest : public EventModelTest
{
};

QStringList names(const QList<WorkspaceItem*>& items)
{
    QStringList result;
    for (WorkspaceItem* item : items)
        result.append(item->stringPropertyValue("name"));
    return result;
}

} // namespace

TEST_F(EventFolderOrderTest, AReopenedFolderListsSubFoldersFirstThenNamesIgnoringCase)
{
    // Added in an order that neither a plain text sort nor the insertion order gives back.
    const char* const eventNames[] = { "b", "C", "A", "a2" };
    for (const char* name : eventNames) {
        Event* event = newEvent();
        ASSERT_NE(event, nullptr);
        edit([&] { event->setPropertyValue("name", QString::fromLatin1(name)); });
    }
    edit([&] { qobject_cast<Folder*>(workspace->masterEventFolder())->findOrCreateFolderPath(QStringLiteral("Zfolder")); });
    const QUuid folderId = workspace->masterEventFolder()->id();

    workspace->setProjectPath(QDir(projectFolder()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(project->dataSet->recoverSingletons());
    ASSERT_TRUE(project->unit->save());
    held.clear();
    project.reset();

    Project reopened(projectFolder());
    ASSERT_NO_THROW(reopened.registry()->load());
    ManagedObject::ensureAllLoaded(reopened.model->entity(QStringLiteral("ManagedObject"))->instances(true).values());
    auto* folder = qobject_cast<Folder*>(reopened.find(folderId));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(names(folder->items()).join(QLatin1Char(',')).toStdString(), "Zfolder,A,a2,b,C");
}
