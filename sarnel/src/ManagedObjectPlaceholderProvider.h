#pragma once

#include "ManagedObjectPtr.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

class ManagedObjectPlaceholder;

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
    QHash<QUuid, ManagedObjectPtr> mPlaceholders;
};
