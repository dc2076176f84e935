/*
 * Hosts a second sound runtime beside the tool's own, with a scene of nodes to play events in. The
 * constructor tests the live update port, creates the system, starts the update timer, builds the
 * bar and the view, and then calls start(), which loads the built banks and links the tool to the
 * system. Nodes and widgets reach the sandbox through instanceFor and share its selected node and
 * its system. On destruction the event nodes must release their instances before the system is
 * released.
 */
#include "Sandbox/SandboxWidget.h"

#include "BankBuilderDialog.h"
#include "ExtendedMessageBox.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/Platform.h"
#include "Sandbox/SandboxGraphicsView.h"
#include "Sandbox/SandboxNodes.h"
#include "Sandbox/SandboxTransportBar.h"
#include "SoundSystem.h"
#include "Workspace.h"
#include "ZevoErrors.h"

#include "zevo_sarnel.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QTimerEvent>

namespace {

// A warning with one OK button and no parent window.
void warn(const QString& title, const QString& text)
{
    ExtendedMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

// The first master bank in the folder; null without a workspace or when the folder holds none.
MasterBank* masterBankOf(Workspace* workspace)
{
    auto* folder = qobject_cast<MasterBankFolder*>(workspace ? workspace->masterBankFolder() : nullptr);
    if (!folder)
        return nullptr;
    for (Bank* bank : folder->banks()) {
        if (auto* master = qobject_cast<MasterBank*>(bank))
            return master;
    }
    return nullptr;
}

} // namespace

// Whether a server may listen on the loopback port now, as the sandbox runtime will. The runtime
// listens only once it updates and does not report a port that is taken, so that the tool would
// link to whatever holds it.
bool SandboxWidget::loopbackPortFree(unsigned short port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If no socket can be made the port counts as taken, and start() then shows the network
    // warning.
    if (fd < 0)
        return false;
    // Connections of an earlier sandbox that are still in TIME_WAIT would otherwise make bind
    // fail, though nobody listens on the port any more.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // listen is tried too, because with SO_REUSEADDR two sockets can be bound to one port while
    // neither listens. The socket is closed before returning, which leaves the port to the
    // runtime.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return free;
}

SandboxWidget::SandboxWidget(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
{
    auto* platform =
        workspace ? qobject_cast<Platform*>(workspace->findPlatform(QString(), QString(), QVariant(0))) : nullptr;
    // A missing platform is not reported here but by start(), once the widget is complete.
    const int speakerFormat = platform ? platform->speakerFormat() : 0;
    // Tested before this sandbox's own system exists, so that its own use of the port cannot be
    // mistaken for another program's.
    const bool portFree = loopbackPortFree(LiveUpdatePort);

    // The runtime serves live update to the tool on its own port, on the loopback address only.
    ZEVO_ADVANCEDSETTINGS settings {};
    settings.cbSize = sizeof(settings);
    settings.profilerPort = LiveUpdatePort;
    settings.profilerBindAddress = "127.0.0.1";
    if (SoundSystem* sound = workspace ? soundSystemForObject(workspace) : nullptr)
        mSystem = sound->createOtherSystem(speakerFormat,
            ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS, &settings);

    // About 60 updates a second; Qt's default coarse timer may be off by some per cent.
    mTimerId = startTimer(16, Qt::PreciseTimer);
    mTransportBar = new SandboxTransportBar(this);
    mView = new SandboxGraphicsView(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mTransportBar, 0, 0);
    layout->addWidget(mView, 1, 0);

    // Last, because the message boxes in start() run their own event loop, in which the timer
    // already updates the system and the widgets already paint.
    start(platform, portFree);
}

SandboxWidget::~SandboxWidget()
{
    if (mTimerId)
        killTimer(mTimerId);
    // The nodes release their instances before the system goes.
    mSelectedNode = nullptr;
    // The dials hold parameters of the instances, so they go before the instances do.
    mTransportBar->setNode(nullptr);
    // items() returns a list of its own, and remove() only schedules the deletion, so the loop
    // does not touch a deleted node.
    for (QGraphicsItem* item : mView->scene()->items()) {
        if (auto* node = dynamic_cast<EventNode*>(item))
            node->remove();
    }
    // Deletes the nodes right away; Qt discards their pending deleteLater events along with them.
    mView->scene()->clear();
    if (mSystem)
        LOG_ZEVO_ERROR(mSystem->release());
    mSystem = nullptr;
}

// Climbs from any object to the sandbox around it. A graphics item is not a QObject child of its
// scene, so the walk steps from the item to the scene and goes on through the parents. An item in
// no scene ends the walk with null.
SandboxWidget* SandboxWidget::instanceFor(QObject* object)
{
    while (object) {
        if (auto* sandbox = qobject_cast<SandboxWidget*>(object))
            return sandbox;
        if (auto* item = qobject_cast<QGraphicsObject*>(object))
            object = item->scene();
        else
            object = object->parent();
    }
    return nullptr;
}

void SandboxWidget::setSelectedNode(Node* node)
{
    // Both nodes are repainted because their colour depends on the selection. update() only
    // schedules the painting, so it may come before the assignment.
    if (mSelectedNode)
        mSelectedNode->update();
    if (node)
        node->update();
    // Must precede the call to the bar, whose new dials ask for selectedNode().
    mSelectedNode = node;
    mTransportBar->setNode(node);
    // The distance circles follow the selection.
    mView->viewport()->update();
}

void SandboxWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    if (mSystem)
        LOG_ZEVO_ERROR(mSystem->update());
}

// Each step that fails shows its own message and ends the sequence; the widget stays open, only
// without banks or live update.
void SandboxWidget::start(Platform* platform, bool portFree)
{
    int result = mSystem ? LOG_ZEVO_ERROR(mSystem->flushCommands()) : ZEVO_ERR_RUNTIME_UNINITIALIZED;
    // A taken port only replaces success, so an error of the runtime itself keeps its own message.
    if (result == ZEVO_OK && !portFree)
        result = ZEVO_ERR_NET_SOCKET;
    if (result == ZEVO_ERR_NET_CONNECT || result == ZEVO_ERR_NET_SOCKET) {
        warn(tr("Error connecting to Sandbox"),
            tr("An network error occurred while trying to connect the sandbox.\r\n\r\n"
               "Make sure you aren't running other sandbox instances at the same time."));
        return;
    }
    if (result != ZEVO_OK) {
        warn(tr("Error initializing Sandbox"),
            tr("Sandbox system returned error:\r\n\r\n%1").arg(zevoErrorText(result)));
        return;
    }
    if (!platform) {
        warn(tr("Error Loading Banks"),
            tr("An error occurred while trying to load banks.\r\n\r\n"
               "The sandbox requires that the project contains a Desktop based platform."));
        return;
    }
    // An empty string means success. Each failure returns before any bank but the master is
    // loaded, so the second try after a build does not load those banks twice.
    QString failure = loadBanks(platform);
    if (!failure.isEmpty()) {
        ExtendedMessageBox question;
        question.setIcon(QMessageBox::Question);
        question.setWindowTitle(tr("Unable to Load Banks"));
        question.setText(tr("%1 Would you like to build banks now?").arg(failure));
        question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        if (question.exec() != QMessageBox::Yes)
            return;
        BankBuilderDialog builder(mWorkspace, { platform }, {});
        if (!builder.build())
            return;
        failure = loadBanks(platform);
        if (!failure.isEmpty()) {
            warn(tr("Error Loading Banks"), failure);
            return;
        }
    }
    SoundSystem* sound = soundSystemForObject(mWorkspace);
    // Live update is left alone when the tool is already connected or set to reconnect by itself;
    // the warning below then tells the user why there is no link.
    if (sound && !sound->isConnected() && !sound->autoReconnect()
        && sound->connectToGame(QStringLiteral("localhost:%1").arg(LiveUpdatePort), false))
        return;
    warn(tr("Unable to Connect to Sandbox"),
        tr("An error occurred while trying to connect live update to the sandbox runtime.\r\n\r\n"
           "Please make sure you aren't already connected to a game."));
}

QString SandboxWidget::loadBanks(Platform* platform)
{
    MasterBank* master = masterBankOf(mWorkspace);
    if (!master || !mSystem)
        return tr("The project has no master bank to load.");
    const QString masterFile = master->name() + QStringLiteral(".bank");
    const QString folderPath = platform->outputFolderIn(mWorkspace->builtBanksDirectory());
    const QDir folder(folderPath);
    // The empty path needs its own test, as QDir would take it for the working directory.
    if (folderPath.isEmpty() || !folder.exists(masterFile))
        return tr("The banks for the \"%1\" platform have not been built.").arg(platform->name());
    Zevo::Sarnel::Bank* bank = nullptr;
    const QByteArray masterPath = folder.absoluteFilePath(masterFile).toUtf8();
    const int result = LOG_ZEVO_ERROR(mSystem->loadBankFile(masterPath.constData(), 0, &bank));
    if (result != ZEVO_OK)
        return tr("The bank \"%1\" could not be loaded: %2")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath(masterFile)), zevoErrorText(result));
    // Takes every bank file in the folder, whether or not the project still has a bank of that
    // name.
    const QStringList files = folder.entryList({ QStringLiteral("*.bank") }, QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& file : files) {
        if (file == masterFile)
            continue;
        const QByteArray path = folder.absoluteFilePath(file).toUtf8();
        // A failure here is only logged: the sandbox still opens, and createEventNode returns null
        // for events the system cannot find.
        LOG_ZEVO_ERROR(mSystem->loadBankFile(path.constData(), 0, &bank));
    }
    return QString();
}
