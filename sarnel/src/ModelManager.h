#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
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
    using SerializationModelStamper = bool (*)(const QString& path, const QString& modelName);
    // Reads or writes the global settings file; installed by the settings code.
    using SettingsHandler = void (*)(ModelManager& manager);

    static const char* const DefaultModelFolder;

    // The manager, created and loaded from the default model folder on first use.
    static ModelManager* instance();
    // Deletes the manager so that the next instance() call loads a new one.
    static void deleteInstance();

    explicit ModelManager(QObject* parent = nullptr);
    ~ModelManager() override;

    // Reads every "*.model" and "*.mmodel" file of a folder (a resource prefix or a
    // directory), then loads the global settings.
    void load(const QString& folder);

    QString currentModelName() const { return mCurrentModelName; }
    Model* currentModel() const;
    Model* model(const QString& name) const { return mModels.value(name); }
    const QHash<QString, Model*>& models() const { return mModels; }
    QStringList modelNames() const { return mModels.keys(); }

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
    void loadModelFile(const QString& path, const QString& fileName);

    QString mCurrentModelName;
    QHash<QString, Model*> mModels;
    QHash<QString, QMap<QString, MigrationModel*>> mMigrationModels;
};
