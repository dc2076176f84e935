// Channel formats of banks from older file versions, derived the way older runtimes did. Several rules
// need the mixer's master bus, so they run once it is there: for each bank as it loads, and for every bank
// loaded before it when the bank that brings it loads. Every rule can run twice without changing more.
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_repository.h"
#include "zevo_runtime_manager.h"

namespace Zevo {

namespace {

// Fills in channel formats that follow from other models, by passing a bank through a row of steps
// chosen by its file version. The entry method takes the repository lock and decides whether one
// bank or the loaded ones too are worked on; the steps take no lock themselves. Their order
// carries data: the event step writes bus output modes, the side-chain step starts from those
// modes, and the panner step reads the global master bus's mode and fills what is still 0.
const int EVENT_MASTER_TRACK_BELOW = 73;
const int EVENT_SOUNDS_BELOW = 58;
const int SCATTERER_BELOW = 63;
// Both ends of this range are included, unlike the exclusive BELOW limits: version 74 gets the
// programmer and panner steps, 75 only the panner step.
const int PROGRAMMER_FROM = 59;
const int PROGRAMMER_TO = 74;
const int SIDE_CHAIN_BELOW = 74;
const int PANNER_BELOW = 76;
const int PANNER_SPEAKER_MODE_PARAMETER = 20;

// The cast is unchecked, so T must be the class stored under `type` or a base of it, as BusModel
// is for the four bus types, and `i` must be below the list's count.
template <typename T> T* at(RuntimeBankModel* bank, ModelType type, int i)
{
    return static_cast<T*>(bank->mModels[type][i]);
}

} // namespace

ZEVO_RESULT Manager::fixUpOutputFormatsForBank(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    // Not an error: the bank stays as it was read until a bank with the master bus arrives and the
    // walk below reaches it.
    if (!mModels->mGlobalMasterBus)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    if (bank->mHasMasterBus) {
        mModels->repository<RuntimeBankModel>().forEach([&](RuntimeBankModel* loaded) {
            // The walk has no early exit, so after a failure this test skips the remaining banks
            // and keeps the first error.
            if (result == ZEVO_OK)
                result = fixUpOutputFormats(loaded);
        });
        ZEVO_CHECK_RESULT(result);
    }
    return ZEVO_TRACE(fixUpOutputFormats(bank));
}

ZEVO_RESULT Manager::fixUpOutputFormats(RuntimeBankModel* bank)
{
    // The limits are tested separately, so an old bank takes several steps: version 60 skips only
    // the event-sound step.
    const int version = bank->mFileVersion;
    if (version < EVENT_MASTER_TRACK_BELOW)
        ZEVO_CHECK_RESULT(fixUpEventMasterTrackFormats(bank));
    if (version < EVENT_SOUNDS_BELOW)
        ZEVO_CHECK_RESULT(fixUpOutputFormatForEventSounds(bank));
    if (version < SCATTERER_BELOW)
        ZEVO_CHECK_RESULT(fixUpScattererPlaylistFormats(bank));
    if (version >= PROGRAMMER_FROM && version <= PROGRAMMER_TO)
        ZEVO_CHECK_RESULT(fixUpProgrammerSoundFormats(bank));
    if (version < SIDE_CHAIN_BELOW)
        ZEVO_CHECK_RESULT(fixUpSideChainInputFormats(bank));
    if (version < PANNER_BELOW)
        ZEVO_CHECK_RESULT(fixUpPannerSpeakerModes(bank));
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpEventMasterTrackFormats(RuntimeBankModel* bank)
{
    ObjectLookup* lookup = mModels->lookup();
    for (int i = 0; i < bank->mModels[ModelType_Event].count(); i++) {
        EventModel* event = at<EventModel>(bank, ModelType_Event, i);
        MasterBusModel* track = lookup->get<MasterBusModel>(event->mMasterTrack);
        if (!track)
            continue;
        // With an input bus, the track has to put out what that bus takes in. A valid id whose bus
        // isn't found leaves the track's mode unchanged.
        if (guidIsValid(event->mInputBus)) {
            if (InputBusModel* input = lookup->get<InputBusModel>(event->mInputBus))
                track->mOutputSpeakerMode = input->mInputChannelLayout;
        } else {
            track->mOutputSpeakerMode = track->mInputChannelLayout;
        }
    }
    // Done only for the bank that brings the global master bus, so that bank's version decides
    // whether the mode is replaced.
    if (bank->mHasMasterBus && mModels->mGlobalMasterBus)
        mModels->mGlobalMasterBus->mOutputSpeakerMode = mModels->mGlobalMasterBus->mInputChannelLayout;
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpOutputFormatForEventSounds(RuntimeBankModel* bank)
{
    for (int i = 0; i < bank->mModels[ModelType_EventInstrument].count(); i++) {
        EventInstrumentModel* instrument = at<EventInstrumentModel>(bank, ModelType_EventInstrument, i);
        EventModel* event = mModels->repository<EventModel>().find(instrument->mEvent, true);
        if (!event)
            continue;
        InputBusModel* input = mModels->repository<InputBusModel>().find(event->mInputBus, true);
        // A missing bus costs a warning, not the load: the instrument keeps its format and the
        // loop goes on.
        if (!input) {
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Manager::fixUpOutputFormatForEventSounds",
                     "Event instrument '%s' has missing input bus '%s'", GuidText(instrument->mEvent).c_str(),
                     GuidText(event->mInputBus).c_str());
            continue;
        }
        instrument->mOutputSpeakerMode = input->mOutputSpeakerMode;
        instrument->mOutputChannelMask = input->mOutputChannelMask;
    }
    return ZEVO_OK;
}

// Entries are looked up by id among the multi instruments; an entry not found there is passed
// over. If two spawning instruments list the same multi instrument, the later one's format stays.
ZEVO_RESULT Manager::fixUpScattererPlaylistFormats(RuntimeBankModel* bank)
{
    for (int i = 0; i < bank->mModels[ModelType_SpawningInstrument].count(); i++) {
        SpawningInstrumentModel* spawning = at<SpawningInstrumentModel>(bank, ModelType_SpawningInstrument, i);
        for (int e = 0; e < spawning->mEntries.count(); e++) {
            MultiInstrumentModel* multi =
                mModels->repository<MultiInstrumentModel>().find(spawning->mEntries[e].instrument, true);
            if (!multi)
                continue;
            multi->mOutputSpeakerMode = spawning->mOutputSpeakerMode;
            multi->mOutputChannelMask = spawning->mOutputChannelMask;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpProgrammerSoundFormats(RuntimeBankModel* bank)
{
    for (int i = 0; i < bank->mModels[ModelType_ProgrammerInstrument].count(); i++) {
        ProgrammerInstrumentModel* programmer = at<ProgrammerInstrumentModel>(bank, ModelType_ProgrammerInstrument, i);
        // Only the default mode is replaced, so a mode set explicitly survives.
        if (programmer->mOutputSpeakerMode == ZEVO_SPEAKERMODE_DEFAULT)
            programmer->mOutputSpeakerMode = ZEVO_SPEAKERMODE_MONO;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpSideChainInputFormats(RuntimeBankModel* bank)
{
    ObjectLookup* lookup = mModels->lookup();
    for (ModelType type : { ModelType_InputBus, ModelType_GroupBus, ModelType_ReturnBus, ModelType_MasterBus }) {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            BusModel* bus = at<BusModel>(bank, type, i);
            // Example: the bus puts out layout 3, its post-fader list is A, S and its pre-fader
            // list is B, T, with S and T side-chains. S gets 3; if A takes 5, T gets 5.
            uint32_t layout = bus->mOutputSpeakerMode;
            // From the bus output back to the first effect: a side-chain takes what the effect after it expects.
            for (const DynamicArray<ZEVO_GUID>* effects : { &bus->mPostFaderEffects, &bus->mPreFaderEffects }) {
                for (int e = effects->count() - 1; e >= 0; e--) {
                    EffectModel* effect = lookup->get<EffectModel>((*effects)[e]);
                    // An effect not found leaves `layout` as it is, so the one before it is
                    // matched to the next effect that was found.
                    if (!effect)
                        continue;
                    if (effect->type() == ModelType_SideChainEffect)
                        effect->mInputChannelLayout = layout;
                    layout = effect->mInputChannelLayout;
                }
            }
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpPannerSpeakerModes(RuntimeBankModel* bank)
{
    const uint32_t mode = mModels->mGlobalMasterBus ? mModels->mGlobalMasterBus->mOutputSpeakerMode : 0;
    // Mode 0 counts as not set here, so there would be nothing to fill in.
    if (mode == 0)
        return ZEVO_OK;
    for (int i = 0; i < bank->mModels[ModelType_BuiltInEffect].count(); i++) {
        BuiltInEffectModel* effect = at<BuiltInEffectModel>(bank, ModelType_BuiltInEffect, i);
        if (effect->mDSPType != ZEVO_DSP_TYPE_PAN)
            continue;
        // The count is tested first because index 20 exists only with at least 21 parameters.
        EffectParameterValue* param =
            effect->parameterCount() > PANNER_SPEAKER_MODE_PARAMETER ? effect->getParameter(PANNER_SPEAKER_MODE_PARAMETER)
                                                                     : nullptr;
        // This error ends the bank's fix-up, with panners earlier in the list already changed.
        if (!param || param->type() != ZEVO_DSP_PARAMETER_TYPE_INT) {
            ZEVO_ASSERT_FAILED("param && param->type() == ZEVO_DSP_PARAMETER_TYPE_INT");
            return ZEVO_ERR_INTERNAL;
        }
        EffectParameterInt* speakerMode = static_cast<EffectParameterInt*>(param);
        // With mode 3, a value of 0 becomes 3 and a 5 stays. Once filled, the value no longer
        // follows the master bus.
        if (speakerMode->mValue == 0)
            ZEVO_CHECK_RESULT(speakerMode->setValue((int)mode));
    }
    for (ModelType type : { ModelType_SpawningInstrument, ModelType_MultiInstrument }) {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            InstrumentModel* instrument = at<InstrumentModel>(bank, type, i);
            // Also catches a multi instrument of this bank that was handed 0 by its spawning
            // instrument in the scatterer step.
            if (instrument->mOutputSpeakerMode == 0)
                instrument->mOutputSpeakerMode = mode;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
