// Resampler and sample converter of the sample preparation: a fixed-ratio 32.32 stepping through interleaved
// float input with the engine's spline kernel, and conversions between float and the PCM formats with
// truncation and saturation.
#pragma once

#include "vqzbank.h"

#include <stdint.h>

namespace VqzBank {

class BankResampler
{
public:
    /// Step = trunc(ratio x 2^32) input frames per output frame.
    VQZBANK_RESULT init(double ratio, int channels);
    /// Writes `frames` float frames from float `input`, which must be readable 2 frames before its start and
    /// 3 frames past the last position reached.
    VQZBANK_RESULT process(const float* input, float* output, uint32_t frames) const;
    /// Writes `frames` float frames from the 32.32 `position` on: output frame k is taken around input frame
    /// (position + k x step) >> 32. `input` must be readable 2 frames before its start and holds `available`
    /// frames from it; 12 when the frames read would pass them.
    VQZBANK_RESULT processAt(const float* input, uint64_t available, uint64_t position, float* output,
                             uint32_t frames) const;
    uint64_t step() const { return mStep; }

private:
    uint64_t mStep = 0;
    int mChannels = 0;
    bool mInitialised = false;
};

class BankConverter
{
public:
    VQZBANK_RESULT init(int sourceFormat, int destinationFormat, int channels);
    /// Converts frames; one side must be float (else 9, the engine's format error).
    VQZBANK_RESULT process(const void* input, void* output, uint32_t frames) const;

private:
    int mSource = 0;
    int mDestination = 0;
    int mChannels = 0;
    bool mInitialised = false;
};

/// Bytes of one sample of a PCM format (0 for others).
int pcmBytesPerSample(int format);

} // namespace VqzBank
