/*
 * Runs a sound output through the optional callbacks in mDescription and feeds it mixed audio.
 * start() starts the driver, prepares the scratch buffer and then, if the driver needs one, the
 * mixer thread; stop() takes them down with the thread first. Each thread step either polls the
 * play position and fills the blocks that are due, or calls the driver's own mixer callback; with
 * mixing from update, polling happens in update() instead. Voice counting, port reference counts
 * and the check for a changed device count complete it.
 */
#include "zevo_output.h"

#include "zevo_autocleanup.h"
#include "zevo_channelpool.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

Output::Output()
    : mState(), mChannelPool(nullptr), mSystem(nullptr), mFormat(ZEVO_SOUND_FORMAT_PCM16),
      mSpeakerMode(ZEVO_SPEAKERMODE_DEFAULT), mNumChannels(0), mChannelOrder(0), mChannelMask(0), mRate(0),
      mPollBlock(0), mEnumerated(false), mDeviceLost(false), mExtraBlocks(0), mMixTick(1), mQueueTick(1),
      mCurrentRecord(nullptr),
      mDescription(), mStarted(false), mMusicChannelGroup(nullptr), mRawMemory(nullptr), mMixScratch(nullptr),
      mMixScratchSamples(0)
{
    // Callbacks find their object from the state, which must sit right after the virtual-table pointer.
    ZEVO_ASSERT((char*)&mState - (char*)this == (ptrdiff_t)sizeof(void*));
    // The driver gets only &mState, so what it may call back into the engine is handed over in
    // these fields.
    mState.readfrommixer = mixCallback;
    mState.alloc = allocCallback;
    mState.free = freeCallback;
    mState.log = (ZEVO_OUTPUT_LOG)debugLog;
    mState.copyport = copyPortCallback;
}

Output::~Output()
{
    if (mMixScratch) {
        ZEVO_Memory_Free(mMixScratch);
        mMixScratch = nullptr;
    }
}

ZEVO_RESULT Output::start()
{
    if (mDescription.start)
        ZEVO_CHECK_RESULT(mDescription.start(&mState));
    // Set before the steps that can still fail, so a later stop() also stops the driver after a
    // half-finished start.
    mStarted = true;
    ZEVO_CHECK_RESULT(prepareMixScratch());

    const bool mixFromUpdate = mSystem && (mSystem->mFlags & ZEVO_INIT_MIX_FROM_UPDATE);
    // -1 stands for no thread and is kept when the driver neither polls nor mixes by itself.
    int sleepTime = -1;
    if (mDescription.polling && !mixFromUpdate) {
        // About three visits per block period, so a late thread still catches up before the device runs dry.
        sleepTime = (int)(mSystem->mDSPBlockSize * 1000 / (unsigned int)mSystem->mSampleRate) / 3;
        // Keeps the pause between 1 and 10 ms. At 48000 Hz a block of 1024 gives 21 / 3 = 7, one
        // of 128 gives 2 / 3 = 0 and becomes 1, and one of 4096 gives 85 / 3 = 28 and becomes 10.
        if (sleepTime == 0)
            sleepTime = 1;
        if (sleepTime > 10)
            sleepTime = 10;
    } else if (mDescription.mixer) {
        sleepTime = 0;
    }
    if (sleepTime < 0)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mMixerThread.initThread("Zevo mixer thread", mixerThreadCallback, this, 1,
                                              ZEVO_THREAD_PRIORITY_TIME_CRITICAL,
                                              mSystem->mAdvancedSettings.mixerThreadStackSize, false, sleepTime,
                                              mSystem, true));
    return ZEVO_OK;
}

ZEVO_RESULT Output::stop()
{
    // Comes before the driver's stop, because the thread's steps call into the driver.
    ZEVO_CHECK_RESULT(mMixerThread.closeThread());
    if (!mStarted)
        return ZEVO_OK;
    // Cleared first, so a driver stop that fails is not repeated by a second call.
    mStarted = false;
    if (mDescription.stop)
        ZEVO_CHECK_RESULT(mDescription.stop(&mState));
    freeObjects3D();
    return ZEVO_OK;
}

ZEVO_RESULT Output::update()
{
    if (mDescription.update)
        ZEVO_CHECK_RESULT(mDescription.update(&mState));
    // Counterpart of start(), which sets up no polling thread under this flag: the caller's update
    // must come often enough to keep the device fed.
    if (mDescription.polling && mSystem && (mSystem->mFlags & ZEVO_INIT_MIX_FROM_UPDATE))
        ZEVO_CHECK_RESULT(pollMix());
    return ZEVO_OK;
}

ZEVO_RESULT Output::closeDriver()
{
    if (mDescription.close)
        ZEVO_CHECK_RESULT(mDescription.close(&mState));
    return ZEVO_OK;
}

void Output::release()
{
    if (mDescription.close)
        mDescription.close(&mState);
    // Read before the destructor runs, since the members may not be used afterwards. The object
    // lies inside this block, hence the explicit destructor call and the separate free.
    void* raw = mRawMemory;
    this->~Output();
    if (raw)
        ZEVO_Memory_Free(raw);
}

// Sizes the buffer for one block of all channels: 1024 samples and 2 channels need 2048 floats. It
// only grows, old contents are dropped, and a failed allocation leaves size 0 so that the next
// call tries again.
ZEVO_RESULT Output::prepareMixScratch()
{
    if (mFormat == ZEVO_SOUND_FORMAT_PCMFLOAT || !mSystem)
        return ZEVO_OK;
    unsigned int samples = mSystem->mDSPBlockSize * (unsigned int)(mNumChannels > 0 ? mNumChannels : 1);
    if (mMixScratch && mMixScratchSamples >= samples)
        return ZEVO_OK;
    if (mMixScratch)
        ZEVO_Memory_Free(mMixScratch);
    mMixScratch = (float*)ZEVO_Memory_Calloc(samples * sizeof(float));
    mMixScratchSamples = mMixScratch ? samples : 0;
    return mMixScratch ? ZEVO_OK : ZEVO_ERR_MEMORY;
}

void Output::mixerThreadCallback(void* userData)
{
    ((Output*)userData)->mixerThreadStep();
}

ZEVO_RESULT Output::mixerThreadStep()
{
    if (!ZEVO_ASSERT(mDescription.polling || mDescription.mixer))
        return ZEVO_ERR_INTERNAL;
    // A failure goes no further than the thread loop, which keeps running.
    if (mDescription.polling)
        return pollMix();
    return mDescription.mixer(&mState);
}

ZEVO_RESULT Output::pollMix()
{
    const unsigned int blockLength = mSystem->mDSPBlockSize;
    // The ring in blocks: a buffer of 4096 with blocks of 1024 and one extra block gives 5.
    const int numBlocks = (int)(mSystem->mDSPBufferLength / blockLength) + mExtraBlocks;
    unsigned int position = 0;
    if (mDescription.getposition)
        ZEVO_CHECK_RESULT(mDescription.getposition(&mState, &position));
    const int playBlock = (int)((position / blockLength) % (unsigned int)numBlocks);
    const unsigned int frameBytes = (unsigned int)outputBytesPerSample(mFormat) * (unsigned int)mNumChannels;
    const unsigned int bits = (unsigned int)outputBytesPerSample(mFormat) * 8;

    // Fills each block between the last visit and the play position. Equal indices mean nothing is
    // due, so a full lap between two visits would go unnoticed.
    while (mPollBlock != playBlock) {
        // The block written trails the counter by mExtraBlocks. In the ring of 5 above, counter 0
        // gives -1, which wraps to block 4; with 4-byte frames its offset is 16384.
        int block = mPollBlock - mExtraBlocks;
        if (block < 0)
            block += numBlocks;
        const unsigned int offset = (unsigned int)block * blockLength * frameBytes;
        const unsigned int length = blockLength * frameBytes;
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0;
        unsigned int len2 = 0;
        if (mDescription.lock)
            ZEVO_CHECK_RESULT(mDescription.lock(&mState, offset, length, &ptr1, &ptr2, &len1, &len2));
        ZEVO_ASSERT(ptr2 == nullptr);
        ZEVO_ASSERT(len2 == 0);
        if (mNumChannels == 0)
            return ZEVO_ERR_INVALID_PARAM;
        // Turns the locked bytes back into samples per channel: 4096 bytes of 16-bit stereo are
        // 1024.
        const unsigned int samples = len1 * 8 / bits / (unsigned int)mNumChannels;
        ZEVO_CHECK_RESULT(mState.readfrommixer(&mState, ptr1, samples));
        if (mDescription.unlock)
            ZEVO_CHECK_RESULT(mDescription.unlock(&mState, ptr1, ptr2, len1, len2));
        mPollBlock++;
        if (mPollBlock >= numBlocks)
            mPollBlock = 0;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Output::getFreeChannel(ChannelReal** channel, bool acceptReserved)
{
    if (!channel)
        return ZEVO_ERR_INVALID_PARAM;
    // Only the outputs that own channels (software and emulated) have a pool.
    if (!mChannelPool)
        return ZEVO_ERR_CHANNEL_ALLOC;
    return mChannelPool->allocateChannel(channel, -1, acceptReserved);
}

ZEVO_RESULT Output::closePort(int portId)
{
    if (!mDescription.closeport)
        return ZEVO_ERR_UNSUPPORTED;
    // mPorts is the list's head and not a port, so reaching it again ends the search. The cast
    // relies on the node lying at the start of OutputPort.
    for (LinkedListNode* n = mPorts.getNext(); n != &mPorts; n = n->getNext()) {
        OutputPort* port = (OutputPort*)n;
        if (port->mPortId != portId)
            continue;
        // Only the last user closes the driver's port. The entry is then unlinked and freed even
        // if the driver reports a failure, which is still returned.
        if (--port->mRefCount > 0)
            return ZEVO_OK;
        port->mNode.removeNode();
        ZEVO_RESULT result = mDescription.closeport(&mState, portId);
        ZEVO_Memory_Free(port);
        return ZEVO_TRACE(result);
    }
    return ZEVO_ERR_INVALID_HANDLE;
}

ZEVO_RESULT Output::readFromPort(unsigned long long portId, void* buffer, unsigned int length)
{
    (void)buffer;
    (void)length;
    for (LinkedListNode* n = mPorts.getNext(); n != &mPorts; n = n->getNext()) {
        OutputPort* port = (OutputPort*)n;
        // Only the low 8 bits count, so id 0x101 finds port 1.
        if ((port->mPortId & 0xFF) == (int)(portId & 0xFF))
            return ZEVO_ERR_UNSUPPORTED; // ports never open: the engine does not call openport
    }
    return ZEVO_ERR_INVALID_HANDLE;
}

ZEVO_RESULT VoicePool::init(int count)
{
    if (!mSystem)
        return ZEVO_ERR_NOT_STARTED;
    mNumVoices = count;
    mVoicesInUse = 0;
    return ZEVO_OK;
}

ZEVO_RESULT VoicePool::takeVoice()
{
    if (mVoicesInUse >= mNumVoices)
        return ZEVO_ERR_CHANNEL_ALLOC;
    mVoicesInUse++;
    return ZEVO_OK;
}

void VoicePool::releaseVoice()
{
    // Never goes below zero, so a surplus release cannot raise the number of voices that
    // takeVoice() grants.
    if (mVoicesInUse > 0)
        mVoicesInUse--;
}

ZEVO_RESULT VoicePool::getFirstCount(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mNumVoices;
    return ZEVO_OK;
}

ZEVO_RESULT VoicePool::getNumVoices(int* count)
{
    if (!count)
        return ZEVO_ERR_INVALID_PARAM;
    *count = mChannelPool ? mChannelPool->mChannelsUsed : mVoicesInUse;
    return ZEVO_OK;
}

namespace {

// The playback devices the platform's device list holds now.
int platformDeviceCount() { return ZEVO_OS_AudioEndpoint_GetRenderDeviceCount(); }

// Never null, since the setter turns null into the platform's function; getOutputDeviceCount()
// therefore calls it unchecked.
OutputDeviceCountFunc sDeviceCountFunc = platformDeviceCount;

} // namespace

void setOutputDeviceCountFunc(OutputDeviceCountFunc func) { sDeviceCountFunc = func ? func : platformDeviceCount; }

int getOutputDeviceCount() { return sDeviceCountFunc(); }

// A previous count of -1 means not yet known, so the first call reports no change. Going from -1
// to 2 gives false, then 2 to 3 gives true, once, because the new count is stored. Only the number
// is compared, not which devices they are.
ZEVO_RESULT ZEVO_OS_Output_CheckDeviceCount(int* previousCount, bool* changed)
{
    const int count = getOutputDeviceCount();
    *changed = *previousCount != -1 && count != *previousCount;
    *previousCount = count;
    return ZEVO_OK;
}

} // namespace Zevo
