#include "Application.h"

#include "AboutBox.h"
#include "Analytics.h"
#include "EditorSettings.h"
#include "AppController.h"
#include "WorkspaceWindowController.h"
#include "AppStyleProperties.h"
#include "CommandLine.h"
#include "CrashHandlers.h"
#include "CrashReporter.h"
#include "Environment.h"
#include "Log.h"
#include "LoggingHistory.h"
#include "MigrationResources.h"
#include "MigrationServices.h"
#include "ToolSettingsClasses.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "SourceControl/Perforce/PerforceProvider.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "SourceControl/Tfs/TfsProvider.h"
#include "SourceControl/DepotWorkspaceOpenDialog.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "MousePressCounter.h"
#include "ObjectModelServices.h"
#include "OperatingSystemDescription.h"
#include "Model/WorkspaceModelClasses.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ScriptServer.h"
#include "SingleInstanceLock.h"
#include "SoundSystem.h"
#include "SquishHelper.h"
#include "UserDataPath.h"
#include "VersionInfo.h"
#include "WindowedStartUp.h"
#include "WebAssetBridge.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTime>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QWebSocketServer>

namespace {

constexpr int kPrimaryWaitMs = 30000;
// The conventional exit status of a command given wrong arguments.
constexpr int kUsageErrorCode = 2;
constexpr int kHandOverSilenceMs = 5000;
// A hand-over message is one path: no more than this is read of a connection.
constexpr int kMaxHandOverBytes = 1 << 20;
constexpr quint16 kWebChannelPort = 12345;

// Per-user folders aged at start, with their ages in days.
const struct {
    const char* folder;
    int days;
} kAgedFolders[] = {
    {"Logs", 7}, {"CrashReports", 7}, {"Temp", 7}, {"UnsavedProjects", 30}, {"ProfilerCaptures", 10},
};

// The user id of the process at the other end of a local socket; -1 when unknown.
long peerUserId(QLocalSocket* socket)
{
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return long(credentials.uid);
}

// A line of a start that opens no window: the user started it from a shell or a launcher that
// keeps its output.
void printStartLine(FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The windowed tool's refusal of its command line, in a box on a desktop; on a platform without a screen (offscreen,
// minimal) nobody could answer one, and the lines already printed are the refusal.
void refuseWindowedStart(const QString& error)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zevo Sarnel"),
        QCoreApplication::translate("Application", "Zevo Sarnel did not start: %1").arg(error), QMessageBox::Ok);
    box.setInformativeText(QCoreApplication::translate("Application",
        "Nothing was opened. The options it takes are listed by zevosarnel-gui -help."));
    box.exec();
}

} // namespace

// Resources of a static library are registered by hand; outside any namespace, as the macro needs.
static void initResources()
{
    Q_INIT_RESOURCE(AboutBox);
}

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    initResources();
    setQuitOnLastWindowClosed(false);
    mSingleInstanceKey = singleInstanceKeyFor(QCoreApplication::applicationFilePath());
    mSingleInstanceLock = new SingleInstanceLock(mSingleInstanceKey);

    // The object model reports usage and merges the edits of one mouse gesture through these.
    ObjectModelServices::setUsageEventSenders(&Analytics::sendEvent, &Analytics::sendThrottledEvent);
}

Application::~Application()
{
    releaseSingleInstance();
    delete mSingleInstanceLock;
    delete mSquishHelper;
    delete[] mCrashReserve;
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

int Application::run()
{
    CommandLine& commandLine = CommandLine::instance();
    if (!commandLine.parse()) {
        if (isCommandLineMode()) {
            initialize(InitializeServices);
            commandLine.printError();
            commandLine.printUsageAfterError();
            // A usage error: a script that mistyped an option must not pass for a run that did its work.
            mExitCode = kUsageErrorCode;
            endUsageStatisticsSession();
            QCoreApplication::exit(kUsageErrorCode);
        } else {
            // A windowed start past an option it does not know would open without what it was asked for (the
            // project given beside it): it refuses, in a box where a user started it from a desktop.
            commandLine.printError();
            commandLine.printUsageAfterError();
            refuseWindowedStart(commandLine.errorText());
            return kUsageErrorCode;
        }
    } else if (!isCommandLineMode() && commandLine.isHelpRequested()) {
        commandLine.printUsage();
        return 0;
    }

    while (mExitCode == -1) {
        runSpecialMode();
        if (mExitCode == -1) {
            if (isCommandLineMode())
                runCommandLine();
            else
                runGui();
        }
        if (mExitCode == -1)
            exec();
    }

    closeLogFile();
    return mExitCode;
}

void Application::initialize(int flags)
{
    QLocale::setDefault(QLocale::c());

    if (flags & InitializeServices) {
        for (const auto& aged : kAgedFolders)
            removeEntriesOlderThan(QDir(userDataPath(QString::fromLatin1(aged.folder))), aged.days);
        // What builds and auditions that were killed left behind; those still running hold theirs, which stay.
        for (const char* left : { "BankBuild-*.vqz", "FileAudition-*.vqz" })
            removeLeftTemporaryFiles(QDir(userDataPath(QStringLiteral("Temp"))), QString::fromLatin1(left));
        openLogFile(QDir(userDataPath(QStringLiteral("Logs"))), !isCommandLineMode());
        LoggingHistory::instance()->setVerboseLoggingEnabled(CommandLine::instance().isSet(CommandLine::VerboseLogging));
        installCrashHandlers();
        writeLog(LogCategoryGeneral, LogLevelVerbose, QStringLiteral("Zevo Sarnel %1").arg(versionInfo().displayText));
        writeLog(LogCategoryGeneral, LogLevelVerbose,
                 QStringLiteral("Operating System: %1").arg(operatingSystemDescription()));
        std::srand(unsigned(QTime::currentTime().msec()));
        QGraphicsLayout::setInstantInvalidatePropagation(true);
        MousePressCounter::instance();
        // A command-line run makes the file-reading sound system when it first reads a file (a
        // build reads none) instead of starting its engine for nothing; the engine's log lines
        // reach the log from the first engine it starts, as when that system started first.
        if (isCommandLineMode())
            SoundSystem::routeEngineLog();
        else
            globalSoundSystem();
    }

    // The schema, migration and legacy models live in static libraries: register them before
    // the model manager first reads ":/ManagedObjectModel".
    initSchemaResources();
    initMigrationResources();
    registerMigrationServices();
    registerAutomationModelClasses();
    registerProjectModelClasses();
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    registerToolSettingsClasses();
    registerControlSurfaceClasses();
    registerPerforceProviderClass();
    registerTfsProviderClass();
    registerScriptBasedProviderClass();
    if (flags & InitializeWindowedResources) {
        if (isTestAutomationEnabled() && !mSquishHelper)
            mSquishHelper = SquishHelper::create();
        initializeWindowing(*this);
        registerDepotWorkspaceOpenDialog();

        QWebSocketServer* server = WebAssetBridge::start(this);
        if (server && server->listen(QHostAddress::LocalHost, kWebChannelPort))
            writeLog(LogCategoryGeneral, LogLevelInformation,
                     QStringLiteral("Web channel server started on: %1").arg(server->serverUrl().toString()));
        else if (server)
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to open web channel server on %1:%2: %3")
                     .arg(QHostAddress(QHostAddress::LocalHost).toString()).arg(kWebChannelPort).arg(server->errorString()));
        else
            writeLog(LogCategoryGeneral, LogLevelError, QStringLiteral("Failed to open web channel server"));
    } else {
        loadAppStyleTable();
    }
}

void Application::runSpecialMode()
{
    CommandLine& commandLine = CommandLine::instance();
    int code = 0;
    if (commandLine.isSet(CommandLine::SendEmail)) {
        initialize(InitializeWindowedResources);
        // A report that did not go (unreadable, refused, unanswered) is no success of the run.
        if (!sendCachedEmail(commandLine.value(CommandLine::SendEmail))) {
            printStartLine(stderr, tr("The e-mail \"%1\" was not sent.").arg(commandLine.value(CommandLine::SendEmail)));
            code = 1;
        }
    } else if (commandLine.isSet(CommandLine::CrashReport)) {
        initialize(InitializeWindowedResources);
        Analytics::instance()->enabled = true;
        Analytics::updateSession();
        showCrashReporter(commandLine.value(CommandLine::CrashReport));
    } else {
        return;
    }
    mExitCode = code;
    endUsageStatisticsSession();
    QCoreApplication::exit(code);
}

void Application::runCommandLine()
{
    initialize(InitializeServices);
    printCommandLineText(QString());

    CommandLine& commandLine = CommandLine::instance();
    const QString projectPath = commandLine.projectPath();
    const bool hasProject = !projectPath.isNull();
    int code = 0;

    if (commandLine.isHelpRequested()) {
        commandLine.printUsage();
    } else if ((commandLine.isSet(CommandLine::Build) || commandLine.isSet(CommandLine::Diagnostic) ||
         commandLine.isSet(CommandLine::Script)) &&
        hasProject) {
        printCommandLineText(tr("Loading project \"%1\"...").arg(projectPath));
        code = AppController::instance()->openAndBuildCommandLine() ? 0 : 1;
    } else if (commandLine.isSet(CommandLine::RemoteHandler)) {
        if (hasProject)
            AppController::instance()->openWorkspaceFile(projectPath, false);
        else
            AppController::instance()->launchNewWorkspace();
        if (ScriptServer::instance()->isListening())
            return; // the event loop runs; a remote process drives the tool
        // Nothing could ever drive or end this process. Why it is not listening (another program on its port, say)
        // is the user's to mend.
        ScriptServer* server = ScriptServer::instance();
        printErrorToCommandLine(tr("The script server is not listening on port %1 (%2); the tool cannot be driven "
                                   "remotely.")
                                    .arg(server->port())
                                    .arg(server->errorString()));
        code = 1;
    } else {
        // Options that ask for work which cannot run (a build without a project, an export without
        // a build) are a usage error, said first as the parse errors are; the bare usage request is not.
        const QString missing = commandLine.missingWorkText();
        if (!missing.isEmpty()) {
            printCommandLineErrorMessage(QStringLiteral("Warning: %1").arg(missing));
            commandLine.printUsageAfterError();
            code = kUsageErrorCode;
        } else {
            commandLine.printUsage();
        }
    }

    mExitCode = code;
    endUsageStatisticsSession();
    QCoreApplication::exit(code);
}

void Application::runGui()
{
    if (claimSingleInstance()) {
        initialize(InitializeServices | InitializeWindowedResources);
        if (!mSingleInstanceListenError.isEmpty())
            writeLog(LogCategoryGeneral, LogLevelError, mSingleInstanceListenError);
        const QString projectPath = CommandLine::instance().projectPath();
        AppController* controller = AppController::instance();
        WorkspaceWindowController* window = controller->openWorkspaceFile(projectPath, false);
        if (!window)
            window = controller->launchNewWorkspace();
        // A project without a window to show cannot keep the tool running.
        if (window && window->hasWindows()) {
            // The window shown takes its activation before a box may wait for the user on top of it, and the
            // start-up's lines reach the file.
            QCoreApplication::processEvents();
            flushLogFile();
            showAboutBoxOnNewVersion();
            Analytics::instance()->enabled = !isTestAutomationEnabled();
            if (EditorSettings* settings = EditorSettings::instance())
                settings->updateAnalyticsClient();
            else
                Analytics::updateSession();
            setStarted(true);
            return;
        }
    } else {
        runSecondary();
        return;
    }
    quitWithCode(0);
}

void Application::runSecondary()
{
    // Nothing is initialised here (no folders, no log): every outcome is said on stdout or stderr.
    if (!mSingleInstanceLock->error().isEmpty()) {
        printStartLine(stderr, tr("Zevo Sarnel cannot start: %1").arg(mSingleInstanceLock->error()));
        quitWithCode(1);
        return;
    }
    const QString projectPath = CommandLine::instance().projectPath();
    if (projectPath.isEmpty()) {
        printStartLine(stdout, tr("Zevo Sarnel is already running; no project was given to hand to it."));
        quitWithCode(0);
        return;
    }
    // The primary may run in another folder: hand over an absolute path.
    const QString absolute = QFileInfo(projectPath).absoluteFilePath();
    const QString refusal = handOverRefusal(absolute);
    if (!refusal.isEmpty()) {
        printStartLine(stderr, refusal);
        quitWithCode(1);
        return;
    }
    QString error;
    if (!sendToPrimaryInstance(QStringLiteral("-launchWorkspace \"%1\"").arg(absolute), &error)) {
        printStartLine(stderr, tr("The project \"%1\" could not be handed to the running instance of Zevo Sarnel: %2")
                                   .arg(absolute, error));
        quitWithCode(1);
        return;
    }
    printStartLine(stdout, QStringLiteral("handed to the running instance: %1").arg(absolute));
    quitWithCode(0);
}

QString Application::handOverRefusal(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return tr("The project \"%1\" could not be located.").arg(path);
    if (!file.isFile() || file.suffix().compare(QLatin1String("kavro"), Qt::CaseInsensitive) != 0)
        return tr("\"%1\" is not a project file (.kavro).").arg(path);
    return QString();
}

void Application::quitWithCode(int code)
{
    releaseSingleInstance();
    mExitCode = code;
    if (code == 2) {
        closeLogFile();
        ::_exit(2);
    }
    endUsageStatisticsSession();
    QCoreApplication::exit(code);
}

namespace {
bool cursorHidden = false;
} // namespace

void Application::setCursorHidden(bool hidden)
{
    if (hidden && !cursorHidden)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (!hidden && cursorHidden)
        QGuiApplication::restoreOverrideCursor();
    cursorHidden = hidden;
}

bool Application::isCursorHidden()
{
    return cursorHidden;
}

void Application::setBusy(bool on)
{
    setCursorHidden(on);
}

bool Application::relaunch(const QStringList& arguments)
{
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments, QDir::currentPath());
}

bool Application::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        AppController::instance()->openWorkspaceFileFromFileAssociation(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

QString Application::singleInstanceKeyFor(const QString& programPath)
{
    const QByteArray hash = QCryptographicHash::hash(programPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("SarnelSingleApp-") + QString::fromLatin1(hash);
}

QString Application::singleInstanceSocketPath() const
{
    const QString folder = mSingleInstanceLock ? mSingleInstanceLock->folder() : QString();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + mSingleInstanceKey;
}

bool Application::claimSingleInstance()
{
    if (isTestAutomationEnabled())
        return true;
    if (mLocalServer)
        return true; // claimed already by an earlier start of this run
    if (!mSingleInstanceLock->tryLock()) {
        if (mSingleInstanceLock->error().isEmpty())
            return false; // another start holds the claim: this one hands its project over
        // No private place for the claim (another user made the fallback folder first, say): this
        // start runs on its own, without hand-over, and says so once.
        mSingleInstanceListenError = tr("Zevo Sarnel starts without handing projects over between its starts: %1")
                                         .arg(mSingleInstanceLock->error());
        printStartLine(stderr, mSingleInstanceListenError);
        return true;
    }

    // The channel lives beside the lock in the user's private folder, so no other user can take
    // its name first or connect to it. Holding the lock, no live primary exists: a socket left by
    // a crashed one is stale.
    const QString path = singleInstanceSocketPath();
    QLocalServer::removeServer(path);
    mLocalServer = new QLocalServer(this);
    mLocalServer->setSocketOptions(QLocalServer::UserAccessOption);
    mSingleInstanceListenError.clear();
    if (!mLocalServer->listen(path)) {
        // The tool still starts, but a later start could not hand its project over: say so.
        mSingleInstanceListenError = QStringLiteral("Single-instance channel \"%1\" could not listen: %2")
                                         .arg(path, mLocalServer->errorString());
        printStartLine(stderr, mSingleInstanceListenError);
    }
    connect(mLocalServer, &QLocalServer::newConnection, this, &Application::receiveConnection);
    return true;
}

void Application::releaseSingleInstance()
{
    // The channel closes first (which removes its socket file): once the lock is free, a new
    // primary may make its own in the same place.
    if (mLocalServer) {
        mLocalServer->close();
        // Later: the release may come from a slot that the server's own signal runs.
        mLocalServer->deleteLater();
        mLocalServer = nullptr;
    }
    if (mSingleInstanceLock)
        mSingleInstanceLock->release();
}

bool Application::isSingleInstanceServerListening() const
{
    return mLocalServer && mLocalServer->isListening();
}

bool Application::sendToPrimaryInstance(const QString& message, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString path = singleInstanceSocketPath();
    if (path.isEmpty())
        return fail(mSingleInstanceLock->error());
    // Only a channel of this user's is talked to.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return fail(tr("its channel \"%1\" is not there").arg(path));
    if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
        return fail(tr("its channel \"%1\" is not this user's").arg(path));
    QLocalSocket socket;
    socket.connectToServer(path, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kPrimaryWaitMs))
        return fail(socket.errorString());
    if (peerUserId(&socket) != long(::geteuid()))
        return fail(tr("its channel \"%1\" is served by another user").arg(path));
    socket.write(message.toUtf8());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kPrimaryWaitMs))
            return fail(socket.errorString());
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kPrimaryWaitMs);
    return true;
}

void Application::receiveConnection()
{
    while (QLocalSocket* socket = mLocalServer->nextPendingConnection()) {
        // The folder is the user's alone; a peer of another user is not heard all the same.
        if (peerUserId(socket) != long(::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        readHandOver(socket);
    }
}

void Application::readHandOver(QLocalSocket* socket)
{
    // The sender disconnects once it has written: the message is what came until then. The bytes
    // are collected as they come, so a slow or silent sender never holds the window up; one that
    // sends nothing for a while is dropped (a while long enough for a busy window to get to it).
    auto* silence = new QTimer(socket);
    silence->setSingleShot(true);
    silence->setInterval(kHandOverSilenceMs);
    auto data = std::make_shared<QByteArray>();
    auto finished = std::make_shared<bool>(false);
    const auto finish = [this, socket, data, finished](bool complete) {
        if (*finished)
            return;
        *finished = true;
        *data += socket->readAll();
        if (complete && data->size() <= kMaxHandOverBytes)
            handleHandOver(*data);
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, this, [socket, data, silence, finish] {
        *data += socket->readAll();
        if (data->size() > kMaxHandOverBytes)
            finish(false);
        else
            silence->start();
    });
    connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(true); });
    connect(silence, &QTimer::timeout, this, [finish] { finish(false); });
    silence->start();
    if (socket->bytesAvailable() > 0)
        *data += socket->readAll();
    if (socket->state() != QLocalSocket::ConnectedState)
        finish(true);
}

void Application::handleHandOver(const QByteArray& data)
{
    const QString message = QString::fromUtf8(data);
    QString path = launchWorkspacePath(message);
    // A project that is not there is reported as a fresh start reports it, not dropped unseen.
    if (path.isEmpty())
        path = missingLaunchWorkspacePath(message);
    if (path.isEmpty())
        return;
    writeLog(LogCategoryGeneral, LogLevelInformation, QStringLiteral("Project handed over by a new start: %1").arg(path));
    // Rare and what a user who started the tool twice looks for: on disk at once.
    flushLogFile();
    AppController::instance()->openWorkspaceFileFromFileAssociation(path);
}

QString Application::launchWorkspacePath(const QString& message)
{
    static const QRegularExpression pattern(QStringLiteral("^-launchWorkspace \"(.*)\"$"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch())
        return QString();
    const QString path = match.captured(1);
    if (path.isEmpty())
        return QString();
    // Only an existing project file of this tool is opened.
    const QFileInfo file(path);
    if (!file.isFile() || file.suffix().compare(QLatin1String("kavro"), Qt::CaseInsensitive) != 0)
        return QString();
    return path;
}

QString Application::missingLaunchWorkspacePath(const QString& message)
{
    static const QRegularExpression pattern(QStringLiteral("^-launchWorkspace \"(.*)\"$"));
    const QRegularExpressionMatch match = pattern.match(message);
    const QString path = match.hasMatch() ? match.captured(1) : QString();
    if (path.isEmpty() || QFileInfo::exists(path))
        return QString();
    return path;
}

void Application::endUsageStatisticsSession()
{
    Analytics::instance()->enabled = false;
    Analytics::updateSession();
}
