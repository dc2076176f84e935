/*
 * Creates and destroys the runtime objects that bring model data to life: property instances,
 * modulators, automation distributors and parameter instances. Factories form a chain through
 * mParent, and a request for a global parameter or a global owner's distributor climbs it to the
 * factory without a parent, so that nested factories share one object. Creating a parameter
 * instance registers it, builds its property instances, which pull in mappings, modulators and
 * distributors, and then hands it to the factory's event, or to the playback system when there is
 * no event. Distributors stay in the factory's list and are reused by owner id and property index.
 * The playback system has to be set before modulators or parameter instances are created.
 */
#include "zevo_playback_factory.h"

#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_event.h"
#include "zevo_playback_modulator.h"
#include "zevo_playback_parameter.h"
#include "zevo_playback_property.h"
#include "zevo_playbacksystem.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

// What the property-owner queries mean here.
bool shouldExposeToParentEvent(const PropertyOwner* owner) { return owner->predicate1(); }
bool participatesInSnapshots(const PropertyOwner* owner) { return owner->predicate3(); }
// For such an owner a missing property is logged and yields a null distributor with ZEVO_OK, so
// callers have to check the pointer as well as the result.
bool toleratesMissingProperty(const PropertyOwner* owner) { return owner->isStub(); }

/// Captures the value a temporary property instance delivers.
class CapturingSink : public PropertySink
{
public:
    CapturingSink(PropertyOwner* owner, uint32_t index) : mOwner(owner), mIndex(index) { }
    PropertyOwner* model() const override { return mOwner; }
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool) override
    {
        // The sink stands in for a single property, so a value for another index is refused
        // instead of overwriting the captured one.
        if (index != mIndex) {
            ZEVO_ASSERT_FAILED("index == mIndex");
            return ZEVO_ERR_INTERNAL;
        }
        mValue = value;
        return ZEVO_OK;
    }
    // The base value is the model's default, not a live value. The return type has no room for an
    // error, so a failure gives 0.0f.
    float getBaseValue(const ModelProperty* property) override
    {
        if (property->index() != mIndex) {
            ZEVO_ASSERT_FAILED("property->index() == mIndex");
            return 0.0f;
        }
        float value = 0.0f;
        if (mOwner->getDefaultValue(mIndex, &value) != ZEVO_OK) {
            ZEVO_ASSERT_FAILED("mModel->getDefaultValue(mIndex, &value) == ZEVO_OK");
            return 0.0f;
        }
        return value;
    }
    // Holds the last value delivered, and stays 0.0f if no update delivers one.
    float mValue = 0.0f;

private:
    PropertyOwner* mOwner;
    uint32_t mIndex;
};

} // namespace

// The lookup may be null here; setPlaybackSystem then takes over the playback system's. A null
// parent makes this the end of the chain, where global objects are kept.
InstanceFactory::InstanceFactory(ObjectLookup* lookup, int instanceIndex, InstanceFactory* parent)
    : mLookup(lookup), mInstanceIndex(instanceIndex), mParent(parent)
{
}

ZEVO_RESULT InstanceFactory::setPlaybackSystem(PlaybackSystem* playback)
{
    // Can be set only once: instances made later are registered with this system and have to be
    // unregistered from the same one.
    if (mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("!mPlaybackSystem");
        return ZEVO_ERR_INTERNAL;
    }
    mPlaybackSystem = playback;
    // A lookup given to the constructor takes precedence.
    if (!mLookup)
        mLookup = playback->mLookup;
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::setEvent(EventInstance* event)
{
    if (mEvent) {
        ZEVO_ASSERT_FAILED("!mEvent");
        return ZEVO_ERR_INTERNAL;
    }
    mEvent = event;
    return ZEVO_OK;
}

// Walks up to the end of the chain and lets each event found replace the one before, so the
// outermost wins. With event B nested in event A under a factory without an event, B's factory
// yields A. The result is null if no factory in the chain has an event.
EventInstance* InstanceFactory::topEvent() const
{
    EventInstance* top = nullptr;
    for (const InstanceFactory* f = this; f; f = f->mParent)
        if (f->mEvent)
            top = f->mEvent;
    return top;
}

void InstanceFactory::destroyDistributors()
{
    // Takes the first entry until none is left. This relies on a distributor's destruction
    // unlinking its mFactoryNode; otherwise the loop would meet the deleted entry again.
    while (!mDistributors.isEmpty())
        poolDelete(static_cast<AutomationDistributor*>(mDistributors.getNext()->getData()), ZEVO_SRC, __LINE__);
}

// Compares owners by id, not by address, and searches this factory's list only, not the parent's.
AutomationDistributor* InstanceFactory::findDistributor(const PropertyOwner* owner, uint32_t index) const
{
    for (LinkedListNode* node = mDistributors.getNext(); node != &mDistributors; node = node->getNext()) {
        AutomationDistributor* d = static_cast<AutomationDistributor*>(node->getData());
        if (d->owner()->id() == owner->id() && d->property()->index() == index)
            return d;
    }
    return nullptr;
}

// Builds the instance in steps that share one result, so the first failure skips the rest and
// deletes the instance in one place. On failure *out stays null.
ZEVO_RESULT InstanceFactory::createPropertyInstance(ModelProperty* property, PropertyOwnerInstance* owner,
                                                    void* modulatorManager, PropertyInstance** out)
{
    *out = nullptr;
    MappingModel* mapping = nullptr;
    if (guidIsValid(property->mapping())) {
        mapping = mLookup->get<MappingModel>(property->mapping());
        // An unknown mapping is only logged: the instance is still built, with a null mapping.
        // calculateAutomationForProperty treats the same case as an error.
        if (!mapping)
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "InstanceFactory::createPropertyInstance",
                     "Object %s property %u references unknown mapping: %s\n", GuidText(owner->model()->id()).c_str(),
                     property->index(), GuidText(property->mapping()).c_str());
    }
    PropertyInstance* instance = poolNew<PropertyInstance>(ZEVO_SRC, __LINE__, property, owner);
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = instance->setMapping(mapping);
    if (result == ZEVO_OK && property->modulators().count() > 0) {
        if (!modulatorManager) {
            ZEVO_ASSERT_FAILED("manager");
            result = ZEVO_ERR_INTERNAL;
        }
        // The result is part of the loop condition, so a missing manager skips the loop and a
        // failed modulator ends it.
        for (int i = 0; result == ZEVO_OK && i < property->modulators().count(); i++) {
            ModulatorTarget* target = nullptr;
            result = createModulatorInstance(property->modulators()[i], property, modulatorManager, &target);
            if (result == ZEVO_OK)
                result = instance->addModulator(target);
        }
    }
    if (result == ZEVO_OK && property->controllers().count() > 0) {
        AutomationDistributor* distributor = nullptr;
        result = getOrCreateDistributorImpl(owner->model(), property->index(),
                                            shouldExposeToParentEvent(owner->model()), &distributor);
        if (result == ZEVO_OK)
            result = instance->setDistributor(distributor);
    }
    if (result != ZEVO_OK) {
        poolDelete(instance, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    // Comes after the last step that can fail, so the error path above has nothing to take back
    // from the snapshot manager.
    if (participatesInSnapshots(owner->model()) && mPlaybackSystem)
        mPlaybackSystem->snapshotManager()->addProperty(instance);
    *out = instance;
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::createModulatorInstance(const ZEVO_GUID& modulatorId, ModelProperty* property,
                                                     void* manager, ModulatorTarget** out)
{
    *out = nullptr;
    if (!manager || !mPlaybackSystem) {
        ZEVO_ASSERT_FAILED("manager");
        return ZEVO_ERR_INTERNAL;
    }
    ModulatorModel* model = mLookup->get<ModulatorModel>(modulatorId);
    if (!model) {
        ZEVO_ASSERT_FAILED("modulator");
        return ZEVO_ERR_INTERNAL;
    }
    // An unknown mapping is not reported here, as createPropertyInstance has already logged it for
    // this property.
    MappingModel* mapping = guidIsValid(property->mapping()) ? mLookup->get<MappingModel>(property->mapping()) : nullptr;
    ModulatorInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(Zevo::createModulatorInstance(model, mPlaybackSystem, this, static_cast<ModulatorManager*>(manager),
                                                    mapping, property->mType, property->index(), &instance));
    *out = instance;
    return ZEVO_OK;
}

// Stops at the first error and leaves the steps already done in place; createParameterInstance
// then cleans up by destroying the whole owner.
ZEVO_RESULT InstanceFactory::createPropertyInstances(PropertyOwnerInstance* owner)
{
    if (mPlaybackSystem)
        ZEVO_CHECK_RESULT(owner->setSnapshotManager(mPlaybackSystem->snapshotManager()));
    PropertyOwner* model = owner->model();
    ZEVO_CHECK_RESULT(model->mPropertyOwnerObservers.registerObserver(owner));
    for (int i = 0; i < model->propertyCount(); i++) {
        PropertyInstance* instance = nullptr;
        ZEVO_CHECK_RESULT(createPropertyInstance(model->propertyAt(i), owner, owner->modulatorContext(), &instance));
        ZEVO_CHECK_RESULT(owner->addProperty(instance));
    }
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::releasePropertyInstance(PropertyInstance* instance)
{
    // Has to precede the deletion, or the snapshot manager would keep a pointer to freed memory.
    if (mPlaybackSystem)
        mPlaybackSystem->snapshotManager()->removeProperty(instance);
    poolDelete(instance, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::getOrCreateAutomationDistributor(PropertyOwner* owner, uint32_t index,
                                                              AutomationDistributor** out)
{
    return ZEVO_TRACE(getOrCreateDistributorImpl(owner, index, shouldExposeToParentEvent(owner), out));
}

ZEVO_RESULT InstanceFactory::getOrCreateAutomationDistributor(ControllerModel* controller, AutomationDistributor** out)
{
    *out = nullptr;
    PropertyOwner* owner = mLookup->get<PropertyOwner>(controller->mOutput);
    if (!owner) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "InstanceFactory::getOrCreateAutomationDistributor",
                 "Could not locate PropertyOwner %s for controller %s (property index: %d)\n",
                 GuidText(controller->mOutput).c_str(), GuidText(controller->id()).c_str(), controller->mPropertyIndex);
        ZEVO_ASSERT_FAILED("propertyOwner");
        return ZEVO_ERR_INTERNAL;
    }
    // Passes false for the parent link, so this call adds none even if the owner is exposed to the
    // parent event.
    return ZEVO_TRACE(getOrCreateDistributorImpl(owner, (uint32_t)controller->mPropertyIndex, false, out));
}

// Finds or creates the distributor in this factory and, if asked, ties it to the one in the parent
// factory. For a non-global owner exposed to its parent, a nested event's factory gets its own
// distributor, and the enclosing event's factory gets a second one that becomes its parent.
ZEVO_RESULT InstanceFactory::getOrCreateDistributorImpl(PropertyOwner* owner, uint32_t index, bool parentLink,
                                                        AutomationDistributor** out)
{
    *out = nullptr;
    if (owner->isGlobal() && mParent)
        return ZEVO_TRACE(mParent->getOrCreateDistributorImpl(owner, index, parentLink, out));
    AutomationDistributor* distributor = findDistributor(owner, index);
    if (!distributor) {
        ModelProperty* property = owner->findProperty(index);
        if (!property) {
            if (toleratesMissingProperty(owner)) {
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "InstanceFactory::getOrCreateAutomationDistributorImpl",
                         "Property %d not found\n", (int)index);
                return ZEVO_OK;
            }
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        distributor = poolNew<AutomationDistributor>(ZEVO_SRC, __LINE__, owner, property, mInstanceIndex);
        if (!distributor) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        mDistributors.addTail(&distributor->mFactoryNode);
    }
    // Also runs for a distributor that already existed, so one first made without a link gets its
    // parent on a later request. A parent with GLOBAL_INDEX is left out, so an event directly
    // below it gets no link.
    if (parentLink && mParent && mParent->mInstanceIndex != GLOBAL_INDEX) {
        AutomationDistributor* parent = nullptr;
        // Passing false keeps the linking to one level: this call does not tie the parent's
        // distributor to a further one above.
        ZEVO_CHECK_RESULT(mParent->getOrCreateDistributorImpl(owner, index, false, &parent));
        if (parent)
            distributor->setParent(parent);
    }
    *out = distributor;
    return ZEVO_OK;
}

// Computes a property's automated value without a live owner: a temporary instance runs one update
// into a sink, from which the result is read. Global owners and those exposed to a parent event
// are refused, because only this factory's own distributors are consulted.
ZEVO_RESULT InstanceFactory::calculateAutomationForProperty(PropertyOwner* owner, uint32_t index, float* out)
{
    if (owner->isGlobal()) {
        ZEVO_ASSERT_FAILED("!owner->isGlobal()");
        return ZEVO_ERR_INTERNAL;
    }
    if (shouldExposeToParentEvent(owner)) {
        ZEVO_ASSERT_FAILED("!owner->shouldExposeToParentEvent()");
        return ZEVO_ERR_INTERNAL;
    }
    ModelProperty* property = owner->findProperty(index);
    if (!property)
        return ZEVO_TRACE(owner->getDefaultValue(index, out));
    // The sink is declared first so that it outlives the instance, which holds a pointer to it.
    CapturingSink sink(owner, index);
    PropertyInstance instance(property, &sink);
    if (guidIsValid(property->mapping())) {
        MappingModel* mapping = mLookup->get<MappingModel>(property->mapping());
        if (!mapping) {
            ZEVO_ASSERT_FAILED("mapping");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(instance.setMapping(mapping));
    }
    if (property->modulators().count() > 0)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "InstanceFactory::calculateAutomationForProperty",
                 "Property %d of object %s has modulators that are being ignored\n", (int)index,
                 GuidText(owner->id()).c_str());
    // Only looks the distributor up and creates none, so a query leaves the factory's list
    // unchanged.
    if (property->controllers().count() > 0)
        ZEVO_CHECK_RESULT(instance.setDistributor(findDistributor(owner, index)));
    ZEVO_CHECK_RESULT(instance.update(false));
    *out = sink.mValue;
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::createParameterInstance(const ZEVO_GUID& parameterId, ParameterInstance** out)
{
    *out = nullptr;
    ParameterModel* model = mLookup->get<ParameterModel>(parameterId);
    if (!model) {
        ZEVO_ASSERT_FAILED("paramModel");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Climbs until a factory has no parent, so a global parameter's instance is made in that
    // factory's slots and carries its index.
    if (model->isGlobal() && mParent)
        return ZEVO_TRACE(mParent->createParameterInstance(parameterId, out));
    ParameterInstance* instance = makeIn<ParameterInstance>(mParameterSlots, ZEVO_SRC, __LINE__, model,
                                                            mInstanceIndex, this, nullptr);
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // The repository entry is the only trace the instance leaves until the owner adds it; on failure the
    // instance is destroyed, which takes it out of the repository and every list it joined.
    ZEVO_RESULT result = mPlaybackSystem->registerParameterInstance(instance);
    if (result == ZEVO_OK)
        result = model->mParameterObservers.registerObserver(instance);
    if (result == ZEVO_OK)
        result = createPropertyInstances(instance);
    // Comes last, so the owner is handed only an instance that is registered, observing its model
    // and equipped with its properties.
    if (result == ZEVO_OK)
        result = mEvent ? mEvent->addParameterInstance(instance) : mPlaybackSystem->addParameterInstance(instance);
    if (result != ZEVO_OK) {
        // The result of the destruction is dropped, so that the caller sees the error that stopped
        // the creation.
        destroyParameterInstance(instance);
        return ZEVO_TRACE(result);
    }
    *out = instance;
    return ZEVO_OK;
}

ZEVO_RESULT InstanceFactory::destroyParameterInstance(ParameterInstance* instance)
{
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (mPlaybackSystem)
        mPlaybackSystem->unregisterParameterInstance(instance);
    // Its storage is the factory's that made it.
    InstanceFactory* maker = instance->instanceFactory() ? instance->instanceFactory() : this;
    // The maker can differ from this factory: a global parameter requested through a nested
    // factory lives in the slots of the one at the end of the chain, and has to be destroyed
    // there.
    destroyIn(maker->mParameterSlots, instance, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

} // namespace Zevo
