// Property instances: the playing value of one model property of a playback instance. The base value,
// automation (controllers reached through an automation distributor) and modulators combine by the
// property's resolution method; global owners take the snapshot value instead. The result reaches the
// engine through the owner's property sink.
#pragma once

#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_intrusivelist.h"
#include "zevo_linkedlist.h"
#include "zevo_observerinterfaces.h"

#include <stdint.h>

namespace Zevo {

class AutomationDistributor;
class InstanceFactory;
class MappingModel;
class ModelProperty;
class ModulatorModel;
class PropertyInstance;
class PropertyOwner;
class SnapshotManager;

/// Linear gain of a level in decibels: 0 at -80 dB and below, levels above +10 dB count as +10 dB.
float decibelsToGain(float decibels);
/// A product of levels as the engine takes it: the engine refuses a gain above 1e6, the largest each level takes
/// on its own, so a product of several is held there.
inline float engineGain(float gain) { return gain > 1e6f ? 1e6f : gain; }
/// Frequency ratio of a pitch in semitones, clamped to +-48 semitones.
float semitonesToRatio(float semitones);

/// How contributions to a property combine.
enum Resolution : int32_t {
    Resolution_Minimum = 0,
    Resolution_Maximum = 1,
    Resolution_Relative = 2,
    Resolution_Average = 3,
    Resolution_Multiply = 4,
    Resolution_Override = 5
};

/// Where a property's value goes: the owner's conversion into engine settings.
class PropertySink
{
public:
    virtual ~PropertySink() = default;
    virtual PropertyOwner* model() const = 0;
    virtual ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) = 0;
    /// The owner model's default for the property (0 after an assertion when it has none).
    virtual float getBaseValue(const ModelProperty* property);
};

/// An automation input of a distributor (a controller instance).
class AutomationSource
{
public:
    AutomationSource() { mSourceNode.setData(this); }
    virtual ~AutomationSource() = default;
    virtual bool isActive() const = 0;
    /// The value in the property's input domain; `intensity` (starting at 0) becomes 1 at full intensity.
    virtual float getValue(float* intensity) = 0;
    /// Destroys the source and frees it.
    virtual void destroy() = 0;
    LinkedListNode mSourceNode;
};

/// A modulator instance attached to a property instance.
class ModulatorTarget
{
public:
    ModulatorTarget() { mTargetNode.setData(this); }
    virtual ~ModulatorTarget() = default;
    virtual ModulatorModel* model() const = 0;
    virtual float value() const = 0;
    virtual void attach(PropertyInstance* property) = 0;
    /// Destroys the modulator instance and frees it.
    virtual void detach() = 0;
    LinkedListNode mTargetNode;
};

/// Something a distributor tells of changes: a property instance or a child distributor.
class DistributorDependent
{
public:
    DistributorDependent() { mDependentNode.setData(this); }
    virtual ~DistributorDependent() { mDependentNode.removeNode(); }
    virtual ZEVO_RESULT dependencyChanged(AutomationDistributor* distributor, bool force) = 0;
    LinkedListNode mDependentNode;
};

/// The automation of one property of one owner model, per instance factory; child distributors of nested
/// events see their parent's sources as well.
class AutomationDistributor : public DistributorDependent, public PropertyOwnerObserver
{
public:
    AutomationDistributor(PropertyOwner* owner, ModelProperty* property, int instanceIndex);
    /// Destroys the sources still attached, drops the dependents without telling them and leaves its lists.
    ~AutomationDistributor() override;

    void addSource(AutomationSource* source);
    ZEVO_RESULT removeSource(AutomationSource* source);
    /// Tells every dependent, in list order, stopping at the first failure.
    ZEVO_RESULT notify(bool force);
    ZEVO_RESULT parentChanged(AutomationDistributor* distributor, bool force);
    ZEVO_RESULT dependencyChanged(AutomationDistributor* distributor, bool force) override
    {
        return parentChanged(distributor, force);
    }
    void setParent(AutomationDistributor* parent);
    ZEVO_RESULT addDependent(DistributorDependent* dependent);
    /// True when a source of this distributor or of a parent is active.
    bool isActive() const;
    /// The owner model goes: the distributor destroys itself.
    ZEVO_RESULT onDestroy(PropertyOwner* owner) override;

    PropertyOwner* owner() const { return mOwnerModel; }
    ModelProperty* property() const { return mProperty; }
    AutomationDistributor* parent() const { return mParent; }
    int dependentCount() const { return mDependents.count(); }

    /// Link in the creating factory's list.
    LinkedListNode mFactoryNode;
    IntrusiveList mDependents;
    LinkedListNode mSources;
    PropertyOwner* mOwnerModel;
    ModelProperty* mProperty;
    AutomationDistributor* mParent = nullptr;
    int mInstanceIndex;
};

/// Combines contributions to one property value; lives on the stack for one computation.
class PropertyResolver
{
public:
    PropertyResolver(int32_t method, uint32_t type, float base, MappingModel* mapping);
    ZEVO_RESULT addAutomation(AutomationSource* source);
    /// Every source of `distributor` that is active, then those of its parents.
    ZEVO_RESULT addDistributor(const AutomationDistributor* distributor);
    ZEVO_RESULT addModulators(const LinkedListNode& targets);
    float result() const;

private:
    ZEVO_RESULT combine(float* running, float v) const;
    float resolve(float running, int count) const;

    int32_t mMethod;
    uint32_t mType;
    float mBase;
    float mRunning;
    float mPartial[2] = { 0.0f, 0.0f };
    float mAutomationIntensity[2] = { 0.0f, 0.0f };
    float mModulationOffset = 0.0f;
    float mModulationFactor = 1.0f;
    int32_t mFullCount = 0;
    MappingModel* mMapping;
};

/// Blends `a` at `intensity` percent into `*running` by `method` (snapshot blending).
ZEVO_RESULT blendPropertyValue(float* running, float a, float intensity, int32_t method, uint32_t type,
                               MappingModel* mapping, bool override, float* totalWeight, float* maximumIntensity);

/// While one is open on the thread, a property instance whose automation changes is only marked, and each
/// marked one is evaluated once when the outermost batch closes: an update that sets every parameter of an
/// instance resolves each automated property once, not once for every parameter that drives it. Batches
/// opened inside an open one join it. Marks made while closing (a property driving a parameter that drives
/// others) are evaluated in the same close.
class PropertyUpdateBatch
{
public:
    PropertyUpdateBatch();
    /// Closes the batch if `close` has not.
    ~PropertyUpdateBatch();
    PropertyUpdateBatch(const PropertyUpdateBatch&) = delete;
    PropertyUpdateBatch& operator=(const PropertyUpdateBatch&) = delete;
    /// Evaluates every marked property (all of them, whatever fails); the first failure is returned.
    ZEVO_RESULT close();
    /// The outermost batch open on this thread, or null.
    static PropertyUpdateBatch* current();
    void mark(PropertyInstance* property, bool force);

private:
    bool mOutermost;
    bool mClosed = false;
    LinkedListNode mMarked;
};

class PropertyInstance : public DistributorDependent
{
public:
    PropertyInstance(ModelProperty* property, PropertySink* sink);
    /// Detaches (destroying) its modulators and leaves its lists.
    ~PropertyInstance() override;

    ZEVO_RESULT update(bool force);
    float value() const { return mValue; }
    ZEVO_RESULT setMapping(MappingModel* mapping);
    ZEVO_RESULT setDistributor(AutomationDistributor* distributor);
    ZEVO_RESULT addModulator(ModulatorTarget* target);
    ZEVO_RESULT removeModulator(const ZEVO_GUID& modulatorId);
    ZEVO_RESULT distributorChanged(AutomationDistributor* distributor, bool force);
    ZEVO_RESULT dependencyChanged(AutomationDistributor* distributor, bool force) override
    {
        return distributorChanged(distributor, force);
    }

    // Snapshot operations.
    void resetSnapshotValue();
    ZEVO_RESULT blendSnapshotValue(float value, float intensity, bool relative);
    ZEVO_RESULT markSnapshotClean();
    bool isSnapshotDirty() const { return mSnapshotDirty; }
    bool isAddedForSnapshots() const { return mAddedForSnapshots; }
    float snapshotValue() const { return mSnapshotValue; }

    ModelProperty* property() const { return mProperty; }
    uint32_t index() const;
    PropertySink* sink() const { return mSink; }
    MappingModel* mapping() const { return mMapping; }
    AutomationDistributor* distributor() const { return mDistributor; }
    int modulatorCount() const { return mModulators.count(); }

    LinkedListNode mOwnerNode;
    LinkedListNode mSnapshotNode;
    /// Link in the open batch's marked properties, and whether one of the changes asked for a forced apply.
    LinkedListNode mBatchNode;
    bool mBatchForce = false;
    /// Which snapshot manager list holds the instance: 0 none, 1 new, 2 dirty, 3 clean.
    int mSnapshotList = 0;
    bool mAddedForSnapshots = false;

private:
    ModelProperty* mProperty;
    PropertySink* mSink;
    MappingModel* mMapping = nullptr;
    LinkedListNode mModulators;
    AutomationDistributor* mDistributor = nullptr;
    float mValue = 0.0f;
    float mSnapshotValue;
    bool mApplied = false;
    bool mSnapshotDirty = false;
};

/// The base of every playback instance whose model has properties: one property instance per property
/// record, kept in step with the model's records through the property-owner notifications.
class PropertyOwnerInstance : public PropertyOwnerObserver, public PropertySink
{
public:
    PropertyOwnerInstance() = default;
    /// Takes the property instances out of the snapshot manager and destroys them.
    ~PropertyOwnerInstance() override;

    virtual InstanceFactory* instanceFactory() const = 0;
    /// The object that owns this owner's modulator instances; null when it cannot have modulators.
    virtual void* modulatorContext() const { return nullptr; }

    /// Recomputes the property of `index`; without an instance the model default goes to the sink.
    ZEVO_RESULT refreshProperty(uint32_t index);
    ZEVO_RESULT propertyChanged(PropertyInstance* instance);
    ZEVO_RESULT createProperty(ModelProperty* property);
    ZEVO_RESULT addProperty(PropertyInstance* instance);
    PropertyInstance* findProperty(uint32_t index) const;
    ZEVO_RESULT setSnapshotManager(SnapshotManager* manager);
    /// Takes the property instances out of the snapshot manager for good, for an owner whose model goes while
    /// the owner plays on (a bus sounding its tail): no snapshot may blend into, or reset, what has no model.
    void leaveSnapshots();
    SnapshotManager* snapshotManager() const { return mSnapshotManager; }
    int propertyInstanceCount() const { return mProperties.count(); }

    // Property-owner notifications of the model.
    ZEVO_RESULT onAssignMapping(PropertyOwner* owner, int index, const ZEVO_GUID& mapping) override;
    ZEVO_RESULT onAddModulator(PropertyOwner* owner, int index, const ZEVO_GUID& modulator) override;
    ZEVO_RESULT onRemoveModulator(PropertyOwner* owner, int index, const ZEVO_GUID& modulator) override;
    ZEVO_RESULT onAddController(PropertyOwner* owner, int index, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onRemoveController(PropertyOwner* owner, int index, const ZEVO_GUID& controller) override;
    ZEVO_RESULT onSetAutomationMethod(PropertyOwner* owner, int index, int method) override;
    ZEVO_RESULT onSetType(PropertyOwner* owner, int index, int type) override;
    ZEVO_RESULT onAddProperty(PropertyOwner* owner, ModelProperty* property) override;
    ZEVO_RESULT onRemoveProperty(PropertyOwner* owner, ModelProperty* property) override;
    ZEVO_RESULT onAddGenericProperty(PropertyOwner* owner, ModelProperty* property) override;
    ZEVO_RESULT onRemoveGenericProperty(PropertyOwner* owner, ModelProperty* property) override;

protected:
    /// Destroys every property instance (owners call it before their model observer link goes).
    void destroyProperties();

private:
    PropertyInstance* checkedProperty(int index);
    /// The property of `index` when `owner` is this instance's model (asserted).
    PropertyInstance* ownedProperty(PropertyOwner* owner, int index);
    ZEVO_RESULT removePropertyFor(ModelProperty* property);

    SnapshotManager* mSnapshotManager = nullptr;
    LinkedListNode mProperties;
};

} // namespace Zevo
