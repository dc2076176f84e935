/*
 * Records window requests as lines of text, in the order they arrive, through an event filter that
 * sits on the shared WorkspaceWindowContext from the object's construction to its destruction.
 */
#pragma once

#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QObject>
#include <QStringList>

// The window requests sent while it lives, each as "id window-type tab filter-text".
class WindowRequests : public QObject
{
public:
    WindowRequests() { WorkspaceWindowContext::instance()->installEventFilter(this); }
    ~WindowRequests() override { WorkspaceWindowContext::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == workspaceWindowEventType()) {
            const auto* request = static_cast<WorkspaceWindowEvent*>(event);
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(request->request().id)
                        .arg(request->request().windowType)
                        .arg(request->value(QStringLiteral("switchToBrowserTab")).toString(),
                            request->value(QStringLiteral("filterText")).toString());
        }
        // The base filter returns false, so a recorded request still goes on to the context:
        // watching does not change what the request does.
        return QObject::eventFilter(watched, event);
    }
    QStringList seen;
};
