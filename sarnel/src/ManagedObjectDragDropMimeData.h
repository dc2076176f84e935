#pragma once

#include "ManagedObjectMimeData.h"
#include "ManagedObjectPtr.h"

// The objects of one drag, kept alive while it lasts.
class ManagedObjectDragDropMimeData : public ManagedObjectMimeData
{
    Q_OBJECT
public:
    ManagedObjectDragDropMimeData() = default;
    // The drag of the entries that are managed objects, in list order; others are left out.
    ManagedObjectDragDropMimeData(const QString& format, const QList<QObject*>& objects);

    // Stores the objects under the drag's own format name.
    void setObjects(const QString& format, const QList<ManagedObject*>& objects);
    // The dragged objects, loaded first.
    QList<ManagedObject*> objects() const;

    // The drag data when a drop of it on the target is possible; with `sameModelOnly` only
    // objects of the target's project are accepted.
    static ManagedObjectDragDropMimeData* castForTarget(
        const QMimeData* mimeData, ManagedObject* target, bool sameModelOnly);

private:
    QList<ManagedObjectPtr> mObjects;
};
