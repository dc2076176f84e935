#include "zevo_playback_bus.h"

#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_held.h"
#include "zevo_instance_repository.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_event.h"
#include "zevo_playback_factory.h"
#include "zevo_playback_vca.h"
#include "zevo_vcamodel.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"

#include <math.h>

namespace Zevo {





BusInstance::BusInstance(PlaybackSystem* playback, BusModel* model, int index)
    : mPlayback(playback), mModel(model), mID(model->id()), mIndex(index)
{
}

BusInstance::~BusInstance()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    // The model may be gone already (a bank unloaded before its master bus instance): unlink without it.
    MixerStripObserver::observerNode()->removeNode();
    BusModelObserver::observerNode()->removeNode();
    while (!mObservers.isEmpty()) {
        LinkedListNode* node = mObservers.getNext();
        node->removeNode();
        if (ObserverBase* observer = ObserverLists::observerOf(node))
            static_cast<BusInstanceObserver*>(observer)->onDestroy(this);
    }
    unlinkDestroyedBusInstance(this);
    while (mVCAs.count() > 0) {
        VCAInstance* vca = mVCAs[mVCAs.count() - 1];
        vca->removeBusInstance(this, false);
        if (mPlayback->releaseVCAInstance(vca) != ZEVO_OK)
            ZEVO_ASSERT_FAILED("mPlayback->releaseVCAInstance(vca) == ZEVO_OK");
    }
    if (mInputs.count() > 0)
        ZEVO_ASSERT_FAILED("mInputs.count() == 0");
    if (mOutput) {
        BusInstance* output = mOutput;
        mOutput = nullptr;
        output->mInputCount--;
        for (int i = 0; i < output->mInputs.count(); i++) {
            if (output->mInputs[i] == this) {
                output->mInputs.erase(i);
                break;
            }
        }
        if (output->mIndex == GLOBAL_INDEX) {
            ZEVO_RESULT result = mPlayback->releaseBusInstance(output);
            if (result != ZEVO_OK)
                ZEVO_ASSERT_FAILED("mPlayback->releaseBusInstance(output) == ZEVO_OK");
        }
    }
    destroyEffects();
    if (mReturnDSP) {
        if (mChannelGroup)
            mChannelGroup->removeDSP(mReturnDSP);
        if (mReturnDSP->release() != ZEVO_OK)
            ZEVO_ASSERT_FAILED("mReturnDSP->release() == ZEVO_OK");
        mReturnDSP = nullptr;
    }
    mGroupObject = nullptr;
    if (mChannelGroup)
        mChannelGroup->release();
    mChannelGroup = nullptr;
}

ZEVO_RESULT BusInstance::init()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    const char* name = nullptr;
    switch (mModel->type()) {
    case ModelType_InputBus:
        if (!mModel->isGlobal()) {
            ZEVO_ASSERT_FAILED("bus->isGlobal()");
            return ZEVO_ERR_INTERNAL;
        }
        name = "Input Bus";
        break;
    case ModelType_GroupBus:
        name = "Group Bus";
        break;
    case ModelType_MasterBus:
        name = "Master Bus";
        break;
    case ModelType_ReturnBus:
        name = "ReturnBus";
        break;
    default:
        ZEVO_ASSERT_FAILED("bus kind");
        return ZEVO_ERR_INTERNAL;
    }
    System* system = mPlayback->mSystem;
    if (!ZEVO_ASSERT(system))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(system->createChannelGroup(name, &mChannelGroup));
    ZEVO_CHECK_RESULT(ChannelGroupI::validate(mChannelGroup, &mGroupObject, nullptr));
    // The group is the runtime's: a game that reaches it (an instance's or a bus's group) cannot free or move it.
    ZEVO_CHECK_RESULT(Held::hold(mChannelGroup, true));
    if (mModel->type() == ModelType_ReturnBus) {
        // What the sends mixed into the return unit enters the group at its tail.
        ZEVO_CHECK_RESULT(system->createDSPByType(ZEVO_DSP_TYPE_RETURN, &mReturnDSP));
        ZEVO_CHECK_RESULT(Held::hold(mReturnDSP, true));
        ZEVO_CHECK_RESULT(mReturnDSP->setActive(true));
        ZEVO_CHECK_RESULT(mChannelGroup->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, mReturnDSP));
    }
    ZEVO_CHECK_RESULT(mChannelGroup->setVolumeRamp(false));
    ZEVO_CHECK_RESULT(applyMetering(false));
    ZEVO_CHECK_RESULT(buildEffects());
    ZEVO_CHECK_RESULT(updateFormatAndMetering());
    ZEVO_CHECK_RESULT(mModel->mBusObservers.registerObserver(this));
    ZEVO_CHECK_RESULT(attachVCAs());
    // An event's tracks take their properties from the event's factory once it exists (their automation
    // belongs to the event); until then the model's fader stands.
    if (mIndex == GLOBAL_INDEX || (mParentEvent && mParentEvent->factory())) {
        ZEVO_CHECK_RESULT(initProperties());
    } else {
        mPitchPropertyRatio = semitonesToRatio(mModel->mPitch);
        ZEVO_CHECK_RESULT(applyPitch());
        ZEVO_CHECK_RESULT(applyVolume());
    }
    ZEVO_CHECK_RESULT(applyMute());
    ZEVO_CHECK_RESULT(applyPaused());
    return ZEVO_TRACE(mChannelGroup->setVolumeRamp(true));
}

ZEVO_RESULT BusInstance::attachVCAs()
{
    const DynamicArray<ZEVO_GUID>& ids = mModel->vcaList();
    for (int i = 0; i < ids.count(); i++) {
        VCAInstance* vca = nullptr;
        ZEVO_CHECK_RESULT(mPlayback->acquireVCAInstance(ids[i], GLOBAL_INDEX, &vca));
        ZEVO_RESULT result = vca->addBusInstance(this, false);
        if (result != ZEVO_OK) {
            mPlayback->releaseVCAInstance(vca);
            return ZEVO_TRACE(result);
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::onAddToVCA(MixerStrip*, VCAModel* vca)
{
    for (int i = 0; i < mVCAs.count(); i++)
        if (mVCAs[i]->model() == vca)
            return ZEVO_OK;
    VCAInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(mPlayback->acquireVCAInstance(vca->id(), GLOBAL_INDEX, &instance));
    const ZEVO_RESULT result = instance->addBusInstance(this, true);
    if (result != ZEVO_OK)
        mPlayback->releaseVCAInstance(instance);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT BusInstance::onRemoveFromVCA(MixerStrip*, VCAModel* vca)
{
    for (int i = 0; i < mVCAs.count(); i++) {
        VCAInstance* instance = mVCAs[i];
        if (instance->model() != vca)
            continue;
        ZEVO_CHECK_RESULT(instance->removeBusInstance(this, true));
        return ZEVO_TRACE(mPlayback->releaseVCAInstance(instance));
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::connectOutput(BusInstance* output)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (!ZEVO_ASSERT(output && !mOutput))
        return ZEVO_ERR_INTERNAL;
    if (output->mIndex != GLOBAL_INDEX && mIndex != GLOBAL_INDEX)
        ZEVO_CHECK_RESULT(output->mInputs.add(this));
    ZEVO_RESULT result = output->mChannelGroup->addGroup(mChannelGroup, true, nullptr);
    if (result != ZEVO_OK) {
        if (output->mInputs.count() > 0 && output->mInputs.last() == this)
            output->mInputs.erase(output->mInputs.count() - 1);
        return ZEVO_TRACE(result);
    }
    mOutput = output;
    output->mInputCount++;
    if (mIndex != GLOBAL_INDEX && output->mParentEvent)
        return ZEVO_TRACE(setParentEvent(output->mParentEvent));
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::leaveOutput()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    BusInstance* output = mOutput;
    if (!output || !mChannelGroup || !mPlayback->mSystem)
        return ZEVO_OK;
    ChannelGroup* master = nullptr;
    ZEVO_CHECK_RESULT(mPlayback->mSystem->getMasterChannelGroup(&master));
    ZEVO_CHECK_RESULT(master->addGroup(mChannelGroup, false, nullptr));
    DSP* head = nullptr;
    DSP* masterTail = nullptr;
    ZEVO_CHECK_RESULT(mChannelGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
    ZEVO_CHECK_RESULT(master->getDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, &masterTail));
    ZEVO_CHECK_RESULT(masterTail->disconnectFrom(head, nullptr));
    mOutput = nullptr;
    output->mInputCount--;
    for (int i = 0; i < output->mInputs.count(); i++) {
        if (output->mInputs[i] == this) {
            output->mInputs.erase(i);
            break;
        }
    }
    return output->mIndex == GLOBAL_INDEX ? ZEVO_TRACE(mPlayback->releaseBusInstance(output)) : ZEVO_OK;
}

ZEVO_RESULT BusInstance::applyVolume()
{
    // A bus whose model went with its bank rings out at the volume it had (a game's call on an instance that
    // is ending with that bank, from one of its callbacks, reaches it).
    if (!mChannelGroup || !mModel)
        return ZEVO_OK;
    const float fader = mHasVolumeProperty ? mVolumePropertyGain : decibelsToGain(mModel->mVolume);
    float v = mListenerGain * mOwnerLevel * mApiLevel * mModel->mGameVolume * fader;
    for (int i = 0; i < mVCAs.count(); i++)
        v *= mVCAs[i]->getFinalVolume();
    return ZEVO_TRACE(mChannelGroup->setVolume(engineGain(v)));
}

ZEVO_RESULT BusInstance::applyPitch()
{
    if (!mChannelGroup)
        return ZEVO_OK;
    const float pitch = mPitchPropertyRatio * mEventPitch;
    // A new pitch moves the clocks of everything below the group (a snapshot may set it inside the update):
    // parked instances are brought up to date and update again.
    if (pitch != mAppliedPitch) {
        mAppliedPitch = pitch;
        ZEVO_CHECK_RESULT(mPlayback->wakeParked());
    }
    return ZEVO_TRACE(mChannelGroup->setPitch(pitch));
}

ZEVO_RESULT BusInstance::initProperties()
{
    if (mPropertiesReady)
        return ZEVO_OK;
    mPropertiesReady = true;
    ZEVO_CHECK_RESULT(instanceFactory()->createPropertyInstances(this));
    ZEVO_CHECK_RESULT(mModel->mMixerStripObservers.registerObserver(this));
    ZEVO_CHECK_RESULT(refreshProperty(PropertyIndex::Pitch));
    return ZEVO_TRACE(refreshProperty(PropertyIndex::Volume));
}

ZEVO_RESULT BusInstance::initTrackProperties()
{
    ZEVO_CHECK_RESULT(initProperties());
    for (DynamicArray<EffectInstance*>* chain : { &mPreFaderEffects, &mPostFaderEffects })
        for (int i = 0; i < chain->count(); i++)
            ZEVO_CHECK_RESULT((*chain)[i]->initProperties());
    for (int i = 0; i < mInputs.count(); i++)
        ZEVO_CHECK_RESULT(mInputs[i]->initTrackProperties());
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::settleTrackEffects()
{
    for (DynamicArray<EffectInstance*>* chain : { &mPreFaderEffects, &mPostFaderEffects })
        for (int i = 0; i < chain->count(); i++)
            ZEVO_CHECK_RESULT((*chain)[i]->settle());
    for (int i = 0; i < mInputs.count(); i++)
        ZEVO_CHECK_RESULT(mInputs[i]->settleTrackEffects());
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::applyPropertyValue(uint32_t index, float value, bool)
{
    if (index == PropertyIndex::Volume) {
        mVolumePropertyGain = decibelsToGain(value);
        mHasVolumeProperty = true;
        return ZEVO_TRACE(applyVolume());
    }
    if (index == PropertyIndex::Pitch) {
        mPitchPropertyRatio = semitonesToRatio(value);
        return ZEVO_TRACE(applyPitch());
    }
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INTERNAL;
}

InstanceFactory* BusInstance::instanceFactory() const
{
    // An event's tracks are built before the event's own factory exists.
    if (mParentEvent && mParentEvent->factory())
        return mParentEvent->factory();
    return mPlayback->rootFactory();
}

void* BusInstance::modulatorContext() const { return mParentEvent ? &mParentEvent->modulators() : nullptr; }

ZEVO_RESULT BusInstance::onSetVolume(MixerStrip*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Volume)); }

ZEVO_RESULT BusInstance::onSetPitch(MixerStrip*, float) { return ZEVO_TRACE(refreshProperty(PropertyIndex::Pitch)); }

ZEVO_RESULT BusInstance::onRemoveProperty(PropertyOwner* owner, ModelProperty* property)
{
    // Without its property the volume falls back to the model's base volume until the next refresh.
    if (property && property->index() == PropertyIndex::Volume) {
        mHasVolumeProperty = false;
        ZEVO_CHECK_RESULT(applyVolume());
    }
    return ZEVO_TRACE(PropertyOwnerInstance::onRemoveProperty(owner, property));
}

bool BusInstance::isMuted() const { return mModel && (mModel->mMute != 0 || mModel->mGameMute != 0); }

ZEVO_RESULT BusInstance::applyMute()
{
    const bool muted = isMuted();
    // Sends and side-chains fall silent with their bus unless soloed.
    for (int i = 0; i < mPreFaderEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPreFaderEffects[i]->setOwnerMuted(muted));
    for (int i = 0; i < mPostFaderEffects.count(); i++)
        ZEVO_CHECK_RESULT(mPostFaderEffects[i]->setOwnerMuted(muted));
    if (mChannelGroup)
        mChannelGroup->setMute(muted);
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::onSetMute(BusModel*, bool) { return ZEVO_TRACE(applyMute()); }

ZEVO_RESULT BusInstance::applyPaused()
{
    return mChannelGroup && mModel ? ZEVO_TRACE(mChannelGroup->setPaused(mModel->mGamePaused != 0)) : ZEVO_OK;
}

ZEVO_RESULT BusInstance::setVolume(float level)
{
    if (!(level >= 0.0f)) {
        ZEVO_ASSERT_FAILED("level >= 0.0f");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mApiLevel = level;
    return ZEVO_TRACE(applyVolume());
}

ZEVO_RESULT BusInstance::isIdle(bool* idle) const
{
    *idle = true;
    if (!mChannelGroup)
        return ZEVO_OK;
    DSP* head = nullptr;
    ZEVO_CHECK_RESULT(mChannelGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
    return ZEVO_TRACE(head->getIdle(idle));
}

ZEVO_RESULT BusInstance::refreshClock()
{
    // The group belongs to this thread and lives until this bus releases it: its clocks are read without the
    // engine's API lock and handle check each time.
    return mGroupObject ? ZEVO_TRACE(mGroupObject->readOwnPublicDSPClock(&mClock, &mParentClock)) : ZEVO_OK;
}

float BusInstance::groupVolume() const
{
    float volume = 0.0f;
    if (mGroupObject && mGroupObject->getVolume(&volume) != ZEVO_OK)
        volume = 0.0f;
    return volume;
}

} // namespace Zevo
