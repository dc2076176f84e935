/*
 * Runs the windows of one open project, from the first editor window to the last close. Requests
 * arrive through the event filter on the shared WorkspaceWindowContext; one meant for this data
 * set brings up a window found in mWindows or goes to createWindow, which builds, shows and binds
 * a new one. A window enters mWindows when created and leaves it on its destroyed signal, and the
 * other methods read that register. Closing goes through closeWorkspace, which prompts, sets
 * mClosing and closes the windows; the last one destroyed leads to allWindowsClosed.
 */
#include "WorkspaceWindowController.h"

#include "AppController.h"
#include "AssetBrowser/AssetCommands.h"
#include "AssetBrowser/AudioFilesView.h"
#include "BuildCommand.h"
#include "CommitChangesCommand.h"
#include "DataSetCopyDelegate.h"
#include "Commands/PackageProject.h"
#include "Console/ConsoleView.h"
#include "Editor/AudioTableView.h"
#include "Editor/EventBrowserView.h"
#include "Editor/EventsView.h"
#include "Editor/MixerView.h"
#include "Editor/ProfilerView.h"
#include "Editor/RoutingBrowserView.h"
#include "Editor/SandboxView.h"
#include "EditorView.h"
#include "ExportGUIDsCommand.h"
#include "ExtendedMessageBox.h"
#include "GenericCopyDelegate.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Log.h"
#include "Framework/WidgetUtilities.h"
#include "ManagedObject.h"
#include "ObjectPasteContext.h"
#include "ScriptServer.h"
#include "SourceControl/DepotWorkspaceOpenDialog.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/WorkspaceSourceControlUserInputDelegate.h"
#include "SourceControlCommand.h"
#include "UndoStack.h"
#include "UndoSuspension.h"
#include "UnitOfWork.h"
#include "ValidateProjectCommand.h"
#include "Workspace.h"
#include "Workspace/RevertToSavedCommand.h"
#include "Workspace/SaveCommand.h"
#include "Workspace/UndoRedoCommand.h"
#include "Workspace/WorkspaceMenuBar.h"
#include "Workspace/WorkspaceStatusBar.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowEvent.h"
#include "WorkspaceWindowEventMap.h"

#include <QApplication>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace
{
// How long a line sent to the status bars stays.
constexpr int StatusMessageMilliseconds = 15000;

// A deep copy of a source-control provider: a real object of the model `into`, or, without one, a detached
// snapshot bound to the entities of `detachedIn`.
ManagedObjectPtr copyProvider(ManagedObject* provider, Model* into, Model* detachedIn)
{
    // A null provider gives a null result, as does a paste that made no copy, so callers test what
    // they get back.
    if (!provider)
        return ManagedObjectPtr();
    ObjectPasteContext context({ provider });
    if (into) {
        DataSetCopyDelegate live(into);
        context.pasteInto(&live);
    } else {
        GenericCopyDelegate detached(detachedIn);
        context.pasteInto(&detached);
    }
    // The context is asked for the copies after the paste; one object went in, so the first entry
    // is its copy.
    const QList<ManagedObject*> copies = context.copiesOf({ provider });
    return copies.isEmpty() ? ManagedObjectPtr() : ManagedObjectPtr(copies.first());
}
} // namespace

WorkspaceWindowController::WorkspaceWindowController(WorkspaceDataSet* dataSet)
    : mDataSet(dataSet)
{
    // As a child of the controller the data set is deleted by ~QObject, after the destructor's
    // body, so windows deleted there go before the data they show.
    mDataSet->setParent(this);
    // Every controller filters this one shared object, which is why eventFilter compares the data
    // set of a request with its own.
    WorkspaceWindowContext::instance()->installEventFilter(this);
    if (UnitOfWork* unit = mDataSet->unitOfWork())
        connect(unit, &UnitOfWork::hasUncommittedWorkChanged, this, &WorkspaceWindowController::updateForUnitOfWorkChange);
    // A command-line run ends here, before the warning box, which would wait for a user, and
    // before the first window; the filter and the connection above stay in force.
    if (isCommandLineMode())
        return;
    if (!mDataSet->loadWarnings().isEmpty()) {
        ExtendedMessageBox box;
        box.setWindowTitle(tr("Project Load Warning"));
        box.setText(tr("Warning: Sarnel encountered problems while trying to load \"%1\".")
                        .arg(workspace() ? workspace()->displayName() : QString()));
        box.setDetailedText(mDataSet->loadWarnings().join(QLatin1Char('\n')));
        box.exec();
    }
    // The first window takes the same path as later ones: the event comes straight back through
    // the filter installed above, finds no editor window and ends in createWindow.
    sendWorkspaceWindowEvent(WorkspaceWindowEventScope(workspace()), WorkspaceWindowEventRequest::ShowWindow,
        WorkspaceWindow::EventEditor, {});
}

WorkspaceWindowController::~WorkspaceWindowController()
{
    WorkspaceWindowContext::instance()->removeEventFilter(this);
    // Windows left open (a controller released without closing) go with their project.
    for (WorkspaceWindow* window : windows()) {
        // Without this, the destroyed signal would reach removeWindowSender, which edits mWindows
        // and announces allWindowsClosed from a controller that is itself going.
        disconnect(window, nullptr, this, nullptr);
        delete window;
    }
}

Workspace* WorkspaceWindowController::workspace() const
{
    return mDataSet ? mDataSet->workspace() : nullptr;
}

QList<WorkspaceWindow*> WorkspaceWindowController::windows(int typeMask) const
{
    // The list is built anew, so callers can close or delete windows while looping over it
    // although that changes mWindows.
    QList<WorkspaceWindow*> result;
    // QMap runs through its keys in ascending order, which gives the order by type value. The
    // default mask -1 has every bit set, so any non-zero type passes.
    for (auto it = mWindows.cbegin(); it != mWindows.cend(); ++it) {
        if (it.key() & typeMask)
            result += it.value();
    }
    return result;
}

void WorkspaceWindowController::activateFirstWindow()
{
    // Without windows, value(0) gives null and nothing happens.
    if (WorkspaceWindow* first = windows().value(0))
        bringToFront(first);
}

QWidget* WorkspaceWindowController::createCentralView(int type)
{
    // Whole values are compared, so a combination of several type bits falls to the default and
    // gets no view.
    switch (type) {
    case WorkspaceWindow::AudioBin:
        return new AudioFilesView(mDataSet);
    case WorkspaceWindow::EventBrowser:
        return new EventBrowserView(mDataSet);
    case WorkspaceWindow::EventEditor:
        return new EventsView(mDataSet);
    case WorkspaceWindow::MixerRouting:
        return new RoutingBrowserView(mDataSet);
    case WorkspaceWindow::Mixer:
        return new MixerView(mDataSet);
    case WorkspaceWindow::Profiler:
        return new ProfilerView(mDataSet);
    case WorkspaceWindow::AudioTable:
        return new AudioTableView(mDataSet);
    case WorkspaceWindow::Sandbox:
        return new SandboxView(mDataSet);
    case WorkspaceWindow::Console:
        return new ConsoleView(mDataSet);
    default:
        return nullptr;
    }
}

WorkspaceWindow* WorkspaceWindowController::createWindow(const WorkspaceWindowEventRequest& request)
{
    auto* window = new WorkspaceWindow(request.windowType, this);
    // Goes with WA_DeleteOnClose below: closing deletes the window, its destroyed signal takes it
    // out of mWindows, and the last one out announces allWindowsClosed.
    connect(window, &QObject::destroyed, this, &WorkspaceWindowController::removeWindowSender);
    mWindows[request.windowType].append(window);
    connect(this, &WorkspaceWindowController::workspaceModified, window, &QWidget::setWindowModified);
    // The control surfaces serve the custom bindings of the project whose window is active.
    connect(window, &WorkspaceWindow::windowActivated, this, [this] {
        if (Workspace* own = workspace())
            own->updateCustomBindings();
    });
    // The connection above passes on later changes only. The present state is set by hand, or a
    // window opened on an edited project would look saved until the next change.
    window->setWindowModified(mDataSet->hasUnsavedChanges());
    QWidget* view = createCentralView(request.windowType);
    if (view)
        window->setCentralWidget(view);
    window->setMenuBar(new WorkspaceMenuBar(window));
    window->setStatusBar(new WorkspaceStatusBar(window));
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Lets eventFilter see the window's Close, which it may hold back, and its WindowActivate,
    // which it logs.
    window->installEventFilter(this);
    // An editor window has a least size of its own, room for its tabs, transport and the panels
    // of an opened event: the layout's, which grows with what is shown, would make the window
    // grow by itself when an event opens. It stays within the screen's room: on a small or scaled
    // screen a least size beyond it would keep the window's lower part off the screen for good.
    if (request.windowType
        & (WorkspaceWindow::EventEditor | WorkspaceWindow::Mixer | WorkspaceWindow::Profiler)) {
        const QSize room = roomOnScreen(window);
        const QSize least = editorWindowLeastSize(window);
        // With a least size of 960 x 560, a room of 1280 x 720 leaves it as it is and a room of
        // 900 x 500 cuts it to 900 x 500. An empty room gives nothing to bound by, so the least
        // size is then used uncut.
        window->setMinimumSize(room.isEmpty() ? least : least.boundedTo(room));
    }
    // A new view gets the request here, while the view of an existing window gets it through
    // handleRequest in showWindowForRequest. A view that is no EditorView takes no request.
    if (auto* editorView = qobject_cast<EditorView*>(view))
        editorView->initializeFromRequest(request);
    window->showInitially();
    bindProjectCommands(window);
    return window;
}

QSize WorkspaceWindowController::editorWindowLeastSize(const QWidget* window)
{
    // The larger value counts in each direction: a hint of 1000 x 400 gives 1000 x 560.
    return window->minimumSizeHint().expandedTo(QSize(960, 560));
}

void WorkspaceWindowController::bindProjectCommands(WorkspaceWindow* window)
{
    Workspace* project = workspace();
    const int any = WorkspaceWindowArea::AnyArea;
    // Mappings are made per window, so each new window needs a set of commands of its own. AnyArea
    // makes them apply whichever area of the window is active.
    const auto bind = [window, any](int request, Command* command) {
        WorkspaceWindowEventMap::addMapping(window, WorkspaceWindowEventRequest(request), any, command);
    };
    bind(WorkspaceWindowEventRequest::Undo, new UndoRedoCommand(mDataSet->undoStack(), true));
    bind(WorkspaceWindowEventRequest::Redo, new UndoRedoCommand(mDataSet->undoStack(), false));
    // The flag separates the two commands of a pair: false is the plain save that promptToSave
    // also uses, true is Save As. Undo and redo above and the two builds below are split the same
    // way.
    bind(WorkspaceWindowEventRequest::Save, new SaveCommand(project, false));
    bind(WorkspaceWindowEventRequest::SaveAs, new SaveCommand(project, true));
    bind(WorkspaceWindowEventRequest::RevertToSaved, new RevertToSavedCommand(project));
    bind(WorkspaceWindowEventRequest::Build, new BuildCommand(project, true));
    bind(WorkspaceWindowEventRequest::BuildAllPlatforms, new BuildCommand(project, false));
    bind(WorkspaceWindowEventRequest::ExportGUIDs, new ExportGUIDsCommand(project));
    bind(WorkspaceWindowEventRequest::ImportAudioFile, new ImportAudioFilesCommand(project, {}, QString()));
    bind(WorkspaceWindowEventRequest::ValidateProject, new ValidateProjectCommand(project));
    bind(WorkspaceWindowEventRequest::PackageProject, new PackageProjectCommand(QList<ManagedObject*> { project }));
    bind(WorkspaceWindowEventRequest::SyncAndMerge, new SyncDataSetCommand(mDataSet));
    bind(WorkspaceWindowEventRequest::SyncMergeAndCommit, new CommitChangesCommand(mDataSet));
    bind(WorkspaceWindowEventRequest::RevertProject, new RevertChangesCommand(mDataSet));
}

// Null means that no existing window answers the request; showWindowForRequest then opens a new
// one if the type allows it.
WorkspaceWindow* WorkspaceWindowController::findWindowForRequest(const WorkspaceWindowEvent* event) const
{
    const WorkspaceWindowEventRequest request = event->request();
    // The named window is looked up by address and not dereferenced, so the request may still hold
    // a pointer to a window that has been deleted.
    if (request.id == WorkspaceWindowEventRequest::OpenWindow && request.window)
        return windows().contains(request.window) ? request.window : nullptr;
    const QList<WorkspaceWindow*> candidates = windows(request.windowType);
    // A type limited to one window gives back the existing one for either request, ahead of the
    // rule below that OpenWindow asks for a new one.
    if (request.windowType & WorkspaceWindow::SingleInstanceTypes)
        return candidates.value(0);
    if (request.id == WorkspaceWindowEventRequest::OpenWindow)
        return nullptr;
    for (const WorkspaceWindow* window : candidates) {
        // Asking for the kind of window that has the focus opens another one.
        if (window->isActiveWindow())
            return nullptr;
    }
    // Reached by a ShowWindow request while no window of the kind is active: of two such windows,
    // the one created first is taken.
    return candidates.value(0);
}

void WorkspaceWindowController::showWindowForRequest(const WorkspaceWindowEvent* event)
{
    const WorkspaceWindowEventRequest request = event->request();
    // A request for a window that has gone is dropped rather than opening a new one.
    if (request.id == WorkspaceWindowEventRequest::OpenWindow && request.window && !windows().contains(request.window))
        return;
    WorkspaceWindow* window = findWindowForRequest(event);
    if (!window) {
        // The type must be positive and have no bit outside AllTypes: the AND would drop such a
        // bit, the comparison would fail and the request would be dropped.
        if (request.windowType > 0 && (request.windowType & WorkspaceWindow::AllTypes) == request.windowType)
            createWindow(request);
        return;
    }
    // Raising is skipped for a window that is already active, but its view still gets the request
    // below, so the arguments take effect either way.
    if (!window->isActiveWindow())
        bringToFront(window);
    if (auto* view = qobject_cast<EditorView*>(window->centralWidget()))
        view->handleRequest(request);
}

// Serves two sources: requests sent to the shared context, and events of the windows this
// controller created. For requests, true ends delivery before WorkspaceWindowContext::event and
// its event map; false lets the request travel on, to another project's controller or to the map.
bool WorkspaceWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == WorkspaceWindowContext::instance()) {
        if (event->type() != workspaceWindowEventType())
            return false;
        const auto* windowEvent = static_cast<const WorkspaceWindowEvent*>(event);
        const int id = windowEvent->request().id;
        if (id == WorkspaceWindowEventRequest::ShowStatusMessage) {
            // A message for another data set is left for the controller that owns it.
            if (!mDataSet || windowEvent->scope().dataSet() != mDataSet)
                return false;
            const QString message = windowEvent->request().value(QStringLiteral("message")).toString();
            for (WorkspaceWindow* window : windows()) {
                // Looks at direct children alone, so a status bar nested inside a view is not
                // written to.
                if (QStatusBar* bar = window->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                    bar->showMessage(message, StatusMessageMilliseconds);
            }
            return true;
        }
        const bool windowRequest
            = id == WorkspaceWindowEventRequest::ShowWindow || id == WorkspaceWindowEventRequest::OpenWindow;
        // Other request ids are passed on even when they concern this project, since the commands
        // bound to them are found through the event map.
        if (!windowRequest || !mDataSet || windowEvent->scope().dataSet() != mDataSet)
            return false;
        showWindowForRequest(windowEvent);
        return true;
    }
    auto* window = qobject_cast<WorkspaceWindow*>(watched);
    if (!window)
        return false;
    if (event->type() == QEvent::WindowActivate) {
        writeLog(LogCategoryGeneral, LogLevelVerbose,
            QStringLiteral("Activated '%1' for '%2'").arg(window->windowTitle(), workspace() ? workspace()->projectPath() : QString()));
    } else if (event->type() == QEvent::Close) {
        // Tool windows do not count: with one main window and two tool windows open, closing the
        // main window closes the project.
        const bool lastMain = (window->type() & WorkspaceWindow::MainWindowTypes)
            && windows(WorkspaceWindow::MainWindowTypes).size() == 1;
        if (lastMain && !mClosing) {
            // The window stays for now, and closeWorkspace runs from the event loop once this
            // close event is done with. It may ask about saving; if the user cancels, nothing has
            // been closed. If not, mClosing is set by then and the second Close passes through
            // here.
            event->ignore();
            QTimer::singleShot(0, this, [this] { closeWorkspace(); });
            return true;
        }
    }
    return false;
}

bool WorkspaceWindowController::promptToSave()
{
    if (!mDataSet->hasUnsavedChanges())
        return true;
    ExtendedMessageBox box;
    box.setWindowTitle(tr("Save Project"));
    box.setText(tr("Do you want to save or discard your changes to %1?").arg(workspace() ? workspace()->displayName() : QString()));
    box.setInformativeText(tr("Your changes will be lost if you select 'Discard.'"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    // Pressing Enter without choosing therefore neither saves nor discards.
    box.setDefaultButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::Discard)
        return true;
    // Whatever is neither Discard nor Save, such as Cancel or dismissing the box, counts as a
    // refusal and keeps the project open.
    if (answer != QMessageBox::Save)
        return false;
    SaveCommand save(workspace(), false);
    if (save.canExecute())
        save.execute();
    // Choosing Save is not enough: a save that failed must stop the close, or the changes would be
    // lost with the windows.
    return save.succeeded();
}

bool WorkspaceWindowController::closeWorkspace(bool closeInstantly)
{
    // A running console input serves the windows meanwhile: it is stopped, and the project closes
    // once the input has returned, never from under it.
    if (ScriptServer::isRunningScript()) {
        ScriptServer::instance()->stopEvaluation();
        // Tries again on each turn of the event loop until the script has ended. The false
        // returned below means "not yet" here, rather than that the user refused.
        QTimer::singleShot(0, this, [this, closeInstantly] { closeWorkspace(closeInstantly); });
        return false;
    }
    if (!promptToSave())
        return false;
    // Set after the prompt, so that a refusal leaves the last main window asking again next time,
    // and before the loop below, because eventFilter would otherwise hold back the close of that
    // window once more.
    mClosing = true;
    const Workspace* project = workspace();
    // Reached after Discard as well as after a save, so the transient files are committed even
    // when the edits are dropped.
    if (project && project->projectPath().endsWith(QLatin1String(".kavro")) && mDataSet->unitOfWork())
        mDataSet->unitOfWork()->commitTransientFiles();
    const QList<WorkspaceWindow*> open = windows();
    if (open.isEmpty()) {
        // No window will go, so nothing else would tell the application the project closed.
        emit allWindowsClosed();
        return true;
    }
    for (WorkspaceWindow* window : open) {
        window->close();
        // With WA_DeleteOnClose, close() merely posts the deletion, so the pointer still holds
        // here. With closeInstantly the windows are gone on return; without it they go, and
        // allWindowsClosed follows, from the event loop.
        if (closeInstantly)
            delete window;
    }
    return true;
}

void WorkspaceWindowController::displayFindInDepotDialog()
{
    QString path;
    ManagedObjectPtr kept;
    {
        DepotWorkspaceOpenDialog dialog(
            mDataSet, tr("Open"), nullptr, nullptr, DepotWorkspaceOpenDialog::OpenMode, QStringLiteral("*.kavro"));
        dialog.resize(460, 720);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedPath();
        // The provider configured on the dialog's settings page goes with the dialog: a detached copy keeps its
        // settings for the project about to open.
        kept = copyProvider(dialog.provider(), nullptr, mDataSet->model());
    }
    // Opening may close this project (an untouched unsaved one makes way): nothing of it is used from here on.
    WorkspaceWindowController* opened = AppController::instance()->openWorkspaceFile(path, false);
    // The data set is taken from the controller that opening returned, never from this one's
    // members. Null means no project was opened, and there is nothing to connect.
    WorkspaceDataSet* target = opened ? opened->dataSet() : nullptr;
    if (!target || !kept)
        return;
    // The project opens connected as the dialog was; that is no edit of it.
    UndoSuspension suspended;
    // The second of two copies: the target's model was not at hand while the dialog lived, so the
    // settings waited in the detached copy and become a real object of the opened project here.
    // The suspension above lasts to the end of the function and covers both the paste and the
    // assignment.
    const ManagedObjectPtr provider = copyProvider(kept.data(), target->model(), nullptr);
    if (provider)
        target->setSourceControlProvider(provider.data());
}

void WorkspaceWindowController::updateForUnitOfWorkChange()
{
    UnitOfWork* unit = mDataSet->unitOfWork();
    // The undo stack is marked clean before hasUnsavedChanges is asked, so the state sent to the
    // windows is worked out after that mark.
    if (unit && !unit->hasUncommittedWork() && mDataSet->undoStack())
        mDataSet->undoStack()->setClean();
    emit workspaceModified(mDataSet->hasUnsavedChanges());
}

void WorkspaceWindowController::removeWindowSender()
{
    // Relies on sender(), so it works as a slot and not as a plain call. The window's own
    // destructor has already run when destroyed is sent, hence the comparison by address as a
    // QObject.
    QObject* gone = sender();
    for (auto it = mWindows.begin(); it != mWindows.end(); ++it) {
        QList<WorkspaceWindow*>& list = it.value();
        const auto found = std::find_if(list.begin(), list.end(), [gone](QObject* window) { return window == gone; });
        if (found == list.end())
            continue;
        list.erase(found);
        // Empty lists are removed so that mWindows.isEmpty(), used below and by hasWindows, means
        // that no window is left. The erase invalidates the iterator, so the loop must end right
        // after it.
        if (list.isEmpty())
            mWindows.erase(it);
        break;
    }
    if (!mWindows.isEmpty())
        return;
    // Emitted once the dying window has finished its own teardown.
    auto* last = new QObject(gone);
    connect(last, &QObject::destroyed, this, &WorkspaceWindowController::allWindowsClosed);
}
