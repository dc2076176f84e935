// Two-sided links made through handles: sends to their return bus, side-chains to effects and envelope
// modulators, an event to its input bus, master track and timeline, a parameter layout to its parameter.
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

ZEVO_RESULT SendEffectHandle::connect(const BusWithSendsHandle& busHandle)
{
    SendEffectModel* send = model();
    if (!ZEVO_ASSERT(send != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    BusWithSends* bus = mLookup->get<BusWithSends>(busHandle.id());
    if (!ZEVO_ASSERT(bus != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!IdList::contains(bus->sends(), send->id())))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(IdList::insertSorted(&bus->mSends, send->id()));
    send->mReturnBus = bus->id();
    ZEVO_CHECK_RESULT(
        send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onConnect)(send, bus->id())));
    return ZEVO_OK;
}

ZEVO_RESULT SendEffectHandle::disconnect()
{
    SendEffectModel* send = model();
    if (!ZEVO_ASSERT(send != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    BusWithSends* bus = guidIsValid(send->returnID()) ? mLookup->get<BusWithSends>(send->returnID()) : nullptr;
    if (!ZEVO_ASSERT(bus != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    const int index = IdList::find(bus->sends(), send->id());
    if (index < 0) {
        ZEVO_ASSERT_FAILED("itr.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(bus->mSends.erase(index));
    const ZEVO_GUID returnBus = send->mReturnBus;
    send->mReturnBus = NULL_GUID;
    ZEVO_CHECK_RESULT(
        send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onDisconnect)(send, returnBus)));
    return ZEVO_OK;
}

ZEVO_RESULT SideChainEffectHandle::connectTo(const EffectHandle& effectHandle)
{
    SideChainEffectModel* sideChain = model();
    if (!ZEVO_ASSERT(sideChain != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    EffectModel* effect = mLookup->get<EffectModel>(mixinIdOf(effectHandle));
    if (!ZEVO_ASSERT(effect != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!IdList::contains(effect->sideChainInputs(), sideChain->id())))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(IdList::insertSorted(&effect->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&sideChain->mTargetEffects, effect->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onConnectTo)(sideChain, effect->id())));
    return ZEVO_OK;
}

ZEVO_RESULT SideChainEffectHandle::disconnectFrom(const EffectHandle& effectHandle)
{
    SideChainEffectModel* sideChain = model();
    if (!ZEVO_ASSERT(sideChain != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    EffectModel* effect = mLookup->get<EffectModel>(mixinIdOf(effectHandle));
    if (!ZEVO_ASSERT(effect != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(IdList::contains(effect->sideChainInputs(), sideChain->id())))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(IdList::remove(&effect->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::remove(&sideChain->mTargetEffects, effect->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onDisconnectFrom)(sideChain, effect->id())));
    return ZEVO_OK;
}

namespace {

/// Resolves the side-chain and an envelope modulator for a modulator link.
ZEVO_RESULT resolveModulatorLink(SideChainEffectHandle* handle, const ModelHandle<ModulatorModel>& modulatorHandle,
                                 SideChainEffectModel** sideChain, EnvelopeModulatorModel** envelope)
{
    *sideChain = handle->model();
    if (!ZEVO_ASSERT(*sideChain != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    ModulatorModel* modulator = handle->lookup()->get<ModulatorModel>(modulatorHandle.id());
    if (!ZEVO_ASSERT(modulator != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(modulator->mode() == ModulationMode::Envelope))
        return ZEVO_ERR_INVALID_PARAM;
    *envelope = static_cast<EnvelopeModulatorModel*>(modulator);
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT SideChainEffectHandle::connectToModulator(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    SideChainEffectModel* sideChain = nullptr;
    EnvelopeModulatorModel* envelopeModulator = nullptr;
    ZEVO_CHECK_RESULT(resolveModulatorLink(this, modulatorHandle, &sideChain, &envelopeModulator));
    if (!ZEVO_ASSERT(!IdList::contains(envelopeModulator->sideChainInputs(), sideChain->id())))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(IdList::insertSorted(&envelopeModulator->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&sideChain->mTargetModulators, envelopeModulator->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onConnectToModulator)(sideChain, envelopeModulator->id())));
    return ZEVO_OK;
}

ZEVO_RESULT SideChainEffectHandle::disconnectFromModulator(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    SideChainEffectModel* sideChain = nullptr;
    EnvelopeModulatorModel* envelopeModulator = nullptr;
    ZEVO_CHECK_RESULT(resolveModulatorLink(this, modulatorHandle, &sideChain, &envelopeModulator));
    if (!ZEVO_ASSERT(IdList::contains(envelopeModulator->sideChainInputs(), sideChain->id())))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(IdList::remove(&envelopeModulator->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::remove(&sideChain->mTargetModulators, envelopeModulator->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onDisconnectFromModulator)(sideChain, envelopeModulator->id())));
    return ZEVO_OK;
}

ZEVO_RESULT EventHandle::assignInputBus(const InputBusHandle& busHandle)
{
    EventModel* evt = model();
    if (!ZEVO_ASSERT(evt))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!guidIsValid(evt->inputBus())))
        return ZEVO_ERR_INVALID_PARAM;
    InputBusModel* bus = mLookup->get<InputBusModel>(busHandle.id());
    if (!ZEVO_ASSERT(bus))
        return ZEVO_ERR_INVALID_PARAM;
    evt->mInputBus = bus->id();
    bus->mOwnerEvent = evt->id();
    ZEVO_CHECK_RESULT(evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignInputBus)(evt, bus->id())));
    return ZEVO_OK;
}

ZEVO_RESULT EventHandle::assignMasterTrack(const MasterBusHandle& busHandle)
{
    EventModel* evt = model();
    if (!ZEVO_ASSERT(evt))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!guidIsValid(evt->masterTrack())))
        return ZEVO_ERR_INVALID_PARAM;
    MasterBusModel* masterTrack = mLookup->get<MasterBusModel>(busHandle.id());
    if (!ZEVO_ASSERT(masterTrack))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(!masterTrack->isGlobal()))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(!guidIsValid(masterTrack->mOwnerEvent)))
        return ZEVO_ERR_INVALID_PARAM;
    evt->mMasterTrack = masterTrack->id();
    masterTrack->mOwnerEvent = evt->id();
    ZEVO_CHECK_RESULT(
        evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignMasterTrack)(evt, masterTrack->id())));
    return ZEVO_OK;
}

ZEVO_RESULT EventHandle::assignTimeline(const TimelineHandle& timelineHandle)
{
    EventModel* evt = model();
    if (!ZEVO_ASSERT(evt))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!guidIsValid(evt->timeline())))
        return ZEVO_ERR_INVALID_PARAM;
    TimelineModel* timeline = mLookup->get<TimelineModel>(timelineHandle.id());
    if (!ZEVO_ASSERT(timeline))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(!timeline->isInUse()))
        return ZEVO_ERR_INVALID_PARAM;
    evt->mTimeline = timeline->id();
    timeline->mOwner = evt->id();
    ZEVO_CHECK_RESULT(propagateStructureChange(1, timeline, evt, mLookup));
    ZEVO_CHECK_RESULT(evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignTimeline)(evt, timeline->id())));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutHandle::connectParameter(const ParameterHandle& parameterHandle)
{
    ParameterLayoutModel* layout = model();
    if (!ZEVO_ASSERT(layout != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(!guidIsValid(layout->mParameter)))
        return ZEVO_ERR_INTERNAL;
    ParameterHandle own = parameterHandle;
    if (!ZEVO_ASSERT(own.isValid()))
        return ZEVO_ERR_INVALID_HANDLE;
    ParameterModel* parameter = mLookup->get<ParameterModel>(parameterHandle.id());
    if (!ZEVO_ASSERT(parameter != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(IdList::insertUnique(&parameter->mLayouts, layout->id()));
    layout->mParameter = parameter->id();
    ZEVO_CHECK_RESULT(layout->mParameterLayoutObservers.notify(
        Functor::call(&ParameterLayoutModelObserver::onConnectParameter)(layout, parameter->id())));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutHandle::disconnectParameter()
{
    ParameterLayoutModel* layout = model();
    if (!ZEVO_ASSERT(layout != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    ParameterModel* parameter =
        guidIsValid(layout->mParameter) ? mLookup->get<ParameterModel>(layout->mParameter) : nullptr;
    if (!ZEVO_ASSERT(parameter != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    const int index = IdList::find(parameter->mLayouts, layout->id());
    if (index < 0) {
        ZEVO_ASSERT_FAILED("isValid(*e)");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(parameter->mLayouts.erase(index));
    layout->mParameter = NULL_GUID;
    ZEVO_CHECK_RESULT(layout->mParameterLayoutObservers.notify(
        Functor::call(&ParameterLayoutModelObserver::onDisconnectParameter)(layout)));
    return ZEVO_OK;
}

} // namespace Zevo
