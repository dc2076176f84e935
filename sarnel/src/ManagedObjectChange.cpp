/*
 * Fills a ManagedObjectChange from two versions of an object. When just one version is given,
 * recordSingle writes it out whole, with one-sided value pairs and its destinations all counted as
 * removed or added. When both are given, properties are compared by value and relationships by the
 * difference of their destination id sets, and the kind follows from whether anything was
 * recorded. The two functions at the end flatten the per-relationship sets of a filled record into
 * one set.
 */
#include "ManagedObjectChange.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"

namespace {

// The set drops order and repeats, so a relationship whose destinations were only reordered
// compares as equal.
QSet<QUuid> destinationIdSet(const ManagedRelationship& relationship)
{
    QSet<QUuid> ids;
    for (ManagedObject* destination : relationship.destinations(true))
        ids.insert(destination->id());
    return ids;
}

void recordSingle(ManagedObjectChange& change, ManagedObject* object, bool isOld)
{
    change.entity = object->entity();
    for (const ManagedProperty* property : object->properties()) {
        const QString name = QString::fromLatin1(property->description()->name);
        change.propertyChanges.insert(name,
            isOld ? qMakePair(property->value(), QVariant()) : qMakePair(QVariant(), property->value()));
    }
    for (const ManagedRelationship* relationship : object->relationships()) {
        QSet<QUuid> ids = destinationIdSet(*relationship);
        // Relationships without destinations get no key, so a key in either hash stands for at
        // least one id.
        if (ids.isEmpty())
            continue;
        (isOld ? change.removedDestinations : change.addedDestinations)
            .insert(QString::fromLatin1(relationship->name()), ids);
    }
    change.kind = isOld ? ManagedObjectChange::Removed : ManagedObjectChange::Added;
}

} // namespace

int compareManagedObjects(ManagedObjectChange& change, ManagedObject* oldObject, ManagedObject* newObject)
{
    // Callers pass a fresh record: only the kind is reset here, and entries already in the hashes
    // would count towards Modified below.
    change.kind = ManagedObjectChange::Unchanged;
    if (!oldObject && !newObject)
        return change.kind;
    if (!oldObject || !newObject) {
        recordSingle(change, oldObject ? oldObject : newObject, oldObject != nullptr);
        return change.kind;
    }
    change.entity = oldObject->entity();
    for (const ManagedProperty* property : oldObject->properties()) {
        const QByteArray& name = property->description()->name;
        const ManagedProperty* other = newObject->property(name);
        // A property is reported only when both versions have it under the same name.
        if (other && property->value() != other->value())
            change.propertyChanges.insert(QString::fromLatin1(name), qMakePair(property->value(), other->value()));
    }
    for (const ManagedRelationship* relationship : oldObject->relationships()) {
        const QByteArray name = relationship->name();
        const ManagedRelationship* other = newObject->relationship(name);
        if (!other || other->kind() != relationship->kind())
            continue;
        const QSet<QUuid> before = destinationIdSet(*relationship);
        const QSet<QUuid> after = destinationIdSet(*other);
        // With {A, B} before and {B, C} after, removed is {A} and added is {C}; B appears in
        // neither.
        const QSet<QUuid> removed = before - after;
        const QSet<QUuid> added = after - before;
        if (!removed.isEmpty())
            change.removedDestinations.insert(QString::fromLatin1(name), removed);
        if (!added.isEmpty())
            change.addedDestinations.insert(QString::fromLatin1(name), added);
    }
    if (!change.propertyChanges.isEmpty() || !change.removedDestinations.isEmpty()
        || !change.addedDestinations.isEmpty() || !change.orderingChanges.isEmpty())
        change.kind = ManagedObjectChange::Modified;
    return change.kind;
}

// An id lost by two relationships appears once, and the result no longer tells which relationship
// lost it.
QSet<QUuid> removedDestinationIds(const ManagedObjectChange& change)
{
    QSet<QUuid> result;
    for (const QSet<QUuid>& ids : change.removedDestinations)
        result.unite(ids);
    return result;
}

QSet<QUuid> addedDestinationIds(const ManagedObjectChange& change)
{
    QSet<QUuid> result;
    for (const QSet<QUuid>& ids : change.addedDestinations)
        result.unite(ids);
    return result;
}
