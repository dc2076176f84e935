#include "zevo_playback_bus.h"

#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_instance_repository.h"
#include "zevo_playback_vca.h"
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
    // Leaves the strip's observers without touching the model, which may already be gone.
    observerNode()->removeNode();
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
    if (mChannelGroup)
        mChannelGroup->release();
    mChannelGroup = nullptr;
}

ZEVO_RESULT BusInstance::init()
{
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
    default:
        // Return buses feed from the engine's return unit, which the engine does not offer yet.
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "BusInstance::init",
                 "Return bus %s needs the engine's return unit, which is not available\n", GuidText(mID).c_str());
        return ZEVO_ERR_PLUGIN_UNAVAILABLE;
    }
    System* system = mPlayback->mSystem;
    if (!ZEVO_ASSERT(system))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(system->createChannelGroup(name, &mChannelGroup));
    ZEVO_CHECK_RESULT(mChannelGroup->setVolumeRamp(false));
    ZEVO_CHECK_RESULT(buildEffects());
    ZEVO_CHECK_RESULT(attachVCAs());
    ZEVO_CHECK_RESULT(applyPitch());
    ZEVO_CHECK_RESULT(applyVolume());
    ZEVO_CHECK_RESULT(applyMute());
    ZEVO_CHECK_RESULT(applyPaused());
    ZEVO_CHECK_RESULT(mChannelGroup->setVolumeRamp(true));
    return ZEVO_TRACE(mModel->mMixerStripObservers.registerObserver(this));
}

ZEVO_RESULT BusInstance::onSetVolume(MixerStrip*, float) { return ZEVO_TRACE(applyVolume()); }

ZEVO_RESULT BusInstance::onSetPitch(MixerStrip*, float) { return ZEVO_TRACE(applyPitch()); }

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

ZEVO_RESULT BusInstance::connectOutput(BusInstance* output)
{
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

ZEVO_RESULT BusInstance::applyVolume()
{
    if (!mChannelGroup)
        return ZEVO_OK;
    float v = mOwnerLevel * mApiLevel * mModel->mGameVolume * decibelsToGain(mModel->mVolume);
    for (int i = 0; i < mVCAs.count(); i++)
        v *= mVCAs[i]->getFinalVolume();
    return ZEVO_TRACE(mChannelGroup->setVolume(v));
}

ZEVO_RESULT BusInstance::applyPitch()
{
    if (!mChannelGroup)
        return ZEVO_OK;
    return ZEVO_TRACE(mChannelGroup->setPitch(semitonesToRatio(mModel->mPitch) * mEventPitch));
}

ZEVO_RESULT BusInstance::applyMute()
{
    if (mChannelGroup)
        mChannelGroup->setMute(mModel->mMute != 0 || mModel->mGameMute != 0);
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::applyPaused()
{
    return mChannelGroup ? ZEVO_TRACE(mChannelGroup->setPaused(mModel->mGamePaused != 0)) : ZEVO_OK;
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
    if (!mChannelGroup)
        return ZEVO_OK;
    return ZEVO_TRACE(mChannelGroup->getDSPClock(&mClock, &mParentClock));
}

} // namespace Zevo
