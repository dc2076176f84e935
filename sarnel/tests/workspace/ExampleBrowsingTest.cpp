// The bundled example browsed without an edit: every event and the mixer shown in turn write no
// warning, neither Qt's nor the tool's log at warning level.
#include "ExampleBrowsingSupport.h"
#include "WorkspaceTestSupport.h"

#include "CommandLine.h"

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

class ExampleBrowsingTest : public WorkspaceWindowTest
{
protected:
    void SetUp() override
    {
        WorkspaceWindowTest::SetUp();
        // As the tool does at its start.
        ASSERT_TRUE(CommandLine::instance().parse({ QStringLiteral("zevosarnel-gui") }));
        projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    }

    void open()
    {
        controller = adopt(new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        ASSERT_NE(controller->workspace(), nullptr);
        window = controller->windows().first();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->showNormal();
        window->resize(1600, 900);
    }

    QString projectFolder;
    WorkspaceWindowController* controller = nullptr;
    WorkspaceWindow* window = nullptr;
};

TEST_F(ExampleBrowsingTest, BrowsingEveryEventAndTheMixerWritesNoWarning)
{
    // From the open project on: a script server that finds its port taken by another tool is the
    // machine's business, not the browsing's.
    open();
    ExampleBrowsing::WarningLog warnings;
    ASSERT_NO_FATAL_FAILURE(ExampleBrowsing::browseEveryEventAndTheMixer(controller, window));
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.text(), "");
    EXPECT_FALSE(controller->dataSet()->hasUnsavedChanges()) << "browsing is no edit";
}

} // namespace
