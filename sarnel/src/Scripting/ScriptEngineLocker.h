#pragma once

#include <QMutexLocker>
#include <QString>

#include <memory>

class ManagedObjectDataSet;
class QObject;
class QScriptEngine;
class QScriptValue;
class RemoteScriptSystem;
class Scriptable;
class ScriptSystem;
class UndoMacroScope;
class Workspace;

// Holds a script system's engine lock for its life. Every use of an engine runs under one, so
// that the source-control operation thread and the GUI thread never share an engine at once.
class ScriptEngineLocker
{
public:
    explicit ScriptEngineLocker(ScriptSystem* system);
    // The system of the scriptable's engine (or of its remote system's engine).
    explicit ScriptEngineLocker(Scriptable* scriptable);
    // An object whose parent is the engine, whose parent is the system.
    explicit ScriptEngineLocker(QObject* engineChild);
    explicit ScriptEngineLocker(RemoteScriptSystem* remote);
    ~ScriptEngineLocker();

    ScriptEngineLocker(const ScriptEngineLocker&) = delete;
    ScriptEngineLocker& operator=(const ScriptEngineLocker&) = delete;

    QScriptEngine* engine() const;
    ScriptSystem* scriptSystem() const { return mSystem; }
    RemoteScriptSystem* remoteSystem() const { return mRemote; }
    ManagedObjectDataSet* dataSet() const;
    QScriptValue rootObject() const;
    Workspace* workspace() const;

private:
    void lock();

    RemoteScriptSystem* mRemote = nullptr;
    ScriptSystem* mSystem = nullptr;
    bool mLocked = false;
};

// An engine lock that also holds an open undo macro, so that the model edits of the script code
// it guards form one undo step.
class ScriptEngineMacroLocker : public ScriptEngineLocker
{
public:
    ScriptEngineMacroLocker(ScriptSystem* system, const QString& text);
    ScriptEngineMacroLocker(Scriptable* scriptable, const QString& text);
    ScriptEngineMacroLocker(QObject* engineChild, const QString& text);
    ~ScriptEngineMacroLocker();

    // Opens a macro of that name (merging: combining with the macros of one mouse gesture);
    // false when this locker holds one already.
    bool beginMacro(const QString& text, bool merging);
    // Closes the open macro; false when there is none.
    bool endMacro();

    // The outermost live macro locker; null when none lives. GUI thread only.
    static ScriptEngineMacroLocker* current();

private:
    void start(const QString& text);

    std::unique_ptr<UndoMacroScope> mMacro;
};
