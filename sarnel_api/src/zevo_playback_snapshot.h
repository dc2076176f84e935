// Snapshots at play time. Every property of a global owner (a mixer bus, a VCA, an effect on a global bus)
// passes the snapshot manager, which keeps it in a new, dirty or clean list. While a snapshot event plays,
// its SnapshotInstance is active and pulls the properties its model names towards the model's values, scaled
// by its intensity: the manager blends the active instances in ascending priority, averaging those of equal
// priority, and delivers the result as the property's value. Only dirty and new properties are recomputed.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_linkedlist.h"
#include "zevo_linkedlist_values.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_property.h"

namespace Zevo {

class EventInstance;
class InstanceFactory;
class PropertyInstance;
class SnapshotInstance;
class SnapshotManager;
class SnapshotModel;
struct SnapshotEntry;

/// One entry of a snapshot model linked to the live property instance it drives.
struct SnapshotPropertyLink
{
    SnapshotPropertyLink(const SnapshotEntry* entry, PropertyInstance* property) : mEntry(entry), mProperty(property)
    {
        mNode.setData(this);
    }
    LinkedListNode mNode;
    const SnapshotEntry* mEntry;
    PropertyInstance* mProperty;
};

/// The running blend of one property: the open group of equal priority and what it has gathered.
struct SnapshotBlendAccumulator
{
    static const int32_t kNoGroup = 2147483647;
    PropertyInstance* mProperty = nullptr;
    int32_t mPriority = kNoGroup;
    bool mBlending = false;
    float mValue = 0.0f;
    float mTotalWeight = 0.0f;
    float mMaximumIntensity = 0.0f;

    /// Blends one instance's value for `link`'s entry.
    ZEVO_RESULT add(SnapshotInstance* instance, const SnapshotPropertyLink* link);
    /// Blends the open group, if any, into the property.
    ZEVO_RESULT close();
};

/// The links of one snapshot model's entries to live properties; one per model that has had an instance.
class SnapshotModelManager : public SnapshotModelObserver
{
public:
    /// Registers with the model and links every entry whose property exists.
    static ZEVO_RESULT create(SnapshotModel* model, SnapshotManager* manager, SnapshotModelManager** out);
    /// Frees its links and leaves the model's observers.
    ~SnapshotModelManager() override;

    ZEVO_RESULT addEntry(const SnapshotEntry* entry, SnapshotPropertyLink** out);
    ZEVO_RESULT removeEntry(const SnapshotEntry* entry);
    ZEVO_RESULT linkProperty(const SnapshotEntry* entry, PropertyInstance* property);
    /// Marks every linked property dirty.
    ZEVO_RESULT markAllDirty();
    SnapshotPropertyLink* findLink(const SnapshotEntry* entry) const;
    SnapshotPropertyLink* findLink(const PropertyInstance* property) const;
    /// Frees every link that names `property`.
    void forgetProperty(const PropertyInstance* property);
    SnapshotModel* model() const { return mModel; }
    int linkCount() const { return mLinks.count(); }

    ZEVO_RESULT onAddEntry(SnapshotModel* s, const SnapshotEntry* entry) override;
    ZEVO_RESULT onRemoveEntry(SnapshotModel* s, const SnapshotEntry* entry) override;
    ZEVO_RESULT onSetEntryValue(SnapshotModel* s, const SnapshotEntry* entry, float value) override;
    ZEVO_RESULT onSetPriority(SnapshotModel* s, int priority) override;
    ZEVO_RESULT onSetBlendingSnapshot(SnapshotModel* s, bool blending) override;
    ZEVO_RESULT onSetResolution(SnapshotModel* s, int value) override;

    /// Use `create`.
    SnapshotModelManager(SnapshotModel* model, SnapshotManager* manager);

    LinkedListNode mManagerNode;
    LinkedListNode mLinks;

private:
    SnapshotModel* mModel;
    SnapshotManager* mManager;
};

/// The snapshot of one playing event: inactive while the event is stopped or delayed, active while it plays.
class SnapshotInstance : public PropertyOwnerInstance, public SnapshotModelObserver
{
public:
    enum State : int32_t { Active = 1, Inactive = 2 };

    /// `factory` is the event's, which builds its property instances.
    SnapshotInstance(SnapshotModel* model, SnapshotManager* manager, SnapshotModelManager* modelManager,
                     EventInstance* event, InstanceFactory* factory);
    /// Marks its properties dirty when active, then leaves every list.
    ~SnapshotInstance() override;

    ZEVO_RESULT setActive(bool active);
    bool isActive() const { return mState == Active; }
    /// The intensity (percent) set by the instrument that plays the snapshot's event.
    ZEVO_RESULT setInstrumentIntensity(float percent);
    ZEVO_RESULT updateEffectiveIntensity();
    float effectiveIntensity() const { return mEffectiveIntensity; }
    /// The instance's own current value of an automated or modulated entry (by the entry's unique index).
    bool overrideValue(uint32_t uniqueIndex, float* value) const;

    // PropertyOwnerInstance.
    PropertyOwner* model() const override;
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    InstanceFactory* instanceFactory() const override;
    void* modulatorContext() const override;

    ZEVO_RESULT onSetIntensity(SnapshotModel* s, float intensity) override;

    SnapshotModel* snapshotModel() const { return mModel; }
    SnapshotModelManager* modelManager() const { return mModelManager; }
    EventInstance* event() const { return mEvent; }

    /// Its place in the manager's activation list or prioritised list.
    LinkedListNode mListNode;

private:
    struct SnapshotValueOverride
    {
        uint32_t mIndex;
        float mValue;
    };

    SnapshotModel* mModel;
    SnapshotManager* mManager;
    SnapshotModelManager* mModelManager;
    EventInstance* mEvent;
    InstanceFactory* mFactory;
    LinkedList<SnapshotValueOverride> mOverrides;
    float mInstrumentIntensity = 100.0f;
    float mIntensityValue = 100.0f;
    float mEffectiveIntensity = 100.0f;
    int32_t mState = Inactive;
};

class SnapshotManager
{
public:
    SnapshotManager() = default;
    ~SnapshotManager();

    /// The instance of `model` for the playing event `event`, created inactive with its property instances.
    ZEVO_RESULT createInstance(SnapshotModel* model, EventInstance* event, InstanceFactory* factory,
                               SnapshotInstance** out);
    /// Registers a property of a global owner (in the new list, its snapshot value reset to the base).
    void addProperty(PropertyInstance* property);
    /// Takes a registered property out of its list and out of every link; unregistered ones are ignored.
    void removeProperty(PropertyInstance* property);
    /// Moves a property to the dirty list, its snapshot value reset to the base.
    void markDirty(PropertyInstance* property);
    /// Recomputes one property now and files it as clean.
    ZEVO_RESULT evaluateProperty(PropertyInstance* property);
    /// Places newly active instances by priority, blends every dirty and new property and finishes them.
    ZEVO_RESULT update();

    /// An activated instance waits in the activation list for the next update.
    ZEVO_RESULT queueActivation(SnapshotInstance* instance);
    ZEVO_RESULT deactivate(SnapshotInstance* instance);
    ZEVO_RESULT insertByPriority(SnapshotInstance* instance);
    /// Re-sorts the active instances of one model after its priority changed.
    ZEVO_RESULT reprioritize(SnapshotModelManager* modelManager);
    /// Destroys the model manager of a snapshot model being destroyed.
    void destroyModelManager(SnapshotModel* model);
    /// Destroys every model manager and empties every list.
    void release();

    SnapshotModelManager* findModelManager(const SnapshotModel* model) const;
    int newCount() const { return mNewProperties.count(); }
    int dirtyCount() const { return mDirtyProperties.count(); }
    int cleanCount() const { return mCleanProperties.count(); }
    int activeCount() const { return mPrioritizedSnapshots.count(); }
    int modelManagerCount() const { return mModelManagers.count(); }
    /// The active instances in blending order.
    SnapshotInstance* activeAt(int i) const;

    LinkedListNode mNewProperties;
    LinkedListNode mDirtyProperties;
    LinkedListNode mCleanProperties;

private:
    void moveTo(PropertyInstance* property, int list);
    ZEVO_RESULT finish(LinkedListNode& list);
    ZEVO_RESULT linkNewProperty(PropertyInstance* property);

    LinkedListNode mModelManagers;
    IntrusiveList mActivations;
    LinkedListNode mPrioritizedSnapshots;
    DynamicArray<SnapshotBlendAccumulator> mAccumulators;
};

} // namespace Zevo
