#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class MigrationModel;
class MigrationTask;
class Model;
struct QMetaObject;

// The process-wide registry of the schema models and migration models, and of the
// classes and migration policies registered by class name.
class ModelManager : public QObject
{
    Q_OBJECT
public:
    // Rewrites the schema version named in a migrated file's header; installed by the
    // object-file operations.
    using SerializationModelStamper = bool (*)(const QString& path, const QString& modelName, QString* error);
    // Reads or writes the global settings file; installed by the settings code.
    using SettingsHandler = void (*)(ModelManager& manager);

    static const char* const DefaultModelFolder;

    // The manager, created and loaded from the default model folder on first use.
    static ModelManager* instance();
    // Deletes the manager so that the next instance() call loads a new one.
    static void deleteInstance();

    explicit ModelManager(QObject* parent = nullptr);
    ~ModelManager() override;

    // Takes in every "*.model" and "*.mmodel" file of a folder (a resource prefix or a
    // directory), then loads the global settings. The current model ("main.model") is read now;
    // the other models, which open and migrate older projects, when first asked for.
    void load(const QString& folder);

    QString currentModelName() const { return mCurrentModelName; }
    Model* currentModel() const;
    Model* model(const QString& name) const;
    const QHash<QString, Model*>& models() const;
    QStringList modelNames() const { return models().keys(); }

    // New per-project copies sharing the global entities; the caller owns them. Null for
    // an unknown name.
    Model* createModelCopy(const QString& name) const;
    Model* createCurrentModelCopy() const;
    Model* createModel(const QString& name) const { return createModelCopy(name); }

    static void registerManagedObjectMetaObject(const QMetaObject* metaObject);
    static void registerMigrationPolicyMetaObject(const QMetaObject* metaObject);
    static const QMetaObject* managedObjectMetaObject(const QString& className);
    static const QMetaObject* migrationPolicyMetaObject(const QString& className);

    void loadGlobalSettings();
    void writeSettings();
    static void setSettingsHandlers(SettingsHandler load, SettingsHandler write);

    // Files a migration model under its source and destination (replacing an earlier one);
    // the manager owns it.
    void addMigrationModel(MigrationModel* migrationModel);
    MigrationModel* migrationModel(const QString& source, const QString& destination) const;
    // Destination names of the steps from `from` towards `to`.
    QStringList migrationPath(const QString& from, const QString& to) const;
    // Runs the chain for the task; throws Exception on failure.
    void migrate(MigrationTask& task);
    static void setSerializationModelStamper(SerializationModelStamper stamper);

private:
    void loadModelFile(const QString& path, const QString& fileName) const;

    mutable QString mCurrentModelName;
    // Read models by name, and the files of the models not read yet (path and file name) by the
    // name their header gives; reading one on demand is no change to the manager as users see it.
    mutable QHash<QString, Model*> mModels;
    mutable QHash<QString, QPair<QString, QString>> mUnreadModels;
    mutable QRecursiveMutex mModelsMutex;
    QHash<QString, QMap<QString, MigrationModel*>> mMigrationModels;
};
