// Reloading the object files a revert or sync changed: collected per file, reloaded once on
// completion with the undo history cleared, and a reload that causes another completion does
// not start a second one.
#include "SourceControl/SourceControlReloader.h"

#include "../persistence/PersistenceTestSupport.h"
#include "Framework/PathUtilities.h"
#include "UndoStack.h"

#include <QUndoCommand>

#include <memory>

namespace {

// A missing object file of the project, outside the per-user folders.
QString missingObjectFile(FileSystem* files)
{
    const QDir user = files->contentDirectory(1);
    for (const ContentFolder& folder : files->contentFolders(0)) {
        if (!isPathInsideDirectory(folder.folder().absolutePath(), user) && !folder.extensions().isEmpty())
            return folder.folder().absoluteFilePath(
                QStringLiteral("{5d0e6a70-0000-4000-8000-00000000000a}.%1").arg(folder.extensions().first()));
    }
    return {};
}

TEST(SourceControlReloaderTest, AReloadIsNotReenteredAndClearsTheUndoHistory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    persistence_test::Project project(dir.path());
    ASSERT_NE(project.create(project.model->rootEntity()->name()), nullptr);
    const QString objectFile = missingObjectFile(project.dataSet->fileSystem());
    ASSERT_FALSE(objectFile.isEmpty());

    SourceControlReloader reloader(project.dataSet);
    reloader.checkForReload(objectFile);
    ASSERT_EQ(reloader.pendingPaths(), QSet<QString> { objectFile });

    UndoStack* undo = project.dataSet->undoStack();
    ASSERT_NE(undo, nullptr);
    undo->push(new QUndoCommand(QStringLiteral("edit")));
    ASSERT_EQ(undo->count(), 1);
    // Clearing the history is the reload's first step: a reload started from there must
    // return at once and leave the pending file to the running one.
    int innerCalls = 0;
    int pendingAfterInner = -1;
    QObject::connect(undo, &QUndoStack::indexChanged, [&] {
        ++innerCalls;
        reloader.reloadFiles();
        pendingAfterInner = reloader.pendingPaths().size();
    });
    reloader.reloadFiles();
    EXPECT_GE(innerCalls, 1);
    EXPECT_EQ(pendingAfterInner, 1);
    EXPECT_EQ(undo->count(), 0);
    EXPECT_TRUE(reloader.pendingPaths().isEmpty());

    // Once done, the next reload runs again.
    undo->disconnect();
    undo->push(new QUndoCommand(QStringLiteral("edit")));
    reloader.checkForReload(objectFile, true);
    reloader.reloadFiles();
    EXPECT_EQ(undo->count(), 0);
    EXPECT_TRUE(reloader.pendingPaths().isEmpty());
    // With nothing pending the history stays.
    undo->push(new QUndoCommand(QStringLiteral("edit")));
    reloader.reloadFiles();
    EXPECT_EQ(undo->count(), 1);
}

TEST(SourceControlReloaderTest, AFailingReloadLeavesTheGuardSoTheNextOneRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without a root object every reload of the registry fails.
    persistence_test::Project project(dir.path());
    const QString objectFile = missingObjectFile(project.dataSet->fileSystem());
    ASSERT_FALSE(objectFile.isEmpty());
    SourceControlReloader reloader(project.dataSet);
    reloader.checkForReload(objectFile, true);
    EXPECT_ANY_THROW(reloader.reloadFiles());
    // The file stays pending, and the next completion tries again instead of returning at once.
    EXPECT_EQ(reloader.pendingPaths(), QSet<QString> { objectFile });
    EXPECT_ANY_THROW(reloader.reloadFiles());
}

} // namespace
