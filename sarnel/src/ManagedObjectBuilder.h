#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>

class ManagedObject;
class ManagedObjectDataSetRegistry;
class ManagedRelationship;

// Links decoded objects: replaces the placeholders in their relationships by the objects
// they stand for and fills the inverse ends, sorts ordered relationships and supports
// re-reading files into the same objects.
class ManagedObjectBuilder : public QObject
{
    Q_OBJECT
public:
    explicit ManagedObjectBuilder(
        ManagedObjectDataSetRegistry* registry = nullptr, QObject* parent = nullptr);
    ~ManagedObjectBuilder() override;

    // `pushToUndo` is accepted for callers that link pasted objects; loading links at once.
    void buildObjects(const QList<ManagedObject*>& objects, bool pushToUndo);
    // Puts the destinations of type-ordered relationships into schema order (type, then name).
    void sortRelationships(const QList<ManagedObject*>& objects);
    // Objects whose files are read again keep their identity: values are reset, they become
    // plain in-memory objects and their ids are free to be bound again by the next decode.
    void prepareReload(const QList<ManagedObject*>& objects, ManagedObjectDataSetRegistry* registry);
    // Replaces the placeholders left in relationships that earlier builds touched.
    void finishReload();
    // Replaces the resolved placeholders of one relationship; false while some stay unresolved.
    bool linkRelationship(ManagedRelationship* relationship);

signals:
    void progressMade(int progress, int totalSteps);

private:
    // Adds the owner of a link to the destination's inverse relationship.
    void linkInverse(ManagedRelationship* relationship, ManagedObject* destination);
    ManagedObjectDataSetRegistry* mRegistry;
    QList<ManagedObjectPtr> mReloaded;
    QSet<ManagedRelationship*> mTouched;
    QHash<ManagedRelationship*, QHash<QUuid, int>> mInverseIndexes;
};
