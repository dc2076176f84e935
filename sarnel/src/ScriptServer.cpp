#include "ScriptServer.h"

#include "Analytics.h"
#include "CommandLine.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Log.h"
#include "Framework/TextUtilities.h"
#include "Framework/UserDataPath.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "Scripting/ScriptEngineLocker.h"
#include "ScriptInput.h"
#include "ScriptSystem.h"
#include "UndoManager.h"
#include "UnitOfWork.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEvent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QInputEvent>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScriptEngine>
#include <QSettings>
#include <QSocketNotifier>
#include <QTextCodec>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <utility>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint16 DefaultPort = 3663;
constexpr int TokenBytes = 32;
constexpr int MaxUnauthorizedBytes = 4096;
// How often a running input lets the windows paint and take input (a stop among it).
constexpr int ProcessEventsMilliseconds = 50;
// An unproven client that has not sent its token in this time is closed.
constexpr int UnauthorizedTimeoutMs = 5000;
// At most this many unproven clients at once: a new one closes the oldest, so that idle
// connections can neither fill the tool's file table nor keep the token holder out.
constexpr int MaxUnauthorizedClients = 16;
// How often an input that waits for its project's load looks again.
constexpr int LoadWaitMilliseconds = 25;
// A request is looked at once no byte of it has come for this long: the pieces of one write
// arrive within it, also when the sender's network stack holds back a last small piece until the
// earlier ones are acknowledged.
constexpr int RequestSettleMilliseconds = 100;
// What is left to send to a client that stopped sending goes within this time, or not at all.
constexpr int TailMilliseconds = 10000;


ExtendedScriptSystem* systemOfLastWindow()
{
    const QList<WorkspaceWindow*>& windows = WorkspaceWindowContext::instance()->windows();
    if (windows.isEmpty() || !windows.first()->controller())
        return nullptr;
    WorkspaceDataSet* dataSet = windows.first()->controller()->dataSet();
    return dataSet ? dataSet->scriptSystem() : nullptr;
}

} // namespace

ScriptServer::ScriptServer()
{
    if (isCommandLineMode() && !CommandLine::instance().isSet(CommandLine::RemoteHandler))
        return;
    const bool anyAddress = QSettings(settingsFilePath(), QSettings::IniFormat)
                                .value(QStringLiteral("ListenOnAnyAddress"), false)
                                .toBool();
    if (anyAddress)
        writeLog(LogCategoryScripting, LogLevelWarning,
            QStringLiteral("ScriptServer listens on every address (ListenOnAnyAddress is set); clients still need the token."));
    if (listen(anyAddress ? QHostAddress::Any : QHostAddress::LocalHost, port())) {
        writeToken();
        writeLog(LogCategoryScripting, LogLevelInformation,
            QStringLiteral("ScriptServer started on %1 (%2)").arg(serverAddress().toString()).arg(serverPort()));
    } else {
        writeLog(LogCategoryScripting, LogLevelWarning, QStringLiteral("ScriptServer unable to start: %1").arg(errorString()));
    }
}

namespace {
ScriptServer* sServer = nullptr;
}

ScriptServer* ScriptServer::instance()
{
    static ScriptServer* server = sServer = new ScriptServer;
    return server;
}

bool ScriptServer::isRunningScript()
{
    return sServer && sServer->isEvaluating();
}

quint16 ScriptServer::port() const
{
    return isListening() ? serverPort() : configuredPort();
}

quint16 ScriptServer::configuredPort()
{
    bool ok = false;
    const int option = CommandLine::instance().value(CommandLine::ScriptServerPort).toInt(&ok);
    return ok && option > 0 && option <= 65535 ? quint16(option) : DefaultPort;
}

QString ScriptServer::settingsFilePath()
{
    return userDataPath(QStringLiteral("Settings")) + QStringLiteral("/scripting.ini");
}

QString ScriptServer::tokenFilePath(quint16 port)
{
    return userDataPath(QStringLiteral("ScriptServer")) + QStringLiteral("/%1.token").arg(port);
}

void ScriptServer::writeToken()
{
    QByteArray random(TokenBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), TokenBytes / 4);
    mToken = random.toHex();
    const QString path = tokenFilePath(serverPort());
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(path);
    // The folder is the user's alone, and the file is made readable by the user alone as it is
    // created: no other user can open it at any moment, before or after the token is in it.
    QString failure;
    if (::chmod(folder.constData(), S_IRWXU) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        ::unlink(name.constData());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            failure = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            qint64 written = 0;
            while (written < mToken.size()) {
                const ssize_t step = ::write(fd, mToken.constData() + written, size_t(mToken.size() - written));
                if (step < 0 && errno == EINTR)
                    continue;
                if (step <= 0) {
                    failure = QString::fromLocal8Bit(std::strerror(errno));
                    break;
                }
                written += step;
            }
            if (::close(fd) != 0 && failure.isEmpty())
                failure = QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    if (!failure.isEmpty()) {
        writeLog(LogCategoryScripting, LogLevelWarning,
            QStringLiteral("ScriptServer could not write its token file \"%1\": %2").arg(path, failure));
    }
}

void ScriptServer::addSystem(ScriptSystem* system)
{
    if (!system || mSystems.contains(system))
        return;
    mSystems.append(system);
    connect(system, &QObject::destroyed, this, &ScriptServer::removeSystem);
}

void ScriptServer::removeSystem(QObject* system)
{
    mSystems.removeAll(system);
}

void ScriptServer::incomingConnection(qintptr socketDescriptor)
{
    while (mUnauthorized.size() >= MaxUnauthorizedClients)
        dropClient(mUnauthorized.takeFirst());
    auto* client = new ScriptClient(socketDescriptor, this);
    mClients.insert(client);
    mUnauthorized.append(client);
    connect(client, &ScriptClient::inputBufferChanged, this, &ScriptServer::processClientInput);
    connect(client, &ScriptClient::tokenReceived, this, &ScriptServer::authorizeClient);
    connect(client, &QAbstractSocket::disconnected, this, &ScriptServer::disconnectClient);
    QTimer::singleShot(UnauthorizedTimeoutMs, client, [this, client] {
        if (!client->authorized && mUnauthorized.removeOne(client))
            dropClient(client);
    });
}

void ScriptServer::dropClient(ScriptClient* client)
{
    // Nothing is owed to an unproven client: the connection goes at once.
    mClients.remove(client);
    mUnauthorized.removeOne(client);
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void ScriptServer::authorizeClient()
{
    auto* client = qobject_cast<ScriptClient*>(sender());
    if (!client || client->authorized)
        return;
    const int end = client->unauthorizedInput.indexOf('\0');
    const QByteArray offered = end >= 0 ? client->unauthorizedInput.left(end) : QByteArray();
    mUnauthorized.removeOne(client);
    if (end < 0 || end > MaxUnauthorizedBytes || mToken.isEmpty() || !equalInConstantTime(offered, mToken)) {
        client->sendMessage(QStringLiteral("error(): Not authorized.\r\n"));
        client->flush();
        client->unauthorizedInput.clear();
        client->disconnectFromHost();
        return;
    }
    client->authorized = true;
    const QByteArray rest = client->unauthorizedInput.mid(end + 1);
    client->unauthorizedInput.clear();
    client->sendMessage(
        QStringLiteral("log(): Connected to Zevo Sarnel on %1:%2.\r\n").arg(client->localAddress().toString()).arg(client->localPort()));
    client->inputBuffer += client->decode(rest);
    if (!client->inputBuffer.trimmed().isEmpty())
        client->settleLater();
}

namespace {

bool isDesignerInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// While a script runs, the windows are served from inside it. Each input of the designer is
// served with the script's open macro held aside, so that the designer's edits are steps of
// their own and the script's step holds only what the script did.
class DesignerInputSteps : public QObject
{
public:
    DesignerInputSteps()
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(this);
    }

    // Runs once the script's macro is closed: a gesture of the designer still open (a drag begun
    // while the script ran) goes on as the open macro.
    ~DesignerInputSteps() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
        if (mDesigner.macro && !UndoManager::instance()->isMacroOpen())
            UndoManager::instance()->swapContext(std::exchange(mDesigner, {}));
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (mServing || !isDesignerInput(event->type()))
            return false;
        // The toolkit offers an input nobody took to its target's parents in turn: served
        // below, it went that way already.
        auto* widget = target->isWidgetType() ? static_cast<QWidget*>(target) : nullptr;
        const bool timed = event->type() != QEvent::Drop && event->type() != QEvent::Shortcut;
        const ulong time = timed ? static_cast<QInputEvent*>(event)->timestamp() : 0;
        if (widget && mLast && widget != mLast && widget->isAncestorOf(mLast) && event->type() == mLastType
            && (timed ? time == mLastTime : event == mLastEvent))
            return true;
        mServing = true;
        UndoManager* undo = UndoManager::instance();
        UndoManager::Context script = undo->swapContext(std::exchange(mDesigner, {}));
        QCoreApplication::instance()->notify(target, event);
        mDesigner = undo->swapContext(std::move(script));
        mServing = false;
        mLast = widget;
        mLastType = event->type();
        mLastTime = time;
        mLastEvent = event;
        return true;
    }

private:
    UndoManager::Context mDesigner;
    bool mServing = false;
    QPointer<QWidget> mLast;
    QEvent::Type mLastType = QEvent::None;
    ulong mLastTime = 0;
    const QEvent* mLastEvent = nullptr;
};

} // namespace

ScriptSystem* ScriptServer::targetSystem() const
{
    ScriptSystem* system = systemOfLastWindow();
    if (!system && !mSystems.isEmpty())
        system = qobject_cast<ScriptSystem*>(mSystems.last());
    return system;
}

bool ScriptServer::isTargetLoading() const
{
    ScriptSystem* system = targetSystem();
    ManagedObjectDataSet* dataSet = system ? system->dataSet() : nullptr;
    ManagedObjectDataSetRegistry* registry = dataSet ? dataSet->registry() : nullptr;
    return registry && registry->isLoading();
}

void ScriptServer::processClientInput()
{
    auto* client = qobject_cast<ScriptClient*>(sender());
    if (client && client->authorized)
        processInputOf(client);
}

void ScriptServer::processInputOf(ScriptClient* client)
{
    // Its timer comes back to it; a run of its own looks at its buffer again when it ends.
    if (client->waitingForLoad || client == mRunningClient)
        return;
    if (client->inputBuffer.trimmed().isEmpty()) {
        if (client->ended) {
            mClients.remove(client);
            client->finish();
        }
        return;
    }
    const ScriptInputCheck check = checkScriptInput(client->inputBuffer, client->ended);
    if (check.state == ScriptInputCheck::AwaitsMore)
        return;
    // While the project reads files (the windows are served now and then meanwhile) its changes are
    // not followed: a complete input waits for the load's end instead of being refused, and runs
    // after it, never in its middle.
    if (check.state == ScriptInputCheck::Complete && isTargetLoading()) {
        if (!client->toldOfLoad) {
            client->toldOfLoad = true;
            client->sendMessage(QStringLiteral("log(): Waiting for the project to finish loading...\r\n"));
        }
        client->waitingForLoad = true;
        QTimer::singleShot(LoadWaitMilliseconds, client, [this, client] {
            client->waitingForLoad = false;
            processInputOf(client);
        });
        return;
    }
    client->toldOfLoad = false;
    // What arrives while it runs is the next request.
    const QString text = std::exchange(client->inputBuffer, QString());
    QString reply;
    if (check.state == ScriptInputCheck::Mistaken) {
        reply = QStringLiteral("error(): %1\r\n").arg(check.error);
    } else {
        const QPointer<ScriptClient> running = client;
        const bool ownRun = !mRunning;
        if (ownRun)
            mRunningClient = client;
        reply = run(text);
        if (ownRun)
            mRunningClient = nullptr;
        if (!running)
            return;
    }
    client->sendMessage(reply);
    if (client->ended)
        processInputOf(client);
    else if (!client->inputBuffer.trimmed().isEmpty())
        client->settleLater();
}

QString ScriptServer::evaluateInput(const QString& text)
{
    const ScriptInputCheck check = checkScriptInput(text);
    if (check.state == ScriptInputCheck::AwaitsMore)
        return QString();
    if (check.state == ScriptInputCheck::Mistaken)
        return QStringLiteral("error(): %1\r\n").arg(check.error);
    return run(text);
}

QString ScriptServer::run(const QString& text)
{
    // Input that arrives while another runs (its windows are served meanwhile) waits for no one;
    // the run's own macro is no reason to name.
    if (mRunning)
        return QStringLiteral("error(): A script is still running; stop it first.\r\n");

    ScriptSystem* system = targetSystem();
    if (!system || !system->engine())
        return QStringLiteral("error(): No workspaces available.\r\n");
    ManagedObjectDataSet* dataSet = system->dataSet();
    if ((dataSet && UndoManager::instance()->isBusy(dataSet->model())) ||
        (dataSet && dataSet->unitOfWork() && dataSet->unitOfWork()->isIgnoringChanges())) {
        // A box the tool waits on holds the edit it belongs to open: that is what to name.
        if (QWidget* box = QApplication::activeModalWidget())
            return QStringLiteral("error(): Unable to run scripts while the box \"%1\" is open; close it first.\r\n")
                .arg(box->windowTitle());
        return QStringLiteral("error(): Unable to run scripts while an undo operation is in progress or undo is disabled.\r\n");
    }

    // Outlives the script's macro, which closes first.
    const DesignerInputSteps designerSteps;
    ScriptEngineMacroLocker locker(system, QStringLiteral("Script Action"));
    Analytics::sendEvent(QStringLiteral("scripting"), QStringLiteral("evaluateInput"), QString(), -1);
    QScriptEngine* engine = system->engine();
    mRunning = engine;
    mStopRequested = false;
    engine->setProcessEventsInterval(ProcessEventsMilliseconds);
    emit evaluationStarted();
    const QScriptValue result = engine->evaluate(text, QString(), 1);
    engine->setProcessEventsInterval(-1);
    mRunning = nullptr;
    const bool stopped = mStopRequested;
    mStopRequested = false;
    const bool failed = engine->hasUncaughtException();
    QString reply;
    if (stopped)
        reply = QStringLiteral("error(): Script stopped.\r\n\r\n");
    else
        reply = (failed ? QStringLiteral("error(): ") : QStringLiteral("out(): ")) +
            (failed ? engine->uncaughtException().toString() : result.toString()) + QStringLiteral("\r\n\r\n");
    engine->clearExceptions();
    emit evaluationFinished();
    return reply;
}

bool ScriptServer::isEvaluating() const
{
    return !mRunning.isNull();
}

void ScriptServer::stopEvaluation()
{
    if (!mRunning || !mRunning->isEvaluating())
        return;
    mStopRequested = true;
    mRunning->abortEvaluation();
}

QList<QPointer<ScriptClient>> ScriptServer::clientsNow() const
{
    QList<QPointer<ScriptClient>> clients;
    clients.reserve(mClients.size());
    for (ScriptClient* client : mClients)
        clients.append(client);
    return clients;
}

void ScriptServer::broadcast(const QString& message)
{
    // A write that finds its client gone ends that connection on the spot, which takes the client
    // out of mClients: the walk goes over the clients as they were, skipping those dropped meanwhile.
    for (const QPointer<ScriptClient>& client : clientsNow()) {
        if (client && mClients.contains(client) && client->authorized)
            client->sendMessage(message);
    }
}

void ScriptServer::printLog(const QString& text)
{
    broadcast(QStringLiteral("log(): %1\r\n").arg(text));
}

void ScriptServer::printVerbose(const QString& text)
{
    broadcast(QStringLiteral("verbose(): %1\r\n").arg(text));
}

void ScriptServer::printWarning(const QString& text)
{
    broadcast(QStringLiteral("warn(): %1\r\n").arg(text));
}

void ScriptServer::printError(const QString& text)
{
    broadcast(QStringLiteral("error(): %1\r\n").arg(text));
}

void ScriptServer::flush(int milliseconds)
{
    for (const QPointer<ScriptClient>& client : clientsNow()) {
        if (!client || !mClients.contains(client))
            continue;
        client->flush();
        while (client->bytesToWrite() > 0 && client->waitForBytesWritten(milliseconds)) {
        }
    }
}

void ScriptServer::disconnectClient()
{
    auto* client = qobject_cast<ScriptClient*>(sender());
    if (!client || client->ended)
        return;
    mUnauthorized.removeOne(client);
    // A client that stops sending has sent all of its request: it runs or is answered as a
    // mistake, and the answer goes back while the client still reads.
    if (client->authorized && client->canStillSend() && !client->inputBuffer.trimmed().isEmpty()) {
        client->ended = true;
        processInputOf(client);
        return;
    }
    mClients.remove(client);
    client->deleteLater();
}

ScriptClient::ScriptClient(qintptr socketDescriptor, QObject* server)
    : QTcpSocket(server)
    , mDecoder(QTextCodec::codecForName("UTF-8")->makeDecoder())
{
    mTailDescriptor = ::fcntl(int(socketDescriptor), F_DUPFD_CLOEXEC, 0);
    setSocketDescriptor(socketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite);
    connect(this, &QIODevice::readyRead, this, &ScriptClient::buildInputBuffer);
    mSettle.setSingleShot(true);
    mSettle.setInterval(RequestSettleMilliseconds);
    connect(&mSettle, &QTimer::timeout, this, &ScriptClient::inputBufferChanged);
}

ScriptClient::~ScriptClient()
{
    if (mTailDescriptor >= 0)
        ::close(mTailDescriptor);
}

void ScriptClient::settleLater()
{
    mSettle.start();
}

void ScriptClient::finish()
{
    if (mFinishing)
        return;
    mFinishing = true;
    mSettle.stop();
    QTimer::singleShot(TailMilliseconds, this, &QObject::deleteLater);
    sendTail();
}

void ScriptClient::sendTail()
{
    while (!mTail.isEmpty() && mTailDescriptor >= 0) {
        const ssize_t sent = ::send(mTailDescriptor, mTail.constData(), size_t(mTail.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            mTail.remove(0, int(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!mTailNotifier) {
                auto* notifier = new QSocketNotifier(mTailDescriptor, QSocketNotifier::Write, this);
                connect(notifier, &QSocketNotifier::activated, this, &ScriptClient::sendTail);
                mTailNotifier = notifier;
            }
            return;
        }
        // The client is gone altogether.
        mTail.clear();
    }
    delete std::exchange(mTailNotifier, nullptr);
    if (mFinishing)
        deleteLater();
}

QString ScriptClient::decode(const QByteArray& bytes)
{
    // The decoder keeps a character split between two reads until its end arrives.
    return mDecoder->toUnicode(bytes);
}

void ScriptClient::sendMessage(const QString& message)
{
    if (state() == QAbstractSocket::ConnectedState || !ended) {
        // Out at once as far as the network takes it: the toolkit drops what it still holds when
        // the client's stream ends.
        write(message.toUtf8() + '\0');
        flush();
        return;
    }
    mTail += message.toUtf8() + '\0';
    if (!mTailNotifier)
        sendTail();
}

void ScriptClient::buildInputBuffer()
{
    const QByteArray bytes = readAll();
    if (!authorized) {
        // Nothing of an unproven client is decoded or evaluated; a token never runs this long. What
        // follows the token's NUL is kept whole: it is the client's first request.
        const int known = unauthorizedInput.size();
        unauthorizedInput += bytes;
        const int end = unauthorizedInput.indexOf('\0', known);
        if ((end >= 0 && end <= MaxUnauthorizedBytes) || unauthorizedInput.size() > MaxUnauthorizedBytes) {
            if (end < 0 || end > MaxUnauthorizedBytes)
                unauthorizedInput.truncate(MaxUnauthorizedBytes + 1);
            emit tokenReceived();
        }
        return;
    }
    inputBuffer += decode(bytes);
    if (!inputBuffer.trimmed().isEmpty())
        settleLater();
}
