#include "SquishHelper.h"

#include "Framework/Environment.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ScriptServer.h"
#include "ScriptSystem.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowEvent.h"

#include <QScriptEngine>

SquishHelper::SquishHelper(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SquishHelper"));
    hide();
}

SquishHelper* SquishHelper::create()
{
    return isTestAutomationEnabled() ? new SquishHelper : nullptr;
}

QString SquishHelper::runScript(const QString& script)
{
    return ScriptServer::instance()->evaluateInput(script);
}

ManagedObject* SquishHelper::lookupManagedObject(const QString& expression)
{
    const QList<QObject*>& systems = ScriptServer::instance()->systems();
    auto* system = systems.isEmpty() ? nullptr : qobject_cast<ScriptSystem*>(systems.last());
    if (!system || !system->engine())
        return nullptr;
    ScriptEngineMacroLocker locker(system, QStringLiteral("Script Action"));
    QScriptEngine* engine = system->engine();
    const QScriptValue value = engine->evaluate(expression, QString(), 1);
    engine->clearExceptions();
    return managedObjectFromScriptValue(value);
}

UndoStack* SquishHelper::undoStack()
{
    const QList<WorkspaceWindow*>& windows = WorkspaceWindowContext::instance()->windows();
    WorkspaceWindow* first = windows.isEmpty() ? nullptr : windows.first();
    Workspace* workspace = first ? first->workspace() : nullptr;
    ManagedObjectDataSet* dataSet = workspace ? workspace->dataSet() : nullptr;
    return dataSet ? dataSet->undoStack() : nullptr;
}

void SquishHelper::saveUndoStack()
{
    if (UndoStack* stack = undoStack())
        mSavedIndices.append(stack->index());
}

void SquishHelper::restoreUndoStack()
{
    UndoStack* stack = undoStack();
    if (!stack || mSavedIndices.isEmpty())
        return;
    const int saved = mSavedIndices.takeLast();
    while (stack->index() > saved) {
        const int before = stack->index();
        stack->undo();
        if (stack->index() == before)
            break; // an undo that cannot run would loop for ever
    }
}

void SquishHelper::reapplyUndoStack()
{
    UndoStack* stack = undoStack();
    if (!stack)
        return;
    while (stack->index() < stack->count()) {
        const int before = stack->index();
        stack->redo();
        if (stack->index() == before)
            break;
    }
}
