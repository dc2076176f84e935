// Menu requests of a workspace window reach the command a pane bound for them; the asset
// browser answers "New Folder".
#include "WorkspaceWindowEventMap.h"

#include "AssetBrowserTestSupport.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

TEST(WorkspaceWindowEventTest, AnArgumentIsReadOrItsDefaultWhenAbsent)
{
    const WorkspaceWindowEvent event(WorkspaceWindowEventScope(),
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Console, nullptr,
            { { QStringLiteral("name"), QStringLiteral("Mixer") }, { QStringLiteral("empty"), QVariant() } }));
    EXPECT_EQ(event.value(QStringLiteral("name"), QStringLiteral("x")).toString(), QStringLiteral("Mixer"));
    EXPECT_EQ(event.value(QStringLiteral("missing"), 7).toInt(), 7);
    // A stored invalid value is the answer, not the default.
    EXPECT_FALSE(event.value(QStringLiteral("empty"), 7).isValid());
}

using AssetBrowserRequestTest = AssetBrowserTest;

TEST_F(AssetBrowserRequestTest, NewFolderFromTheCreateMenuMakesAFolderInTheCurrentFolder)
{
    ASSERT_TRUE(writeFile(QStringLiteral("Music/theme.wav")));
    ASSERT_NE(audioFile(QStringLiteral("Music/theme.wav")), nullptr);
    ASSERT_NE(folder(QStringLiteral("Music/")), nullptr);
    select({ QStringLiteral("Music/theme.wav") });
    WorkspaceWindowEventMap* map = WorkspaceWindowEventMap::instance();
    // New Folder, and Copy, Paste, Delete, Duplicate and the two Open requests of every browser.
    ASSERT_EQ(map->mappingCount(browser.get()), 7);

    WorkspaceWindow window(WorkspaceWindow::AudioBin, nullptr);
    window.setCentralWidget(browser.get());
    window.show();
    const auto newFolder = [&window] {
        sendWorkspaceWindowEvent(WorkspaceWindowEventScope(&window, nullptr), WorkspaceWindowEventRequest::NewFolder, 0, {});
    };
    newFolder();
    EXPECT_NE(tree()->assetForPath(QStringLiteral("Music/New Folder/")), nullptr);
    EXPECT_TRUE(QFileInfo(onDisk(QStringLiteral("Music/New Folder"))).isDir());

    const auto folders = [this] {
        return QDir(onDisk(QStringLiteral("Music"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    ASSERT_EQ(folders(), 1);

    // A hidden pane answers nothing.
    window.hide();
    newFolder();
    EXPECT_EQ(folders(), 1);

    // With the pane gone, nothing is bound for it.
    window.takeCentralWidget();
    QWidget* pane = browser.get();
    browser.reset();
    EXPECT_EQ(map->mappingCount(pane), 0);
}
