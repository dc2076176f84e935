// Workspace windows of open projects: names and numbers, titles, the window list, and the
// controller that opens, reuses and closes windows, with the save prompt of the last one.
#include "WorkspaceTestSupport.h"

#include "AudioBin/AudioBinSettings.h"
#include "AudioBin/MasterAssetFolder.h"
#include "SaveLock.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace/RevertToSavedCommand.h"
#include "Workspace/SaveCommand.h"
#include "Workspace/ModalDimmingOverlay.h"
#include "Workspace/PreferencesDialog.h"
#include "Workspace/BusyIndication.h"
#include "Workspace/UndoRedoCommand.h"

#include <QStyle>
#include <QScreen>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QStatusBar>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>

namespace {

// Keeps the order of the list it is given, so a comparison with its result checks the order of the
// windows as well as their wording.
QStringList titles(const QList<WorkspaceWindow*>& windows)
{
    QStringList result;
    for (const WorkspaceWindow* window : windows)
        result.append(window->windowTitle());
    return result;
}

} // namespace

TEST_F(WorkspaceWindowTest, AProjectOpensWithOneEventEditorTitledAfterIt)
{
    WorkspaceWindowController* drums = openProject(QStringLiteral("Drums"));
    const QList<WorkspaceWindow*> windows = drums->windows();
    ASSERT_EQ(windows.size(), 1);
    WorkspaceWindow* window = windows.first();
    EXPECT_EQ(window->type(), int(WorkspaceWindow::EventEditor));
    // The [*] is Qt's place holder for the modified mark. windowTitle() returns it as it stands,
    // and the window shows an asterisk there while isWindowModified() is true, so expected titles
    // in these tests carry it whether or not the project was edited.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Drums[*] - Event Editor"));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_NE(window->menuBar(), nullptr);
    EXPECT_NE(window->statusBar(), nullptr);
    // Tests that close a window rely on this attribute: close() then posts a deferred delete, and
    // a QPointer to the window turns null once that event is delivered.
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->workspace(), drums->workspace());
    EXPECT_EQ(window->activeArea(), 8);

    // The title follows the project's name.
    drums->workspace()->setUntitledName(QStringLiteral("Kit"));
    // The test emits the signal itself and handles no events before it compares, so the title has
    // to be renewed within the emit.
    emit drums->workspace()->nameChanged(QStringLiteral("Kit"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kit[*] - Event Editor"));
}

TEST_F(WorkspaceWindowTest, WindowsOfANameTakeTheSmallestFreeNumberPerProject)
{
    WorkspaceWindowController* drums = openProject(QStringLiteral("Drums"));
    WorkspaceWindowController* voices = openProject(QStringLiteral("Voices"));
    // An open request for an event editor always opens another one.
    send(drums, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::EventEditor);
    send(drums, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::EventEditor);
    // The first window of a name has the number 1, which its title leaves out, so three editors
    // read as no number, 2 and 3.
    EXPECT_EQ(titles(drums->windows()),
        (QStringList { QStringLiteral("Drums[*] - Event Editor"), QStringLiteral("Drums[*] - Event Editor 2"),
            QStringLiteral("Drums[*] - Event Editor 3") }));
    // The other project's editor is numbered on its own.
    EXPECT_EQ(titles(voices->windows()), QStringList { QStringLiteral("Voices[*] - Event Editor") });

    // Held in a QPointer because the window deletes itself after the close; a plain pointer could
    // not tell that it has gone.
    QPointer<WorkspaceWindow> second = drums->windows().at(1);
    second->close();
    // The test has not returned to an event loop, so the delete that close() posted is delivered
    // by hand. Without it the closed window would still exist when the next line looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // With 1 and 3 still in use, the gap at 2 is filled; counting on from the highest number would
    // give 4.
    send(drums, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::EventEditor);
    EXPECT_EQ(drums->windows().last()->windowTitle(), QStringLiteral("Drums[*] - Event Editor 2"));

    // Renaming to a taken name takes the next free number of that name.
    WorkspaceWindow* first = drums->windows().first();
    // The window already has this name and the number 1. Its own number must not count as taken,
    // or giving it the same name again would push it to another number.
    first->setWindowName(QStringLiteral("Event Editor"));
    EXPECT_EQ(first->number(), 1);
    // This is the window that was Event Editor 2. As the first one named Mixer it gets the number
    // 1, which leaves 2 for the next window to take that name.
    drums->windows().last()->setWindowName(QStringLiteral("Mixer"));
    first->setWindowName(QStringLiteral("Mixer"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Drums[*] - Mixer 2"));

    // Every window of both projects, by title.
    EXPECT_EQ(titles(WorkspaceWindowContext::instance()->windowsOfType(WorkspaceWindow::AllTypes, nullptr)),
        (QStringList { QStringLiteral("Drums[*] - Event Editor 3"), QStringLiteral("Drums[*] - Mixer"),
            QStringLiteral("Drums[*] - Mixer 2"), QStringLiteral("Voices[*] - Event Editor") }));
}

TEST_F(WorkspaceWindowTest, ActivatingAWindowMovesItToTheFrontOfTheList)
{
    WorkspaceWindowController* drums = openProject(QStringLiteral("Drums"));
    WorkspaceWindowController* voices = openProject(QStringLiteral("Voices"));
    WorkspaceWindow* drumsEditor = drums->windows().first();
    WorkspaceWindow* voicesEditor = voices->windows().first();
    WorkspaceWindowContext* context = WorkspaceWindowContext::instance();
    // Both windows are activated in turn, and Voices then once more, so that the front place has
    // to follow the activation; the order in which the projects were opened could not explain both
    // results.
    ASSERT_TRUE(activate(voicesEditor));
    ASSERT_TRUE(activate(drumsEditor));
    EXPECT_EQ(context->windows().value(0), drumsEditor);
    ASSERT_TRUE(activate(voicesEditor));
    EXPECT_EQ(context->windows().value(0), voicesEditor);
    // Voices is at the front of the full list at this point, yet asking for the windows of one
    // workspace leaves it out.
    EXPECT_EQ(context->windowsOfWorkspace(drums->workspace()), QList<WorkspaceWindow*> { drumsEditor });
}

TEST_F(WorkspaceWindowTest, ShowRequestsReuseSingleWindowsAndOpenAnotherOfTheActiveKind)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(activate(editor));

    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    ASSERT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* mixer = project->windows(WorkspaceWindow::Mixer).first();
    // What a show request does depends on the kind of the active window, so each step makes sure
    // which window is active before it sends one.
    ASSERT_TRUE(activate(mixer));
    // Asking for the kind that has the focus opens another.
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    EXPECT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 2);
    // From another window it brings up the first.
    ASSERT_TRUE(activate(editor));
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    EXPECT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 2);
    // The window system reports activation later, hence the wait. It names the first mixer, so
    // bringing up the second one would fail here even though the count stays at 2.
    EXPECT_TRUE(QTest::qWaitForWindowActive(mixer));
    // An open request without a window always opens a new mixer.
    send(project, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Mixer);
    EXPECT_EQ(project->windows(WorkspaceWindow::Mixer).size(), 3);

    // The console is one per project; tool windows get their sizes, as far as the screen holds them
    // below their title bars (the test's screen is 800 by 600).
    const auto fitted = [](QWidget* window, const QSize& wanted) {
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        // Each dimension is cut on its own. If the whole 800 by 600 is available and a title bar
        // takes 30, 820 by 640 becomes 800 by 570, and 400 by 720 becomes 400 by 570.
        return wanted.boundedTo(window->screen()->availableGeometry().size() - QSize(0, title));
    };
    send(project, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Console,
        { { QStringLiteral("selectValidationTab"), true } });
    // The console already exists from the open request above, so neither kind of request may add a
    // second one, unlike the mixer, where an open request always did.
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Console);
    ASSERT_EQ(project->windows(WorkspaceWindow::Console).size(), 1);
    WorkspaceWindow* console = project->windows(WorkspaceWindow::Console).first();
    EXPECT_EQ(console->size(), fitted(console, QSize(820, 640)));
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::AudioBin);
    WorkspaceWindow* bin = project->windows(WorkspaceWindow::AudioBin).value(0);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->size(), fitted(bin, QSize(400, 720)));
    for (QWidget* window : { static_cast<QWidget*>(console), static_cast<QWidget*>(bin) }) {
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        // geometry() leaves out the window's frame, so the height of the title bar is taken off to
        // get the top edge that must still lie on the screen.
        EXPECT_GE(window->geometry().top() - title, window->screen()->availableGeometry().top()) << "its title bar is in reach";
    }
    EXPECT_TRUE(bin->windowFlags().testFlag(Qt::Tool));

    // A request naming a window that has gone is dropped.
    WorkspaceWindow* gone = project->windows(WorkspaceWindow::Mixer).last();
    // Counted before the delete, so the check at the end expects one less. If the request were
    // treated as one that names no window, a new mixer would open and bring the count back to this
    // number.
    const int before = project->windows().size();
    delete gone;
    WorkspaceWindowEvent request(WorkspaceWindowEventScope(project->workspace()),
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Mixer, gone));
    sendWorkspaceWindowEvent(&request);
    EXPECT_EQ(project->windows().size(), before - 1);
}

TEST_F(WorkspaceWindowTest, ToolWindowsStayOnTopOnlyWhileAWorkspaceWindowIsActive)
{
    WorkspaceWindowController* project = openProject();
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::EventBrowser);
    WorkspaceWindow* browser = project->windows(WorkspaceWindow::EventBrowser).value(0);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(activate(project->windows().first()));
    // Read from the native window's handle and not from the widget, since the hint is switched
    // there while the window stays open.
    EXPECT_TRUE(browser->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // A plain widget of the same application that is no workspace window: the application stays
    // active, and still the tool window has to give up its place on top.
    QWidget other;
    other.show();
    ASSERT_TRUE(activate(&other));
    EXPECT_FALSE(browser->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(WorkspaceWindowTest, ClosingTheLastMainWindowAsksToSaveAndClosesOnlyWhenAllowed)
{
    const struct {
        int answer;
        bool closes;
    } cases[] = {
        { QMessageBox::Cancel, false },
        { QMessageBox::Discard, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case opens a project of its own, because the Cancel case leaves its project open
        // with unsaved changes.
        WorkspaceWindowController* project = openProject();
        // Listens from before the tool window closes, so the count checked at the end also shows
        // that closing the tool window did not report the project as closed.
        QSignalSpy closed(project, &WorkspaceWindowController::allWindowsClosed);
        // A tool window closes freely and leaves the project open.
        send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::AudioBin);
        QPointer<WorkspaceWindow> bin = project->windows(WorkspaceWindow::AudioBin).value(0);
        ASSERT_FALSE(bin.isNull());
        {
            // The answer given here should never be used: the empty list of titles below proves
            // that no box appeared. The block ends this interceptor before the one that answers
            // the save prompt is made.
            AnsweringInterceptor never(QMessageBox::Cancel);
            EXPECT_TRUE(bin->close());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(bin.isNull());
            EXPECT_TRUE(never.titles.isEmpty());
        }

        edit(project, QStringLiteral("Edited"));
        ASSERT_TRUE(project->dataSet()->hasUnsavedChanges());
        AnsweringInterceptor boxes(c.answer);
        QPointer<WorkspaceWindow> editor = project->windows().first();
        // The close is refused at first and the prompt comes from the event loop.
        EXPECT_FALSE(editor->close());
        EXPECT_TRUE(waitFor([&] { return !boxes.titles.isEmpty(); }));
        EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Save Project") });
        EXPECT_EQ(boxes.texts, QStringList { QStringLiteral("Do you want to save or discard your changes to Untitled?") });
        // After Discard this delivers the delete of the editor. After Cancel no delete is pending
        // for it, so the same line serves both cases and the QPointer tells them apart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(editor.isNull(), c.closes);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0);
    }
}

TEST_F(WorkspaceWindowTest, SavingFromThePromptClosesOnlyOnceTheProjectWasWritten)
{
    WorkspaceWindowController* project = openProject(QStringLiteral("Game"));
    edit(project, QStringLiteral("Edited"));
    QPointer<WorkspaceWindow> editor = project->windows().first();
    {
        // Save of a never-saved project asks where; refusing the place keeps the project open.
        AnsweringInterceptor boxes(QMessageBox::Save);
        int dialogs = 0;
        // Two helpers share the work: the interceptor answers the message box with Save, and this
        // watcher gets the dialog that asks for the place. The count of 1 shows that the message
        // box does not reach the watcher.
        ModalWatcher watcher([&dialogs](QWidget* modal) {
            ++dialogs;
            qobject_cast<QDialog*>(modal)->reject();
        });
        // Called on the controller, the close runs its prompt before it returns and gives the
        // outcome directly; closing the window itself is refused first and prompts later from the
        // event loop.
        EXPECT_FALSE(project->closeWorkspace());
        EXPECT_EQ(dialogs, 1);
        EXPECT_FALSE(editor.isNull());
    }
    // A script's save-as target: the project gets a folder of its own there.
    SaveCommand save(project->workspace(), true, QDir(folder.path()).filePath(QStringLiteral("Game.kavro")));
    ASSERT_TRUE(save.canExecute());
    save.execute();
    EXPECT_TRUE(save.succeeded());
    EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Game/Game.kavro"))));
    EXPECT_FALSE(project->dataSet()->hasUnsavedChanges());

    // Now saved, an edit is written in place by the prompt's Save, and then the project closes.
    edit(project, QStringLiteral("Edited again"));
    AnsweringInterceptor boxes(QMessageBox::Save);
    EXPECT_TRUE(project->closeWorkspace());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    // A fresh data set reads the file from disk, so the name found there was really written and is
    // not just what the first project still held in memory.
    WorkspaceDataSet reopened(QDir(folder.path()).filePath(QStringLiteral("Game/Game.kavro")), nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    EXPECT_EQ(reopened.workspace()->masterEventFolder()->stringPropertyValue("name"), QStringLiteral("Edited again"));
}

// The streaming threshold of the assets page belongs to the project and has no undo: typed into
// the preferences of a saved project, it marks the project modified, closing asks to save, and the
// prompt's Save writes it.
TEST_F(WorkspaceWindowTest, TheStreamingThresholdOfThePreferencesIsAChangeClosingAsksToSave)
{
    WorkspaceWindowController* project = openProject(QStringLiteral("Game"));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    SaveCommand save(project->workspace(), true, file);
    ASSERT_TRUE(save.canExecute());
    save.execute();
    ASSERT_TRUE(save.succeeded());
    ASSERT_FALSE(project->dataSet()->hasUnsavedChanges());
    QPointer<WorkspaceWindow> editor = project->windows().first();
    ASSERT_FALSE(editor.isNull());
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    // The title's mark follows the project with a delay. Waiting until it is clear makes sure that
    // the mark awaited after the edit comes from the threshold and is not left over from before
    // the save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->isWindowModified(); }, 10000));

    {
        PreferencesDialog preferences(project->dataSet());
        preferences.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preferences));
        // Stays -1 if no tab has the text, and the assertion after the loop then stops the test
        // before a rectangle is asked for a tab that does not exist.
        int assets = -1;
        for (int index = 0; index < preferences.pages()->count(); ++index) {
            if (preferences.pages()->tabText(index) == QLatin1String("Assets"))
                assets = index;
        }
        ASSERT_GE(assets, 0);
        QTest::mouseClick(preferences.pages()->tabBar(), Qt::LeftButton, {}, preferences.pages()->tabBar()->tabRect(assets).center());
        // Gives null if the click did not switch to the page, so this cast also checks the click.
        auto* page = qobject_cast<AudioBinSettings*>(preferences.pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        QLineEdit* threshold = page->thresholdEdit();
        ASSERT_EQ(threshold->text(), QStringLiteral("10"));
        QTest::mouseDClick(threshold, Qt::LeftButton);
        // Selects the whole text so that the typed 5 replaces the 10 instead of being added to it.
        QTest::keyClick(threshold, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(threshold, QStringLiteral("5"));
        // Return ends the edit before Escape closes the dialog, so the result does not depend on
        // what closing does with text still being typed.
        QTest::keyClick(threshold, Qt::Key_Return);
        QTest::keyClick(&preferences, Qt::Key_Escape);
        EXPECT_FALSE(preferences.isVisible());
    }
    // The project knows of the change at once, while the window's title needs the wait on the next
    // line.
    EXPECT_TRUE(project->dataSet()->hasUnsavedChanges());
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor->isWindowModified(); }, 10000)) << "the title shows the change";

    // Closing asks; Cancel keeps the project, Save writes the threshold.
    {
        AnsweringInterceptor boxes(QMessageBox::Cancel);
        EXPECT_FALSE(project->closeWorkspace());
        EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Save Project") });
    }
    AnsweringInterceptor boxes(QMessageBox::Save);
    EXPECT_TRUE(project->closeWorkspace());
    EXPECT_EQ(boxes.titles, QStringList { QStringLiteral("Save Project") });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WorkspaceDataSet reopened(QDir(folder.path()).filePath(QStringLiteral("Game/Game.kavro")), nullptr);
    ASSERT_NE(reopened.workspace(), nullptr);
    auto* master = qobject_cast<MasterAssetFolder*>(reopened.workspace()->masterAssetFolder());
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->streamingAssetThresholdLength(), 5.0);
    EXPECT_FALSE(reopened.hasUnsavedChanges()) << "a project just opened has no changes";
}

TEST_F(WorkspaceWindowTest, UndoRedoAndRevertCommandsFollowTheProject)
{
    WorkspaceWindowController* project = openProject();
    UndoStack* stack = project->dataSet()->undoStack();
    // The flag picks the direction: true undoes, false redoes. Both commands look at the same
    // stack, so undoing through one changes the text and state of the other.
    UndoRedoCommand undo(stack, true);
    UndoRedoCommand redo(stack, false);
    EXPECT_FALSE(undo.canExecute());
    // With nothing to undo, the name of the step is empty and the text ends in the space that
    // otherwise separates the two.
    EXPECT_EQ(undo.text(), QStringLiteral("Undo "));
    edit(project, QStringLiteral("Edited"));
    ASSERT_TRUE(undo.canExecute());
    EXPECT_EQ(undo.text(), QStringLiteral("Undo Rename Folder"));
    undo.execute();
    EXPECT_NE(project->workspace()->masterEventFolder()->stringPropertyValue("name"), QStringLiteral("Edited"));
    EXPECT_EQ(redo.text(), QStringLiteral("Redo Rename Folder"));
    EXPECT_TRUE(redo.canExecute());

    // A project never saved has nothing to go back to.
    EXPECT_FALSE(RevertToSavedCommand(project->workspace()).canExecute());
    EXPECT_EQ(RevertToSavedCommand(project->workspace()).text(), QStringLiteral("Revert to Saved..."));
    SaveCommand saveAs(project->workspace(), true, QDir(folder.path()).filePath(QStringLiteral("Saved.kavro")));
    saveAs.execute();
    ASSERT_TRUE(saveAs.succeeded());
    EXPECT_TRUE(RevertToSavedCommand(project->workspace()).canExecute());
}

TEST_F(WorkspaceWindowTest, TheModifiedMarkFollowsTheProjectInEveryWindow)
{
    WorkspaceWindowController* project = openProject();
    send(project, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    const QList<WorkspaceWindow*> windows = project->windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_FALSE(windows.first()->isWindowModified());
    edit(project, QStringLiteral("Edited"));
    // An open window gets the mark some time after the edit, so this waits for both. The window
    // opened below is checked without a wait, since it has to take the state over while it opens.
    EXPECT_TRUE(waitFor([&] { return windows.first()->isWindowModified() && windows.last()->isWindowModified(); }));
    // A window opened now starts marked.
    send(project, WorkspaceWindowEventRequest::OpenWindow, WorkspaceWindow::Mixer);
    EXPECT_TRUE(project->windows(WorkspaceWindow::Mixer).last()->isWindowModified());
}

TEST_F(WorkspaceWindowTest, ASavedProjectOpensInItsWindow)
{
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    {
        WorkspaceDataSet created;
        // The data set's own saveAs writes to exactly this path, which is opened again below;
        // SaveCommand, given such a path in the tests above, puts the file in a folder named after
        // the project.
        ASSERT_TRUE(created.saveAs(path));
    }
    WorkspaceWindowController* project = adopt(new WorkspaceDataSet(path, nullptr));
    ASSERT_NE(project->workspace(), nullptr);
    ASSERT_EQ(project->windows().size(), 1);
    // A saved project is titled with its file name, extension included, where an unsaved one shows
    // its plain name.
    EXPECT_EQ(project->windows().first()->windowTitle(), QStringLiteral("Game.kavro[*] - Event Editor"));
}

TEST_F(WorkspaceWindowTest, ModalDialogsBlockTheWindowsOnceAndDimThem)
{
    WorkspaceWindowController* project = openProject();
    WorkspaceWindow* editor = project->windows().first();
    ASSERT_TRUE(activate(editor));
    WorkspaceWindowContext* context = WorkspaceWindowContext::instance();
    QSignalSpy blocked(context, &WorkspaceWindowContext::windowBlockedChanged);
    const auto overlayShown = [editor] {
        for (QObject* child : editor->children()) {
            // The overlay is looked for among the editor's own children. A window that has none
            // counts as not dimmed, which is the state expected before the first dialog.
            if (auto* overlay = dynamic_cast<ModalDimmingOverlay*>(child))
                return overlay->isVisible();
        }
        return false;
    };
    EXPECT_FALSE(overlayShown());

    QDialog first;
    first.setModal(true);
    first.show();
    // Checked with no wait: showing the dialog has to announce the block at once, though the
    // overlay may appear a little later.
    ASSERT_EQ(blocked.count(), 1);
    EXPECT_TRUE(blocked.first().first().toBool());
    EXPECT_EQ(context->blockedWindowCount(), 1);
    EXPECT_TRUE(waitFor(overlayShown));
    // A second dialog blocks no more windows and says nothing again.
    QDialog second;
    second.setModal(true);
    second.show();
    EXPECT_EQ(blocked.count(), 1);

    second.hide();
    first.hide();
    // Two dialogs were hidden but just one more signal is expected, so the windows are released
    // once, when no dialog is left, and not once for each dialog.
    ASSERT_EQ(blocked.count(), 2);
    EXPECT_FALSE(blocked.last().first().toBool());
    EXPECT_EQ(context->blockedWindowCount(), 0);
    EXPECT_TRUE(waitFor([&] { return !overlayShown(); }));
}

namespace {

// What the status bar showed each time it was painted, and whether the cursor said busy then; on the
// first paint that says the save waits, the other process's save ends.
class WaitWatcher : public QObject
{
public:
    // Keeps a reference to the lock and a pointer to the bar and owns neither, so both have to
    // outlive it. The test declares the lock before the watcher, which is therefore destroyed
    // first.
    WaitWatcher(QStatusBar* bar, SaveLock& other)
        : mBar(bar)
        , mOther(other)
    {
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Compares the start of the message alone, so whatever the text says after these words
        // does not matter.
        if (watched == mBar && event->type() == QEvent::Paint
            && mBar->currentMessage().startsWith(QLatin1String("Waiting for another process to finish saving"))) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busyPaints += cursor && cursor->shape() == Qt::WaitCursor ? 1 : 0;
            ++waitingPaints;
            // The save waits on the same thread as the test, which therefore cannot release the
            // lock from its own body. Doing it from a paint lets the save go on only if windows
            // are painted during the wait.
            mOther.release();
        }
        // False lets the paint go on to the status bar; true would swallow it and leave the
        // message undrawn.
        return false;
    }

    int waitingPaints = 0;
    int busyPaints = 0;

private:
    QStatusBar* mBar;
    SaveLock& mOther;
};

} // namespace

// A save that meets another process's save waits for it with the windows painted, a busy cursor and the
// status bar saying what it waits for; then it saves, and the indication goes.
TEST_F(WorkspaceWindowTest, ASaveThatWaitsForAnotherProcesssSaveSaysSoWithTheWindowsPainted)
{
    WorkspaceWindowController* project = openSaved(QStringLiteral("Game.kavro"));
    WorkspaceWindow* editor = shownOnlyWindow(project);
    ASSERT_NE(editor, nullptr);
    edit(project, QStringLiteral("Edited"));
    ASSERT_TRUE(project->dataSet()->hasUnsavedChanges());

    BusyIndication::setDelayMilliseconds(0);
    SaveLock::setWaitLimit(60000);
    // A second lock object on the project's folder plays the part of the other process. It has to
    // be held before the key press, or the save would find nothing to wait for.
    SaveLock other(folder.path());
    QString error;
    ASSERT_TRUE(other.acquire(error)) << error.toStdString();
    WaitWatcher watcher(editor->statusBar(), other);
    {
        AnsweringInterceptor boxes;
        // Returns after the save has run, wait included, so the checks below read the final state
        // without waiting themselves.
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    }
    BusyIndication::setDelayMilliseconds(-1);
    SaveLock::setWaitLimit(300000);

    EXPECT_GE(watcher.waitingPaints, 1) << "the window was not painted with what the save waits for";
    // Equal counts mean that the wait cursor was set at each of these paints. Zero and zero would
    // be equal too, which is why at least one paint is asked for first.
    EXPECT_EQ(watcher.busyPaints, watcher.waitingPaints);
    EXPECT_FALSE(other.isLocked());
    EXPECT_FALSE(project->dataSet()->hasUnsavedChanges());
    // Null means that no override cursor is left on Qt's stack, so the one set for the wait was
    // taken off again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(editor->statusBar()->currentMessage().startsWith(QLatin1String("Waiting")))
        << editor->statusBar()->currentMessage().toStdString();
}
