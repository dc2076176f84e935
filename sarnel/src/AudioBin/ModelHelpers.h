#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QModelIndexList>
#include <QMetaObject>
#include <QUuid>
#include <QVariant>

class Asset;
class ManagedObject;
class ManagedObjectFactory;
class Model;
class QAction;

// Small helpers over the object model, browser rows and menu actions that the asset code and
// the tool's commands share. Their null rules are relied on: a missing or mistyped object is
// always null, never a failure.

// The item-data roles of a browser row: its object, its longer text (path), the text the
// search matches and its filter keyword bits.
enum BrowserItemRole
{
    ObjectRole = Qt::UserRole + 1,
    DetailTextRole = Qt::UserRole + 2,
    PathRole = DetailTextRole,
    SearchTextRole = Qt::UserRole + 3,
    FilterFlagsRole = Qt::UserRole + 4,
    // A row's badges: an icon or a list of icons, the first drawn rightmost.
    BadgeRole = Qt::UserRole + 5
};

namespace ModelHelpersDetail {
// The entity of the class name, exactly (no search through super entities).
ManagedObject* singletonOf(const ManagedObjectFactory& factory, const char* className);
ManagedObject* existingSingletonOf(const Model* model, const char* className);
ManagedObject* createOf(const ManagedObjectFactory& factory, const char* className, const QUuid& id);
QObject* objectOf(const QVariant& value);
} // namespace ModelHelpersDetail

// The project's instance of the singleton class, created and completed when there is none yet;
// null when the class has no entity or the object is of another class.
template <typename T> ManagedObjectPtr singletonInstance(const ManagedObjectFactory& factory)
{
    ManagedObject* object = ModelHelpersDetail::singletonOf(factory, T::staticMetaObject.className());
    return qobject_cast<T*>(object) ? ManagedObjectPtr(object) : ManagedObjectPtr();
}

// The instance when one exists; never creates it.
template <typename T> T* existingSingletonInstance(const Model* model)
{
    return qobject_cast<T*>(ModelHelpersDetail::existingSingletonOf(model, T::staticMetaObject.className()));
}

// A new object of the class's entity with the id.
template <typename T> ManagedObjectPtr create(const ManagedObjectFactory& factory, const QUuid& id)
{
    ManagedObject* object = ModelHelpersDetail::createOf(factory, T::staticMetaObject.className(), id);
    return qobject_cast<T*>(object) ? ManagedObjectPtr(object) : ManagedObjectPtr();
}

// A new folder or audio file asset at the path; unless detached it joins the master asset folder.
ManagedObjectPtr createEncodableAsset(const ManagedObjectFactory& factory, const QString& assetPath, const QUuid& id,
                                      bool detached = false);
ManagedObjectPtr createAudioFileAsset(const ManagedObjectFactory& factory, const QString& assetPath, bool detached,
                                      const QUuid& id);

// The object of a browser row (its object role), null for an invalid index or another class.
template <typename T> T* objectFromIndex(const QVariant& objectRoleValue)
{
    return qobject_cast<T*>(ModelHelpersDetail::objectOf(objectRoleValue));
}
template <typename T> T* objectFromIndex(const QModelIndex& index)
{
    return index.isValid() ? objectFromIndex<T>(index.data(ObjectRole)) : nullptr;
}

// The indexes without those whose ancestor is also in the list, in their order.
QModelIndexList removeNestedIndexes(const QModelIndexList& indexes);

// The objects of the rows, in order, without nulls; the top-level form leaves out rows whose
// ancestor is also listed.
template <typename T> QList<T*> objectsFromIndexes(const QModelIndexList& indexes)
{
    QList<T*> result;
    for (const QModelIndex& index : indexes) {
        if (T* object = objectFromIndex<T>(index))
            result.append(object);
    }
    return result;
}
template <typename T> QList<T*> topLevelObjectsFromIndexes(const QModelIndexList& indexes)
{
    return objectsFromIndexes<T>(removeNestedIndexes(indexes));
}

// True for a non-empty list of audio files only.
bool allAreAudioFiles(const QList<ManagedObject*>& objects);
Asset* firstAsset(const QList<ManagedObject*>& objects);
QList<Asset*> assetsIn(const QList<ManagedObject*>& objects);

// The object a menu action acts on, kept in the action's data as a plain pointer.
QAction* setActionPointerData(QAction* action, void* pointer);
void* actionPointerData(const QAction* action);
