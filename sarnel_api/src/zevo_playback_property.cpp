/*
 * Turns a property's model default, automation and modulators into one playing value and passes it
 * to the owner's sink. A controller change enters through an AutomationDistributor, spreads to its
 * dependents and ends in PropertyInstance::update, which runs a PropertyResolver on the stack; an
 * open PropertyUpdateBatch on the thread delays that step until it closes. Global owners skip the
 * resolver and play the snapshot value. PropertyOwnerInstance owns the instances and follows the
 * model's notifications. With a mapping, normal properties combine in its input domain and are
 * mapped at the end, while volume properties combine in decibels.
 */
#include "zevo_playback_property.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_snapshot.h"
#include "zevo_property.h"

#include <float.h>
#include <math.h>

namespace Zevo {

namespace {

/// Minus infinity decibels.
const float kLowest = -FLT_MAX;
// A level at or below this counts as silence: both gain conversions give 0 for it, and in a
// relative volume sum it silences the whole result.
const float kSilenceDecibels = -80.0f;

// The neutral element of each method, so that the first contribution comes out unchanged: any
// value is below FLT_MAX for a minimum, and 1 * v is v for a product.
float startValue(int32_t method)
{
    switch (method) {
    case Resolution_Minimum:
        return FLT_MAX;
    case Resolution_Maximum:
        return -FLT_MAX;
    case Resolution_Multiply:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// Unlike decibelsToGain this has no upper clamp, so snapshot blending can carry levels above +10
// dB through the gain domain and back.
float toGain(float decibels) { return decibels > kSilenceDecibels ? powf(10.0f, decibels * 0.05f) : 0.0f; }

// Gain 0 has no logarithm, so it becomes -80 dB, which toGain turns into 0 again. A tiny positive
// gain can still give a level below -80.
float toDecibels(float gain) { return gain > 0.0f ? 20.0f * log10f(gain) : kSilenceDecibels; }

/// The record's invariants, checked on every read (logged, not enforced).
const ModelProperty* checked(const ModelProperty* p)
{
    ZEVO_ASSERT(p->mSnapshotRefCount >= 0);
    ZEVO_ASSERT(p->mMethod < Resolution_Max);
    ZEVO_ASSERT(p->mType < PropertyType_Max);
    return p;
}

} // namespace

float decibelsToGain(float decibels)
{
    if (decibels <= kSilenceDecibels)
        return 0.0f;
    // The factor 0.05 is 1/20, for amplitude: -20 dB gives 0.1, and +20 dB is first held at +10
    // and gives about 3.16.
    return powf(10.0f, (decibels > 10.0f ? 10.0f : decibels) * 0.05f);
}

float semitonesToRatio(float semitones)
{
    const float s = semitones < -48.0f ? -48.0f : (semitones > 48.0f ? 48.0f : semitones);
    // Twelve semitones double the frequency: 12 gives 2, -12 gives 0.5, and 60 is clamped to 48
    // and gives 16.
    return powf(2.0f, s * (1.0f / 12.0f));
}

float PropertySink::getBaseValue(const ModelProperty* property)
{
    float defaultValue = 0.0f;
    if (model()->getDefaultValue(property->index(), &defaultValue) != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("model()->getDefaultValue(property->index(), &defaultValue) == ZEVO_OK");
        return 0.0f;
    }
    return defaultValue;
}

// ---- Distributors ----

AutomationDistributor::AutomationDistributor(PropertyOwner* owner, ModelProperty* property, int instanceIndex)
    : mOwnerModel(owner), mProperty(property), mInstanceIndex(instanceIndex)
{
    mFactoryNode.setData(this);
    // The registration is what brings onDestroy here when the owner model goes, and with it the
    // end of this object.
    if (mOwnerModel->mPropertyOwnerObservers.registerObserver(this) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mOwnerModel->registerObserver(this) == ZEVO_OK");
}

AutomationDistributor::~AutomationDistributor()
{
    // The list is read from its head each time, because destroy frees the source together with the
    // node embedded in it; the node must be unlinked before that call.
    while (!mSources.isEmpty()) {
        AutomationSource* source = static_cast<AutomationSource*>(mSources.getNext()->getData());
        source->mSourceNode.removeNode();
        source->destroy();
    }
    while (!mDependents.isEmpty())
        mDependents.getNext()->removeNode();
    // A failed registration in the constructor is asserted but does not stop construction, so the
    // link is tested before it is undone.
    if (mOwnerModel->mPropertyOwnerObservers.contains(this))
        mOwnerModel->mPropertyOwnerObservers.unregisterObserver(this);
    mFactoryNode.removeNode();
}

void AutomationDistributor::addSource(AutomationSource* source) { mSources.addTail(&source->mSourceNode); }

// Unlinks the source before notifying, so that dependents recompute without it. The source is not
// destroyed here; it stays with the caller.
ZEVO_RESULT AutomationDistributor::removeSource(AutomationSource* source)
{
    source->mSourceNode.removeNode();
    return ZEVO_TRACE(notify(false));
}

ZEVO_RESULT AutomationDistributor::notify(bool force)
{
    for (LinkedListNode* node = mDependents.getNext(); node != &mDependents;) {
        // The next node is fetched before the call, because the dependent may unlink its own node
        // while it reacts.
        LinkedListNode* next = node->getNext();
        ZEVO_CHECK_RESULT(static_cast<DistributorDependent*>(node->getData())->dependencyChanged(this, force));
        node = next;
    }
    return ZEVO_OK;
}

// Passes a change in a parent down to this distributor's own dependents, so a change at the top
// reaches property instances through any depth of nesting.
ZEVO_RESULT AutomationDistributor::parentChanged(AutomationDistributor* distributor, bool force)
{
    if (distributor != mParent) {
        ZEVO_ASSERT_FAILED("distributor == mParent");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_TRACE(notify(force));
}

// Joins the parent's dependents so that its changes arrive through parentChanged. The parent must
// not be null, and nothing is notified here.
void AutomationDistributor::setParent(AutomationDistributor* parent)
{
    if (mParent == parent && mDependentNode.isLinked())
        return;
    mParent = parent;
    parent->mDependents.addTail(&mDependentNode);
}

ZEVO_RESULT AutomationDistributor::addDependent(DistributorDependent* dependent)
{
    return mDependents.insert(&dependent->mDependentNode);
}

bool AutomationDistributor::isActive() const
{
    for (LinkedListNode* node = mSources.getNext(); node != &mSources; node = node->getNext())
        if (static_cast<AutomationSource*>(node->getData())->isActive())
            return true;
    // Climbs the same parent chain that PropertyResolver::addDistributor collects from, so both
    // agree on whether any automation takes part.
    return mParent ? mParent->isActive() : false;
}

ZEVO_RESULT AutomationDistributor::onDestroy(PropertyOwner*)
{
    // Frees this object, and its destructor leaves the observer list and the factory list; no
    // member may be touched after this line.
    poolDelete(this, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

// ---- Resolver ----

PropertyResolver::PropertyResolver(int32_t method, uint32_t type, float base, MappingModel* mapping)
    : mMethod(method), mType(type), mBase(base), mRunning(startValue(method)), mMapping(mapping)
{
    // An unknown method does not stop construction; combine then fails with ZEVO_ERR_INTERNAL at
    // the first contribution.
    if (method < 0 || method > Resolution_Override)
        ZEVO_ASSERT_FAILED("false");
    // Type 2 is allowed by the model but has no rule of its own: it resolves as a plain value.
    if (type != PropertyType_Normal && type != PropertyType_Volume) {
        ZEVO_ASSERT_FAILED("mType == PropertyType_Normal || mType == PropertyType_Volume");
        mType = PropertyType_Normal;
    }
}

// Folds one contribution into a running value. The method's neutral start value must already be
// there, and resolve has to finish the result, since averages and relative sums are kept in an
// intermediate form.
ZEVO_RESULT PropertyResolver::combine(float* running, float v) const
{
    float& r = *running;
    switch (mMethod) {
    case Resolution_Minimum:
        r = v < r ? v : r;
        return ZEVO_OK;
    case Resolution_Maximum:
        r = v > r ? v : r;
        return ZEVO_OK;
    case Resolution_Relative:
        if (mType == PropertyType_Volume) {
            // Silence is absorbing: once one contribution is at or below -80 dB the sum stays at
            // kLowest, so a later +10 dB cannot make it audible again.
            if (r == kLowest || v <= kSilenceDecibels)
                r = kLowest;
            else
                r += v;
        } else {
            // With a mapping, contributions are added as distances from the input that maps to 0,
            // and resolve adds that input back once. If unmap(0) is 50, inputs 60 and 70 add 10
            // and 20, and the result is 80 rather than 130.
            r += v - (mMapping ? mMapping->unmap(0.0f) : 0.0f);
        }
        return ZEVO_OK;
    case Resolution_Average:
        // Only the sum is kept; resolve divides it by the number of contributions.
        r += v;
        return ZEVO_OK;
    case Resolution_Multiply:
        r *= v;
        return ZEVO_OK;
    case Resolution_Override:
        r = v;
        return ZEVO_OK;
    default:
        ZEVO_ASSERT_FAILED("false");
        return ZEVO_ERR_INTERNAL;
    }
}

// Finishes a running value made of count contributions. With none, the base value is used, so
// automation replaces the base instead of adding to it; a mapped normal base is unmapped first
// because result maps everything at the end.
float PropertyResolver::resolve(float running, int count) const
{
    if (count <= 0)
        return mType == PropertyType_Normal && mMapping ? mMapping->unmap(mBase) : mBase;
    switch (mMethod) {
    case Resolution_Relative:
        // Levels that add up to less than silence are raised to it: -50 and -40 dB give -90,
        // returned as -80.
        if (mType == PropertyType_Volume)
            return running > kSilenceDecibels ? running : kSilenceDecibels;
        return running + (mMapping ? mMapping->unmap(0.0f) : 0.0f);
    case Resolution_Average:
        return running / (float)count;
    case Resolution_Minimum:
    case Resolution_Maximum:
    case Resolution_Multiply:
    case Resolution_Override:
        return running;
    default:
        ZEVO_ASSERT_FAILED("false");
        return 0.0f;
    }
}

// Adds one source. Full-intensity sources go into the common running value; a source at another
// intensity gets a slot of its own that result blends in later. There are two such slots, and a
// third partial source is an error.
ZEVO_RESULT PropertyResolver::addAutomation(AutomationSource* source)
{
    mFullCount++;
    float intensity = 0.0f;
    float v = source->getValue(&intensity);
    // Volumes are combined in decibels, so the mapping is applied to each contribution here;
    // normal values stay in the input domain and are mapped once in result.
    if (mType == PropertyType_Volume && mMapping)
        v = mMapping->map(v);
    if (intensity == 1.0f) {
        ZEVO_CHECK_RESULT(combine(&mRunning, v));
        // Slots already taken must also receive each later full contribution, so that a slot holds
        // all full sources plus its own, whatever order the sources arrive in.
        for (int i = 0; i < 2; i++)
            if (mAutomationIntensity[i] != 0.0f)
                ZEVO_CHECK_RESULT(combine(&mPartial[i], v));
        return ZEVO_OK;
    }
    const int slot = mAutomationIntensity[0] == 0.0f ? 0 : 1;
    if (mAutomationIntensity[slot] != 0.0f) {
        ZEVO_ASSERT_FAILED("mAutomationIntensity[index] == 0.0f");
        return ZEVO_ERR_INTERNAL;
    }
    mAutomationIntensity[slot] = intensity;
    // The slot starts from the full sources seen so far and then takes its own value.
    mPartial[slot] = mRunning;
    ZEVO_CHECK_RESULT(combine(&mPartial[slot], v));
    // Takes back the count made on entry: mFullCount covers full-intensity sources, and result
    // adds one for the slot's own source.
    mFullCount--;
    return ZEVO_OK;
}

ZEVO_RESULT PropertyResolver::addDistributor(const AutomationDistributor* distributor)
{
    // Sources nearest to the property come first and the outermost parent's last, which matters
    // for the override method: among full-intensity sources the last one added wins.
    for (; distributor; distributor = distributor->parent()) {
        const LinkedListNode& sources = distributor->mSources;
        for (LinkedListNode* node = sources.getNext(); node != &sources; node = node->getNext()) {
            AutomationSource* source = static_cast<AutomationSource*>(node->getData());
            if (source->isActive())
                ZEVO_CHECK_RESULT(addAutomation(source));
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT PropertyResolver::addModulators(const LinkedListNode& targets)
{
    for (LinkedListNode* node = targets.getNext(); node != &targets; node = node->getNext()) {
        ModulatorTarget* target = static_cast<ModulatorTarget*>(node->getData());
        float v = target->value();
        if (mType == PropertyType_Normal) {
            // For a normal property the modulator value is a percentage of the mapping's input
            // range: 25 over a range of 10 shifts the input by 2.5. Without a mapping the range
            // counts as 100 and the value is used as it is.
            v = v * (mMapping ? mMapping->inputRange() : 100.0f) * 0.01f;
            // An ADSR on a multiplying property scales the result; other modulators of normal
            // properties shift it.
            if (target->model()->mode() == ModulationMode::ADSR && mMethod == Resolution_Multiply)
                mModulationFactor *= v;
            else
                mModulationOffset += v;
        } else if (mType == PropertyType_Volume) {
            if (mMapping)
                v = mMapping->map(v);
            // The same absorbing silence as in combine: one silent modulator mutes the property
            // whatever the others add.
            if (mModulationOffset == kLowest || v <= kSilenceDecibels)
                mModulationOffset = kLowest;
            else
                mModulationOffset += v;
        }
    }
    return ZEVO_OK;
}

// Blends the automation first and applies modulation afterwards, so modulators act at full
// strength even while automation is fading in.
float PropertyResolver::result() const
{
    float r = resolve(mRunning, mFullCount);
    for (int i = 0; i < 2; i++) {
        if (mAutomationIntensity[i] == 0.0f)
            continue;
        const float p = resolve(mPartial[i], mFullCount + 1);
        // Moves from the full result towards the result that includes this slot's source. With a
        // base of 10, no full source and one override source of 20 at intensity 0.25, this gives
        // 10 + (20 - 10) * 0.25 = 12.5. The second slot starts from the value the first one left.
        r = r + (p - r) * mAutomationIntensity[i];
    }
    if (mType == PropertyType_Volume) {
        // A level that is already silent is left alone, so positive modulation cannot raise it.
        // Otherwise the decibels add, -10 and -6 giving -16, or a silent modulation offset yields
        // kLowest.
        if (r > kSilenceDecibels)
            r = (r != kLowest && mModulationOffset > kSilenceDecibels) ? mModulationOffset + r : kLowest;
    } else {
        // The offset goes in before the factor: an input of 50 with offset 10 and factor 0.5 gives
        // 30.
        r = (r + mModulationOffset) * mModulationFactor;
    }
    if (mType == PropertyType_Normal && mMapping)
        r = mMapping->map(r);
    return r;
}

// Both values are in the mapping's input domain, or in plain units without one. On an error return
// nothing has been written to the outputs.
ZEVO_RESULT blendPropertyValue(float* running, float a, float intensity, int32_t method, uint32_t type,
                               MappingModel* mapping, bool override, float* totalWeight, float* maximumIntensity)
{
    if (!running) {
        ZEVO_ASSERT_FAILED("runningValue");
        return ZEVO_ERR_INTERNAL;
    }
    const float w = intensity * 0.01f;
    float c = *running;
    const bool volume = type == PropertyType_Volume;
    if (volume) {
        // Volumes are blended as gains, not decibels: overriding 0 dB with silence at 50 percent
        // gives gain 0.5, about -6 dB, where a blend in decibels would give -40.
        c = toGain(mapping ? mapping->map(c) : c);
        a = toGain(mapping ? mapping->map(a) : a);
    }
    float result = 0.0f;
    float newWeight = 0.0f;
    if (override) {
        // The value is replaced whatever the intensity; the intensity lives on only as the weight
        // that a following average starts from.
        result = a;
        newWeight = w;
    } else {
        switch (method) {
        case Resolution_Minimum:
            // A value above the current one has no effect. Otherwise the blend moves part of the
            // way: 10 towards 2 at 50 percent gives 6.
            result = a <= c ? c + (a - c) * w : c;
            break;
        case Resolution_Maximum:
            result = a >= c ? c + (a - c) * w : c;
            break;
        case Resolution_Relative:
            result = c + w * a;
            break;
        case Resolution_Average: {
            if (!totalWeight) {
                ZEVO_ASSERT_FAILED("snapshotGroupTotalWeight");
                return ZEVO_ERR_INTERNAL;
            }
            const float g = *totalWeight;
            const float h = g + w;
            // The running value counts with the weight gathered so far: 10 at weight 0.5 averaged
            // with 20 at weight 0.5 gives 15, and the new weight is 1. A total of 0 is caught
            // before the division.
            result = h == 0.0f ? 0.0f : (g * c + w * a) / h;
            newWeight = h;
            break;
        }
        case Resolution_Multiply:
            result = c + (c * a - c) * w;
            break;
        case Resolution_Override:
            result = c + (a - c) * w;
            break;
        default:
            ZEVO_ASSERT_FAILED("0");
            return ZEVO_ERR_INTERNAL;
        }
    }
    if (volume) {
        result = toDecibels(result);
        if (mapping)
            result = mapping->unmap(result);
    }
    *running = result;
    if (maximumIntensity && intensity > *maximumIntensity)
        *maximumIntensity = intensity;
    // Averaging and overriding store a weight; the other methods leave newWeight at 0 and so
    // restart the count.
    if (totalWeight)
        *totalWeight = newWeight;
    return ZEVO_OK;
}

// ---- Property instances ----

PropertyInstance::PropertyInstance(ModelProperty* property, PropertySink* sink) : mProperty(property), mSink(sink)
{
    mOwnerNode.setData(this);
    mSnapshotNode.setData(this);
    mBatchNode.setData(this);
    // Gives a global owner a value to play before any snapshot has been evaluated. No mapping is
    // assigned yet, so the default is stored as it is.
    mSnapshotValue = sink->getBaseValue(property);
}

PropertyInstance::~PropertyInstance()
{
    while (!mModulators.isEmpty()) {
        ModulatorTarget* target = static_cast<ModulatorTarget*>(mModulators.getNext()->getData());
        // Detaching frees the target and the node inside it, so the node leaves the list first.
        target->mTargetNode.removeNode();
        target->detach();
    }
    mOwnerNode.removeNode();
    mSnapshotNode.removeNode();
    // An instance destroyed while it is marked drops out of the open batch here, so that close
    // does not reach freed memory.
    mBatchNode.removeNode();
}

uint32_t PropertyInstance::index() const { return mProperty->index(); }

// Recomputes the value from its current inputs and sends it to the sink. Method and type are read
// from the model record on each call, so a change there takes effect at the next update.
ZEVO_RESULT PropertyInstance::update(bool force)
{
    checked(mProperty);
    const float old = mValue;
    PropertyOwner* owner = mSink->model();
    bool dynamic = true;
    float value = 0.0f;
    if (owner->isGlobal()) {
        // Global owners ignore their distributor and modulators here; the snapshot value is held
        // in the mapping's input domain and is mapped on the way out.
        value = mMapping ? mMapping->map(mSnapshotValue) : mSnapshotValue;
    } else {
        PropertyResolver resolver(mProperty->mMethod, mProperty->mType, mSink->getBaseValue(mProperty), mMapping);
        if (mDistributor)
            ZEVO_CHECK_RESULT(resolver.addDistributor(mDistributor));
        ZEVO_CHECK_RESULT(resolver.addModulators(mModulators));
        value = resolver.result();
        dynamic = !mModulators.isEmpty() || (mDistributor && mDistributor->isActive());
    }
    // An unchanged value is held back for global owners and while automation or modulators drive
    // the property. With neither at work, the value goes to the sink even when it is equal.
    if (mApplied && value == old && !force && dynamic)
        return ZEVO_OK;
    // Stored before the sink is called, so value() already gives the new value while the sink
    // reacts.
    mValue = value;
    mApplied = true;
    return ZEVO_TRACE(mSink->applyPropertyValue(mProperty->index(), value, force));
}

// A mapping can be assigned once and not replaced. The caller has to trigger the recomputation.
ZEVO_RESULT PropertyInstance::setMapping(MappingModel* mapping)
{
    if (mMapping) {
        ZEVO_ASSERT_FAILED("mMapping.get() == nullptr");
        return ZEVO_ERR_INTERNAL;
    }
    mMapping = mapping;
    return ZEVO_OK;
}

ZEVO_RESULT PropertyInstance::setDistributor(AutomationDistributor* distributor)
{
    if (distributor == mDistributor)
        return ZEVO_OK;
    // The instance has one dependent link, so it must leave the old distributor before it can join
    // another; passing null just leaves. No value is recomputed here.
    mDependentNode.removeNode();
    mDistributor = distributor;
    if (distributor)
        ZEVO_CHECK_RESULT(distributor->addDependent(this));
    return ZEVO_OK;
}

ZEVO_RESULT PropertyInstance::addModulator(ModulatorTarget* target)
{
    // Linked before update runs, so the new modulator already counts in that computation.
    mModulators.addTail(&target->mTargetNode);
    target->attach(this);
    return ZEVO_TRACE(update(false));
}

ZEVO_RESULT PropertyInstance::removeModulator(const ZEVO_GUID& modulatorId)
{
    for (LinkedListNode* node = mModulators.getNext(); node != &mModulators; node = node->getNext()) {
        ModulatorTarget* target = static_cast<ModulatorTarget*>(node->getData());
        if (target->model()->id() != modulatorId)
            continue;
        node->removeNode();
        target->detach();
        // The loop must end here: the node went with the detached target, so stepping on from it
        // would read freed memory.
        return ZEVO_TRACE(update(false));
    }
    return ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT PropertyInstance::distributorChanged(AutomationDistributor* distributor, bool force)
{
    if (distributor != mDistributor) {
        ZEVO_ASSERT_FAILED("distributor == mDistributor");
        return ZEVO_ERR_INTERNAL;
    }
    // Any batch on this thread takes the change over, and the sink sees the new value when the
    // outermost one closes.
    if (PropertyUpdateBatch* batch = PropertyUpdateBatch::current()) {
        batch->mark(this, force);
        return ZEVO_OK;
    }
    return ZEVO_TRACE(update(force));
}

namespace {
// One per thread, so a batch does not delay changes made on other threads.
thread_local PropertyUpdateBatch* tOpenBatch = nullptr;
}

PropertyUpdateBatch::PropertyUpdateBatch() : mOutermost(tOpenBatch == nullptr)
{
    if (mOutermost)
        tOpenBatch = this;
}

PropertyUpdateBatch::~PropertyUpdateBatch()
{
    if (!mClosed) {
        // A destructor cannot return the failure, so it is traced instead. Callers that need the
        // result must call close themselves.
        const ZEVO_RESULT result = close();
        if (result != ZEVO_OK)
            traceResult(result, ZEVO_SRC, __LINE__);
    }
}

PropertyUpdateBatch* PropertyUpdateBatch::current() { return tOpenBatch; }

void PropertyUpdateBatch::mark(PropertyInstance* property, bool force)
{
    // A property marked several times keeps its one place in the list and is evaluated once.
    if (!property->mBatchNode.isLinked())
        mMarked.addTail(&property->mBatchNode);
    // A forced mark is kept until the evaluation: marks of false, true and false lead to a single
    // update(true).
    property->mBatchForce = property->mBatchForce || force;
}

ZEVO_RESULT PropertyUpdateBatch::close()
{
    // Set first, so the destructor does not close a second time. An inner batch has nothing to
    // evaluate, because its marks went to the outermost one.
    mClosed = true;
    if (!mOutermost)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    // Still open while it evaluates, so that what an evaluation changes joins the same close.
    while (!mMarked.isEmpty()) {
        LinkedListNode* node = mMarked.getNext();
        // The link and the force flag are cleared before update, so that a property marked again
        // by its own evaluation goes back to the end of the list.
        node->removeNode();
        PropertyInstance* property = static_cast<PropertyInstance*>(node->getData());
        const bool force = property->mBatchForce;
        property->mBatchForce = false;
        const ZEVO_RESULT updated = property->update(force);
        if (result == ZEVO_OK && updated != ZEVO_OK)
            result = updated;
    }
    tOpenBatch = nullptr;
    return ZEVO_TRACE(result);
}

void PropertyInstance::resetSnapshotValue()
{
    mSnapshotDirty = true;
    const float base = mSink->getBaseValue(mProperty);
    // Stored unmapped, because update maps the snapshot value again and then arrives back at the
    // base.
    mSnapshotValue = mMapping ? mMapping->unmap(base) : base;
}

ZEVO_RESULT PropertyInstance::blendSnapshotValue(float value, float intensity, bool relative)
{
    // Multiplying gains is adding decibels: a relative -6 dB at 100 percent on a level of -6 dB
    // gives -12. For types other than volume the relative flag has no effect and the value blends
    // towards the target.
    const int32_t method =
        relative && mProperty->mType == PropertyType_Volume ? Resolution_Multiply : Resolution_Override;
    return ZEVO_TRACE(blendPropertyValue(&mSnapshotValue, value, intensity, method, mProperty->mType, mMapping, false,
                                         nullptr, nullptr));
}

ZEVO_RESULT PropertyInstance::markSnapshotClean()
{
    mSnapshotDirty = false;
    return ZEVO_TRACE(update(false));
}

// ---- Owners ----

PropertyOwnerInstance::~PropertyOwnerInstance()
{
    // The observer link goes first, so no model notification can arrive while the instances are
    // being destroyed.
    PropertyOwnerObserver::observerNode()->removeNode();
    destroyProperties();
}

void PropertyOwnerInstance::destroyProperties()
{
    while (!mProperties.isEmpty()) {
        PropertyInstance* instance = static_cast<PropertyInstance*>(mProperties.getNext()->getData());
        instance->mOwnerNode.removeNode();
        // The manager's lists link to nodes inside the instance, so it must let go before the
        // memory is freed.
        if (mSnapshotManager)
            mSnapshotManager->removeProperty(instance);
        poolDelete(instance, ZEVO_SRC, __LINE__);
    }
}

void PropertyOwnerInstance::leaveSnapshots()
{
    if (!mSnapshotManager)
        return;
    for (LinkedListNode* node = mProperties.getNext(); node != &mProperties; node = node->getNext())
        mSnapshotManager->removeProperty(static_cast<PropertyInstance*>(node->getData()));
    // From here propertyChanged updates the instances directly, and destroyProperties no longer
    // calls the manager. The instances themselves stay alive and owned.
    mSnapshotManager = nullptr;
}

PropertyInstance* PropertyOwnerInstance::findProperty(uint32_t index) const
{
    for (LinkedListNode* node = mProperties.getNext(); node != &mProperties; node = node->getNext()) {
        PropertyInstance* instance = static_cast<PropertyInstance*>(node->getData());
        if (instance->index() == index)
            return instance;
    }
    return nullptr;
}

ZEVO_RESULT PropertyOwnerInstance::refreshProperty(uint32_t index)
{
    PropertyInstance* instance = findProperty(index);
    if (instance)
        return ZEVO_TRACE(propertyChanged(instance));
    float value = 0.0f;
    ZEVO_CHECK_RESULT(model()->getDefaultValue(index, &value));
    return ZEVO_TRACE(applyPropertyValue(index, value, false));
}

ZEVO_RESULT PropertyOwnerInstance::propertyChanged(PropertyInstance* instance)
{
    // For a global owner the value depends on the snapshots, so the manager evaluates the
    // property; in other cases the instance recomputes itself.
    if (model()->isGlobal() && mSnapshotManager)
        return ZEVO_TRACE(mSnapshotManager->evaluateProperty(instance));
    return ZEVO_TRACE(instance->update(false));
}

ZEVO_RESULT PropertyOwnerInstance::createProperty(ModelProperty* property)
{
    if (!property) {
        ZEVO_ASSERT_FAILED("prop");
        return ZEVO_ERR_INTERNAL;
    }
    PropertyInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(instanceFactory()->createPropertyInstance(property, this, modulatorContext(), &instance));
    return ZEVO_TRACE(addProperty(instance));
}

// Takes ownership: destroyProperties later frees what is linked here. The first value is computed
// at once.
ZEVO_RESULT PropertyOwnerInstance::addProperty(PropertyInstance* instance)
{
    mProperties.addTail(&instance->mOwnerNode);
    return ZEVO_TRACE(propertyChanged(instance));
}

ZEVO_RESULT PropertyOwnerInstance::setSnapshotManager(SnapshotManager* manager)
{
    if (mSnapshotManager) {
        ZEVO_ASSERT_FAILED("!mSnapshotManager");
        return ZEVO_ERR_INTERNAL;
    }
    mSnapshotManager = manager;
    return ZEVO_OK;
}

PropertyInstance* PropertyOwnerInstance::checkedProperty(int index)
{
    PropertyInstance* property = findProperty((uint32_t)index);
    if (!property)
        ZEVO_ASSERT_FAILED("property != 0");
    return property;
}

ZEVO_RESULT PropertyOwnerInstance::onAssignMapping(PropertyOwner*, int index, const ZEVO_GUID& mappingId)
{
    PropertyInstance* property = checkedProperty(index);
    if (!property)
        return ZEVO_ERR_INTERNAL;
    MappingModel* current = property->mapping();
    if (!guidIsValid(mappingId)) {
        // Assigning no mapping is accepted when there is none; taking away an existing one is an
        // error, in line with setMapping.
        if (!current)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("property->mapping() == 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (current && current->id() == mappingId)
        return ZEVO_OK;
    MappingModel* mapping = instanceFactory()->lookup()->get<MappingModel>(mappingId);
    if (!mapping) {
        ZEVO_ASSERT_FAILED("mapping != 0");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(property->setMapping(mapping));
    return ZEVO_TRACE(propertyChanged(property));
}

PropertyInstance* PropertyOwnerInstance::ownedProperty(PropertyOwner* owner, int index)
{
    if (owner != model()) {
        ZEVO_ASSERT_FAILED("ownerModel == model()");
        return nullptr;
    }
    return checkedProperty(index);
}

ZEVO_RESULT PropertyOwnerInstance::onAddModulator(PropertyOwner* owner, int index, const ZEVO_GUID& modulator)
{
    PropertyInstance* property = ownedProperty(owner, index);
    if (!property)
        return ZEVO_ERR_INTERNAL;
    ModulatorTarget* target = nullptr;
    ZEVO_CHECK_RESULT(
        instanceFactory()->createModulatorInstance(modulator, property->property(), modulatorContext(), &target));
    return ZEVO_TRACE(property->addModulator(target));
}

ZEVO_RESULT PropertyOwnerInstance::onRemoveModulator(PropertyOwner* owner, int index, const ZEVO_GUID& modulator)
{
    PropertyInstance* property = ownedProperty(owner, index);
    if (!property)
        return ZEVO_ERR_INTERNAL;
    return ZEVO_TRACE(property->removeModulator(modulator));
}

ZEVO_RESULT PropertyOwnerInstance::onAddController(PropertyOwner* owner, int index, const ZEVO_GUID&)
{
    PropertyInstance* property = ownedProperty(owner, index);
    if (!property)
        return ZEVO_ERR_INTERNAL;
    AutomationDistributor* distributor = nullptr;
    ZEVO_CHECK_RESULT(instanceFactory()->getOrCreateAutomationDistributor(owner, (uint32_t)index, &distributor));
    return ZEVO_TRACE(property->setDistributor(distributor));
}

ZEVO_RESULT PropertyOwnerInstance::onRemoveController(PropertyOwner* owner, int index, const ZEVO_GUID&)
{
    PropertyInstance* property = ownedProperty(owner, index);
    if (!property)
        return ZEVO_ERR_INTERNAL;
    // Controllers still in the record share the one distributor, so the property stays linked to
    // it until the last of them is gone.
    if (property->property()->controllers().count() > 0)
        return ZEVO_OK;
    return ZEVO_TRACE(property->setDistributor(nullptr));
}

ZEVO_RESULT PropertyOwnerInstance::onSetAutomationMethod(PropertyOwner*, int index, int)
{
    PropertyInstance* property = checkedProperty(index);
    // The method argument is not used: update reads the method from the record, which must hold
    // the new one by the time this runs.
    return property ? ZEVO_TRACE(property->update(false)) : ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT PropertyOwnerInstance::onSetType(PropertyOwner*, int index, int)
{
    PropertyInstance* property = checkedProperty(index);
    return property ? ZEVO_TRACE(property->update(false)) : ZEVO_ERR_INTERNAL;
}

ZEVO_RESULT PropertyOwnerInstance::onAddProperty(PropertyOwner*, ModelProperty* property)
{
    return ZEVO_TRACE(createProperty(property));
}

ZEVO_RESULT PropertyOwnerInstance::onAddGenericProperty(PropertyOwner*, ModelProperty* property)
{
    return ZEVO_TRACE(createProperty(property));
}

ZEVO_RESULT PropertyOwnerInstance::removePropertyFor(ModelProperty* property)
{
    PropertyInstance* instance = findProperty(property->index());
    // A record without an instance has nothing to give back.
    if (!instance)
        return ZEVO_OK;
    // Unlinked before the factory takes the instance back, so findProperty and destroyProperties
    // cannot come across it any more.
    instance->mOwnerNode.removeNode();
    return ZEVO_TRACE(instanceFactory()->releasePropertyInstance(instance));
}

ZEVO_RESULT PropertyOwnerInstance::onRemoveProperty(PropertyOwner*, ModelProperty* property)
{
    return ZEVO_TRACE(removePropertyFor(property));
}

ZEVO_RESULT PropertyOwnerInstance::onRemoveGenericProperty(PropertyOwner*, ModelProperty* property)
{
    return ZEVO_TRACE(removePropertyFor(property));
}

} // namespace Zevo
