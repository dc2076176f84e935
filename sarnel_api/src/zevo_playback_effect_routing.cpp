// What sends and side-chains connect outside their chain: a send's level into its return, a side-chain's
// signal into the side-chain inputs of its target effects of the same instance index.
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_dsp_send.h"
#include "zevo_effect.h"
#include "zevo_held.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

#include <math.h>

namespace Zevo {

namespace {

/// 28 with its assertion unless `dsp` is a unit of `wanted` type.
ZEVO_RESULT checkType(DSP* dsp, int wanted, const char* assertion)
{
    int type = 0;
    if (dsp)
        ZEVO_CHECK_RESULT(dsp->getType(&type));
    if (!dsp || type != wanted) {
        ZEVO_ASSERT_FAILED(assertion);
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

/// Whether the bus `id` is global or, a track, plays down a chain of tracks that ends in an event's master track
/// (whose output is none) and never into a global bus. An unknown id is left to the lookup that reports it.
bool isTrackChain(ObjectLookup* lookup, ZEVO_GUID id)
{
    // A chain longer than this loops, which the bus factory refuses.
    for (int step = 0; lookup && step < 64 && guidIsValid(id); step++) {
        const BusModel* bus = lookup->find<BusModel>(id);
        if (!bus)
            return true;
        if (bus->isGlobal())
            return step == 0;
        id = bus->outputBus();
    }
    return true;
}

} // namespace

ZEVO_RESULT EffectInstance::updateSendLevel()
{
    ZEVO_CHECK_RESULT(checkType(mDSP, ZEVO_DSP_TYPE_SEND, "type == ZEVO_DSP_TYPE_SEND"));
    const SendEffectModel* send = static_cast<const SendEffectModel*>(mModel);
    float gain = 0.0f;
    if (!mOwnerMuted || send->mSolo) {
        const float level = mLevelOverrideSet ? mLevelOverride : send->mLevel;
        // No upper clamp: a send may feed its return louder than unity.
        gain = level > -80.0f ? powf(10.0f, level * 0.05f) : 0.0f;
    }
    return ZEVO_TRACE(mDSP->setParameterFloat(1, gain));
}

ZEVO_RESULT EffectInstance::setLevelOverride(float decibels)
{
    mLevelOverride = decibels;
    mLevelOverrideSet = true;
    return ZEVO_TRACE(updateSendLevel());
}

ZEVO_RESULT EffectInstance::clearLevelOverride()
{
    mLevelOverrideSet = false;
    return ZEVO_TRACE(updateSendLevel());
}

ZEVO_RESULT EffectInstance::connectReturnOutput(const ZEVO_GUID& returnBusId)
{
    ZEVO_CHECK_RESULT(checkType(mDSP, ZEVO_DSP_TYPE_SEND, "type == ZEVO_DSP_TYPE_SEND"));
    // An event's send made its return a track of the event: a return that is no global bus yet plays into one
    // (a damaged bank cleared its flag) would be a track of no tree, which nothing takes down. It sends nowhere.
    if (mInstanceIndex != GLOBAL_INDEX && !isTrackChain(mPlayback->mLookup, returnBusId)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EffectInstance::connectReturnOutput",
                 "Send %s: its return bus %s is no global bus, yet plays into one.\n", GuidText(mModelId).c_str(),
                 GuidText(returnBusId).c_str());
        return ZEVO_OK;
    }
    BusInstanceObserver* observer = this;
    BusInstance* bus = nullptr;
    ZEVO_CHECK_RESULT(mPlayback->acquireBusInstance(returnBusId, mInstanceIndex, &bus));
    if (observer->observerNode()->isLinked()) {
        // Already connected: the new reference goes back and the send keeps the return it has.
        mPlayback->releaseBusInstance(bus);
        ZEVO_ASSERT_FAILED("node && node->count() == 0");
        return ZEVO_ERR_INTERNAL;
    }
    mReturnBus = bus;
    ZEVO_CHECK_RESULT(ObserverLists::registerObserver(mReturnBus->mObservers, observer));
    // The reference counts where the instance is shared, which its index says (a global bus's send reaches a
    // return at the global index whatever the return's model says).
    mReturnIsGlobal = mReturnBus->mIndex == GLOBAL_INDEX;
    ZEVO_CHECK_RESULT(checkType(mReturnBus->mReturnDSP, ZEVO_DSP_TYPE_RETURN, "type == ZEVO_DSP_TYPE_RETURN"));
    int id = -1;
    ZEVO_CHECK_RESULT(mReturnBus->mReturnDSP->getParameterInt(0, &id, nullptr, 0));
    return ZEVO_TRACE(mDSP->setParameterInt(0, id));
}

ZEVO_RESULT EffectInstance::disconnectReturnOutput()
{
    ZEVO_CHECK_RESULT(checkType(mDSP, ZEVO_DSP_TYPE_SEND, "type == ZEVO_DSP_TYPE_SEND"));
    ZEVO_CHECK_RESULT(mDSP->setParameterInt(0, -1));
    if (mReturnBus) {
        static_cast<BusInstanceObserver*>(this)->observerNode()->removeNode();
        ZEVO_CHECK_RESULT(mPlayback->releaseBusInstance(mReturnBus));
    }
    mReturnBus = nullptr;
    return ZEVO_OK;
}

void EffectInstance::onDestroy(BusInstance* bus)
{
    if (bus == mReturnBus)
        mReturnBus = nullptr;
}

void EffectInstance::forgetModel()
{
    if (mForgotten)
        return;
    if (mSideChainConnected && mKind == ModelType_SideChainEffect) {
        const DynamicArray<ZEVO_GUID>& targets = static_cast<const SideChainEffectModel*>(mModel)->mTargetEffects;
        for (int i = 0; i < targets.count(); i++)
            if (disconnectFromTarget(targets[i]) != ZEVO_OK)
                ZEVO_ASSERT_FAILED("disconnectFromTarget(target) == ZEVO_OK");
        mSideChainConnected = false;
    }
    mForgotten = true;
}

ZEVO_RESULT EffectInstance::updateSideChainConnections()
{
    if (mForgotten)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(checkType(mDSP, ZEVO_DSP_TYPE_MIXER, "type == ZEVO_DSP_TYPE_MIXER"));
    const SideChainEffectModel* sideChain = static_cast<const SideChainEffectModel*>(mModel);
    const bool wanted = sideChain->mActive != 0 && (!mOwnerMuted || sideChain->mSolo != 0);
    if (wanted == mSideChainConnected)
        return ZEVO_OK;
    const DynamicArray<ZEVO_GUID>& targets = sideChain->mTargetEffects;
    for (int i = 0; i < targets.count(); i++)
        ZEVO_CHECK_RESULT(wanted ? connectToTarget(targets[i]) : disconnectFromTarget(targets[i]));
    mSideChainConnected = wanted;
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::connectToTarget(const ZEVO_GUID& targetId)
{
    EffectInstance* target = mPlayback->effectFactory()->find(targetId, mInstanceIndex);
    return target ? ZEVO_TRACE(target->addSideChainInput(this)) : ZEVO_OK;
}

ZEVO_RESULT EffectInstance::disconnectFromTarget(const ZEVO_GUID& targetId)
{
    EffectInstance* target = mPlayback->effectFactory()->find(targetId, mInstanceIndex);
    return target ? ZEVO_TRACE(target->removeSideChainInput(this)) : ZEVO_OK;
}

namespace {

/// An envelope follower reads its side-chain's meter itself and takes no unit connection.
bool takesNoSideChainUnit(const EffectModel* model)
{
    return model->type() == ModelType_BuiltInEffect &&
           static_cast<const BuiltInEffectModel*>(model)->mDSPType == ZEVO_DSP_TYPE_ENVELOPEFOLLOWER;
}

} // namespace

ZEVO_RESULT EffectInstance::addSideChainInput(EffectInstance* sideChain)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (takesNoSideChainUnit(mModel))
        return ZEVO_OK;
    DSPConnection* connection = nullptr;
    ZEVO_CHECK_RESULT(mDSP->addInput(sideChain->mDSP, &connection, ZEVO_DSPCONNECTION_TYPE_SIDECHAIN));
    ZEVO_RESULT result = mSideChainLinks.add(SideChainLink { sideChain, connection });
    if (result != ZEVO_OK)
        mDSP->disconnectFrom(sideChain->mDSP, connection);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT EffectInstance::removeSideChainInput(EffectInstance* sideChain)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (takesNoSideChainUnit(mModel))
        return ZEVO_OK;
    // Without the connection itself the engine would take the first connection between the two units, which
    // is the chain's own when the side-chain sits right before this unit: the sound path would be cut.
    for (int i = 0; i < mSideChainLinks.count(); i++) {
        if (mSideChainLinks[i].sideChain != sideChain)
            continue;
        DSPConnection* connection = mSideChainLinks[i].connection;
        mSideChainLinks.erase(i);
        return ZEVO_TRACE(mDSP->disconnectFrom(sideChain->mDSP, connection));
    }
    return ZEVO_OK;
}

void EffectInstance::forgetSideChainInput(EffectInstance* sideChain)
{
    for (int i = mSideChainLinks.count() - 1; i >= 0; i--)
        if (mSideChainLinks[i].sideChain == sideChain)
            mSideChainLinks.erase(i);
}

ZEVO_RESULT EffectInstance::connectSideChainInputs()
{
    const DynamicArray<ZEVO_GUID>& inputs = mModel->sideChainInputs();
    for (int i = 0; i < inputs.count(); i++) {
        EffectInstance* sideChain = mPlayback->effectFactory()->find(inputs[i], mInstanceIndex);
        if (sideChain && sideChain->mSideChainConnected)
            ZEVO_CHECK_RESULT(addSideChainInput(sideChain));
    }
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstance::onSetSolo(SendEffectModel*, bool) { return ZEVO_TRACE(updateSendLevel()); }

ZEVO_RESULT EffectInstance::onSetSendLevel(SendEffectModel*, float)
{
    ZEVO_CHECK_RESULT(checkType(mDSP, ZEVO_DSP_TYPE_SEND, "type == ZEVO_DSP_TYPE_SEND"));
    return ZEVO_TRACE(refreshProperty(0));
}

ZEVO_RESULT EffectInstance::onConnect(SendEffectModel*, const ZEVO_GUID& returnBus)
{
    return ZEVO_TRACE(connectReturnOutput(returnBus));
}

ZEVO_RESULT EffectInstance::onDisconnect(SendEffectModel*, const ZEVO_GUID&)
{
    return ZEVO_TRACE(disconnectReturnOutput());
}

ZEVO_RESULT EffectInstance::onSetSolo(SideChainEffectModel*, bool) { return ZEVO_TRACE(updateSideChainConnections()); }

ZEVO_RESULT EffectInstance::onSetEnabled(SideChainEffectModel*, bool) { return ZEVO_TRACE(updateSideChainConnections()); }

ZEVO_RESULT EffectInstance::onConnectTo(SideChainEffectModel*, const ZEVO_GUID& target)
{
    return mSideChainConnected ? ZEVO_TRACE(connectToTarget(target)) : ZEVO_OK;
}

ZEVO_RESULT EffectInstance::onDisconnectFrom(SideChainEffectModel*, const ZEVO_GUID& target)
{
    return mSideChainConnected ? ZEVO_TRACE(disconnectFromTarget(target)) : ZEVO_OK;
}

} // namespace Zevo
