/*
 * Finds the script system behind an object, holds its mutex until the locker is destroyed, and
 * gives access to its engine, data set and root object. The constructors differ in how they climb
 * the parent chain to the system. With a remote system, engine and mutex stay those of the calling
 * system, while data set and root object come from the remote one. The macro variant adds an undo
 * macro inside the lock.
 */
#include "Scripting/ScriptEngineLocker.h"

#include "MergingUndoMacroCommand.h"
#include "ScriptSystem.h"
#include "Scripting/RemoteScriptSystem.h"
#include "Scripting/Scriptable.h"
#include "UndoMacroScope.h"
#include "WorkspaceDataSet.h"

#include <QScriptEngine>

namespace {

ScriptEngineMacroLocker* currentMacroLocker = nullptr;

ScriptSystem* grandParentSystem(QObject* object)
{
    QObject* parent = object ? object->parent() : nullptr;
    return parent ? qobject_cast<ScriptSystem*>(parent->parent()) : nullptr;
}

} // namespace

ScriptEngineLocker::ScriptEngineLocker(ScriptSystem* system)
    : mSystem(system)
{
    lock();
}

// mRemote is declared before mSystem and so is set first; the second initialiser depends on that
// order.
ScriptEngineLocker::ScriptEngineLocker(Scriptable* scriptable)
    : mRemote(scriptable ? scriptable->remoteSystem() : nullptr)
    , mSystem(mRemote ? grandParentSystem(mRemote) : grandParentSystem(scriptable))
{
    lock();
}

// Climbs a single level, so the object must sit directly under the system, as the engine that
// ScriptWidget passes in does.
ScriptEngineLocker::ScriptEngineLocker(QObject* engineChild)
    : mSystem(engineChild ? qobject_cast<ScriptSystem*>(engineChild->parent()) : nullptr)
{
    lock();
}

ScriptEngineLocker::ScriptEngineLocker(RemoteScriptSystem* remote)
    : mRemote(remote)
    , mSystem(grandParentSystem(remote))
{
    lock();
}

ScriptEngineLocker::~ScriptEngineLocker()
{
    if (mLocked)
        mSystem->mutex()->unlock();
}

void ScriptEngineLocker::lock()
{
    // Without a system nothing is locked, engine() returns null, and mLocked keeps the destructor
    // from unlocking.
    if (!mSystem)
        return;
    mSystem->mutex()->lock();
    mLocked = true;
}

QScriptEngine* ScriptEngineLocker::engine() const
{
    return mSystem ? mSystem->engine() : nullptr;
}

ManagedObjectDataSet* ScriptEngineLocker::dataSet() const
{
    // A remote whose project has closed gives null here; there is no fallback to the calling
    // system's data set.
    if (mRemote)
        return mRemote->dataSet();
    return mSystem ? mSystem->dataSet() : nullptr;
}

QScriptValue ScriptEngineLocker::rootObject() const
{
    if (mRemote)
        return mRemote->wrapper();
    return mSystem ? mSystem->rootObject() : QScriptValue();
}

Workspace* ScriptEngineLocker::workspace() const
{
    auto* project = qobject_cast<WorkspaceDataSet*>(dataSet());
    return project ? project->workspace() : nullptr;
}

ScriptEngineMacroLocker::ScriptEngineMacroLocker(ScriptSystem* system, const QString& text)
    : ScriptEngineLocker(system)
{
    start(text);
}

ScriptEngineMacroLocker::ScriptEngineMacroLocker(Scriptable* scriptable, const QString& text)
    : ScriptEngineLocker(scriptable)
{
    start(text);
}

ScriptEngineMacroLocker::ScriptEngineMacroLocker(QObject* engineChild, const QString& text)
    : ScriptEngineLocker(engineChild)
{
    start(text);
}

void ScriptEngineMacroLocker::start(const QString& text)
{
    // Only the outermost locker registers; nested ones still open a macro scope of their own.
    if (!currentMacroLocker)
        currentMacroLocker = this;
    mMacro = std::make_unique<UndoMacroScope>(text);
}

ScriptEngineMacroLocker::~ScriptEngineMacroLocker()
{
    // The macro must end in this body, because the base destructor that unlocks the mutex runs
    // after it.
    mMacro.reset();
    if (currentMacroLocker == this)
        currentMacroLocker = nullptr;
}

// The constructor has already opened a macro, so this succeeds only after endMacro().
bool ScriptEngineMacroLocker::beginMacro(const QString& text, bool merging)
{
    if (!currentMacroLocker)
        currentMacroLocker = this;
    if (mMacro)
        return false;
    mMacro = std::make_unique<UndoMacroScope>(text, merging ? new MergingUndoMacroCommand : nullptr);
    return true;
}

bool ScriptEngineMacroLocker::endMacro()
{
    if (!mMacro)
        return false;
    mMacro.reset();
    return true;
}

ScriptEngineMacroLocker* ScriptEngineMacroLocker::current()
{
    return currentMacroLocker;
}
