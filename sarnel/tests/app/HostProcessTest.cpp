// Runs the host executables as child processes: usage text, exit codes, the log file, ageing of the
// per-user folders, the single-instance hand-over and the exports of libpalisor.so.
#include "Application.h"
#include "CommandLine.h"
#include "ProjectTestSupport.h"
#include "SingleInstanceLock.h"
#include "WorkspaceDataSet.h"

#include "../framework/EnvironmentScope.h"
#include "leased_port.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace zevo_test_paths {
extern const char USAGE_FIXTURE_PATH[];
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char ZEVOSARNEL_GUI_PATH[];
extern const char PALISOR_LIBRARY_PATH[];
}

namespace {

const QString kCli = QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH);
const QString kGui = QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_GUI_PATH);
const QString kPalisor = QString::fromUtf8(zevo_test_paths::PALISOR_LIBRARY_PATH);

struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

class HostProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LOCALAPPDATA"), userData.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Local sockets live in the temporary folder: one per test, so parallel tests never meet.
        env.insert(QStringLiteral("TMPDIR"), runtime.path());
        // The command-line entry must pick the offscreen platform by itself.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SQUISH_TESTABLE",
                                 "QT_NO_NATIVE_DIALOGS", "APPDATA"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    Result run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(userData.path());
        process.start(program, arguments);
        Result result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "timed out: " << program.toStdString();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    Result runCli(const QStringList& arguments) const { return run(kCli, arguments, environment()); }

    // The environment for the program: the windowed tool on the offscreen platform, without test automation.
    QProcessEnvironment windowedEnvironment(const QString& program) const
    {
        QProcessEnvironment env = environment();
        if (program == kGui)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    QString userFolder(const QString& name) const
    {
        return userData.path() + QStringLiteral("/Zevo Sarnel/") + name;
    }

    QStringList logFiles() const
    {
        return QDir(userFolder(QStringLiteral("Logs"))).entryList({QStringLiteral("*_log.txt")}, QDir::Files);
    }

    QString logText() const
    {
        QString text;
        for (const QString& name : logFiles()) {
            QFile file(userFolder(QStringLiteral("Logs/")) + name);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // Waits until the log holds the text, or the process ends, or 30 s have passed; true when
    // the text came while the process still ran.
    bool waitForLog(QProcess& process, const QString& text) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            if (logText().contains(text))
                return process.state() == QProcess::Running;
            if (process.waitForFinished(50))
                return false;
        }
        return false;
    }

    // Ends a windowed host that is meant to stay up.
    static void stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished();
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
};

QByteArray usageOutput()
{
    // The usage text as it is to be printed, and the line break that printing adds.
    QFile fixture(QString::fromUtf8(zevo_test_paths::USAGE_FIXTURE_PATH));
    if (!fixture.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << zevo_test_paths::USAGE_FIXTURE_PATH;
        return QByteArray();
    }
    return fixture.readAll() + '\n';
}

// The usage asked for is no error; a run that asks for nothing, options that ask for work the run cannot do, and
// arguments that do not parse, are usage errors: exit status 2, so that a mistyped script fails.
TEST_F(HostProcessTest, UsageRunsPrintTheUsageText)
{
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        // The line that says what is wrong, before the usage text.
        QByteArray warning;
    };
    const Case cases[] = {
        {"no arguments", {}, 2,
         "Warning: Nothing to do: give -build, -diagnostic or -script and a project file (<project.kavro>), or "
         "-help.\n"},
        {"build without project", {QStringLiteral("-build")}, 2,
         "Warning: -build needs a project file (<project.kavro>).\n"},
        {"script without project", {QStringLiteral("-script"), QStringLiteral("a.js")}, 2,
         "Warning: -script needs a project file (<project.kavro>).\n"},
        {"help", {QStringLiteral("-help")}, 0, ""},
        {"help with two dashes", {QStringLiteral("--help")}, 0, ""},
        // Help asked for opens nothing, even with a step and a project given.
        {"help with a build", {QStringLiteral("-build"), QStringLiteral("-help"), QStringLiteral("game.kavro")}, 0, ""},
        {"project without a step", {QStringLiteral("game.kavro")}, 2,
         "Warning: game.kavro needs -build, -diagnostic or -script.\n"},
        {"export without build or project", {QStringLiteral("-export-guids")}, 2,
         "Warning: -export-guids needs -build, -diagnostic or -script and a project file (<project.kavro>).\n"},
        {"export of a project without build", {QStringLiteral("-export-guids"), QStringLiteral("game.kavro")}, 2,
         "Warning: -export-guids needs -build, -diagnostic or -script.\n"},
        {"two options without a step",
         {QStringLiteral("-export-guids"), QStringLiteral("-platforms"), QStringLiteral("Desktop"), QStringLiteral("game.kavro")},
         2, "Warning: -export-guids, -platforms need -build, -diagnostic or -script.\n"},
    };
    // The usage asked for on standard output; a usage error and the usage text after it on standard error, so
    // that a script that reads the run's output does not take them for its work.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        if (c.exitCode == 0) {
            EXPECT_EQ(result.out, QByteArray("\n") + usageOutput());
            EXPECT_EQ(result.err, QByteArray());
        } else {
            EXPECT_EQ(result.out, QByteArray("\n"));
            EXPECT_EQ(result.err, c.warning + usageOutput());
        }
    }
}

TEST_F(HostProcessTest, ParseErrorsPrintWarningThenUsage)
{
    struct Case {
        QStringList arguments;
        QByteArray warning;
    };
    const Case cases[] = {
        {{QStringLiteral("-bogus")}, "Warning: Unknown option 'bogus'.\n"},
        {{QStringLiteral("--bogus")}, "Warning: Unknown option 'bogus'.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-platfroms"), QStringLiteral("Desktop"), QStringLiteral("a.kavro")},
         "Warning: Unknown option 'platfroms'.\n"},
        {{QStringLiteral("-build"), QStringLiteral("a.kavro"), QStringLiteral("b.kavro")},
         "Warning: Unexpected argument 'b.kavro'.\n"},
        // Values the run cannot take: a script's unset variable, a list that names nothing, an option twice.
        {{QStringLiteral("-build"), QStringLiteral("-banks"), QString(), QStringLiteral("a.kavro")},
         "Warning: -banks is given an empty value.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-banks"), QStringLiteral(","), QStringLiteral("a.kavro")},
         "Warning: -banks ',' names no bank.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-platforms"), QStringLiteral(""), QStringLiteral("a.kavro")},
         "Warning: -platforms is given an empty value.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-platforms= , "), QStringLiteral("a.kavro")},
         "Warning: -platforms ' , ' names no platform.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-banks"), QStringLiteral("SFX"), QStringLiteral("-banks"),
          QStringLiteral("Music"), QStringLiteral("a.kavro")},
         "Warning: -banks is given 2 times; give it once.\n"},
        {{QStringLiteral("-build"), QStringLiteral("-script"), QStringLiteral(" "), QStringLiteral("a.kavro")},
         "Warning: -script is given an empty value.\n"},
        {{QStringLiteral("-remote-handler"), QStringLiteral("-script-server-port"), QStringLiteral("abc")},
         "Warning: -script-server-port takes a port from 1 to 65535, not 'abc'.\n"},
        {{QStringLiteral("-remote-handler"), QStringLiteral("-script-server-port"), QStringLiteral("70000")},
         "Warning: -script-server-port takes a port from 1 to 65535, not '70000'.\n"},
    };
    // The command-line tool, and the windowed one, which refuses to start rather than open without what it was
    // given (the project beside the option): on standard error, exit 2, nothing else printed.
    for (const QString& program : {kCli, kGui}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((QFileInfo(program).fileName() + QLatin1Char(' ') + c.arguments.join(QLatin1Char(' '))).toStdString());
            const Result result = run(program, c.arguments, windowedEnvironment(program));
            EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
            EXPECT_EQ(result.err, c.warning + usageOutput());
            EXPECT_EQ(result.out, QByteArray());
        }
        const Result missingValue = run(program, {QStringLiteral("-build"), QStringLiteral("-banks")},
            windowedEnvironment(program));
        EXPECT_EQ(missingValue.exitCode, 2);
        EXPECT_TRUE(missingValue.err.startsWith("Warning: "));
        EXPECT_TRUE(missingValue.err.contains("banks"));
        EXPECT_TRUE(missingValue.err.endsWith(usageOutput()));
        EXPECT_EQ(missingValue.out, QByteArray());
    }
    // A project beside an unknown option: the windowed tool starts nothing (no log of a start).
    const QStringList logs = logFiles();
    const Result dropped = run(kGui, {QStringLiteral("-bogus"), QStringLiteral("Example.kavro")}, windowedEnvironment(kGui));
    EXPECT_EQ(dropped.exitCode, 2);
    EXPECT_TRUE(dropped.err.startsWith("Warning: Unknown option 'bogus'.\n")) << dropped.err.toStdString();
    EXPECT_EQ(logFiles(), logs) << logText().toStdString();
}

// The usage asked for of the windowed tool: on standard output, exit 0, no window.
TEST_F(HostProcessTest, TheWindowedToolPrintsTheUsageAskedFor)
{
    for (const QString& help : {QStringLiteral("-help"), QStringLiteral("--help")}) {
        SCOPED_TRACE(help.toStdString());
        const Result result = run(kGui, {help, QStringLiteral("Example.kavro")}, windowedEnvironment(kGui));
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, usageOutput());
        EXPECT_EQ(result.err, QByteArray());
        EXPECT_TRUE(logFiles().isEmpty()) << logText().toStdString();
    }
}

TEST_F(HostProcessTest, ProjectThatCannotOpenFailsWithCodeOne)
{
    const QString project = userData.path() + QStringLiteral("/missing/Game.kavro");
    for (const char* step : {"-build", "-diagnostic"}) {
        SCOPED_TRACE(step);
        const Result result = runCli({QString::fromLatin1(step), project});
        EXPECT_EQ(result.exitCode, 1);
        const QByteArray expectedStart = "\nLoading project \"" + project.toUtf8() + "\"...\n";
        EXPECT_TRUE(result.out.startsWith(expectedStart)) << result.out.toStdString();
        EXPECT_TRUE(result.err.contains("Error: Unable to open \"" + project.toUtf8() + "\".\n"))
            << result.err.toStdString();
    }
}

TEST_F(HostProcessTest, SpecialModesComeBeforeCommandLineMode)
{
    // Entered through the command-line host, the crash-report mode still runs, prints no usage and
    // opens no log.
    const Result result = runCli({QStringLiteral("-crash-report"), userData.path() + QStringLiteral("/crash.xml")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(result.out.contains("Usage:"));
    EXPECT_TRUE(logFiles().isEmpty());
}

// A cached e-mail that did not go fails the run that was to send it, saying which.
TEST_F(HostProcessTest, AnEmailThatWasNotSentFailsItsRun)
{
    for (const QString& email : {userData.path() + QStringLiteral("/missing.xml"), userData.path()}) {
        SCOPED_TRACE(email.toStdString());
        const Result result = runCli({QStringLiteral("-send-email"), email});
        EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(("The e-mail \"" + email + "\" was not sent.").toUtf8())) << result.err.toStdString();
    }
}

// A script server that cannot listen (its port taken by another program) fails the remote handler, naming the port
// and the reason.
TEST_F(HostProcessTest, ARemoteHandlerWhosePortIsTakenSaysWhichAndWhy)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(holder.serverPort());
    const Result result = runCli({QStringLiteral("-remote-handler"), QStringLiteral("-script-server-port"), port});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    const QByteArray said = result.out + result.err;
    EXPECT_TRUE(said.contains(("The script server is not listening on port " + port + " (").toUtf8())) << said.toStdString();
    EXPECT_TRUE(said.contains("address is already in use") || said.contains("already in use")) << said.toStdString();
}

TEST_F(HostProcessTest, RemoteHandlerServesTheConsoleAndSendsItsCrashDump)
{
    const quint16 port = leaseLoopbackPort();
    ASSERT_NE(0, port);
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setWorkingDirectory(userData.path());
    tool.start(kCli, {QStringLiteral("-remote-handler"), QStringLiteral("-script-server-port"), QString::number(port)});
    // The server writes its token file once it listens (the log is flushed only now and then).
    QFile tokenFile(userFolder(QStringLiteral("ScriptServer/%1.token").arg(port)));
    QElapsedTimer timer;
    timer.start();
    while (!tokenFile.exists() && timer.elapsed() < 30000 && !tool.waitForFinished(50)) {
    }
    ASSERT_TRUE(tokenFile.open(QIODevice::ReadOnly)) << tool.readAllStandardOutput().toStdString();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(tokenFile.readAll() + '\0' + "6 * 7");
    QByteArray received;
    const auto waitFor = [&](const QByteArray& text) {
        while (!received.contains(text) && client.waitForReadyRead(10000))
            received += client.readAll();
        return received.contains(text);
    };
    EXPECT_TRUE(waitFor(QByteArray("out(): 42\r\n\r\n") + '\0')) << received.toStdString();
    EXPECT_TRUE(received.startsWith("log(): Connected to Zevo Sarnel on 127.0.0.1:")) << received.toStdString();

    // A crash sends its dump to the client before the process ends with the crash's own code.
    ::kill(pid_t(tool.processId()), SIGSEGV);
    EXPECT_TRUE(waitFor(QByteArray("error(): ===== CRASH DUMP =====\r\n") + '\0')) << received.toStdString();
    ASSERT_TRUE(tool.waitForFinished(30000));
    while (client.waitForReadyRead(1000))
        received += client.readAll();
    EXPECT_GT(received.count('\0'), 3) << "the dump's lines follow";
    EXPECT_EQ(tool.exitCode(), 3);
}

TEST_F(HostProcessTest, WindowedPrimaryWithoutProjectStaysUpWithANewProjectsWindow)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // (Help asked for, and options it does not know, start no window: TheWindowedToolPrintsTheUsageAskedFor,
    // ParseErrorsPrintWarningThenUsage.)
    for (const QStringList& arguments : {QStringList()}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QDir(userFolder(QStringLiteral("Logs"))).removeRecursively();
        // A primary initialises its services and shows the event editor of a new project until the user closes
        // it.
        QProcess primary;
        primary.setProcessEnvironment(env);
        primary.setWorkingDirectory(userData.path());
        primary.start(kGui, QStringList(arguments) << QStringLiteral("-verbose-logging"));
        EXPECT_TRUE(waitForLog(primary, QStringLiteral("Activated 'Untitled[*] - Event Editor'")))
            << primary.readAllStandardError().toStdString() << logText().toStdString();
        stop(primary);
        EXPECT_EQ(logFiles().size(), 1);
    }
}

TEST_F(HostProcessTest, AWebChannelPortTakenFirstIsLoggedWithThePortAndTheReason)
{
    // The port is held here. Another test's tool may hold it for a moment (tests run side by side), and this start
    // would listen once that one ended, so the holder waits for it; a holder that keeps it past the bound is a
    // long-lived program, and this start cannot listen either.
    QTcpServer holder;
    QElapsedTimer waited;
    waited.start();
    while (!holder.listen(QHostAddress::LocalHost, 12345) && waited.elapsed() < 30000)
        usleep(20000);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess primary;
    primary.setProcessEnvironment(env);
    primary.setWorkingDirectory(userData.path());
    primary.start(kGui, QStringList());
    EXPECT_TRUE(waitForLog(primary, QStringLiteral("Activated 'Untitled[*] - Event Editor'")))
        << primary.readAllStandardError().toStdString() << logText().toStdString();
    stop(primary);
    const QRegularExpression line(QStringLiteral("Failed to open web channel server on 127\\.0\\.0\\.1:12345: \\S.*"));
    EXPECT_TRUE(line.match(logText()).hasMatch()) << logText().toStdString();
}

TEST_F(HostProcessTest, PrintsReachTheLogFile)
{
    const Result result = runCli({ QStringLiteral("-help") });
    ASSERT_EQ(result.exitCode, 0);
    const QStringList logs = logFiles();
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d_log\\.txt$"))
                    .match(logs.first())
                    .hasMatch())
        << logs.first().toStdString();

    QFile file(userFolder(QStringLiteral("Logs/")) + logs.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("  \\d\\d:\\d\\d:\\d\\d Zevo Sarnel Version 1\\.09\\.06, 64-bit, "
                                                  "Build #88495\r\n"))
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Operating System: ")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("- \\d\\d:\\d\\d:\\d\\d \\[Command Line\\]Usage: zevosarnel \\[-build\\]"))
                    .match(log)
                    .hasMatch())
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("zevosarnel -diagnostic foobar.kavro")));
    EXPECT_TRUE(log.contains(QStringLiteral("Closing Logging: ")));
    // The start registers every model class once.
    EXPECT_FALSE(log.contains(QStringLiteral("has already been registered"))) << log.toStdString();
}

TEST_F(HostProcessTest, StartAgesOnlyTheAgedFolders)
{
    // Files last modified long ago. Where the file system records birth times they were still born
    // just now, which keeps them; elsewhere the aged folders lose them.
    const QDateTime old = QDateTime::currentDateTime().addDays(-40);
    const QStringList aged = {QStringLiteral("Logs"), QStringLiteral("CrashReports"), QStringLiteral("Temp"),
                              QStringLiteral("UnsavedProjects"), QStringLiteral("ProfilerCaptures")};
    const QStringList kept = {QStringLiteral("Plugins"), QStringLiteral("Scripts"), QStringLiteral("Settings")};
    bool birthTimeKnown = false;
    for (const QString& folder : aged + kept) {
        ASSERT_TRUE(QDir().mkpath(userFolder(folder)));
        QFile file(userFolder(folder) + QStringLiteral("/old.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        birthTimeKnown = QFileInfo(file.fileName()).birthTime().isValid();
    }
    ASSERT_EQ(runCli({ QStringLiteral("-help") }).exitCode, 0);
    for (const QString& folder : aged)
        EXPECT_EQ(QFileInfo::exists(userFolder(folder) + QStringLiteral("/old.dat")), birthTimeKnown)
            << folder.toStdString();
    for (const QString& folder : kept)
        EXPECT_TRUE(QFileInfo::exists(userFolder(folder) + QStringLiteral("/old.dat"))) << folder.toStdString();
    // The ageing ran before this run's log was opened.
    EXPECT_EQ(logFiles().size(), 1);
}

TEST_F(HostProcessTest, SecondWindowedStartHandsProjectToPrimary)
{
    // This test plays the primary instance of the windowed host: it holds the claim and listens on
    // the channel named after the host's path.
    const QString key = Application::singleInstanceKeyFor(QFileInfo(kGui).canonicalFilePath());
    std::unique_ptr<SingleInstanceLock> held;
    {
        EnvironmentScope scope;
        scope.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        held.reset(new SingleInstanceLock(key));
    }
    SingleInstanceLock& claim = *held;
    ASSERT_TRUE(claim.tryLock());
    QLocalServer server;
    ASSERT_TRUE(server.listen(runtime.path() + QLatin1Char('/') + key));

    const QString project = QStringLiteral("Relative Game.kavro");
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The project exists: a start hands over only a project that is there.
    {
        QTemporaryDir ownData;
        ASSERT_TRUE(ownData.isValid());
        EnvironmentScope scope;
        scope.set("LOCALAPPDATA", ownData.path().toUtf8());
        loadProjectModel();
        WorkspaceDataSet created;
        ASSERT_TRUE(created.saveAs(QDir(userData.path()).absoluteFilePath(project)));
    }

    QProcess secondary;
    secondary.setProcessEnvironment(env);
    secondary.setWorkingDirectory(userData.path());
    secondary.start(kGui, {project});
    ASSERT_TRUE(server.waitForNewConnection(30000));
    QLocalSocket* socket = server.nextPendingConnection();
    ASSERT_NE(socket, nullptr);
    QByteArray message;
    while (socket->state() == QLocalSocket::ConnectedState && socket->waitForReadyRead(10000))
        message += socket->readAll();
    message += socket->readAll();
    ASSERT_TRUE(secondary.waitForFinished(30000));
    EXPECT_EQ(secondary.exitCode(), 0) << secondary.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(secondary.readAllStandardOutput()),
              QStringLiteral("handed to the running instance: %1\n").arg(QDir(userData.path()).absoluteFilePath(project)));

    // An absolute path, since the primary runs in a folder of its own.
    EXPECT_EQ(QString::fromUtf8(message),
              QStringLiteral("-launchWorkspace \"%1\"").arg(QDir(userData.path()).absoluteFilePath(project)));
    // A secondary initialises nothing: no per-user folders, no log.
    EXPECT_FALSE(QFileInfo::exists(userData.path() + QStringLiteral("/Zevo Sarnel")));

    // Without a project it sends nothing, says so and still ends with 0.
    secondary.start(kGui, QStringList());
    ASSERT_TRUE(secondary.waitForFinished(30000));
    EXPECT_EQ(secondary.exitCode(), 0);
    EXPECT_TRUE(secondary.readAllStandardOutput().contains("already running"));
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_FALSE(QFileInfo::exists(userData.path() + QStringLiteral("/Zevo Sarnel")));

    // Under test automation every start is a primary: it ignores the claim and initialises itself.
    // It opens the project, which has to exist: a project that fails to open is reported in a
    // message box that nobody would answer here.
    env.insert(QStringLiteral("SQUISH_TESTABLE"), QStringLiteral("1"));
    secondary.setProcessEnvironment(env);
    secondary.start(kGui, {project});
    // It opens the project and stays up with its window.
    EXPECT_TRUE(waitForLog(secondary, QStringLiteral("[Opening Relative Game.kavro")))
        << logText().toStdString();
    stop(secondary);
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_EQ(logFiles().size(), 1);
}

TEST_F(HostProcessTest, EveryWindowedStartShowsItsWindowHandsOverOrFailsAndSaysWhich)
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString project = QDir(userData.path()).absoluteFilePath(QStringLiteral("Game.kavro"));
    {
        QTemporaryDir ownData;
        ASSERT_TRUE(ownData.isValid());
        EnvironmentScope scope;
        scope.set("LOCALAPPDATA", ownData.path().toUtf8());
        loadProjectModel();
        WorkspaceDataSet created;
        ASSERT_TRUE(created.saveAs(project));
    }

    // The first start shows its window and stays up.
    QProcess primary;
    primary.setProcessEnvironment(env);
    primary.setWorkingDirectory(userData.path());
    primary.start(kGui, QStringList());
    ASSERT_TRUE(waitForLog(primary, QStringLiteral("Activated 'Untitled[*] - Event Editor'")))
        << primary.readAllStandardError().toStdString() << logText().toStdString();

    const QString missing = QDir(userData.path()).absoluteFilePath(QStringLiteral("Gone"));
    const QString notes = QDir(userData.path()).absoluteFilePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char* what;
        QStringList arguments;
        int exitCode;
        QString out;
        QString err;
    } starts[] = {
        { "a project", { project }, 0, QStringLiteral("handed to the running instance: ") + project, QString() },
        { "no project", {}, 0, QStringLiteral("already running"), QString() },
        { "a missing project without extension", { missing }, 1, QString(),
            QStringLiteral("The project \"%1\" could not be located.").arg(missing) },
        { "a missing project", { missing + QStringLiteral(".kavro") }, 1, QString(),
            QStringLiteral("The project \"%1.kavro\" could not be located.").arg(missing) },
        { "a file that is no project", { notes }, 1, QString(), QStringLiteral("is not a project file") },
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.what);
        const Result result = run(kGui, start.arguments, env);
        EXPECT_EQ(result.exitCode, start.exitCode) << result.err.toStdString();
        const QString out = QString::fromLocal8Bit(result.out);
        const QString err = QString::fromLocal8Bit(result.err);
        if (start.out.isEmpty())
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        else
            EXPECT_TRUE(out.contains(start.out)) << out.toStdString();
        if (!start.err.isEmpty()) {
            EXPECT_TRUE(err.contains(start.err)) << err.toStdString();
        }
    }
    // The running instance took what was handed to it.
    EXPECT_TRUE(waitForLog(primary, QStringLiteral("Project handed over by a new start: ") + project)) << logText().toStdString();
    stop(primary);

    // No private folder can be had: the session folder is open to others and the fallback folder
    // in the temporary folder, made first by somebody else, too. Each start then runs on its own,
    // without hand-over, and says why once, on the terminal and in its log.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString own = runtime.path() + QStringLiteral("/zevosarnel-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkdir(own));
    ASSERT_TRUE(QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString why = QStringLiteral("Zevo Sarnel starts without handing projects over between its starts: The folder \"%1\" is not private").arg(own);
    const QString shown = QStringLiteral("Activated '");
    QProcess alone[2];
    for (QProcess& start : alone) {
        const int shownBefore = logText().count(shown);
        start.setProcessEnvironment(env);
        start.setWorkingDirectory(userData.path());
        start.start(kGui, { project });
        ASSERT_TRUE(start.waitForStarted(30000));
        QElapsedTimer timer;
        timer.start();
        while (logText().count(shown) == shownBefore && start.state() == QProcess::Running && timer.elapsed() < 30000)
            start.waitForFinished(50);
        ASSERT_EQ(start.state(), QProcess::Running) << start.readAllStandardError().toStdString() << logText().toStdString();
        EXPECT_GT(logText().count(shown), shownBefore) << logText().toStdString();
    }
    for (QProcess& start : alone) {
        const QString err = QString::fromLocal8Bit(start.readAllStandardError());
        EXPECT_EQ(err.count(why), 1) << err.toStdString();
        stop(start);
    }
    EXPECT_EQ(logText().count(why), 2) << logText().toStdString();
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

TEST_F(HostProcessTest, LibraryExportsOnlyTheEntryPoints)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("-C"),
                                    kPalisor});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QSet<QString> symbols;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty())
            continue;
        // "<address> <type> <name>"; absolute symbols are version nodes of the linker.
        const QString type = text.section(QLatin1Char(' '), 1, 1);
        if (type == QLatin1String("A"))
            continue;
        symbols.insert(text.section(QLatin1Char(' '), 2));
    }
    const QSet<QString> expected = {QStringLiteral("ZEVOSarnelTool::launchGUI(int&, char**)"),
                                    QStringLiteral("ZEVOSarnelTool::launchCLI(int&, char**)")};
    EXPECT_EQ(symbols, expected) << QStringList(symbols.values()).join(QLatin1Char('\n')).toStdString();
}

} // namespace
