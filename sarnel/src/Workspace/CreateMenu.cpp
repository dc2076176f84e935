/*
 * Fills the menu with entries that each carry a request number and a shortcut; the constructor
 * holds no handling of the requests, only the mapping from entry to request.
 */
#include "Workspace/CreateMenu.h"

#include "Workspace/WorkspaceWindowEventAction.h"

#include <QCoreApplication>

CreateMenu::CreateMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    // The class has no Q_OBJECT, so tr() would look texts up under a base class's name; the
    // context is therefore given by hand.
    setTitle(QCoreApplication::translate("CreateMenu", "&Create"));
    const auto add = [this](const char* text, int request, const QKeySequence& shortcut) {
        addAction(new WorkspaceWindowEventMappingAction(
            QCoreApplication::translate("CreateMenu", text), WorkspaceWindowEventRequest(request), shortcut, this));
    };
    add("New Event", WorkspaceWindowEventRequest::NewEvent, QKeySequence(Qt::CTRL | Qt::Key_N));
    add("New Folder", WorkspaceWindowEventRequest::NewFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    addSeparator();
    add("New Group", WorkspaceWindowEventRequest::NewGroup, QKeySequence(Qt::CTRL | Qt::Key_T));
    add("New Return", WorkspaceWindowEventRequest::NewReturn, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
}
