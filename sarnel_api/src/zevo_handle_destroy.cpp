// Destroying models through handles: every link the model holds or that points at it is cut with the
// operation an edit would use (so observers hear of each cut), then the model goes back to its factory.
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_modelhandle.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

namespace Zevo {

ZEVO_RESULT EffectHandle::destroy()
{
    EffectModel* m = mixinModel();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(m->mEffectObservers.notify(Functor::call(&EffectModelObserver::onDestroy)(m)));
    return ZEVO_OK;
}

namespace {

/// Disconnects every side-chain that feeds `effect`. Left in place, the side-chains would keep naming a
/// destroyed effect, and a new effect made under the same id would be fed on one side only.
ZEVO_RESULT disconnectSideChainInputs(EffectModel* effect, ObjectLookup* lookup)
{
    MixinValue<EffectHandle> self(effect->id(), lookup);
    while (effect->mSideChainInputs.count() > 0) {
        const ZEVO_GUID input = effect->mSideChainInputs[0];
        if (lookup->get<SideChainEffectModel>(input))
            ZEVO_CHECK_RESULT(SideChainEffectHandle(input, lookup).disconnectFrom(self));
        else
            ZEVO_CHECK_RESULT(effect->mSideChainInputs.erase(0));
    }
    return ZEVO_OK;
}

/// The steps every parameterized effect destroy shares after the observers were told.
template <typename H> ZEVO_RESULT destroyParameterizedEffect(H* handle)
{
    ZEVO_CHECK_RESULT(static_cast<EffectHandle*>(handle)->destroy());
    ParameterizedEffect* effect = handle->model();
    ZEVO_HANDLE_CHECK(effect != 0, "effect != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(disconnectSideChainInputs(effect, handle->lookup()));
    if (guidIsValid(effect->parentBus()))
        ZEVO_CHECK_RESULT(static_cast<EffectHandle*>(handle)->removeFromParentBus());
    ZEVO_CHECK_RESULT(detachProperties(effect, handle->lookup()));
    ZEVO_CHECK_RESULT(handle->releaseModel());
    return ZEVO_OK;
}

/// The steps of a group or master bus destroy.
template <typename H> ZEVO_RESULT destroyBusWithInputs(H* handle)
{
    BusWithInputsHandle inputs = handle->toBusWithInputs();
    for (;;) {
        BusWithInputs* bwi = inputs.model();
        if (!bwi) {
            ZEVO_ASSERT_FAILED("bwi");
            break;
        }
        if (bwi->mInputs.count() == 0)
            break;
        ZEVO_CHECK_RESULT(inputs.remove(MixinValue<RoutableHandle>(bwi->mInputs[0], handle->lookup())));
    }
    ZEVO_CHECK_RESULT(static_cast<RoutableHandle*>(handle)->detachOutput());
    ZEVO_CHECK_RESULT(static_cast<BusHandle*>(handle)->removeAllEffects());
    ZEVO_CHECK_RESULT(static_cast<MixerStripHandle*>(handle)->removeFromAllVCAs());
    PropertyOwner* owner = handle->model();
    ZEVO_HANDLE_CHECK(owner != 0, "owner != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(detachProperties(owner, handle->lookup()));
    ZEVO_CHECK_RESULT(handle->releaseModel());
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT BuiltInEffectHandle::destroy() { return destroyParameterizedEffect(this); }

ZEVO_RESULT PluginEffectHandle::destroy() { return destroyParameterizedEffect(this); }

ZEVO_RESULT SendEffectHandle::destroy()
{
    ZEVO_CHECK_RESULT(EffectHandle::destroy());
    SendEffectModel* send = model();
    ZEVO_HANDLE_CHECK(send != 0, "send != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(disconnectSideChainInputs(send, mLookup));
    if (guidIsValid(send->returnID()))
        ZEVO_CHECK_RESULT(disconnect());
    if (guidIsValid(send->parentBus()))
        ZEVO_CHECK_RESULT(removeFromParentBus());
    ZEVO_CHECK_RESULT(detachProperties(send, mLookup));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT SideChainEffectHandle::destroy()
{
    ZEVO_CHECK_RESULT(EffectHandle::destroy());
    SideChainEffectModel* sideChain = model();
    ZEVO_HANDLE_CHECK(sideChain != 0, "sideChain != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(disconnectSideChainInputs(sideChain, mLookup));
    // A target destroyed before the side-chain is still named here with nothing to disconnect: it is dropped,
    // or the side-chain could never be destroyed.
    while (sideChain->mTargetEffects.count() > 0) {
        const ZEVO_GUID target = sideChain->mTargetEffects[0];
        if (mLookup->find<EffectModel>(target))
            ZEVO_CHECK_RESULT(disconnectFrom(MixinValue<EffectHandle>(target, mLookup)));
        else
            ZEVO_CHECK_RESULT(sideChain->mTargetEffects.erase(0));
    }
    while (sideChain->mTargetModulators.count() > 0) {
        const ZEVO_GUID target = sideChain->mTargetModulators[0];
        if (mLookup->find<ModulatorModel>(target))
            ZEVO_CHECK_RESULT(disconnectFromModulator(ModelHandle<ModulatorModel>(target, mLookup)));
        else
            ZEVO_CHECK_RESULT(sideChain->mTargetModulators.erase(0));
    }
    if (guidIsValid(sideChain->parentBus()))
        ZEVO_CHECK_RESULT(removeFromParentBus());
    ZEVO_CHECK_RESULT(detachProperties(sideChain, mLookup));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT GroupBusHandle::destroy() { return destroyBusWithInputs(this); }

ZEVO_RESULT MasterBusHandle::destroy()
{
    MasterBusModel* bus = model();
    ZEVO_HANDLE_CHECK(bus, "bus", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!guidIsValid(bus->mOwnerEvent), "!bus->parent().isValid()", ZEVO_ERR_INVALID_PARAM);
    return destroyBusWithInputs(this);
}

ZEVO_RESULT ReturnBusHandle::destroy()
{
    BusWithSendsHandle sends = toBusWithSends();
    for (;;) {
        BusWithSends* bus = sends.model();
        if (!bus) {
            ZEVO_ASSERT_FAILED("bus != 0");
            break;
        }
        if (bus->mSends.count() == 0)
            break;
        ZEVO_CHECK_RESULT(sends.remove(SendEffectHandle(bus->mSends[0], mLookup)));
    }
    ZEVO_CHECK_RESULT(detachOutput());
    ZEVO_CHECK_RESULT(removeAllEffects());
    ZEVO_CHECK_RESULT(removeFromAllVCAs());
    ReturnBusModel* bus = model();
    ZEVO_HANDLE_CHECK(bus != 0, "bus != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(detachProperties(bus, mLookup));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT InputBusHandle::destroy()
{
    // Released with its links in place, the bus would stay named by the bus it feeds, its effects and its
    // VCAs, and none of those could be destroyed any more: cut them as for every other bus.
    ZEVO_CHECK_RESULT(detachOutput());
    ZEVO_CHECK_RESULT(removeAllEffects());
    ZEVO_CHECK_RESULT(removeFromAllVCAs());
    InputBusModel* bus = model();
    if (!ZEVO_ASSERT(bus != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    ZEVO_CHECK_RESULT(detachProperties(bus, mLookup));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT VCAHandle::destroy()
{
    ZEVO_CHECK_RESULT(strips().clear());
    ZEVO_CHECK_RESULT(removeFromAllVCAs());
    VCAModel* vca = model();
    ZEVO_HANDLE_CHECK(vca != 0, "vca != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(detachProperties(vca, mLookup));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

namespace {

/// The instrument destroy: timeline and layouts, output, properties (unless told not to), release.
template <typename H> ZEVO_RESULT destroyInstrument(H* handle, bool detachOwnProperties)
{
    InstrumentModel* m = handle->model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_CHECK_RESULT(static_cast<InstrumentHandle*>(handle)->detachFromTimelineAndLayouts());
    ZEVO_CHECK_RESULT(static_cast<RoutableHandle*>(handle)->detachOutput());
    if (detachOwnProperties)
        ZEVO_CHECK_RESULT(detachProperties(m, handle->lookup()));
    ZEVO_CHECK_RESULT(handle->releaseModel());
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT EventInstrumentHandle::destroy()
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    if (guidIsValid(m->mEvent))
        ZEVO_CHECK_RESULT(removeParentLink());
    return destroyInstrument(this, true);
}

ZEVO_RESULT EffectInstrumentHandle::destroy() { return destroyInstrument(this, false); }
ZEVO_RESULT ProgrammerInstrumentHandle::destroy() { return destroyInstrument(this, true); }
ZEVO_RESULT MultiInstrumentHandle::destroy() { return destroyInstrument(this, true); }
ZEVO_RESULT SpawningInstrumentHandle::destroy() { return destroyInstrument(this, true); }
ZEVO_RESULT WaveformInstrumentHandle::destroy() { return destroyInstrument(this, true); }

ZEVO_RESULT ParameterHandle::destroy()
{
    ParameterModel* param = model();
    ZEVO_HANDLE_CHECK(param != 0, "param != 0", ZEVO_ERR_INVALID_HANDLE);
    while (param->mLayouts.count() > 0)
        ZEVO_CHECK_RESULT(ParameterLayoutHandle(param->mLayouts[0], mLookup).disconnectParameter());
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT ControllerHandle::destroy()
{
    ControllerModel* controller = model();
    ZEVO_HANDLE_CHECK(controller != 0, "controller != 0", ZEVO_ERR_INVALID_HANDLE);
    if (guidIsValid(controller->mInput))
        ZEVO_CHECK_RESULT(ControllerListHandle(controller->mInput, mLookup).remove(*this));
    if (guidIsValid(controller->mOutput))
        ZEVO_CHECK_RESULT(
            PropertyControllerListHandle(controller->mOutput, mLookup, controller->mPropertyIndex).remove(*this));
    CurveHandle curve(controller->mCurve, mLookup);
    ZEVO_CHECK_RESULT(curve.releaseModel());
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT ModulatorHandle::destroy()
{
    ModulatorModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    if (guidIsValid(m->owner()))
        ZEVO_CHECK_RESULT(PropertyModulatorListHandle(m->owner(), mLookup, m->propertyIndex()).remove(*this));
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutHandle::destroy()
{
    ParameterLayoutModel* layout = model();
    ZEVO_HANDLE_CHECK(layout != 0, "layout != 0", ZEVO_ERR_INVALID_HANDLE);
    if (guidIsValid(layout->mParameter))
        ZEVO_CHECK_RESULT(disconnectParameter());
    if (guidIsValid(layout->parent())) {
        EventModel* evt = mLookup->get<EventModel>(layout->parent());
        ZEVO_HANDLE_CHECK(evt, "evt", ZEVO_ERR_INTERNAL);
        ZEVO_CHECK_RESULT(evt->mParameterLayouts.erase(IdList::find(evt->mParameterLayouts, layout->id())));
    }
    ZEVO_CHECK_RESULT(removeAllControllers());
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

ZEVO_RESULT EventHandle::destroy()
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt, "evt", ZEVO_ERR_INVALID_HANDLE);
    for (int i = 0; i < evt->mParameterLayouts.count(); i++) {
        ParameterLayoutModel* layout = mLookup->get<ParameterLayoutModel>(evt->mParameterLayouts[i]);
        ZEVO_HANDLE_CHECK(layout, "layout", ZEVO_ERR_INTERNAL);
        layout->mParent = NULL_GUID;
    }
    if (guidIsValid(evt->snapshot()))
        ZEVO_CHECK_RESULT(SnapshotHandle(evt->snapshot(), mLookup).destroy());
    while (evt->mParentInstruments.count() > 0)
        ZEVO_CHECK_RESULT(EventInstrumentHandle(evt->mParentInstruments[0], mLookup).clearEvent());
    ZEVO_CHECK_RESULT(releaseModel());
    return ZEVO_OK;
}

} // namespace Zevo
