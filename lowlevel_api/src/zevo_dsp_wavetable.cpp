#include "zevo_dsp_wavetable.h"

#include "zevo_channel_real.h"
#include "zevo_debug.h"
#include "zevo_dsp_resampler.h"
#include "zevo_kernels.h"
#include "zevo_kernels_interpolate_math.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

const uint64_t kOne = 1ull << 32;

// A frame count as 32.32 fixed point (negative counts too).
inline int64_t toFixed(long long frames) { return (int64_t)((uint64_t)frames << 32); }
const unsigned int kNever = 0xFFFFFFFFu;

enum
{
    MODE_LOOP_NORMAL = 2,
    MODE_LOOP_BIDI = 4
};

DSPWaveTable* waveOf(ZEVO_DSP_STATE* state) { return (DSPWaveTable*)(DSPI*)state->instance; }

ZEVO_RESULT waveCreate(ZEVO_DSP_STATE* state)
{
    DSPWaveTable* w = waveOf(state);
    w->mDirection = 0;
    w->mWrapped = false;
    w->mFrequency = 0.0f;
    __atomic_store_n(&w->mPendingPosition, -1, __ATOMIC_RELEASE);
    storeFinishedTick(&w->mFinishedTick, kNever);
    if (w->mSystem) {
        w->mMixerRate = w->mSystem->mSampleRate;
        w->mInterpolation = w->mSystem->mAdvancedSettings.defaultResampler;
    }
    return ZEVO_OK;
}

ZEVO_RESULT waveReset(ZEVO_DSP_STATE* state)
{
    waveOf(state)->resetUnit();
    return ZEVO_OK;
}

ZEVO_RESULT waveSetPosition(ZEVO_DSP_STATE* state, unsigned int position)
{
    return waveOf(state)->setWavePosition(position);
}

ZEVO_RESULT waveProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                        ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    DSPWaveTable* w = waveOf(state);
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && out->buffernumchannels && w->mSound) {
            const int channels = w->mSound->mChannels;
            out->buffernumchannels[0] = channels;
            if (out->bufferchannelmask)
                out->bufferchannelmask[0]
                    = w->mSound->mChannelMask ? w->mSound->mChannelMask : resamplerChannelMask(channels);
            out->speakermode = getSpeakerModeFromChannels(channels);
        }
        if (w->mEnded && length == 0) {
            w->storeEnded(0);
            const unsigned int tick = loadFinishedTick(&w->mFinishedTick);
            if (tick == 0 || tick == kNever)
                storeFinishedTick(&w->mFinishedTick, w->currentTick() + 1);
            return ZEVO_ERR_DSP_SILENCE;
        }
        return ZEVO_OK;
    }
    if (!out || !out->buffers || !out->buffers[0])
        return ZEVO_ERR_INVALID_PARAM;
    if (w->mSound && out->buffernumchannels)
        out->buffernumchannels[0] = w->mSound->mChannels;
    return w->processBlock(out->buffers[0], length);
}

ZEVO_DSP_DESCRIPTION makeDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Zevo WaveTable Unit");
    d.version = 0x20000;
    d.numinputbuffers = 0;
    d.numoutputbuffers = 1;
    d.create = waveCreate;
    d.reset = waveReset;
    d.process = waveProcess;
    d.setposition = waveSetPosition;
    return d;
}

ZEVO_DSP_DESCRIPTION sDescription = makeDescription();

DSPClassDescription makeClass()
{
    DSPClassDescription c;
    memset(&c, 0, sizeof(c));
    c.mDescription = &sDescription;
    c.mName = sDescription.name;
    c.mObjectSize = (int)sizeof(DSPWaveTable);
    c.mType = ZEVO_DSP_CLASS_WAVETABLE;
    return c;
}

DSPClassDescription sClass = makeClass();

// Sample data read in place. Frames outside [0, length) read as silence, so that sounds without guard areas
// (caller memory, loaded data) are never read past their ends.
struct SampleView
{
    const uint8_t* data;
    int format;
    int channels;
    long long length;
    long long loopStart; // frames at and after loopEnd read as the loop's start while a normal loop runs
    long long loopEnd;   // -1: no loop to follow
    bool wrapped;        // the loop has wrapped: frames before loopStart read as the loop's end
    // Frames [savedFrom, savedTo) that a loop guard overwrote, read from their saved copy once playback runs
    // past the loop's end; null while the loop is followed, which plays the guard.
    const uint8_t* saved;
    long long savedFrom;
    long long savedTo;
};

float fetch(const SampleView& v, long long frame, int c)
{
    if (v.loopEnd > v.loopStart && frame >= v.loopEnd)
        frame = v.loopStart + (frame - v.loopEnd) % (v.loopEnd - v.loopStart);
    else if (v.wrapped && v.loopEnd > v.loopStart && frame < v.loopStart)
        frame = v.loopEnd - 1 - (v.loopStart - 1 - frame) % (v.loopEnd - v.loopStart);
    if (frame < 0 || frame >= v.length)
        return 0.0f;
    const uint8_t* data = v.data;
    if (v.saved && frame >= v.savedFrom && frame < v.savedTo) {
        data = v.saved;
        frame -= v.savedFrom;
    }
    const long long i = frame * v.channels + c;
    switch (v.format) {
    case ZEVO_SOUND_FORMAT_PCM8: return (float)((const int8_t*)data)[i] * (1.0f / 128.0f);
    case ZEVO_SOUND_FORMAT_PCM16: return (float)loadSample((const int16_t*)data, (size_t)i) * (1.0f / 32768.0f);
    case ZEVO_SOUND_FORMAT_PCM24: {
        const uint8_t* p = data + i * 3;
        const int32_t x = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
        return (float)x * (1.0f / 8388608.0f);
    }
    case ZEVO_SOUND_FORMAT_PCM32: return (float)loadSample((const int32_t*)data, (size_t)i) * (1.0f / 2147483648.0f);
    default: return loadSample((const float*)data, (size_t)i);
    }
}

// The edge-safe loop: same formulas as the resampler kernels, step added in two's complement. The kind is
// fixed at compile time, so the loop branches per sample only where a frame may lie outside the data.
template <int Kind>
void boundedLoopOf(const SampleView& v, float* out, unsigned int frames, uint64_t* position, uint64_t step)
{
    uint64_t pos = *position;
    for (unsigned int n = 0; n < frames; n++) {
        const long long f = (long long)(int64_t)pos >> 32;
        const float t = (float)(uint32_t)pos * (1.0f / 4294967296.0f);
        for (int c = 0; c < v.channels; c++) {
            auto s = [&](int k) { return fetch(v, f + k, c); };
            if constexpr (Kind == RESAMPLER_INTERP_NONE) {
                *out++ = s(0);
            } else if constexpr (Kind == RESAMPLER_INTERP_CUBIC) {
                *out++ = Kernels::cubicOf(s(-1), s(0), s(1), s(2), t);
            } else if constexpr (Kind == RESAMPLER_INTERP_SPLINE) {
                *out++ = Kernels::splineOf(s(-2), s(-1), s(0), s(1), s(2), s(3), t);
            } else {
                const float a = s(0);
                *out++ = a + (s(1) - a) * t;
            }
        }
        pos += step;
    }
    *position = pos;
}

void boundedLoop(const SampleView& v, int kind, float* out, unsigned int frames, uint64_t* position, uint64_t step)
{
    switch (kind) {
    case RESAMPLER_INTERP_NONE: boundedLoopOf<RESAMPLER_INTERP_NONE>(v, out, frames, position, step); break;
    case RESAMPLER_INTERP_CUBIC: boundedLoopOf<RESAMPLER_INTERP_CUBIC>(v, out, frames, position, step); break;
    case RESAMPLER_INTERP_SPLINE: boundedLoopOf<RESAMPLER_INTERP_SPLINE>(v, out, frames, position, step); break;
    default: boundedLoopOf<RESAMPLER_INTERP_LINEAR>(v, out, frames, position, step); break;
    }
}

// Interpolates forwards through the fast kernels where the whole window lies inside the data, and through
// the bounded loop near the edges and backwards.
void interpolate(const SampleView& v, int kind, float* out, unsigned int frames, uint64_t* position,
                 uint64_t speed, bool backwards)
{
    if (backwards || v.length < 8) {
        boundedLoop(v, kind, out, frames, position, backwards ? (uint64_t)0 - speed : speed);
        return;
    }
    while (frames) {
        const int64_t pos = (int64_t)*position;
        // Windows reaching before the data, or before the start of a loop that has wrapped, take the bounded loop.
        const int64_t lo = toFixed((v.wrapped ? v.loopStart : 0) + 2);
        const long long end = v.loopEnd > v.loopStart && v.loopEnd < v.length ? v.loopEnd : v.length;
        int64_t hi = toFixed(end - 4); // the last frame a spline window still fits
        // The kernels read the data in place: windows touching the overwritten frames go through the
        // bounded loop, which reads their saved copy.
        if (v.saved && v.savedFrom < end) {
            const int64_t savedLo = toFixed(v.savedFrom - 4);
            const int64_t savedHi = toFixed(v.savedTo + 2);
            if (pos >= savedLo && pos < savedHi) {
                const unsigned long long need = speed ? ((unsigned long long)(savedHi - pos) + speed - 1) / speed : frames;
                const unsigned int n = need && need < frames ? (unsigned int)need : frames;
                boundedLoop(v, kind, out, n, position, speed);
                out += (size_t)n * v.channels;
                frames -= n;
                continue;
            }
            if (pos < savedLo && savedLo < hi)
                hi = savedLo;
        }
        unsigned int n;
        if (pos < lo || pos >= hi) {
            // One frame at a time until the window fits (or to the end of the block).
            n = 1;
            if (pos < lo && speed) {
                const unsigned long long need = ((unsigned long long)(lo - pos) + speed - 1) / speed;
                n = need < frames ? (unsigned int)need : frames;
            } else if (pos >= hi) {
                n = frames;
            }
            boundedLoop(v, kind, out, n, position, speed);
        } else {
            const unsigned long long fit = speed ? ((unsigned long long)(hi - pos) + speed - 1) / speed : frames;
            n = fit < frames ? (unsigned int)fit : frames;
            if (!n)
                n = 1;
            resamplerInterpolate(kind, out, n, v.channels, v.data, v.format, position, speed);
        }
        out += (size_t)n * v.channels;
        frames -= n;
    }
}

} // namespace

DSPWaveTable::DSPWaveTable()
    : mDirection(0), mFrequency(0.0f), mChannel(nullptr), mSound(nullptr), mFinishedTick(kNever), mMixerRate(48000),
      mInterpolation(RESAMPLER_INTERP_LINEAR), mWavePosition(0), mPendingPosition(-1), mWrapped(false)
{
}

const DSPClassDescription* DSPWaveTable::getClassDescription() { return &sClass; }

ZEVO_RESULT DSPWaveTable::create(SystemI* system, void* placement, DSPWaveTable** unit)
{
    if (!system || !unit)
        return ZEVO_ERR_INVALID_PARAM;
    *unit = nullptr;
    void* block = nullptr;
    DSPWaveTable* made;
    if (placement) {
        made = new (placement) DSPWaveTable();
        made->setFlags(DSP_FLAG_OWNER_MEMORY);
    } else {
        block = ZEVO_Memory_Calloc(sizeof(DSPWaveTable) + 16);
        if (!block)
            return ZEVO_ERR_MEMORY;
        made = new ((void*)(((uintptr_t)block + 15) & ~(uintptr_t)15)) DSPWaveTable();
        made->mMemory = block;
    }
    DSPI* dsp = made;
    ZEVO_RESULT result = system->createDSPInternal(&sClass, nullptr, &dsp, false);
    if (result != ZEVO_OK) {
        made->~DSPWaveTable();
        if (block)
            ZEVO_Memory_Free(block);
        ZEVO_CHECK_RESULT(result);
    }
    *unit = made;
    return ZEVO_OK;
}

unsigned int DSPWaveTable::currentTick()
{
    if (isMixerOwned() || !mSystem || !mSystem->mOutput)
        return 0;
    return __atomic_load_n(&mSystem->mOutput->mMixTick, __ATOMIC_RELAXED);
}

ZEVO_RESULT DSPWaveTable::setFinished(bool finished, bool immediate)
{
    if (!finished) {
        storeFinishedTick(&mFinishedTick, kNever);
    } else if (immediate) {
        const bool lock = mSystem && mSystem->mCrit[ZEVO_CRIT_DSP_CONNECTION];
        if (lock)
            mSystem->enterCrit(ZEVO_CRIT_DSP_CONNECTION);
        storeFinishedTick(&mFinishedTick, 0);
        if (lock)
            mSystem->leaveCrit(ZEVO_CRIT_DSP_CONNECTION);
    } else {
        const unsigned int tick = loadFinishedTick(&mFinishedTick);
        if (tick == 0 || tick == kNever)
            storeFinishedTick(&mFinishedTick, isMixerOwned() ? 0 : currentTick() + 1);
    }
    return ZEVO_OK;
}

bool DSPWaveTable::isFinished()
{
    const unsigned int tick = loadFinishedTick(&mFinishedTick);
    if (isMixerOwned())
        return tick == 0;
    return currentTick() >= tick;
}

ZEVO_RESULT DSPWaveTable::setSound(ChannelReal* channel)
{
    mChannel = channel;
    mSound = channel ? channel->mSound : nullptr;
    if (mSound)
        return setChannelFormat(0, mSound->mChannels, 0);
    return ZEVO_OK;
}

ZEVO_RESULT DSPWaveTable::setFrequency(float frequency)
{
    // The mixer reads both while it plays the unit.
    float rate = frequency < 0.0f ? -frequency : frequency; // not const: clang's generic store wants it so
    if (frequency < 0.0f)
        __atomic_store_n(&mDirection, 1, __ATOMIC_RELAXED);
    __atomic_store(&mFrequency, &rate, __ATOMIC_RELAXED);
    if (frequency >= 0.0f && (!mChannel || !(__atomic_load_n(&mChannel->mMode, __ATOMIC_RELAXED) & MODE_LOOP_BIDI)))
        __atomic_store_n(&mDirection, 0, __ATOMIC_RELAXED);
    return ZEVO_OK;
}

ZEVO_RESULT DSPWaveTable::setWavePosition(unsigned int frame)
{
    if (!mSound)
        return ZEVO_ERR_INVALID_PARAM;
    __atomic_store_n(&mPendingPosition, (int)(frame < mSound->mLength ? frame : mSound->mLength), __ATOMIC_RELEASE);
    return ZEVO_OK;
}

void DSPWaveTable::setPositionFraction(unsigned int fraction)
{
    uint64_t position = __atomic_load_n(&mWavePosition, __ATOMIC_RELAXED);
    while (!__atomic_compare_exchange_n(&mWavePosition, &position, (position & ~0xFFFFFFFFull) | fraction, true,
                                        __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
}

void DSPWaveTable::resetUnit()
{
    __atomic_store_n(&mPendingPosition, -1, __ATOMIC_RELEASE);
    storeFinishedTick(&mFinishedTick, kNever);
    __atomic_store_n(&mWavePosition, (uint64_t)0, __ATOMIC_RELAXED);
    __atomic_store_n(&mDirection, 0, __ATOMIC_RELAXED);
    mWrapped = false;
    mChannel = nullptr;
    mSound = nullptr;
    setClockPair(0, 0);
    mRate = 0x100000;
    mStep = 0x100000;
}

ZEVO_RESULT DSPWaveTable::processBlock(float* output, unsigned int frames)
{
    // The block plays from a local copy of the position, published with a release store once the block's
    // frames are read: a thread that loads it with acquire may then overwrite the frames before it.
    uint64_t position = __atomic_load_n(&mWavePosition, __ATOMIC_RELAXED);
    // Taken (a locked exchange) only when one is there: a position set after the load waits for the next block,
    // as one set after the exchange would.
    const int pending = __atomic_load_n(&mPendingPosition, __ATOMIC_ACQUIRE) >= 0
                            ? __atomic_exchange_n(&mPendingPosition, -1, __ATOMIC_ACQ_REL)
                            : -1;
    if (pending >= 0) {
        position = (uint64_t)(unsigned int)pending << 32;
        mWrapped = false;
        __atomic_store_n(&mWavePosition, position, __ATOMIC_RELEASE);
    }
    if (!mSound)
        return ZEVO_ERR_INVALID_PARAM;
    const int channels = mSound->mChannels > 0 ? mSound->mChannels : 1;
    if (!mSound->mData) {
        memset(output, 0, sizeof(float) * (size_t)frames * channels);
        setFinished(true, false);
        return ZEVO_OK;
    }
    SampleView view = {(const uint8_t*)mSound->mData, mSound->mFormat, channels, (long long)mSound->mLength, 0, -1,
                       false, nullptr, 0, 0};
    const uint8_t* savedBytes = nullptr;
    unsigned int savedOffset = 0, savedLength = 0;
    const int frameBytes = soundBytesPerSample(mSound->mFormat) * channels;
    const bool guardSaved = frameBytes > 0 && mSound->savedLoopGuard(&savedBytes, &savedOffset, &savedLength);
    // The clock step carries the pitch of the units above (the voice's head) times this unit's own rate.
    const double rate = (double)frequency() * ((double)(mStep ? mStep : mRate) / 1048576.0);
    const uint64_t speed = (uint64_t)(rate / (double)(mMixerRate > 0 ? mMixerRate : 48000) * 4294967296.0);
    int kind = mInterpolation;
    if (speed == kOne)
        kind = RESAMPLER_INTERP_NONE;

    const long long length = view.length;
    unsigned int remaining = frames;
    float* out = output;
    bool ended = false;
    while (remaining) {
        // The API thread may change the loop while the block plays: each field is read whole.
        const unsigned int mode = mChannel ? __atomic_load_n(&mChannel->mMode, __ATOMIC_RELAXED) : 0;
        long long loopStart = mChannel ? (long long)__atomic_load_n(&mChannel->mLoopStart, __ATOMIC_RELAXED) : 0;
        long long loopLength = mChannel ? (long long)__atomic_load_n(&mChannel->mLoopLength, __ATOMIC_RELAXED) : 0;
        const int loopCount = mChannel ? mChannel->mLoopCount.get() : 0;
        if (loopStart + loopLength > length)
            loopLength = length > loopStart ? length - loopStart : 0;
        const long long loopEnd = loopStart + loopLength;
        const bool looping = (mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && mChannel && loopCount != 0
                             && loopLength > 0;
        const bool backwards = __atomic_load_n(&mDirection, __ATOMIC_RELAXED) == 1;
        const int64_t pos = (int64_t)position;
        // Interpolation across a normal loop's end reads the loop's start.
        const bool wraps = looping && (mode & MODE_LOOP_NORMAL) && !(mode & MODE_LOOP_BIDI)
                           && pos < ((int64_t)loopEnd << 32);
        view.loopStart = wraps ? loopStart : 0;
        view.loopEnd = wraps ? loopEnd : -1;
        view.wrapped = wraps && mWrapped;
        // A loop that is no longer followed plays on through the data its guard overwrote.
        const bool pastLoop = !looping || pos >= ((int64_t)loopEnd << 32);
        view.saved = guardSaved && pastLoop ? savedBytes : nullptr;
        view.savedFrom = (long long)(savedOffset / (unsigned int)frameBytes);
        view.savedTo = view.savedFrom + (long long)(savedLength / (unsigned int)frameBytes);

        unsigned int count = remaining;
        bool atEnd = false;
        if (speed > 256) {
            unsigned long long need;
            if (!backwards) {
                const long long end = looping && pos < ((int64_t)loopEnd << 32) ? loopEnd : length;
                const int64_t target = (int64_t)end << 32;
                need = target > pos ? ((unsigned long long)(target - pos) + speed - 1) / speed : 0;
            } else {
                const long long end = looping && pos >= ((int64_t)loopStart << 32) ? loopStart : 0;
                const int64_t target = (int64_t)end << 32;
                need = pos >= target ? (unsigned long long)(pos - target) / speed + 1 : 0;
            }
            if (need <= remaining) {
                count = (unsigned int)need;
                atEnd = true;
            }
        }
        interpolate(view, kind, out, count, &position, speed, backwards);
        out += (size_t)count * channels;
        remaining -= count;
        if (!atEnd)
            continue;
        if (!looping) {
            ended = true;
            break;
        }
        int64_t p = (int64_t)position;
        if (mode & MODE_LOOP_BIDI) {
            if (!backwards)
                p = ((int64_t)loopEnd << 33) - p;
            else
                p = ((int64_t)loopStart << 33) - p;
            if (p < 0)
                p = 0;
            __atomic_store_n(&mDirection, backwards ? 0 : 1, __ATOMIC_RELAXED);
        } else if (!backwards) {
            while (p >= ((int64_t)loopEnd << 32))
                p -= (int64_t)loopLength << 32;
            mWrapped = true;
        } else {
            while (p < ((int64_t)loopStart << 32))
                p += (int64_t)loopLength << 32;
        }
        position = (uint64_t)p;
        // One loop fewer, unless the API thread set a new count meanwhile.
        mChannel->mLoopCount.take(loopCount, 1);
    }
    if (ended) {
        position = (uint64_t)length << 32;
        memset(out, 0, sizeof(float) * (size_t)remaining * channels);
    }
    __atomic_store_n(&mWavePosition, position, __ATOMIC_RELEASE);
    if (ended)
        setFinished(true, false);
    return ZEVO_OK;
}

} // namespace Zevo
