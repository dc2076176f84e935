/*
 * Turns the application's focus changes into the active area of the region's window.
 */
#include "Workspace/WorkspaceWindowArea.h"

#include "Workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QWidget>

WorkspaceWindowArea::WorkspaceWindowArea(int area, QWidget* region)
    : QObject(region)
    , mRegion(region)
    , mArea(area)
{
    connect(qApp, &QApplication::focusChanged, this, &WorkspaceWindowArea::handleFocusChanged);
}

void WorkspaceWindowArea::handleFocusChanged(QWidget*, QWidget* now)
{
    // Focus lost or gone elsewhere changes nothing, so the window keeps its last area.
    if (!now || (now != mRegion && !mRegion->isAncestorOf(now)))
        return;
    if (auto* window = qobject_cast<WorkspaceWindow*>(mRegion->window()))
        window->setActiveArea(mArea);
}
