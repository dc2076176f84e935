#pragma once

#include "Scripting/Scriptable.h"

#include <QList>
#include <QPointer>
#include <QString>

class Asset;
class ManagedObject;
class Workspace;

// `sarnel.project`: the open project for scripts. It saves, builds and exports GUIDs, finds and
// creates objects, imports audio files and describes the schema (`model`).
class ProjectScriptable : public Scriptable
{
    Q_OBJECT
    Q_PROPERTY(QScriptValue model READ model CONSTANT)
    Q_PROPERTY(QScriptValue workspace READ workspace)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
public:
    explicit ProjectScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    // Described on the first read: most scripts, and every project opened without one, never ask.
    QScriptValue model();
    // The data set's project as it is now: a project opened after the scripts were loaded (as the
    // command line and the windowed tool open one) is the one scripts see.
    QScriptValue workspace();
    QString filePath();

public slots:
    bool save();
    bool build();
    bool build(const QScriptValue& options);
    bool exportGUIDs();
    QScriptValue lookup(const QString& id);
    QScriptValue create(const QString& type);
    QScriptValue importAudioFile(const QString& filePath);

signals:
    void audioFileImported(ManagedObject* audioFile);
    void filePathChanged();

private slots:
    void updateFilePath();
    void emitAudioFileImported(Asset* asset);

private:
    // The prototype functions of `model`'s entities, which its entities get.
    void addEntityFunctions();
    QScriptValue buildModelObject();
    // Follows the data set's current project: its script value and the signals that update the
    // file path and report imported audio files.
    void followWorkspace();

    // Invalid until the first read describes it.
    QScriptValue mModel;
    QScriptValue mWorkspace;
    QPointer<Workspace> mFollowed;
    QList<QMetaObject::Connection> mWorkspaceConnections;
    QString mFilePath;
};
