// The manager's creation family and the other operations the tool calls directly.
#include "zevo_runtime_manager.h"

#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_factories.h"
#include "zevo_timelinemodel.h"

#include <string.h>

namespace Zevo {

namespace {

/// Creation through a factory whose create takes the id and `args`, then the model pointer.
template <typename H, typename F, typename... A>
ZEVO_RESULT createWith(ManagerModels* models, F* factory, const ZEVO_GUID& id, H* handle, A... args)
{
    // A factory held by pointer may be null; this turns that into an internal error before
    // anything is created. Factories held by value, such as the effect instrument one, are passed
    // by address and so get past this check.
    if (!factory) {
        ZEVO_ASSERT_FAILED("factory");
        return ZEVO_ERR_INTERNAL;
    }
    // The pack keeps the caller's order, so the extra arguments of a create method must follow the
    // order of its factory's create: for a parameter this becomes create(id, isGlobal, type,
    // nullptr). The model pointer is not asked for, since the handle is built from the id and the
    // lookup. A failure returns here, leaving the caller's handle as it was.
    ZEVO_CHECK_RESULT(factory->create(id, args..., nullptr));
    *handle = H(id, models->lookup());
    return ZEVO_OK;
}

// Passed to createDSPByType for send and side chain effects alike; a built-in effect supplies the
// type from its own model instead.
const unsigned int kSendType = 24;

} // namespace

// With no extra arguments the pack is empty and the factory receives create(id, nullptr); the
// other three kinds of bus also pass isGlobal.
ZEVO_RESULT Manager::createInputBus(const ZEVO_GUID& id, InputBusHandle* handle)
{
    return createWith(mModels, mModels->mInputBusFactory, id, handle);
}

ZEVO_RESULT Manager::createGroupBus(const ZEVO_GUID& id, bool isGlobal, GroupBusHandle* handle)
{
    return createWith(mModels, mModels->mGroupBusFactory, id, handle, isGlobal);
}

ZEVO_RESULT Manager::createReturnBus(const ZEVO_GUID& id, bool isGlobal, ReturnBusHandle* handle)
{
    return createWith(mModels, mModels->mReturnBusFactory, id, handle, isGlobal);
}

ZEVO_RESULT Manager::createMasterBus(const ZEVO_GUID& id, bool isGlobal, MasterBusHandle* handle)
{
    return createWith(mModels, mModels->mMasterBusFactory, id, handle, isGlobal);
}

ZEVO_RESULT Manager::createBuiltInEffect(const ZEVO_GUID& id, uint32_t dspType, BuiltInEffectHandle* handle)
{
    return createWith(mModels, mModels->mBuiltInEffectFactory, id, handle, dspType);
}

ZEVO_RESULT Manager::createPluginEffect(const ZEVO_GUID& id, const char* pluginName, PluginEffectHandle* handle)
{
    return createWith(mModels, mModels->mPluginEffectFactory, id, handle, pluginName);
}

ZEVO_RESULT Manager::createSendEffect(const ZEVO_GUID& id, SendEffectHandle* handle)
{
    return createModel(mModels, id, mModels->mSendEffectFactory, handle);
}

ZEVO_RESULT Manager::createSideChainEffect(const ZEVO_GUID& id, SideChainEffectHandle* handle)
{
    return createModel(mModels, id, mModels->mSideChainEffectFactory, handle);
}

ZEVO_RESULT Manager::createVCA(const ZEVO_GUID& id, VCAHandle* handle)
{
    return createModel(mModels, id, mModels->mVCAFactory, handle);
}

// The snapshot is optional: an invalid id means a plain event, which is how the overload without a
// snapshot gets its result.
ZEVO_RESULT Manager::createEvent(const ZEVO_GUID& id, const ZEVO_GUID& snapshot, EventHandle* handle)
{
    if (guidIsValid(snapshot)) {
        SnapshotHandle unused;
        // The snapshot model comes first, so a failure here returns before the event exists. Its
        // handle is dropped because the event refers to the snapshot by id.
        ZEVO_CHECK_RESULT(createModel(mModels, snapshot, mModels->mSnapshotFactory, &unused));
    }
    return createWith(mModels, mModels->mEventFactory, id, handle, snapshot);
}

ZEVO_RESULT Manager::createEvent(const ZEVO_GUID& id, EventHandle* handle)
{
    return createEvent(id, NULL_GUID, handle);
}

ZEVO_RESULT Manager::createTimeline(const ZEVO_GUID& id, TimelineHandle* handle)
{
    return createModel(mModels, id, mModels->mTimelineFactory, handle);
}

ZEVO_RESULT Manager::createParameter(const ZEVO_GUID& id, bool isGlobal, uint32_t type, ParameterHandle* handle)
{
    return createWith(mModels, mModels->mParameterFactory, id, handle, isGlobal, type);
}

ZEVO_RESULT Manager::createParameterLayout(const ZEVO_GUID& id, ParameterLayoutHandle* handle)
{
    return createModel(mModels, id, mModels->mParameterLayoutFactory, handle);
}

// Creates two models, the controller and its curve, and links them. The second id is ignored. The
// caller's handle is written only after both creations succeed.
ZEVO_RESULT Manager::createController(const ZEVO_GUID& id, const ZEVO_GUID&, ControllerHandle* handle)
{
    ControllerHandle controller;
    ZEVO_CHECK_RESULT(createModel(mModels, id, mModels->mControllerFactory, &controller));
    CurveHandle curve;
    // The controller's id is used twice here: as the id of the curve and as the extra argument of
    // the curve factory's create.
    ZEVO_CHECK_RESULT(createWith(mModels, mModels->mCurveFactory, id, &curve, id));
    // The controller names its curve; attaching cannot fail the creation.
    if (ControllerModel* model = controller.model())
        model->mCurve = curve.id();
    *handle = controller;
    return ZEVO_OK;
}

ZEVO_RESULT Manager::createRandomModulator(const ZEVO_GUID& id, ModulatorHandle* handle)
{
    // The number picks the kind of modulator, as all three kinds share one factory: 0 is ADSR, 1
    // is random and 2 is envelope. The cast matters because the template deduces the argument's
    // type from it.
    return createWith(mModels, mModels->mModulatorFactory, id, handle, (uint32_t)1);
}

ZEVO_RESULT Manager::createADSRModulator(const ZEVO_GUID& id, ModulatorHandle* handle)
{
    return createWith(mModels, mModels->mModulatorFactory, id, handle, (uint32_t)0);
}

ZEVO_RESULT Manager::createEnvelopeModulator(const ZEVO_GUID& id, ModulatorHandle* handle)
{
    return createWith(mModels, mModels->mModulatorFactory, id, handle, (uint32_t)2);
}

ZEVO_RESULT Manager::createMapping(const ZEVO_GUID& id, MappingHandle* handle)
{
    return createModel(mModels, id, mModels->mMappingFactory, handle);
}

ZEVO_RESULT Manager::createToolBank(const ZEVO_GUID& id, ToolBankHandle* handle)
{
    return createModel(mModels, id, mModels->mToolBankFactory, handle);
}

ZEVO_RESULT Manager::createEventInstrument(const ZEVO_GUID& id, EventInstrumentHandle* handle)
{
    return createModel(mModels, id, &mModels->mEventInstrumentFactory, handle);
}

ZEVO_RESULT Manager::createEffectInstrument(const ZEVO_GUID& id, const PluginEffectHandle& effect,
                                            EffectInstrumentHandle* handle)
{
    // Only the effect's id goes to the factory, so the instrument is tied to the effect by id and
    // not through the caller's handle.
    return createWith(mModels, &mModels->mEffectInstrumentFactory, id, handle, effect.id());
}

ZEVO_RESULT Manager::createMultiInstrument(const ZEVO_GUID& id, MultiInstrumentHandle* handle)
{
    return createModel(mModels, id, &mModels->mMultiInstrumentFactory, handle);
}

ZEVO_RESULT Manager::createSpawningInstrument(const ZEVO_GUID& id, SpawningInstrumentHandle* handle)
{
    return createModel(mModels, id, &mModels->mSpawningInstrumentFactory, handle);
}

ZEVO_RESULT Manager::createProgrammerInstrument(const ZEVO_GUID& id, ProgrammerInstrumentHandle* handle)
{
    return createModel(mModels, id, &mModels->mProgrammerInstrumentFactory, handle);
}

ZEVO_RESULT Manager::createWaveformInstrument(const ZEVO_GUID& id, WaveformInstrumentHandle* handle)
{
    return createModel(mModels, id, &mModels->mWaveformInstrumentFactory, handle);
}

ZEVO_RESULT Manager::createLooseWaveformResource(const ZEVO_GUID& id, LooseWaveformResourceHandle* handle)
{
    return createModel(mModels, id, &mModels->mLooseWaveformResourceFactory, handle);
}

ZEVO_RESULT Manager::setEncoderInterface(RuntimeAPI::EncoderInterface* encoder)
{
    // Only the pointer is stored, replacing the earlier one without releasing it; null is accepted
    // as well.
    mEncoder = encoder;
    return ZEVO_OK;
}

ZEVO_RESULT Manager::setLiveUpdatePaused(bool paused)
{
    ZEVO_CHECK_RESULT(mLiveUpdate->setPaused(paused));
    return ZEVO_OK;
}

ZEVO_RESULT Manager::registerDSP(const ZEVO_DSP_DESCRIPTION* description, unsigned int* handle)
{
    const ZEVO_RESULT result = mSystem->registerDSP(description, handle);
    // A DSP that is already in the graph counts as registered, so this result is turned into
    // success and is not traced.
    if (result == ZEVO_OK || result == ZEVO_ERR_DSP_IN_GRAPH)
        return ZEVO_OK;
    traceResult(result, ZEVO_SRC, __LINE__);
    return result;
}

namespace {

/// The handle of the engine's DSP plug-in whose description name matches `name` in its first 32 characters.
ZEVO_RESULT findDSPPlugin(System* system, const char* name, unsigned int* out)
{
    // Walks the engine's DSP plug-ins in index order and returns the first match. The name must
    // not be null, because strncmp reads it; both callers see to that.
    int count = 0;
    ZEVO_CHECK_RESULT(system->getNumPlugins(ZEVO_PLUGINTYPE_DSP, &count));
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ZEVO_CHECK_RESULT(system->getPluginHandle(ZEVO_PLUGINTYPE_DSP, i, &handle));
        // Room for 32 characters and a terminator, zeroed so that the text is terminated even if
        // it fills the first 32.
        char pluginName[33] = {};
        ZEVO_CHECK_RESULT(system->getPluginInfo(handle, nullptr, pluginName, (int)sizeof(pluginName), nullptr));
        // Names that differ only after the 32nd character are taken as equal, so a longer name
        // still finds the plug-in whose stored name was cut to fit.
        if (strncmp(pluginName, name, 32) == 0) {
            *out = handle;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_PLUGIN_UNAVAILABLE;
}

} // namespace

ZEVO_RESULT Manager::unregisterPlugin(const char* name)
{
    if (!name) {
        ZEVO_ASSERT_FAILED("name != 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    unsigned int handle = 0;
    ZEVO_CHECK_RESULT(findDSPPlugin(mSystem, name, &handle));
    ZEVO_CHECK_RESULT(mSystem->unloadPlugin(handle));
    return ZEVO_OK;
}

// Finds the output mode by building a temporary DSP of the effect's kind and asking it, so no live
// instance of the effect is touched. The output is zero on failure, once the pointer itself has
// passed its check.
ZEVO_RESULT Manager::getOutputChannelLayoutForInputChannelLayout(const ZEVO_GUID& effect, int inputMode,
                                                                 int* outputMode)
{
    if (!ZEVO_ASSERT(outputMode))
        return ZEVO_ERR_INVALID_PARAM;
    *outputMode = 0;
    ObjectLookup* lookup = mModels->lookup();
    DSP* dsp = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    // The id is of one of four kinds: each kind is asked in turn without the typed getter's
    // warning, as a miss of all but one is expected; only a miss of all four is a fault.
    if (BuiltInEffectModel* builtIn = lookup->lookupBuiltInEffectModel(effect, true)) {
        result = mSystem->createDSPByType((int)builtIn->mDSPType, &dsp);
    } else if (PluginEffectModel* plugin = lookup->lookupPluginEffectModel(effect, true)) {
        unsigned int handle = 0;
        // A null identifier is replaced before the search, as findDSPPlugin needs a string it can
        // compare.
        result = findDSPPlugin(mSystem, plugin->pluginIdentifier() ? plugin->pluginIdentifier() : "", &handle);
        if (result == ZEVO_OK)
            result = mSystem->createDSPByPlugin(handle, &dsp);
    } else if (lookup->lookupSendEffectModel(effect, true) || lookup->lookupSideChainEffectModel(effect, true)) {
        result = mSystem->createDSPByType((int)kSendType, &dsp);
    } else {
        ZEVO_ASSERT_FAILED("model != 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    // Converts the mode to a channel count, then asks the DSP which mode it would put out for that
    // count. The mask and the output channel count are required by the call but not used.
    auto outputFor = [&](int mode, int* out) -> ZEVO_RESULT {
        int channels = 0;
        ZEVO_CHECK_RESULT(mSystem->getSpeakerModeChannels(mode, &channels));
        unsigned int mask = 0;
        int outChannels = 0;
        return dsp->getOutputChannelFormat(0, channels, mode, &mask, &outChannels, out);
    };
    int output = 0;
    result = outputFor(inputMode, &output);
    // An output equal to the input can mean two things: the DSP follows its input, or its fixed
    // format happens to match. Asking again with a different mode tells them apart. For input 5
    // and output 5 the probe is 2: an answer of 2 means it follows, giving
    // ZEVO_SPEAKERMODE_DEFAULT, while an answer of 5 means the format is fixed, giving 5. An
    // output that differs from the input is returned without a probe.
    if (result == ZEVO_OK && output == inputMode) {
        const int probe = inputMode == ZEVO_SPEAKERMODE_MONO ? 3 : 2;
        int probed = 0;
        result = outputFor(probe, &probed);
        output = probed == probe ? (int)ZEVO_SPEAKERMODE_DEFAULT : inputMode;
    }
    // Released before the result is checked, so that a failed query does not leak the temporary
    // DSP.
    dsp->release();
    if (result != ZEVO_OK) {
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    *outputMode = output;
    return ZEVO_OK;
}

} // namespace Zevo
