// A generated project of a few hundred events opened as the tool opens it, its events' files not
// read yet, and every event loaded at once by what first needs them all: select all in the events
// browser (Ctrl+A, every folder expanded). While the load runs the windows say so (a busy cursor,
// the status bar's message) and a script sent to the script server waits for the load and then
// runs; when it is done, every row is selected. The delete of every event, its undo and its redo,
// by their keys and through the Edit menu, say so too while they run.
#include "WorkspaceTestSupport.h"

#include "AppController.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "CommandLine.h"
#include "Editor/EventsView.h"
#include "Entity.h"
#include "LargeProject.h"
#include "LoadingProgressIndicator.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectSelectionModel.h"
#include "Model.h"
#include "ProjectTestSupport.h"
#include "ScriptServer.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/WorkspaceStatusBar.h"
#include "leased_port.h"
#include "text_contrast.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

namespace {

constexpr int Events = 300;

// The process's script server listens on a port of its own (not the default one, which another
// test process may hold), with its token in a folder of its own.
class LoadScriptServerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Made here, not with the environment (before the application, and never deleted), and in the test
        // executable's own folder (the test main's), which a child run of this program (a crash test's, killed
        // before its tests end) shares: removed when the tests end, or with that folder.
        const QString own = qEnvironmentVariable("ZEVO_TEST_OWN_FOLDER");
        folder = std::make_unique<QTemporaryDir>(
            (own.isEmpty() ? QDir::tempPath() : own) + QStringLiteral("/script-server-XXXXXX"));
        ASSERT_TRUE(folder->isValid());
        previousUserData = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", folder->path().toUtf8());
        port = leaseLoopbackPort();
        ASSERT_NE(0, port);
        ASSERT_TRUE(CommandLine::instance().parse(
            { QStringLiteral("zevosarnel"), QStringLiteral("-script-server-port"), QString::number(port) }));
        listening = ScriptServer::instance()->isListening();
        CommandLine::instance().parse({ QStringLiteral("zevosarnel") });
    }

    // The program's own per-user folder again (the test main's), where what it writes at its exit goes.
    void TearDown() override
    {
        qputenv("LOCALAPPDATA", previousUserData);
        folder.reset();
    }

    std::unique_ptr<QTemporaryDir> folder;
    QByteArray previousUserData;
    quint16 port = 0;
    bool listening = false;
};

LoadScriptServerEnvironment* const environment =
    static_cast<LoadScriptServerEnvironment*>(::testing::AddGlobalTestEnvironment(new LoadScriptServerEnvironment));

// The project, written once per process.
QString generatedProject()
{
    static QTemporaryDir folder;
    static QString file;
    if (file.isEmpty()) {
        loadProjectModel();
        const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Large"));
        QString error;
        if (writeLargeProject(projectFolder, Events, &error))
            file = largeProjectFile(projectFolder);
        else
            ADD_FAILURE() << error.toStdString();
    }
    return file;
}

// A console client on its own thread, as a terminal outside the tool is: it connects and proves its
// token, sends its script when told to, and collects every message until the script's reply.
class ThreadClient
{
public:
    ThreadClient(quint16 port, const QByteArray& token)
    {
        mThread = std::thread([this, port, token] { run(port, token); });
    }
    ~ThreadClient()
    {
        mSendNow = true;
        mThread.join();
    }
    ThreadClient(const ThreadClient&) = delete;
    ThreadClient& operator=(const ThreadClient&) = delete;

    void send(const QByteArray& script)
    {
        mScript = script;
        mSendNow = true;
    }
    bool isConnected() const { return mConnected; }
    bool hasSent() const { return mSent; }
    bool isDone() const { return mDone; }
    bool hasReceived() const { return mReceived > 0; }
    // Every message received, once done.
    QStringList messages() const { return mDone ? mMessages : QStringList(); }

private:
    void run(quint16 port, const QByteArray& token)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(10000)) {
            socket.write(token + '\0');
            socket.flush();
            // The greeting says the token was taken.
            mConnected = readMessage(socket, 20000).startsWith(QLatin1String("log(): Connected"));
        }
        while (!mSendNow)
            std::this_thread::yield();
        if (mConnected && !mScript.isEmpty()) {
            socket.write(mScript);
            socket.waitForBytesWritten(10000);
            mSent = true;
            for (QString message = readMessage(socket, 60000); !message.isNull(); message = readMessage(socket, 60000)) {
                mMessages.append(message);
                ++mReceived;
                if (message.startsWith(QLatin1String("out():")) || message.startsWith(QLatin1String("error():")))
                    break;
            }
        }
        mDone = true;
    }

    QString readMessage(QTcpSocket& socket, int milliseconds)
    {
        int end;
        while ((end = mPending.indexOf('\0')) < 0) {
            if (!socket.waitForReadyRead(milliseconds))
                return QString();
            mPending += socket.readAll();
        }
        const QString message = QString::fromUtf8(mPending.left(end));
        mPending.remove(0, end + 1);
        return message;
    }

    std::thread mThread;
    QByteArray mScript;
    QByteArray mPending;
    QStringList mMessages;
    std::atomic<bool> mSendNow { false };
    std::atomic<bool> mConnected { false };
    std::atomic<bool> mSent { false };
    std::atomic<bool> mDone { false };
    std::atomic<int> mReceived { 0 };
};

class LoadEveryEventTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        // The indication of a load this small shows at once.
        BusyIndication::setDelayMilliseconds(0);
    }

    void TearDown() override
    {
        BusyIndication::setDelayMilliseconds(-1);
        if (mController) {
            // Edits made are dropped.
            AnsweringInterceptor boxes(QMessageBox::Discard);
            AppController::instance()->closeWorkspaceInstantly(mController->workspace());
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WorkspaceWindowTest::TearDown();
    }

    // Opens the project (a copy of it, for a test that edits) as the tool opens one it is given,
    // shows its events browser with every folder expanded (Asterisk on the top row) and gives it the
    // focus.
    bool open(bool copy = false)
    {
        QString file = generatedProject();
        if (file.isEmpty())
            return false;
        if (copy) {
            const QString to = QDir(folder.path()).filePath(QStringLiteral("Copy"));
            if (!copyFolder(QFileInfo(file).absolutePath(), to))
                return false;
            file = QDir(to).filePath(QFileInfo(file).fileName());
        }
        mController = AppController::instance()->openWorkspaceFile(file);
        if (!mController || mController->windows().isEmpty())
            return false;
        window = mController->windows().first();
        window->resize(1200, 800);
        if (!QTest::qWaitForWindowActive(window))
            return false;
        view = qobject_cast<EventsView*>(window->centralWidget());
        if (!view)
            return false;
        view->tabWidget()->setCurrentWidget(view->eventsTree());
        tree = view->eventsTree()->treeView();
        if (!QTest::qWaitFor([&] { return tree->model()->rowCount() > 0; }, 5000))
            return false;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
        if (!QTest::qWaitFor([&] { return tree->hasFocus(); }, 5000))
            return false;
        QTest::keyClick(tree, Qt::Key_Asterisk);
        return QTest::qWaitFor([&] { return visibleRows() > Events; }, 5000);
    }

    int notLoadedEvents() const
    {
        int count = 0;
        for (ManagedObject* object : mController->dataSet()->model()->entity(QStringLiteral("Event"))->instances(true))
            count += object->state() == ManagedObject::NotLoaded ? 1 : 0;
        return count;
    }

    // The rows shown: every row whose parents are all expanded.
    int visibleRows(const QModelIndex& parent = QModelIndex()) const
    {
        int count = 0;
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex index = tree->model()->index(row, 0, parent);
            ++count;
            if (tree->isExpanded(index))
                count += visibleRows(index);
        }
        return count;
    }

    ManagedObjectDataSetRegistry* registry() const { return mController->dataSet()->registry(); }

    QPointer<WorkspaceWindowController> mController;
    WorkspaceWindow* window = nullptr;
    EventsView* view = nullptr;
    FilteringTreeView* tree = nullptr;
};

// The highest contrast of a pixel of the area against the area's commonest colour: text against what
// is behind it.
double messageContrast(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, ZevoTest::contrast(it.key(), background));
    return best;
}

TEST_F(LoadEveryEventTest, SelectAllLoadsEveryEventSaysItIsBusyMeanwhileAndSelectsEveryRow)
{
    ASSERT_TRUE(open());
    const int rows = visibleRows();
    ASSERT_EQ(notLoadedEvents(), Events);
    auto* bar = qobject_cast<WorkspaceStatusBar*>(window->statusBar());
    ASSERT_NE(bar, nullptr);

    // What the windows show while the files are read.
    int ticks = 0;
    int busyTicks = 0;
    int messageTicks = 0;
    QImage shot;
    int paintedSelected = -1;
    const QMetaObject::Connection probe
        = QObject::connect(registry(), &ManagedObjectDataSetRegistry::progressMade, [&] {
              ++ticks;
              const QCursor* cursor = QGuiApplication::overrideCursor();
              busyTicks += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
              messageTicks += bar->currentMessage() == BusyIndication::loadingMessage() ? 1 : 0;
              // Once the bar shows some of the load done.
              if (shot.isNull() && busyTicks > 0 && bar->loadingIndicator()->value() >= 300) {
                  shot = bar->grab().toImage();
                  // The rows the browser paints selected.
                  paintedSelected = tree->effectiveSelectionModel()->selectedRows().size();
              }
          });
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    QObject::disconnect(probe);

    EXPECT_EQ(notLoadedEvents(), 0);
    ASSERT_GT(ticks, 0);
    // From its first report on (the indication shows at once here), the load is shown as busy.
    EXPECT_GE(busyTicks, ticks - 1);
    EXPECT_GE(messageTicks, ticks - 1);
    // Meanwhile the rows read selected, not the one row selected before.
    EXPECT_EQ(paintedSelected, rows);
    // Done: every row selected, in the view and in the browser's selection, and the indication gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->selectionModel()->selectedRows().size() == rows; }, 5000))
        << tree->selectionModel()->selectedRows().size() << " of " << rows << " rows selected";
    EXPECT_EQ(view->browserSelectionModel()->selection().size(), rows);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();

    // The status bar during the load: the message reads against its box.
    ASSERT_FALSE(shot.isNull());
    shot.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(QStringLiteral("load_every_event_status_bar.png")));
    const int width = bar->fontMetrics().horizontalAdvance(BusyIndication::loadingMessage());
    const QRect box(8, 4, std::min(width, shot.width() / 2), shot.height() / shot.devicePixelRatio() - 8);
    EXPECT_GE(messageContrast(shot, box), 4.5);
}

TEST_F(LoadEveryEventTest, AScriptSentDuringTheLoadWaitsForItAndRuns)
{
    ASSERT_TRUE(environment->listening);
    ASSERT_TRUE(open());
    ThreadClient client(environment->port, ScriptServer::instance()->token());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.isConnected(); }, 20000));

    // At the load's first report the client sends a line that reads every event, and the windows are
    // served once, as the load serves them now and then: the line arrives in the middle of the load.
    bool sentDuringLoad = false;
    const QMetaObject::Connection probe
        = QObject::connect(registry(), &ManagedObjectDataSetRegistry::progressMade, [&] {
              if (sentDuringLoad)
                  return;
              client.send("sarnel.project.model.Event.findInstances().filter(function(e) { return e.name.length > 0; }).length\n");
              // Waited for without serving the windows: the load is blocking them.
              const QDeadlineTimer deadline(10000);
              while (!client.hasSent() && !deadline.hasExpired())
                  std::this_thread::yield();
              sentDuringLoad = client.hasSent();
              // Then served as an open's progress serves them, its sockets too (the load's own pumps leave
              // them out), until the server answered: it has read the line in the middle of the load.
              const QDeadlineTimer answered(10000);
              while (sentDuringLoad && !client.hasReceived() && !answered.hasExpired())
                  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          });
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    QObject::disconnect(probe);
    ASSERT_TRUE(sentDuringLoad);
    EXPECT_EQ(notLoadedEvents(), 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return client.isDone(); }, 60000));
    const QStringList messages = client.messages();
    ASSERT_FALSE(messages.isEmpty());
    // It waited (and said so), then ran against every event.
    EXPECT_EQ(messages.first().toStdString(), "log(): Waiting for the project to finish loading...\r\n");
    EXPECT_EQ(messages.last().toStdString(), QStringLiteral("out(): %1\r\n\r\n").arg(Events).toStdString());
}

// The messages the status bar showed with the busy cursor while the project's objects changed.
class EditProbe
{
public:
    EditProbe(ManagedObjectDataSet* dataSet, QStatusBar* bar)
    {
        mConnection = QObject::connect(dataSet, &ManagedObjectDataSet::objectChanged, [this, bar] {
            ++changes;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor && !busyMessages.contains(bar->currentMessage()))
                busyMessages.append(bar->currentMessage());
        });
    }
    ~EditProbe() { QObject::disconnect(mConnection); }
    EditProbe(const EditProbe&) = delete;
    EditProbe& operator=(const EditProbe&) = delete;

    int changes = 0;
    QStringList busyMessages;

private:
    QMetaObject::Connection mConnection;
};

TEST_F(LoadEveryEventTest, DeleteUndoAndRedoOfEveryEventSayTheyAreBusyWhileTheyRun)
{
    ASSERT_TRUE(open(true));
    const int rows = visibleRows();
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(notLoadedEvents(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->browserSelectionModel()->selection().size() == rows; }, 5000));
    QStatusBar* bar = window->statusBar();
    const QSet<ManagedObject*> events = mController->dataSet()->model()->entity(QStringLiteral("Event"))->instances(true);
    const auto inGraph = [&] {
        return int(std::count_if(events.cbegin(), events.cend(), [](ManagedObject* event) { return event->isInGraph(); }));
    };
    ASSERT_EQ(inGraph(), Events);

    // Each edit by its key or through the Edit menu: what the windows said while it ran, and that all
    // of it is gone once it is done.
    const auto idle = [&] { return QGuiApplication::overrideCursor() == nullptr && bar->currentMessage().isEmpty(); };
    {
        EditProbe probe(mController->dataSet(), bar);
        QTest::keyClick(tree, Qt::Key_Delete);
        EXPECT_EQ(inGraph(), 0);
        EXPECT_GT(probe.changes, Events);
        EXPECT_EQ(probe.busyMessages.join(QStringLiteral(", ")).toStdString(), "Deleting...");
        EXPECT_TRUE(idle());
    }
    {
        EditProbe probe(mController->dataSet(), bar);
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(inGraph(), Events);
        ASSERT_EQ(probe.busyMessages.size(), 1) << probe.busyMessages.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(probe.busyMessages.first().startsWith(QStringLiteral("Undoing Delete ")))
            << probe.busyMessages.first().toStdString();
        EXPECT_TRUE(idle());
    }
    {
        EditProbe probe(mController->dataSet(), bar);
        QMenu* edit = menuOf(window, QStringLiteral("Edit"));
        ASSERT_NE(edit, nullptr);
        QMenuBar* menus = window->menuBar();
        QTest::mouseClick(menus, Qt::LeftButton, {}, menus->actionGeometry(edit->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 5000));
        QAction* redo = nullptr;
        for (QAction* action : edit->actions()) {
            if (action->isVisible() && action->isEnabled() && action->text().startsWith(QStringLiteral("Redo")))
                redo = action;
        }
        ASSERT_NE(redo, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(redo).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return inGraph() == 0; }, 10000));
        ASSERT_EQ(probe.busyMessages.size(), 1) << probe.busyMessages.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(probe.busyMessages.first().startsWith(QStringLiteral("Redoing Delete ")))
            << probe.busyMessages.first().toStdString();
        EXPECT_TRUE(idle());
    }
}

TEST_F(LoadEveryEventTest, DuplicateAndPasteOfEveryEventSayTheyAreBusyWhileTheyRun)
{
    ASSERT_TRUE(open(true));
    const int rows = visibleRows();
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(notLoadedEvents(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->browserSelectionModel()->selection().size() == rows; }, 5000));
    QStatusBar* bar = window->statusBar();
    const Entity* eventEntity = mController->dataSet()->model()->entity(QStringLiteral("Event"));
    const auto inGraph = [&] {
        const QSet<ManagedObject*> events = eventEntity->instances(true);
        return int(std::count_if(events.cbegin(), events.cend(), [](ManagedObject* event) { return event->isInGraph(); }));
    };
    ASSERT_EQ(inGraph(), Events);
    const auto idle = [&] { return QGuiApplication::overrideCursor() == nullptr && bar->currentMessage().isEmpty(); };

    struct Case
    {
        const char* what;
        QKeySequence keys;
        const char* message;
    };
    // Copy (Ctrl+C) is quick and says nothing; the paste goes next to the selection.
    const Case cases[] = {
        { "duplicate", QKeySequence(Qt::CTRL | Qt::Key_D), "Duplicating..." },
        { "paste", QKeySequence(Qt::CTRL | Qt::Key_V), "Pasting..." },
    };
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->browserSelectionModel()->selection().size() == rows; }, 5000));
        EditProbe probe(mController->dataSet(), bar);
        QTest::keySequence(tree, c.keys);
        EXPECT_EQ(inGraph(), 2 * Events);
        EXPECT_EQ(probe.busyMessages.join(QStringLiteral(", ")).toStdString(), c.message);
        EXPECT_TRUE(idle());
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(inGraph(), Events);
        EXPECT_TRUE(idle());
        // The selection the edit left is given back to every row.
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    }
}

} // namespace
