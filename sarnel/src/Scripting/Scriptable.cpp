/*
 * Wraps a native object for the script engine and puts the wrapper in place of the member of that
 * name on the root object.
 */
#include "Scripting/Scriptable.h"

#include "Scripting/RemoteScriptSystem.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QScriptContext>
#include <QScriptEngine>

// The parent, the remote system if given and otherwise the engine, deletes this object.
// QtOwnership keeps the garbage collector from doing so.
Scriptable::Scriptable(const QString& name, QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : QObject(remoteSystem ? static_cast<QObject*>(remoteSystem) : engine)
    , mRemoteSystem(remoteSystem)
{
    setObjectName(name);
    ScriptEngineLocker locker(this);
    mWrapper = engine->newQObject(this, QScriptEngine::QtOwnership,
        QScriptEngine::ExcludeSuperClassMethods | QScriptEngine::ExcludeSuperClassProperties |
            QScriptEngine::ExcludeDeleteLater);
    QScriptValue root = locker.rootObject();
    // Must come before the old member is replaced, or its properties would be lost.
    copyScriptProperties(root.property(name), mWrapper);
    root.setProperty(name, mWrapper);
}

Scriptable::~Scriptable() = default;

void Scriptable::throwScriptError(const QString& text) const
{
    // The context is null when C++ makes the call; the text is then dropped.
    if (QScriptContext* calling = context())
        calling->throwError(text);
}
