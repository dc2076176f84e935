// Tests that need the application object itself; this executable builds it instead of a plain
// QApplication.
#include "Application.h"
#include "AppController.h"
#include "ProjectTestSupport.h"
#include "SoundSystem.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "filter_selects_nothing.h"
#include "qt_start_up_leaks.h"
#include "AppStyleProperties.h"
#include "Log.h"
#include "MessageBoxInterceptor.h"
#include "LoggingHistory.h"
#include "MousePressCounter.h"
#include "ObjectModelServices.h"
#include "SingleInstanceLock.h"
#include "UserDataPath.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {


// Gives the application's single-instance claim up when it goes, as the application does when
// it ends: a test that claims leaves no claim to the tests after it.
struct ReleasedClaim
{
    ~ReleasedClaim() { Application::instance()->releaseSingleInstance(); }
};

TEST(ApplicationInstanceTest, ClaimsSingleInstanceOverStaleServer)
{
    Application* app = Application::instance();
    ASSERT_NE(app, nullptr);
    const QString key = app->singleInstanceKey();
    EXPECT_EQ(key, Application::singleInstanceKeyFor(QCoreApplication::applicationFilePath()));
    ASSERT_FALSE(app->isSingleInstanceServerListening()) << "an earlier test kept its claim";
    const ReleasedClaim released;

    // A socket file left behind by a crashed primary, in the user's private folder.
    const QString socketPath = app->singleInstanceSocketPath();
    EXPECT_EQ(socketPath, qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + key);
    {
        QFile stale(socketPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }

    ASSERT_TRUE(app->claimSingleInstance());
    EXPECT_TRUE(app->isSingleInstanceServerListening());

    // Another process of the same executable finds the claim taken.
    SingleInstanceLock other(key);
    EXPECT_FALSE(other.tryLock());

    // Only the current user may connect.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);

    // Given up, the claim is free for the next start, and no channel is left to connect to.
    app->releaseSingleInstance();
    EXPECT_FALSE(app->isSingleInstanceServerListening());
    EXPECT_TRUE(other.tryLock());
    other.release();
    QLocalSocket late;
    late.connectToServer(socketPath);
    EXPECT_FALSE(late.waitForConnected(1000));
}

TEST(ApplicationInstanceTest, AChannelThatCannotListenIsReported)
{
    Application* app = Application::instance();
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->isSingleInstanceServerListening()) << "an earlier test kept its claim";
    const ReleasedClaim released;
    // A folder holding a file where the socket would go: nothing can listen there.
    const QString socketPath = app->singleInstanceSocketPath();
    ASSERT_TRUE(QDir().mkpath(socketPath));
    {
        QFile inside(socketPath + QStringLiteral("/kept"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(app->claimSingleInstance()) << "the tool still starts";
    EXPECT_FALSE(app->isSingleInstanceServerListening());
    EXPECT_TRUE(app->singleInstanceListenError().startsWith(
        QStringLiteral("Single-instance channel \"%1\" could not listen: ").arg(socketPath)))
        << app->singleInstanceListenError().toStdString();
    app->releaseSingleInstance();
    ASSERT_TRUE(QDir(socketPath).removeRecursively());
}

TEST(ApplicationInstanceTest, BusyHidesPointerOnce)
{
    Application* app = Application::instance();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    app->setBusy(true);
    app->setBusy(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    app->setBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(app->isBusy());
    app->setBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ApplicationInstanceTest, ObjectModelSeesMousePressCount)
{
    MousePressCounter* counter = MousePressCounter::instance();
    const int before = counter->count();
    QWidget widget;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    EXPECT_GT(counter->count(), before);
    EXPECT_EQ(ObjectModelServices::mousePressCount(), counter->count());
}

TEST(ApplicationInstanceTest, InitializeSetsUpServicesAndWindowedResources)
{
    Application* app = Application::instance();
    app->initialize(Application::InitializeServices | Application::InitializeWindowedResources);

    // Services: the log is open in the per-user "Logs" folder, verbose logging follows the option.
    EXPECT_TRUE(logFilePath().startsWith(userDataPath(QStringLiteral("Logs")) + QLatin1Char('/')))
        << logFilePath().toStdString();
    EXPECT_FALSE(LoggingHistory::instance()->isVerboseLoggingEnabled());
    EXPECT_EQ(QLocale().name(), QLocale::c().name());

    // Windowed resources: font, style sheet and, beneath the sheet, the application style.
    const QFont font = QApplication::font();
    EXPECT_EQ(font.family(), QStringLiteral("Droid Sans"));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), int(QFont::Bold));
    const QString sheet = app->styleSheet();
    EXPECT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet, appStyleString(QStringLiteral("App.StyleSheet")));
    app->setStyleSheet(QString());
    ASSERT_NE(app->style(), nullptr);
    // The application's own proxy: its 11-pixel scroll bars tell it from a bare fusion style.
    EXPECT_EQ(app->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 11);
    auto* proxy = qobject_cast<QProxyStyle*>(app->style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
    app->setStyleSheet(sheet);
    // Outside test automation there is no automation widget.
    bool automationWidget = false;
    for (QWidget* widget : QApplication::allWidgets())
        automationWidget |= widget->objectName() == QLatin1String("SquishHelper");
    EXPECT_FALSE(automationWidget);
}

TEST(ApplicationInstanceTest, ClosingTheLastProjectEndsTheApplication)
{
    loadProjectModel();
    Application* app = Application::instance();
    app->setStarted(true);
    const ReleasedClaim released;
    ASSERT_TRUE(app->claimSingleInstance());
    AppController* controller = AppController::instance();
    ASSERT_TRUE(controller->windowControllers().isEmpty());
    WorkspaceWindowController* first = controller->launchNewWorkspace();
    WorkspaceWindowController* last = controller->launchNewWorkspace();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    QSignalSpy lastSoundStops(last->dataSet()->soundSystem(), &SoundSystem::uninitialized);

    ASSERT_TRUE(first->closeWorkspace(true));
    EXPECT_TRUE(app->isStarted()) << "a project is still open";
    EXPECT_EQ(lastSoundStops.count(), 0);

    ASSERT_TRUE(last->closeWorkspace(true));
    EXPECT_TRUE(controller->windowControllers().isEmpty());
    EXPECT_FALSE(app->isStarted());
    EXPECT_EQ(app->exitCode(), 0);
    // A start from now on becomes the primary instead of handing its project to this one.
    EXPECT_FALSE(app->isSingleInstanceServerListening());
    SingleInstanceLock next(app->singleInstanceKey());
    EXPECT_TRUE(next.tryLock());
    // Its sound stops at once; the rest of the project goes with the process.
    EXPECT_EQ(lastSoundStops.count(), 1);
}

// A second start hands the running tool a project that does not exist: the tool says so as a
// fresh start does, instead of dropping it unseen.
TEST(ApplicationInstanceTest, AHandedOverProjectThatDoesNotExistIsReportedWhateverItsNameAndASilentPeerHoldsNothingUp)
{
    class Recording : public MessageBoxInterceptor
    {
    public:
        int answerMessageBox(QMessageBox* box) override
        {
            texts << box->text();
            return int(QMessageBox::Ok);
        }
        QStringList texts;
    } boxes;
    Application* app = Application::instance();
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->isSingleInstanceServerListening()) << "an earlier test kept its claim";
    const ReleasedClaim released;
    ASSERT_TRUE(app->claimSingleInstance());
    loadProjectModel();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // A peer that connects and says nothing: the window's event loop goes on meanwhile.
    QLocalSocket silent;
    silent.connectToServer(app->singleInstanceSocketPath());
    ASSERT_TRUE(silent.waitForConnected(10000));
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    });
    tick.start(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent.state() == QLocalSocket::UnconnectedState; }, 10000))
        << "a silent peer is dropped";
    tick.stop();
    EXPECT_LT(longestGap, 500) << "the event loop stood still while the peer said nothing";

    for (const QString& name : {QStringLiteral("Missing.kavro"), QStringLiteral("Missing.txt"), QStringLiteral("Missing"),
             QString(40000, QLatin1Char('m')) + QStringLiteral(".kavro")}) {
        SCOPED_TRACE(name.left(40).toStdString());
        boxes.texts.clear();
        const QString missing = QDir(folder.path()).filePath(name);
        QLocalSocket second;
        second.connectToServer(app->singleInstanceSocketPath());
        ASSERT_TRUE(second.waitForConnected(10000));
        second.write(QStringLiteral("-launchWorkspace \"%1\"").arg(missing).toUtf8());
        ASSERT_TRUE(second.waitForBytesWritten(10000));
        second.disconnectFromServer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000)) << "the project was dropped unseen";
        EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("The project \"%1\" could not be located.").arg(missing)))
            << boxes.texts.first().left(200).toStdString();
        EXPECT_TRUE(AppController::instance()->windowControllers().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ignoreLeaksOfQtStartUp(true);
    Application app(argc, argv);
    ignoreLeaksOfQtStartUp(false);
    ::testing::InitGoogleTest(&argc, argv);
    return failWhenTheFilterSelectsNothing(RUN_ALL_TESTS());
}
