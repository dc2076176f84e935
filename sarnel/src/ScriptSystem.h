#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QScriptValue>
#include <QString>

#include <mutex>

class ManagedObjectDataSet;
class QScriptEngine;
class WorkspacePlugins;

// One JavaScript environment of a project: an engine with the prelude, the global `sarnel`
// object, the module loader and the lock that serialises every use of the engine. The
// subclasses choose the script objects and the script files of the environment.
class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    explicit ScriptSystem(ManagedObjectDataSet* owner, QObject* parent = nullptr);
    ~ScriptSystem() override;

    // The data set the environment serves.
    ManagedObjectDataSet* dataSet() const { return mOwner; }
    // Null until the first reload; replaced by every reload.
    QScriptEngine* engine() const { return mEngine; }
    // A standard mutex rather than Qt's, so that thread checkers see the hand-over between the
    // GUI thread and the source-control operation thread.
    std::recursive_mutex* mutex() { return &mMutex; }
    QScriptValue preludeObject() const { return mPreludeObject; }
    QScriptValue rootObject() const { return mRootObject; }
    QString currentScriptPath() const { return mCurrentScriptPath; }

    // Runs one script file in a context of its own; false when it left an uncaught exception,
    // which was reported. A file that cannot be opened is passed over and gives true.
    bool evaluateFile(const QString& path);
    // The exports of the module file, loaded once per environment; throws into the calling
    // script and returns undefined when it cannot.
    QScriptValue require(const QString& path);
    // Reads and evaluates the file in the engine's current context; false when it cannot be opened.
    bool loadFile(const QString& path);
    // Shows and clears the engine's uncaught exception; false when there was none.
    bool reportUncaughtException(const QString& context);
    // "Scripts" of the project folder, of the per-user data folder and of the application folder.
    virtual QList<QDir> scriptFolders() const;
    // Evaluates the files of the folders whose complete suffix is exactly the suffix; nothing when
    // the environment does not run the folders' files.
    void loadScripts(const QList<QDir>& folders, const QString& suffix);
    // Whether the environment runs the files of its script folders (true unless set): a second load
    // of a project that only reads it (a validation beside the open copy) runs them no second time.
    void setRunsFolderScripts(bool runs) { mRunsFolderScripts = runs; }
    // How long a file of the script folders (or a plug-in script) may run as its environment is
    // built: one that has not ended by then is stopped and named, rather than holding the tool (a
    // command-line build, the windows) for ever. Process-wide; 10 s unless set.
    static int folderScriptBoundMs();
    static void setFolderScriptBoundMs(int milliseconds);
    // Runs a file of the script folders within that bound; false when it left an exception or was
    // stopped (either was reported).
    bool evaluateFolderScript(const QString& path);

public slots:
    // Builds a fresh environment: engine, prelude, `sarnel`, prototypes, script objects, files.
    void reloadScripts();

signals:
    void scriptsReloaded();

protected:
    // Creates the environment's script objects on the current engine, then loads its files.
    virtual void createScriptables();

private:
    QScriptValue evaluateExpression(const QString& text);

    ManagedObjectDataSet* mOwner;
    bool mRunsFolderScripts = true;
    QScriptEngine* mEngine = nullptr;
    std::recursive_mutex mMutex;
    QScriptValue mPreludeObject;
    QScriptValue mRootObject;
    QString mCurrentScriptPath;
    QHash<QString, QScriptValue> mModuleCache;
};

// The project's main environment: the console, the menus and the command line's script run in it.
class ExtendedScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    using ScriptSystem::ScriptSystem;

protected:
    void createScriptables() override;
};

// The environment of source-control providers that scripts define.
class SourceControlScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    using ScriptSystem::ScriptSystem;

protected:
    void createScriptables() override;
};

// The environment of plug-in descriptions: the "plugin.js" files of the plug-in folders. Its
// parent is the project's plug-ins, which keep what the scripts register until the next reload.
class PluginScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    PluginScriptSystem(ManagedObjectDataSet* owner, WorkspacePlugins* plugins);

protected:
    void createScriptables() override;
};
