/*
 * Keeps a fixed set of decoder units ready, so that starting a compressed voice builds no unit or
 * codec object. DSPCodecPool::init creates each unit with its codec; alloc hands one out,
 * setupForSound binds it to a sound, and giveBack returns it for the next voice. While a voice
 * plays, readCallback feeds the resampler through decode and seekCodec, following loop points and
 * the sound's length. Seeks and loop counts asked for elsewhere travel as a value plus a request
 * count in mCodecState, and readCallback applies a request when its count differs from the one it
 * last applied.
 */
#include "zevo_autocleanup.h"
#include "zevo_codec_zadpcm.h"
#include "zevo_debug.h"
#include "zevo_dsp_codec.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <limits.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// The step through DSPI matters: instance is taken as a DSPI pointer first, so that the downcast
// to DSPCodec can adjust the address if the two differ.
DSPCodec* codecOf(ZEVO_DSP_STATE* state) { return (DSPCodec*)(DSPI*)state->instance; }

// Runs inside createDSPInternal, while mPluginData still points at the parameters on the stack of
// DSPCodecPool::init; that pointer is cleared straight afterwards.
ZEVO_RESULT codecUnitCreate(ZEVO_DSP_STATE* state)
{
    DSPCodec* unit = codecOf(state);
    // The state block is pointed at the unit's own member before alloc runs, and zeroed first, so
    // that nothing set from here on is wiped again.
    unit->mStatePtr = &unit->mCodecState;
    memset(&unit->mCodecState, 0, sizeof(unit->mCodecState));
    unit->mCodecState.mFinishedTick = 0xFFFFFFFFu;
    ZEVO_CHECK_RESULT(unit->alloc((const DSPResamplerParams*)unit->mClass.mPluginData));
    unit->mCodecState.mSeekFrame = -1;
    // -1 already means an endless loop, so "no loop count pending" needs a value of its own;
    // readCallback tests for this -2. For seeks, -1 is the empty value.
    unit->mCodecState.mLoopCountPending = -2;
    unit->mSeekTarget = -1;
    unit->mSeekApplied = 0;
    unit->mLoopCountApplied = 0;
    unit->mDecodePosition = 0;
    return ZEVO_OK;
}

ZEVO_RESULT codecUnitNothing(ZEVO_DSP_STATE*) { return ZEVO_OK; }

// Runs when the graph frees the unit: the codec, its file and working memory go with it.
ZEVO_RESULT codecUnitRelease(ZEVO_DSP_STATE* state)
{
    DSPCodec* unit = codecOf(state);
    if (unit->mCodec) {
        // The decoder lets go of its per-sound state while the working memory and the memory file
        // it was given still exist; both are disposed of further down.
        if ((unit->mCodec->mFlags & CODEC_FLAG_DECODER_READY) && unit->mCodec->mDescription.releasefromparent)
            unit->mCodec->mDescription.releasefromparent(unit->mCodec, nullptr);
        unit->mCodec->mFlags &= ~(unsigned int)CODEC_FLAG_DECODER_READY;
        // The file is a member of the unit, not the codec's property, so the codec is detached
        // from it before its release and the unit closes it itself.
        unit->mCodec->filehandle = nullptr;
        unit->mCodec->mFile = nullptr;
        unit->mCodec->release(true);
        unit->mCodec = nullptr;
    }
    unit->mMemoryFile.close();
    if (unit->mWorkMemory)
        ZEVO_Memory_Free(unit->mWorkMemory);
    unit->mWorkMemory = nullptr;
    unit->freeBuffer();
    return ZEVO_OK;
}

ZEVO_RESULT codecUnitSetPosition(ZEVO_DSP_STATE* state, unsigned int position)
{
    return codecOf(state)->setCodecPosition(position);
}

// Starts from the resampler's description and replaces the name and four callbacks; the rest,
// reading included, stays the resampler's, which pulls its source through readCallback.
ZEVO_DSP_DESCRIPTION makeDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    memcpy(&d, DSPResampler::getClassDescription()->mDescription, sizeof(d));
    strcpy(d.name, "Zevo DSP Codec");
    d.create = codecUnitCreate;
    d.release = codecUnitRelease;
    d.reset = codecUnitNothing;
    d.setposition = codecUnitSetPosition;
    return d;
}

// Built on first use: the codec unit copies the resampler's description, which another source
// file initialises, so it cannot be copied during static initialisation.
ZEVO_DSP_DESCRIPTION* codecDescription()
{
    static ZEVO_DSP_DESCRIPTION description = makeDescription();
    return &description;
}

DSPClassDescription makeClass()
{
    DSPClassDescription c;
    memset(&c, 0, sizeof(c));
    c.mDescription = codecDescription();
    c.mName = codecDescription()->name;
    c.mObjectSize = (int)sizeof(DSPCodec);
    c.mType = ZEVO_DSP_CLASS_CODEC;
    return c;
}

// One shared class record for all units. DSPCodecPool::init works on a copy when it needs to
// attach plugin data, so this one stays unchanged.
DSPClassDescription* codecClass()
{
    static DSPClassDescription cls = makeClass();
    return &cls;
}

struct ContextInfo
{
    unsigned int memory = 0;
    unsigned int block = 0;
    unsigned int memoryType = 0;
};

// Turns the codec's block answer into a seek granularity. With a blockLength of 1024, an answer of
// 0 or 1 becomes 1024, while 256 stays 256. An answer of 0xFFFFFFFF becomes 0, on which
// readCallback seeks without aligning and the callers fall back on their own block length.
ZEVO_RESULT askContext(const ZEVO_CODEC_DESCRIPTION& d, ZEVO_CODEC_STATE* state, int channels, unsigned int blockLength,
                       ContextInfo* info)
{
    ZEVO_CHECK_RESULT(d.getcontextinfo(state, channels, &info->memory, &info->block, &info->memoryType, nullptr));
    if (info->block == 0 || info->block == 1)
        info->block = blockLength;
    else if (info->block == 0xFFFFFFFFu)
        info->block = 0;
    return ZEVO_OK;
}

// Rounds up to a multiple of 16: 17 gives 32, and 32 stays 32.
unsigned int align16(unsigned int v) { return (v + 15u) & ~15u; }

} // namespace

// ---- Unit ----

DSPCodec::DSPCodec()
    : mPool(nullptr), mDecodePosition(0), mSeekTarget(-1), mSeekApplied(0), mLoopCountApplied(0), mPoolIndex(-1),
      mPoolType(0), mWaveFormat(), mCodec(nullptr), mWorkMemory(nullptr), mWorkMemorySize(0), mMemoryFile(),
      mCodecState(), mCodecBlock(0)
{
}

const DSPClassDescription* DSPCodec::getClassDescription() { return codecClass(); }

// The frame is stored before the count is raised, because the count is what announces it to
// readCallback. Counting requests also lets a second seek to the same frame take effect. The
// position is kept as 32.32 fixed point, so frame 3 is stored as 3 << 32.
ZEVO_RESULT DSPCodec::setCodecPosition(unsigned int frame)
{
    setSharedWord(&mCodecState.mSeekFrame, (int)frame);
    raiseRequestCount(&mCodecState.mSeekCount);
    storePosition((uint64_t)frame << 32);
    return ZEVO_OK;
}

void DSPCodec::setCodecLoopCount(int count)
{
    setSharedWord(&mCodecState.mLoopCountPending, count);
    raiseRequestCount(&mCodecState.mLoopCountCount);
}

// Rebinds a pooled unit to another sound. The unit must already own a codec, which the pool's init
// gives it. An error can leave the unit partly set up, so it must not be played until a later call
// succeeds.
ZEVO_RESULT DSPCodec::setupForSound(SoundI* sound)
{
    if (!sound || !sound->mCodec || !mCodec)
        return ZEVO_ERR_INVALID_PARAM;
    // The previous sound's decoder state has to go before the flags are overwritten below, since
    // the ready flag is the record that there is something to release.
    if ((mCodec->mFlags & CODEC_FLAG_DECODER_READY) && mCodec->mDescription.releasefromparent) {
        mCodec->mDescription.releasefromparent(mCodec, nullptr);
        mCodec->mFlags &= ~(unsigned int)CODEC_FLAG_DECODER_READY;
    }
    Codec* soundCodec = sound->mCodec;
    ZEVO_CHECK_RESULT(soundCodec->getWaveFormat(sound->mSubSoundIndex, &mWaveFormat));
    mCodec->mFlags = soundCodec->mFlags | CODEC_FLAG_RAW_BYTES;
    // Drops any seek left over from the unit's last voice: the frame is emptied and the current
    // request count is taken as already applied, so the first read starts at the beginning of the
    // data.
    setSharedWord(&mCodecState.mSeekFrame, -1);
    mSeekTarget = -1;
    mSeekApplied = requestCount(&mCodecState.mSeekCount);

    mMemoryFile.close();
    ZEVO_CHECK_RESULT(mMemoryFile.init(mSystem, (int)sound->mDataBytes, 0));
    ZEVO_CHECK_RESULT(mMemoryFile.open((const char*)sound->mData, (int)sound->mDataBytes, 0, nullptr));
    mCodec->filehandle = &mMemoryFile;
    mCodec->filesize = sound->mDataBytes;

    // The sound's own codec description is asked first; the unit's codec serves as the fallback
    // when the other has no getcontextinfo.
    const ZEVO_CODEC_DESCRIPTION& d
        = soundCodec->mDescription.getcontextinfo ? soundCodec->mDescription : mCodec->mDescription;
    ContextInfo info;
    ZEVO_CHECK_RESULT(askContext(d, soundCodec, mWaveFormat.channels, mSystem ? mSystem->mDSPBlockSize : 1024, &info));
    // Working memory is kept when the size matches, and then still holds the last sound's
    // contents; newly allocated memory is zeroed. After a failed allocation the size is set to 0
    // to agree with the null pointer, so a later setup tries again.
    if ((int)info.memory != mWorkMemorySize) {
        if (mWorkMemory)
            ZEVO_Memory_Free(mWorkMemory);
        mWorkMemory = info.memory ? ZEVO_Memory_Calloc(info.memory) : nullptr;
        if (info.memory && !mWorkMemory) {
            mWorkMemorySize = 0;
            return ZEVO_ERR_MEMORY;
        }
        mWorkMemorySize = (int)info.memory;
    }
    mCodecBlock = info.block;
    // A format outside the range from PCM8 to float has no sample size of its own to read by, so
    // the buffer is laid out for 16-bit samples.
    const int format = mWaveFormat.format >= RESAMPLER_FORMAT_PCM8 && mWaveFormat.format <= RESAMPLER_FORMAT_FLOAT
                           ? mWaveFormat.format
                           : RESAMPLER_FORMAT_PCM16;
    const int blockLength = info.block ? (int)info.block : mResampleBlockLength;
    const int channels = mWaveFormat.channels > 0 ? mWaveFormat.channels : 1;
    if (blockLength != mResampleBlockLength || channels > mBufferChannels || format != mSourceFormat
        || !mResampleBuffer) {
        const int bytes = (int)align16((unsigned int)(channels * (blockLength + ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH)
                                                      * resamplerBytesPerSample(format)));
        // The 16 extra bytes leave room to align the start. An address ending in 0x1008 moves up
        // to 0x1010, using 8 of them. Allocation comes before freeBuffer, so on failure the old
        // buffer and the fields describing it stay as they were.
        void* memory = ZEVO_Memory_Calloc((size_t)bytes + 16);
        if (!memory)
            return ZEVO_ERR_MEMORY;
        freeBuffer();
        // The unaligned address is kept because that is the one to free; mResampleBuffer may point
        // some bytes into the block.
        mBufferMemory = memory;
        mResampleBuffer = (uint8_t*)(((uintptr_t)memory + 15) & ~(uintptr_t)15);
        mBufferBytes = bytes;
        mResampleBlockLength = mResampleBufferLength = blockLength;
        mBufferChannels = channels;
        mSourceFormat = format;
    }
    if (mCodec->mDescription.initfromparent) {
        ZEVO_CHECK_RESULT(mCodec->mDescription.initfromparent(mCodec, channels, mWaveFormat.frequency,
                                                               sound->mSubSoundIndex, mWorkMemory, soundCodec,
                                                               mPool ? (void*)&mPool->mUserValue : nullptr));
    }
    // Set after initfromparent has succeeded, so a decoder whose initialisation failed is not sent
    // through releasefromparent by this flag.
    mCodec->mFlags |= CODEC_FLAG_DECODER_READY;

    mClass.mChannels = (uint16_t)channels;
    setReadFunction(readCallback, this);
    // A sound length of 0 is passed on as -1, which readCallback treats as no known end: it then
    // reads until the codec reports the end of its data.
    setSourceLength(sound->mLength ? (int)sound->mLength : -1, mLoopCount);
    setSharedWord(&mCodecState.mLoopStart, sound->mLoopStart);
    setSharedWord(&mCodecState.mLoopLength, sound->mLoopLength);
    setSharedWord(&mCodecState.mFlags, sound->mMode);
    mDecodePosition = 0;
    mFinishPoint = INT_MAX;
    mResampleFilled = 0;
    mResamplePosition = 0;
    storePosition(0);
    return ZEVO_OK;
}

// Decoded samples still buffered in the codec belong to the old position, so they are discarded
// before the decoder moves. mDecodePosition changes last, and keeps its old value if a codec
// callback fails.
ZEVO_RESULT DSPCodec::seekCodec(unsigned int frame)
{
    mCodec->mPCMBufferPosition = 0;
    mCodec->mPCMBufferFilled = 0;
    if (mCodec->mDescription.reset)
        ZEVO_CHECK_RESULT(mCodec->mDescription.reset(mCodec));
    if (mCodec->mDescription.setposition)
        ZEVO_CHECK_RESULT(mCodec->mDescription.setposition(mCodec, 0, frame, ZEVO_TIMEUNIT_PCM));
    mDecodePosition = (int)frame;
    return ZEVO_OK;
}

// Repeats the codec's read because one call may give less than asked: a request for 1024 frames
// may arrive as 600 and then 424. A read of 0 frames counts as the end of the data, which keeps
// the loop from spinning. got is valid in that case too, so the caller can use what arrived before
// the end.
ZEVO_RESULT DSPCodec::decode(uint8_t* buffer, unsigned int frames, unsigned int* got)
{
    *got = 0;
    while (*got < frames) {
        unsigned int n = 0;
        ZEVO_RESULT result = mCodec->read(buffer, frames - *got, &n);
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            return result;
        buffer += (size_t)n * (size_t)(resamplerBytesPerSample(mSourceFormat) * mBufferChannels);
        *got += n;
        mDecodePosition += (int)n;
        if (result == ZEVO_ERR_FILE_EOF || n == 0)
            return ZEVO_ERR_FILE_EOF;
    }
    return ZEVO_OK;
}

// Fills the resampler's buffer with frames from the codec. A result of ZEVO_ERR_FILE_EOF comes
// with the number of real frames in read, and the remainder of the buffer is zeroed.
ZEVO_RESULT DSPCodec::readCallback(void* context, void* out, unsigned int frames, unsigned int* read)
{
    DSPCodec* unit = (DSPCodec*)context;
    DSPResamplerState& st = unit->mCodecState;
    const size_t frameBytes = (size_t)resamplerBytesPerSample(unit->mSourceFormat) * (size_t)unit->mBufferChannels;
    uint8_t* buffer = (uint8_t*)out;
    *read = 0;
    // A unit on its way out no longer touches its codec; it reports a full block of silence.
    if (unit->flags() & DSP_FLAG_RELEASE_PENDING) {
        memset(buffer, 0, frames * frameBytes);
        *read = frames;
        return ZEVO_OK;
    }
    // A seek asked for on the API side: start at the codec block holding the target, skip up to it.
    const unsigned int seekCount = requestCount(&st.mSeekCount);
    // Read after the count: if another seek arrives in between, its count still differs at the
    // next read and the seek is done again rather than lost.
    const int seekFrame = sharedWord(&st.mSeekFrame);
    if ((seekCount != unit->mSeekApplied && seekFrame != -1) || unit->mSeekTarget != -1) {
        const unsigned int target = unit->mSeekTarget != -1 ? (unsigned int)unit->mSeekTarget : (unsigned int)seekFrame;
        unit->mSeekApplied = seekCount;
        unit->mSeekTarget = -1;
        // With a codec block of 1024 and a target of 2500, decoding restarts at 2048, and the
        // remaining 452 frames are skipped by moving the resample position forward by 452 << 32. A
        // block of 0 seeks straight to the target.
        const unsigned int aligned = unit->mCodecBlock ? target - target % unit->mCodecBlock : target;
        ZEVO_CHECK_RESULT(unit->seekCodec(aligned));
        unit->mResamplePosition += (int64_t)(target - aligned) << 32;
    }
    const unsigned int loopCountCount = requestCount(&st.mLoopCountCount);
    if (loopCountCount != unit->mLoopCountApplied) {
        unit->mLoopCountApplied = loopCountCount;
        const int pending = sharedWord(&st.mLoopCountPending);
        if (pending != -2)
            unit->mLoopCount = pending;
    }
    // A loop that gives no frames from its start (past the decodable data) would go round for ever: it ends the
    // voice with silence, as the end of the data does.
    bool wentBack = false;
    unsigned int sinceBack = 0;
    while (*read < frames) {
        const unsigned int loopStart = sharedWord(&st.mLoopStart), loopLength = sharedWord(&st.mLoopLength);
        // A loop count of 2 goes back twice, so the region is heard three times, and then reaches
        // 0 and playback runs on to mLength. A count of -1 passes this test each time and is not
        // decremented.
        const bool looping = (sharedWord(&st.mFlags) & 2) && unit->mLoopCount != 0 && loopLength > 0;
        long long end = LLONG_MAX;
        if (looping)
            end = (long long)loopStart + loopLength;
        else if (unit->mLength >= 0)
            end = unit->mLength;
        long long want = (long long)(frames - *read);
        // Stops the decode exactly at the end. With a loop from 100 to 150, position 140 and 64
        // frames wanted, this takes 10, goes back for 50, and goes back again for 4. At or past
        // the end the difference is 0 or negative, which is handled as the end of the data.
        if (end - unit->mDecodePosition < want)
            want = end - unit->mDecodePosition;
        unsigned int got = 0;
        ZEVO_RESULT result = ZEVO_OK;
        if (want > 0)
            result = unit->decode(buffer + (size_t)*read * frameBytes, (unsigned int)want, &got);
        else
            result = ZEVO_ERR_FILE_EOF;
        if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
            return result;
        *read += got;
        sinceBack += got;
        const bool atEnd = result == ZEVO_ERR_FILE_EOF || unit->mDecodePosition >= end;
        if (!atEnd)
            continue;
        // The first jump back is allowed even if nothing was decoded, since a voice may begin
        // right at the loop's end; a jump that follows an empty pass is refused.
        if (looping && !(wentBack && sinceBack == 0)) {
            wentBack = true;
            sinceBack = 0;
            ZEVO_CHECK_RESULT(unit->seekCodec(loopStart));
            if (unit->mLoopCount > 0)
                unit->mLoopCount--;
            continue;
        }
        memset(buffer + (size_t)*read * frameBytes, 0, (frames - *read) * frameBytes);
        return ZEVO_ERR_FILE_EOF;
    }
    return ZEVO_OK;
}

// Clears the flag that init set to mark the memory as the pool's, which hands the freeing over to
// the release. The caller must drop its pointer afterwards.
ZEVO_RESULT DSPCodec::releaseUnit()
{
    // Through the command queue, behind any command still aimed at the unit; the graph frees it.
    clearFlags(DSP_FLAG_OWNER_MEMORY);
    return release();
}

// ---- Pool ----

DSPCodecPool::DSPCodecPool()
    : mSystem(nullptr), mNumDSPCodecs(0), mNumInUse(0), mPool(nullptr), mAllocated(nullptr), mUserValue(0)
{
}

DSPCodecPool::~DSPCodecPool() { release(); }

// Builds the units, or confirms an existing pool. A second call succeeds if it asks for the same
// count and otherwise gives ZEVO_ERR_INTERNAL. Any failure while building releases the units made
// so far, after which init can be called again.
ZEVO_RESULT DSPCodecPool::init(SystemI* system, int poolType, const ZEVO_CODEC_DESCRIPTION* description, int count,
                               int channels)
{
    if (!system || !description || count < 0)
        return ZEVO_ERR_INVALID_PARAM;
    if (count > ZEVO_DSPCODEC_POOL_MAX) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPCodecPool::init", "Maximum DSP codec pool size is %d.\n",
                 ZEVO_DSPCODEC_POOL_MAX);
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!description->getcontextinfo) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "DSPCodecPool::init",
                 "Codec of type %d not set up for use with ZEVO_CREATECOMPRESSEDSAMPLE.  Needs "
                 "ZEVO_CODEC_GETCONTEXTINFO specified.\n",
                 description->type);
        return ZEVO_ERR_PLUGIN;
    }
    // The critical section may not exist, in which case the work goes on without it. The answer is
    // remembered so that each enter is matched by a leave.
    const bool lock = system->mCrit[ZEVO_CRIT_DSPCODEC_POOL] != nullptr;
    if (lock)
        system->enterCrit(ZEVO_CRIT_DSPCODEC_POOL);
    ZEVO_RESULT result = ZEVO_OK;
    if (mPool) {
        result = count == mNumDSPCodecs ? ZEVO_OK : ZEVO_ERR_INTERNAL;
        if (lock)
            system->leaveCrit(ZEVO_CRIT_DSPCODEC_POOL);
        return result;
    }
    mSystem = system;
    ContextInfo info;
    // No sound is known yet, so the codec is asked without a state; setupForSound asks again for
    // the actual sound and resizes where needed.
    result = askContext(*description, nullptr, channels, system->mDSPBlockSize, &info);
    if (result == ZEVO_OK) {
        // A count of 0 still allocates one slot, because a non-null mPool is what marks the pool
        // as initialised.
        mPool = (DSPCodec**)ZEVO_Memory_Calloc(sizeof(DSPCodec*) * (size_t)(count ? count : 1));
        mAllocated = (uint8_t*)ZEVO_Memory_Calloc((size_t)(count ? count : 1));
        if (!mPool || !mAllocated)
            result = ZEVO_ERR_MEMORY;
    }
    DSPResamplerParams params = {(int)(info.block ? info.block : system->mDSPBlockSize), channels,
                                 RESAMPLER_FORMAT_PCM16, 1};
    DSPClassDescription cls = *codecClass();
    cls.mPluginData = &params;
    for (int i = 0; result == ZEVO_OK && i < count; i++) {
        void* block = ZEVO_Memory_Calloc(sizeof(DSPCodec) + 16);
        if (!block) {
            result = ZEVO_ERR_MEMORY;
            break;
        }
        DSPCodec* unit = new ((void*)(((uintptr_t)block + 15) & ~(uintptr_t)15)) DSPCodec();
        unit->mMemory = block;
        DSPI* dsp = unit;
        result = system->createDSPInternal(&cls, nullptr, &dsp, false);
        // The unit is not in mPool yet, so release would not find it; it is destroyed and its raw
        // block freed here.
        if (result != ZEVO_OK) {
            unit->~DSPCodec();
            ZEVO_Memory_Free(block);
            break;
        }
        unit->mClass.mPluginData = nullptr;
        // Entered in the array and counted before its codec is made, so that a failure from here
        // on lets release dispose of this unit as well.
        mPool[i] = unit;
        mNumDSPCodecs = i + 1;
        result = createCodecObject(description, &unit->mCodec);
        if (result != ZEVO_OK)
            break;
        unit->mCodec->mSystem = system;
        unit->mCodec->waveformatversion = 3;
        // Points at the unit's own members, whose addresses stay fixed, so setupForSound can
        // refill them for each sound.
        unit->mCodec->waveformat = &unit->mWaveFormat;
        unit->mCodec->filehandle = &unit->mMemoryFile;
        // Its buffers are made here, where a failure is the caller's code, not in the mixer's first read.
        if (description->decoderkind == ZEVO_DECODER_ZADPCM)
            result = static_cast<CodecZADPCM*>(unit->mCodec)->reserveBlockBuffer(channels);
        if (result != ZEVO_OK)
            break;
        unit->mPool = this;
        unit->mPoolIndex = i;
        unit->mPoolType = poolType;
        // alloc accepts finished units, so a new one has to start out as finished.
        unit->setFinished(true, true);
        unit->setFlags(DSP_FLAG_OWNER_MEMORY);
        mAllocated[i] = 0;
    }
    if (lock)
        system->leaveCrit(ZEVO_CRIT_DSPCODEC_POOL);
    if (result != ZEVO_OK) {
        release();
        ZEVO_CHECK_RESULT(result);
    }
    return ZEVO_OK;
}

// Can be called repeatedly: the pointers and counts are cleared, so a second call, such as the
// destructor's after an explicit release, finds nothing to do.
ZEVO_RESULT DSPCodecPool::release()
{
    for (int i = 0; mPool && i < mNumDSPCodecs; i++) {
        DSPCodec* unit = mPool[i];
        if (!unit)
            continue;
        // The pool made the unit's memory; the unit's release frees it.
        unit->releaseUnit();
        mPool[i] = nullptr;
    }
    if (mPool)
        ZEVO_Memory_Free(mPool);
    if (mAllocated)
        ZEVO_Memory_Free(mAllocated);
    mPool = nullptr;
    mAllocated = nullptr;
    mNumDSPCodecs = 0;
    mNumInUse = 0;
    return ZEVO_OK;
}

ZEVO_RESULT DSPCodecPool::getInfo(int* count, int* inUse) const
{
    if (count)
        *count = mNumDSPCodecs;
    if (inUse)
        *inUse = mNumInUse;
    return ZEVO_OK;
}

// Searches from the start, so low slots are reused first. A slot's flag is not enough: its unit
// must also have finished and have no release pending.
ZEVO_RESULT DSPCodecPool::alloc(DSPCodec** unit)
{
    if (!unit)
        return ZEVO_ERR_INVALID_PARAM;
    *unit = nullptr;
    for (int i = 0; i < mNumDSPCodecs; i++) {
        DSPCodec* u = mPool[i];
        if (!mAllocated[i] && u->isFinished() && !(u->flags() & DSP_FLAG_RELEASE_PENDING)) {
            mAllocated[i] = 1;
            mNumInUse++;
            *unit = u;
            return ZEVO_OK;
        }
    }
    return ZEVO_ERR_CHANNEL_ALLOC;
}

// Reserves nothing, so a later alloc can still fail if another voice takes the unit first.
ZEVO_RESULT DSPCodecPool::anyFree() const
{
    for (int i = 0; i < mNumDSPCodecs; i++)
        if (!mAllocated[i] && mPool[i]->isFinished())
            return ZEVO_OK;
    return ZEVO_ERR_CHANNEL_ALLOC;
}

// Refuses a unit that belongs to another pool or has no valid slot. The slot is marked free last,
// after the mixer has let go of the unit, since alloc may hand it out from then on.
ZEVO_RESULT DSPCodecPool::giveBack(DSPCodec* unit)
{
    if (!unit || unit->mPool != this || unit->mPoolIndex < 0 || unit->mPoolIndex >= mNumDSPCodecs)
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_RESULT result = unit->disconnectAll(false, true);
    // The disconnect is only queued, and a block in progress may still play the unit: with a mixer thread, wait
    // for that block and apply the queue, so that no block reaches the unit once another voice sets it up.
    if (result == ZEVO_OK && mSystem)
        result = mSystem->letMixerGoOfStoppedVoices();
    unit->setFinished(true, true);
    // Giving the same unit back twice leaves mNumInUse correct, because the count drops only while
    // the slot is still marked as taken.
    if (mAllocated[unit->mPoolIndex]) {
        mAllocated[unit->mPoolIndex] = 0;
        mNumInUse--;
    }
    return result;
}

} // namespace Zevo
