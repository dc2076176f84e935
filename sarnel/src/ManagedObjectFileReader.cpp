/*
 * Builds the managed objects of one decoded file. For each record it reuses the object its
 * placeholder already resolves to or creates one, then sets the state, applies the property values
 * and fills the relationships. Properties and relationships are matched by their index in the
 * object's lists. Because resolved objects are reused, building the same document again in full
 * fills in the earlier skeletons instead of making second objects.
 */
#include "ManagedObjectFileReader.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "ObsoleteObject.h"
#include "RelationshipDescription.h"

ManagedObjectFileReader::ManagedObjectFileReader(
    Model* model, ManagedObjectPlaceholderProvider* placeholders, int flags)
    : mModel(model)
    , mPlaceholders(placeholders)
    , mFlags(flags)
{
}

ManagedObjectBuildResult ManagedObjectFileReader::readFile(const QString& path) const
{
    const ManagedObjectDecoder document(path, mModel);
    return buildFromDocument(document, true);
}

ManagedObjectBuildResult ManagedObjectFileReader::buildFromDocument(
    const ManagedObjectDecoder& document, bool full) const
{
    ManagedObjectBuildResult result;
    result.ids = document.definedIds;
    result.entities = document.entities;
    result.searchableValues = document.searchableValues;
    result.references = document.externalReferences;

    const bool userMode = mFlags & UserMode;
    const bool genericMode = mFlags & GenericMode;
    for (const DecodedObjectRecord& record : document.records) {
        Entity* entity = record.entity;
        ManagedObjectPlaceholder* placeholder
            = mPlaceholders ? mPlaceholders->placeholderFor(record.id) : nullptr;
        ManagedObject* registered = placeholder ? placeholder->resolvedObject() : nullptr;
        // A user file adds values to objects that have persistent data but does not create them.
        // Without a placeholder provider nothing counts as registered, so such records are all
        // skipped.
        if (userMode && entity->hasPersistentData() && !registered)
            continue;
        if (!full && !entity->isLazyLoadSupported().toBool())
            continue;

        ManagedObjectPtr object(registered);
        if (!object) {
            if (genericMode)
                object = entity->createGenericInstance(record.id);
            else {
                object = entity->instanceWithId(record.id, false);
                if (!object)
                    object = entity->createInstance(record.id);
            }
            if (!object)
                continue;
            // Registered before values and links are applied, so that a link to this id, from this
            // record or a later one, finds the object.
            if (placeholder)
                placeholder->setResolvedObject(object.data());
        }

        // Must come before the relationships, because the skeleton test below reads the state.
        // User mode leaves the state as it was.
        if (!qobject_cast<ObsoleteObject*>(object.data()) && !userMode)
            object->setState(full ? ManagedObject::Loaded : ManagedObject::NotLoaded);

        const QVector<ManagedProperty*>& properties = object->properties();
        for (auto it = record.properties.cbegin(); it != record.properties.cend(); ++it) {
            if (it.key() < properties.size())
                properties.at(it.key())->applyValue(it.value());
        }

        // Taken from the object rather than from `full`: a user file applied to an object that is
        // still a skeleton also fills only the pre-cached relationships.
        const bool skeleton = object->state() == ManagedObject::NotLoaded;
        const QVector<ManagedRelationship*>& relationships = object->relationships();
        for (auto it = record.relationships.cbegin(); it != record.relationships.cend(); ++it) {
            if (it.key() >= relationships.size())
                continue;
            ManagedRelationship* relationship = relationships.at(it.key());
            const RelationshipDescription* description = relationship->description();
            if (skeleton && description->loadingMethod != LoadingMethod::PreCached)
                continue;
            QList<ManagedObjectPtr> destinations;
            destinations.reserve(it.value().size());
            // Only a user file's merge asks which destinations it listed.
            const bool mergesStored = userMode && relationship->kind() == ManagedRelationship::OrderedToMany;
            QSet<ManagedObject*> listed;
            for (const QUuid& id : it.value()) {
                ManagedObject* destination = nullptr;
                if (mPlaceholders) {
                    ManagedObjectPlaceholder* stand = mPlaceholders->placeholderFor(id);
                    ManagedObject* resolved = stand->resolvedObject();
                    // The real object goes in only where the relationship already holds it. If it
                    // holds A and the file lists A and B, A stays itself and B goes in as its
                    // placeholder, even when B is resolved.
                    destination = resolved && relationship->contains(resolved) ? resolved : stand;
                }
                if (!destination)
                    continue;
                destinations.append(ManagedObjectPtr(destination));
                if (mergesStored)
                    listed.insert(destination);
            }
            // The list set below replaces the stored one, so destinations the user file leaves out
            // are added at the end. With A, B and C stored and the file listing C and A, the
            // result is C, A, B.
            if (mergesStored) {
                for (const ManagedObjectPtr& current : relationship->storedDestinations()) {
                    if (!listed.contains(current.data()))
                        destinations.append(current);
                }
            }
            relationship->setStoredDestinations(destinations);
        }
        result.objects.append(object);
    }
    return result;
}
