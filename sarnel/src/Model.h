#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class Entity;
class ManagedObjectDataSet;

// One loaded schema version: its entities by name and its root entity. Project data
// sets and migration contexts work on copies that share the global entities.
class Model : public QObject
{
    Q_OBJECT
public:
    // Called with the model while it is destroyed, after its instances were released
    // (the managed object model reports objects still alive), and with null once the model
    // manager has deleted all of its models. Installed by the managed object model.
    using DestructionHook = void (*)(Model* model);

    // Folder (relative: "." or "./...") to the file suffixes used in it.
    using FolderMap = QMap<QString, QSet<QString>>;

    // A model with the two built-in entities "ManagedObject" and "ObsoleteObject".
    explicit Model(const QString& name);
    // A copy for one project: own entities, except the global ones, which are shared
    // with `other`. The caller owns the copy.
    Model(const Model& other);
    Model& operator=(const Model&) = delete;
    ~Model() override;

    QString name() const { return mName; }
    Entity* rootEntity() const { return mRootEntity; }
    void setRootEntity(Entity* entity) { mRootEntity = entity; }

    const QHash<QString, Entity*>& entities() const { return mEntities; }
    Entity* entity(const QString& name) const { return mEntities.value(name); }
    // Enters an entity into the table under its name (replacing an earlier entry).
    void addEntity(Entity* entity);

    ManagedObjectDataSet* currentDataSet() const { return mCurrentDataSet; }
    void setCurrentDataSet(ManagedObjectDataSet* dataSet) { mCurrentDataSet = dataSet; }

    // Applies inheritance along the super entities, then resolves every description.
    void finalize();
    // The resolution pass alone, for every entity of the table.
    void resolveDescriptions();

    // Reports relationships whose definitions can lose data; true when there are none
    // (the report is then empty).
    bool checkConsistency(QString& report) const;

    FolderMap folderMap() const;

    static void setDestructionHook(DestructionHook hook);
    static DestructionHook destructionHook();

private:
    QString mName;
    Entity* mRootEntity = nullptr;
    QHash<QString, Entity*> mEntities;
    ManagedObjectDataSet* mCurrentDataSet = nullptr;
};
