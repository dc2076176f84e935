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

// Joins a send to its return bus: the bus lists the send's id and the send stores the bus's id.
// Ids are kept on both sides, not pointers, so each end is resolved through the lookup when
// needed.
ZEVO_RESULT SendEffectHandle::connect(const BusWithSendsHandle& busHandle)
{
    SendEffectModel* send = model();
    ZEVO_HANDLE_CHECK(send != 0, "send != 0", ZEVO_ERR_INVALID_HANDLE);
    BusWithSends* bus = mLookup->get<BusWithSends>(busHandle.id());
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!IdList::contains(bus->sends(), send->id()), "!bus->sends().contains(send->id())", ZEVO_ERR_INVALID_PARAM);
    // The insertion can fail, so it comes before the send's own field is set; on an error the send
    // does not name a bus that does not list it.
    ZEVO_CHECK_RESULT(IdList::insertSorted(&bus->mSends, send->id()));
    send->mReturnBus = bus->id();
    ZEVO_CHECK_RESULT(
        send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onConnect)(send, bus->id())));
    return ZEVO_OK;
}

// Takes no bus argument, because the send's stored id says which one to leave.
ZEVO_RESULT SendEffectHandle::disconnect()
{
    SendEffectModel* send = model();
    ZEVO_HANDLE_CHECK(send != 0, "send != 0", ZEVO_ERR_INVALID_HANDLE);
    // A send that was never connected and one whose bus no longer resolves both give a null bus
    // here, and so the same invalid-handle error.
    BusWithSends* bus = guidIsValid(send->returnID()) ? mLookup->get<BusWithSends>(send->returnID()) : nullptr;
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    const int index = IdList::find(bus->sends(), send->id());
    // The send names this bus but the bus does not list it. Neither side is changed in that case.
    if (index < 0) {
        ZEVO_ASSERT_FAILED("itr.isValid()");
        return ZEVO_ERR_INVALID_PARAM;
    }
    ZEVO_CHECK_RESULT(bus->mSends.erase(index));
    // Copied before the field is cleared, because observers are told which bus was left while the
    // send already shows none.
    const ZEVO_GUID returnBus = send->mReturnBus;
    send->mReturnBus = NULL_GUID;
    ZEVO_CHECK_RESULT(
        send->mSendEffectObservers.notify(Functor::call(&SendEffectModelObserver::onDisconnect)(send, returnBus)));
    return ZEVO_OK;
}

// A side-chain can feed several effects and an effect can take several side-chains, so both ends
// keep a list of ids. For example, linking S to E1 and E2 leaves S with two targets and each
// effect with one input.
ZEVO_RESULT SideChainEffectHandle::connectTo(const EffectHandle& effectHandle)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    EffectModel* effect = resolveThrough<EffectModel>(mLookup, effectHandle);
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    // Testing the effect's list is enough to catch a repeated link, because the two lists are
    // filled and emptied together.
    ZEVO_HANDLE_CHECK(!IdList::contains(effect->sideChainInputs(), sideChain->id()), "!effect->sideChainInputs().contains(sideChain->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&effect->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&sideChain->mTargetEffects, effect->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onConnectTo)(sideChain, effect->id())));
    return ZEVO_OK;
}

// Removes one link and leaves the side-chain's other targets alone. An effect that is not linked
// is an invalid parameter, not a silent success.
ZEVO_RESULT SideChainEffectHandle::disconnectFrom(const EffectHandle& effectHandle)
{
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    EffectModel* effect = resolveThrough<EffectModel>(mLookup, effectHandle);
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(IdList::contains(effect->sideChainInputs(), sideChain->id()), "effect->sideChainInputs().contains(sideChain->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::remove(&effect->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::remove(&sideChain->mTargetEffects, effect->id()));
    // Sent after both lists have changed, so an observer that reads either end finds the link
    // gone.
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
    ZEVO_HANDLE_CHECK(*sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    ModulatorModel* modulator = handle->lookup()->get<ModulatorModel>(modulatorHandle.id());
    ZEVO_HANDLE_CHECK(modulator != 0, "modulator != 0", ZEVO_ERR_INVALID_HANDLE);
    // This test is what makes the cast below valid: the lookup returns the general modulator type,
    // and the side-chain input list is reached through the envelope type. Modulators of another
    // mode are refused.
    ZEVO_HANDLE_CHECK(modulator->mode() == ModulationMode::Envelope, "modulator->mode() == ModulationMode::Envelope", ZEVO_ERR_INVALID_PARAM);
    *envelope = static_cast<EnvelopeModulatorModel*>(modulator);
    return ZEVO_OK;
}

} // namespace

// Works as connectTo() does, but the target is an envelope modulator and its id goes into the
// side-chain's separate list of modulators. One side-chain may feed effects and modulators at
// once.
ZEVO_RESULT SideChainEffectHandle::connectToModulator(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    SideChainEffectModel* sideChain = nullptr;
    EnvelopeModulatorModel* envelopeModulator = nullptr;
    ZEVO_CHECK_RESULT(resolveModulatorLink(this, modulatorHandle, &sideChain, &envelopeModulator));
    ZEVO_HANDLE_CHECK(!IdList::contains(envelopeModulator->sideChainInputs(), sideChain->id()), "!envelopeModulator->sideChainInputs().contains(sideChain->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&envelopeModulator->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::insertSorted(&sideChain->mTargetModulators, envelopeModulator->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onConnectToModulator)(sideChain, envelopeModulator->id())));
    return ZEVO_OK;
}

// Uses the same resolving step as connectToModulator(), so a modulator of the wrong mode is
// reported before the lists are looked at.
ZEVO_RESULT SideChainEffectHandle::disconnectFromModulator(const ModelHandle<ModulatorModel>& modulatorHandle)
{
    SideChainEffectModel* sideChain = nullptr;
    EnvelopeModulatorModel* envelopeModulator = nullptr;
    ZEVO_CHECK_RESULT(resolveModulatorLink(this, modulatorHandle, &sideChain, &envelopeModulator));
    ZEVO_HANDLE_CHECK(IdList::contains(envelopeModulator->sideChainInputs(), sideChain->id()), "envelopeModulator->sideChainInputs().contains(sideChain->id())", ZEVO_ERR_INVALID_PARAM);
    // The modulator's input list and the side-chain's target list each lose one id. Both must be
    // updated, since the duplicate test on connecting reads just the modulator's side.
    ZEVO_CHECK_RESULT(IdList::remove(&envelopeModulator->mSideChainInputs, sideChain->id()));
    ZEVO_CHECK_RESULT(IdList::remove(&sideChain->mTargetModulators, envelopeModulator->id()));
    ZEVO_CHECK_RESULT(sideChain->mSideChainEffectObservers.notify(
        Functor::call(&SideChainEffectModelObserver::onDisconnectFromModulator)(sideChain, envelopeModulator->id())));
    return ZEVO_OK;
}

// Gives the event its input bus, once: an event that already has one is refused, even when the
// same bus is passed again.
ZEVO_RESULT EventHandle::assignInputBus(const InputBusHandle& busHandle)
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt, "evt", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(evt->inputBus()), "!evt->inputBus().isValid()", ZEVO_ERR_INVALID_PARAM);
    InputBusModel* bus = mLookup->get<InputBusModel>(busHandle.id());
    ZEVO_HANDLE_CHECK(bus, "bus", ZEVO_ERR_INVALID_PARAM);
    evt->mInputBus = bus->id();
    // The link back lets the bus find its event; both fields are set before observers are told.
    bus->mOwnerEvent = evt->id();
    ZEVO_CHECK_RESULT(evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignInputBus)(evt, bus->id())));
    return ZEVO_OK;
}

// Beyond the single-assignment rule of assignInputBus(), this also tests the bus itself, which
// must be neither global nor owned by an event already.
ZEVO_RESULT EventHandle::assignMasterTrack(const MasterBusHandle& busHandle)
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt, "evt", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(evt->masterTrack()), "!evt->masterTrack().isValid()", ZEVO_ERR_INVALID_PARAM);
    MasterBusModel* masterTrack = mLookup->get<MasterBusModel>(busHandle.id());
    ZEVO_HANDLE_CHECK(masterTrack, "masterTrack", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!masterTrack->isGlobal(), "!masterTrack->isGlobal()", ZEVO_ERR_INVALID_PARAM);
    // One master bus serves one event. Without this test a second event could take the bus, and
    // the first would still name a track whose owner field points elsewhere.
    ZEVO_HANDLE_CHECK(!guidIsValid(masterTrack->mOwnerEvent), "!masterTrack->parent().isValid()", ZEVO_ERR_INVALID_PARAM);
    evt->mMasterTrack = masterTrack->id();
    masterTrack->mOwnerEvent = evt->id();
    ZEVO_CHECK_RESULT(
        evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignMasterTrack)(evt, masterTrack->id())));
    return ZEVO_OK;
}

// Ties a timeline to the event that plays it. The event must have no timeline yet, and the
// timeline must not be in use.
ZEVO_RESULT EventHandle::assignTimeline(const ModelHandle<TimelineModel, ControllerOwnerHandle>& timelineHandle)
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt, "evt", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(evt->timeline()), "!evt->timeline().isValid()", ZEVO_ERR_INVALID_PARAM);
    TimelineModel* timeline = mLookup->get<TimelineModel>(timelineHandle.id());
    ZEVO_HANDLE_CHECK(timeline, "timeline", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!timeline->isInUse(), "!timeline->isInUse()", ZEVO_ERR_INVALID_PARAM);
    evt->mTimeline = timeline->id();
    timeline->mOwner = evt->id();
    // Runs once both ids are in place, so the owner can already be followed from the timeline, and
    // before observers hear of the assignment.
    ZEVO_CHECK_RESULT(propagateStructureChange(1, timeline, evt, mLookup));
    ZEVO_CHECK_RESULT(evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAssignTimeline)(evt, timeline->id())));
    return ZEVO_OK;
}

// A layout has one parameter, while a parameter lists the layouts that use it. Two layouts on the
// same parameter give it two ids in mLayouts, and each layout stores the one parameter id. To
// change parameters, a layout must call disconnectParameter() first.
ZEVO_RESULT ParameterLayoutHandle::connectParameter(const ParameterHandle& parameterHandle)
{
    ParameterLayoutModel* layout = model();
    ZEVO_HANDLE_CHECK(layout != 0, "layout != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(layout->mParameter), "!layout->parameter().isValid()", ZEVO_ERR_INTERNAL);
    ParameterHandle own = parameterHandle;
    ZEVO_HANDLE_CHECK(own.isValid(), "parameterHandle.isValid()", ZEVO_ERR_INVALID_HANDLE);
    ParameterModel* parameter = mLookup->get<ParameterModel>(parameterHandle.id());
    ZEVO_HANDLE_CHECK(parameter != 0, "parameter != 0", ZEVO_ERR_INVALID_HANDLE);
    // Listed on the parameter first, so a failed insertion returns with the layout still
    // unconnected.
    ZEVO_CHECK_RESULT(IdList::insertUnique(&parameter->mLayouts, layout->id()));
    layout->mParameter = parameter->id();
    ZEVO_CHECK_RESULT(layout->mParameterLayoutObservers.notify(
        Functor::call(&ParameterLayoutModelObserver::onConnectParameter)(layout, parameter->id())));
    return ZEVO_OK;
}

// Starts from the layout's stored id, so an unconnected layout fails as an invalid handle. The
// parameter stays in place along with its other layouts.
ZEVO_RESULT ParameterLayoutHandle::disconnectParameter()
{
    ParameterLayoutModel* layout = model();
    ZEVO_HANDLE_CHECK(layout != 0, "layout != 0", ZEVO_ERR_INVALID_HANDLE);
    ParameterModel* parameter =
        guidIsValid(layout->mParameter) ? mLookup->get<ParameterModel>(layout->mParameter) : nullptr;
    ZEVO_HANDLE_CHECK(parameter != 0, "parameter != 0", ZEVO_ERR_INVALID_HANDLE);
    const int index = IdList::find(parameter->mLayouts, layout->id());
    // A parameter that does not list this layout means that the two sides disagree, reported as an
    // internal error before anything is changed.
    if (index < 0) {
        ZEVO_ASSERT_FAILED("isValid(*e)");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(parameter->mLayouts.erase(index));
    layout->mParameter = NULL_GUID;
    // Observers get the layout alone, and its parameter id is already null by now, so one that
    // needs the old parameter must have noted it when the layout was connected.
    ZEVO_CHECK_RESULT(layout->mParameterLayoutObservers.notify(
        Functor::call(&ParameterLayoutModelObserver::onDisconnectParameter)(layout)));
    return ZEVO_OK;
}

} // namespace Zevo
