#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantMap>

class ManagedObject;
class ManagedObjectDataSet;
class WorkspaceWindow;

// What a menu item, shortcut or command asks of the windows of a project: the request id, for
// window requests the kind of window wanted (a mask of WorkspaceWindow::Type bits) or the exact
// window, and named arguments for the view of the window it shows.
struct WorkspaceWindowEventRequest
{
    enum Id
    {
        Copy = 0,
        Paste = 1,
        Delete = 2,
        Duplicate = 3,
        Save = 4,
        SaveAs = 5,
        RevertToSaved = 6,
        Undo = 7,
        Redo = 8,
        Build = 9,
        BuildAllPlatforms = 10,
        ExportGUIDs = 11,
        ImportAudioFile = 12,
        ValidateProject = 13,
        PackageProject = 14,
        ToggleBrowser = 15,
        ToggleDeck = 16,
        ToggleProperties = 17,
        ZoomIn = 18,
        ZoomOut = 19,
        ZoomToFit = 20,
        OpenInNewWindow = 21,
        OpenInExplorer = 22,
        OpenInExternalEditor = 23,
        Split = 24,
        BringToFront = 25,
        SendToBack = 26,
        MoveTo = 27,
        MoveToCursor = 28,
        SetColor = 29,
        ShowWindow = 30,
        OpenWindow = 31,
        SyncAndMerge = 32,
        SyncMergeAndCommit = 33,
        RevertProject = 34,
        ResizeTracks = 35,
        NewEvent = 36,
        NewFolder = 37,
        NewGroup = 38,
        NewReturn = 39,
        IncreaseTrackHeight = 40,
        DecreaseTrackHeight = 41,
        ShowMarkerLines = 42,
        ShowAutomationPointValues = 43,
        // A line for the status bars of the project's windows: the argument "message".
        ShowStatusMessage = 44,
    };

    WorkspaceWindowEventRequest() = default;
    WorkspaceWindowEventRequest(int id, int windowType = 0, WorkspaceWindow* window = nullptr,
                                const QVariantMap& arguments = QVariantMap())
        : id(id)
        , windowType(windowType)
        , window(window)
        , arguments(arguments)
    {
    }

    // The argument of the name, or `defaultValue` when there is none (a stored invalid value
    // is returned as it is).
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const;
    // Same id, window type and window; the arguments are not compared.
    bool sameTarget(const WorkspaceWindowEventRequest& other) const
    {
        return id == other.id && windowType == other.windowType && window == other.window;
    }

    int id = 0;
    int windowType = 0;
    // Not owned: a request naming a window that has gone is dropped by its receivers.
    WorkspaceWindow* window = nullptr;
    QVariantMap arguments;
};

// The target of a request: a window, or else any object of a project (its most recently
// activated window is the target).
struct WorkspaceWindowEventScope
{
    WorkspaceWindowEventScope() = default;
    explicit WorkspaceWindowEventScope(ManagedObject* object)
        : object(object)
    {
    }
    WorkspaceWindowEventScope(WorkspaceWindow* window, ManagedObject* object)
        : window(window)
        , object(object)
    {
    }

    // The data set of the object, or of the window's project when no object is given.
    ManagedObjectDataSet* dataSet() const;

    WorkspaceWindow* window = nullptr;
    ManagedObject* object = nullptr;
};

// A request with its target, sent synchronously to WorkspaceWindowContext.
class WorkspaceWindowEvent : public QEvent
{
public:
    WorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, const WorkspaceWindowEventRequest& request);

    const WorkspaceWindowEventScope& scope() const { return mScope; }
    WorkspaceWindowEventRequest request() const { return mRequest; }
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const
    {
        return mRequest.value(name, defaultValue);
    }

private:
    WorkspaceWindowEventScope mScope;
    WorkspaceWindowEventRequest mRequest;
};

// The event type of WorkspaceWindowEvent, registered on first use.
QEvent::Type workspaceWindowEventType();

// The window and its project when the object is a workspace window, else (null, null).
WorkspaceWindowEventScope workspaceWindowAndWorkspace(QObject* object);

// The process-wide list of open workspace windows of every project, most recently activated
// first. It receives every request; the window controllers take the window requests (as event
// filters), the request map the others. It also tracks which windows a modal dialog blocks and
// keeps the tool windows above the others while the application is active.
class WorkspaceWindowContext : public QObject
{
    Q_OBJECT
public:
    static WorkspaceWindowContext* instance();

    void registerWindow(WorkspaceWindow* window);
    void unregisterWindow(WorkspaceWindow* window);
    const QList<WorkspaceWindow*>& windows() const { return mWindows; }
    bool contains(const WorkspaceWindow* window) const;
    // The windows of the object's project in list order; every window for a null object.
    QList<WorkspaceWindow*> windowsOfWorkspace(const ManagedObject* object) const;
    // Of those, the windows of the types in the mask, ordered by title (equal titles in the
    // reverse of list order).
    QList<WorkspaceWindow*> windowsOfType(int typeMask, const ManagedObject* object) const;
    int blockedWindowCount() const { return mBlocked.size(); }
    void updateToolWindowStacking();
    // Whether the window is covered whole by a window that stands above it: it then does not redraw.
    bool isCovered(const WorkspaceWindow* window) const { return mCovered.contains(window); }
    // Stops the redraws of the windows that are covered and brings back those of the others.
    void updateCoveredWindows();

public slots:
    void emitActiveAreaChanged();

signals:
    void windowAdded(WorkspaceWindow* window);
    void windowRemoved(WorkspaceWindow* window);
    void windowBlockedChanged(bool blocked);
    void activeAreaChanged(WorkspaceWindow* window);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WorkspaceWindowContext() = default;
    void reportScreenView() const;
    void scheduleCoverCheck();
    void bringToFrontOfActivationOrder(WorkspaceWindow* window);

    QList<WorkspaceWindow*> mWindows;
    QSet<WorkspaceWindow*> mBlocked;
    QSet<const WorkspaceWindow*> mCovered;
    // Where the platform cannot tell the stacking: the activated windows, the last activated first.
    QList<WorkspaceWindow*> mActivationOrder;
    bool mCoverCheckPending = false;
};

// Delivers the event synchronously to the window context; when it returns, the answering
// command has run.
bool sendWorkspaceWindowEvent(WorkspaceWindowEvent* event);
// Builds, sends and destroys the event of the scope and request.
bool sendWorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request, int windowType,
                              const QVariantMap& arguments);
