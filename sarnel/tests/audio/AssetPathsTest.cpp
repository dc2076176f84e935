// Asset path rules: folders end in "/", parents and last parts, the plain form accepted from
// project files, and the check that a path on disk stays inside the assets folder.
#include "AudioBin/AssetPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A path counts as a folder by its text, when it ends in a slash, or by the disk, when a folder
// exists there. "Music" has neither, while the temporary folder passes without a trailing slash.
TEST(AssetPaths, FoldersPartsAndParents)
{
    EXPECT_TRUE(isDirectoryPath(QStringLiteral("Music/")));
    EXPECT_FALSE(isDirectoryPath(QStringLiteral("Music")));
    QTemporaryDir disk;
    ASSERT_TRUE(disk.isValid());
    EXPECT_TRUE(isDirectoryPath(disk.path()));
    EXPECT_FALSE(isDirectoryPath(disk.filePath(QStringLiteral("none"))));

    // A trailing slash belongs to the folder itself, so the parent of "Music/Ambience/" is
    // "Music/" and not the path again. Top-level entries have the empty path as parent.
    const char* parents[][2] = { { "a/b/c.wav", "a/b/" }, { "a/", "" }, { "Music/Ambience/", "Music/" }, { "x.wav", "" } };
    for (const auto& c : parents)
        EXPECT_EQ(parentFolderPathOf(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
    // For a folder the name before the last slash counts, so "a/b/" gives "b". An empty path and a
    // lone slash have no part to give.
    const char* lasts[][2] = { { "a/b/", "b" }, { "", "" }, { "a/b/c.wav", "c.wav" }, { "/", "" } };
    for (const auto& c : lasts)
        EXPECT_EQ(lastPathComponent(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

TEST(AssetPaths, OnlyPlainRelativePathsAreAccepted)
{
    // ".." is refused only as a whole part: "a..b.wav" passes, while "a/../b/" fails although it
    // would end inside the folder. One letter and a colon reads as a drive, with or without a
    // slash after it; "1:/x.wav" passes because a digit is no drive letter. One slash at the end
    // marks a folder, two leave an empty part.
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        { "", true }, { "x.wav", true }, { "Music/Ambience/", true }, { "Music/wind.wav", true },
        { "names with spaces/a..b.wav", true },
        { "../x.wav", false }, { "a/../../x.wav", false }, { "/etc/x.wav", false }, { "a\\b.wav", false },
        { "C:/x.wav", false }, { "c:x.wav", false }, { "a//b.wav", false }, { "a/..", false }, { "/", false },
        { "Music//", false }, { "..", false }, { "a/../b/", false }, { "1:/x.wav", true }, { "x:", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAcceptableAssetPath(QString::fromLatin1(c.path)), c.accepted) << c.path;
}

// Unlike the check of the text alone, this one needs real folders, because a link can only be
// recognised on disk.
TEST(AssetPaths, APathOnDiskStaysInsideOnlyBelowTheFolderWithLinksResolved)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir top(root.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("Assets/Music")));
    ASSERT_TRUE(top.mkpath(QStringLiteral("AssetsOther")));
    ASSERT_TRUE(top.mkpath(QStringLiteral("outside")));
    // Creates Assets/linked pointing at the sibling folder "outside". Its text lies below Assets,
    // but its target doesn't.
    ASSERT_TRUE(QFile::link(top.filePath(QStringLiteral("outside")), top.filePath(QStringLiteral("Assets/linked"))));
    const QDir assets(top.filePath(QStringLiteral("Assets")));
    // The folder itself counts as inside. Paths that don't exist yet have to work too, even with
    // two missing folders above the file, since a new asset is checked before it is written.
    struct Case {
        const char* path; // below the temporary folder
        bool inside;
    } cases[] = {
        { "Assets", true },
        { "Assets/Music", true },
        { "Assets/Music/new.wav", true },        // does not exist yet
        { "Assets/new/deeper/x.wav", true },
        { "AssetsOther/x.wav", false },          // a prefix is no boundary
        { "outside/x.wav", false },
        { "Assets/linked/x.wav", false },        // a link out of the folder
        { "Assets/linked", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathStaysInsideFolder(top.filePath(QString::fromLatin1(c.path)), assets), c.inside) << c.path;
}

// Pins the unit of the stamp and the rule that a failed call leaves both outputs alone.
TEST(AssetPaths, AFileStampIsItsTimeToTheNanosecondAndItsSizeForRegularFilesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.wav"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
    // Opened again for the time alone, after the write is finished, because writing the bytes
    // would set a new modification time. setFileTime() needs an open file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();

    qint64 modified = -1;
    qint64 size = -1;
    ASSERT_TRUE(regularFileStamp(path, &modified, &size));
    // Milliseconds times 1,000,000 are nanoseconds. The 123 ms in the chosen time would be lost if
    // the stamp were cut to whole seconds.
    EXPECT_EQ(modified, 1700000000123LL * 1000000);
    EXPECT_EQ(size, 5);
    // A missing file, an existing folder and an empty path all count as no regular file.
    for (const QString& none : { dir.filePath(QStringLiteral("none.wav")), dir.path(), QString() }) {
        // One variable serves as both outputs, so a write to either would change the 7.
        qint64 untouched = 7;
        EXPECT_FALSE(regularFileStamp(none, &untouched, &untouched)) << none.toStdString();
        EXPECT_EQ(untouched, 7);
    }
}
