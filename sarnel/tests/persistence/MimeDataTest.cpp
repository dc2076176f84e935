// Objects on the clipboard and in drag and drop.
#include "ProjectGraph.h"

#include "ManagedObjectCopyMimeData.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ObjectPasteContext.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace persistence_test;

// Adds nothing to the base fixture. Each test makes its projects as locals, so they are destroyed
// before the temporary folder that the base class owns.
class MimeDataTest : public PersistenceTest
{
};

TEST_F(MimeDataTest, CopiedObjectsCarryTheirIdsAndTheStateAtCopyTime)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    const QList<ManagedObject*> folders = addEventFolders(project, 3);
    // Allocated on the heap because the clipboard takes ownership of it further down; the test
    // itself never deletes it.
    auto* copy = new ManagedObjectCopyMimeData(folders);
    const QString expected = QStringList { folders.at(0)->id().toString(), folders.at(1)->id().toString(),
        folders.at(2)->id().toString() }
                                 .join(QStringLiteral("\r\n"));
    EXPECT_EQ(copy->text(), expected);
    EXPECT_EQ(copy->data(QStringLiteral("text/plain; charset=system")), expected.toUtf8());
    EXPECT_FALSE(copy->hasUrls());

    // Editing after copying leaves the copies as they were.
    const QString before = folders.at(0)->stringPropertyValue("name");
    folders.at(0)->property("name")->applyValue(QStringLiteral("Edited later"));
    const QList<ManagedObject*> copies = copy->pasteContext()->copiesOf(folders);
    ASSERT_EQ(copies.size(), 3);
    ManagedObject* first = copies.first();
    EXPECT_EQ(first->stringPropertyValue("name"), before);
    EXPECT_NE(first->id(), folders.at(0)->id());
    EXPECT_EQ(first->entity(), folders.at(0)->entity());

    QGuiApplication::clipboard()->setMimeData(copy);
    EXPECT_EQ(ManagedObjectCopyMimeData::fromClipboard(), copy);
    // Setting plain text replaces the clipboard's content, and Qt then deletes the old mime data,
    // so copy must not be dereferenced from here on.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_EQ(ManagedObjectCopyMimeData::fromClipboard(), nullptr);
}

// An empty list is accepted: no text is set at all, and the paste context still exists, with no
// copies in it.
TEST_F(MimeDataTest, CopyingNothingGivesAnEmptyClipboardForm)
{
    Project project(projectFolder());
    ManagedObjectCopyMimeData copy({});
    EXPECT_FALSE(copy.hasText());
    EXPECT_TRUE(copy.pasteContext()->result().copies.isEmpty());
}

TEST_F(MimeDataTest, DropsFromAnotherProjectAreRefusedWhenTheModelMustMatch)
{
    QTemporaryDir otherFolder;
    Project project(projectFolder());
    // Each project has its own copy of the model, so the two folders created below belong to
    // different models. otherFolder is declared before other and therefore outlives it.
    Project other(otherFolder.path());
    buildMinimalProject(project);
    buildMinimalProject(other);
    ManagedObject* dragged = addEventFolders(other, 1).first();
    ManagedObject* target = addEventFolders(project, 1).first();

    ManagedObjectDragDropMimeData drag;
    drag.setObjects(QStringLiteral("application/x-test-drag"), { dragged });
    EXPECT_TRUE(drag.hasFormat(QStringLiteral("application/x-test-drag")));
    EXPECT_EQ(drag.text(), dragged->id().toString());
    EXPECT_EQ(drag.objects(), QList<ManagedObject*> { dragged });
    // With the last argument true, the dragged object's model must be the target's. With false the
    // same drag passes, but a null target or a plain QMimeData still gives null.
    EXPECT_EQ(ManagedObjectDragDropMimeData::castForTarget(&drag, target, true), nullptr);
    EXPECT_EQ(ManagedObjectDragDropMimeData::castForTarget(&drag, target, false), &drag);
    EXPECT_EQ(ManagedObjectDragDropMimeData::castForTarget(&drag, nullptr, false), nullptr);
    QMimeData plain;
    EXPECT_EQ(ManagedObjectDragDropMimeData::castForTarget(&plain, target, false), nullptr);
}

TEST_F(MimeDataTest, ADragMadeFromAListKeepsOnlyItsManagedObjectsInOrder)
{
    Project project(projectFolder());
    buildMinimalProject(project);
    const QList<ManagedObject*> folders = addEventFolders(project, 2);
    QObject plain;
    // The input is not in creation order: folder 1, a plain QObject, folder 0. The result must be
    // folder 1, folder 0, so entries may be dropped but not sorted.
    ManagedObjectDragDropMimeData mixed(QStringLiteral("application/x-test-drag"), { folders.at(1), &plain, folders.at(0) });
    EXPECT_TRUE(mixed.hasFormat(QStringLiteral("application/x-test-drag")));
    EXPECT_EQ(mixed.objects(), (QList<ManagedObject*> { folders.at(1), folders.at(0) }));

    ManagedObjectDragDropMimeData none(QStringLiteral("application/x-test-drag"), { &plain });
    EXPECT_TRUE(none.objects().isEmpty());
}
