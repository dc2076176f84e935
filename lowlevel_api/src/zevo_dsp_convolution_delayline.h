// One channel of uniformly partitioned fast convolution: an impulse segment cut into blocks of B samples, a
// frequency-domain delay line of input block spectra, and overlap-add of the summed products. Fed L samples per
// call (L <= B, B a multiple of L), it hands each convolved block out over the next B / L calls, B - L late.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class SystemI;
class FFT;

class ConvolutionDelayLine
{
public:
    ConvolutionDelayLine() = default;
    ~ConvolutionDelayLine() { free(); }
    ConvolutionDelayLine(const ConvolutionDelayLine&) = delete;
    ConvolutionDelayLine& operator=(const ConvolutionDelayLine&) = delete;

    /// Sizes the arrays for block size `blockSize` (a power of two), `impulseBlocks` impulse blocks and
    /// `delayBlocks` extra blocks of delay, and takes the system's shared FFT of size 2B. 0 or 38.
    ZEVO_RESULT init(SystemI* system, int blockSize, int impulseBlocks, int delayBlocks) noexcept;
    /// Transforms `samples` frames of the impulse segment at `data` (format `format`, one channel of `stride`
    /// interleaved ones); frames past the impulse blocks are not read. 0 or the FFT's failure.
    ZEVO_RESULT load(const void* data, int format, int stride, unsigned int samples) noexcept;
    /// Gathers `length` input samples and adds the scaled output into `output`; the gain starts at `gainStart`
    /// and advances by `gainStep` after each of the first `rampLength` samples. 28 when the ramp is longer
    /// than the block (nothing gathered or added).
    ZEVO_RESULT process(const float* input, float* output, unsigned int length, float gainStart, float gainStep,
                        unsigned int rampLength) noexcept;
    /// Silences the history and the block being gathered; the position in the partition stays.
    void reset() noexcept;
    void free() noexcept;

    int getBlockSize() const { return mBlockSize; }
    int getImpulseBlocks() const { return mNumBlocksImpulse; }

private:
    ZEVO_RESULT convolve() noexcept;

    SystemI* mSystem = nullptr;
    FFT* mFFT = nullptr;
    int mBlockSize = 0;
    int mBlockCount = 0;
    int mNumBlocksImpulse = 0;
    int mNumBlocksDelay = 0;
    int mFFTSize = 0;
    int mInputPosition = 0;
    int mHistoryIndex = 0;
    float* mConvolveInput = nullptr;
    float* mConvolveOutput = nullptr;
    float* mOutputHistoryTimeDomain = nullptr;
    float* mHistory = nullptr;
    float* mAccumulator = nullptr;
    float* mImpulse = nullptr;
};

} // namespace Zevo
