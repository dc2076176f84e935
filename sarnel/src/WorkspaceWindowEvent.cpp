#include "WorkspaceWindowEvent.h"

#include "Workspace.h"

#include <QCoreApplication>
#include <QDebug>

WorkspaceWindowEvent::WorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request,
                                           quint32 windowFlags, const QVariantMap& arguments)
    : QEvent(workspaceWindowEventType())
    , mScope(scope)
    , mRequest(request)
    , mWindowFlags(windowFlags)
    , mArguments(arguments)
{
}

QVariant WorkspaceWindowEvent::value(const QString& name, const QVariant& defaultValue) const
{
    const auto found = mArguments.constFind(name);
    return found == mArguments.constEnd() ? defaultValue : found.value();
}

QEvent::Type workspaceWindowEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

WorkspaceWindowContext* WorkspaceWindowContext::instance()
{
    static WorkspaceWindowContext* context = new WorkspaceWindowContext;
    return context;
}

bool WorkspaceWindowContext::event(QEvent* event)
{
    if (event->type() != workspaceWindowEventType())
        return QObject::event(event);
    const auto* request = static_cast<WorkspaceWindowEvent*>(event);
    const Workspace* workspace = request->scope().workspace.data();
    qWarning().noquote() << QStringLiteral("No window of project \"%1\" can take request %2 (window types 0x%3).")
                                .arg(workspace ? workspace->displayName() : QString())
                                .arg(request->request())
                                .arg(request->windowFlags(), 0, 16);
    return true;
}

void sendWorkspaceWindowEvent(const WorkspaceWindowEventScope& scope, int request, quint32 windowFlags,
                              const QVariantMap& arguments)
{
    WorkspaceWindowEvent event(scope, request, windowFlags, arguments);
    QCoreApplication::sendEvent(WorkspaceWindowContext::instance(), &event);
}
