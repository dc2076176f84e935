#include "Scripting/RemoteScriptSystem.h"

#include "ManagedObjectDataSet.h"
#include "ScriptSystem.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ManagedPropertyScriptPrototype.h"
#include "Scripting/ManagedRelationshipScriptPrototype.h"
#include "Scripting/ProjectScriptable.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/UserInterfaceScriptable.h"
#include "Scripting/WindowScriptable.h"
#include "Workspace/MenuBarScriptable.h"

#include <QScriptEngine>

RemoteScriptSystem::RemoteScriptSystem(ScriptSystem* creator, ManagedObjectDataSet* dataSet)
    : mDataSet(dataSet)
{
    ScriptEngineLocker locker(creator);
    QScriptEngine* engine = locker.engine();
    setParent(engine);
    // Slots stay hidden: scripts cannot detach the project themselves. The script objects are
    // reached as the members set below, never as plain wrappers of the child objects.
    mWrapper = engine->newQObject(this, QScriptEngine::ScriptOwnership,
        QScriptEngine::ExcludeSuperClassMethods | QScriptEngine::ExcludeSuperClassProperties |
            QScriptEngine::ExcludeSlots | QScriptEngine::ExcludeChildObjects);
    const QScriptValue prelude = creator->preludeObject();
    for (const char* name : { "project", "menu", "ui", "window" })
        mWrapper.setProperty(QString::fromLatin1(name), prelude.property(QString::fromLatin1(name)));
    // Each takes the place of the prelude's member of its name, keeping its constants.
    new MenuBarScriptable(engine, this);
    new UserInterfaceScriptable(engine, this);
    new ProjectScriptable(engine, this);
    new WindowScriptable(engine, this);
    if (dataSet)
        connect(dataSet, &ManagedObjectDataSet::closing, this, &RemoteScriptSystem::detachDataSet);
}

void RemoteScriptSystem::detachDataSet()
{
    ScriptEngineLocker locker(this);
    QObject* engine = parent();
    if (engine) {
        // The wrappers of the closing project's objects release what they keep alive.
        if (auto* prototype = engine->findChild<ManagedPropertyScriptPrototype*>())
            prototype->releaseTrackedPointers(mDataSet);
        if (auto* prototype = engine->findChild<ManagedRelationshipScriptPrototype*>())
            prototype->releaseTrackedPointers(mDataSet);
        if (auto* prototype = engine->findChild<ManagedObjectScriptPrototype*>())
            prototype->releaseTrackedPointers(mDataSet);
    }
    mDataSet = nullptr;
    delete this;
}
