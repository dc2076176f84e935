#pragma once

#include <QObject>
#include <QScriptValue>
#include <QScriptable>

class QScriptEngine;
class RemoteScriptSystem;

// The base of every script object that stands as a member of `sarnel`. Scripts see only the
// subclass's own slots, signals and properties; the members the prelude defined under the same
// name live on in the wrapper.
class Scriptable : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    Scriptable(const QString& name, QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);
    ~Scriptable() override;

    RemoteScriptSystem* remoteSystem() const { return mRemoteSystem; }
    QScriptValue wrapper() const { return mWrapper; }

protected:
    // Throws a script error with the text into the calling script, when a script is calling.
    void throwScriptError(const QString& text) const;

private:
    RemoteScriptSystem* mRemoteSystem;
    QScriptValue mWrapper;
};
