/*
 * Sorts the content of an object graph into kinds of files by two schema settings, the storage
 * type and the encoding. Project files take persistent data and user files transient data; both
 * leave out properties that equal their default. Relationships to global entities are embedded by
 * the global settings filter and refused by the user filter, so the two split the transient data
 * between them. The filters hold no state and answer from the property or relationship they are
 * given.
 */
#include "ManagedObjectWriteFilter.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

namespace {

// Schema defaults: an absent storage type is Persistent, an absent encoding None.
StorageType::Type storage(StorageType::Type type)
{
    // Without this mapping, a property whose schema names no storage type would match neither
    // Persistent nor Transient, and project and user files would both drop it.
    return type == StorageType::Invalid ? StorageType::Persistent : type;
}

StorageType::Type storageOf(const ManagedProperty& property)
{
    return storage(property.description()->storageType);
}

StorageType::Type storageOf(const ManagedRelationship& relationship)
{
    return storage(relationship.description()->storageType);
}

EncodingMethod::Method encodingOf(const ManagedRelationship& relationship)
{
    const EncodingMethod::Method method = relationship.description()->encodingMethod;
    return method == EncodingMethod::Invalid ? EncodingMethod::None : method;
}

bool isStoredReference(const ManagedRelationship& relationship)
{
    // Both encodings leave the destinations' ids in the file; Embed can also draw the objects
    // themselves in. With None the relationship leaves no trace.
    const EncodingMethod::Method method = encodingOf(relationship);
    return method == EncodingMethod::Reference || method == EncodingMethod::Embed;
}

// Transient values that only describe the open windows (a deck unit's drawers): they stay out of the
// per-user files too, so every drawer starts closed when the project is opened again.
bool isViewStateOnly(const ManagedProperty& property)
{
    const QByteArray& name = property.description()->name;
    return name == "uiTriggerBehaviorDrawerVisible" || name == "uiModulationDrawerVisible";
}

} // namespace

bool ManagedObjectWriteFilter::isNonDefault(const ManagedProperty& property)
{
    // Compares values rather than asking isSet(): a property explicitly set to its default, say 1
    // where the default is 1, counts as default and is left out.
    return property.value() != property.description()->defaultValue;
}

bool ManagedObjectWriteFilter::carriesTransientData(const ManagedRelationship& relationship)
{
    if (encodingOf(relationship) != EncodingMethod::Embed)
        return false;
    if (storageOf(relationship) == StorageType::Transient)
        return true;
    // The storage type decides here, not the value, so a transient property still at its default
    // is enough. Only the direct destinations are looked at; transient data further down is found
    // when the walk passes through them by way of visitDestinations.
    for (const ManagedObjectPtr& destination : relationship.storedDestinations()) {
        for (const ManagedProperty* property : destination->properties()) {
            if (storageOf(*property) == StorageType::Transient)
                return true;
        }
    }
    return false;
}

bool ManagedObjectWriteFilter::hasGlobalDestination(const ManagedRelationship& relationship)
{
    const Entity* destination = relationship.description()->destinationEntity;
    return destination && destination->isGlobal();
}

bool ProjectFileFilter::includeProperty(const ManagedProperty& property) const
{
    return storageOf(property) == StorageType::Persistent && isNonDefault(property);
}

bool ProjectFileFilter::includeRelationship(const ManagedRelationship& relationship) const
{
    return storageOf(relationship) == StorageType::Persistent && isStoredReference(relationship)
        && relationship.hasDestinations();
}

bool ProjectFileFilter::embedDestinations(const ManagedRelationship& relationship) const
{
    return storageOf(relationship) == StorageType::Persistent
        && encodingOf(relationship) == EncodingMethod::Embed && relationship.hasDestinations();
}

bool ProjectFileFilter::visitDestinations(const ManagedRelationship&) const
{
    // An object that is not embedded ends the walk for a project file, so nothing behind a plain
    // reference is pulled in.
    return false;
}

bool UserFileFilter::includeProperty(const ManagedProperty& property) const
{
    return storageOf(property) == StorageType::Transient && isNonDefault(property) && !isViewStateOnly(property);
}

bool UserFileFilter::includeRelationship(const ManagedRelationship& relationship) const
{
    return storageOf(relationship) == StorageType::Transient && isStoredReference(relationship)
        && relationship.hasDestinations();
}

bool UserFileFilter::embedDestinations(const ManagedRelationship& relationship) const
{
    return !hasGlobalDestination(relationship) && carriesTransientData(relationship);
}

bool UserFileFilter::visitDestinations(const ManagedRelationship& relationship) const
{
    // Embedded objects without transient data of their own get no element, but the walk must still
    // pass through them to reach deeper ones that have some.
    return encodingOf(relationship) == EncodingMethod::Embed && relationship.hasDestinations();
}

bool GlobalSettingsFilter::includeRelationship(const ManagedRelationship& relationship) const
{
    return hasGlobalDestination(relationship) && UserFileFilter::includeRelationship(relationship);
}

bool GlobalSettingsFilter::embedDestinations(const ManagedRelationship& relationship) const
{
    // Mirrors the user filter's condition with the global test reversed. Walking through other
    // destinations is inherited, so global objects deeper in the graph are still reached.
    return hasGlobalDestination(relationship) && carriesTransientData(relationship);
}

bool PatchFileFilter::includeProperty(const ManagedProperty& property) const
{
    // Only the storage test is dropped, so transient properties go in too. Relationships keep the
    // project file rules and must still be persistent.
    return isNonDefault(property);
}
