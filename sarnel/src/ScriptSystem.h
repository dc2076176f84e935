#pragma once

#include <QObject>
#include <QString>

class ManagedObjectDataSet;

// A project's script engine.
//
// Stand-in until scripting exists: it has no engine, so it loads no scripts (and says so in
// the log instead of announcing a reload) and refuses to run a script file.
class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    explicit ScriptSystem(ManagedObjectDataSet* dataSet);
    ~ScriptSystem() override;

    ManagedObjectDataSet* dataSet() const { return mDataSet; }
    // Runs the script file; false with the error text when it did not run to its end.
    bool runScriptFile(const QString& path, QString* error);

public slots:
    // Makes a new engine and evaluates the prelude and the scripts of the script folders;
    // emits scriptsReloaded when that was done.
    void reloadScripts();

signals:
    void scriptsReloaded();

private:
    ManagedObjectDataSet* mDataSet;
};

// The project's own script engine, the one the console and the command line use.
class ExtendedScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    using ScriptSystem::ScriptSystem;
};

// The script engine of source control defined by scripts.
class SourceControlScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    using ScriptSystem::ScriptSystem;
};
