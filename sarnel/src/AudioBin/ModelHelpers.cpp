/*
 * Turns class names, variants, browser indexes and action data into typed objects, answering null
 * or an empty list where nothing fits. The lookups in the detail namespace work on plain class
 * names and QObject pointers, so that the header's templates only add the class name and the final
 * cast. The two asset creators go through the same path and then set the asset's path. The list
 * helpers keep the order of their input.
 */
#include "ModelHelpers.h"

#include "Asset.h"
#include "AudioFile.h"
#include "Entity.h"
#include "ManagedObjectFactory.h"
#include "Model.h"

#include <QAction>
#include <QSet>

namespace ModelHelpersDetail {

namespace {

Entity* entityOf(const Model* model, const char* className)
{
    return model ? model->entity(QString::fromLatin1(className)) : nullptr;
}

} // namespace

ManagedObject* singletonOf(const ManagedObjectFactory& factory, const char* className)
{
    Entity* entity = entityOf(factory.model(), className);
    return entity ? factory.singletonInstance(*entity) : nullptr;
}

ManagedObject* existingSingletonOf(const Model* model, const char* className)
{
    Entity* entity = entityOf(model, className);
    return entity ? entity->singletonInstance() : nullptr;
}

ManagedObject* createOf(const ManagedObjectFactory& factory, const char* className, const QUuid& id)
{
    Entity* entity = entityOf(factory.model(), className);
    return entity ? factory.create(*entity, id) : nullptr;
}

// Gives null for an invalid variant and for a value that does not convert to a QObject pointer.
// The type's flags are tested first, so a pointer to a registered QObject subclass is read
// directly.
QObject* objectOf(const QVariant& value)
{
    if (!value.isValid())
        return nullptr;
    if (QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject)
        return value.value<QObject*>();
    // Another registered pointer type, or one that converts to a QObject pointer.
    QVariant copy = value;
    // convert() changes the variant in place, hence the copy of the const argument.
    return copy.convert(QMetaType::QObjectStar) ? copy.value<QObject*>() : nullptr;
}

} // namespace ModelHelpersDetail

ManagedObjectPtr createEncodableAsset(const ManagedObjectFactory& factory, const QString& assetPath, const QUuid& id,
                                      bool detached)
{
    ManagedObjectPtr object = create<EncodableAsset>(factory, id);
    // The cast gives null when creation failed, so the path is then skipped and the null pointer
    // is returned.
    if (auto* asset = qobject_cast<EncodableAsset*>(object.data()))
        asset->initializeAssetPath(assetPath, detached);
    return object;
}

ManagedObjectPtr createAudioFileAsset(const ManagedObjectFactory& factory, const QString& assetPath, bool detached,
                                      const QUuid& id)
{
    ManagedObjectPtr object = create<AudioFile>(factory, id);
    if (auto* file = qobject_cast<AudioFile*>(object.data()))
        file->initializeAssetPath(assetPath, detached);
    return object;
}

QModelIndexList removeNestedIndexes(const QModelIndexList& indexes)
{
    const QSet<QModelIndex> listed(indexes.cbegin(), indexes.cend());
    QModelIndexList result;
    for (const QModelIndex& index : indexes) {
        bool nested = false;
        // Climbs through every ancestor, not just the parent: with A and A/B/C listed, C is
        // dropped although B is not listed. An index listed twice stays twice, since it is not its
        // own ancestor.
        for (QModelIndex up = index.parent(); up.isValid() && !nested; up = up.parent())
            nested = listed.contains(up);
        if (!nested)
            result.append(index);
    }
    return result;
}

bool allAreAudioFiles(const QList<ManagedObject*>& objects)
{
    if (objects.isEmpty())
        return false;
    for (ManagedObject* object : objects) {
        // A null entry also fails the cast and makes the answer false.
        if (!qobject_cast<AudioFile*>(object))
            return false;
    }
    return true;
}

Asset* firstAsset(const QList<ManagedObject*>& objects)
{
    for (ManagedObject* object : objects) {
        if (auto* asset = qobject_cast<Asset*>(object))
            return asset;
    }
    return nullptr;
}

QList<Asset*> assetsIn(const QList<ManagedObject*>& objects)
{
    QList<Asset*> assets;
    for (ManagedObject* object : objects) {
        if (auto* asset = qobject_cast<Asset*>(object))
            assets.append(asset);
    }
    return assets;
}

// Returns the action it was given, null included, so the call can be nested in another. The action
// does not own the pointed-to object or keep it alive.
QAction* setActionPointerData(QAction* action, void* pointer)
{
    if (action)
        action->setData(QVariant::fromValue(pointer));
    return action;
}

void* actionPointerData(const QAction* action)
{
    if (!action)
        return nullptr;
    // A local copy, because convert() alters its variant; an action without data gives an invalid
    // one and so null.
    QVariant data = action->data();
    if (!data.isValid() || !data.convert(QMetaType::VoidStar))
        return nullptr;
    return data.value<void*>();
}
