#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_playback_bus.h"
#include "zevo_playbacksystem.h"
#include "zevo_resource_loader.h"
#include "zevo_sound_loader.h"

namespace Zevo {

ZEVO_RESULT PlaybackSystem::acquireMasterBus(RuntimeBankModel* bank, MasterBusModel* bus)
{
    if (!bus) {
        ZEVO_ASSERT_FAILED("busModel");
        return ZEVO_ERR_INTERNAL;
    }
    if (mMasterBusInstance) {
        ZEVO_ASSERT_FAILED("mMasterBus == nullptr");
        return ZEVO_ERR_INTERNAL;
    }
    BusInstance* instance = nullptr;
    ZEVO_CHECK_RESULT(acquireBusInstance(bus->id(), GLOBAL_INDEX, &instance));
    const int mode = (int)bus->mOutputSpeakerMode;
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "PlaybackSystem::acquireMasterBus",
             "Setting master channel group format to %d\n", mode);
    if (mSystem && mode != ZEVO_SPEAKERMODE_DEFAULT) {
        ChannelGroup* master = nullptr;
        DSP* head = nullptr;
        int channels = 0;
        ZEVO_CHECK_RESULT(mSystem->getMasterChannelGroup(&master));
        ZEVO_CHECK_RESULT(master->getDSP(ZEVO_CHANNELCONTROL_DSP_HEAD, &head));
        ZEVO_CHECK_RESULT(mSystem->getSpeakerModeChannels(mode, &channels));
        ZEVO_CHECK_RESULT(head->setChannelFormat(0, channels, mode));
    }
    mMasterBusInstance = instance;
    mMasterBus = bus;
    mMasterBusAcquisitions++;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::releaseMasterBus(RuntimeBankModel* bank, MasterBusModel* bus)
{
    if (!bus) {
        ZEVO_ASSERT_FAILED("busModel");
        return ZEVO_ERR_INTERNAL;
    }
    mMasterBus = nullptr;
    if (!mMasterBusInstance)
        return ZEVO_OK;
    BusInstance* instance = mMasterBusInstance;
    mMasterBusInstance = nullptr;
    return ZEVO_TRACE(releaseBusInstance(instance));
}

ZEVO_RESULT PlaybackSystem::unloadBank(RuntimeBankModel* bank)
{
    // A bus still sounding its tail, or one whose output such a bus holds, outlives the models its bank frees:
    // it must no longer be found by its id (a reload makes a new instance) nor walked, as by monitoring, which
    // read the freed model.
    ZEVO_CHECK_RESULT(leaveBank(bank));
    return mResourceLoader ? ZEVO_TRACE(mResourceLoader->unloadBank(bank)) : ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::releaseSounds(bool force)
{
    return mSoundLoader ? ZEVO_TRACE(mSoundLoader->releaseSounds(force)) : ZEVO_OK;
}

} // namespace Zevo
