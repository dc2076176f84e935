#pragma once

#include "Scripting/Scriptable.h"

#include <QString>

class Asset;
class ManagedObject;

// `sarnel.project`: the open project for scripts. It saves, builds and exports GUIDs, finds and
// creates objects, imports audio files and describes the schema (`model`).
class ProjectScriptable : public Scriptable
{
    Q_OBJECT
    Q_PROPERTY(QScriptValue model READ model CONSTANT)
    Q_PROPERTY(QScriptValue workspace READ workspace CONSTANT)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
public:
    explicit ProjectScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    QScriptValue model() const { return mModel; }
    QScriptValue workspace() const { return mWorkspace; }
    QString filePath() const { return mFilePath; }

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
    QScriptValue buildModelObject();

    QScriptValue mModel;
    QScriptValue mWorkspace;
    QString mFilePath;
};
