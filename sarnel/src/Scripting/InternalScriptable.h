#pragma once

#include "Scripting/Scriptable.h"

#include <QVariant>

class ManagedObject;
class PasteDestination;
class QDir;
class WorkspaceWindowController;

// `sarnel._internal`: support calls of the tool's own scripts: other projects (opened, created,
// saved, built and closed), bank folders, modules, folders and files, undo macros and steps, copy
// and paste, plug-in effects, playback and meter values, and the members the prelude adds to
// assets, events and parameters.
class InternalScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    // The script object of a project that was just opened or created, reaching it through a
    // remote script system; null for a null controller.
    QScriptValue wrapRemoteProject(WorkspaceWindowController* controller);

public slots:
    // Sets an entry of the application property table; a null value removes it.
    void setFlag(const QString& key, const QVariant& value);
    // The bank operations over every "*.bank" file of the folder (asked for when left out).
    QString extractBankDir();
    QString extractBankDir(const QString& folder);
    QString repackBankDir();
    QString repackBankDir(const QString& folder);
    QString reconstructBankDir();
    QString reconstructBankDir(const QString& folder);
    QScriptValue newProject();
    QScriptValue openProject(const QString& path);
    QScriptValue openProject(const QString& path, const QScriptValue& dialogHandler);
    bool closeProject(const QScriptValue& remoteSystem);
    bool closeProject(const QScriptValue& remoteSystem, const QScriptValue& dialogHandler);
    bool saveProject(const QScriptValue& project);
    bool saveProject(const QScriptValue& project, const QScriptValue& dialogHandler);
    bool saveProject(const QScriptValue& project, const QScriptValue& dialogHandler, const QString& saveAs);
    bool buildProject(const QScriptValue& project);
    bool buildProject(const QScriptValue& project, const QScriptValue& dialogHandler);
    // The exports of the module file; relative paths resolve against the script being read.
    QScriptValue require(const QString& path);
    void processEvents(int ms);
    QScriptValue findFiles(const QString& directory);
    QScriptValue findFiles(const QString& directory, const QString& filter);
    QScriptValue findFiles(const QString& directory, const QString& filter, bool recurse);
    QScriptValue findFiles(const QString& directory, const QString& filter, bool recurse, bool flatten);
    QScriptValue findFiles(const QString& directory, const QString& filter, bool recurse, bool flatten, bool fullPath);
    void rmDir(const QString& path);
    void rmDir(const QString& path, bool recurse);
    void copyDir(const QString& from, const QString& to);
    int compare(const QScriptValue& file1, const QScriptValue& file2);
    bool beginUndoMacro(const QString& macroName, bool isMergingMacro);
    bool endUndoMacro();
    bool undo();
    bool undo(const QScriptValue& project);
    bool redo();
    bool redo(const QScriptValue& project);
    int undoStackIndex();
    int undoStackIndex(const QScriptValue& project);
    bool destroy(const QScriptValue& object);
    bool destroy(const QScriptValue& object, const QScriptValue& dialogHandler);
    bool copy(const QScriptValue& objects);
    QScriptValue pasteTo(const QScriptValue& target0);
    QScriptValue pasteTo(const QScriptValue& target0, const QScriptValue& target1);
    QScriptValue pasteTo(const QScriptValue& target0, const QScriptValue& target1, const QScriptValue& target2);
    QScriptValue createPluginEffect(const QScriptValue& project, const QString& className);
    QScriptValue playbackValue(const QScriptValue& property);
    QScriptValue meterData(const QScriptValue& mixerBus);
    QScriptValue Event_get3DAttributes();
    void Event_set3DAttributes(const QScriptValue& attributes);
    QScriptValue Asset_getAssetPath();
    void Asset_setAssetPath(const QString& path);
    QScriptValue Parameter_getRuler();
    // Every shown window draws itself into "<folder>/<its native window id>.ppm", the picture the
    // screen must show of it; the names of the files written.
    QScriptValue saveWindowPictures(const QString& folder);

private:
    // The model object the slot was called on (its `this`); null when none.
    ManagedObject* thisManagedObject() const;
    enum class BankOperation { Extract, Repack, Reconstruct };
    QString bankFolderOperation(BankOperation operation, const QString& folder, bool asked);
    bool runProjectCommand(const QScriptValue& project, const QScriptValue& dialogHandler, bool building,
        const QString& saveAs);
    QList<PasteDestination*> pasteDestinations(const QScriptValue& target0, const QScriptValue& target1,
        const QScriptValue& target2) const;
    void walk(const QDir& folder, const QString& filter, bool recurse, bool flatten, bool fullPath, QScriptValue& array,
        quint32& index, const QString& prefix);
    bool removeContents(const QDir& folder);
    void copyFolder(const QString& from, const QString& to);
    bool step(const QScriptValue& project, bool undoing);
};
