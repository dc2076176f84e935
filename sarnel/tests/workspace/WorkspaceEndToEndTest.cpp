// The bundled example project driven through its windows by keyboard alone: switching windows,
// an edit that marks the windows modified, undo, save, and the prompt of the last window.
#include "WorkspaceTestSupport.h"

#include "Browser/BrowserWidget.h"
#include "Editor/EventsView.h"
#include "Framework/WidgetUtilities.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTabWidget>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Presses the key sequence in the application's active window, where shortcuts apply.
void press(const QKeySequence& keys)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keySequence(target, keys);
}

} // namespace

TEST_F(WorkspaceWindowTest, TheExampleProjectIsEditedSavedAndClosedByKeyboard)
{
    const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
    ASSERT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder));
    const QString projectFile = QDir(projectFolder).filePath(QStringLiteral("Example.kavro"));
    WorkspaceWindowController* project = adopt(new WorkspaceDataSet(projectFile, nullptr));
    ASSERT_NE(project->workspace(), nullptr);
    ASSERT_EQ(project->windows().size(), 1);
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Example.kavro[*] - Event Editor"));
    auto* view = qobject_cast<EventsView*>(editor->centralWidget());
    ASSERT_NE(view, nullptr);

    // Ctrl+2 brings up the mixer, Ctrl+1 the event editor again.
    press(QKeySequence(Qt::CTRL | Qt::Key_2));
    ASSERT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* mixer = project->windows(WorkspaceWindow::Mixer).first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    press(QKeySequence(Qt::CTRL | Qt::Key_1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
    EXPECT_EQ(project->windows(WorkspaceWindow::EventEditor).size(), 1);
    // Activating windows (which hands the control surfaces this project's bindings) edits nothing.
    EXPECT_FALSE(project->dataSet()->hasUnsavedChanges());

    // To the Assets tab of the browser with Ctrl+Tab (plain Tab steps the Events pane's
    // selection, Ctrl+Tab still switches the pages), once round and back with Ctrl+Shift+Tab.
    // The first round starts in the Events tree, where the user works.
    QTabWidget* browserTabs = view->tabWidget();
    const int firstTab = browserTabs->currentIndex();
    ASSERT_GE(browserTabs->count(), 2);
    auto* firstPage = qobject_cast<BrowserWidget*>(browserTabs->currentWidget());
    ASSERT_NE(firstPage, nullptr);
    firstPage->treeView()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(firstPage->treeView()->hasFocus());
    QTest::keyClick(firstPage->treeView(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(browserTabs->currentIndex(), (firstTab + 1) % browserTabs->count());
    browserTabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(browserTabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(browserTabs->currentIndex(), firstTab);
    for (int i = 0; i < browserTabs->count()
         && browserTabs->tabText(browserTabs->currentIndex()) != QLatin1String("Assets"); ++i)
        QTest::keyClick(browserTabs, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(view->tabWidget()->tabText(view->tabWidget()->currentIndex()), QStringLiteral("Assets"));

    // Into the Assets tree by a click on its first row: in a browser's window Tab steps the current
    // object through the selection rather than the focus.
    auto* assets = qobject_cast<BrowserWidget*>(view->tabWidget()->currentWidget());
    ASSERT_NE(assets, nullptr);
    const QRect firstRow = assets->treeView()->visualRect(assets->treeView()->model()->index(0, 0));
    ASSERT_TRUE(firstRow.isValid());
    QTest::mouseClick(assets->treeView()->viewport(), Qt::LeftButton, Qt::NoModifier, firstRow.center());
    ASSERT_EQ(QApplication::focusWidget(), assets->treeView())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    const QDir assetsFolder(QDir(projectFolder).filePath(QStringLiteral("Assets")));
    ASSERT_TRUE(assetsFolder.exists(QStringLiteral("Music")));

    // An edit: the Music folder renamed in place (F2, a name, Return). The windows show the mark.
    // The folder is reached with the arrow keys from the top of the tree.
    const auto renameFolder = [&](const QString& from, const QString& name) {
        press(QKeySequence(Qt::Key_Home));
        for (int i = 0; i < 20 && assets->treeView()->currentIndex().data().toString() != from; ++i)
            press(QKeySequence(Qt::Key_Down));
        ASSERT_EQ(assets->treeView()->currentIndex().data().toString(), from);
        press(QKeySequence(Qt::Key_F2));
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, assets->treeView());
        press(QKeySequence::SelectAll);
        QTest::keyClicks(field, name);
        press(QKeySequence(Qt::Key_Return));
    };
    renameFolder(QStringLiteral("Music"), QStringLiteral("Tunes"));
    EXPECT_TRUE(assetsFolder.exists(QStringLiteral("Tunes")));
    EXPECT_FALSE(assetsFolder.exists(QStringLiteral("Music")));
    EXPECT_TRUE(waitFor([&] { return editor->isWindowModified() && mixer->isWindowModified(); }));
    EXPECT_TRUE(project->dataSet()->hasUnsavedChanges());

    const QString screenshot = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/event_editor_window.png");
    EXPECT_TRUE(editor->grab().save(screenshot));

    // Ctrl+Z takes it back, files and all.
    press(QKeySequence::Undo);
    EXPECT_TRUE(assetsFolder.exists(QStringLiteral("Music")));
    EXPECT_FALSE(assetsFolder.exists(QStringLiteral("Tunes")));

    // Edited again and saved with Ctrl+S: written, nothing left unsaved, and it opens renamed.
    renameFolder(QStringLiteral("Music"), QStringLiteral("Score"));
    ASSERT_TRUE(assetsFolder.exists(QStringLiteral("Score")));
    press(QKeySequence::Save);
    EXPECT_FALSE(project->dataSet()->hasUnsavedChanges());
    EXPECT_TRUE(waitFor([&] { return !editor->isWindowModified(); }));
    {
        WorkspaceDataSet saved(projectFile, nullptr);
        ASSERT_NE(saved.workspace(), nullptr);
        QStringList paths;
        for (QDirIterator it(QDir(projectFolder).filePath(QStringLiteral("Metadata/AudioFile")), QDir::Files); it.hasNext();) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            paths.append(QString::fromUtf8(file.readAll()));
        }
        EXPECT_TRUE(paths.join(QString()).contains(QStringLiteral("Score/"))) << paths.join(QString()).toStdString();
    }

    // The save's progress dialog took the activation; the user clicks the window again.
    ASSERT_TRUE(activate(editor));
    ASSERT_EQ(QApplication::focusWidget(), assets->treeView());
    // One more edit; closing the mixer asks nothing, closing the last main window asks.
    renameFolder(QStringLiteral("Score"), QStringLiteral("Themes"));
    ASSERT_TRUE(waitFor([&] { return editor->isWindowModified(); }));
    AnsweringInterceptor boxes(QMessageBox::Cancel);
    QPointer<WorkspaceWindow> openMixer = mixer;
    bringToFront(mixer);
    ASSERT_TRUE(QTest::qWaitForWindowActive(mixer));
    press(QKeySequence(Qt::CTRL | Qt::Key_W));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openMixer.isNull());
    EXPECT_TRUE(boxes.titles.isEmpty());
    ASSERT_TRUE(activate(editor));
    QPointer<WorkspaceWindow> openEditor = editor;
    press(QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(waitFor([&] { return !boxes.titles.isEmpty(); }));
    EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Save Project") });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(openEditor.isNull());
    boxes.answer = QMessageBox::Discard;
    press(QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(waitFor([&] { return openEditor.isNull(); }));
}
