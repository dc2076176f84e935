// The output's mix step: one block of the DSP graph per call, converted to the device format, with the user and
// plug-in callbacks around it. Runs on the mixer thread (or the thread that drives a non-real-time output).
#include "zevo_channelgroupi.h"
#include "zevo_debug.h"
#include "zevo_downmix.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_convert.h"
#include "zevo_dsp_graph.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_output.h"
#include "zevo_pluginfactory.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

int outputBytesPerSample(ZEVO_SOUND_FORMAT format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8:
        return 1;
    case ZEVO_SOUND_FORMAT_PCM16:
        return 2;
    case ZEVO_SOUND_FORMAT_PCM24:
        return 3;
    case ZEVO_SOUND_FORMAT_PCM32:
    case ZEVO_SOUND_FORMAT_PCMFLOAT:
        return 4;
    default:
        return 0;
    }
}

namespace {

// System callback types around each mix step.
const unsigned int kCallbackPreMix = 0x20;
const unsigned int kCallbackPostMix = 0x40;
const unsigned int kCallbackMidMix = 0x100;

} // namespace

ZEVO_RESULT Output::mixCallback(ZEVO_OUTPUT_STATE* state, void* buffer, unsigned int length)
{
    return fromState(state)->mix(buffer, length);
}

void* Output::allocCallback(unsigned int size, unsigned int align, const char* file, int line)
{
    return gGlobals->mMemPool->allocAligned(size, align ? (int)align : 16, file, line, 0x10, false);
}

void Output::freeCallback(void* ptr, const char* file, int line)
{
    if (ptr)
        gGlobals->mMemPool->freeAligned(ptr, file, line);
}

ZEVO_RESULT Output::copyPortCallback(ZEVO_OUTPUT_STATE* state, unsigned long long portId, void* buffer,
                                     unsigned int length)
{
    return fromState(state)->readFromPort(portId, buffer, length);
}

ZEVO_RESULT Output::mix(void* buffer, unsigned int length)
{
    if (!buffer)
        return ZEVO_ERR_INVALID_PARAM;
    unsigned int savedFloatMode = 0;
    ZEVO_OS_DenormalFlush_Enable(&savedFloatMode);
    mSystem->mDSPTimeMeter.begin();

    ZEVO_RESULT result = ZEVO_OK;
    const unsigned int samples = length * (unsigned int)(mNumChannels > 0 ? mNumChannels : 0);
    float* target = (float*)buffer;
    if (mFormat != ZEVO_SOUND_FORMAT_PCMFLOAT) {
        // The scratch block is made before the mixer runs; an output mixed without a start makes it here once.
        if (!mMixScratch || mMixScratchSamples < samples) {
            if (prepareMixScratch() != ZEVO_OK || mMixScratchSamples < samples) {
                mSystem->mDSPTimeMeter.end(95.0f);
                ZEVO_OS_DenormalFlush_Restore(savedFloatMode);
                return ZEVO_ERR_MEMORY;
            }
        }
        target = mMixScratch;
    }

    // Without an output resampler the device runs at the engine rate and takes exactly one block.
    if (length != mSystem->mDSPBlockSize) {
        ZEVO_ASSERT_FAILED("length == mSystem->mDSPBlockSize");
        result = ZEVO_ERR_TOO_LONG;
    } else {
        result = mixBlock(target, length);
        if (result != ZEVO_OK)
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Output::mix", "Error during mix.  ZEVO_RESULT = %2d -- %s\n",
                     (int)result, ZEVO_ErrorString(result));
    }
    if (result == ZEVO_OK && mFormat != ZEVO_SOUND_FORMAT_PCMFLOAT)
        result = convertSampleFormat(buffer, target, mFormat, ZEVO_SOUND_FORMAT_PCMFLOAT, samples, 1, 1, 1.0f, true);

    mSystem->mDSPTimeMeter.end(95.0f);
    ZEVO_OS_DenormalFlush_Restore(savedFloatMode);
    return result;
}

ZEVO_RESULT Output::mixResampleCallback(void* context, void* buffer, unsigned int frames, unsigned int* read)
{
    Output* output = (Output*)context;
    if (!output || !buffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (read)
        *read = 0;
    ZEVO_RESULT result = output->mixBlock((float*)buffer, frames);
    if (result != ZEVO_OK) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Output::mixResampleCallback",
                 "Error during mix.  ZEVO_RESULT = %2d -- %s\n", (int)result, ZEVO_ErrorString(result));
        return result;
    }
    if (read)
        *read = frames;
    return ZEVO_OK;
}

ZEVO_RESULT Output::mixBlock(float* buffer, unsigned int length) noexcept
{
    if (length != mSystem->mDSPBlockSize)
        ZEVO_ASSERT_FAILED("length == mSystem->mDSPBlockSize");
    DSPI* head = nullptr;
    ZEVO_RESULT result = beginMix(length, &head);
    if (result == ZEVO_OK)
        result = readMasterMix(buffer, length, head);
    endMix();
    return result;
}

DSPI* Output::masterHead() const noexcept
{
    ChannelGroupI* master = mSystem->mMasterChannelGroup;
    return master ? master->mDSPHead : nullptr;
}

ZEVO_RESULT Output::beginMix(unsigned int length, DSPI** headOut) noexcept
{
    SystemI* system = mSystem;
    if (system->mCallback && (system->mCallbackMask & kCallbackPreMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackPreMix, nullptr, nullptr, system->mCallbackUserData);
    // Locks 0, 2 and 3 in that order; 2 only while queued graph edits are applied and the job list is made.
    system->enterCrit(ZEVO_CRIT_MIXER);
    system->enterCrit(ZEVO_CRIT_MIXER_GRAPH);
    const bool queueLock = system->mCrit[ZEVO_CRIT_DSP] != nullptr;
    if (queueLock)
        system->enterCrit(ZEVO_CRIT_DSP);
    ZEVO_RESULT result = system->flushDSPQueue(false);
    __atomic_store_n(&mQueueTick, mMixTick + 1, __ATOMIC_RELAXED);
    // Taken with the edits: the master group changes its chain under the queue's lock, head and edits together.
    DSPI* head = masterHead();
    *headOut = head;
    if (queueLock)
        system->leaveCrit(ZEVO_CRIT_DSP);
    system->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
    notifyPluginsMixStage(0);
    if (result == ZEVO_OK && head)
        result = prepareJobList(system, head, length, (int)mMixTick);
    // Captured audio reaches the record sounds before the units of this block run.
    // The pump's failures end recordings; they never fail the block.
    if (result == ZEVO_OK)
        ZEVO_TRACE(system->updateRecord());
    // Read by other threads (voices' finished and stop clocks): a new tick means this block's queued edits ran.
    __atomic_store_n(&mMixTick, mMixTick + 1, __ATOMIC_RELEASE);
    system->leaveCrit(ZEVO_CRIT_MIXER_GRAPH);
    system->fireInternalCallback(0x100001u, nullptr, nullptr);
    if (system->mCallback && (system->mCallbackMask & kCallbackMidMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackMidMix, nullptr, nullptr, system->mCallbackUserData);
    notifyPluginsMixStage(2);
    return result;
}

ZEVO_RESULT Output::readMasterMix(float* buffer, unsigned int length, DSPI* head) noexcept
{
    SystemI* system = mSystem;
    const int channels = mNumChannels > 0 ? mNumChannels : 0;
    if (!head) {
        // An engine without a master group has nothing to play.
        memset(buffer, 0, (size_t)length * (size_t)channels * sizeof(float));
        return ZEVO_OK;
    }
    const int mixChannels = system->mSpeakerModeChannels > 0 ? system->mSpeakerModeChannels
                                                              : getChannelsFromSpeakerMode(system->mSpeakerMode);
    DSPBufferHandle block;
    ZEVO_CHECK_RESULT(executeJobList(&system->mDSPJobList, length, system->mSpeakerMode, mixChannels, &block));
    mixObjects3D(block.getBuffer(), block.mChannels, length);
    DownMix* downMix = system->mDownMix;
    if (downMix) {
        ZEVO_ASSERT(downMix->getInputChannels() == (int)block.mChannels);
        ZEVO_ASSERT(downMix->getOutputChannels() == channels);
        ZEVO_RESULT result = downMix->process(block.getBuffer(), buffer, length);
        if (result != ZEVO_OK)
            return result;
    } else {
        ZEVO_ASSERT(channels == (int)block.mChannels);
        const int copied = channels < block.mChannels ? channels : block.mChannels;
        if (copied == channels) {
            memcpy(buffer, block.getBuffer(), (size_t)length * (size_t)channels * sizeof(float));
        } else {
            memset(buffer, 0, (size_t)length * (size_t)channels * sizeof(float));
            for (unsigned int f = 0; f < length; f++)
                for (int c = 0; c < copied; c++)
                    buffer[f * (unsigned int)channels + (unsigned int)c]
                        = block.getBuffer()[f * (unsigned int)block.mChannels + (unsigned int)c];
        }
    }
    block.release();
    reorderChannels(buffer, length, channels, mChannelOrder);
    return ZEVO_OK;
}

void Output::endMix() noexcept
{
    SystemI* system = mSystem;
    notifyPluginsMixStage(1);
    system->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    system->leaveCrit(ZEVO_CRIT_MIXER);
    if (system->mCallback && (system->mCallbackMask & kCallbackPostMix))
        system->mCallback((ZEVO_SYSTEM*)system, kCallbackPostMix, nullptr, nullptr, system->mCallbackUserData);
}

namespace {

float objectPriority(const ZEVO_OUTPUT_OBJECT3DINFO* info) { return info->active ? info->priority : 1.0f; }

} // namespace

void Output::mixObjects3D(float* buffer, int channels, unsigned int length) noexcept
{
    SystemI* system = mSystem;
    if (!system || !system->mObject3DCount)
        return;
    system->enterCrit(ZEVO_CRIT_OBJECT3D);
    const bool renders = mDescription.object3dgetinfo && mDescription.object3dalloc && mDescription.object3dfree
                         && mDescription.object3dupdate;
    int maxObjects = 0;
    if (renders && mDescription.object3dgetinfo(&mState, &maxObjects) != ZEVO_OK)
        maxObjects = 0;
    ZEVO_OUTPUT_OBJECT3DINFO** list = system->mObject3DHead;
    const int count = system->mObject3DCount;
    const int rendered = maxObjects < count ? (maxObjects > 0 ? maxObjects : 0) : count;
    if (rendered > 0 && rendered < count) {
        // The least important first: they lose their back-end objects and join the bed.
        for (int i = 1; i < count; i++) {
            ZEVO_OUTPUT_OBJECT3DINFO* moving = list[i];
            int j = i - 1;
            while (j >= 0 && objectPriority(list[j]) < objectPriority(moving)) {
                list[j + 1] = list[j];
                j--;
            }
            list[j + 1] = moving;
        }
    }
    for (int i = 0; i < count; i++) {
        ZEVO_OUTPUT_OBJECT3DINFO* info = list[i];
        if (i < count - rendered || !info->active) {
            if (info->object) {
                mDescription.object3dfree(&mState, info->object);
                info->object = nullptr;
            }
        } else if (!info->object && mDescription.object3dalloc(&mState, &info->object) != ZEVO_OK) {
            info->object = nullptr;
        }
        ZEVO_RESULT result = ZEVO_OK;
        if (info->object)
            result = mDescription.object3dupdate(&mState, info->object, info);
        else if (info->active && info->connection)
            result = info->connection->mix(buffer, info->buffer, false, channels, 1, 0, length, false);
        info->index = i;
        info->active = false;
        if (result != ZEVO_OK)
            break;
    }
    system->leaveCrit(ZEVO_CRIT_OBJECT3D);
}

void Output::freeObjects3D()
{
    SystemI* system = mSystem;
    if (!system || !mDescription.object3dfree)
        return;
    system->enterCrit(ZEVO_CRIT_OBJECT3D);
    for (int i = 0; i < system->mObject3DCount; i++) {
        ZEVO_OUTPUT_OBJECT3DINFO* info = system->mObject3DHead[i];
        if (info->object)
            mDescription.object3dfree(&mState, info->object);
        info->object = nullptr;
    }
    system->leaveCrit(ZEVO_CRIT_OBJECT3D);
}

void Output::notifyPluginsMixStage(int stage) noexcept
{
    PluginFactory* factory = mSystem ? mSystem->mPluginFactory : nullptr;
    if (!factory)
        return;
    LinkedListNode* hooks = &factory->getMixHookList();
    ZEVO_DSP_STATE state;
    memset(&state, 0, sizeof(state));
    state.functions = &mSystem->mDSPStateFunctions;
    state.systemobject = mSystem->mIndex;
    for (LinkedListNode* n = hooks->getNext(); n != hooks; n = n->getNext()) {
        DSPNode* node = (DSPNode*)n->getData();
        if (node && node->mClass.mDescription && node->mClass.mDescription->sys_mix)
            node->mClass.mDescription->sys_mix(&state, stage);
    }
}

} // namespace Zevo
