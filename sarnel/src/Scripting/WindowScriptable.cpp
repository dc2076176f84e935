/*
 * Lets scripts open project windows, navigate to objects and read selections. Opening sends a
 * workspace event and navigating runs a command, both scoped to the locker's workspace. The four
 * selection slots pass an EditorView getter to selection() or current(), which share the window
 * lookup in editorView().
 */
#include "Scripting/WindowScriptable.h"

#include "Commands/OpenCommands.h"
#include "EditorView.h"
#include "ManagedObjectSelectionModel.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QScriptEngine>

namespace {

// The request that opens a window of the type in the request's scope word.
constexpr int OpenWindowRequest = 30;

} // namespace

WindowScriptable::WindowScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("window"), engine, remoteSystem)
{
}

bool WindowScriptable::open(const QString& windowType)
{
    ScriptEngineLocker locker(this);
    int type = 0;
    // Tries each single bit up to AllTypes by name: were AllTypes 7, the flags would be 1, 2 and
    // 4. type stays 0 when no name matches, so 0 cannot stand for a window type.
    for (int flag = 1; flag <= WorkspaceWindow::AllTypes; flag <<= 1) {
        if (WorkspaceWindow::windowTypeName(flag) == windowType)
            type = flag;
    }
    if (!type) {
        throwScriptError(tr("sarnel.window.open expects a valid windowType."));
        return false;
    }
    return sendWorkspaceWindowEvent(WorkspaceWindowEventScope(locker.workspace()), OpenWindowRequest, type, QVariantMap());
}

bool WindowScriptable::navigateTo(ManagedObject* object)
{
    ScriptEngineLocker locker(this);
    if (!object)
        return false;
    OpenInWindowCommand command(object, WorkspaceWindowEventScope(locker.workspace()));
    if (!command.canExecute())
        return false;
    command.execute();
    // True means the command could run and was executed; it carries no result of the navigation.
    return true;
}

EditorView* WindowScriptable::editorView() const
{
    // The locker takes a non-const pointer, hence the cast. selection() and current() already hold
    // a locker when they call this, so lockers must be able to nest.
    ScriptEngineLocker locker(const_cast<WindowScriptable*>(this));
    if (!locker.workspace())
        return nullptr;
    for (WorkspaceWindow* window : WorkspaceWindowContext::instance()->windowsOfWorkspace(locker.workspace())) {
        if (auto* view = qobject_cast<EditorView*>(window->centralWidget()))
            return view;
    }
    return nullptr;
}

QScriptValue WindowScriptable::selection(ManagedObjectSelectionModel* (EditorView::*model)() const)
{
    ScriptEngineLocker locker(this);
    EditorView* view = editorView();
    ManagedObjectSelectionModel* selection = view ? (view->*model)() : nullptr;
    // No editor or no model gives an invalid script value, while an empty selection still goes
    // through the array conversion.
    if (!selection)
        return QScriptValue();
    return scriptArrayFromObjects(locker.engine(), selection->selection());
}

QScriptValue WindowScriptable::current(ManagedObjectSelectionModel* (EditorView::*model)() const)
{
    ScriptEngineLocker locker(this);
    EditorView* view = editorView();
    ManagedObjectSelectionModel* selection = view ? (view->*model)() : nullptr;
    if (!selection)
        return QScriptValue();
    // A null current object is not filtered here; its conversion is left to
    // scriptValueFromVariant().
    return scriptValueFromVariant(locker.engine(), QVariant::fromValue(selection->current()));
}

QScriptValue WindowScriptable::browserSelection()
{
    return selection(&EditorView::browserSelectionModel);
}

QScriptValue WindowScriptable::browserCurrent()
{
    return current(&EditorView::browserSelectionModel);
}

QScriptValue WindowScriptable::editorSelection()
{
    return selection(&EditorView::editorSelectionModel);
}

QScriptValue WindowScriptable::editorCurrent()
{
    return current(&EditorView::editorSelectionModel);
}
