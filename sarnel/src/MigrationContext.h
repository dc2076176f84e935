#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

class Entity;
class ManagedObject;
class ManagedObjectDecoder;
class MigrationTask;
class Model;

// The working set of one migration step: the source objects of the file being processed,
// the destination objects built from them, and the indexes through which the policies find
// them. Owns private copies of the step's source and destination schema models.
class MigrationContext : public QObject
{
    Q_OBJECT
public:
    // Copies the models named by the task's source and target.
    explicit MigrationContext(MigrationTask& task);
    ~MigrationContext() override;

    MigrationTask& task() const { return mTask; }
    // The context of the step running on this thread, or null; the latest made wins.
    static MigrationContext* current();
    // Notes, in the task, a value the step cannot carry over: the object is named by its
    // "name" when it has one.
    void noteUncarriedValue(const ManagedObject* object, const QByteArray& property, const QVariant& value);
    Model* sourceModel() const { return mSourceModel.get(); }
    Model* destinationModel() const { return mDestinationModel.get(); }
    QString currentFilePath() const { return mCurrentFilePath; }
    void setCurrentFilePath(const QString& path) { mCurrentFilePath = path; }

    void addDestinationObject(ManagedObject* object, const QUuid& sourceId);
    // A plain object of the destination model's entity, registered without a source; null
    // when the destination model has no such (instantiable) entity.
    ManagedObject* createDestinationObject(const QString& entityName, const QUuid& id);

    // Source objects in the order they were added (file order).
    QList<ManagedObject*> sourceObjects() const { return mSourceOrder; }
    // Objects of the entity and, with derived types, of every entity derived from it,
    // gathered entity by entity in entity-name order.
    QList<ManagedObject*> sourceObjectsOfType(const QString& entityName, bool includeDerivedTypes) const;
    // Destination objects in registration order.
    QList<ManagedObject*> destinationObjects() const { return mDestinationOrder; }
    QList<ManagedObject*> destinationObjectsOfType(const QString& typeName) const;
    ManagedObject* firstDestinationObjectOfType(const QString& typeName) const;
    // An empty type name keeps every destination.
    QList<ManagedObject*> destinationObjectsForSource(const ManagedObject* source, const QString& typeName) const;
    ManagedObject* destinationObjectForSource(const ManagedObject* source, const QString& typeName) const;
    ManagedObject* sourceObject(const QUuid& id) const { return mSourcesById.value(id).data(); }
    ManagedObject* destinationObject(const QUuid& id) const { return mDestinationsById.value(id).data(); }

    void setState(ManagedObject* source, int state) { mStates.insert(source, state); }
    int state(ManagedObject* source) const { return mStates.value(source, -1); }

    // Detaches and releases every source and destination object and empties the indexes.
    // Decoded files are kept.
    void clear();

    // The decoded records of a file the step reads, decoded at the first request: the scans
    // before the step, the load of the file and the look-ups of values in other files share
    // one decoding until the step writes the file.
    std::shared_ptr<const ManagedObjectDecoder> decodedFile(const QString& path);
    // The step has written the file: a later request decodes what it holds now.
    void forgetDecodedFile(const QString& path);

public slots:
    void addSourceManagedObjectToContext(ManagedObject* object);
    void addSourceManagedObjectToContext(const QList<ManagedObject*>& objects);

private:
    // The entity's name, with those of the entities derived from it when asked, sorted.
    const QStringList& entityNamesOfType(const QString& entityName, Entity* entity, bool includeDerivedTypes) const;

    QHash<QString, std::shared_ptr<const ManagedObjectDecoder>> mDecodedFiles;
    MigrationContext* mOuter = nullptr;
    QHash<QUuid, ManagedObjectPtr> mSourcesById;
    QHash<QString, QList<ManagedObject*>> mSourcesByEntity;
    mutable QHash<QPair<QString, bool>, QStringList> mEntityNamesOfType;
    QList<ManagedObject*> mSourceOrder;
    QHash<ManagedObject*, int> mStates;
    QHash<QUuid, QList<ManagedObject*>> mDestinationsBySource;
    QHash<QUuid, ManagedObjectPtr> mDestinationsById;
    QHash<QString, QList<ManagedObject*>> mDestinationsByEntity;
    // Entity names of the destination index in first registration order.
    QList<QString> mDestinationEntityOrder;
    QList<ManagedObject*> mDestinationOrder;
    // Every listed object stays alive while it is listed, also when another object with
    // its id replaced it in an id index.
    QList<ManagedObjectPtr> mHeld;
    QString mCurrentFilePath;
    std::unique_ptr<Model> mSourceModel;
    std::unique_ptr<Model> mDestinationModel;
    MigrationTask& mTask;
};
