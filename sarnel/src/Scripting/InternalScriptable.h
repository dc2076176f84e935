#pragma once

#include "Scripting/Scriptable.h"

class QDir;

// `sarnel._internal`: support calls of the tool's own scripts: modules, folders and files, undo
// macros and steps, and the members the prelude adds to assets.
//
// Stand-in in part: the project, bank, copy and paste, plug-in, meter and 3D calls are not built;
// scripts find no such members.
class InternalScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit InternalScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

public slots:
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
    QScriptValue Asset_getAssetPath();
    void Asset_setAssetPath(const QString& path);

private:
    void walk(const QDir& folder, const QString& filter, bool recurse, bool flatten, bool fullPath, QScriptValue& array,
        quint32& index, const QString& prefix);
    bool removeContents(const QDir& folder);
    void copyFolder(const QString& from, const QString& to);
    bool step(const QScriptValue& project, bool undoing);
};
