#include "PersistenceTestSupport.h"

#include "RestorePoint.h"

#include <sys/stat.h>

using namespace persistence_test;

class RestorePointTest : public PersistenceTest
{
protected:
    QString path(const QString& relative) const { return QDir(projectFolder()).filePath(relative); }
};

TEST_F(RestorePointTest, FolderNameSkipsTakenNames)
{
    QDir(projectFolder()).mkdir(QStringLiteral(".restore"));
    QDir(projectFolder()).mkdir(QStringLiteral(".restore1"));
    RestorePoint point { QDir(projectFolder()) };
    ASSERT_TRUE(point.isValid());
    EXPECT_EQ(point.folder().dirName(), QStringLiteral(".restore2"));
    point.destroy();
    EXPECT_TRUE(QDir(projectFolder())
                    .entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden)
                    .isEmpty());
    EXPECT_FALSE(point.isValid());
}

TEST_F(RestorePointTest, RestorePutsBackChangedRemovedAndNewFiles)
{
    writeAll(path(QStringLiteral("Metadata/a.xml")), "old a");
    writeAll(path(QStringLiteral("Metadata/b.xml")), "old b");
    writeAll(path(QStringLiteral("Metadata/empty.xml")), QByteArray());
    RestorePoint point { QDir(projectFolder()) };
    ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/a.xml"))));
    ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/b.xml"))));
    ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/new.xml"))));
    ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/empty.xml"))));
    // A folder is accepted and copies nothing.
    EXPECT_TRUE(point.addFile(path(QStringLiteral("Metadata"))));

    writeAll(path(QStringLiteral("Metadata/a.xml")), "new a");
    QFile::remove(path(QStringLiteral("Metadata/b.xml")));
    writeAll(path(QStringLiteral("Metadata/new.xml")), "created");
    writeAll(path(QStringLiteral("Metadata/empty.xml")), "filled");
    // A file the save made read-only is still replaced.
    QFile(path(QStringLiteral("Metadata/a.xml"))).setPermissions(QFileDevice::ReadOwner);

    ASSERT_TRUE(point.restore()) << point.errorString().toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("Metadata/a.xml"))), QByteArray("old a"));
    EXPECT_EQ(readAll(path(QStringLiteral("Metadata/b.xml"))), QByteArray("old b"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Metadata/new.xml"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Metadata/empty.xml"))));
    // The restore folder stays until destroyed.
    EXPECT_TRUE(point.folder().exists());
    point.destroy();
    EXPECT_FALSE(point.folder().exists());
}

// A save replaces an object file by renaming its new content over it: the restore point keeps the old file
// by a second link instead of a copy. A file it did not get to replace shares that link: putting the project
// back and removing the restore point leave it as it was, its permissions too.
TEST_F(RestorePointTest, FilesReplacedWholeAreKeptByALinkAndPutBackWithTheirPermissions)
{
    const QString replaced = path(QStringLiteral("Metadata/replaced.xml"));
    const QString untouched = path(QStringLiteral("Metadata/untouched.xml"));
    const QString inPlace = path(QStringLiteral("Metadata/Workspace.xml"));
    writeAll(replaced, "old replaced");
    writeAll(untouched, "old untouched");
    writeAll(inPlace, "old in place");
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(untouched, readOnly));
    const auto inode = [](const QString& file) {
        struct stat info = {};
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
    };
    const quint64 untouchedInode = inode(untouched);

    RestorePoint point { QDir(projectFolder()) };
    point.setFilesReplacedWhole({ replaced, untouched });
    for (const QString& file : { replaced, untouched, inPlace })
        ASSERT_TRUE(point.addFile(file)) << point.errorString().toStdString();
    const auto copyOf = [&](const QString& file) {
        return point.folder().filePath(QDir(projectFolder()).relativeFilePath(file));
    };
    EXPECT_EQ(inode(copyOf(replaced)), inode(replaced)) << "kept by a link";
    EXPECT_NE(inode(copyOf(inPlace)), inode(inPlace)) << "a file that may be written in place is copied";
    ASSERT_TRUE(point.commit()) << point.errorString().toStdString();

    // The save replaces one file, writes another in place and is interrupted before the third.
    const QString staged = path(QStringLiteral(".unsaved/Metadata/replaced.xml"));
    writeAll(staged, "new replaced");
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(replaced).constData()), 0);
    writeAll(inPlace, "new in place");

    ASSERT_TRUE(point.restore()) << point.errorString().toStdString();
    EXPECT_EQ(readAll(replaced), QByteArray("old replaced"));
    EXPECT_EQ(readAll(inPlace), QByteArray("old in place"));
    point.destroy();
    EXPECT_FALSE(point.folder().exists());
    EXPECT_EQ(readAll(untouched), QByteArray("old untouched"));
    EXPECT_EQ(QFile::permissions(untouched) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), readOnly);
    EXPECT_EQ(inode(untouched), untouchedInode);
}

TEST_F(RestorePointTest, AddingAFileTwiceInvalidatesThePoint)
{
    writeAll(path(QStringLiteral("a.xml")), "a");
    RestorePoint point { QDir(projectFolder()) };
    ASSERT_TRUE(point.addFile(path(QStringLiteral("a.xml"))));
    EXPECT_FALSE(point.addFile(path(QStringLiteral("a.xml"))));
    EXPECT_TRUE(point.errorString().contains(QStringLiteral("has already been added to restore point.")));
    EXPECT_FALSE(point.isValid());
    EXPECT_FALSE(point.restore());
    // An invalid point was never complete, so nothing can be rolled back from it: its destroy removes it,
    // and the save that failed leaves no backup of its own in the project.
    point.destroy();
    EXPECT_FALSE(point.folder().exists());
}

TEST_F(RestorePointTest, MovesAreRefusedWhenEitherEndIsTaken)
{
    RestorePoint point { QDir(projectFolder()) };
    EXPECT_TRUE(point.addMove(path(QStringLiteral("a")), path(QStringLiteral("b"))));
    struct Case
    {
        const char* from;
        const char* to;
    };
    const Case refused[] = { { "b", "c" }, { "a", "d" }, { "e", "b" }, { "e", "a" } };
    for (const Case& c : refused) {
        EXPECT_FALSE(point.addMove(path(QLatin1String(c.from)), path(QLatin1String(c.to))))
            << c.from << "->" << c.to;
        EXPECT_TRUE(point.errorString().contains(
            QStringLiteral("The source and destination for file move already exists.")));
    }
    // A refused move leaves the point usable.
    EXPECT_TRUE(point.isValid());

    writeAll(path(QStringLiteral("b")), "moved");
    ASSERT_TRUE(point.restore());
    EXPECT_EQ(readAll(path(QStringLiteral("a"))), QByteArray("moved"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("b"))));
}

TEST_F(RestorePointTest, RestoreStopsAtTheFirstFileItCannotPutBack)
{
    writeAll(path(QStringLiteral("blocked/a.xml")), "old");
    RestorePoint point { QDir(projectFolder()) };
    ASSERT_TRUE(point.addFile(path(QStringLiteral("blocked/a.xml"))));
    // A folder where the file should go cannot be removed as a file.
    QFile::remove(path(QStringLiteral("blocked/a.xml")));
    QDir().mkpath(path(QStringLiteral("blocked/a.xml/inner")));
    EXPECT_FALSE(point.restore());
    EXPECT_TRUE(point.errorString().startsWith(QStringLiteral("Failed to restore.")))
        << point.errorString().toStdString();
    QFile(path(QStringLiteral("blocked/a.xml")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(RestorePointTest, InterruptedSaveIsRolledBackOnlyWhenItsBackupWasComplete)
{
    writeAll(path(QStringLiteral("Metadata/a.xml")), "old a");
    {
        // Backup complete, then the save was interrupted after overwriting a file.
        RestorePoint point { QDir(projectFolder()) };
        ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/a.xml"))));
        ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/new.xml"))));
        ASSERT_TRUE(point.commit());
    }
    writeAll(path(QStringLiteral("Metadata/a.xml")), "half");
    writeAll(path(QStringLiteral("Metadata/new.xml")), "new");
    QString error;
    ASSERT_TRUE(RestorePoint::recoverInterruptedSave(QDir(projectFolder()), error)) << error.toStdString();
    EXPECT_EQ(readAll(path(QStringLiteral("Metadata/a.xml"))), QByteArray("old a"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Metadata/new.xml"))));
    EXPECT_TRUE(QDir(projectFolder())
                    .entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden)
                    .isEmpty());

    {
        // Interrupted while backing up: nothing was written yet, nothing is rolled back.
        RestorePoint point { QDir(projectFolder()) };
        ASSERT_TRUE(point.addFile(path(QStringLiteral("Metadata/a.xml"))));
    }
    writeAll(path(QStringLiteral("Metadata/a.xml")), "edited since");
    ASSERT_TRUE(RestorePoint::recoverInterruptedSave(QDir(projectFolder()), error));
    EXPECT_EQ(readAll(path(QStringLiteral("Metadata/a.xml"))), QByteArray("edited since"));
    EXPECT_TRUE(QDir(projectFolder())
                    .entryList({ QStringLiteral(".restore*") }, QDir::Dirs | QDir::Hidden)
                    .isEmpty());
}
