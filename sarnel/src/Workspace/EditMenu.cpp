/*
 * Builds the editing entries as request-carrying actions, in the order they appear in the menu,
 * through two local helpers that differ in the action class they create. Preferences is the
 * exception: it calls a slot of this class, which opens the dialog on the data set of the menu's
 * own window.
 */
#include "Workspace/EditMenu.h"

#include "Workspace/PreferencesDialog.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowEventAction.h"
#include "WorkspaceWindowController.h"

EditMenu::EditMenu(QMenuBar* menuBar)
    : WorkspaceMenu(menuBar)
{
    setTitle(tr("&Edit"));
    const auto mapping = [this](const QString& text, int request, const QList<QKeySequence>& shortcuts) {
        addAction(new WorkspaceWindowEventMappingAction(text, WorkspaceWindowEventRequest(request), shortcuts, this));
    };
    // Takes a single shortcut where the other helper takes a list; here it serves the two entries
    // whose shortcuts use Alt.
    const auto altMapping = [this](const QString& text, int request, const QKeySequence& shortcut) {
        addAction(new WorkspaceWindowEventMappingActionForAltModifier(
            text, WorkspaceWindowEventRequest(request), shortcut, this));
    };
    using R = WorkspaceWindowEventRequest;
    mapping(tr("Undo"), R::Undo, { QKeySequence::Undo });
    mapping(tr("Redo"), R::Redo, { QKeySequence::Redo });
    addSeparator();
    mapping(tr("Copy"), R::Copy, { QKeySequence::Copy });
    mapping(tr("Paste"), R::Paste, { QKeySequence::Paste });
    // Two shortcuts for one request, so that Backspace deletes as well as the platform's Delete
    // key.
    mapping(tr("Delete"), R::Delete, { QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace) });
    addSeparator();
    mapping(tr("Duplicate"), R::Duplicate, { QKeySequence(Qt::CTRL | Qt::Key_D) });
    addSeparator();
    mapping(tr("Move To..."), R::MoveTo, { QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Equal) });
    mapping(tr("Move To Cursor"), R::MoveToCursor, { QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Comma) });
    addSeparator();
    mapping(tr("Split"), R::Split, { QKeySequence(Qt::CTRL | Qt::Key_E) });
    altMapping(tr("Bring to Front"), R::BringToFront, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_F));
    altMapping(tr("Send to Back"), R::SendToBack, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_B));
    addSeparator();
    // The empty list leaves this entry without a shortcut.
    mapping(tr("Set Color"), R::SetColor, {});
    addSeparator();
    mapping(tr("Open in New Window"), R::OpenInNewWindow, { QKeySequence(Qt::SHIFT | Qt::Key_O) });
    mapping(tr("Open in Explorer"), R::OpenInExplorer, { QKeySequence(Qt::SHIFT | Qt::Key_W) });
    mapping(tr("Open in External Sample Editor"), R::OpenInExternalEditor, { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W) });
    addSeparator();
    addAction(tr("Preferences..."), this, &EditMenu::openPreferencesDialog);
}

void EditMenu::openPreferencesDialog()
{
    WorkspaceWindow* own = workspaceWindow();
    // Without a window or a controller the dialog gets a null data set. The window is tested
    // first, since controller() is called through it. The dialog lives on the stack, and exec()
    // returns once it is closed.
    PreferencesDialog dialog(own && own->controller() ? own->controller()->dataSet() : nullptr);
    dialog.exec();
}
