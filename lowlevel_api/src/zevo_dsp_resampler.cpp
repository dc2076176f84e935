/*
 * Plays PCM or float frames at a rate other than the mixer's by stepping a 32.32 fixed-point
 * position through a block buffer and interpolating between frames. The process callback answers
 * the mixer's query, then hands its output buffer to read(), which alternates between
 * interpolating what the buffer holds and calling refill() for the next block. The buffer begins
 * with a few frames of history so that filters can look back across a block boundary. A second
 * position, kept by advanceSoundPosition(), follows the sound's own timeline with its loops and
 * length. Rate, position and finished tick are shared between threads through mStatePtr.
 */
#include "zevo_dsp_resampler.h"

#include "zevo_debug.h"
#include "zevo_kernels.h"
#include "zevo_kernels_interpolate_math.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <limits.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// One source frame per output frame in 32.32 fixed point: whole frames in the upper 32 bits, the
// fraction in the lower 32.
const uint64_t kOne = 1ull << 32;

// A frame count as 32.32 fixed point (negative counts too).
inline int64_t toFixed(long long frames) { return (int64_t)((uint64_t)frames << 32); }
const double kTwo32 = 4294967296.0;

// Reads one sample scaled to about -1 to 1. The index counts samples, not bytes, so callers
// multiply the frame by the channel count first.
inline float sampleAt(const uint8_t* base, int format, long long index)
{
    switch (format) {
    case RESAMPLER_FORMAT_PCM8: return (float)((const int8_t*)base)[index] * (1.0f / 128.0f);
    case RESAMPLER_FORMAT_PCM16: return (float)loadSample((const int16_t*)base, (size_t)index) * (1.0f / 32768.0f);
    case RESAMPLER_FORMAT_PCM24: {
        const uint8_t* p = base + index * 3;
        // The three little-endian bytes go into the top of a 32-bit word, and the signed shift
        // back by 8 extends the sign: FF FF FF becomes FFFFFF00, then -1.
        const int32_t v = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
        return (float)v * (1.0f / 8388608.0f);
    }
    case RESAMPLER_FORMAT_PCM32: return (float)loadSample((const int32_t*)base, (size_t)index) * (1.0f / 2147483648.0f);
    default: return loadSample((const float*)base, (size_t)index);
    }
}

// Kind decides how far around the frame the source is read: linear needs one frame after it, cubic
// one before and two after, spline two before and three after. The caller must keep those frames
// readable, which read() does with its history and its margin of 4.
template <int Kind>
inline float interpolate(const uint8_t* src, int format, long long frame, int channels, int c, float t)
{
    auto s = [&](int k) { return sampleAt(src, format, (frame + k) * channels + c); };
    if constexpr (Kind == RESAMPLER_INTERP_NONE) {
        return s(0);
    } else if constexpr (Kind == RESAMPLER_INTERP_LINEAR) {
        const float a = s(0);
        return a + (s(1) - a) * t;
    } else if constexpr (Kind == RESAMPLER_INTERP_CUBIC) {
        return Kernels::cubicOf(s(-1), s(0), s(1), s(2), t);
    } else {
        return Kernels::splineOf(s(-2), s(-1), s(0), s(1), s(2), s(3), t);
    }
}

// The loop for the combinations without a vector kernel: kind and format are constants here, so the format
// switch of each sample read folds away and the inner loop carries no branch per sample.
template <int Kind, int Format>
void genericLoop(float* out, unsigned int frames, int channels, const uint8_t* src, uint64_t* position,
                 uint64_t speed)
{
    uint64_t pos = *position;
    for (unsigned int i = 0; i < frames; i++) {
        const long long frame = (long long)(pos >> 32);
        // The low 32 bits are the fraction: position 0x180000000 is frame 1 with t = 0.5. The
        // conversion to float rounds, so fractions just below one can give t = 1.0.
        const float t = (float)(uint32_t)pos * (1.0f / 4294967296.0f);
        for (int c = 0; c < channels; c++)
            *out++ = interpolate<Kind>(src, Format, frame, channels, c, t);
        pos += speed;
    }
    *position = pos;
}

// Turns the run-time format into a template argument once per call, outside the sample loop. Any
// value not listed is read as float.
template <int Kind>
void genericLoopOf(int format, float* out, unsigned int frames, int channels, const uint8_t* src,
                   uint64_t* position, uint64_t speed)
{
    switch (format) {
    case RESAMPLER_FORMAT_PCM8: genericLoop<Kind, RESAMPLER_FORMAT_PCM8>(out, frames, channels, src, position, speed); break;
    case RESAMPLER_FORMAT_PCM16: genericLoop<Kind, RESAMPLER_FORMAT_PCM16>(out, frames, channels, src, position, speed); break;
    case RESAMPLER_FORMAT_PCM24: genericLoop<Kind, RESAMPLER_FORMAT_PCM24>(out, frames, channels, src, position, speed); break;
    case RESAMPLER_FORMAT_PCM32: genericLoop<Kind, RESAMPLER_FORMAT_PCM32>(out, frames, channels, src, position, speed); break;
    default: genericLoop<Kind, RESAMPLER_FORMAT_FLOAT>(out, frames, channels, src, position, speed); break;
    }
}

// The processor's kernels for the combinations the table carries; false when there is none.
bool vectorKernel(int kind, float* out, unsigned int frames, int channels, const void* src, int format,
                  uint64_t* position, uint64_t speed)
{
    // A false return leaves output and position untouched, so the caller can run the generic loop
    // from the same state.
    if (channels != 1 && channels != 2)
        return false;
    // The resampling kernels load and store unaligned: any output address takes the processor's kernels, so
    // the frames after a part played by the edge loop (a loop's wrap) follow the same formula as the rest.
    const VectorKernelTable& t = gVectorKernels;
    const bool stereo = channels == 2;
    if (kind == RESAMPLER_INTERP_NONE) {
        if (format != RESAMPLER_FORMAT_PCM16)
            return false;
        // An entry may be null when the processor has no kernel for it; the generic loop then
        // takes over.
        ResamplePcm16Kernel k = stereo ? t.resampleNearestPcm16Stereo : t.resampleNearestPcm16Mono;
        if (!k)
            return false;
        k(out, (int)frames, (const int16_t*)src, position, &speed);
        return true;
    }
    if (kind == RESAMPLER_INTERP_CUBIC || kind == RESAMPLER_INTERP_SPLINE) {
        // Unaligned loads and stores: any output address takes the processor's kernels.
        const InterpolationKernelTable& i = gInterpolationKernels;
        const bool cubic = kind == RESAMPLER_INTERP_CUBIC;
        if (format == RESAMPLER_FORMAT_PCM16) {
            // These entries are called without a null test, unlike those of gVectorKernels, so the
            // interpolation table must be filled before the first cubic or spline read. The 8, 24
            // and 32-bit formats go to the generic loop.
            ResamplePcm16Kernel k = cubic ? (stereo ? i.cubicPcm16Stereo : i.cubicPcm16Mono)
                                          : (stereo ? i.splinePcm16Stereo : i.splinePcm16Mono);
            k(out, (int)frames, (const int16_t*)src, position, &speed);
            return true;
        }
        if (format == RESAMPLER_FORMAT_FLOAT) {
            ResampleFloatKernel k = cubic ? (stereo ? i.cubicFloatStereo : i.cubicFloatMono)
                                          : (stereo ? i.splineFloatStereo : i.splineFloatMono);
            k(out, (int)frames, (const float*)src, position, &speed);
            return true;
        }
        return false;
    }
    if (kind != RESAMPLER_INTERP_LINEAR)
        return false;
    if (format == RESAMPLER_FORMAT_PCM8) {
        ResamplePcm8Kernel k = stereo ? t.resampleLinearPcm8Stereo : t.resampleLinearPcm8Mono;
        if (!k)
            return false;
        k(out, (int)frames, (const int8_t*)src, position, &speed);
        return true;
    }
    if (format == RESAMPLER_FORMAT_PCM16) {
        ResamplePcm16Kernel k = stereo ? t.resampleLinearPcm16Stereo : t.resampleLinearPcm16Mono;
        if (!k)
            return false;
        k(out, (int)frames, (const int16_t*)src, position, &speed);
        return true;
    }
    if (format == RESAMPLER_FORMAT_FLOAT) {
        ResampleFloatKernel k = stereo ? t.resampleLinearFloatStereo : t.resampleLinearFloatMono;
        if (!k)
            return false;
        k(out, (int)frames, (const float*)src, position, &speed);
        return true;
    }
    return false;
}

// The instance pointer is a DSPI, so the cast passes through that type to let the compiler adjust
// the address to the derived object.
DSPResampler* resamplerOf(ZEVO_DSP_STATE* state) { return (DSPResampler*)(DSPI*)state->instance; }

ZEVO_RESULT resamplerCreate(ZEVO_DSP_STATE* state)
{
    DSPResampler* r = resamplerOf(state);
    return r->alloc((const DSPResamplerParams*)r->mClass.mPluginData);
}

ZEVO_RESULT resamplerRelease(ZEVO_DSP_STATE* state)
{
    resamplerOf(state)->freeBuffer();
    return ZEVO_OK;
}

// Handles both phases of the mixer's call. A query reports the channel layout without producing
// sound; any other operation renders through read().
ZEVO_RESULT resamplerProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                             ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPResampler* r = resamplerOf(state);
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        // A zero-length query after the end consumes the ended mark and schedules the finish.
        if (r->mEnded && length == 0) {
            r->storeEnded(0);
            r->setFinished(true, false);
            return ZEVO_ERR_DSP_NOTFOUND;
        }
        if (!out || !out->buffernumchannels)
            return ZEVO_OK;
        ZEVO_RESULT result = ZEVO_OK;
        int channels = r->mClass.mChannels ? r->mClass.mChannels : r->mBufferChannels;
        // Without a read function the sound comes from mInput, which must be active and must
        // answer the query with exactly this unit's channel count, since refill() lets it render
        // straight into the block buffer.
        if (!r->mReadFunc) {
            DSPI* input = r->mInput;
            if (!input || !input->mProcess || !input->mActive)
                return ZEVO_ERR_DSP_DONTPROCESS;
            result = input->mProcess(&input->mState, length, in, out, inputsIdle, ZEVO_DSP_PROCESS_QUERY);
            if (out->buffernumchannels[0] != channels)
                return ZEVO_ERR_DSP_DONTPROCESS;
        }
        out->buffernumchannels[0] = channels;
        if (out->bufferchannelmask)
            out->bufferchannelmask[0] = resamplerChannelMask(channels);
        out->speakermode = getSpeakerModeFromChannels(channels);
        return result;
    }
    if (!out || !out->buffers || !out->buffers[0])
        return ZEVO_ERR_INVALID_PARAM;
    int channels = out->buffernumchannels ? out->buffernumchannels[0] : 0;
    // The count goes in as the caller's wish and comes back as the one used, because read() limits
    // it to what the buffer holds.
    ZEVO_RESULT result = r->read(out->buffers[0], length, &channels);
    if (out->buffernumchannels)
        out->buffernumchannels[0] = channels;
    return result;
}

ZEVO_DSP_DESCRIPTION makeDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Zevo Resampler");
    d.version = 0x20000;
    // No graph inputs are declared: the source is pulled by refill() through mReadFunc or mInput.
    d.numinputbuffers = 0;
    d.numoutputbuffers = 1;
    d.create = resamplerCreate;
    d.release = resamplerRelease;
    d.process = resamplerProcess;
    return d;
}

// Stays in static storage because sClass keeps pointers to it and to its name.
ZEVO_DSP_DESCRIPTION sDescription = makeDescription();

DSPClassDescription makeClass()
{
    DSPClassDescription c;
    memset(&c, 0, sizeof(c));
    c.mDescription = &sDescription;
    c.mName = sDescription.name;
    c.mObjectSize = (int)sizeof(DSPResampler);
    c.mType = ZEVO_DSP_CLASS_RESAMPLER;
    return c;
}

DSPClassDescription sClass = makeClass();

} // namespace

int resamplerBytesPerSample(int format)
{
    switch (format) {
    case RESAMPLER_FORMAT_PCM8: return 1;
    case RESAMPLER_FORMAT_PCM16: return 2;
    case RESAMPLER_FORMAT_PCM24: return 3;
    default: return 4;
    }
}

unsigned int resamplerChannelMask(int channels)
{
    // For 2, 4, 5, 6 and 8 channels the mask has as many set bits as there are channels: 51 is
    // binary 110011, four bits. Mono gives 0 and other counts give all bits set.
    switch (channels) {
    case 1: return 0;
    case 2: return 3;
    case 4: return 51;
    case 5: return 55;
    case 6: return 63;
    case 8: return 255;
    default: return 0xFFFFFFFFu;
    }
}

// Writes frames interleaved output frames and moves the position on by frames times speed. The
// source must be readable around the position as far as the chosen kind reaches.
void resamplerInterpolate(int kind, float* output, unsigned int frames, int channels, const void* source, int format,
                          uint64_t* position, uint64_t speed)
{
    if (!frames)
        return;
    if (format == 0)
        format = RESAMPLER_FORMAT_FLOAT;
    // At a speed of exactly one frame per frame the samples are copied without a filter; a
    // fraction in the position stays there but has no effect on the output. Unknown kinds become
    // linear.
    if (speed == kOne || kind == RESAMPLER_INTERP_NONE)
        kind = RESAMPLER_INTERP_NONE;
    else if (kind != RESAMPLER_INTERP_CUBIC && kind != RESAMPLER_INTERP_SPLINE)
        kind = RESAMPLER_INTERP_LINEAR;
    if (vectorKernel(kind, output, frames, channels, source, format, position, speed))
        return;
    const uint8_t* src = (const uint8_t*)source;
    switch (kind) {
    case RESAMPLER_INTERP_NONE: genericLoopOf<RESAMPLER_INTERP_NONE>(format, output, frames, channels, src, position, speed); break;
    case RESAMPLER_INTERP_CUBIC: genericLoopOf<RESAMPLER_INTERP_CUBIC>(format, output, frames, channels, src, position, speed); break;
    case RESAMPLER_INTERP_SPLINE: genericLoopOf<RESAMPLER_INTERP_SPLINE>(format, output, frames, channels, src, position, speed); break;
    default: genericLoopOf<RESAMPLER_INTERP_LINEAR>(format, output, frames, channels, src, position, speed); break;
    }
}

// INT_MAX as finish point means that the end of the source has not been seen, and -1 as length
// that the length is unknown.
DSPResampler::DSPResampler()
    : mPosition(0), mResamplePosition(0), mBufferMemory(nullptr), mResampleBuffer(nullptr), mResampleBlockLength(0),
      mResampleBufferLength(0), mBufferBytes(0), mFinishPoint(INT_MAX), mResampleFilled(0), mReadFunc(nullptr),
      mReadContext(nullptr), mDirection(0), mInput(nullptr), mLength(-1), mLoopCount(0),
      mInterpolation(RESAMPLER_INTERP_LINEAR), mSourceFormat(RESAMPLER_FORMAT_FLOAT), mBufferChannels(0),
      mMixerRate(48000), mStatePtr(&mOwnState), mOwnState()
{
    mOwnState.mSeekFrame = -1;
    mOwnState.mLoopCountPending = -2;
    // The highest tick stands for "not finished". alloc() replaces it with 0, so a newly allocated
    // unit counts as finished until setFinished(false) is called.
    mOwnState.mFinishedTick = 0xFFFFFFFFu;
}

const DSPClassDescription* DSPResampler::getClassDescription() { return &sClass; }

ZEVO_RESULT DSPResampler::create(SystemI* system, const DSPResamplerParams* params, DSPResampler** resampler)
{
    if (!system || !resampler)
        return ZEVO_ERR_INVALID_PARAM;
    *resampler = nullptr;
    DSPResamplerParams defaults = {0, 0, 0, 1};
    DSPClassDescription cls = sClass;
    cls.mPluginData = (void*)(params ? params : &defaults);
    // The extra 16 bytes leave room to move the object up to a 16-byte boundary: a block at 0x1008
    // puts it at 0x1010. mMemory keeps the raw address, which is the one that must be freed.
    void* block = ZEVO_Memory_Calloc(sizeof(DSPResampler) + 16);
    if (!block)
        return ZEVO_ERR_MEMORY;
    DSPResampler* made = new ((void*)(((uintptr_t)block + 15) & ~(uintptr_t)15)) DSPResampler();
    made->mMemory = block;
    DSPI* unit = made;
    ZEVO_RESULT result = system->createDSPInternal(&cls, nullptr, &unit, false);
    // The object was built by placement new, so it is taken apart by hand: sample buffer first,
    // then destructor, then the raw block. The caller's pointer stays null.
    if (result != ZEVO_OK) {
        made->freeBuffer();
        made->~DSPResampler();
        ZEVO_Memory_Free(block);
        ZEVO_CHECK_RESULT(result);
    }
    // The parameters lived on the caller's stack.
    made->mClass.mPluginData = nullptr;
    *resampler = made;
    return ZEVO_OK;
}

// Sizes the block buffer and resets playback. Zero for block length, channels or format selects
// the system's block size, the mix channel count or float. Without a system the constructor's
// 48000 Hz and linear interpolation remain.
ZEVO_RESULT DSPResampler::alloc(const DSPResamplerParams* params)
{
    int blockLength = 0, channels = 0, format = 0, own = 1;
    if (params) {
        blockLength = params->mBlockLength;
        channels = params->mChannels;
        format = params->mFormat;
        own = params->mOwnBuffer;
    }
    if (mSystem) {
        mMixerRate = mSystem->mSampleRate;
        mInterpolation = mSystem->mAdvancedSettings.defaultResampler;
    }
    if (!mResampleBlockLength)
        mResampleBlockLength = blockLength ? blockLength : (mSystem ? (int)mSystem->mDSPBlockSize : 0);
    if (mResampleBlockLength < ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH) {
        ZEVO_ASSERT_FAILED("(int)mResampleBlockLength >= ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH");
        // Cleared so that a later alloc() picks a length anew instead of keeping the rejected one.
        mResampleBlockLength = 0;
        return ZEVO_ERR_INTERNAL;
    }
    mResampleBufferLength = mResampleBlockLength;
    if (format > RESAMPLER_FORMAT_FLOAT || format < 0)
        return ZEVO_ERR_FORMAT;
    mSourceFormat = format ? format : RESAMPLER_FORMAT_FLOAT;
    if (!channels)
        channels = mSystem && mSystem->mMixBufferChannels > 0 ? mSystem->mMixBufferChannels : ZEVO_MAX_CHANNEL_WIDTH;
    mBufferChannels = channels;
    // Room for the history frames plus one block, rounded up to a multiple of 16 bytes: 4100
    // becomes 4112.
    mBufferBytes = (channels * (mResampleBlockLength + ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH)
                        * resamplerBytesPerSample(mSourceFormat)
                    + 15)
                   & ~15;
    if (!mBufferMemory && own) {
        // Zeroed memory makes the history before the first block read as silence.
        mBufferMemory = ZEVO_Memory_Calloc((size_t)mBufferBytes + 16);
        if (!mBufferMemory)
            return ZEVO_ERR_MEMORY;
        mResampleBuffer = (uint8_t*)(((uintptr_t)mBufferMemory + 15) & ~(uintptr_t)15);
    }
    mFinishPoint = INT_MAX;
    mResampleFilled = 0;
    storePosition(0);
    mResamplePosition = 0;
    storeFinishedTick(&mStatePtr->mFinishedTick, 0);
    mBlockLength = (uint16_t)mResampleBlockLength;
    return ZEVO_OK;
}

// Frees only memory this unit allocated; a buffer without mBufferMemory is merely forgotten. Both
// pointers are cleared, so a second call does nothing.
void DSPResampler::freeBuffer()
{
    if (mBufferMemory)
        ZEVO_Memory_Free(mBufferMemory);
    mBufferMemory = nullptr;
    mResampleBuffer = nullptr;
}

unsigned int DSPResampler::currentTick()
{
    // A mixer-owned unit has no running tick and sees 0, which is why setFinished() stores 0 for
    // it: a tick of 1 would not be reached.
    if (isMixerOwned() || !mSystem || !mSystem->mOutput)
        return 0;
    return __atomic_load_n(&mSystem->mOutput->mMixTick, __ATOMIC_RELAXED);
}

// Splits the sign from the rate: -22050 stores direction 1 and rate 22050. The direction matters
// to advanceSoundPosition(); read() steps forward through the block buffer either way.
ZEVO_RESULT DSPResampler::setFrequency(float frequency)
{
    // Set from the update thread while the mixer reads both.
    __atomic_store_n(&mDirection, frequency < 0.0f ? 1 : 0, __ATOMIC_RELAXED);
    float rate = frequency < 0.0f ? -frequency : frequency; // not const: the generic store wants it so
    __atomic_store(&mStatePtr->mFrequency, &rate, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

float DSPResampler::getFrequency()
{
    // The clock step carries the pitch of the units above (the voice's head) times this unit's own rate.
    float rate;
    __atomic_load(&mStatePtr->mFrequency, &rate, __ATOMIC_RELAXED);
    // A step of 1048576 means a factor of one, so rate 44100 with step 2097152 gives 88200. A zero
    // step falls back to the unit's own rate.
    float f = rate * (float)((double)(mStep ? mStep : mRate) / 1048576.0);
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(f > 0.0f))
        return 0.0f;
    return f > 1000000.0f ? 1000000.0f : f;
}

// Encodes the state in one tick: all bits set is not finished, 0 is finished now, and any other
// value is the mixer tick from which isFinished() reports true.
ZEVO_RESULT DSPResampler::setFinished(bool finished, bool immediate)
{
    DSPResamplerState* s = mStatePtr;
    if (!finished) {
        storeFinishedTick(&s->mFinishedTick, 0xFFFFFFFFu);
    } else if (immediate) {
        const bool lock = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION];
        if (lock)
            mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
        storeFinishedTick(&s->mFinishedTick, 0);
        if (lock)
            mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    } else {
        // A tick already pending is kept, so repeated calls don't push the end back. At tick 41
        // the first call stores 42, and a second call leaves it at 42.
        const unsigned int tick = loadFinishedTick(&s->mFinishedTick);
        if (tick == 0 || tick == 0xFFFFFFFFu)
            storeFinishedTick(&s->mFinishedTick, isMixerOwned() ? 0 : currentTick() + 1);
    }
    return ZEVO_OK;
}

bool DSPResampler::isFinished()
{
    if (flags() & DSP_FLAG_RELEASE_PENDING)
        return false;
    return currentTick() >= loadFinishedTick(&mStatePtr->mFinishedTick);
}

// Seeks the source, then forgets the buffered block. With nothing filled, the next read() must
// refill before it produces output, and the cleared finish point lets a sound that had ended play
// again.
ZEVO_RESULT DSPResampler::setResamplerPosition(unsigned int frame)
{
    ZEVO_CHECK_RESULT(setPositionInternal(frame, true));
    mFinishPoint = INT_MAX;
    storePosition((uint64_t)frame << 32);
    mResamplePosition = 0;
    mResampleFilled = 0;
    return ZEVO_OK;
}

// Fetches the next block behind the history frames. Position 0 is the first frame after the
// history, so a position may be negative while the filter still works on frames of the previous
// block.
ZEVO_RESULT DSPResampler::refill()
{
    const int bps = resamplerBytesPerSample(mSourceFormat);
    const int frameBytes = bps * mBufferChannels;
    if (mResampleFilled > 0) {
        // The frames kept must still cover the position and the filter's reach behind it,
        // otherwise the move below would discard input that is still needed.
        if (!ZEVO_ASSERT((int)(mResamplePosition >> 32)
                         >= mResampleFilled - ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH + RESAMPLER_INTERPOLATE_VERIFY))
            return ZEVO_ERR_INTERNAL;
        // The last frames of the old block become the new history. Position and finish point drop
        // by the same amount: with 1024 frames filled, position 1021 becomes -3.
        memmove(mResampleBuffer, mResampleBuffer + (size_t)mResampleFilled * frameBytes,
                (size_t)ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH * frameBytes);
        mResamplePosition -= toFixed(mResampleFilled);
        if (mFinishPoint != INT_MAX)
            mFinishPoint -= mResampleFilled;
        mResampleFilled = 0;
    }
    uint8_t* dest = mResampleBuffer + (size_t)ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH * frameBytes;
    // After the end of the source, silence follows the last real frames so that the filter can run
    // up to the finish point. With 300 frames at the end, read() stops at 296; here the finish
    // point becomes 0 and the position about -4, and the last four frames play against zeros.
    if (mFinishPoint != INT_MAX) {
        memset(dest, 0, (size_t)mResampleBlockLength * frameBytes);
        mResampleFilled = mResampleBlockLength;
        return ZEVO_OK;
    }
    unsigned int got = 0;
    ZEVO_RESULT result = ZEVO_OK;
    if (mReadFunc) {
        result = mReadFunc(mReadContext, dest, (unsigned int)mResampleBlockLength, &got);
    } else if (mInput && mInput->mProcess && mSourceFormat == RESAMPLER_FORMAT_FLOAT) {
        // A played unit renders straight into the block buffer.
        int channels = mBufferChannels;
        unsigned int mask = resamplerChannelMask(channels);
        float* buffer = (float*)dest;
        ZEVO_DSP_BUFFER_ARRAY outArray = {1, &channels, &mask, &buffer, getSpeakerModeFromChannels(channels)};
        ZEVO_DSP_BUFFER_ARRAY inArray = {0, nullptr, nullptr, nullptr, 0};
        result = mInput->mProcess(&mInput->mState, (unsigned int)mResampleBlockLength, &inArray, &outArray, 0,
                                  ZEVO_DSP_PROCESS_PERFORM);
        // The unit may have left the buffer unwritten in these cases, so silence is put there and
        // playback goes on.
        if (result == ZEVO_ERR_DSP_SILENCE || result == ZEVO_ERR_DSP_DONTPROCESS) {
            memset(dest, 0, (size_t)mResampleBlockLength * frameBytes);
            result = ZEVO_OK;
        }
        got = (unsigned int)mResampleBlockLength;
    } else {
        memset(dest, 0, (size_t)mResampleBlockLength * frameBytes);
        got = (unsigned int)mResampleBlockLength;
    }
    // End of file is not a failure here: the frames delivered with it are still played, and their
    // count becomes the finish point.
    if (result != ZEVO_OK && result != ZEVO_ERR_FILE_EOF)
        return result;
    if ((int)got > mResampleBufferLength) {
        ZEVO_ASSERT_FAILED("readlen <= mResampleBufferLength");
        return ZEVO_ERR_INTERNAL;
    }
    mResampleFilled = (int)got;
    if (result == ZEVO_ERR_FILE_EOF)
        mFinishPoint = (int)got;
    return ZEVO_OK;
}

// Fills the whole output, padding with silence after the end or an error. The channel count comes
// from the class, then the caller, then the buffer, and can't exceed the buffer's.
ZEVO_RESULT DSPResampler::read(float* output, unsigned int frames, int* channelsInOut)
{
    int channels = mClass.mChannels ? (int)mClass.mChannels : (channelsInOut ? *channelsInOut : mBufferChannels);
    if (channels <= 0 || channels > mBufferChannels)
        channels = mBufferChannels;
    if (channelsInOut)
        *channelsInOut = channels;
    if (!mResampleBuffer || !output)
        return ZEVO_ERR_INVALID_PARAM;
    // Interleaving follows the buffer's channel count; a unit set to fewer channels than the buffer holds
    // reads the buffer with its own count (the block buffer is sized for at least that many).
    const int savedChannels = mBufferChannels;
    // refill() computes its frame size from this field, so it must hold the same count as the
    // interpolation below until it is restored.
    mBufferChannels = channels;

    const float frequency = getFrequency();
    int kind = mInterpolation;
    uint64_t speed;
    if ((double)frequency == (double)mMixerRate) {
        speed = kOne;
        kind = RESAMPLER_INTERP_NONE;
    } else {
        // Source frames per output frame, truncated to 32.32: 44100 Hz into a 48000 Hz mixer is
        // 0.91875, or 3946001203.
        speed = (uint64_t)((double)frequency / (double)mMixerRate * kTwo32);
    }

    ZEVO_RESULT result = ZEVO_OK;
    unsigned int remaining = frames;
    float* out = output;
    while (remaining) {
        if ((int)(mResamplePosition >> 32) < mResampleFilled) {
            unsigned int count = remaining;
            bool ended = false;
            // Keeps a zero speed out of the division. A speed of 256 needs 2^24 output frames to
            // move one source frame, so such a slow read takes all remaining frames at once.
            if (speed > 256) {
                // Stopping 4 frames before the end of the block leaves the three following frames
                // that the spline reads; the finish point wins when it comes earlier.
                const int limit = mResampleFilled - 4 < mFinishPoint ? mResampleFilled - 4 : mFinishPoint;
                const int64_t target = toFixed(limit);
                unsigned long long need = 0;
                // Rounded up, so the position lands on or past the limit: from 0 to limit 5 at
                // speed 2, three frames are made at 0, 2 and 4, leaving 6. If the limit is already
                // passed, nothing is made and a refill follows.
                if (target > mResamplePosition)
                    need = ((unsigned long long)(target - mResamplePosition) + speed - 1) / speed;
                if (need <= remaining) {
                    count = (unsigned int)need;
                    ended = limit == mFinishPoint;
                }
            }
            // Shifts to the start of the buffer memory, where the history lies, which makes a
            // slightly negative position non-negative for the kernels.
            uint64_t pos = (uint64_t)(mResamplePosition + ((int64_t)ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH << 32));
            resamplerInterpolate(kind, out, count, channels, mResampleBuffer, mSourceFormat, &pos, speed);
            mResamplePosition = (int64_t)pos - ((int64_t)ZEVO_DSP_RESAMPLER_OVERFLOWLENGTH << 32);
            out += (size_t)count * channels;
            remaining -= count;
            if (ended) {
                memset(out, 0, sizeof(float) * (size_t)remaining * channels);
                remaining = 0;
                setFinished(true, false);
                // A finish point of 0 rather than INT_MAX keeps the unit ended: later reads refill
                // with zeros, meet the limit at once and return silence until a seek resets it.
                mFinishPoint = 0;
                mResampleFilled = 0;
                mResamplePosition = 0;
                break;
            }
            if (!remaining)
                break;
        }
        result = refill();
        if (result != ZEVO_OK) {
            memset(out, 0, sizeof(float) * (size_t)remaining * channels);
            break;
        }
    }
    mBufferChannels = savedChannels;
    // The sound's position moves by the full request, even when part of the output was silence.
    advanceSoundPosition(frames, speed);
    return result;
}

void DSPResampler::advanceSoundPosition(unsigned int frames, uint64_t speed)
{
    DSPResamplerState* s = mStatePtr;
    const unsigned int loopStart = sharedWord(&s->mLoopStart);
    unsigned int loopFrames = sharedWord(&s->mLoopLength);
    // A loop reaching past the end is shortened and stored back: length 1000 with start 900 and
    // 200 loop frames leaves 100.
    if (mLength >= 0 && (long long)loopStart + loopFrames > (long long)mLength) {
        loopFrames = mLength > (int)loopStart ? (unsigned int)mLength - loopStart : 0;
        setSharedWord(&s->mLoopLength, loopFrames);
    }
    const bool looping = (sharedWord(&s->mFlags) & 2) && mLoopCount != 0 && loopFrames > 0;
    const uint64_t loopLength = (uint64_t)loopFrames << 32;
    const uint64_t delta = (uint64_t)frames * speed;
    // Worked out on a copy and stored once: the update thread reads the position meanwhile.
    uint64_t position = loadPosition();
    if (!__atomic_load_n(&mDirection, __ATOMIC_RELAXED)) {
        position += delta;
        const long long last = looping ? (long long)loopStart + loopFrames - 1
                                       : (mLength >= 0 ? (long long)mLength - 1 : -1);
        // With neither a loop nor a known length there is nothing to wrap or stop at.
        if (last < 0 && !looping) {
            storePosition(position);
            return;
        }
        while ((long long)(position >> 32) > last) {
            if (looping) {
                // Taking off whole loops keeps the fraction: with start 100 and 50 frames, 152.5
                // becomes 102.5. It repeats because one call can cover several loops.
                position -= loopLength;
            } else {
                position = mLength >= 0 ? (uint64_t)mLength << 32 : position - loopLength;
                break;
            }
        }
    } else {
        const uint64_t floor = looping ? (uint64_t)loopStart << 32 : 0;
        // Signed, since a large step can go below zero before it is wrapped or clamped.
        int64_t p = (int64_t)position - (int64_t)delta;
        if (p <= (int64_t)floor) {
            // Landing exactly on the floor wraps as well: with start 100 and 50 frames, 98 becomes
            // 148 and 100 becomes 150. Without a wrap the position stops at 0.
            if ((looping || mLength < 0) && loopLength) {
                while (p <= (int64_t)floor)
                    p += (int64_t)loopLength;
            } else {
                p = 0;
            }
        }
        position = (uint64_t)p;
    }
    storePosition(position);
}

} // namespace Zevo
