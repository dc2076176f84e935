// A bus's channel format and metering: the fader (or a return bus's return unit) mixes in the model's speaker
// mode, and metering sits on the first and last units of the chain.
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {

/// The model's speaker mode, with 0 standing for the engine's software format.
ZEVO_RESULT resolvedSpeakerMode(System* system, uint32_t modelMode, int* mode)
{
    if (modelMode != 0) {
        *mode = (int)modelMode;
        return ZEVO_OK;
    }
    ZEVO_SPEAKERMODE software = ZEVO_SPEAKERMODE_DEFAULT;
    ZEVO_CHECK_RESULT(system->getSoftwareFormat(nullptr, &software, nullptr));
    *mode = (int)software;
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT BusInstance::updateChannelFormat()
{
    if (!mChannelGroup)
        return ZEVO_OK;
    DSP* fader = nullptr;
    ZEVO_CHECK_RESULT(mChannelGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    const uint32_t modelMode = mModel->mInputChannelLayout;
    if (mReturnDSP) {
        int mode = 0;
        ZEVO_CHECK_RESULT(resolvedSpeakerMode(mPlayback->mSystem, modelMode, &mode));
        ZEVO_CHECK_RESULT(mReturnDSP->setParameterInt(1, (int)modelMode));
        ZEVO_CHECK_RESULT(mReturnDSP->setChannelFormat(0, 0, mode));
        return ZEVO_TRACE(fader->setChannelFormat(0, 0, 0));
    }
    // Pre-fader effects decide the format the fader receives; without them the fader mixes in the bus's own.
    if (mPreFaderEffects.count() > 0)
        return ZEVO_TRACE(fader->setChannelFormat(0, 0, 0));
    int mode = 0;
    ZEVO_CHECK_RESULT(resolvedSpeakerMode(mPlayback->mSystem, modelMode, &mode));
    return ZEVO_TRACE(fader->setChannelFormat(0, 0, mode));
}

ZEVO_RESULT BusInstance::applyMetering(bool enabled)
{
    if (!mChannelGroup)
        return ZEVO_OK;
    const bool all = mPlayback->mMeterAll;
    DSP* fader = nullptr;
    ZEVO_CHECK_RESULT(mChannelGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    const int pre = mPreFaderEffects.count(), post = mPostFaderEffects.count();
    if (pre == 0 && post == 0)
        return ZEVO_TRACE(fader->setMeteringEnabled(enabled, enabled || all));
    // The first unit meters what enters the bus, the last what leaves it.
    if (pre > 0)
        ZEVO_CHECK_RESULT(mPreFaderEffects[0]->setMeteringEnabled(enabled, all));
    else
        ZEVO_CHECK_RESULT(fader->setMeteringEnabled(enabled, all));
    if (post > 0)
        return ZEVO_TRACE(mPostFaderEffects[post - 1]->setMeteringEnabled(false, enabled || all));
    return ZEVO_TRACE(fader->setMeteringEnabled(false, enabled || all));
}

ZEVO_RESULT BusInstance::updateFormatAndMetering()
{
    ZEVO_CHECK_RESULT(updateChannelFormat());
    return ZEVO_TRACE(applyMetering(mMeteringEnabled));
}

ZEVO_RESULT BusInstance::setMeteringEnabled(bool enabled)
{
    if (enabled == mMeteringEnabled)
        return ZEVO_OK;
    mMeteringEnabled = enabled;
    return ZEVO_TRACE(applyMetering(enabled));
}

ZEVO_RESULT BusInstance::getMeteringInfo(DspMeteringInfo* input, DspMeteringInfo* output)
{
    if (!mChannelGroup)
        return ZEVO_ERR_INTERNAL;
    DSP* fader = nullptr;
    ZEVO_CHECK_RESULT(mChannelGroup->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader));
    if (input) {
        DSP* first = mPreFaderEffects.count() > 0 ? mPreFaderEffects[0]->mDSP : fader;
        ZEVO_CHECK_RESULT(first->getMeteringInfo(input, nullptr));
    }
    if (output) {
        const int post = mPostFaderEffects.count();
        DSP* last = post > 0 ? mPostFaderEffects[post - 1]->mDSP : fader;
        ZEVO_CHECK_RESULT(last->getMeteringInfo(nullptr, output));
    }
    return ZEVO_OK;
}

ZEVO_RESULT BusInstance::onSetInputChannelLayout(BusModel*, int) { return ZEVO_TRACE(updateChannelFormat()); }

} // namespace Zevo
