// The link pass after each bank load: a bank stores each relation on one side only, so the other side (bus
// inputs, effect owners, return-bus sends, side-chain inputs, VCA lists, owner events, layout lists and the
// event instruments that play an event) is filled in over every registered model, whichever bank brought
// it. Ids already present are not added again, so running the pass twice changes nothing.
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <initializer_list>

namespace Zevo {

namespace {

/// Appends `id` unless the list holds it already.
ZEVO_RESULT addUnique(DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    for (int i = 0; i < list.count(); i++)
        if (list[i] == id)
            return ZEVO_OK;
    return ZEVO_TRACE(list.add(id));
}

/// Inserts `id` at its place in a list kept in id order, unless the list holds it already.
ZEVO_RESULT addSorted(DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    int at = 0;
    while (at < list.count() && guidCompareBytes(list[at], id) < 0)
        at++;
    if (at < list.count() && list[at] == id)
        return ZEVO_OK;
    // A list read from a file need not be in order: the id may stand further on.
    for (int i = at; i < list.count(); i++)
        if (list[i] == id)
            return ZEVO_OK;
    return ZEVO_TRACE(list.insert(at, id));
}

/// Runs `f` over every model of the repositories of `Ts`, in that order; the first failure ends the walk.
template <typename... Ts> struct Walk
{
    template <typename F> static ZEVO_RESULT run(ManagerModels& models, F f)
    {
        ZEVO_RESULT result = ZEVO_OK;
        (void)std::initializer_list<int> { (result == ZEVO_OK ? (void)(result = each<Ts>(models, f)) : (void)0, 0)... };
        return result;
    }
    template <typename T, typename F> static ZEVO_RESULT each(ManagerModels& models, F& f)
    {
        ZEVO_RESULT result = ZEVO_OK;
        models.repository<T>().forEach([&](T* model) {
            if (result == ZEVO_OK)
                result = f(model);
        });
        return result;
    }
};

/// Each effect of `ids` belongs to `bus`, and is global exactly when the bus is.
void setEffectOwners(ObjectLookup* lookup, BusModel* bus, const DynamicArray<ZEVO_GUID>& ids)
{
    for (int i = 0; i < ids.count(); i++) {
        EffectModel* effect = lookup->get<EffectModel>(ids[i]);
        if (!effect)
            continue;
        effect->mParentBus = bus->id();
        effect->mIsGlobal = bus->isGlobal() ? 1 : 0;
    }
}

} // namespace

ZEVO_RESULT Manager::linkLoadedModels()
{
    ZEVO_OS_CRITICALSECTION* lock = mModels->mRepositoryLock;
    if (lock)
        ZEVO_OS_CriticalSection_Enter(lock);
    ZEVO_RESULT result = ZEVO_OK;
    ZEVO_RESULT (Manager::*steps[])() = { &Manager::linkRoutableOutputs,  &Manager::linkEffectOwners,
                                          &Manager::linkSendReturns,      &Manager::linkSideChainTargets,
                                          &Manager::linkVCAStrips,        &Manager::linkEventParts,
                                          &Manager::linkLayoutInstruments, &Manager::linkEventUsers };
    for (auto step : steps) {
        result = (this->*step)();
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            break;
        }
    }
    if (lock)
        ZEVO_OS_CriticalSection_Leave(lock);
    return result;
}

ZEVO_RESULT Manager::linkRoutableOutputs()
{
    ObjectLookup* lookup = mModels->lookup();
    auto link = [lookup](auto* model) -> ZEVO_RESULT {
        Routable* routable = model;
        if (!guidIsValid(routable->mOutput))
            return ZEVO_OK;
        BusWithInputs* bus = lookup->get<BusWithInputs>(routable->mOutput);
        return bus ? addSorted(bus->mInputs, model->id()) : ZEVO_OK;
    };
    return Walk<InputBusModel, GroupBusModel, ReturnBusModel, ProgrammerInstrumentModel, EffectInstrumentModel,
                MultiInstrumentModel, SpawningInstrumentModel, EventInstrumentModel,
                WaveformInstrumentModel>::run(*mModels, link);
}

ZEVO_RESULT Manager::linkEffectOwners()
{
    ObjectLookup* lookup = mModels->lookup();
    auto link = [lookup](BusModel* bus) -> ZEVO_RESULT {
        setEffectOwners(lookup, bus, bus->mPreFaderEffects);
        setEffectOwners(lookup, bus, bus->mPostFaderEffects);
        if (!bus->isGlobal() && bus->type() == ModelType_MasterBus)
            return ZEVO_TRACE(bus->updateEffectPosition(lookup));
        return ZEVO_OK;
    };
    return Walk<InputBusModel, GroupBusModel, ReturnBusModel, MasterBusModel>::run(*mModels, link);
}

ZEVO_RESULT Manager::linkSendReturns()
{
    ObjectLookup* lookup = mModels->lookup();
    return Walk<SendEffectModel>::run(*mModels, [lookup](SendEffectModel* send) -> ZEVO_RESULT {
        if (!guidIsValid(send->mReturnBus))
            return ZEVO_OK;
        BusWithSends* bus = lookup->get<BusWithSends>(send->mReturnBus);
        return bus ? addSorted(bus->mSends, send->id()) : ZEVO_OK;
    });
}

ZEVO_RESULT Manager::linkSideChainTargets()
{
    ObjectLookup* lookup = mModels->lookup();
    // A target may be in a bank not loaded yet (a group bus of the master bank feeding a modulator of an event):
    // no failure, as each later load links every side chain again.
    return Walk<SideChainEffectModel>::run(*mModels, [lookup](SideChainEffectModel* sideChain) -> ZEVO_RESULT {
        for (int i = 0; i < sideChain->mTargetEffects.count(); i++) {
            EffectModel* effect = lookup->find<EffectModel>(sideChain->mTargetEffects[i]);
            if (effect)
                ZEVO_CHECK_RESULT(addSorted(effect->mSideChainInputs, sideChain->id()));
        }
        for (int i = 0; i < sideChain->mTargetModulators.count(); i++) {
            ModulatorModel* modulator = lookup->find<ModulatorModel>(sideChain->mTargetModulators[i]);
            if (modulator && modulator->mode() == ModulationMode::Envelope)
                ZEVO_CHECK_RESULT(
                    addUnique(static_cast<EnvelopeModulatorModel*>(modulator)->mSideChainInputs, sideChain->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT Manager::linkVCAStrips()
{
    ObjectLookup* lookup = mModels->lookup();
    return Walk<VCAModel>::run(*mModels, [lookup](VCAModel* vca) -> ZEVO_RESULT {
        for (int i = 0; i < vca->mStrips.count(); i++) {
            MixerStrip* strip = lookup->get<MixerStrip>(vca->mStrips[i]);
            if (strip)
                ZEVO_CHECK_RESULT(addSorted(strip->mVCAList, vca->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT Manager::linkEventParts()
{
    ObjectLookup* lookup = mModels->lookup();
    return Walk<EventModel>::run(*mModels, [lookup](EventModel* event) -> ZEVO_RESULT {
        if (TimelineModel* timeline = lookup->get<TimelineModel>(event->mTimeline))
            timeline->mOwner = event->id();
        if (guidIsValid(event->mInputBus))
            if (InputBusModel* input = lookup->get<InputBusModel>(event->mInputBus))
                input->mOwnerEvent = event->id();
        if (MasterBusModel* master = lookup->get<MasterBusModel>(event->mMasterTrack))
            master->mOwnerEvent = event->id();
        for (int i = 0; i < event->mParameterLayouts.count(); i++)
            if (ParameterLayoutModel* layout = lookup->get<ParameterLayoutModel>(event->mParameterLayouts[i]))
                layout->mParent = event->id();
        return ZEVO_OK;
    });
}

ZEVO_RESULT Manager::linkLayoutInstruments()
{
    ObjectLookup* lookup = mModels->lookup();
    return Walk<ParameterLayoutModel>::run(*mModels, [lookup](ParameterLayoutModel* layout) -> ZEVO_RESULT {
        for (int i = 0; i < layout->mInstruments.count(); i++) {
            InstrumentModel* instrument = lookup->get<InstrumentModel>(layout->mInstruments[i].instrument);
            if (instrument)
                ZEVO_CHECK_RESULT(addUnique(instrument->mParameterLayouts, layout->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT Manager::linkEventUsers()
{
    ObjectLookup* lookup = mModels->lookup();
    return Walk<EventInstrumentModel>::run(*mModels, [lookup](EventInstrumentModel* instrument) -> ZEVO_RESULT {
        EventModel* event = lookup->get<EventModel>(instrument->mEvent);
        return event ? addUnique(event->mParentInstruments, instrument->id()) : ZEVO_OK;
    });
}

} // namespace Zevo
