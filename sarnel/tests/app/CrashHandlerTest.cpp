// Crashes in child processes of this test program: each child installs the crash handlers in
// command-line mode and fails in its own way; the parent checks the exit, the printed line
// and what the "CrashReports" folder holds.
#include "CommandLineOutput.h"
#include "CrashHandlers.h"
#include "Log.h"
#include "UserDataPath.h"
#include "temp_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How a child ended. A normal exit sets exited and exitCode and leaves signal at 0; death by a
// signal leaves exited false and exitCode at -1. The defaults, which are also the result when no
// pipe can be made, match neither ending, so a test that expects one of them fails.
struct ChildRun
{
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    QString output;
};

// Runs this program's CrashHandlerChild test with the given kind of crash.
ChildRun runChild(const QByteArray& kind, const QString& userData, bool automation = false)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    // The child runs this same binary again, so it starts as a fresh process and not with the
    // state that fork copied from the parent.
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const pid_t pid = ::fork();
    // Standard output and standard error share one pipe, so the parent sees both in the order they
    // were written. The environment carries the kind of crash and the folder across the exec.
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::setenv("ZEVO_CRASH_KIND", kind.constData(), 1);
        ::setenv("ZEVO_CRASH_USERDATA", QFile::encodeName(userData).constData(), 1);
        // Removing the variable matters as much as setting it: the child inherits the parent's
        // environment, and a value already there would turn an ordinary case into an automation
        // one.
        if (automation)
            ::setenv("SQUISH_TESTABLE", "1", 1);
        else
            ::unsetenv("SQUISH_TESTABLE");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A shell starts a program it runs in the background with interrupts ignored, and the child would
        // inherit that: it starts with the default actions, as from a terminal.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        // Returns only on failure. The child then leaves through _exit, which skips the exit
        // handlers and the buffered output copied from the parent, and the parent reads exit code
        // 127.
        execl(program.constData(), program.constData(), "--gtest_filter=CrashHandlerChild.Crash", nullptr);
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    QByteArray output;
    char buffer[4096];
    ssize_t got = 0;
    // Reading ends when no process holds the write end any more, which is why the parent closed
    // its own copy first. The pipe is emptied before waitpid because a child that fills it would
    // block in its write while the parent waited for its end.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, int(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildRun run;
    run.exited = WIFEXITED(status);
    // The exit status has a meaning only after a normal exit. A child ended by SIGTERM gives
    // exited false, exitCode -1 and signal 15.
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.output = QString::fromLocal8Bit(output);
    return run;
}

// A folder that does not exist gives an empty list, so a check for no reports also holds when the
// child never created the folder.
QStringList reports(const QString& userData, const QString& pattern)
{
    return QDir(userData + QStringLiteral("/Zevo Sarnel/CrashReports")).entryList({ pattern }, QDir::Files);
}

// A file that cannot be opened reads as empty, which then fails the content checks of the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns for a kind it does not know, and the child test then records a failure.
void crashAsAsked(const QByteArray& kind)
{
    if (kind == "segv" || kind == "segv-later") {
        // Later: past the second the run (and its log's name) started in.
        if (kind == "segv-later")
            QThread::msleep(1100);
        // Volatile keeps the compiler from dropping a store whose value nothing reads.
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "bus") {
        // Reading a mapped page past the end of an empty file.
        std::string nameText = zevoTempPath("zevo-bus-XXXXXX");
        // mkstemp writes the final name over the X characters, so it needs a writable buffer.
        char* name = &nameText[0];
        // The name is removed at once because the process dies before it could clean up; the open
        // descriptor keeps the file usable for the mapping.
        const int fd = ::mkstemp(name);
        ::unlink(name);
        auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
        (void)page[0];
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "terminate") {
        // Enters through the terminate handler and not through a signal, hence "Signal: none" in
        // the parent's table, unlike the abort case.
        std::terminate();
    } else if (kind == "nested") {
        // The log handler fails while the crash path writes its first line.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            // Other messages pass without effect, so the fault happens only once the crash path is
            // running.
            if (text.startsWith(QLatin1String("Crash handler has been reached"))) {
                volatile int* nowhere = nullptr;
                *nowhere = 2;
            }
        });
        // This first failure starts the crash path, whose opening line then sets off the null
        // write above.
        std::abort();
    } else if (kind == "sigterm") {
        ::raise(SIGTERM);
    } else if (kind == "sigint") {
        ::raise(SIGINT);
    }
}

} // namespace

// The child's part; does nothing unless a parent test started it.
TEST(CrashHandlerChild, Crash)
{
    const QByteArray kind = qgetenv("ZEVO_CRASH_KIND");
    if (kind.isEmpty())
        GTEST_SKIP() << "run by CrashHandlerTest only";
    // Has to come before userDataPath is called, so that the log lands in the parent's temporary
    // folder.
    qputenv("LOCALAPPDATA", qgetenv("ZEVO_CRASH_USERDATA"));
    setCommandLineMode(true);
    openLogFile(QDir(userDataPath(QStringLiteral("Logs"))), false);
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("Child started"));
    // Installed after the log is open and has its first line: the parent looks for "Child started"
    // in the copy made by the crash.
    installCrashHandlers();
    crashAsAsked(kind);
    ADD_FAILURE() << "the child did not end";
}

TEST(CrashHandlerTest, FatalFailuresPrintTheCrashLineAndLeaveADumpAndTheLog)
{
    // The dump has to begin with dumpSignal and contain exception somewhere. The signal numbers
    // are those of Linux; SIGBUS, for one, has another number on some systems.
    const struct
    {
        const char* kind;
        const char* dumpSignal;
        const char* exception;
    } cases[] = {
        { "segv", "Signal: 11 (SIGSEGV)", "EXCEPTION_ACCESS_VIOLATION" },
        { "segv-later", "Signal: 11 (SIGSEGV)", "EXCEPTION_ACCESS_VIOLATION" },
        { "bus", "Signal: 7 (SIGBUS)", "UNKNOWN EXCEPTION" },
        { "abort", "Signal: 6 (SIGABRT)", "UNKNOWN EXCEPTION" },
        { "terminate", "Signal: none", "UNKNOWN EXCEPTION" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new folder for each case keeps the counts of exactly one dump and one log valid.
        QTemporaryDir userData;
        // Another run's log, newer by its name (a run started since, still running or not): the crash's copy is
        // the crashed run's own.
        const QString logsFolder = userData.path() + QStringLiteral("/Zevo Sarnel/Logs");
        const QString otherLog = QStringLiteral("2999-01-01-00-00-00_log.txt");
        ASSERT_TRUE(QDir().mkpath(logsFolder));
        {
            QFile other(logsFolder + QLatin1Char('/') + otherLog);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("Another run\n");
        }
        const ChildRun run = runChild(c.kind, userData.path());
        ASSERT_TRUE(run.exited) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, kCrashExitCode) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(QStringLiteral("Error: Zevo Sarnel has crashed.\n"))) << run.output.toStdString();

        const QStringList dumps = reports(userData.path(), QStringLiteral("*-minidump.dmp"));
        ASSERT_EQ(dumps.size(), 1);
        const QByteArray dump = readAll(userData.path() + QStringLiteral("/Zevo Sarnel/CrashReports/") + dumps.first());
        EXPECT_TRUE(dump.startsWith(c.dumpSignal)) << dump.left(200).toStdString();
        EXPECT_TRUE(dump.contains(c.exception));
        EXPECT_TRUE(dump.contains("Modules:\n"));
        // The "0x" asks for at least one address under the heading, not just the heading.
        EXPECT_TRUE(dump.contains("Stack:\n0x"));

        QStringList logs = QDir(logsFolder).entryList(QDir::Files);
        logs.removeAll(otherLog);
        ASSERT_EQ(logs.size(), 1);
        // Comparing whole lists proves two things: the child's log was copied under its own name,
        // and the planted log was not copied.
        EXPECT_EQ(reports(userData.path(), QStringLiteral("*_log.txt")), logs);
        const QByteArray copy = readAll(userData.path() + QStringLiteral("/Zevo Sarnel/CrashReports/") + logs.first());
        EXPECT_TRUE(copy.contains("Child started"));
        EXPECT_TRUE(copy.contains("Crash handler has been reached..."));
        EXPECT_TRUE(copy.contains("NON_CONTINUABLE_EXCEPTION"));
        EXPECT_TRUE(copy.contains("Callstack:"));
        EXPECT_TRUE(copy.contains("Allocation test passed"));
        // The dump and the log share one name, and the log names the dump.
        QString stem = logs.first();
        ASSERT_TRUE(stem.endsWith(QLatin1String("_log.txt"))) << stem.toStdString();
        // Drops the 8 characters of "_log.txt": a log 2999-01-01-00-00-00_log.txt would pair with
        // 2999-01-01-00-00-00-minidump.dmp. In the "segv-later" case this shows that the dump
        // takes the name of the run's start and not of the moment of the crash.
        stem.chop(8);
        EXPECT_EQ(dumps.first().toStdString(), (stem + QStringLiteral("-minidump.dmp")).toStdString());
        EXPECT_TRUE(copy.contains("Mini dump written: "
                                  + QFile::encodeName(userData.path() + QStringLiteral("/Zevo Sarnel/CrashReports/")
                                                      + dumps.first())))
            << copy.toStdString();
    }
}

TEST(CrashHandlerTest, SignalLinesNameTheSignalAndTheMappedException)
{
    QTemporaryDir userData;
    const ChildRun run = runChild("segv", userData.path());
    ASSERT_EQ(run.exitCode, kCrashExitCode);
    const QStringList logs = QDir(userData.path() + QStringLiteral("/Zevo Sarnel/Logs")).entryList(QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    // The file name comes from the Logs folder, but the text is read from the copy in
    // CrashReports.
    const QByteArray log = readAll(userData.path() + QStringLiteral("/Zevo Sarnel/CrashReports/") + logs.first());
    EXPECT_TRUE(log.contains("ERROR: Signal received: SIGSEGV (11)"));
    EXPECT_TRUE(log.contains("EXCEPTION CODE (c0000005)..."));
    EXPECT_TRUE(log.contains("EXCEPTION_ACCESS_VIOLATION"));
    EXPECT_TRUE(log.contains("System Physical Memory Used:"));
}

// The second fault, a SIGSEGV, strikes while the abort is being handled. The process must still
// exit with the crash code, neither hanging nor dying by the signal.
TEST(CrashHandlerTest, ACrashInsideTheCrashPathEndsWithTheCrashCode)
{
    QTemporaryDir userData;
    const ChildRun run = runChild("nested", userData.path());
    ASSERT_TRUE(run.exited) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, kCrashExitCode);
    // The fault comes at the first log line, before the crash message is printed.
    EXPECT_FALSE(run.output.contains(QStringLiteral("has crashed")));
}

TEST(CrashHandlerTest, UnderTestAutomationACrashEndsWithoutAReport)
{
    QTemporaryDir userData;
    const ChildRun run = runChild("segv", userData.path(), true);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, kCrashExitCode);
    EXPECT_FALSE(run.output.contains(QStringLiteral("has crashed"))) << run.output.toStdString();
    EXPECT_TRUE(reports(userData.path(), QStringLiteral("*-crashReport.xml")).isEmpty());
}

TEST(CrashHandlerTest, InterruptAndTerminateAreNotCrashes)
{
    for (const char* kind : { "sigterm", "sigint" }) {
        SCOPED_TRACE(kind);
        QTemporaryDir userData;
        const ChildRun run = runChild(kind, userData.path());
        // The signal itself must end the process, so there is no exit code to compare.
        EXPECT_FALSE(run.exited);
        // Wrapping kind in QByteArray compares the text; two plain C strings would compare as
        // pointers.
        EXPECT_EQ(run.signal, QByteArray(kind) == "sigterm" ? SIGTERM : SIGINT);
        EXPECT_TRUE(reports(userData.path(), QStringLiteral("*")).isEmpty());
    }
}
