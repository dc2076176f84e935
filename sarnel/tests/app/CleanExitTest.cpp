// What the tool leaves in a project that a designer browsed and left through File > Exit, as the
// shipped tool ends (the last project closed ends the process; nothing takes the project apart):
// a copy of the example listed file by file and folder by folder before and after.
#include "AppController.h"
#include "Application.h"
#include "CommandLine.h"
#include "ExampleBrowsingSupport.h"
#include "ProjectTestSupport.h"
#include "WindowedOpenSupport.h"
#include "WindowedStartUp.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "copy_folder.h"

#include <QAction>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
}

namespace {

using ZevoTest::copyFolder;

// The listing as a designer's version control sees it: the per-user folder and the caches are
// ignored by every project's ignore list.
QStringList listing(const QString& folder)
{
    QStringList result;
    const QMap<QString, QByteArray> contents = folderContents(folder);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
        const QString& path = it.key();
        const bool ignored = path == QLatin1String(".user") || path.startsWith(QLatin1String(".user/"))
            || path == QLatin1String(".cache") || path.startsWith(QLatin1String(".cache/"));
        if (!ignored)
            result.append(path + QLatin1Char(' ') + QString::fromLatin1(it.value().toHex()));
    }
    return result;
}

// The entries only one of the listings holds, "+" for the later one's.
std::string difference(const QStringList& before, const QStringList& after)
{
    QStringList changed;
    for (const QString& entry : before) {
        if (!after.contains(entry))
            changed.append(QStringLiteral("- ") + entry);
    }
    for (const QString& entry : after) {
        if (!before.contains(entry))
            changed.append(QStringLiteral("+ ") + entry);
    }
    return changed.join(QLatin1Char('\n')).toStdString();
}

TEST(CleanExitTest, BrowsingTheExampleSavingAndExitingThroughTheMenuLeavesTheProjectAsItWas)
{
    Application* app = Application::instance();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
    initializeWindowing(*app);
    loadProjectModel();
    app->setStarted(true);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString project = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), project));
    const QStringList before = listing(project);
    ASSERT_GT(before.size(), 20);

    AppController* tool = AppController::instance();
    ASSERT_TRUE(tool->windowControllers().isEmpty());
    QPointer<WorkspaceWindowController> controller
        = tool->openWorkspaceFile(QDir(project).filePath(QStringLiteral("Example.kavro")), false);
    ASSERT_NE(controller, nullptr);
    WorkspaceWindow* window = controller->windows().value(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->resize(1600, 900);
    ASSERT_NO_FATAL_FAILURE(ExampleBrowsing::browseEveryEventAndTheMixer(controller, window));
    ASSERT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "browsing is no edit";

    // A save of the browsed project, then File > Exit.
    QTest::keySequence(window, QKeySequence::Save);
    QCoreApplication::processEvents();
    EXPECT_EQ(difference(before, listing(project)), "") << "after the save";
    QAction* exit = menuBarAction(window, QStringLiteral("File"), QStringLiteral("Exit"));
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool->windowControllers().isEmpty(); }, 10000));
    EXPECT_FALSE(app->isStarted()) << "the last project closed ends the tool";
    EXPECT_EQ(difference(before, listing(project)), "") << "after File > Exit";
    // The view state the per-user files hold is where the next open reads it.
    EXPECT_TRUE(QFileInfo(QDir(project).filePath(QStringLiteral(".user/Metadata/Workspace.user.xml"))).isFile());

    // The process would end here; the test takes the project apart instead.
    delete controller.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
