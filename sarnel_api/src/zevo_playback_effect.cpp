/*
 * Keeps one effect's DSP unit in step with its model and its automation, passes it 3D attributes,
 * meters it and finally releases it. Model edits and property values meet in calls on mDSP, where
 * the float parameter n is the property n + 1000. The effect's kind, copied at construction, picks
 * the path: built-in and plug-in effects write parameters, a send turns property 0 into a level
 * override, and a side-chain ignores property values. findDataParameters() must have run before
 * set3DAttributes() and getOverallGain() can reach the unit, as both go by the indices it stores.
 */
#include "zevo_playback_effect.h"

#include "zevo.h"
#include "zevo_dsp.h"
#include "zevo_dspi.h"
#include "zevo_effect.h"
#include "zevo_held.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_systemi.h"
#include "zevo_threadsafe.h"

#include <string.h>

namespace Zevo {

namespace {

/// Result 68 means the unit has no setter for the parameter: not a failure.
ZEVO_RESULT tolerateUnsupported(ZEVO_RESULT result)
{
    return result == ZEVO_ERR_UNSUPPORTED ? ZEVO_OK : result;
}

/// The built-in or plug-in model that sets parameters on the unit, or null (sends, side-chains, and plug-ins
/// whose plug-in is missing).
ParameterizedEffect* parameterizedOf(EffectModel* model)
{
    // Visiting the model sorts the kinds without a cast by type; `found` keeps its null for the
    // kinds that have no parameters to set.
    struct Finder : EffectVisitor
    {
        ParameterizedEffect* found = nullptr;
        ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override
        {
            found = e;
            return ZEVO_OK;
        }
        ZEVO_RESULT visitPlugin(PluginEffectModel* e) override
        {
            found = e->isStub() ? nullptr : e;
            return ZEVO_OK;
        }
        ZEVO_RESULT visitSend(SendEffectModel*) override { return ZEVO_OK; }
        ZEVO_RESULT visitSideChain(SideChainEffectModel*) override { return ZEVO_OK; }
    } finder;
    model->accept(&finder);
    return finder.found;
}

} // namespace

// The id and kind are copied out of the model, so the kind can be tested without touching mModel,
// which must not be read once mForgotten is set.
EffectInstance::EffectInstance(PlaybackSystem* playback, EffectModel* model, int index, EventInstance* parentEvent)
    : mPlayback(playback), mModel(model), mInstanceIndex(index), mModelId(model->id()), mKind(model->type())
{
    setParentEvent(parentEvent);
}

EffectInstance::~EffectInstance()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    // The steps up to the DSP release stop at the first failure; the unlinking always runs.
    bool ok = true;
    if (mKind == ModelType_SendEffect && mReturnBus && mReturnIsGlobal && disconnectReturnOutput() != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("disconnectReturnOutput() == ZEVO_OK");
        ok = false;
    }
    // The event was given a plain pointer to this effect and has to drop it before the object
    // goes.
    if (ok && mParentEvent && isPositionDependent() && mParentEvent->removePositionDependentEffect(this) != ZEVO_OK) {
        ZEVO_ASSERT_FAILED("mParentEvent->removePositionDependentEffect(this) == ZEVO_OK");
        ok = false;
    }
    if (ok) {
        // Observers are told while mDSP still exists, so they can let go of the unit before it is
        // released.
        ZEVO_RESULT result = notifyList<EffectInstanceObserver>(mObservers, [this](EffectInstanceObserver* o) {
            return o->onDestroy(this);
        });
        if (result != ZEVO_OK) {
            ZEVO_ASSERT_FAILED("notify(Functor::call(&EffectInstanceObserver::onDestroy)(this)) == ZEVO_OK");
            ok = false;
        }
    }
    // A connected side-chain's targets drop their link to it: releasing the unit ends the connections. (One
    // whose model went let go of its targets then.)
    if (ok && mSideChainConnected && !mForgotten && mKind == ModelType_SideChainEffect) {
        // The cast is valid because the kind was tested and the model is not forgotten. Targets
        // are looked up by id under this effect's own instance index, and those with no instance
        // are passed over.
        const DynamicArray<ZEVO_GUID>& targets = static_cast<const SideChainEffectModel*>(mModel)->mTargetEffects;
        for (int i = 0; i < targets.count(); i++)
            if (EffectInstance* target = mPlayback->effectFactory()->find(targets[i], mInstanceIndex))
                target->forgetSideChainInput(this);
    }
    if (ok && mDSP) {
        if (mDSP->release() == ZEVO_OK)
            mDSP = nullptr;
        else
            ZEVO_ASSERT_FAILED("mDSP->release() == ZEVO_OK");
    }
    // Leave every list: the model's two, the observers of this instance and the property owner's.
    static_cast<EffectModelObserver*>(this)->observerNode()->removeNode();
    static_cast<ParameterizedEffectObserver*>(this)->observerNode()->removeNode();
    static_cast<SendEffectModelObserver*>(this)->observerNode()->removeNode();
    static_cast<SideChainEffectModelObserver*>(this)->observerNode()->removeNode();
    static_cast<BusInstanceObserver*>(this)->observerNode()->removeNode();
    // The observers' nodes are detached last, so none stays linked to the list head that dies with
    // this object.
    ObserverLists::detachAll(mObservers);
}

PropertyOwner* EffectInstance::model() const { return mModel; }

void* EffectInstance::modulatorContext() const { return mParentEvent ? &mParentEvent->modulators() : nullptr; }

InstanceFactory* EffectInstance::instanceFactory() const
{
    // Properties come from the event's own factory when it has one; effects without an event, or
    // whose event has none, use the playback system's root factory.
    return mParentEvent && mParentEvent->factory() ? mParentEvent->factory() : mPlayback->rootFactory();
}

ZEVO_RESULT EffectInstance::setParentEvent(EventInstance* event)
{
    if (event == mParentEvent)
        return ZEVO_OK;
    // The old event must drop this effect before the pointer is overwritten, since afterwards it
    // could no longer be reached. If that fails, the old parent stays in place.
    if (isPositionDependent() && mParentEvent)
        ZEVO_CHECK_RESULT(mParentEvent->removePositionDependentEffect(this));
    mParentEvent = event;
    if (isPositionDependent() && mParentEvent)
        ZEVO_CHECK_RESULT(mParentEvent->addPositionDependentEffect(this));
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::initProperties()
{
    if (mPropertiesReady)
        return ZEVO_OK;
    // Set before the instances are created, so a second call, even one made during creation, does
    // not create them twice.
    mPropertiesReady = true;
    return ZEVO_TRACE(instanceFactory()->createPropertyInstances(this));
}

ZEVO_RESULT EffectInstance::settle()
{
    // Sends and side-chains are left alone here; only built-in and plug-in units are reset.
    if (!mDSP || (mKind != ModelType_BuiltInEffect && mKind != ModelType_PluginEffect))
        return ZEVO_OK;
    DSPI* unit = nullptr;
    ZEVO_CHECK_RESULT(DSPI::validate(mDSP, &unit, nullptr));
    return ZEVO_TRACE(unit->reset());
}

ZEVO_RESULT EffectInstance::findDataParameters()
{
    if (!mDSP) {
        ZEVO_ASSERT_FAILED("mDSP");
        return ZEVO_ERR_INTERNAL;
    }
    // Start from "not present", so a repeated search keeps no index from an earlier one; -1 is
    // what the methods below test for.
    m3DIndex = mMultiIndex = mGainIndex = -1;
    const int types[3] = { ZEVO_DSP_DATA_3DATTRIBUTES, ZEVO_DSP_DATA_3DATTRIBUTES_MULTI, ZEVO_DSP_DATA_OVERALLGAIN };
    // Same order as the types above: the loop pairs them by position.
    int32_t* indices[3] = { &m3DIndex, &mMultiIndex, &mGainIndex };
    for (int i = 0; i < 3; i++) {
        int index = -1;
        ZEVO_RESULT result = mDSP->getDataParameterIndex(types[i], &index);
        if (result == ZEVO_OK)
            *indices[i] = index;
        else if (result != ZEVO_ERR_INVALID_PARAM)
            return ZEVO_TRACE(result);
    }
    // The effect registers with its event only now, after the indices have been looked up.
    if (mParentEvent && isPositionDependent())
        ZEVO_CHECK_RESULT(mParentEvent->addPositionDependentEffect(this));
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::set3DAttributes(const ZEVO_DSP_PARAMETER_3DATTRIBUTES& single,
                                            const ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI& multi)
{
    // A unit that has both parameters gets only the multi form. The casts merely satisfy
    // setParameterData(), which takes a non-const pointer.
    if (mMultiIndex != -1)
        return ZEVO_TRACE(mDSP->setParameterData(mMultiIndex, const_cast<ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI*>(&multi),
                                                 sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES_MULTI)));
    if (m3DIndex != -1)
        return ZEVO_TRACE(mDSP->setParameterData(m3DIndex, const_cast<ZEVO_DSP_PARAMETER_3DATTRIBUTES*>(&single),
                                                 sizeof(ZEVO_DSP_PARAMETER_3DATTRIBUTES)));
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::resetSmoothing()
{
    if (!mDSP)
        return ZEVO_OK;
    int type = 0;
    ZEVO_CHECK_RESULT(mDSP->getType(&type));
    // Only pan units are treated; for other types the call succeeds and does nothing.
    if (type != ZEVO_DSP_TYPE_PAN)
        return ZEVO_OK;
    DSPI* unit = nullptr;
    // Declared at method level so that whatever validate() locks stays locked until the method
    // returns, past the process call below.
    AutoUpdateLock lock;
    ZEVO_CHECK_RESULT(DSPI::validate(mDSP, &unit, &lock));
    // A unit without a process function has nothing to query.
    if (!unit->mProcess)
        return ZEVO_OK;
    // A block query without buffers lets the unit take its new settings at once; what it answers about
    // processing that block does not matter here. The mixer runs the same function and rewrites the unit's
    // state as it clocks it: the query holds the graph's locks, as the mixer does for the whole block.
    SystemI* system = unit->mSystem;
    if (system)
        system->lockDSPGraph();
    // The result is kept, not checked on the spot: an early return here would leave the graph
    // locked.
    ZEVO_RESULT result = unit->mProcess(&unit->mState, 64, nullptr, nullptr, 0, ZEVO_DSP_PROCESS_QUERY);
    if (system)
        system->unlockDSPGraph();
    // Both are ordinary answers to a query, meaning that the block needs no processing or would be
    // silent, so they count as success.
    if (result == ZEVO_ERR_DSP_DONTPROCESS || result == ZEVO_ERR_DSP_SILENCE)
        result = ZEVO_OK;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT EffectInstance::getOverallGain(float* gain)
{
    if (!gain) {
        ZEVO_ASSERT_FAILED("gain_out");
        return ZEVO_ERR_INTERNAL;
    }
    // A unit that reports no overall gain counts as unity gain.
    if (mGainIndex == -1) {
        *gain = 1.0f;
        return ZEVO_OK;
    }
    void* data = nullptr;
    unsigned int length = 0;
    ZEVO_CHECK_RESULT(mDSP->getParameterData(mGainIndex, &data, &length, nullptr, 0));
    // Only the leading float of the block is copied out, so a longer block is accepted and a
    // shorter one refused.
    if (!data || length < sizeof(float)) {
        ZEVO_ASSERT_FAILED("size >= sizeof(float)");
        return ZEVO_ERR_INTERNAL;
    }
    memcpy(gain, data, sizeof(float));
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::updateMetering()
{
    if (!mDSP)
        return ZEVO_OK;
    // Monitoring reads an object panner at its input and other units at their output, matching
    // getMeteringInfo(). With monitoring as the only request, an object panner gets input on and
    // output off. Since the requests are combined, withdrawing one leaves metering on while
    // another still needs it.
    const bool input = mInputRequested || (mMonitoringRequested && mObjectPanner);
    const bool output = mOutputRequested || (mMonitoringRequested && !mObjectPanner) || mModulatorRequested ||
                        mPlayback->mMeterAll;
    ZEVO_CHECK_RESULT(mDSP->setMeteringEnabled(input, output));
    // The flags in force are recorded only after the unit accepted them, while the requests keep
    // what was asked for.
    mInputMetering = input;
    mOutputMetering = output;
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::setMeteringEnabled(bool input, bool output)
{
    // The pair is compared as a whole; a change in either half recomputes the combined state.
    if (input == mInputRequested && output == mOutputRequested)
        return ZEVO_OK;
    mInputRequested = input;
    mOutputRequested = output;
    return ZEVO_TRACE(updateMetering());
}

ZEVO_RESULT EffectInstance::setMonitoringMetering(bool on) { return ZEVO_TRACE(changeRequest(&mMonitoringRequested, on)); }

ZEVO_RESULT EffectInstance::setModulatorMetering(bool on) { return ZEVO_TRACE(changeRequest(&mModulatorRequested, on)); }

ZEVO_RESULT EffectInstance::changeRequest(bool* request, bool on)
{
    if (on == *request)
        return ZEVO_OK;
    *request = on;
    return ZEVO_TRACE(updateMetering());
}

ZEVO_RESULT EffectInstance::getMeteringInfo(DspMeteringInfo* info)
{
    if (!mDSP || !info) {
        ZEVO_ASSERT_FAILED("mDSP && info");
        return ZEVO_ERR_INTERNAL;
    }
    if (!mObjectPanner)
        return ZEVO_TRACE(mDSP->getMeteringInfo(nullptr, info));
    // An object panner is metered at its input and scaled by the gain it reports, to stand for its
    // output: an input peak of 0.8 with an additive gain of 0.5 is reported as 0.4.
    ZEVO_CHECK_RESULT(mDSP->getMeteringInfo(info, nullptr));
    void* data = nullptr;
    unsigned int length = 0;
    ZEVO_CHECK_RESULT(mDSP->getParameterData(ZEVO_DSP_OBJECTPAN_OVERALL_GAIN, &data, &length, nullptr, 0));
    // Without a gain block of the exact size the input levels are handed out unscaled.
    if (length != sizeof(ZEVO_DSP_PARAMETER_OVERALLGAIN) || !data) {
        ZEVO_ASSERT_FAILED("size == sizeof(ZEVO_DSP_PARAMETER_OVERALLGAIN)");
        return ZEVO_OK;
    }
    ZEVO_DSP_PARAMETER_OVERALLGAIN gain;
    memcpy(&gain, data, sizeof(gain));
    // The second bound stops at 32 entries, whatever channel count the unit reports.
    for (int i = 0; i < info->numchannels && i < 32; i++) {
        info->peaklevel[i] *= gain.linear_gain_additive;
        info->rmslevel[i] *= gain.linear_gain_additive;
    }
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::addObserver(EffectInstanceObserver* observer)
{
    return ZEVO_TRACE(ObserverLists::registerObserver(mObservers, observer));
}

ZEVO_RESULT EffectInstance::removeObserver(EffectInstanceObserver* observer)
{
    return ZEVO_TRACE(ObserverLists::unregisterObserver(mObservers, observer));
}

ZEVO_RESULT EffectInstance::fireCreatedCallback() { return ZEVO_TRACE(notifyPlugin(true)); }

ZEVO_RESULT EffectInstance::fireDestroyedCallback() { return ZEVO_TRACE(notifyPlugin(false)); }

ZEVO_RESULT EffectInstance::notifyPlugin(bool created)
{
    InstrumentOwner* owner = mParentEvent;
    // The plug-in's name is read from the model, so a forgotten model ends the call here; without
    // a parent event there is nobody to tell.
    if (!owner || mForgotten || mKind != ModelType_PluginEffect)
        return ZEVO_OK;
    const char* name = static_cast<PluginEffectModel*>(mModel)->name();
    return created ? owner->pluginCreated(name, mDSP) : owner->pluginDestroyed(name, mDSP);
}

ZEVO_RESULT EffectInstance::setOwnerMuted(bool muted)
{
    // The flag is stored for every kind, but only sends and side-chains act on it at once, by
    // recomputing their level or connections.
    mOwnerMuted = muted;
    if (mKind == ModelType_SendEffect)
        return ZEVO_TRACE(updateSendLevel());
    if (mKind == ModelType_SideChainEffect)
        return ZEVO_TRACE(updateSideChainConnections());
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    switch (mKind) {
    case ModelType_SendEffect:
        if (index != 0) {
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(setLevelOverride(value));
    case ModelType_SideChainEffect:
        return ZEVO_OK;
    default:
        break;
    }
    // Property numbers of unit parameters start at 1000, so property 1003 sets parameter 3; a
    // lower number belongs to no parameter and is an error here.
    const int parameterIndex = (int)index - 1000;
    if (parameterIndex < 0) {
        ZEVO_ASSERT_FAILED("parameterIndex >= 0");
        return ZEVO_ERR_INTERNAL;
    }
    ParameterizedEffect* effect = parameterizedOf(mModel);
    // A plug-in that is missing has no parameterized model, and an index past the model's
    // parameters has no target; both are ignored without an error.
    if (!effect || parameterIndex >= effect->parameterCount())
        return ZEVO_OK;
    return ZEVO_TRACE(tolerateUnsupported(mDSP->setParameterFloat(parameterIndex, value)));
}

// Once automation is gone, the unit would keep the last automated value, so the model's own value
// is written back; a send drops its level override instead.
ZEVO_RESULT EffectInstance::removedProperty(ModelProperty* property)
{
    const uint32_t index = property->index();
    switch (mKind) {
    case ModelType_SendEffect:
        if (index != 0) {
            ZEVO_ASSERT_FAILED("false");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(clearLevelOverride());
    case ModelType_SideChainEffect:
        return ZEVO_OK;
    default:
        break;
    }
    // Checked before the cast and the parameter lookup, because a missing plug-in has no
    // parameters to restore.
    if (mKind == ModelType_PluginEffect && mModel->isStub())
        return ZEVO_OK;
    const int parameterIndex = (int)index - 1000;
    if (parameterIndex < 0) {
        ZEVO_ASSERT_FAILED("parameterIndex >= 0");
        return ZEVO_ERR_INTERNAL;
    }
    ParameterizedEffect* effect = static_cast<ParameterizedEffect*>(mModel);
    EffectParameterValue* parameter = parameterIndex < effect->parameterCount() ? effect->parameter(parameterIndex) : nullptr;
    if (!parameter) {
        ZEVO_ASSERT_FAILED("parameter != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // mValue can be read only after the type check: the cast to EffectParameterFloat is valid for
    // float parameters alone.
    if (parameter->type() != ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
        ZEVO_ASSERT_FAILED("parameter->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT");
        return ZEVO_ERR_INTERNAL;
    }
    const float value = static_cast<EffectParameterFloat*>(parameter)->mValue;
    return ZEVO_TRACE(tolerateUnsupported(mDSP->setParameterFloat(parameterIndex, value)));
}

ZEVO_RESULT EffectInstance::onRemoveProperty(PropertyOwner* owner, ModelProperty* property)
{
    // The base class handles the removal first; if it fails, the model's value is not written
    // back.
    ZEVO_CHECK_RESULT(PropertyOwnerInstance::onRemoveProperty(owner, property));
    return ZEVO_TRACE(removedProperty(property));
}

ZEVO_RESULT EffectInstance::onRemoveGenericProperty(PropertyOwner* owner, ModelProperty* property)
{
    ZEVO_CHECK_RESULT(PropertyOwnerInstance::onRemoveGenericProperty(owner, property));
    return ZEVO_TRACE(removedProperty(property));
}

ZEVO_RESULT EffectInstance::onSetBypass(EffectModel*, bool bypass) { return ZEVO_TRACE(mDSP->setBypass(bypass)); }

ZEVO_RESULT EffectInstance::onSetInputChannelLayout(EffectModel*, int layout)
{
    return ZEVO_TRACE(outputFormatChanged(layout));
}

ZEVO_RESULT EffectInstance::outputFormatChanged(int speakerMode)
{
    // Mode 0 stands for the engine's software format, so the real mode is fetched before the unit
    // is set.
    if (speakerMode == 0) {
        System* system = nullptr;
        ZEVO_CHECK_RESULT(mDSP->getSystemObject(&system));
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        ZEVO_CHECK_RESULT(system->getSoftwareFormat(nullptr, &mode, nullptr));
        speakerMode = (int)mode;
    }
    // A unit that cannot take the format keeps its own.
    mDSP->setChannelFormat(0, 0, speakerMode);
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::onSetValueFloat(ParameterizedEffect*, int index, float)
{
    // Floats take the route through the property, with parameter 3 becoming property 1003, because
    // they can be automated. Integers, booleans and data below go straight to the unit.
    return ZEVO_TRACE(refreshProperty((uint32_t)index + 1000));
}

ZEVO_RESULT EffectInstance::onSetValueInt(ParameterizedEffect* effect, int index, int value)
{
    // An index outside the model's parameters is ignored and reported as success; the boolean and
    // data setters do the same.
    if (index < 0 || index >= effect->parameterCount())
        return ZEVO_OK;
    return ZEVO_TRACE(mDSP->setParameterInt(index, value));
}

ZEVO_RESULT EffectInstance::onSetValueBool(ParameterizedEffect* effect, int index, bool value)
{
    if (index < 0 || index >= effect->parameterCount())
        return ZEVO_OK;
    return ZEVO_TRACE(mDSP->setParameterBool(index, value));
}

ZEVO_RESULT EffectInstance::onSetValueData(ParameterizedEffect* effect, int index, const void*)
{
    if (index < 0 || index >= effect->parameterCount())
        return ZEVO_OK;
    // The record holds the bytes and their length; the notification carries only the bytes.
    EffectParameterValue* parameter = effect->parameter(index);
    if (!parameter || parameter->type() != ZEVO_DSP_PARAMETER_TYPE_DATA) {
        ZEVO_ASSERT_FAILED("parameter->type() == ZEVO_DSP_PARAMETER_TYPE_DATA");
        return ZEVO_ERR_INTERNAL;
    }
    DynamicArray<uint8_t>& bytes = static_cast<EffectParameterData*>(parameter)->mValue;
    const int length = bytes.count();
    // An empty record is sent as a null pointer with length 0, so data() is not called on an empty
    // array.
    return ZEVO_TRACE(mDSP->setParameterData(index, length ? bytes.data() : nullptr, (unsigned int)length));
}

} // namespace Zevo
