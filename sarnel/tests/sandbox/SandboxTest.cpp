// The sandbox over banks built from a generated project: its start-up and its warnings, the
// runtime's live-update listener, event nodes dropped into the scene, listeners, mouse drags,
// zoom, the transport bar and the painted scene, all driven through real input events.
#include "../model/Runtime/RuntimeEventTestSupport.h"
#include "EditorTestSupport.h"

#include "BankBuildWait.h"
#include "BankBuilder.h"
#include "ExtendedMessageBox.h"
#include "Framework/SimpleButton.h"
#include "ManagedObjectDragDropMimeData.h"
#include "MessageBoxInterceptor.h"
#include "Model/Bank.h"
#include "Model/MasterBankFolder.h"
#include "Model/MixerGroup.h"
#include "Model/Parameter.h"
#include "Model/Platform.h"
#include "Sandbox/SandboxGraphicsView.h"
#include "Sandbox/SandboxNodes.h"
#include "Sandbox/SandboxTransportBar.h"
#include "Sandbox/SandboxWidget.h"
#include "Transport/TransportBarParameters.h"
#include "ZevoErrors.h"

#include "Model/Runtime/RuntimeGuid.h"
#include "zevo_busmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_runtime_manager.h"
#include "zevo_sarnel.h"
#include "zevo_weakhandle_system.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Records every box's title and text, answering the question with `answer` and the rest with OK.
class BoxRecorder : public MessageBoxInterceptor
{
public:
    int answerMessageBox(QMessageBox* box) override
    {
        boxes.append({ box->windowTitle(), box->text(), box->informativeText() });
        return box->standardButtons().testFlag(answer) ? int(answer) : int(QMessageBox::Ok);
    }
    QList<QStringList> boxes;
    QMessageBox::StandardButton answer = QMessageBox::No;
};

// The TCP listeners of the given port in /proc/net/tcp, as "address:port" in the file's hex form.
QStringList listenersOnPort(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QString suffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    QStringList found;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Local address in field 1, state in field 3 (0A: listening).
        if (fields.size() > 3 && fields[3] == "0A" && QString::fromLatin1(fields[1]).endsWith(suffix))
            found.append(QString::fromLatin1(fields[1]));
    }
    return found;
}

// Every sandbox serves live update on the same fixed port, so the sandbox tests of other processes on the machine
// (another build folder's run, a walk through the tool) would take it from this one: a test holds a lock that
// the sandbox tests of every process take, and before each sandbox starts waits for anything else holding the
// port (a process that takes no lock) to let it go.
class LiveUpdatePortClaim
{
public:
    // `name`: the lock's name; another than the sandbox tests' one keeps a claim apart from every other process.
    explicit LiveUpdatePortClaim(QByteArray name = lockName())
        : mName(std::move(name))
    {
    }
    LiveUpdatePortClaim(const LiveUpdatePortClaim&) = delete;
    LiveUpdatePortClaim& operator=(const LiveUpdatePortClaim&) = delete;
    ~LiveUpdatePortClaim()
    {
        if (mFile >= 0)
            ::close(mFile);
    }

    // The lock is a name in the abstract socket namespace, which one socket at a time may hold on the machine,
    // whatever each process's TMPDIR, and which goes with the process: it leaves no file behind.
    static QByteArray lockName()
    {
        return QByteArrayLiteral("zevo-sandbox-port-") + QByteArray::number(SandboxWidget::LiveUpdatePort);
    }

    // Neither the lock nor the port says when it is let go: both are polled, within `boundMs`. The lock is taken in
    // turn: a claim first holds the turn (a second name), then takes the lock and lets the turn go, so that one
    // that let the lock go and asks again (the next test of an executable) waits behind the one already waiting
    // (another process's walk or test) instead of taking it back before that one looks again. Empty, or why not.
    QString lock(int boundMs)
    {
        QElapsedTimer waited;
        waited.start();
        int turn = -1;
        QString why = bindWithin(turn, mName + "-turn", waited, boundMs);
        if (why.isEmpty())
            why = bindWithin(mFile, mName, waited, boundMs);
        if (turn >= 0)
            ::close(turn);
        return why;
    }
    static QString waitForPort(int boundMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!SandboxWidget::loopbackPortFree(SandboxWidget::LiveUpdatePort)) {
            if (waited.elapsed() > boundMs)
                return QStringLiteral("another process held port %1 for %2 ms")
                    .arg(SandboxWidget::LiveUpdatePort)
                    .arg(boundMs);
            QThread::msleep(20);
        }
        return {};
    }

private:
    QString bindWithin(int& file, const QByteArray& name, const QElapsedTimer& waited, int boundMs) const
    {
        const QString shown = QStringLiteral("@") + QString::fromLatin1(mName);
        file = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (file < 0)
            return QStringLiteral("the lock %1 cannot be made: %2").arg(shown, QString::fromLocal8Bit(strerror(errno)));
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        while (::bind(file, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            if (errno != EADDRINUSE)
                return QStringLiteral("the lock %1 cannot be taken: %2").arg(shown, QString::fromLocal8Bit(strerror(errno)));
            if (waited.elapsed() > boundMs)
                return QStringLiteral("a sandbox test of another process held %1 for %2 ms").arg(shown).arg(boundMs);
            QThread::msleep(20);
        }
        return {};
    }

    QByteArray mName;
    int mFile = -1;
};

// The port lock is held by one claim at a time: another waits for it within its bound and takes it once the first
// lets go; and it leaves nothing in the temporary folder. The claims take a lock of this process's own name: the
// sandbox tests' one may be held by a walk or a sandbox test of another build folder meanwhile.
TEST(LiveUpdatePortClaimTest, OneHoldsItAtATimeAndItLeavesNoFile)
{
    const QByteArray name = LiveUpdatePortClaim::lockName() + "-claims-of-" + QByteArray::number(qint64(getpid()));
    // A lock file an earlier build of the tool left behind would hide one this claim leaves.
    for (const QString& stale : QDir::temp().entryList({ QStringLiteral("zevo-sandbox-port*") }, QDir::Files | QDir::Hidden))
        QFile::remove(QDir::temp().filePath(stale));
    const QStringList before = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    {
        LiveUpdatePortClaim first(name);
        ASSERT_EQ(first.lock(5000), QString());
        LiveUpdatePortClaim second(name);
        EXPECT_TRUE(second.lock(100).startsWith(QStringLiteral("a sandbox test of another process held")));
    }
    LiveUpdatePortClaim again(name);
    EXPECT_EQ(again.lock(5000), QString());
    const QStringList after = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(after.filter(QStringLiteral("zevo-sandbox-port")), before.filter(QStringLiteral("zevo-sandbox-port")))
        << "the lock left a file in " << QDir::tempPath().toStdString();
    EXPECT_TRUE(after.filter(QStringLiteral("zevo-sandbox-port")).isEmpty());
}

// A claim that lets the lock go and asks again at once (the next test of an executable) waits behind one that was
// already waiting (another process's walk or test), which takes it first.
TEST(LiveUpdatePortClaimTest, OneThatLetItGoAndAsksAgainWaitsBehindTheOneWaiting)
{
    const QByteArray name = LiveUpdatePortClaim::lockName() + "-turns-of-" + QByteArray::number(qint64(getpid()));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        auto first = std::make_unique<LiveUpdatePortClaim>(name);
        ASSERT_EQ(first->lock(5000), QString());
        std::atomic<int> order { 0 };
        int waitingTook = 0;
        std::thread waiting([&] {
            LiveUpdatePortClaim claim(name);
            if (claim.lock(20000).isEmpty()) {
                waitingTook = ++order;
                QThread::msleep(100);
            }
        });
        // The waiting claim holds the turn once its name is taken.
        const QByteArray turn = name + "-turn";
        QElapsedTimer waited;
        waited.start();
        while (LiveUpdatePortClaim(turn).lock(0).isEmpty() && waited.elapsed() < 20000)
            QThread::msleep(5);
        first.reset();
        LiveUpdatePortClaim again(name);
        EXPECT_EQ(again.lock(20000), QString());
        const int againTook = ++order;
        waiting.join();
        EXPECT_EQ(waitingTook, 1) << "the claim that let go took the lock back first";
        EXPECT_EQ(againTook, 2);
    }
}

class SandboxTest : public RuntimeEventTest
{
protected:
    void SetUp() override
    {
        const QString unlocked = portClaim.lock(kPortBoundMs);
        ASSERT_TRUE(unlocked.isEmpty()) << unlocked.toStdString();
        // A process that takes no lock holding the port fails the test here, before a sandbox that cannot serve.
        const QString held = LiveUpdatePortClaim::waitForPort(kForeignPortBoundMs);
        ASSERT_TRUE(held.isEmpty()) << held.toStdString();
        ASSERT_TRUE(userData.isValid());
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        RuntimeEventTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(output.isValid());
        desktop = qobject_cast<Platform*>(workspace->findPlatform(QString(), QString(), QVariant(0)));
        ASSERT_NE(desktop, nullptr);
        edit([&] {
            workspace->setPropertyValue("builtBanksOutputDirectory", output.path());
            event->setName(QStringLiteral("Tone"));
        });
        AudioFile* tone = generatedAudioFile(QStringLiteral("tone.wav"), 4800,
            [](int frame) { return 0.5 * std::sin(2.0 * M_PI * 440.0 * frame / 48000.0); });
        ASSERT_NE(tone, nullptr);
        ASSERT_NE(placeSingleSound(0.0, 0.1, tone), nullptr);
        speed = gameParameter(event, QStringLiteral("Speed"), 0.0, 10.0);
        ASSERT_NE(speed, nullptr);
        other = newEvent(true);
        ASSERT_NE(other, nullptr);
        edit([&] { other->setName(QStringLiteral("Other")); });
        edit([&] { bus = mixer->createGroupBus(QStringLiteral("SFX")); });
        ASSERT_NE(bus, nullptr);
        unbuilt = newEvent(true);
        ASSERT_NE(unbuilt, nullptr);
        edit([&] { unbuilt->setName(QStringLiteral("Unbuilt")); });
        messageBoxInterceptors().prepend(&recorder);
    }

    void TearDown() override
    {
        sandbox.reset();
        messageBoxInterceptors().removeAll(&recorder);
        RuntimeEventTest::TearDown();
    }

    // Builds the SFX bank (holding the events but not `unbuilt`) for the desktop platform.
    void buildBanks()
    {
        auto* folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        Bank* sfx = make<Bank>("Bank");
        ASSERT_NE(sfx, nullptr);
        edit([&] {
            sfx->setName(QStringLiteral("SFX"));
            folder->addItem(sfx);
            sfx->addEvent(event);
            sfx->addEvent(other);
        });
        BankBuilder builder(workspace, { sfx }, { desktop });
        QStringList errors;
        ASSERT_TRUE(buildAndWait(builder, &errors));
        ASSERT_EQ(errors.count(), 0) << errors.value(0).toStdString();
    }

    // `portHeldHere`: the test itself holds the live-update port.
    void openSandbox(bool portHeldHere = false)
    {
        if (!portHeldHere) {
            const QString held = LiveUpdatePortClaim::waitForPort(kForeignPortBoundMs);
            ASSERT_TRUE(held.isEmpty()) << held.toStdString();
        }
        sandbox = std::make_unique<SandboxWidget>(workspace);
        sandbox->resize(800, 500);
        sandbox->show();
        QApplication::setActiveWindow(sandbox.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sandbox.get()));
    }

    void startBuilt()
    {
        ASSERT_NO_FATAL_FAILURE(buildBanks());
        ASSERT_NO_FATAL_FAILURE(openSandbox());
        ASSERT_TRUE(recorder.boxes.isEmpty()) << recorder.boxes.value(0).join(QLatin1Char('|')).toStdString();
    }

    SandboxGraphicsView* view() const { return sandbox->view(); }
    QWidget* viewport() const { return view()->viewport(); }
    QPoint viewPoint(const QPointF& scene) const { return view()->mapFromScene(scene); }

    // Drops the objects on the scene point as a drag from a browser does.
    void drop(const QList<QObject*>& objects, const QPointF& scene)
    {
        ManagedObjectDragDropMimeData data(QStringLiteral("application/x-zevo-objects"), objects);
        const QPoint at = viewPoint(scene);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &dropped);
    }

    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }

    // Drags with the left button from `from` to `to` in steps of `step` view pixels.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers, int steps = 10)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
    }

    // Opens the context menu at the view point; `use` gets the menu while it shows.
    void contextMenu(const QPoint& at, const std::function<void(QMenu*)>& use)
    {
        bool used = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            used = true;
            use(menu);
            if (menu->isVisible())
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
        QApplication::sendEvent(viewport(), &event);
        EXPECT_TRUE(used);
    }
    static QStringList actionTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->text());
        return texts;
    }
    static void trigger(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no action " << text.toStdString();
    }

    QList<EventNode*> eventNodes() const
    {
        QList<EventNode*> nodes;
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (auto* node = dynamic_cast<EventNode*>(item))
                nodes.append(node);
        }
        return nodes;
    }

    bool flush() const { return sandbox->system()->flushCommands() == ZEVO_OK; }

    // Runs the event loop (and so the sandbox's updates) until `done`, at most 20 s.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); }

    // Held until every other member has gone, the sandbox first. Another build folder's walk holds the lock while
    // its tool runs: minutes on a loaded machine. The wait ends, saying why, before the test runner's limit of a
    // test (600 s).
    static constexpr int kPortBoundMs = 480000;
    // A sandbox lets the port go as it closes; anything else holding it longer than this is another program's.
    static constexpr int kForeignPortBoundMs = 10000;
    LiveUpdatePortClaim portClaim;
    QTemporaryDir userData;
    QTemporaryDir output;
    Platform* desktop = nullptr;
    GameParameter* speed = nullptr;
    Event* other = nullptr;
    Event* unbuilt = nullptr;
    MixerGroup* bus = nullptr;
    BoxRecorder recorder;
    ShippedStyleTable styleTable;
    std::unique_ptr<SandboxWidget> sandbox;
};

} // namespace

TEST_F(SandboxTest, StartsOnTheBuiltBanksAndLinksTheToolOverTheLoopbackAddressOnly)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    ASSERT_NE(sandbox->system(), nullptr);
    // The runtime listens on 127.0.0.1:3669 and on no other address.
    EXPECT_EQ(listenersOnPort(SandboxWidget::LiveUpdatePort), QStringList { QStringLiteral("0100007F:0E55") });
    EXPECT_TRUE(waitFor([&] { return sound->isConnected(); }));
    // Listener 0 at the origin, as the scene starts.
    EXPECT_EQ(view()->listenerNodes().keys(), QList<int> { 0 });
    EXPECT_EQ(sandbox->transportBar()->summary()->texts(), (QStringList { "No selection", "", "" }));

    sandbox.reset();
    EXPECT_TRUE(listenersOnPort(SandboxWidget::LiveUpdatePort).isEmpty());
}

TEST_F(SandboxTest, AnEditInTheToolReachesTheSandboxOverLiveUpdate)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    ASSERT_TRUE(waitFor([&] { return sound->isConnected(); }));
    Zevo::Manager* manager = nullptr;
    ASSERT_EQ(Zevo::WeakHandleSystem::lookupManager(uint32_t(uintptr_t(sandbox->system())), &manager), ZEVO_OK);
    const ZEVO_GUID id = QUuid_toZevoGuid(bus->id());
    // The fader as the sandbox's model of the bus holds it, read between two of its updates.
    const auto volume = [&] {
        if (!flush())
            return NAN;
        auto* model = manager->models().lookup()->get<Zevo::GroupBusModel>(id);
        return model ? model->mVolume : NAN;
    };
    EXPECT_EQ(volume(), 0.0f);
    edit([&] { bus->setVolume(-10.0f); });
    EXPECT_TRUE(waitFor([&] { return volume() == -10.0f; }));
}

TEST_F(SandboxTest, StartWarnings)
{
    const QString networkText = QStringLiteral("An network error occurred while trying to connect the sandbox.\r\n\r\n"
                                               "Make sure you aren't running other sandbox instances at the same time.");
    const QString linkText =
        QStringLiteral("An error occurred while trying to connect live update to the sandbox runtime.\r\n\r\n"
                       "Please make sure you aren't already connected to a game.");
    // The question names why the banks did not load: never built, or a master bank that does not read.
    const auto declinedBuild = [&](const QString& reason) {
        recorder.answer = QMessageBox::No;
        ASSERT_NO_FATAL_FAILURE(openSandbox());
        ASSERT_EQ(recorder.boxes.size(), 1);
        EXPECT_EQ(recorder.boxes[0][0], QStringLiteral("Unable to Load Banks"));
        EXPECT_EQ(recorder.boxes[0][1], reason + QStringLiteral(" Would you like to build banks now?"));
        EXPECT_FALSE(sound->isConnected() || sound->autoReconnect());
        sandbox.reset();
        recorder.boxes.clear();
    };
    {
        SCOPED_TRACE("no banks built, the build declined");
        declinedBuild(QStringLiteral("The banks for the \"%1\" platform have not been built.").arg(desktop->name()));
    }
    buildBanks();
    {
        SCOPED_TRACE("a master bank that does not read, the build declined");
        const QDir built(desktop->outputFolderIn(workspace->builtBanksDirectory()));
        QStringList masters = built.entryList({ QStringLiteral("*.bank") }, QDir::Files);
        masters.removeAll(QStringLiteral("SFX.bank"));
        masters = masters.filter(QRegularExpression(QStringLiteral("^(?!.*\\.strings\\.bank$)")));
        ASSERT_EQ(masters.size(), 1) << masters.join(QLatin1Char(' ')).toStdString();
        const QString master = built.absoluteFilePath(masters.first());
        QFile file(master);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a bank");
        file.close();
        declinedBuild(QStringLiteral("The bank \"%1\" could not be loaded: ").arg(QDir::toNativeSeparators(master))
            + zevoErrorText(ZEVO_ERR_FORMAT));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
    }
    {
        SCOPED_TRACE("port 3669 taken");
        const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(taken, 0);
        const int reuse = 1;
        ::setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(SandboxWidget::LiveUpdatePort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(taken, 1), 0);
        ASSERT_NO_FATAL_FAILURE(openSandbox(true));
        ::close(taken);
        ASSERT_EQ(recorder.boxes.size(), 1);
        EXPECT_EQ(recorder.boxes[0][0], QStringLiteral("Error connecting to Sandbox"));
        EXPECT_EQ(recorder.boxes[0][1], networkText);
        // The tool is not linked to whatever holds the port.
        EXPECT_FALSE(sound->isConnected() || sound->autoReconnect());
        sandbox.reset();
        recorder.boxes.clear();
    }
    {
        SCOPED_TRACE("the tool already linked to a game");
        // A game listening on a port of its own; the tool links to it and would link again.
        const int game = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(game, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(game, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(game, 1), 0);
        socklen_t size = sizeof(address);
        ASSERT_EQ(::getsockname(game, reinterpret_cast<sockaddr*>(&address), &size), 0);
        ASSERT_TRUE(sound->connectToGame(QStringLiteral("localhost:%1").arg(ntohs(address.sin_port)), true));
        ASSERT_NO_FATAL_FAILURE(openSandbox());
        ::close(game);
        ASSERT_EQ(recorder.boxes.size(), 1);
        EXPECT_EQ(recorder.boxes[0][0], QStringLiteral("Unable to Connect to Sandbox"));
        EXPECT_EQ(recorder.boxes[0][1], linkText);
        sound->disconnectFromGame();
        sandbox.reset();
        recorder.boxes.clear();
    }
    {
        SCOPED_TRACE("no desktop platform");
        edit([&] { desktop->setPropertyValue("hardwareType", 1); });
        ASSERT_NO_FATAL_FAILURE(openSandbox());
        ASSERT_EQ(recorder.boxes.size(), 1);
        EXPECT_EQ(recorder.boxes[0][0], QStringLiteral("Error Loading Banks"));
        EXPECT_EQ(recorder.boxes[0][1],
                  QStringLiteral("An error occurred while trying to load banks.\r\n\r\n"
                                 "The sandbox requires that the project contains a Desktop based platform."));
    }
}

TEST_F(SandboxTest, ADroppedEventPlaysAndIsSelectedAndAnUnbuiltOneIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    drop({ event }, QPointF(60, -80));
    QList<EventNode*> nodes = eventNodes();
    ASSERT_EQ(nodes.size(), 1);
    EventNode* node = nodes.first();
    EXPECT_TRUE(node->isPlaying());
    EXPECT_EQ(sandbox->selectedNode(), node);
    EXPECT_EQ(node->pos(), QPointF(60, -80));
    EXPECT_EQ(node->toolTip(), QStringLiteral("event:/Tone"));
    EXPECT_TRUE(Zevo::Sarnel::isValidHandle(node->eventInstance()));
    EXPECT_TRUE(recorder.boxes.isEmpty());

    drop({ unbuilt }, QPointF(0, 0));
    EXPECT_EQ(eventNodes().size(), 1);
    ASSERT_EQ(recorder.boxes.size(), 1);
    EXPECT_EQ(recorder.boxes[0][0], QStringLiteral("Error Adding Event Instance"));
    EXPECT_EQ(recorder.boxes[0][1], QStringLiteral("An error occurred while trying to create an event instance for "
                                                   "event:/Unbuilt."));
    EXPECT_EQ(recorder.boxes[0][2], QStringLiteral("Check that this event has been built to a bank."));

    // Objects that are not events are left out; several events land on one spot.
    drop({ event, speed, other }, QPointF(20, 20));
    EXPECT_EQ(eventNodes().size(), 3);
    // A renamed event renames its nodes' tool tips.
    edit([&] { event->setName(QStringLiteral("Tone2")); });
    EXPECT_EQ(node->toolTip(), QStringLiteral("event:/Tone2"));

    // Escape deselects; Delete removes the selected event node, which releases its instance.
    viewport()->setFocus();
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(sandbox->selectedNode(), nullptr);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(QPointF(60, -80)));
    ASSERT_EQ(sandbox->selectedNode(), node);
    Zevo::Sarnel::EventInstance* instance = node->eventInstance();
    QPointer<EventNode> guard(node);
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(sandbox->selectedNode(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(waitFor([&] { return !Zevo::Sarnel::isValidHandle(instance); }));
}

TEST_F(SandboxTest, PositionAndRotationGiveThe3DAttributes)
{
    const struct
    {
        QPointF position;
        double rotation;
        float x, z, forwardX, forwardZ;
    } cases[] = {
        { { 0, 0 }, 0, 0, 0, 0, 1 },
        { { 20, 0 }, 90, 1, 0, 1, 0 },
        { { 0, -20 }, 180, 0, 1, 0, -1 },
        { { -40, 60 }, -90, -2, -3, -1, 0 },
        { { 10, 10 }, 45, 0.5f, -0.5f, float(M_SQRT1_2), float(M_SQRT1_2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        const ZEVO_3D_ATTRIBUTES a = Node::attributesFor(c.position, c.rotation);
        EXPECT_FLOAT_EQ(a.position.x, c.x);
        EXPECT_FLOAT_EQ(a.position.y, 0);
        EXPECT_FLOAT_EQ(a.position.z, c.z);
        EXPECT_NEAR(a.forward.x, c.forwardX, 1e-6);
        EXPECT_NEAR(a.forward.y, 0, 1e-6);
        EXPECT_NEAR(a.forward.z, c.forwardZ, 1e-6);
        EXPECT_EQ(a.up.y, 1.0f);
        EXPECT_EQ(a.velocity.x, 0.0f);
    }
}

TEST_F(SandboxTest, ShiftDragsMoveWithoutTurningAndAltDragsTurnWithoutMoving)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    ListenerNode* listener = view()->listenerNodes().value(0);
    ASSERT_NE(listener, nullptr);
    const QPoint origin = viewPoint(QPointF(0, 0));

    drag(origin, origin + QPoint(80, 0), Qt::ShiftModifier);
    EXPECT_EQ(sandbox->selectedNode(), listener);
    EXPECT_NEAR(listener->pos().x(), view()->mapToScene(origin + QPoint(80, 0)).x(), 0.5);
    EXPECT_EQ(listener->rotation(), 0.0);

    const QPointF before = listener->pos();
    const QPoint at = viewPoint(before);
    drag(at, at + QPoint(0, 60), Qt::AltModifier);
    EXPECT_EQ(listener->pos(), before);
    // Pulled downwards on screen: it turns to face down (180 degrees, either sign).
    EXPECT_NEAR(std::abs(listener->rotation()), 180.0, 1.0);

    // The runtime has the listener where the scene shows it.
    ASSERT_TRUE(flush());
    ZEVO_3D_ATTRIBUTES reported {};
    ASSERT_EQ(sandbox->system()->getListenerAttributes(0, &reported), ZEVO_OK);
    const ZEVO_3D_ATTRIBUTES expected = listener->attributes();
    EXPECT_FLOAT_EQ(reported.position.x, expected.position.x);
    EXPECT_FLOAT_EQ(reported.position.z, expected.position.z);
    EXPECT_NEAR(reported.forward.z, -1.0, 1e-3);

    // Without a key it moves and turns towards the movement (right: 90 degrees).
    const QPoint next = viewPoint(listener->pos());
    drag(next, next + QPoint(100, 0), Qt::NoModifier, 20);
    EXPECT_GT(listener->pos().x(), before.x() + 10);
    EXPECT_NEAR(listener->rotation(), 90.0, 5.0);
}

TEST_F(SandboxTest, ZoomStopsAtItsLimits)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    const auto scale = [&] { return view()->transform().m11(); };
    EXPECT_DOUBLE_EQ(scale(), 2.0);
    const auto wheel = [&](int delta) {
        const QPoint at = viewport()->rect().center();
        QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    };
    wheel(120);
    EXPECT_NEAR(scale(), 2.0 * std::sqrt(2.0), 1e-9);
    for (int i = 0; i < 20; ++i)
        wheel(240);
    EXPECT_LE(scale(), 50.0);
    EXPECT_GT(scale() * 2.0, 50.0);
    for (int i = 0; i < 40; ++i)
        wheel(-240);
    EXPECT_GE(scale(), 0.2);
    EXPECT_LT(scale() / 2.0, 0.2);
}

TEST_F(SandboxTest, ListenersAreAddedFromTheBackgroundMenuAndRenumberedWhenOneIsRemoved)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    const QPointF spots[] = { { 100, 0 }, { 0, 100 } };
    for (const QPointF& spot : spots) {
        contextMenu(viewPoint(spot), [&](QMenu* menu) {
            EXPECT_EQ(actionTexts(menu), QStringList { "Add Listener" });
            trigger(menu, QStringLiteral("Add Listener"));
        });
    }
    QMap<int, ListenerNode*> listeners = view()->listenerNodes();
    ASSERT_EQ(listeners.keys(), (QList<int> { 0, 1, 2 }));
    EXPECT_NEAR(listeners[2]->pos().y(), 100, 0.5);
    ListenerNode* last = listeners[2];

    contextMenu(viewPoint(listeners[1]->pos()), [&](QMenu* menu) {
        EXPECT_EQ(actionTexts(menu), QStringList { "Remove" });
        trigger(menu, QStringLiteral("Remove"));
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    listeners = view()->listenerNodes();
    ASSERT_EQ(listeners.keys(), (QList<int> { 0, 1 }));
    EXPECT_EQ(listeners[1], last);
    ASSERT_TRUE(flush());
    ZEVO_3D_ATTRIBUTES reported {};
    ASSERT_EQ(sandbox->system()->getListenerAttributes(1, &reported), ZEVO_OK);
    EXPECT_NEAR(reported.position.z, -5.0, 0.05);
    EXPECT_NE(sandbox->system()->getListenerAttributes(2, &reported), ZEVO_OK);

    // Up to eight; then the background menu is empty.
    for (int i = 0; i < 6; ++i)
        view()->addListener();
    EXPECT_EQ(view()->listenerNodes().size(), SandboxGraphicsView::MaximumListeners);
    contextMenu(viewPoint(QPointF(-200, -200)), [&](QMenu* menu) { EXPECT_TRUE(menu->actions().isEmpty()); });

    // The last listener cannot be removed.
    for (int i = 0; i < 7; ++i)
        view()->listenerNodes().last()->remove();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(view()->listenerNodes().size(), 1);
    contextMenu(viewPoint(view()->listenerNodes().first()->pos()),
                [&](QMenu* menu) { EXPECT_TRUE(menu->actions().isEmpty()); });
}

TEST_F(SandboxTest, StopTwiceLoopingAndTheTransportBar)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    SandboxTransportBar* bar = sandbox->transportBar();
    drop({ event }, QPointF(60, -80));
    ASSERT_EQ(eventNodes().size(), 1);
    EventNode* node = eventNodes().first();
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->playButton()->isEnabled());
    EXPECT_TRUE(bar->playButton()->isChecked());
    EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Restart"));
    // 3 m right of listener 0 and 4 m above it.
    EXPECT_EQ(bar->summary()->texts(),
              (QStringList { "Event: Tone", "Playing", "[+3.00, 0.00, +4.00] (+7.00 meters away)" }));

    // A one-shot tone of 0.1 s: the runtime reports its end and the bar shows it stopped.
    ASSERT_TRUE(waitFor([&] { return !node->isPlaying(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->summary()->texts().value(1), QStringLiteral("Stopped"));
    EXPECT_EQ(bar->playButton()->toolTip(), QStringLiteral("Play"));
    EXPECT_TRUE(bar->stopButton()->isChecked());

    // Looping from the node's menu: it starts again each time it ends.
    contextMenu(viewPoint(node->pos()), [&](QMenu* menu) {
        EXPECT_EQ(actionTexts(menu), (QStringList { "Play", "Stop", "Looping", "Remove" }));
        trigger(menu, QStringLiteral("Looping"));
    });
    EXPECT_TRUE(node->isLooping());
    QSignalSpy updates(node, &Node::needsUpdate);
    QTest::mouseClick(bar->playButton(), Qt::LeftButton);
    EXPECT_TRUE(node->isPlaying());
    // Each restart announces itself; the node never shows stopped meanwhile.
    int restarts = 0;
    ASSERT_TRUE(waitFor([&] {
        restarts = updates.count();
        return restarts >= 4;
    }));
    EXPECT_TRUE(node->isPlaying());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->summary()->texts().value(1), QStringLiteral("Looping"));

    // The first stop fades out (two arcs, "Stopping"); the second cuts it at once.
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(node->isStopping());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->summary()->texts().value(1), QStringLiteral("Stopping"));
    EXPECT_FALSE(bar->playButton()->isChecked());
    QTest::mouseClick(bar->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !node->isPlaying(); }));
    // Stopping wins over looping: it stays stopped.
    const int afterStop = updates.count();
    ASSERT_TRUE(flush());
    QCoreApplication::processEvents();
    EXPECT_FALSE(node->isPlaying());
    EXPECT_LE(updates.count(), afterStop + 1);

    // A listener selected: no play or stop, no dials, its position.
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, viewPoint(QPointF(0, 0)));
    ASSERT_NE(qobject_cast<ListenerNode*>(sandbox->selectedNode()), nullptr);
    EXPECT_FALSE(bar->playButton()->isEnabled());
    EXPECT_FALSE(bar->stopButton()->isEnabled());
    EXPECT_EQ(bar->parametersWidget()->dialCount(), 0);
    EXPECT_EQ(bar->summary()->texts(), (QStringList { "Listener", "[+0.00, 0.00, +0.00]", "" }));
}

TEST_F(SandboxTest, ALoopingNodeRemovedWhileTheRuntimeReportsOnItIsForgotten)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    drop({ event }, QPointF(0, 0));
    ASSERT_EQ(eventNodes().size(), 1);
    QPointer<EventNode> node = eventNodes().first();
    node->toggleLooping();
    QSignalSpy updates(node.data(), &Node::needsUpdate);
    ASSERT_TRUE(waitFor([&] { return updates.count() >= 3; }));
    Zevo::Sarnel::EventInstance* instance = node->eventInstance();
    // Reports of the instance may be on their way to the GUI thread while it goes.
    node->remove();
    EXPECT_EQ(sandbox->selectedNode(), nullptr);
    EXPECT_EQ(node->eventInstance(), nullptr);
    ASSERT_TRUE(waitFor([&] { return node.isNull() && !Zevo::Sarnel::isValidHandle(instance); }));
    // A late report finds no node.
    EventNode::handleCallback(instance, ZEVO_SARNEL_EVENT_CALLBACK_STOPPED);
    EXPECT_TRUE(eventNodes().isEmpty());
}

TEST_F(SandboxTest, ADialSetsTheInstancesParameterAndOneTheBanksLackIsReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    drop({ event }, QPointF(0, -40));
    SandboxTransportBarParametersWidget* dials = sandbox->transportBar()->parametersWidget();
    ASSERT_EQ(dials->dialCount(), 1);
    PropertyAccessor* accessor = dials->dialAt(0)->propertyAccessor();
    ASSERT_NE(accessor, nullptr);
    EXPECT_FALSE(accessor->isReadOnly());
    QSignalSpy changed(accessor, &PropertyAccessor::valueChanged);
    accessor->setValue(7.5);
    EXPECT_DOUBLE_EQ(accessor->value().toDouble(), 7.5);
    ASSERT_GE(changed.count(), 1);
    EXPECT_DOUBLE_EQ(changed.last().value(0).toDouble(), 7.5);
    // The model's own cursor is not touched.
    EXPECT_NE(speed->cursorPosition(), 7.5);
    // The runtime instance took it.
    ASSERT_TRUE(flush());
    Zevo::Sarnel::ParameterInstance* parameter = nullptr;
    auto* node = qobject_cast<EventNode*>(sandbox->selectedNode());
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->eventInstance()->getParameter("Speed", &parameter), ZEVO_OK);
    float value = 0;
    ASSERT_EQ(parameter->getValue(&value), ZEVO_OK);
    EXPECT_FLOAT_EQ(value, 7.5f);

    // A parameter added after the build: its dial appears, shows 0 and is read-only.
    GameParameter* added = gameParameter(event, QStringLiteral("Added"), 0.0, 4.0);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(dials->dialCount(), 2);
    PropertyAccessor* missing = dials->dialAt(1)->propertyAccessor();
    EXPECT_TRUE(missing->isReadOnly());
    missing->setValue(3.0);
    EXPECT_DOUBLE_EQ(missing->value().toDouble(), 0.0);
}

TEST_F(SandboxTest, TheSceneIsPaintedFromTheViewTransform)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    drop({ event }, QPointF(100, -60));
    const QImage image = viewport()->grab().toImage();
    // Whether a pixel within two of the scene point's pixel has the colour (each channel within 2).
    const auto near = [&](const QPointF& scene, const QColor& colour) {
        const QPoint at = viewPoint(scene);
        EXPECT_TRUE(image.rect().adjusted(2, 2, -2, -2).contains(at));
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor seen(image.pixel(at + QPoint(dx, dy)));
                if (std::abs(seen.red() - colour.red()) <= 2 && std::abs(seen.green() - colour.green()) <= 2
                    && std::abs(seen.blue() - colour.blue()) <= 2)
                    return true;
            }
        }
        return false;
    };
    const auto over = [](int background, int colour, int alpha) {
        return (background * (255 - alpha) + colour * alpha + 127) / 255;
    };
    const int grey = 50;
    const int metreLine = over(grey, 0, 25);
    // A 10 m line is also a 1 m line.
    const int tenMetreLine = over(over(grey, 0, 153), 0, 25);
    EXPECT_EQ(QColor(image.pixel(viewPoint(QPointF(-35, -35)))), QColor(grey, grey, grey));
    EXPECT_TRUE(near(QPointF(-20, -35), QColor(metreLine, metreLine, metreLine)));
    EXPECT_TRUE(near(QPointF(-150, 0), QColor(tenMetreLine, tenMetreLine, tenMetreLine)));
    EXPECT_FALSE(near(QPointF(-30, -30), QColor(metreLine, metreLine, metreLine)));
    // The selected node's ring, 12 units around it, in the selection colour; none around the listener.
    const QPointF onRing(100 + 12 * M_SQRT1_2, -60 + 12 * M_SQRT1_2);
    EXPECT_TRUE(near(onRing, QColor(216, 216, 63)));
    EXPECT_FALSE(near(QPointF(12 * M_SQRT1_2, 12 * M_SQRT1_2), QColor(216, 216, 63)));
    // The listener's icon at the origin, not selected: white at alpha 200.
    const int icon = over(grey, 255, 200);
    EXPECT_TRUE(near(QPointF(1.5, 1.5), QColor(icon, icon, icon)));
}

TEST_F(SandboxTest, Screenshot)
{
    ASSERT_NO_FATAL_FAILURE(startBuilt());
    contextMenu(viewPoint(QPointF(-120, 60)), [&](QMenu* menu) { trigger(menu, QStringLiteral("Add Listener")); });
    drop({ other }, QPointF(-60, -100));
    drop({ event }, QPointF(100, -60));
    ASSERT_EQ(eventNodes().size(), 2);
    auto* playing = qobject_cast<EventNode*>(sandbox->selectedNode());
    ASSERT_NE(playing, nullptr);
    playing->toggleLooping();
    QCoreApplication::processEvents();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/Sandbox.png");
    EXPECT_TRUE(sandbox->grab().save(path));
}
