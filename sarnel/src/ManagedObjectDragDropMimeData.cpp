/*
 * Carries the dragged managed objects themselves next to an empty payload under the drag's format
 * name, so that a drop inside the program takes them from here, while other targets get the text
 * and URLs.
 */
#include "ManagedObjectDragDropMimeData.h"

#include "ManagedObject.h"

ManagedObjectDragDropMimeData::ManagedObjectDragDropMimeData(const QString& format, const QList<QObject*>& objects)
{
    QList<ManagedObject*> managed;
    for (QObject* object : objects) {
        if (auto* typed = qobject_cast<ManagedObject*>(object))
            managed.append(typed);
    }
    setObjects(format, managed);
}

void ManagedObjectDragDropMimeData::setObjects(const QString& format, const QList<ManagedObject*>& objects)
{
    setTextAndUrls(this, objects);
    setData(format, QByteArray());
    mObjects.clear();
    for (ManagedObject* object : objects)
        mObjects.append(ManagedObjectPtr(object));
}

QList<ManagedObject*> ManagedObjectDragDropMimeData::objects() const
{
    QList<ManagedObject*> list;
    for (const ManagedObjectPtr& object : mObjects)
        list.append(object.data());
    return loadedObjects(list);
}

ManagedObjectDragDropMimeData* ManagedObjectDragDropMimeData::castForTarget(
    const QMimeData* mimeData, ManagedObject* target, bool sameModelOnly)
{
    auto* drag = qobject_cast<ManagedObjectDragDropMimeData*>(const_cast<QMimeData*>(mimeData));
    if (!drag || !target)
        return nullptr;
    // An empty list means that nothing can be dropped, and it must be ruled out before first() is
    // used.
    const QList<ManagedObject*> dragged = drag->objects();
    if (dragged.isEmpty())
        return nullptr;
    // The first object speaks for the whole drag; the models of the others are not compared.
    if (sameModelOnly && dragged.first()->model() != target->model())
        return nullptr;
    return drag;
}
