// Snapshots: sets of property values (entries) that a snapshot event applies with its intensity.
#pragma once

#include "zevo_property.h"

namespace Zevo {

class SnapshotModel;

struct SnapshotEntry
{
    SnapshotEntry() { mNode.setData(this); }
    ~SnapshotEntry() { mNode.removeNode(); }
    LinkedListNode mNode;
    SnapshotModel* mSnapshot = nullptr;
    ZEVO_GUID mTarget = NULL_GUID;
    uint32_t mTargetIndex = 0xFFFFFFFFu;
    /// Generic index of the entry's own property record in the snapshot.
    uint32_t mUniqueIndex = 0xFFFFFFFFu;
    float mValue = 0.0f;
};

class SnapshotModel : public PropertyOwner
{
public:
    SnapshotModel() : SnapshotModel(NULL_GUID) { }
    explicit SnapshotModel(const ZEVO_GUID& id) : PropertyOwner(ModelType_Snapshot), mID(id) { }
    ~SnapshotModel() override;
    ZEVO_GUID id() const override { return mID; }
    /// Index 3 is the intensity, an entry's unique index the entry's value; every other index 31.
    ZEVO_RESULT getDefaultValue(uint32_t index, float* value) override;
    ZEVO_RESULT setDefaultValue(uint32_t index, float value) override;
    /// The first entry for the target property, or null.
    SnapshotEntry* findEntry(const ZEVO_GUID& target, uint32_t index) const;

    Observable<SnapshotModelObserver> mSnapshotObservers;
    ZEVO_GUID mID;
    LinkedListNode mEntries;
    float mIntensity = 100.0f;
    int32_t mPriority = 0;
    uint8_t mBlending = 0;
    uint32_t mResolution = 5;
};

} // namespace Zevo
