/*
 * Convolves a signal with a long impulse response by cutting the impulse into equal blocks and
 * multiplying spectra, with overlap-add joining the results. init sizes the buffers, and load must
 * follow, as it obtains the FFT and stores one spectrum per impulse block. process then gathers
 * input and runs convolve when a block is full, adding the latest wet block to the output piece by
 * piece. load and process share mConvolveInput, so loading discards a partly gathered block.
 */
#include "zevo_dsp_convolution_delayline.h"

#include "zevo_debug.h"
#include "zevo_dsp_convert.h"
#include "zevo_fft.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <cstring>

namespace Zevo {

namespace {

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

unsigned int bytesOfFormat(int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8: return 1;
    case ZEVO_SOUND_FORMAT_PCM16: return 2;
    case ZEVO_SOUND_FORMAT_PCM24: return 3;
    default: return 4;
    }
}

float* allocFloats(size_t count)
{
    return (float*)gGlobals->mMemPool->allocAligned(count * sizeof(float), 16, ZEVO_SRC, __LINE__, 0, true);
}

// Takes the pointer by reference and clears it, so freeing twice does no harm.
void freeFloats(float*& p)
{
    if (p)
        gGlobals->mMemPool->freeAligned(p, ZEVO_SRC, __LINE__);
    p = nullptr;
}

} // namespace

ZEVO_RESULT ConvolutionDelayLine::init(SystemI* system, int blockSize, int impulseBlocks, int delayBlocks) noexcept
{
    ZEVO_ASSERT(blockSize > 0);
    ZEVO_ASSERT(isPowerOfTwo(blockSize));
    ZEVO_ASSERT(impulseBlocks > 0);
    ZEVO_ASSERT(delayBlocks >= 0);
    ZEVO_ASSERT(system);
    // Releases the buffers of an earlier init before their pointers are overwritten.
    free();
    mSystem = system;
    mBlockSize = blockSize;
    mNumBlocksImpulse = impulseBlocks;
    mNumBlocksDelay = delayBlocks;
    mBlockCount = impulseBlocks + delayBlocks;
    // Two blocks of b samples convolve to 2b - 1 samples, which fit in 2b without wrapping around.
    // Each spectrum has b + 1 complex bins: for b = 512 that is 513 bins, or 1026 floats.
    mFFTSize = 2 * blockSize;
    const size_t b = (size_t)blockSize;
    struct Array
    {
        float** target;
        size_t floats;
        const char* name;
    } arrays[] = {
        {&mOutputHistoryTimeDomain, b, "mOutputHistoryTimeDomain"},
        {&mConvolveInput, 2 * b, "mConvolveInput"},
        {&mConvolveOutput, 2 * b, "mConvolveOutput"},
        {&mHistory, (size_t)mBlockCount * 2 * (b + 1), "mHistory"},
        {&mImpulse, (size_t)impulseBlocks * 2 * (b + 1), "mImpulse"},
        {&mAccumulator, 4 * b, "mAccumulator"},
    };
    for (const Array& a : arrays) {
        *a.target = allocFloats(a.floats);
        // Buffers allocated before the failure stay in their members until free or the next init.
        if (!*a.target) {
            ZEVO_ASSERT_FAILED(a.name);
            return ZEVO_ERR_MEMORY;
        }
    }
    mInputPosition = 0;
    mHistoryIndex = mBlockCount - 1;
    return ZEVO_OK;
}

ZEVO_RESULT ConvolutionDelayLine::load(const void* data, int format, int stride, unsigned int samples) noexcept
{
    ZEVO_ASSERT(data);
    ZEVO_ASSERT(samples <= (unsigned int)(mNumBlocksImpulse * mBlockSize));
    if (!mSystem || !mImpulse)
        return ZEVO_ERR_INTERNAL;
    // Cleared first so that an FFT from an earlier load is not carried over.
    mFFT = nullptr;
    ZEVO_CHECK_RESULT(mSystem->getFFT((unsigned int)mFFTSize, &mFFT));
    const unsigned int b = (unsigned int)mBlockSize;
    const unsigned char* source = (const unsigned char*)data;
    for (int i = 0; i < mNumBlocksImpulse; ++i) {
        // Blocks beyond the data become silent. With b = 512, 3 blocks and 700 samples, m is 512,
        // then 188, then 0.
        const unsigned int m = samples < b ? samples : b;
        if (m > 0 && source)
            ZEVO_CHECK_RESULT(convertSampleFormat(mConvolveInput, source, ZEVO_SOUND_FORMAT_PCMFLOAT, format, m, 1,
                                                  stride, 1.0f, false));
        std::memset(mConvolveInput + m, 0, (2 * b - m) * sizeof(float));
        ZEVO_CHECK_RESULT(mFFT->forward(mConvolveInput, mAccumulator, nullptr, 1));
        std::memcpy(mImpulse + (size_t)i * 2 * (b + 1), mAccumulator, 2 * (b + 1) * sizeof(float));
        samples -= m;
        if (source)
            source += (size_t)stride * b * bytesOfFormat(format);
    }
    // process writes only the first half of this buffer, so the second half must stay zero as the
    // padding convolve relies on.
    std::memset(mConvolveInput, 0, 2 * b * sizeof(float));
    return ZEVO_OK;
}

// Adds the wet signal to output instead of replacing it. Input is delayed by blockSize - length
// samples: with a block of 1024 and calls of 256 that is 768, and with calls of a full block it is
// none.
ZEVO_RESULT ConvolutionDelayLine::process(const float* input, float* output, unsigned int length, float gainStart,
                                          float gainStep, unsigned int rampLength) noexcept
{
    if (rampLength > length) {
        ZEVO_ASSERT_FAILED("wetRamp <= length");
        return ZEVO_ERR_INTERNAL;
    }
    // Only whole partitions of the mixer block fit; anything else would run past the gathered block.
    if (!mFFT || length == 0 || mInputPosition + (int)length > mBlockSize || mBlockSize % (int)length != 0)
        return ZEVO_ERR_INTERNAL;
    std::memcpy(mConvolveInput + mInputPosition, input, length * sizeof(float));
    mInputPosition += (int)length;
    if (mInputPosition == mBlockSize) {
        ZEVO_CHECK_RESULT(convolve());
        mInputPosition = 0;
    }
    // After a full block the position is 0 and the new result starts playing; until then the
    // pieces come from the previous one.
    const float* wet = mConvolveOutput + mInputPosition;
    float g = gainStart;
    unsigned int j = 0;
    for (; j < rampLength; ++j) {
        output[j] += g * wet[j];
        g += gainStep;
    }
    // g keeps the value reached by the ramp. Start 0, step 0.25 and ramp 4 give 0, 0.25, 0.5,
    // 0.75, then a steady 1.0.
    for (; j < length; ++j)
        output[j] += g * wet[j];
    return ZEVO_OK;
}

ZEVO_RESULT ConvolutionDelayLine::convolve() noexcept
{
    const int b = mBlockSize;
    const size_t bins = (size_t)b + 1;
    ZEVO_CHECK_RESULT(mFFT->forward(mConvolveInput, mAccumulator, nullptr, 1));
    std::memcpy(mHistory + (size_t)mHistoryIndex * 2 * bins, mAccumulator, 2 * bins * sizeof(float));
    std::memset(mAccumulator, 0, 2 * bins * sizeof(float));
    for (int i = 0; i < mNumBlocksImpulse; ++i) {
        // The ring is filled downwards, so higher slots hold older input. With 4 slots, a delay of
        // 1 and index 2, impulse block 0 reads slot 3, the input one block back, and block 1 reads
        // slot 0.
        const int slot = (mNumBlocksDelay + i + mHistoryIndex) % mBlockCount;
        const float* h = mImpulse + (size_t)i * 2 * bins;
        const float* x = mHistory + (size_t)slot * 2 * bins;
        float* acc = mAccumulator;
        // Multiplies complex numbers stored as real and imaginary pairs and sums them over the
        // impulse blocks, so a single inverse transform serves them all.
        for (size_t k = 0; k < 2 * bins; k += 2) {
            const float hr = h[k], hi = h[k + 1], xr = x[k], xi = x[k + 1];
            acc[k] += hr * xr - hi * xi;
            acc[k + 1] += hr * xi + hi * xr;
        }
    }
    // The inverse reads bins 0..B and scales by 1/2B itself.
    ZEVO_CHECK_RESULT(mFFT->inverse(mAccumulator, mConvolveOutput, nullptr, 1));
    // The second half of each result belongs to the next block's time span, so it is saved and
    // added there.
    for (int j = 0; j < b; ++j) {
        const float tail = mConvolveOutput[b + j];
        mConvolveOutput[j] += mOutputHistoryTimeDomain[j];
        mOutputHistoryTimeDomain[j] = tail;
    }
    mHistoryIndex = mHistoryIndex == 0 ? mBlockCount - 1 : mHistoryIndex - 1;
    return ZEVO_OK;
}

// Silences the stored signal but keeps the impulse spectra and the FFT, so load need not be
// repeated.
void ConvolutionDelayLine::reset() noexcept
{
    const size_t b = (size_t)mBlockSize;
    if (mOutputHistoryTimeDomain)
        std::memset(mOutputHistoryTimeDomain, 0, b * sizeof(float));
    if (mHistory)
        std::memset(mHistory, 0, (size_t)mBlockCount * 2 * (b + 1) * sizeof(float));
    if (mConvolveInput)
        std::memset(mConvolveInput, 0, 2 * b * sizeof(float));
    if (mConvolveOutput)
        std::memset(mConvolveOutput, 0, b * sizeof(float));
}

void ConvolutionDelayLine::free() noexcept
{
    freeFloats(mOutputHistoryTimeDomain);
    freeFloats(mConvolveInput);
    freeFloats(mConvolveOutput);
    freeFloats(mHistory);
    freeFloats(mImpulse);
    freeFloats(mAccumulator);
    // The FFT came from the system and is only forgotten here. With it null, process refuses to
    // run on the freed buffers.
    mFFT = nullptr;
}

} // namespace Zevo
