#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class Workspace;
class WorkspaceWindow;

// What a request to the windows of a project asks for: the request id, for a request that
// shows or opens a window the kinds of window wanted (a bit per window type) or the exact
// window, and the named arguments handed to the view of the window it shows.
struct WorkspaceWindowEventRequest
{
    qint32 id = 0;
    qint32 windowType = 0;
    WorkspaceWindow* window = nullptr;
    QVariantMap arguments;

    // The argument of the name, or `defaultValue` when it is absent.
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const
    {
        return arguments.value(name, defaultValue);
    }
};

// The project a workspace-window request is meant for.
struct WorkspaceWindowEventScope
{
    quint32 reserved = 0;
    QPointer<Workspace> workspace;
};

// A request to the windows of one project: which request, which kinds of window may take it
// (a bit per window type; 256 is the console) and its named arguments.
class WorkspaceWindowEvent : public QEvent
{
public:
    enum Request
    {
        ShowWindow = 31
    };
    enum WindowType
    {
        ConsoleWindow = 256
    };

    WorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request, quint32 windowFlags,
                         const QVariantMap& arguments);

    const WorkspaceWindowEventScope& scope() const { return mScope; }
    int request() const { return mRequest; }
    quint32 windowFlags() const { return mWindowFlags; }
    const QVariantMap& arguments() const { return mArguments; }
    // The argument of the name, or `defaultValue` when there is none (a stored invalid value
    // is returned as it is).
    QVariant value(const QString& name, const QVariant& defaultValue = QVariant()) const;

private:
    WorkspaceWindowEventScope mScope;
    int mRequest;
    quint32 mWindowFlags;
    QVariantMap mArguments;
};

QEvent::Type workspaceWindowEventType();

// The process-wide list of open workspace windows, which routes requests to them.
//
// Stand-in until the workspace windows exist: there is no window to show, so a request is
// logged as not shown and goes no further.
class WorkspaceWindowContext : public QObject
{
    Q_OBJECT
public:
    static WorkspaceWindowContext* instance();

protected:
    bool event(QEvent* event) override;

private:
    WorkspaceWindowContext() = default;
};

// Delivers a request to the windows of the scope's project at once.
void sendWorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request, quint32 windowFlags,
                              const QVariantMap& arguments);
