// Tags and the changelist: tags in the master tag folder with their new names and change
// signals passed on by the project root, tagged events in order, and explicitly locked files
// kept by a key that ignores separators and letter case.
#include "ProjectModelTestSupport.h"

#include "Model/NewObject.h"
#include "Model/Tag.h"
#include "Model/TagFolder.h"
#include "Model/WorkspaceChangelist.h"
#include "UndoStack.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Runs tags and the changelist against the workspace that the base fixture sets up. Tags go in
// through the workspace and are moved or taken out through the master folder's relationship, and
// signal spies compare what folder and workspace report for the same edit. Events put on a tag are
// followed on the tag itself, to show that they stay out of the workspace's tag signals. The
// changelist test needs real files in a temporary directory, because locked paths come back with
// their letter case on disk.
class TagTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line reads the workspace it provides. The
        // cast gives null for a folder of another class, and a fatal failure in SetUp keeps the
        // test body from running.
        ProjectMixerTest::SetUp();
        folder = qobject_cast<MasterTagFolder*>(workspace->masterTagFolder());
        ASSERT_NE(folder, nullptr);
    }

    Tag* addTag(const QString& name)
    {
        auto* tag = make<Tag>("Tag");
        if (tag)
            edit([&] {
                // The name is set before the tag joins the workspace, so listeners to the
                // insertion meet a tag that is already named. When no tag could be made, the edit
                // is skipped and the caller gets null.
                tag->setName(name);
                workspace->addTag(tag);
            });
        return tag;
    }

    MasterTagFolder* folder = nullptr;
};

} // namespace

TEST_F(TagTest, NewTagNamesTakeTheLowestFreeNumber)
{
    EXPECT_EQ(folder->name(), QStringLiteral("Master"));
    const struct
    {
        const char* what;
        // The plain name counts as the first choice, ahead of the numbers: with only NewTag1 and
        // NewTag2 present the answer is NewTag. After that the lowest free number from 1 wins, so
        // 1 and 3 leave 2. NewTag01 reads as number 1 and uses it up, while NewTag0 uses up
        // nothing.
        QStringList existing;
        const char* expected;
    } cases[] = {
        { "no tags", {}, "NewTag" },
        { "only numbered names", { "NewTag1", "NewTag2" }, "NewTag" },
        { "a gap", { "NewTag", "NewTag1", "NewTag3" }, "NewTag2" },
        { "zero does not count", { "NewTag", "NewTag0" }, "NewTag1" },
        { "leading zeros", { "NewTag", "NewTag01" }, "NewTag2" },
        { "other letter case does not count", { "newtag" }, "NewTag" },
        { "plain and 2", { "NewTag", "NewTag2" }, "NewTag1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one workspace, so the tags of the previous case must go first or their
        // names would still be taken.
        for (ManagedObject* tag : workspace->tags()) {
            UndoMacroScope scope(QStringLiteral("Remove tag"));
            folder->removeRelationshipDestination("items", tag);
        }
        for (const QString& name : c.existing)
            addTag(name);
        EXPECT_EQ(workspace->newTagName(), QString::fromLatin1(c.expected));
    }
}

TEST_F(TagTest, TagChangesAreAnnouncedByTheFolderAndTheProject)
{
    QSignalSpy folderAdded(folder, &TagFolder::tagAdded);
    QSignalSpy folderInserted(folder, &TagFolder::tagInserted);
    QSignalSpy projectAdded(workspace, &Workspace::tagAdded);
    QSignalSpy projectInserted(workspace, &Workspace::tagInserted);
    // This signal comes from the base folder class, so a new tag has to be announced as a general
    // workspace item too.
    QSignalSpy items(folder, &Folder::workspaceItemInserted);
    Tag* first = addTag(QStringLiteral("Loud"));
    Tag* second = addTag(QStringLiteral("Quiet"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(folderAdded.count(), 2);
    EXPECT_EQ(projectAdded.count(), 2);
    ASSERT_EQ(projectInserted.count(), 2);
    // Argument 0 is the index of the new tag: the second one lands behind the first, at 1.
    EXPECT_EQ(projectInserted.at(1).at(0).toInt(), 1);
    EXPECT_EQ(folderInserted.count(), 2);
    EXPECT_EQ(items.count(), 2);
    EXPECT_EQ(workspace->tags(), (QList<ManagedObject*> { first, second }));
    EXPECT_EQ(workspace->indexOfTag(second), 1);
    // Lookup by name ignores letter case, unlike the choice of a new name, where an existing
    // "newtag" leaves NewTag free.
    EXPECT_EQ(workspace->findTag(QStringLiteral("quiet")), second);
    EXPECT_EQ(workspace->findTag(QStringLiteral("Soft")), nullptr);

    QSignalSpy moved(workspace, &Workspace::tagMoved);
    QSignalSpy removed(workspace, &Workspace::tagRemoved);
    {
        UndoMacroScope scope(QStringLiteral("Move tag"));
        // Moves the second tag from index 1 to 0. The workspace passes on both indexes, the old
        // one first.
        folder->moveRelationshipDestination("items", 1, 0);
    }
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    {
        UndoMacroScope scope(QStringLiteral("Remove tag"));
        folder->removeRelationshipDestination("items", first);
    }
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(workspace->tags(), QList<ManagedObject*> { second });
}

TEST_F(TagTest, LockedFilesAreKeptByKey)
{
    auto* changelist = qobject_cast<WorkspaceChangelist*>(workspace->changelist());
    ASSERT_NE(changelist, nullptr);
    EXPECT_EQ(workspace->changelist(), changelist);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Metadata/Event")));
    const QString real = dir.filePath(QStringLiteral("Metadata/Event/Boom.XML"));
    QFile file(real);
    // Opening for writing creates the file, which has to exist for its letter case to be read back
    // from disk.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QString windowsStyle = real;
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The path goes in with backslashes and in capitals, ending in \METADATA\EVENT\BOOM.XML, and
    // is then asked for with slashes in lower case. Both must lead to the same key.
    changelist->addExplicitlyLockedFiles({ windowsStyle.toUpper() });
    EXPECT_TRUE(changelist->isFileExplicitlyLocked(real.toLower()));
    EXPECT_TRUE(changelist->isFileExplicitlyLocked(real));
    // The key is case-folded; the file comes back with its letter case on disk.
    EXPECT_EQ(changelist->filesExplicitlyLocked(), QStringList { real });

    // A file never locked: nothing changes and no edit is recorded.
    const int edits = project->dataSet->undoStack()->count();
    {
        // The macro is opened on purpose around a call that changes nothing: an empty macro must
        // not leave an entry on the undo stack.
        UndoMacroScope scope(QStringLiteral("Unlock"));
        changelist->removeExplicitlyLockedFile(dir.filePath(QStringLiteral("Other.xml")));
    }
    EXPECT_EQ(project->dataSet->undoStack()->count(), edits);
    EXPECT_TRUE(changelist->isFileExplicitlyLocked(real));
    changelist->removeExplicitlyLockedFile(real);
    EXPECT_FALSE(changelist->isFileExplicitlyLocked(real));

    changelist->addExplicitlyLockedFiles({ real, dir.filePath(QStringLiteral("b.xml")) });
    changelist->clearExplicitlyLockedFiles();
    EXPECT_TRUE(changelist->filesExplicitlyLocked().isEmpty());
    EXPECT_FALSE(changelist->isFileExplicitlyLocked(real));

    changelist->setFilesOnHold({ QStringLiteral("A.xml") });
    EXPECT_EQ(changelist->filesOnHold(), QStringList { QStringLiteral("A.xml") });
}

TEST_F(TagTest, TaggedEventsAreAnnouncedInOrderByTheTagAlone)
{
    EXPECT_EQ(folder->name(), QStringLiteral("Master"));
    Tag* tag = addTag(QStringLiteral("Loud"));
    auto* first = make<ManagedObject>("Event");
    auto* second = make<ManagedObject>("Event");
    ASSERT_TRUE(tag && first && second);
    EXPECT_EQ(tag->indexOfEvent(first), -1);

    // Declared before the context object below, so it is destroyed after the connections whose
    // lambdas write to it by reference.
    QStringList heard;
    // Ends the connections with the test.
    QObject listening;
    QObject::connect(tag, &Tag::eventAdded, &listening, [&](ManagedObject* event) {
        heard.append(QStringLiteral("added %1").arg(event == first ? 1 : 2));
    });
    QObject::connect(tag, &Tag::eventInserted, &listening, [&](int index, ManagedObject* event) {
        heard.append(QStringLiteral("inserted %1 at %2").arg(event == first ? 1 : 2).arg(index));
    });
    QSignalSpy projectAdded(workspace, &Workspace::tagAdded);
    QSignalSpy projectInserted(workspace, &Workspace::tagInserted);
    edit([&] { tag->insertEvent(0, first); });
    // Inserting at 0 again pushes the first event to index 1. The log shows that the added signal
    // precedes the inserted signal for both events.
    edit([&] { tag->insertEvent(0, second); });
    EXPECT_EQ(heard,
        (QStringList { QStringLiteral("added 1"), QStringLiteral("inserted 1 at 0"), QStringLiteral("added 2"),
            QStringLiteral("inserted 2 at 0") }));
    EXPECT_EQ(tag->events(), (QList<ManagedObject*> { second, first }));
    EXPECT_EQ(tag->indexOfEvent(first), 1);
    // The workspace's signals are about tags, so putting events on an existing tag must leave both
    // spies empty.
    EXPECT_EQ(projectAdded.count(), 0);
    EXPECT_EQ(projectInserted.count(), 0);

    QSignalSpy moved(tag, &Tag::eventMoved);
    edit([&] { tag->moveRelationshipDestination("events", 1, 0); });
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 0);
    QSignalSpy removed(tag, &Tag::eventRemoved);
    // The move has put the first event back in front, so this removes the one at index 1. Its
    // index then reads -1, as for an event that was never tagged.
    edit([&] { tag->removeEvent(second); });
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<ManagedObject*>(), second);
    EXPECT_EQ(tag->indexOfEvent(second), -1);
}
