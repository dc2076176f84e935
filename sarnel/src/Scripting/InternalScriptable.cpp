#include "Scripting/InternalScriptable.h"

#include "ScriptSystem.h"
#include "Scripting/ScriptEngineLocker.h"

InternalScriptable::InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("_internal"), engine, remoteSystem)
{
}

QScriptValue InternalScriptable::require(const QString& path)
{
    ScriptEngineLocker locker(this);
    return locker.scriptSystem() ? locker.scriptSystem()->require(path) : QScriptValue();
}
