/*
 * Exercises two helpers against real files: userDataPath, which takes its base folder from the
 * environment, and removeEntriesOlderThan, which prunes a folder by age. The path tests set their
 * variables through an EnvironmentScope, then compare the returned path and, in the table test,
 * look for the folder on disk. The pruning tests build what they need with touch, mkpath and links
 * inside a QTemporaryDir, call the helper and check what is left. They use two limits: 7 days,
 * which fresh files should outlast, and -1 day, which puts the cut-off in the future so that age
 * spares nothing.
 */
#include "UserDataPath.h"

#include "EnvironmentScope.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The folder of path has to exist, as QFile::open creates the file but no parent. A failed ASSERT
// here returns from touch alone, so the calling test records the failure and goes on.
void touch(const QString& path, const QDateTime& modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

TEST(UserDataPath, BaseFollowsEnvironmentInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString local = dir.path() + QStringLiteral("/local");
    const QString roaming = dir.path() + QStringLiteral("/roaming");
    const QString xdg = dir.path() + QStringLiteral("/xdg");
    const QString home = dir.path() + QStringLiteral("/home");

    const struct
    {
        QString localAppData, appData, xdgDataHome;
        QString expectedBase;
    } cases[] = {
        { local, roaming, xdg, local },
        { QString(), roaming, xdg, roaming },
        { QString(), QString(), xdg, xdg },
        { QString(), QString(), QString(), home + QStringLiteral("/.local/share") },
    };
    for (const auto& c : cases) {
        EnvironmentScope env;
        env.set("HOME", home.toUtf8());
        // A null QString means unset, while an empty but non-null one would be set as an empty
        // value. Together with HOME, each row fixes all four variables, so the machine's own
        // environment cannot decide a result.
        auto apply = [&env](const char* name, const QString& value) {
            if (value.isNull())
                env.unset(name);
            else
                env.set(name, value.toUtf8());
        };
        apply("LOCALAPPDATA", c.localAppData);
        apply("APPDATA", c.appData);
        apply("XDG_DATA_HOME", c.xdgDataHome);

        const QString base = c.expectedBase + QStringLiteral("/Zevo Sarnel");
        EXPECT_EQ(userDataPath(), base);
        EXPECT_EQ(userDataPath(QStringLiteral("Logs")), base + QStringLiteral("/Logs"));
        // Nothing in the test makes this folder: the userDataPath call with a sub-folder has to
        // create it.
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Logs")).isDir());
    }
}

TEST(UserDataPath, EmptyLocalAppDataFallsBackToAppData)
{
    QTemporaryDir dir;
    EnvironmentScope env;
    // Set but empty, unlike the unset rows of the table test: it must count as absent, or the path
    // would start with nothing.
    env.set("LOCALAPPDATA", QByteArray());
    env.set("APPDATA", dir.path().toUtf8());
    EXPECT_EQ(userDataPath(QStringLiteral("Temp")), dir.path() + QStringLiteral("/Zevo Sarnel/Temp"));
}

TEST(RemoveEntriesOlderThan, RemovesOnlyOldFilesAndEmptiedFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    const QDateTime now = QDateTime::currentDateTime();
    QDir(root).mkpath(QStringLiteral("old/inner"));
    QDir(root).mkpath(QStringLiteral("kept"));
    touch(root + QStringLiteral("/recent.txt"), now.addDays(-1));
    touch(root + QStringLiteral("/stale.txt"), now.addDays(-8));
    touch(root + QStringLiteral("/old/inner/a.txt"), now.addDays(-9));
    touch(root + QStringLiteral("/kept/.hidden"), now.addDays(-9));

    // Created just now: nothing is old enough, whatever its modification time.
    removeEntriesOlderThan(QDir(root), 7);
    // stale.txt can only stay where the file system tells a birth time, which is that of this run.
    // Without one its modification time is left to judge by, and touch asked for 8 days back
    // against a limit of 7.
    const bool birthTimeKnown = QFileInfo(root + QStringLiteral("/stale.txt")).birthTime().isValid();
    EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/stale.txt")), birthTimeKnown);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/recent.txt")));

    // A cut-off in the future makes everything old: files go, folders go once empty.
    removeEntriesOlderThan(QDir(root), -1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/recent.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/old")));
    // The hidden file is what keeps the folder "kept" from being empty, so both stay.
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/kept/.hidden"))) << "hidden files are not listed";
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/kept")));
    EXPECT_TRUE(QFileInfo::exists(root));
}

TEST(RemoveEntriesOlderThan, DoesNotFollowLinkedFolders)
{
    QTemporaryDir dir;
    const QString outside = dir.path() + QStringLiteral("/outside");
    const QString aged = dir.path() + QStringLiteral("/aged");
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    QDir(dir.path()).mkpath(QStringLiteral("aged"));
    touch(outside + QStringLiteral("/precious.txt"), QDateTime::currentDateTime().addDays(-30));
    ASSERT_TRUE(QFile::link(outside, aged + QStringLiteral("/link")));

    removeEntriesOlderThan(QDir(aged), -1);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/precious.txt")));
}

// A link to a file ages as the file and goes itself, the file staying; a broken link and other
// kinds of entry are not listed and stay.
TEST(RemoveEntriesOlderThan, LinksToFilesGoWithoutTheirFilesAndBrokenLinksStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.path() + QStringLiteral("/outside");
    const QString aged = dir.path() + QStringLiteral("/aged");
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    QDir(dir.path()).mkpath(QStringLiteral("aged/inner"));
    touch(outside + QStringLiteral("/target.txt"), QDateTime::currentDateTime().addDays(-30));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.txt"), aged + QStringLiteral("/inner/link.txt")));
    // gone.txt is never made, so this link is broken from the start.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/gone.txt"), aged + QStringLiteral("/broken.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(aged + QStringLiteral("/pipe")).constData(), 0600), 0);

    removeEntriesOlderThan(QDir(aged), -1);
    // isSymLink looks at the link itself. exists() follows it, and would be false for broken.txt
    // even while the link is still there.
    EXPECT_FALSE(QFileInfo(aged + QStringLiteral("/inner/link.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/target.txt")));
    EXPECT_TRUE(QFileInfo(aged + QStringLiteral("/broken.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(aged + QStringLiteral("/pipe")));
    // Its folder went with the link; the folder holding what stayed is left.
    EXPECT_FALSE(QFileInfo::exists(aged + QStringLiteral("/inner")));
    EXPECT_TRUE(QFileInfo::exists(aged));
}

TEST(RemoveEntriesOlderThan, MissingFolderIsIgnored)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + QStringLiteral("/missing");
    removeEntriesOlderThan(QDir(missing), 7);
    EXPECT_FALSE(QFileInfo::exists(missing));
}
