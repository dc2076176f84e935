// The Crash menu's items, each run in a child process of this test program under test
// automation: the child ends with the crash handler's exit code 2 and leaves a dump.
#include "CrashHandlers.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "Workspace/CrashMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs this program's CrashMenuChild test for the item; its exit code, or -1 when it did not
// exit (a signal ended it).
int runItem(const QByteArray& item, const QString& userData)
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::setenv("ZEVO_CRASH_ITEM", item.constData(), 1);
        ::setenv("ZEVO_CRASH_USERDATA", QFile::encodeName(userData).constData(), 1);
        ::setenv("SQUISH_TESTABLE", "1", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // An exception must reach the terminate handler, not the test framework.
        execl(program.constData(), program.constData(), "--gtest_filter=CrashMenuChild.Crash",
            "--gtest_catch_exceptions=0", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The child's part; does nothing unless a parent test started it.
TEST(CrashMenuChild, Crash)
{
    const QByteArray item = qgetenv("ZEVO_CRASH_ITEM");
    if (item.isEmpty())
        GTEST_SKIP() << "run by CrashMenuTest only";
    qputenv("LOCALAPPDATA", qgetenv("ZEVO_CRASH_USERDATA"));
    openLogFile(QDir(userDataPath(QStringLiteral("Logs"))), false);
    installCrashHandlers();
    QMenuBar bar;
    CrashMenu menu(&bar);
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(item))
            action->trigger();
    }
    ADD_FAILURE() << "the child did not end";
}

TEST(CrashMenuTest, EveryItemEndsTheProcessThroughTheCrashHandler)
{
    QMenuBar bar;
    CrashMenu menu(&bar);
    QStringList items;
    for (const QAction* action : menu.actions())
        items.append(action->text());
    EXPECT_EQ(menu.title(), QStringLiteral("C&rash"));
    EXPECT_EQ(items,
        (QStringList { QStringLiteral("Null Pointer"), QStringLiteral("Invalid Index"), QStringLiteral("Stack Overflow"),
            QStringLiteral("Out of Memory"), QStringLiteral("Divide by Zero"), QStringLiteral("In Thread"),
            QStringLiteral("Abort"), QStringLiteral("qFatal") }));
    for (const QString& item : qAsConst(items)) {
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves more address space than the item's limit allows and
        // ends the process itself when an allocation fails.
        if (item == QLatin1String("Out of Memory"))
            continue;
#endif
        SCOPED_TRACE(item.toStdString());
        QTemporaryDir userData;
        ASSERT_TRUE(userData.isValid());
        EXPECT_EQ(runItem(item.toUtf8(), userData.path()), kCrashExitCode);
        const QStringList dumps = QDir(userData.path() + QStringLiteral("/Zevo Sarnel/CrashReports"))
                                      .entryList({ QStringLiteral("*-minidump.dmp") }, QDir::Files);
        EXPECT_EQ(dumps.size(), 1);
    }
}
