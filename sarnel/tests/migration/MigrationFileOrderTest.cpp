// The order in which a migration takes a project's files: the workspace first, then folder by
// folder, each folder's files by name, whatever order the files were created in.
#include "MigrationTask.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Creates nearly empty files in a temporary folder, asks projectFilesInOrder() for the project's
// files and compares the answer, made relative to that folder, with a full expected list. touch()
// makes the files and relativeTo() strips the folder, whose name differs on every run. Since whole
// lists are compared, an extra file fails a test just as a wrong order does.
void touch(const QDir& root, const QString& relative)
{
    QDir().mkpath(QFileInfo(root.filePath(relative)).absolutePath());
    QFile file(root.filePath(relative));
    // Opening a file does not create folders, hence the mkpath() first. A failed assertion leaves
    // only this helper, and the calling test runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QStringList relativeTo(const QDir& root, const QStringList& files)
{
    QStringList relative;
    for (const QString& file : files)
        relative.append(root.relativeFilePath(file));
    return relative;
}

TEST(MigrationFileOrder, WorkspaceFirstThenFoldersAndFilesSortedWhateverTheCreationOrder)
{
    // Workspace.xml leads although `Audio Bin` sorts before `Metadata`. Master.xml comes before
    // the subfolders because a folder's own files precede those of the folders below it.
    const QStringList expected = {
        "Metadata/Workspace.xml",
        "Audio Bin/Kick.audiofile",
        "Audio Bin/Snare.audiofile",
        "Metadata/Master.xml",
        "Metadata/AudioFile/{11111111-0000-0000-0000-000000000000}.xml",
        "Metadata/Event/{00000000-0000-0000-0000-00000000000a}.xml",
        "Metadata/Event/{00000000-0000-0000-0000-00000000000b}.xml",
        "Metadata/Group/{00000000-0000-0000-0000-00000000000c}.xml",
        "Metadata/Snapshot/{00000000-0000-0000-0000-00000000000d}.xml",
    };
    // QMap iterates by key, so `./Audio Bin` comes before `./Metadata` although it is written last
    // here.
    const QMap<QString, QSet<QString>> folders = {
        { "./Metadata", { "xml" } },
        { "./Metadata/Event", { "xml" } },
        { "./Metadata/Snapshot", { "xml" } },
        { "./Metadata/Group", { "xml" } },
        { "./Metadata/AudioFile", { "xml" } },
        { "./Audio Bin", { "audiofile", "binfolder" } },
    };
    for (const bool reversed : { false, true }) {
        SCOPED_TRACE(reversed ? "created in reverse order" : "created in order");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDir root(dir.path());
        QStringList creation = expected;
        if (reversed)
            std::reverse(creation.begin(), creation.end());
        for (const QString& file : qAsConst(creation))
            touch(root, file);
        touch(root, "Metadata/Notes.txt"); // a suffix no entity has
        // Its last suffix is xml, so the suffix set alone would let it in.
        touch(root, "Metadata/Event/{00000000-0000-0000-0000-00000000000a}.user.xml"); // a per-user companion
        // The empty last argument means that no older project file is named.
        EXPECT_EQ(relativeTo(root, MigrationTask::projectFilesInOrder(root, folders, QString())), expected);
    }
}

TEST(MigrationFileOrder, AnOlderProjectFileComesFirstEvenWhenAnotherFileSortsBeforeIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    // Aardvark.tags lies in the same folder as Shop.kavro and sorts before it, so name order alone
    // would put it first.
    for (const char* file : { "Shop.kavro", "Aardvark.tags", "Banks/Music.folder", "Folders/Ambience.folder",
             "Mixing Desk/Music.folder", "Mixing Desk/Footsteps {00000000-0000-0000-0000-000000000001}.input" })
        touch(root, file);
    const QMap<QString, QSet<QString>> folders = {
        { ".", { "kavro", "tags" } },
        { "./Banks", { "folder" } },
        { "./Folders", { "folder" } },
        { "./Mixing Desk", { "folder", "input" } },
    };
    // Within Mixing Desk the name decides, not the suffix: Footsteps precedes Music although
    // `folder` sorts before `input`.
    const QStringList expected = { "Shop.kavro", "Aardvark.tags", "Banks/Music.folder", "Folders/Ambience.folder",
        "Mixing Desk/Footsteps {00000000-0000-0000-0000-000000000001}.input", "Mixing Desk/Music.folder" };
    EXPECT_EQ(relativeTo(root, MigrationTask::projectFilesInOrder(root, folders, root.filePath("Shop.kavro"))),
        expected);
}

} // namespace
