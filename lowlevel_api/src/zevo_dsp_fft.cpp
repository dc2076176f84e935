/*
 * Passes audio through unchanged while keeping a ring of recent samples per channel, and on each
 * block turns the newest window of each channel into clamped magnitudes and one centroid
 * frequency. A block goes from readInternal into the ring, then through analyse, which windows it
 * into a shared complex workspace, runs transform and picks the bins out of bit-reversed order.
 * The setters only store a target size and shape; the next block picks them up, and ensureBuffers
 * reallocates when they call for it. getDescription has to run before createInternal, which takes
 * its defaults from the parameter records filled there.
 */
#include "zevo_dsp_fft.h"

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

ZEVO_DSP_PARAMETER_DESC sParameterRecords[DSPFFT::NUM_PARAMS];
ZEVO_DSP_PARAMETER_DESC* sParameters[DSPFFT::NUM_PARAMS] = {&sParameterRecords[0], &sParameterRecords[1],
                                                            &sParameterRecords[2], &sParameterRecords[3]};
ZEVO_DSP_DESCRIPTION sDescription;
DSPClassDescription sClass;

using Callbacks = DSPUnitCallbacks<DSPFFT>;

// Keeps the ring, its position and the last spectra, so a reset does not empty the analysed
// history.
ZEVO_RESULT resetCallback(ZEVO_DSP_STATE*) { return ZEVO_OK; }

// Reverses the lowest `bits` bits and ignores higher ones: with 3 bits, 6 (110) gives 3 (011).
unsigned int bitReverse(unsigned int value, int bits) noexcept
{
    unsigned int result = 0;
    for (int i = 0; i < bits; i++) {
        result = (result << 1) | (value & 1u);
        value >>= 1;
    }
    return result;
}

// Exact for powers of two (2048 gives 11), which setParameterIntInternal guarantees; other values
// round up.
int log2Of(int n) noexcept
{
    int b = 0;
    while ((1 << b) < n)
        b++;
    return b;
}

// One pool block of `bytes` zero-filled bytes with its pointer aligned to 16.
float* allocateAligned(size_t bytes, void** memory) noexcept
{
    *memory = ZEVO_Memory_Calloc(bytes + 16);
    if (!*memory)
        return nullptr;
    // Rounding up skips at most 15 bytes, which the 16 extra cover: 0x1008 becomes 0x1010. The
    // block must be freed through `*memory`, not through this pointer.
    return (float*)(((uintptr_t)*memory + 15) & ~(uintptr_t)15);
}

void freeBlock(void** memory) noexcept
{
    if (*memory)
        ZEVO_Memory_Free(*memory);
    *memory = nullptr;
}

} // namespace

const DSPClassDescription* DSPFFT::getDescription()
{
    describeIntParameter(&sParameterRecords[PARAM_WINDOWSIZE], "Size",
                "FFT Window size. 128, 256, 512, 1024, 2048, 4096, 8192, 16384.  Default = ", 128, kMaxWindow, 2048);
    describeIntParameter(&sParameterRecords[PARAM_WINDOWTYPE], "Type",
                "FFT window shape. 0 = rect, 1 = tri, 2 = hamming, 3 = hanning, 4 = blackman, 5 = blackman harris.  "
                "Default = 2.",
                0, 5, 2);
    describeDataParameter(&sParameterRecords[PARAM_SPECTRUMDATA], "Spectrum Data", "Spectrum data", ZEVO_DSP_DATA_FFT);
    describeFloatParameter(&sParameterRecords[PARAM_DOMINANT_FREQ], "Dominant Freq", "", "Dominant frequency.", 0.0f,
                           5.0f, 2.0f);
    ZEVO_DSP_DESCRIPTION d;
    DSPClassDescription cls;
    describeSystemUnit(&d, &cls, "Zevo FFT", 0x20000, sParameters, NUM_PARAMS, (int)sizeof(DSPFFT), ZEVO_DSP_TYPE_FFT,
                       0, nullptr);
    d.create = Callbacks::create;
    d.release = Callbacks::release;
    d.reset = resetCallback;
    d.read = Callbacks::read;
    d.setparameterint = Callbacks::setInt;
    d.getparameterint = Callbacks::getInt;
    d.getparameterfloat = Callbacks::getFloat;
    d.getparameterdata = Callbacks::getData;
    // Works for this class too, since the callback casts the instance to DSPI only.
    d.shouldiprocess = SimpleFilter::shouldIProcessCallback;
    return keepSystemUnit(d, cls, &sDescription, &sClass);
}

// Each shape except the rectangle peaks at 1 in the middle (x = 0.5); Hamming starts at 0.54 -
// 0.46 = 0.08.
float DSPFFT::window(const float* t, int type, float x) noexcept
{
    switch (type) {
    case WINDOW_RECT:
        return 1.0f;
    case WINDOW_TRIANGLE:
        return 1.0f - fabsf(2.0f * x - 1.0f);
    case WINDOW_HAMMING:
        return 0.54f - 0.46f * cosLookup(t, x);
    case WINDOW_HANNING:
        return 0.5f * (1.0f - cosLookup(t, x));
    case WINDOW_BLACKMAN:
        return 0.42f - 0.5f * cosLookup(t, x) + 0.08f * cosLookup(t, 2.0f * x);
    // Blackman-Harris, and also the fallback for any type value outside the enum.
    default:
        return 0.35875f - 0.48829f * cosLookup(t, x) + 0.14128f * cosLookup(t, 2.0f * x)
               - 0.01168f * cosLookup(t, 3.0f * x);
    }
}

// Sets no buffer pointers: ensureBuffers and releaseInternal test them, so the object must start
// zeroed.
ZEVO_RESULT DSPFFT::createInternal()
{
    fillCosTable(mCosTable);
    for (int i = PARAM_WINDOWSIZE; i <= PARAM_WINDOWTYPE; i++) {
        const ZEVO_RESULT result = setParameterInt(i, sParameterRecords[i].intdesc.defaultval);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT DSPFFT::releaseInternal()
{
    freeBlock(&mRingMemory);
    mRing = nullptr;
    freeBlock(&mWorkspaceMemory);
    mWorkspace = nullptr;
    for (int c = 0; c < kMaxChannels; c++) {
        freeBlock(&mSpectrumMemory[c]);
        mSpectrum.spectrum[c] = nullptr;
    }
    return ZEVO_OK;
}

// Called on every block; returns early unless the channel count or window size changed. A change
// starts a new zeroed ring, so the next windows contain silence until it fills.
ZEVO_RESULT DSPFFT::ensureBuffers(int channels, int window) noexcept
{
    for (int c = 0; c < channels; c++) {
        if (!mSpectrum.spectrum[c]) {
            // Sized for the largest window, so a later size change never moves a spectrum a reader
            // may hold.
            mSpectrum.spectrum[c] = allocateAligned(sizeof(float) * kMaxWindow, &mSpectrumMemory[c]);
            if (!mSpectrum.spectrum[c])
                return ZEVO_ERR_MEMORY;
        }
    }
    if (mRing && mRingChannels == channels && mRingWindow == window)
        return ZEVO_OK;
    unsigned int block = 1024;
    int buffers = 0;
    mSystem->getDSPBufferSize(&block, &buffers);
    // At least one window long, as analyse reads n samples back, and at least one mixer block.
    const int history = window > (int)block ? window : (int)block;
    freeBlock(&mRingMemory);
    mRing = allocateAligned(sizeof(float) * (size_t)channels * (size_t)history, &mRingMemory);
    if (!mRing)
        return ZEVO_ERR_MEMORY;
    mRingLength = history;
    mRingPosition = 0;
    mRingChannels = channels;
    mRingWindow = window;
    // The workspace depends on the window size alone, so a new channel count keeps it.
    if (window != mWorkspaceWindow || !mWorkspace) {
        freeBlock(&mWorkspaceMemory);
        mWorkspace = allocateAligned(sizeof(float) * 2 * (size_t)window, &mWorkspaceMemory);
        if (!mWorkspace) {
            mWorkspaceWindow = 0;
            return ZEVO_ERR_MEMORY;
        }
        mWorkspaceWindow = window;
    }
    return ZEVO_OK;
}

// In-place radix-2 transform over interleaved real and imaginary parts. Input is in natural order
// and output in bit-reversed order, which saves a reordering pass but obliges analyse to look bins
// up through bitReverse.
void DSPFFT::transform(int n) noexcept
{
    const int bits = log2Of(n);
    float* x = mWorkspace;
    int half = n / 2;
    int groups = 1;
    for (int stage = 0; stage < bits; stage++) {
        for (int g = 0; g < groups; g++) {
            const int first = g * 2 * half;
            // The angle in cycles is the bit-reversed group number. For n = 8, stage 1, group 1:
            // first = 4, half = 2, 4 / 2 = 2 (010) reverses to 2, so e = 0.25 and the factor is
            // -i.
            const float e = (float)bitReverse((unsigned int)(first / half), bits) / (float)n;
            const float wr = cosLookup(mCosTable, e);
            // A cosine shifted by a quarter cycle is the sine, so one table serves both parts.
            const float wi = -cosLookup(mCosTable, e - 0.25f);
            for (int l = first; l < first + half; l++) {
                const int u = l + half;
                const float tr = wr * x[2 * u] - wi * x[2 * u + 1];
                const float ti = wr * x[2 * u + 1] + wi * x[2 * u];
                // The upper element is written first because both results need the old lower one.
                x[2 * u] = x[2 * l] - tr;
                x[2 * u + 1] = x[2 * l + 1] - ti;
                x[2 * l] += tr;
                x[2 * l + 1] += ti;
            }
        }
        half /= 2;
        groups *= 2;
    }
}

void DSPFFT::analyse(int channel, int n, int type) noexcept
{
    const int bits = log2Of(n);
    const int H = mRingLength;
    // The position is already past the newest sample, so the window starts n before it. With H =
    // 1024, n = 128 and position 100, -28 wraps to 996.
    int start = mRingPosition - n;
    if (start < 0)
        start += H;
    const float* ring = mRing + (size_t)channel * (size_t)H;
    // A power of two, so adding it up in `x` stays exact.
    const float step = 1.0f / (float)n;
    float x = 0.0f;
    for (int j = 0; j < n; j++) {
        const float s = ring[(start + j) % H];
        mWorkspace[2 * j] = window(mCosTable, type, x) * s / (float)n;
        // A constant imaginary part lands in bin 0 only. Even at 16384 points it gives about
        // 0.0004 there, below the 0.001 total needed for a dominant frequency, so silence still
        // reports 0.
        mWorkspace[2 * j + 1] = 1e-8f;
        x += step;
    }
    transform(n);
    float* spectrum = mSpectrum.spectrum[channel];
    const int bins = n / 2 - 1;
    for (int k = 0; k < bins; k++) {
        const unsigned int at = bitReverse((unsigned int)k, bits);
        const float re = mWorkspace[2 * at];
        const float im = mWorkspace[2 * at + 1];
        // With the division by n above, a full-scale sine centred on a bin reads about 2.5 * 0.5 *
        // 0.54 = 0.675 under Hamming; with a rectangle it would read 1.25 and is limited to 1.
        const float magnitude = 2.5f * sqrtf(re * re + im * im);
        // A non-finite input shows as silence rather than reaching the reader.
        spectrum[k] = magnitude < 1.0f ? magnitude : (magnitude >= 1.0f ? 1.0f : 0.0f);
    }
    const float rate = (float)mSystem->mSampleRate;
    float sumWeights = 0.0f;
    float sumFrequencies = 0.0f;
    for (int k = 0; k < bins; k++) {
        // Leaves near-silent bins out, so that a wide noise floor does not pull the average.
        if (spectrum[k] > 0.0001f) {
            sumWeights += spectrum[k];
            sumFrequencies += rate * 0.5f * (float)k / (float)bins * spectrum[k];
        }
    }
    // A weighted mean, not the strongest peak: two equally loud bins report the frequency midway
    // between them.
    mDominant[channel] = sumWeights > 0.001f ? sumFrequencies / sumWeights : 0.0f;
}

ZEVO_RESULT DSPFFT::readInternal(const float* in, float* out, unsigned int length, int channels) noexcept
{
    if (!in || !out || channels <= 0)
        return ZEVO_OK;
    // Done before anything can fail, so the audio passes even when the analysis is skipped or runs
    // out of memory.
    if (out != in)
        memmove(out, in, sizeof(float) * (size_t)length * (size_t)channels);
    if (channels > kMaxChannels)
        return ZEVO_OK;
    // Read once, so that every channel of this block uses the same size and shape.
    const int n = __atomic_load_n(&mWindowSizeTarget, __ATOMIC_RELAXED);
    const int type = __atomic_load_n(&mWindowTypeTarget, __ATOMIC_RELAXED);
    const ZEVO_RESULT result = ensureBuffers(channels, n);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    const int H = mRingLength;
    for (int c = 0; c < channels; c++) {
        float* ring = mRing + (size_t)c * (size_t)H;
        // Each channel starts from the same position; the shared one moves only after the last
        // channel is written.
        int at = mRingPosition;
        for (unsigned int i = 0; i < length; i++) {
            ring[at] = in[(size_t)i * (size_t)channels + (size_t)c];
            if (++at >= H)
                at = 0;
        }
    }
    // Position 1536 plus 1024 frames in a ring of 2048 gives 512.
    mRingPosition = (int)(((unsigned int)mRingPosition + length) % (unsigned int)H);
    for (int c = 0; c < channels; c++)
        analyse(c, n, type);
    // This is the window size, not the number of bins: for 2048, analyse fills 1023 entries.
    mSpectrum.length = n;
    mSpectrum.numchannels = channels;
    return ZEVO_OK;
}

ZEVO_RESULT DSPFFT::setParameterIntInternal(int index, int value) noexcept
{
    if (index == PARAM_WINDOWSIZE) {
        // A power of two shares no bit with the value below it: 2048 & 2047 is 0, while 3000 &
        // 2999 is 2992. transform depends on this.
        if (value < 128 || value > kMaxWindow || (value & (value - 1)) != 0)
            return ZEVO_ERR_INVALID_PARAM;
        __atomic_store_n(&mWindowSizeTarget, value, __ATOMIC_RELAXED);
        return ZEVO_OK;
    }
    if (index == PARAM_WINDOWTYPE) {
        __atomic_store_n(&mWindowTypeTarget, value, __ATOMIC_RELAXED);
        return ZEVO_OK;
    }
    return ZEVO_ERR_INVALID_PARAM;
}

ZEVO_RESULT DSPFFT::getParameterIntInternal(int index, int* value, char* text) noexcept
{
    if (index != PARAM_WINDOWSIZE && index != PARAM_WINDOWTYPE)
        return ZEVO_ERR_INVALID_PARAM;
    // Reports the requested value, which the mixer may not have taken up yet. `text` needs room
    // for 32 characters.
    const int v = __atomic_load_n(index == PARAM_WINDOWSIZE ? &mWindowSizeTarget : &mWindowTypeTarget, __ATOMIC_RELAXED);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%d", v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPFFT::getParameterFloatInternal(int index, float* value, char* text) noexcept
{
    if (index != PARAM_DOMINANT_FREQ)
        return ZEVO_ERR_INVALID_PARAM;
    // Only the first channel's frequency is available here.
    const float v = loadFloat(&mDominant[0]);
    if (value)
        *value = v;
    if (text)
        snprintf(text, 32, "%.02f", (double)v);
    return ZEVO_OK;
}

ZEVO_RESULT DSPFFT::getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept
{
    if (index != PARAM_SPECTRUMDATA)
        return ZEVO_ERR_INVALID_PARAM;
    // Hands out the live structure, not a copy: later blocks overwrite it and releaseInternal
    // frees its spectra.
    if (data)
        *data = &mSpectrum;
    if (length)
        *length = (unsigned int)sizeof(mSpectrum);
    if (text)
        snprintf(text, 32, "%s", "spectrum data");
    return ZEVO_OK;
}

} // namespace Zevo
