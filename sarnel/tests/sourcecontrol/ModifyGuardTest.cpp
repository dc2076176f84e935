/*
 * Checks which files checkModifiable lets the user change and which message it gives when it
 * refuses. Each case is a SourceControlFileStat put together by two helpers, so a row shows only
 * the revisions, actions and other users that matter. The first test runs without a classifier and
 * compares result and message together; the second adds a classifier over a temporary project,
 * where object files pass in spite of a state that refuses an asset. The last test covers
 * needsMerge of the same stat type.
 */
#include "SourceControl/ModifyGuard.h"

#include "FileSystem.h"
#include "SourceControl/ProjectFileClassifier.h"
#include "SourceControl/SourceControlFileStat.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Stat = SourceControlFileStat;

// Head comes before have: stat(5, 4, ...) is a file one revision behind, stat(2, 0, ...) one that
// is in the depot but not held locally. The head action is Edit unless a row is about a deletion.
Stat stat(int headRevision, int haveRevision, int action, int headAction = Stat::Edit)
{
    Stat s;
    s.clientFile = QStringLiteral("/p/Assets/a.wav");
    s.headRevision = headRevision;
    s.haveRevision = haveRevision;
    s.action = action;
    s.headAction = headAction;
    return s;
}

// Works on its own copy of the stat and returns it, so it can be wrapped around stat() inside a
// table row.
Stat withOtherUser(Stat s, const QString& user)
{
    Stat::OtherUserStat other;
    other.otherUser = user;
    other.otherAction = Stat::Edit;
    s.otherUserStats.append(other);
    return s;
}

TEST(ModifyGuardTest, EachStateIsAllowedOrRefusedWithItsMessage)
{
    const QString outOfSync = QStringLiteral(
        "Unable to modify \"/p/Assets/a.wav\" as it is out of sync. Please sync to latest to ensure your project is up-to-date.");
    const QString inServer = QStringLiteral("A file with the path \"/p/Assets/a.wav\" already exists in the server. Please "
                                            "sync to latest to ensure your project is up-to-date.");
    struct Case
    {
        const char* what;
        Stat stat;
        bool allowed;
        // Empty for the allowed rows, which must leave the error blank.
        QString message;
    };
    const Case cases[] = {
        { "deleted at head, in use elsewhere", withOtherUser(stat(3, 1, Stat::None, Stat::Delete), QStringLiteral("kim")), true, {} },
        { "never in the depot", stat(0, 0, Stat::None), true, {} },
        { "opened for add, in use elsewhere", withOtherUser(stat(0, 0, Stat::Add), QStringLiteral("kim")), true, {} },
        { "up to date", stat(4, 4, Stat::None), true, {} },
        { "out of date, not opened", stat(5, 4, Stat::None), false, outOfSync },
        { "out of date, opened for edit", stat(5, 4, Stat::Edit), true, {} },
        { "only in the depot", stat(2, 0, Stat::None), false, inServer },
        { "only in the depot, opened here", stat(2, 0, Stat::Edit), false, inServer },
        { "in use by a named user", withOtherUser(stat(4, 4, Stat::None), QStringLiteral("kim")), false,
            QStringLiteral("Unable to modify \"/p/Assets/a.wav\" as it is in use by kim.") },
        { "in use by an unnamed user", withOtherUser(stat(4, 4, Stat::Edit), QString()), false,
            QStringLiteral("Unable to modify \"/p/Assets/a.wav\" as it is in use by another user.") },
    };
    for (const Case& c : cases) {
        // New for each case, so the message of a refused row cannot be taken for that of the next
        // one.
        QString error;
        EXPECT_EQ(checkModifiable(c.stat, nullptr, error), c.allowed) << c.what;
        EXPECT_EQ(error, c.message) << c.what;
    }
}

TEST(ModifyGuardTest, ObjectFilesPassWhereAssetsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileSystem files;
    files.setSourceDirectory(QDir(dir.path()));
    files.addContentType(ProjectFileClassifier::ObjectFileContent, { QStringLiteral("Metadata/Event"), { QStringLiteral("xml") } });
    FileSystem assets;
    assets.setSourceDirectory(QDir(dir.filePath(QStringLiteral("Assets"))));
    const ProjectFileClassifier classifier(&files, &assets);

    // Both out of date (5 against 4) and in use by kim. Either alone refuses a file in the table
    // above, so only its place among the object files can let this one pass.
    Stat object = withOtherUser(stat(5, 4, Stat::None), QStringLiteral("kim"));
    object.clientFile = dir.filePath(QStringLiteral("Metadata/Event/{1}.xml"));
    QString error;
    EXPECT_TRUE(checkModifiable(object, &classifier, error));
    EXPECT_TRUE(error.isEmpty());

    // Only the path differs from the object. Both reasons for a refusal hold, and the expected
    // message shows that the other user is reported ahead of the old revision.
    Stat asset = object;
    asset.clientFile = dir.filePath(QStringLiteral("Assets/a.wav"));
    EXPECT_FALSE(checkModifiable(asset, &classifier, error));
    EXPECT_EQ(error, QStringLiteral("Unable to modify \"%1\" as it is in use by kim.").arg(asset.clientFile));
}

TEST(SourceControlFileStatTest, MergeIsNeededOnlyForLocalChangesOnOldRevisionsOrUnresolvedConflicts)
{
    struct Case
    {
        const char* what;
        Stat stat;
        bool unresolved;
        bool needsMerge;
    };
    // An unresolved conflict calls for a merge even on the head (5, 5), but not when the file was
    // moved away or is deleted on both sides, although those two rows carry the flag as well.
    const Case cases[] = {
        { "edit on an old revision", stat(5, 4, Stat::Edit), false, true },
        { "edit on the head", stat(5, 5, Stat::Edit), false, false },
        { "not opened, out of date", stat(5, 4, Stat::None), false, false },
        { "moved away", stat(5, 4, Stat::MovedFrom), true, false },
        { "deleted on both sides", stat(5, 4, Stat::Delete, Stat::Delete), true, false },
        { "unresolved conflict on the head", stat(5, 5, Stat::Edit), true, true },
    };
    for (const Case& c : cases) {
        Stat s = c.stat;
        s.hasUnresolvedConflicts = c.unresolved;
        EXPECT_EQ(s.needsMerge(), c.needsMerge) << c.what;
    }
}

} // namespace
