// Bringing banks of older file versions up to the current model after loading. Each fix-up is keyed to the
// file version that changed the meaning of the data, and runs only for the bank being loaded. Three of
// them (envelope modulators, modulator targets, instrument volumes) change values in a way that cannot be
// repeated, so they pass over the models that this load shared with a bank loaded before: those were
// brought up to date, or were current, when that bank loaded.
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_debug.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_loaded_copies.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_repository.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

// Each limit is exclusive: a bank is fixed up when its version is below the number, so version 64
// has its events sorted and version 65 does not.
const int TOP_LEVEL_EVENTS_BELOW = 65;
const int LOADING_MODES_BELOW = 70;
const int AUTOPITCH_BELOW = 80;
const int ENVELOPE_MODULATORS_BELOW = 83;
const int TIME_LOCKED_LOOPING_BELOW = 84;
const int MODULATOR_TARGETS_BELOW = 85;
const int INSTRUMENT_VOLUMES_BELOW = 86;
const int ADSR_SHAPES_BELOW = 87;
const int PLAYLIST_CUTOFF_BELOW = 88;
/// Volumes of files after this version were stored at half their meaning.
const int HALVED_VOLUMES_AFTER = 55;
// The DSP type an envelope modulator's old side chain effect must have; anything else stops the
// envelope fix-up.
const uint32_t DSP_TYPE_ENVELOPE_FOLLOWER = 31;

// The bank lists walked by the autopitch and volume fix-ups. Their elements are read as
// InstrumentModel, so a type added here must derive from it.
const ModelType INSTRUMENT_LISTS[] = { ModelType_EventInstrument, ModelType_WaveformInstrument,
                                       ModelType_MultiInstrument, ModelType_SpawningInstrument,
                                       ModelType_ProgrammerInstrument };

// The cast is unchecked: T must be the class stored in that list or a base of it, and i must be
// within the list.
template <typename T> T* at(RuntimeBankModel* bank, ModelType type, int i)
{
    return static_cast<T*>(bank->mModels[type][i]);
}

ZEVO_RESULT assertionFailed(const char* text)
{
    // Lets a fix-up report a broken reference and leave in one statement; the text names the
    // condition that did not hold.
    ZEVO_ASSERT_FAILED(text);
    return ZEVO_ERR_INTERNAL;
}

/// A curve that a transition overrides a controller with.
struct OverrideCurve
{
    // Id of the controller being overridden, taken from the transition curve's target and compared
    // with the id of an instrument's controller.
    ZEVO_GUID controller;
    // Not owned: the model was found through the lookup, and the collected array only borrows it
    // while the volumes are fixed up.
    CurveModel* curve;
};

/// Gives every time-locked instrument of `entries` an endless loop.
void loopForever(ObjectLookup* lookup, const DynamicArray<TimelineEntry>& entries)
{
    // An entry whose instrument is not found is skipped. The value -1 is the endless loop count
    // that the playlist cutoff fix-up later tests for.
    for (int i = 0; i < entries.count(); i++)
        if (InstrumentModel* instrument = lookup->get<InstrumentModel>(entries[i].instrument))
            instrument->mLoopCount = -1;
}

// Adds the volume to the mapped values of the points, not to the stored ones: a point is mapped,
// shifted and mapped back. With a mapping that doubles, a point of 4 and a volume of -2 give 8,
// then 6, then 3. A second call would shift the points again.
void shiftCurve(CurveModel* curve, const MappingModel* mapping, float volume)
{
    for (int i = 0; i < curve->mPoints.count(); i++)
        curve->mPoints[i].mValue = mapping->unmap(mapping->map(curve->mPoints[i].mValue) + volume);
}

} // namespace

// Records the model pointers of the bank as they stand, list by list. It has to run before shared
// models take the place of the bank's own, as the later comparison relies on the difference. It
// appends, so one object serves one bank.
ZEVO_RESULT LoadedCopies::remember(RuntimeBankModel* bank)
{
    for (int t = 0; t < ModelType_Count; t++)
        ZEVO_CHECK_RESULT(mCopies[t].append(bank->mModels[t].data(), bank->mModels[t].count()));
    return ZEVO_OK;
}

bool LoadedCopies::shared(RuntimeBankModel* bank, ModelType type, int i) const
{
    // The bank was given another model at this position if its pointer no longer equals the
    // remembered one. The test goes by position, so a list must keep its order between remember
    // and this call. Positions past the remembered ones count as not shared.
    return i < mCopies[type].count() && bank->mModels[type][i] != mCopies[type][i];
}

ZEVO_RESULT Manager::fixUpModelsForBank(RuntimeBankModel* bank, const LoadedCopies& copies)
{
    // The steps run from the oldest change to the newest, and the first failure ends the run. A
    // bank of version 82 skips the first three and goes through the other six; one of version 88
    // or later runs none. The order matters: time-locked looping sets loop counts that the
    // playlist cutoff then reads.
    const int version = bank->mFileVersion;
    if (version < TOP_LEVEL_EVENTS_BELOW)
        ZEVO_CHECK_RESULT(fixUpTopLevelEvents(bank));
    if (version < LOADING_MODES_BELOW)
        ZEVO_CHECK_RESULT(fixUpWaveformLoadingModes(bank));
    if (version < AUTOPITCH_BELOW)
        ZEVO_CHECK_RESULT(fixUpAutopitch(bank));
    if (version < ENVELOPE_MODULATORS_BELOW)
        ZEVO_CHECK_RESULT(fixUpEnvelopeModulators(bank, copies));
    if (version < TIME_LOCKED_LOOPING_BELOW)
        ZEVO_CHECK_RESULT(fixUpTimeLockedLooping(bank));
    if (version < MODULATOR_TARGETS_BELOW)
        ZEVO_CHECK_RESULT(fixUpModulatorTargets(bank, copies));
    if (version < INSTRUMENT_VOLUMES_BELOW)
        ZEVO_CHECK_RESULT(fixUpInstrumentVolumes(bank, copies));
    if (version < ADSR_SHAPES_BELOW)
        ZEVO_CHECK_RESULT(fixUpADSRShapes(bank));
    if (version < PLAYLIST_CUTOFF_BELOW)
        ZEVO_CHECK_RESULT(fixUpPlaylistCutoff(bank));
    return ZEVO_OK;
}

// Moves nested events behind the top-level ones and stores how many top-level events lead the
// list. An event is nested when its input bus is found but has no valid output; without a bus id,
// or with a bus that is missing, it stays top level. Both groups keep their relative order.
ZEVO_RESULT Manager::fixUpTopLevelEvents(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    DynamicArray<ModelBase*>& events = bank->mModels[ModelType_Event];
    const int count = events.count();
    int topLevel = 0;
    // seen bounds the loop by the original count, so events moved to the end are not visited
    // again. For A, n, B with n nested: A stays, n moves to give A, B, n, then B is examined at
    // position 1, and the count ends as 2.
    for (int seen = 0, position = 0; seen < count; seen++) {
        EventModel* event = static_cast<EventModel*>(events[position]);
        bool nested = false;
        if (guidIsValid(event->mInputBus)) {
            InputBusModel* input = lookup->get<InputBusModel>(event->mInputBus);
            if (!input)
                ZEVO_ASSERT_FAILED("busModel");
            else
                nested = !guidIsValid(input->mOutput);
        }
        if (!nested) {
            topLevel++;
            position++;
            continue;
        }
        // position does not advance after the erase, because the next event has slid into its
        // place.
        ZEVO_CHECK_RESULT(events.erase(position));
        ZEVO_CHECK_RESULT(events.add(event));
    }
    bank->mTopLevelEventCount = topLevel;
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpWaveformLoadingModes(RuntimeBankModel* bank)
{
    ObjectLookup* lookup = mModels->lookup();
    for (int i = 0; i < bank->mModels[ModelType_WaveformInstrument].count(); i++) {
        WaveformInstrumentModel* instrument = at<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument, i);
        WaveformResourceModel* resource = lookup->get<WaveformResourceModel>(instrument->mResource);
        // Only an undefined mode is filled in, so a mode already set on the resource is kept. When
        // several instruments use one resource, the first with a defined mode decides.
        if (resource && resource->mLoadingMode == WaveformLoadingMode_Undefined)
            resource->mLoadingMode = instrument->mMode;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpAutopitch(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (ModelType type : INSTRUMENT_LISTS) {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            InstrumentModel* instrument = at<InstrumentModel>(bank, type, i);
            if (!guidIsValid(instrument->mAutopitchParameter))
                continue;
            ParameterModel* parameter = lookup->get<ParameterModel>(instrument->mAutopitchParameter);
            // Both values must be above zero, which also rules out a division by zero; otherwise
            // the instrument keeps its value. A minimum of 100 with a reference of 400 gives 0.25.
            // Neither input is changed, so repeating this gives the same result.
            if (parameter && parameter->mMinimum > 0.0f && instrument->mAutopitchReference > 0.0f)
                instrument->mAutopitchAtMinimum = parameter->mMinimum / instrument->mAutopitchReference;
        }
    }
    return ZEVO_OK;
}

// Moves the settings of an envelope modulator from a separate envelope follower effect into the
// modulator itself, then redirects the side chains that fed the effect. It cannot be repeated,
// since it clears the effect id it starts from and a second pass would fail to find the effect.
ZEVO_RESULT Manager::fixUpEnvelopeModulators(RuntimeBankModel* bank, const LoadedCopies& copies)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (int i = 0; i < bank->mModels[ModelType_Modulator].count(); i++) {
        ModulatorModel* modulator = at<ModulatorModel>(bank, ModelType_Modulator, i);
        if (modulator->mode() != ModulationMode::Envelope || copies.shared(bank, ModelType_Modulator, i))
            continue;
        EnvelopeModulatorModel* envelope = static_cast<EnvelopeModulatorModel*>(modulator);
        BuiltInEffectModel* effect = lookup->get<BuiltInEffectModel>(envelope->mSideChainEffect);
        if (!effect)
            return assertionFailed("effect");
        if (effect->mDSPType != DSP_TYPE_ENVELOPE_FOLLOWER)
            return assertionFailed("effect->DSPType() == ZEVO_DSP_TYPE_ENVELOPEFOLLOWER");
        // The order matches the effect's parameters: index 0 holds the attack time and index 1 the
        // release time. Both must exist and be floats before the cast below is valid.
        float* times[2] = { &envelope->mAttackTime, &envelope->mReleaseTime };
        for (int p = 0; p < 2; p++) {
            EffectParameterValue* param = effect->parameterCount() > p ? effect->getParameter(p) : nullptr;
            if (!param)
                return assertionFailed("effect->getParameter(parameterIndex[i])");
            if (param->type() != ZEVO_DSP_PARAMETER_TYPE_FLOAT)
                return assertionFailed("effect->getParameter(parameterIndex[i])->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT");
            *times[p] = static_cast<EffectParameterFloat*>(param)->mValue;
        }
        for (int s = 0; s < effect->mSideChainInputs.count(); s++) {
            SideChainEffectModel* sideChain = lookup->lookupSideChainEffectModel(effect->mSideChainInputs[s], true);
            // A side chain that cannot be found is passed over; the rest are still redirected.
            if (!sideChain)
                continue;
            for (int t = 0; t < sideChain->mTargetEffects.count(); t++) {
                // The link is removed from the side chain's end as well, so that it no longer
                // names the effect as a target. The loop stops at the match because the erase
                // shifts the later indices.
                if (sideChain->mTargetEffects[t] == effect->id()) {
                    sideChain->mTargetEffects.erase(t);
                    break;
                }
            }
            // The new link is stored at both ends, side chain to modulator and modulator to side
            // chain. A failed add is traced but does not stop the load.
            if (ZEVO_RESULT r = sideChain->mTargetModulators.add(envelope->id()))
                traceResult(r, ZEVO_SRC, __LINE__);
            if (ZEVO_RESULT r = envelope->mSideChainInputs.add(sideChain->id()))
                traceResult(r, ZEVO_SRC, __LINE__);
        }
        // Cleared only after the loop, which reads its ids from this array.
        effect->mSideChainInputs.clear();
        envelope->mSideChainEffect = NULL_GUID;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpTimeLockedLooping(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (int i = 0; i < bank->mModels[ModelType_Timeline].count(); i++) {
        TimelineModel* timeline = at<TimelineModel>(bank, ModelType_Timeline, i);
        loopForever(lookup, timeline->mTimeLockedInstruments);
        // The list is circular and its head carries no region, so the walk starts after the head
        // and ends on returning to it.
        for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions;
             n = n->getNext()) {
            TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
            // Regions of zero length are left out, so their time-locked instruments keep their
            // loop counts.
            if (region->mLength != 0)
                loopForever(lookup, region->mTimeLockedInstruments);
        }
    }
    return ZEVO_OK;
}

// Converts modulator amounts to the terms of the property they act on, found through the owner and
// the property index. A property of type 1 has its values passed through its mapping; type 0 takes
// them without it. A missing owner or property, or another type, ends the fix-up with an error.
ZEVO_RESULT Manager::fixUpModulatorTargets(RuntimeBankModel* bank, const LoadedCopies& copies)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (int i = 0; i < bank->mModels[ModelType_Modulator].count(); i++) {
        // Shared modulators must be skipped, because mapping the ADSR levels a second time would
        // distort them.
        if (copies.shared(bank, ModelType_Modulator, i))
            continue;
        ModulatorModel* modulator = at<ModulatorModel>(bank, ModelType_Modulator, i);
        PropertyOwner* owner = lookup->get<PropertyOwner>(modulator->mOwner);
        if (!owner)
            return assertionFailed("targetPropertyOwner");
        ModelProperty* property = owner->findProperty((uint32_t)modulator->mPropertyIndex);
        if (!property)
            return assertionFailed("targetProperty");
        modulator->mUnitFlag = property->mType;
        if (property->mType > 1)
            return assertionFailed("false");
        const MappingModel* mapping = property->mType == 1 ? lookup->get<MappingModel>(property->mMapping) : nullptr;
        // Falls back to the unchanged value when no mapping is found, so a type 1 property without
        // one still goes through the conversion branches.
        auto map = [mapping](float value) { return mapping ? mapping->map(value) : value; };
        const bool converted = property->mType == 1;
        switch (modulator->mode()) {
        case ModulationMode::ADSR: {
            ADSRModulatorModel* adsr = static_cast<ADSRModulatorModel*>(modulator);
            // ADSR levels are rewritten in place, and only for type 1; for type 0 they are already
            // in the right terms.
            if (converted) {
                adsr->mInitial = map(adsr->mInitial);
                adsr->mPeak = map(adsr->mPeak);
                adsr->mSustain = map(adsr->mSustain);
            }
            break;
        }
        case ModulationMode::RandomizeOnStart: {
            RandomModulatorModel* random = static_cast<RandomModulatorModel*>(modulator);
            // The two cases read different legacy slots: type 1 takes the negated mapped value of
            // slot 0, type 0 doubles slot 1. A slot 1 value of 0.25 becomes an amount of 0.5.
            random->mAmount = converted ? -map(random->mLegacy[0]) : random->mLegacy[1] * 2.0f;
            break;
        }
        case ModulationMode::Envelope: {
            EnvelopeModulatorModel* envelope = static_cast<EnvelopeModulatorModel*>(modulator);
            // Both cases read slot 1 here, and unlike the random modulator the unmapped value is
            // not doubled.
            envelope->mAmount = converted ? -map(envelope->mLegacy[1]) : envelope->mLegacy[1];
            break;
        }
        default:
            return assertionFailed("false");
        }
    }
    return ZEVO_OK;
}

// Works the stored volume into the curve that controls it and into the transition curves that
// override that controller, then doubles the volume where the old format requires it. Override
// curves are gathered first, because they hang off timelines while the controllers are reached
// from the instruments.
ZEVO_RESULT Manager::fixUpInstrumentVolumes(RuntimeBankModel* bank, const LoadedCopies& copies)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    DynamicArray<OverrideCurve> overrides;
    for (int i = 0; i < bank->mModels[ModelType_Timeline].count(); i++) {
        // The override curves of a shared timeline were handled with the earlier bank, and
        // collecting them again would shift them twice.
        if (copies.shared(bank, ModelType_Timeline, i))
            continue;
        TimelineModel* timeline = at<TimelineModel>(bank, ModelType_Timeline, i);
        for (LinkedListNode* n = timeline->mTransitionRegions.getNext(); n != &timeline->mTransitionRegions;
             n = n->getNext()) {
            TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
            for (LinkedListNode* c = region->mControllerOverrides.getNext(); c != &region->mControllerOverrides;
                 c = c->getNext()) {
                TransitionCurve* curve = static_cast<TransitionCurve*>(c->getData());
                CurveModel* model = lookup->get<CurveModel>(curve->mCurve);
                if (!model)
                    continue;
                if (overrides.add(OverrideCurve { curve->mTarget, model }) != ZEVO_OK) {
                    ZEVO_ASSERT_FAILED("_memory");
                    return ZEVO_ERR_MEMORY;
                }
            }
        }
    }
    // Holds for versions 56 to 85 here, as the caller lets only versions below 86 through; 55
    // itself is not halved.
    const bool halved = bank->mFileVersion > HALVED_VOLUMES_AFTER;
    for (ModelType type : INSTRUMENT_LISTS) {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            if (copies.shared(bank, type, i))
                continue;
            InstrumentModel* instrument = at<InstrumentModel>(bank, type, i);
            // Read before any change, so the curves are shifted by the volume as stored and not by
            // the doubled one.
            const float volume = instrument->mVolume;
            ModelProperty* property = instrument->findProperty(0);
            if (property && property->mControllers.count() > 0) {
                MappingModel* mapping = lookup->get<MappingModel>(property->mMapping);
                if (!mapping)
                    return assertionFailed("mapping");
                ControllerModel* controller = lookup->get<ControllerModel>(property->mControllers[0]);
                if (!controller)
                    return assertionFailed("controller");
                CurveModel* curve = lookup->get<CurveModel>(controller->mCurve);
                if (!curve)
                    return assertionFailed("curve");
                // The controller's own curve and its overrides get the same shift, which keeps
                // them level with each other when a transition swaps one for the other.
                shiftCurve(curve, mapping, volume);
                for (int o = 0; o < overrides.count(); o++)
                    if (overrides[o].controller == controller->mID)
                        shiftCurve(overrides[o].curve, mapping, volume);
            }
            // In versions up to 55 only an instrument whose property has modulators and no
            // controllers is doubled. One with a controller keeps its volume there, as does one
            // with neither.
            const bool onlyModulated =
                property && property->mControllers.count() == 0 && property->mModulators.count() > 0;
            // The two conditions are joined, so an instrument meeting both is still doubled once:
            // -3 becomes -6, not -12.
            if (halved || onlyModulated)
                instrument->mVolume = volume * 2.0f;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::fixUpADSRShapes(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    DynamicArray<ModelBase*>& modulators = bank->mModels[ModelType_Modulator];
    for (int i = 0; i < modulators.count(); i++) {
        ModulatorModel* modulator = static_cast<ModulatorModel*>(modulators[i]);
        if (modulator->mode() != ModulationMode::ADSR)
            continue;
        ADSRModulatorModel* adsr = static_cast<ADSRModulatorModel*>(modulator);
        for (float& shape : adsr->mShapes)
            shape = 0.0f;
        // The coefficients are derived from the shapes, so they have to be recomputed once the
        // shapes are reset, or they would still describe the old curve.
        adsr->updateCurveShapeCoefficients();
    }
    return ZEVO_OK;
}

// Sets the cutoff of a multi or spawning instrument from its entries: 1 if at least one entry
// loops endlessly, otherwise 0. An empty playlist gets 0.
ZEVO_RESULT Manager::fixUpPlaylistCutoff(RuntimeBankModel* bank)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    ObjectLookup* lookup = mModels->lookup();
    for (ModelType type : { ModelType_MultiInstrument, ModelType_SpawningInstrument }) {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            PlaylistInstrumentModel* playlist = at<PlaylistInstrumentModel>(bank, type, i);
            bool loops = false;
            // Stops at the first endless entry: loop counts of 0, -1 and 3 end the search at the
            // second. An entry whose instrument is not found counts as not looping.
            for (int e = 0; e < playlist->mEntries.count() && !loops; e++) {
                InstrumentModel* entry = lookup->get<InstrumentModel>(playlist->mEntries[e].instrument);
                loops = entry && entry->mLoopCount == -1;
            }
            playlist->mCutoff = loops ? 1 : 0;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
