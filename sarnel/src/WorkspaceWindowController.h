#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>

class QWidget;
class Workspace;
class WorkspaceDataSet;
class WorkspaceWindow;
class WorkspaceWindowEvent;
struct WorkspaceWindowEventRequest;

// Opens and owns the windows of one project: it owns the project's data set, creates each
// window with its central view, menu bar and status bar, binds the project commands (save,
// undo, build, source control) to every window, shows or creates windows on window requests,
// keeps the windows' modified mark in step with the project and asks whether to save when the
// project closes. In command-line mode it opens no window.
class WorkspaceWindowController : public QObject
{
    Q_OBJECT
public:
    // The least size of an editor, mixer or profiler window on a screen large enough for it: room for its
    // tabs, transport and the panels of an opened event. On a smaller screen the window's least size is
    // the screen's room.
    static QSize editorWindowLeastSize(const QWidget* window);
    explicit WorkspaceWindowController(WorkspaceDataSet* dataSet);
    ~WorkspaceWindowController() override;

    WorkspaceDataSet* dataSet() const { return mDataSet; }
    Workspace* workspace() const;
    // The windows of the types in the mask, by type value and, within a type, by creation.
    QList<WorkspaceWindow*> windows(int typeMask = -1) const;
    bool hasWindows() const { return !mWindows.isEmpty(); }
    void activateFirstWindow();

    WorkspaceWindow* createWindow(const WorkspaceWindowEventRequest& request);
    // The view of the window type for the project, without parent; null for an unknown type.
    QWidget* createCentralView(int type);
    WorkspaceWindow* findWindowForRequest(const WorkspaceWindowEvent* event) const;
    void showWindowForRequest(const WorkspaceWindowEvent* event);
    // True when nothing unsaved would be lost: no changes, Discard, or a save that succeeded.
    bool promptToSave();

public slots:
    // Asks whether to save, then closes every window; false when the user refused.
    bool closeWorkspace(bool closeInstantly = false);
    void displayFindInDepotDialog();
    void updateForUnitOfWorkChange();
    void removeWindowSender();

signals:
    void workspaceModified(bool modified);
    void allWindowsClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindProjectCommands(WorkspaceWindow* window);

    WorkspaceDataSet* mDataSet;
    QMap<int, QList<WorkspaceWindow*>> mWindows;
    bool mClosing = false;
};
