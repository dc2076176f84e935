/*
 * Checks how a second start of the program finds the first one and what it may ask of it. A key
 * made from the program path names a lock file, which lies in the session folder or, failing that,
 * in a private folder under the temporary one. The tests steer that choice through XDG_RUNTIME_DIR
 * and TMPDIR, so the variables must be set before a lock is built. They then cover exclusion
 * between objects and processes, refusal of folders that others could enter, and the parsing of
 * the launch message.
 */
#include "Application.h"
#include "SingleInstanceLock.h"

#include "../framework/EnvironmentScope.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SingleInstanceTest, KeyIsPrefixAndSha1OfProgramPath)
{
    // SHA-1 test vector of "abc".
    EXPECT_EQ(Application::singleInstanceKeyFor(QStringLiteral("abc")),
              QStringLiteral("SarnelSingleApp-a9993e364706816aba3e25717850c26c9cd0d89d"));
    // Programs at different paths get different keys, so two installed copies don't block each
    // other.
    EXPECT_NE(Application::singleInstanceKeyFor(QStringLiteral("/opt/a/zevosarnel-gui")),
              Application::singleInstanceKeyFor(QStringLiteral("/opt/b/zevosarnel-gui")));
}

TEST(SingleInstanceTest, LockIsExclusiveUntilReleased)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    EnvironmentScope env;
    env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());

    // The random part keeps parallel runs of the test from meeting on one name.
    const QString name = QStringLiteral("SarnelSingleApp-test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        SingleInstanceLock first(name);
        EXPECT_EQ(first.filePath(), runtime.path() + QLatin1Char('/') + name + QStringLiteral(".lock"));
        ASSERT_TRUE(first.tryLock());
        EXPECT_TRUE(first.tryLock()); // already held by this object

        SingleInstanceLock second(name);
        // The claim belongs to the object, not to the process. A POSIX record lock taken with
        // fcntl() would be granted again within one process and fail here.
        EXPECT_FALSE(second.tryLock());
        first.release();
        EXPECT_TRUE(second.tryLock());
        EXPECT_FALSE(first.tryLock());
    }
    // Destroying the holder frees the claim.
    SingleInstanceLock third(name);
    EXPECT_TRUE(third.tryLock());

    env.unset("XDG_RUNTIME_DIR");
    // Then a folder of the user's own in the temporary folder TMPDIR names, which the lookup makes: taken away
    // again unless it was there.
    const QString own = QDir::tempPath() + QStringLiteral("/zevosarnel-%1").arg(::geteuid());
    // Remembered before the lookup below creates the folder, so that a folder already in use is
    // left in place. rmdir() also removes nothing but an empty folder.
    const bool there = QFileInfo::exists(own);
    EXPECT_TRUE(SingleInstanceLock(name).filePath().startsWith(own + QLatin1Char('/')));
    if (!there)
        QDir().rmdir(own);
}

TEST(SingleInstanceTest, TheClaimLivesInAFolderOnlyTheUserCanEnter)
{
    QTemporaryDir session;
    QTemporaryDir temp;
    ASSERT_TRUE(session.isValid() && temp.isValid());
    EnvironmentScope env;
    env.set("TMPDIR", temp.path().toUtf8());
    const QString own = temp.path() + QStringLiteral("/zevosarnel-%1").arg(::geteuid());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // The owner's rights plus read and enter for group and others, that is mode 0755.
    const QFileDevice::Permissions open = ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther |
        QFileDevice::ReadGroup | QFileDevice::ExeGroup;

    // The session folder, when it is the user's and closed to others.
    env.set("XDG_RUNTIME_DIR", session.path().toUtf8());
    QString error;
    // QTemporaryDir creates its folder for the owner alone, so it qualifies as it stands.
    EXPECT_EQ(SingleInstanceLock::privateFolder(&error), session.path());

    // A session folder that others may enter, or none, gives a folder of the user's own, made 0700.
    for (bool unset : {false, true}) {
        SCOPED_TRACE(unset ? "no session folder" : "an open session folder");
        // The first pass keeps the variable set but opens its folder to others. The second removes
        // the variable and finds the fallback folder already made by the first, which must be
        // accepted again.
        ASSERT_TRUE(QFile::setPermissions(session.path(), open));
        if (unset)
            env.unset("XDG_RUNTIME_DIR");
        error.clear();
        EXPECT_EQ(SingleInstanceLock::privateFolder(&error), own);
        EXPECT_TRUE(error.isEmpty());
        struct stat info {};
        // lstat() doesn't follow links, so a link to a folder would fail the S_ISDIR check.
        ASSERT_EQ(::lstat(QFile::encodeName(own).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        SingleInstanceLock lock(QStringLiteral("SarnelSingleApp-own"));
        EXPECT_EQ(lock.filePath(), own + QStringLiteral("/SarnelSingleApp-own.lock"));
        EXPECT_TRUE(lock.tryLock());
    }

    // A folder of that name that others may enter, or a link in its place, is refused, not used.
    const QString elsewhere = temp.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    // The order matters: the first case needs the real folder left by the loop above, and the
    // second replaces it with a link. XDG_RUNTIME_DIR is still unset from that loop, so the lookup
    // has to turn to this folder.
    const struct
    {
        const char* what;
        std::function<bool()> make;
    } squatted[] = {
        { "open to others", [&] { return QFile::setPermissions(own, open); } },
        { "a link to another folder", [&] { return QDir(own).removeRecursively() && QFile::link(elsewhere, own); } },
    };
    for (const auto& c : squatted) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        error.clear();
        EXPECT_EQ(SingleInstanceLock::privateFolder(&error), QString());
        EXPECT_TRUE(error.contains(own)) << error.toStdString();
        SingleInstanceLock lock(QStringLiteral("SarnelSingleApp-own"));
        // With no acceptable folder the lock is refused and error() gives a reason; it doesn't
        // fall back to some other place.
        EXPECT_FALSE(lock.tryLock());
        EXPECT_FALSE(lock.error().isEmpty());
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << "nothing is made through the link";
    }
}

TEST(SingleInstanceTest, ClaimOfKilledProcessIsReleased)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Built inside the block, while the variable is set, and used after it; the pointer carries
    // the lock out of the scope.
    std::unique_ptr<SingleInstanceLock> held;
    {
        EnvironmentScope env;
        env.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        held.reset(new SingleInstanceLock(QStringLiteral("SarnelSingleApp-crash")));
    }
    SingleInstanceLock& lock = *held;

    // Another process holds the claim, then dies without releasing it.
    QProcess holder;
    // The argument after the script becomes $0, here the lock file. Descriptor 9 opens it without
    // truncating and carries the lock. The last exec turns the shell itself into sleep; a separate
    // child would inherit the descriptor and keep the lock after the kill.
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec 9>>\"$0\"; flock -x 9; echo locked; exec sleep 60"),
                                        lock.filePath()});
    // The word is printed after flock returns, so once it arrives the lock is surely held.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput(), QByteArray("locked\n"));
    EXPECT_FALSE(lock.tryLock());
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(lock.tryLock());
}

TEST(SingleInstanceTest, LaunchMessageOpensOnlyExistingProjectFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("Game.kavro"));
    const QString upper = dir.filePath(QStringLiteral("Loud.KAVRO"));
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& path : {project, upper, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Has the right extension but is a folder, so a check for mere existence would wrongly accept
    // it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder.kavro")));

    struct Case {
        QString message;
        QString expected;
    };
    // The message must match as a whole: the exact command, one space, a quoted path and nothing
    // before or after. The extension may be in any case, and the path comes back as it was sent.
    // Everything else gives an empty string.
    const Case cases[] = {
        {QStringLiteral("-launchWorkspace \"%1\"").arg(project), project},
        {QStringLiteral("-launchWorkspace \"%1\"").arg(upper), upper},
        {QStringLiteral("-launchWorkspace \"%1\"").arg(dir.filePath(QStringLiteral("Missing.kavro"))), QString()},
        {QStringLiteral("-launchWorkspace \"%1\"").arg(other), QString()},
        {QStringLiteral("-launchWorkspace \"%1\"").arg(dir.filePath(QStringLiteral("Folder.kavro"))), QString()},
        {QStringLiteral("-launchWorkspace \"\""), QString()},
        {QStringLiteral("-launchWorkspace %1").arg(project), QString()},
        {QStringLiteral("-launchWorkspace \"%1\" trailing").arg(project), QString()},
        {QStringLiteral(" -launchWorkspace \"%1\"").arg(project), QString()},
        {QStringLiteral("-openWorkspace \"%1\"").arg(project), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Application::launchWorkspacePath(c.message), c.expected) << c.message.toStdString();
}

} // namespace
