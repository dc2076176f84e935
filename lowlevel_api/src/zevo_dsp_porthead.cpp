/*
 * Copies blocks from the mixer into a ring and hands them out again at a speed set by the ratio of
 * mixer rate to port rate. The process callback feeds write(), which advances mWritten; read()
 * moves mReadPosition along the same frame count and, when the rates differ, compares the two to
 * detect an underrun. A rate change stores a new mSpeed, which the next read() picks up. The ring
 * exists from a successful createInternal() until releaseInternalState(); outside that span
 * write() returns at once.
 */
#include "zevo_dsp_porthead.h"

#include "zevo_debug.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <string.h>

namespace Zevo {

namespace {

DSPPortHead* unitOf(ZEVO_DSP_STATE* state) { return (DSPPortHead*)(DSPI*)state->instance; }

ZEVO_RESULT phCreate(ZEVO_DSP_STATE* state) { return unitOf(state)->createInternal(); }
ZEVO_RESULT phRelease(ZEVO_DSP_STATE* state) { return unitOf(state)->releaseInternalState(); }
// A reset leaves the ring, the counters and both positions as they are, so the reader carries on
// where it was.
ZEVO_RESULT phReset(ZEVO_DSP_STATE*) { return ZEVO_OK; }
ZEVO_RESULT phProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                      ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    // A query call ends here, before anything is written, so it cannot push a block into the ring.
    if (op == ZEVO_DSP_PROCESS_QUERY || !in || !out || !in->buffers || !out->buffers)
        return ZEVO_OK;
    const int channels = in->buffernumchannels[0];
    unitOf(state)->write(in->buffers[0], length, channels);
    // When the mixer processes in place both pointers are equal, and memcpy must not be given
    // overlapping blocks.
    if (out->buffers[0] != in->buffers[0])
        memcpy(out->buffers[0], in->buffers[0], sizeof(float) * length * (size_t)channels);
    out->buffernumchannels[0] = channels;
    return ZEVO_OK;
}
ZEVO_RESULT phSetInt(ZEVO_DSP_STATE* state, int index, int value)
{
    return unitOf(state)->setParameterIntInternal(index, value);
}
ZEVO_RESULT phGetInt(ZEVO_DSP_STATE*, int, int* value, char*)
{
    if (value)
        *value = 0;
    return ZEVO_OK;
}

ZEVO_DSP_PARAMETER_DESC sRate;
ZEVO_DSP_PARAMETER_DESC* sParameterList[DSPPortHead::NUM_PARAMS];
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;
bool sBuilt = false;

void buildDescription()
{
    if (sBuilt)
        return;
    memset(&sRate, 0, sizeof(sRate));
    sRate.type = ZEVO_DSP_PARAMETER_TYPE_INT;
    strcpy(sRate.name, "Port rate");
    sRate.description = "Sample rate of the port";
    sRate.intdesc.min = 0;
    sRate.intdesc.max = 0x7FFFFFFF;
    sParameterList[0] = &sRate;
    describeSystemUnit(&sDescription, &sClass, "Zevo Port Head", 0x10000, sParameterList,
                       DSPPortHead::NUM_PARAMS, (int)sizeof(DSPPortHead), 0, 0, nullptr, 110);
    sDescription.create = phCreate;
    sDescription.release = phRelease;
    sDescription.reset = phReset;
    sDescription.process = phProcess;
    sDescription.setparameterint = phSetInt;
    sDescription.getparameterint = phGetInt;
    sBuilt = true;
}

} // namespace

const DSPClassDescription* DSPPortHead::getClassDescription()
{
    buildDescription();
    return &sClass;
}

ZEVO_RESULT DSPPortHead::createInternal()
{
    // Everything release looks at is set before the allocation, so releasing after a failed create
    // finds a null pointer.
    mRing = nullptr;
    mRingMemory = nullptr;
    mRingChannels = 0;
    mWritten = 0;
    mReadPosition = 0;
    mPushCount = mPullCount = 0;
    mSpeed = 1ull << 32;
    // These values stand if the host callbacks are absent.
    int rate = 48000;
    unsigned int block = 1024;
    if (mState.functions && mState.functions->getsamplerate)
        mState.functions->getsamplerate(&mState, &rate);
    if (mState.functions && mState.functions->getblocksize)
        mState.functions->getblocksize(&mState, &block);
    mMixerRate = mPortRate = rate;
    mBlockLength = block ? block : 1024;
    mLength = 3 * mBlockLength;
    // The 16 spare bytes leave room for rounding the start up to a 16-byte boundary, which skips
    // at most 15. The width is not known yet, so the ring is sized for the widest channel count.
    mRingMemory = ZEVO_Memory_Calloc(sizeof(float) * ZEVO_MAX_CHANNEL_WIDTH * (size_t)(mLength + 2) + 16);
    if (!mRingMemory)
        return ZEVO_ERR_MEMORY;
    mRing = (float*)(((uintptr_t)mRingMemory + 15) & ~(uintptr_t)15);
    return ZEVO_OK;
}

ZEVO_RESULT DSPPortHead::releaseInternalState()
{
    if (mRingMemory)
        ZEVO_Memory_Free(mRingMemory);
    mRingMemory = nullptr;
    mRing = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT DSPPortHead::setParameterIntInternal(int index, int value)
{
    // Unknown indices and rates of zero or less are ignored with ZEVO_OK, which also keeps the
    // division below from dividing by zero.
    if (index != PARAM_PORT_RATE || value <= 0)
        return ZEVO_OK;
    __atomic_store_n(&mPortRate, value, __ATOMIC_RELAXED);
    // 48000 mixed for a 96000 port gives 0.5 x 2^32 = 2147483648, half a mixer frame per output
    // frame.
    const double speed = (double)mMixerRate / (double)value * 4294967296.0;
    __atomic_store_n(&mSpeed, (unsigned long long)speed, __ATOMIC_RELEASE);
    return ZEVO_OK;
}

void DSPPortHead::write(const float* in, unsigned int frames, int channels)
{
    if (!mRing || !in || channels <= 0 || channels > ZEVO_MAX_CHANNEL_WIDTH || frames > mBlockLength)
        return;
    if (!mRingChannels)
        __atomic_store_n(&mRingChannels, channels, __ATOMIC_RELEASE);
    if (channels != mRingChannels)
        return; // a port keeps the width it started with
    unsigned long long written = __atomic_load_n(&mWritten, __ATOMIC_RELAXED);
    unsigned int at = (unsigned int)(written % mLength);
    unsigned int done = 0;
    while (done < frames) {
        unsigned int run = frames - done;
        // A block that crosses the ring's end is copied in two runs: with 3072 frames of ring and
        // 3000 written, 1024 frames go in as 72 at the end and 952 at the start.
        if (run > mLength - at)
            run = mLength - at;
        memcpy(mRing + (size_t)at * (size_t)channels, in + (size_t)done * (size_t)channels,
               sizeof(float) * run * (size_t)channels);
        done += run;
        at = (at + run) % mLength;
    }
    // Published after the samples are copied, so a reader that sees the new count also sees the
    // frames it covers.
    __atomic_store_n(&mWritten, written + frames, __ATOMIC_RELEASE);
    __atomic_add_fetch(&mPushCount, 1, __ATOMIC_ACQ_REL);
}

ZEVO_RESULT DSPPortHead::read(float* out, unsigned int frames, unsigned int* framesOut, int channels)
{
    if (framesOut)
        *framesOut = 0;
    if (!out || channels <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    const int width = __atomic_load_n(&mRingChannels, __ATOMIC_ACQUIRE);
    const unsigned long long written = __atomic_load_n(&mWritten, __ATOMIC_ACQUIRE);
    const unsigned long long speed = __atomic_load_n(&mSpeed, __ATOMIC_ACQUIRE);
    unsigned long long position = __atomic_load_n(&mReadPosition, __ATOMIC_RELAXED);
    // Output channels beyond the ring's width keep the zeros set below: a mono ring fills just the
    // first channel of a stereo output.
    const int copied = channels < width ? channels : width;
    auto frameAt = [&](unsigned long long frame) { return mRing + (size_t)(frame % mLength) * (size_t)width; };
    memset(out, 0, sizeof(float) * frames * (size_t)channels);

    if (speed == (1ull << 32)) {
        // Equal rates: the frames from the read position on, silence before the first write.
        if (__atomic_load_n(&mPushCount, __ATOMIC_ACQUIRE) == 0)
            return ZEVO_OK;
        unsigned long long frame = position >> 32;
        for (unsigned int i = 0; i < frames; i++) {
            const float* src = frameAt(frame + i);
            for (int c = 0; c < copied; c++)
                out[(size_t)i * (size_t)channels + (size_t)c] = src[c];
        }
        // Whole frames are added, so any fraction left from an earlier speed stays in the low 32
        // bits.
        position += (unsigned long long)frames << 32;
    } else {
        // Input frames these output frames interpolate over: the last one reads one frame ahead.
        const unsigned long long last = (position + speed * (frames ? frames - 1 : 0)) >> 32;
        // Interpolation needs frame last + 1 to be written. From position 0 at half speed, 1024
        // output frames end at 511.5, so last is 511 and at least 513 frames must have been
        // written.
        if (width == 0 || last + 1 >= written) {
            // Underrun: a block of silence, and the read position stays one block behind where the silence
            // would have moved it, so the writer gets one block ahead.
            if (__atomic_load_n(&mPullCount, __ATOMIC_RELAXED) != 0)
                ZEVO_ASSERT_FAILED("mPullCount == 0");
            // Signed, since slow speeds move backwards: 1024 frames at half speed with a
            // 1024-frame block give 512 - 1024 = -512, and the next line stops at 0 rather than
            // wrapping.
            const long long move = (long long)(speed * frames) - ((long long)mBlockLength << 32);
            position = move < 0 && (unsigned long long)(-move) > position ? 0 : position + (unsigned long long)move;
        } else {
            for (unsigned int i = 0; i < frames; i++) {
                const unsigned long long frame = position >> 32;
                // The low 32 bits are the distance between two frames: 0x80000000 becomes 0.5, the
                // midpoint of a and b.
                const float fraction = (float)(position & 0xFFFFFFFFull) * (1.0f / 4294967296.0f);
                const float* a = frameAt(frame);
                const float* b = frameAt(frame + 1);
                for (int c = 0; c < copied; c++)
                    out[(size_t)i * (size_t)channels + (size_t)c] = a[c] + (b[c] - a[c]) * fraction;
                position += speed;
            }
        }
    }
    // An underrun also reaches this point, so it counts as a pull and reports the full number of
    // frames, all silent.
    __atomic_store_n(&mReadPosition, position, __ATOMIC_RELEASE);
    __atomic_add_fetch(&mPullCount, 1, __ATOMIC_ACQ_REL);
    if (framesOut)
        *framesOut = frames;
    return ZEVO_OK;
}

} // namespace Zevo
