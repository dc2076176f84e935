#pragma once

#include "ManagedObjectPtr.h"
#include "ObjectIdTable.h"

#include <QObject>
#include <QSet>
#include <QUuid>

class ManagedObjectPlaceholder;

// A null pointer stands for no entry in an id table.
inline bool isAbsentIdValue(const ManagedObjectPtr& value)
{
    return !value.data();
}

// One placeholder per id: the table from id to object of a registry, a builder or a
// paste context. Holds one reference to each placeholder.
class ManagedObjectPlaceholderProvider : public QObject
{
    Q_OBJECT
public:
    ManagedObjectPlaceholderProvider();
    ~ManagedObjectPlaceholderProvider() override;

    // The id's placeholder, created when missing; never null, the provider keeps the reference.
    ManagedObjectPlaceholder* placeholderFor(const QUuid& id);
    bool hasPlaceholder(const QUuid& id) const { return mPlaceholders.contains(id); }
    // Removes the entry and hands its reference to the caller; null when absent.
    ManagedObjectPtr takePlaceholder(const QUuid& id);
    // Every placeholder that has no object yet.
    QSet<ManagedObject*> unresolvedPlaceholders() const;
    int count() const { return mPlaceholders.size(); }

private:
    // A flat table: a project's read looks up an id for every link it reads, and a table of nodes cost a
    // miss for its bucket and another for its node on each once a project holds a few hundred thousand.
    ObjectIdTable<ManagedObjectPtr> mPlaceholders;
};
