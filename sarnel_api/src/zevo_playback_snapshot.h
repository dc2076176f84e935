// The snapshot manager's side that every property of a global owner passes: registration, the lists of new,
// dirty and clean properties and the evaluation of one property. Snapshot instances, which blend their
// entries into these properties, are not played yet; without them a property resolves to its base value.
#pragma once

#include "zevo_common.h"
#include "zevo_linkedlist.h"

namespace Zevo {

class PropertyInstance;

class SnapshotManager
{
public:
    SnapshotManager() = default;
    ~SnapshotManager();

    /// Registers a property of a global owner (in the new list, its snapshot value reset to the base).
    void addProperty(PropertyInstance* property);
    /// Takes a registered property out of its list; unregistered ones are ignored.
    void removeProperty(PropertyInstance* property);
    /// Moves a clean property to the dirty list, its snapshot value reset to the base.
    void markDirty(PropertyInstance* property);
    /// Recomputes one property now and files it as clean.
    ZEVO_RESULT evaluateProperty(PropertyInstance* property);
    /// Finishes the new and then the dirty properties: each delivers its value and becomes clean.
    ZEVO_RESULT update();

    int newCount() const { return mNewProperties.count(); }
    int dirtyCount() const { return mDirtyProperties.count(); }
    int cleanCount() const { return mCleanProperties.count(); }

private:
    void moveTo(PropertyInstance* property, int list);
    ZEVO_RESULT finish(LinkedListNode& list);

    LinkedListNode mNewProperties;
    LinkedListNode mDirtyProperties;
    LinkedListNode mCleanProperties;
};

} // namespace Zevo
