#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

class Entity;
class ManagedObject;

// What differs between two versions of one object: properties with both effective values,
// and the destinations each relationship gained and lost (compared as sets of ids).
struct ManagedObjectChange
{
    enum Kind
    {
        Removed = 0,
        Added = 1,
        Modified = 2,
        Unchanged = 3
    };

    // Name to (old value, new value); the missing side is invalid.
    QHash<QString, QPair<QVariant, QVariant>> propertyChanges;
    QHash<QString, QSet<QUuid>> removedDestinations;
    QHash<QString, QSet<QUuid>> addedDestinations;
    // Not filled by the comparison; counted when deciding whether anything changed.
    QHash<QString, QList<QVariant>> orderingChanges;
    int kind = Unchanged;
    Entity* entity = nullptr;
};

// Fills the record from two versions of an object (either may be null) and returns its kind.
int compareManagedObjects(ManagedObjectChange& change, ManagedObject* oldObject, ManagedObject* newObject);
QSet<QUuid> removedDestinationIds(const ManagedObjectChange& change);
QSet<QUuid> addedDestinationIds(const ManagedObjectChange& change);
