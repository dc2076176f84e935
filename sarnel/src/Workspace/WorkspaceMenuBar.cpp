/*
 * Fills the menu bar in a fixed order and lets a wheel turn cancel a pending Alt press.
 */
#include "Workspace/WorkspaceMenuBar.h"

#include "Framework/Environment.h"
#include "OperatingSystemDescription.h"
#include "Workspace/CrashMenu.h"
#include "Workspace/CreateMenu.h"
#include "Workspace/EditMenu.h"
#include "Workspace/FileMenu.h"
#include "Workspace/HelpMenu.h"
#include "Workspace/ScriptsMenu.h"
#include "Workspace/TallixMenu.h"
#include "Workspace/ViewMenu.h"
#include "Workspace/WindowMenu.h"
#include "Workspace/WorkspaceWindow.h"

#include <QApplication>
#include <QFocusEvent>
#include <QStyle>


WorkspaceMenuBar::WorkspaceMenuBar(WorkspaceWindow* window)
    : QMenuBar(window)
{
    setFont(QApplication::font());
    new FileMenu(this);
    new EditMenu(this);
    new CreateMenu(this);
    new ViewMenu(this);
    new WindowMenu(this);
    new ScriptsMenu(this);
    if (isWindowsVistaOrLater())
        new TallixMenu(this);
    new HelpMenu(this);
    // The result of the other constructors is dropped because those menus add themselves; this one
    // is added here.
    if (isTestAutomationEnabled())
        addMenu(new CrashMenu(this));
}

WorkspaceMenuBar::~WorkspaceMenuBar() = default;

bool WorkspaceMenuBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, this)) {
        // The base filter drops a pending Alt press when it sees a focus change, but does not
        // react to a wheel event. It is therefore given a made-up FocusIn, which goes to the
        // filter alone and reaches no widget.
        QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
        QMenuBar::eventFilter(watched, &focus);
        return false;
    }
    return QMenuBar::eventFilter(watched, event);
}
