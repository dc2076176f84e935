/*
 * Shifts pitch in the frequency domain: overlapping windowed frames are transformed, their bins
 * are moved to new frequencies, and the results are transformed back and summed. readInternal
 * hands each channel to processChannel, which queues samples and calls runFrame whenever another
 * hop of input is complete. FIFOs, phases and the accumulator belong to a channel and last between
 * blocks, while the tables and scratch arrays in the workspace are shared, so channels have to run
 * one after another. Setting a parameter may rebuild the tables or reallocate the channels, which
 * is done under the DSP graph lock.
 */
#include "zevo_dsp_pitchshift.h"

#include "zevo_debug.h"
#include "zevo_dsp_effect_params.h"
#include "zevo_dsp_filter_simple.h"
#include "zevo_dsp_systemunit.h"
#include "zevo_dsp_unit_callbacks.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace Zevo {

namespace {

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPPitchShift::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPPitchShift::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                                   &sParameterRecords[2], &sParameterRecords[3]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPPitchShift>;

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

// A rover of 0 is not a valid write position; processChannel moves it to the start of the newest
// hop before using it. phaseReset is left alone, as a pending request would only clear the phases
// again.
void clearChannel(DSPPitchShift::Channel* ch) noexcept
{
    memset(ch->inFifo, 0, sizeof(ch->inFifo));
    memset(ch->outFifo, 0, sizeof(ch->outFifo));
    memset(ch->lastPhase, 0, sizeof(ch->lastPhase));
    memset(ch->phaseSum, 0, sizeof(ch->phaseSum));
    memset(ch->accumulator, 0, sizeof(ch->accumulator));
    ch->rover = 0;
}

// Clears just the per-frame arrays. The cosine, twiddle, bit-reversal and window tables must
// survive, because a reset does not rebuild them.
void clearScratch(DSPPitchShift::Workspace* w) noexcept
{
    memset(w->work, 0, sizeof(w->work));
    memset(w->analysisMagnitude, 0, sizeof(w->analysisMagnitude));
    memset(w->analysisFrequency, 0, sizeof(w->analysisFrequency));
    memset(w->synthesisMagnitude, 0, sizeof(w->synthesisMagnitude));
    memset(w->synthesisFrequency, 0, sizeof(w->synthesisFrequency));
}

// The first half of a 1024-point Hann window.
float hann1024(int i) noexcept { return 0.5f - 0.5f * cosf(kTwoPi * (float)i / 1024.0f); }

} // namespace

const DSPClassDescription* DSPPitchShift::getDescription()
{
    describeFloatParameter(&sParameterRecords[PARAM_PITCH], "Pitch", "x",
                           "Pitch value.  0.5 to 2.0.  Default = 1.0. 0.5 = one octave down, 2.0 = one octave up.  "
                           "1.0 does not change the pitch.",
                           0.5f, 2.0f, 1.0f);
    describeFloatParameter(&sParameterRecords[PARAM_FFTSIZE], "FFT size", "",
                           "FFT window size.  256, 512, 1024, 2048, 4096.  Default = 1024.  Increase this to reduce "
                           "'smearing'.  This effect is a warbling sound similar to when an mp3 is encoded at very "
                           "low bitrates.",
                           256.0f, 4096.0f, 1024.0f);
    describeFloatParameter(&sParameterRecords[PARAM_OVERLAP], "Overlap", "",
                           "Window overlap.  1 to 32.  Default = 4.  Increase this to reduce 'tremolo' effect.  "
                           "Increasing it by a factor of 2 doubles the CPU usage.",
                           1.0f, 32.0f, 4.0f);
    describeFloatParameter(&sParameterRecords[PARAM_MAXCHANNELS], "Max channels", "channels",
                           "Maximum channels supported.  0 to 16.  0 = same as zevo's default output polyphony, 1 = "
                           "mono, 2 = stereo etc.  See remarks for more.  Default = 0.  It is suggested to leave at 0!",
                           0.0f, 16.0f, 0.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo Pitch Shifter", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPPitchShift),
                       ZEVO_DSP_TYPE_PITCHSHIFT, 0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = Callbacks::reset;
    d.read = Callbacks::read;
    d.setparameterfloat = Callbacks::setFloat;
    d.getparameterfloat = Callbacks::getFloat;
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Cosine of an angle given in turns, from a table of the first quarter wave; one turn is 32768
// steps. Cosine is even, so negative angles fold onto positive ones, and the other quadrants
// mirror or negate the table: 0.5 turns gives step 16384 and returns -c[0], which is -1. The
// mirrored quadrants count from 16383 and 32767 to keep the index within 0 to 8191. Callers get a
// sine by passing turns - 0.25.
float DSPPitchShift::tableCos(const float* c, float turns) noexcept
{
    const int i = (int)(turns * 32768.0f);
    const int m = (i < 0 ? -i : i) % 32768;
    switch (m / 8192) {
    case 0:
        return c[m];
    case 1:
        return -c[16383 - m];
    case 2:
        return -c[m - 16384];
    default:
        return c[32767 - m];
    }
}

// Rounds up to a power of two from 256 to 4096, which the bit reversal and the butterflies rely
// on: 1000 gives 1024 and 1025 gives 2048.
int DSPPitchShift::fftSizeFor(float value) noexcept
{
    if (value > 4096.0f)
        return 4096;
    int n = 256;
    while (n < 4096 && (float)n < value)
        n *= 2;
    return n;
}

ZEVO_RESULT DSPPitchShift::createInternal()
{
    mWorkspace = (Workspace*)ZEVO_Memory_Calloc(sizeof(Workspace));
    if (!mWorkspace)
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    // The table covers a quarter turn in 8192 steps. It has to be filled before an FFT size is
    // set, since buildTables derives the twiddles from it.
    for (int j = 0; j < kCosTableSize; j++)
        mWorkspace->cosTable[j] = cosf((float)j * 1.5707964f * (1.0f / 8192.0f));
    mOverlap = 4;
    mChannels = nullptr;
    mNumChannels = 0;
    // Size 0 matches no result of fftSizeFor, so the first FFT size set counts as a change and
    // builds the tables.
    mFFTSize = 0;
    mMaxChannels = 0;
    mPitch = 1.0f;
    return applyFloatDefaults(this, &sDescription, ZEVO_SRC, __LINE__);
}

ZEVO_RESULT DSPPitchShift::releaseInternal()
{
    if (mChannels)
        ZEVO_Memory_Free(mChannels);
    mChannels = nullptr;
    if (mWorkspace)
        ZEVO_Memory_Free(mWorkspace);
    mWorkspace = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT DSPPitchShift::resetInternal() noexcept
{
    for (int c = 0; c < mNumChannels && mChannels; c++)
        clearChannel(&mChannels[c]);
    if (mWorkspace)
        clearScratch(mWorkspace);
    return ZEVO_OK;
}

// Fills the tables that transform needs for size n. With n = 1024 there are 10 index bits, so
// bitReverse[1] is 512 and bitReverse[3] is 768. The twiddles are cosine and sine pairs for k/n of
// a turn over half a circle; transform chooses the sign of the sine.
void DSPPitchShift::buildTables(int n) noexcept
{
    Workspace* w = mWorkspace;
    int bits = 0;
    while ((1 << bits) < n)
        bits++;
    for (int i = 0; i < n; i++) {
        int r = 0;
        for (int b = 0; b < bits; b++)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        w->bitReverse[i] = r;
    }
    for (int k = 0; k < n / 2; k++) {
        const float turns = (float)k / (float)n;
        w->twiddle[2 * k] = tableCos(w->cosTable, turns);
        w->twiddle[2 * k + 1] = tableCos(w->cosTable, turns - 0.25f);
    }
}

void DSPPitchShift::buildWindow(int n) noexcept
{
    float* window = mWorkspace->window;
    for (int i = 0; i < n; i++) {
        float v;
        if (n == 1024) {
            v = hann1024(i <= 512 ? i : 1024 - i);
        } else {
            // Other sizes map onto the 1024-point window. Sizes 256 and 512 land on whole points,
            // while larger ones fall between them: at n = 4096, i = 5 gives u = 1.25, a quarter of
            // the way from point 1 to point 2.
            float u = (1024.0f / (float)n) * (float)i;
            int s = 1;
            if (u > 512.0f) {
                u = 1024.0f - u;
                s = -1;
            }
            const int j = (int)u;
            v = hann1024(j);
            if (u != (float)j && j + s >= 0)
                v = hann1024(j) + (hann1024(j + s) - hann1024(j)) * (u - (float)j);
        }
        // The window is applied twice, before the forward and after the inverse transform, so each
        // pass carries the square root of the whole scale. At n = 1024 and overlap 4 each divides
        // by 32, together by 1024, which cancels the n-fold gain of the unscaled inverse.
        window[i] = v / sqrtf((float)n * 0.25f * (float)mOverlap);
    }
}

// In-place radix-2 transform of n interleaved complex values in work. The tables must have been
// built for the same n. Neither direction divides by n, so a forward and an inverse pass together
// multiply the data by n.
void DSPPitchShift::transform(int n, bool inverse) noexcept
{
    float* x = mWorkspace->work;
    const int* rev = mWorkspace->bitReverse;
    for (int i = 0; i < n; i++) {
        const int j = rev[i];
        // Each pair is swapped once, from its lower index; without this test the second visit
        // would undo the swap.
        if (j > i) {
            const float re = x[2 * i], im = x[2 * i + 1];
            x[2 * i] = x[2 * j];
            x[2 * i + 1] = x[2 * j + 1];
            x[2 * j] = re;
            x[2 * j + 1] = im;
        }
    }
    const float* tw = mWorkspace->twiddle;
    const float sign = inverse ? 1.0f : -1.0f;
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len / 2;
        // Shorter stages step through the same twiddle table: with n = 1024 and len = 8, step is
        // 128 and the entries used are 0, 128, 256 and 384.
        const int step = n / len;
        for (int start = 0; start < n; start += len) {
            for (int j = 0; j < half; j++) {
                const float wr = tw[2 * j * step];
                const float wi = sign * tw[2 * j * step + 1];
                float* a = x + 2 * (start + j);
                float* b = x + 2 * (start + j + half);
                const float tr = b[0] * wr - b[1] * wi;
                const float ti = b[0] * wi + b[1] * wr;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
        }
    }
}

// Processes one full input FIFO and leaves the next hop of output in outFifo. At n = 1024 and
// overlap 4 the hop is 256 samples and latency, the part of the frame kept for the next one, is
// 768. A bin's centre frequency advances by k x expected radians per hop, here k x pi/2.
void DSPPitchShift::runFrame(Channel* ch, float pitch, int n) noexcept
{
    Workspace* w = mWorkspace;
    const int half = n / 2;
    const int overlap = mOverlap;
    const int hop = n / overlap;
    const int latency = n - hop;
    const float binWidth = (float)mRate / (float)n;
    const float expected = kTwoPi * (float)hop / (float)n;
    float* work = w->work;
    for (int k = 0; k < n; k++) {
        work[2 * k] = ch->inFifo[k] * w->window[k];
        work[2 * k + 1] = 0.0f;
    }
    transform(n, false);
    // Analysis: each bin's magnitude and true frequency from its phase advance since the last frame.
    for (int k = 0; k <= half + 3; k++) {
        const float re = work[2 * k], im = work[2 * k + 1];
        // Doubled because synthesis fills only the lower half of the spectrum and takes the real
        // part, so the mirrored upper bins add nothing.
        float magnitude = 2.0f * sqrtf(re * re + im * im);
        float phase;
        if (im == 0.0f)
            phase = 0.0f;
        else if (re == 0.0f)
            phase = im > 0.0f ? 0.5f * kPi : -0.5f * kPi;
        else
            phase = atan2f(im, re);
        // Samples too large for the transform overflow it: such a bin counts as silent rather than sending
        // non-finite samples on.
        if (!isfinite(magnitude) || !isfinite(phase)) {
            magnitude = 0.0f;
            phase = 0.0f;
        }
        float d = phase - ch->lastPhase[k] - (float)k * expected;
        ch->lastPhase[k] = phase;
        // Wraps the deviation into -pi to pi by removing an even number of half turns. For d = 4,
        // q is 1 and is raised to 2, leaving about -2.28; for d = -4, q becomes -2, leaving about
        // 2.28.
        long q = (long)(d * 0.31830987f);
        q = q >= 0 ? q + (q & 1) : q - (q & 1);
        d -= (float)q * kPi;
        // The leftover phase becomes an offset from the bin's centre: at overlap 4, a deviation of
        // pi/2 is exactly one bin width.
        w->analysisFrequency[k] = (float)k * binWidth + d * (float)overlap * binWidth / kTwoPi;
        w->analysisMagnitude[k] = magnitude;
    }
    // Shift: each bin moves to the bin nearest k x pitch; bins that would pass half the size are dropped.
    memset(w->synthesisMagnitude, 0, sizeof(float) * (size_t)n);
    memset(w->synthesisFrequency, 0, sizeof(float) * (size_t)n);
    // At pitch 0.5, bins 1 and 2 both land on bin 1: their magnitudes add and the frequency of the
    // later one stays. At 1.5, bins 10 and 11 go to 15 and 17, so bin 16 stays silent.
    for (int k = 0; k <= half; k++) {
        const int j = (int)((float)k * pitch + 0.5f);
        if (j <= half) {
            w->synthesisMagnitude[j] += w->analysisMagnitude[k];
            w->synthesisFrequency[j] = w->analysisFrequency[k] * pitch;
        }
    }
    // Synthesis: the running phase of each bin at its new frequency.
    for (int k = 0; k <= half + 3; k++) {
        float sum = ch->phaseSum[k] + (w->synthesisFrequency[k] / binWidth - (float)k) * kTwoPi / (float)overlap
                    + (float)k * expected;
        // Whole turns are dropped so that the running sum does not grow and lose precision. The
        // result lies within one turn of zero, not always within pi: 7 becomes about 0.72, while 4
        // stays 4.
        if (sum > kPi || sum < -kPi)
            sum -= kTwoPi * (float)(long)(sum / kTwoPi);
        ch->phaseSum[k] = sum;
        const float turns = sum / kTwoPi;
        work[2 * k] = w->synthesisMagnitude[k] * tableCos(w->cosTable, turns);
        work[2 * k + 1] = w->synthesisMagnitude[k] * tableCos(w->cosTable, turns - 0.25f);
    }
    // Zeroes all bins above half the size, including the few extra ones the loop has just written
    // and what the forward transform left there.
    memset(work + n + 2, 0, sizeof(float) * (size_t)(n - 2));
    transform(n, true);
    for (int k = 0; k < n; k++)
        ch->accumulator[k] += w->window[k] * work[2 * k];
    // The first hop of the accumulator is finished, as later frames start after it. It must be
    // copied out before the shift, and the freed tail is zeroed for the next frame to add to.
    memcpy(ch->outFifo, ch->accumulator, sizeof(float) * (size_t)hop);
    memmove(ch->accumulator, ch->accumulator + hop, sizeof(float) * (size_t)latency);
    memset(ch->accumulator + latency, 0, sizeof(float) * (size_t)hop);
    // Keeps the newest latency samples at the front; processChannel refills the last hop.
    memmove(ch->inFifo, ch->inFifo + hop, sizeof(float) * (size_t)latency);
}

void DSPPitchShift::processChannel(Channel* ch, float pitch, int n, unsigned int length, const float* in, float* out,
                                   int channel, int stride) noexcept
{
    const size_t s = (size_t)stride;
    // The level is the sum of absolute samples over the block, not an average, so a longer block
    // reaches the threshold with quieter input.
    float level = 0.0f;
    for (unsigned int i = 0; i < length; i++)
        level += fabsf(in[i * s + (size_t)channel]);
    // Near silence (or a non-finite block) freezes the channel and outputs silence.
    if (!(level >= 0.001f) || !isfinite(level)) {
        for (unsigned int i = 0; i < length; i++)
            out[i * s + (size_t)channel] = 0.0f;
        return;
    }
    const int hop = n / mOverlap;
    const int latency = n - hop;
    // 0 before the first block; outside the frame after a new FFT size, until the queued reset clears the channel.
    if (ch->rover < latency || ch->rover >= n)
        ch->rover = latency;
    // The flag is read and cleared in one step, so a request arriving meanwhile is kept for the
    // next block. The phases are cleared here, between frames, rather than by the setter while
    // runFrame may be using them.
    if (__atomic_exchange_n(&ch->phaseReset, (uint8_t)0, __ATOMIC_ACQ_REL)) {
        memset(ch->lastPhase, 0, sizeof(ch->lastPhase));
        memset(ch->phaseSum, 0, sizeof(ch->phaseSum));
    }
    for (unsigned int i = 0; i < length; i++) {
        ch->inFifo[ch->rover] = in[i * s + (size_t)channel];
        // Fetched before runFrame replaces outFifo. Input is also read before output is written,
        // so both may be the same buffer. A sample emerges n samples after it entered, 1024 at the
        // default size.
        const float y = ch->outFifo[ch->rover - latency];
        if (++ch->rover >= n) {
            ch->rover = latency;
            runFrame(ch, pitch, n);
        }
        out[i * s + (size_t)channel] = y;
    }
}

ZEVO_RESULT DSPPitchShift::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in)
        return ZEVO_OK;
    if (!out || channels <= 0)
        return ZEVO_OK;
    // More channels than were allocated means the whole block passes through unshifted.
    if (channels > mNumChannels || !mChannels || !mWorkspace) {
        if (out != in)
            memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
        return ZEVO_OK;
    }
    const float pitch = loadFloat(&mPitch);
    for (int c = 0; c < channels; c++)
        processChannel(&mChannels[c], pitch, mFFTSize, length, in, out, c, channels);
    return ZEVO_OK;
}

ZEVO_RESULT DSPPitchShift::setParameterFloatInternal(int index, float value) noexcept
{
    bool locked = false;
    // Takes the graph lock at most once per call, and finish releases it only if it was taken.
    // Returns after a possible lock have to go through finish; a plain pitch change normally needs
    // no lock.
    auto lock = [&]() {
        if (!locked)
            mSystem->lockDSPGraph();
        locked = true;
    };
    auto finish = [&](ZEVO_RESULT result) {
        if (locked)
            mSystem->unlockDSPGraph();
        return result;
    };
    const float before = loadFloat(&mPitch);
    bool sizeChanged = false;
    switch (index) {
    case PARAM_PITCH:
        storeFloat(&mPitch, value == 0.0f ? 1.0f : value);
        break;
    case PARAM_FFTSIZE: {
        const int n = fftSizeFor(value);
        if (n != mFFTSize) {
            // The lock is held until the tables below match the new size, so that a frame does not
            // run with a size and tables that disagree.
            lock();
            mFFTSize = n;
            sizeChanged = true;
        }
        break;
    }
    case PARAM_OVERLAP:
        // The overlap stays 4: the window scale and the phase step assume it.
        break;
    case PARAM_MAXCHANNELS:
        mMaxChannels = (int)value;
        break;
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    // The mixer reads the rate in every frame: it is written only when the output's rate really changed.
    if (mRate != mSystem->mSampleRate)
        mRate = mSystem->mSampleRate;
    const int outputChannels = mSystem->mSpeakerModeChannels > 0 ? mSystem->mSpeakerModeChannels
                                                                  : getChannelsFromSpeakerMode(mSystem->mSpeakerMode);
    // Worked out on every valid call, whichever parameter is set, so a changed output layout is
    // picked up at the next one. A maximum of 0 follows the output's channel count.
    const int count = mMaxChannels > 0 ? mMaxChannels : outputChannels;
    const bool countChanged = count != mNumChannels;
    if (countChanged) {
        lock();
        mNumChannels = count;
    }
    if (sizeChanged) {
        // The first FFT size therefore needs channels already allocated by an earlier call for
        // another parameter.
        if (!mChannels)
            return finish(ZEVO_ERR_INVALID_HANDLE);
        buildTables(mFFTSize);
        buildWindow(mFFTSize);
    }
    if (countChanged || !mChannels) {
        lock();
        if (mChannels)
            ZEVO_Memory_Free(mChannels);
        mChannels = count > 0 ? (Channel*)ZEVO_Memory_Calloc(sizeof(Channel) * (size_t)count) : nullptr;
        // With a count of 0, readInternal passes audio through, and the next valid call tries the
        // allocation again.
        if (!mChannels) {
            mNumChannels = 0;
            return finish(ZEVO_ERR_MEMORY);
        }
        clearScratch(mWorkspace);
    }
    // Phases accumulated at the old pitch are dropped, but only if the stored value really
    // changed. The flag is atomic because this path may run without the lock.
    if (loadFloat(&mPitch) != before) {
        for (int c = 0; c < mNumChannels; c++)
            __atomic_store_n(&mChannels[c].phaseReset, (uint8_t)1, __ATOMIC_RELEASE);
    }
    const ZEVO_RESULT result = finish(ZEVO_OK);
    // A new FFT size clears every channel on the mixer thread before its next block.
    if (sizeChanged)
        return reset();
    return result;
}

// Reports the values in effect, so an FFT size set as 1000 reads back as 1024; a channel maximum
// of 0 stays 0 rather than the count it led to. Either pointer may be null, and text needs room
// for 32 characters.
ZEVO_RESULT DSPPitchShift::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    float v;
    switch (index) {
    case PARAM_PITCH:
        v = loadFloat(&mPitch);
        if (text)
            snprintf(text, 32, "%.02f", (double)v);
        break;
    case PARAM_FFTSIZE:
    case PARAM_OVERLAP:
    case PARAM_MAXCHANNELS: {
        const int i = index == PARAM_FFTSIZE ? mFFTSize : index == PARAM_OVERLAP ? mOverlap : mMaxChannels;
        v = (float)i;
        if (text)
            snprintf(text, 32, "%d", i);
        break;
    }
    default:
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (value)
        *value = v;
    return ZEVO_OK;
}

} // namespace Zevo
