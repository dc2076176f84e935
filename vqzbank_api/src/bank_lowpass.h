// Low-pass filter of the sample preparation and the rate analysis: a Butterworth low-pass of order 4, 6 or 8
// (bilinear transform) run as one direct-form-II-transposed section over up to 16 interleaved channels, reading
// any PCM format and writing float; forward then backward gives zero phase.
#pragma once

#include "vqzbank.h"

#include <stdint.h>

namespace VqzBank {

class BankLowpass
{
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxOrder = 8;

    /// Designs the filter for `cutoff` (scaled by 0.9, limited to rate / 2); 12 for more than 16 channels, a
    /// cut-off or rate that is not positive, or a format that is not PCM.
    VQZBANK_RESULT init(float cutoff, float rate, int format, int channels);
    /// Filters frames in order, channel by channel; the state carries over between calls.
    VQZBANK_RESULT processForward(const void* input, float* output, uint32_t frames);
    /// Filters frames from the last to the first; input and output may be the same buffer.
    VQZBANK_RESULT processBackward(const void* input, float* output, uint32_t frames);
    /// Sets `within` when the filtered signal stays within `thresholdDb` of the input (under 33 frames: set).
    VQZBANK_RESULT compareToSource(const void* input, const float* filtered, uint32_t frames, float thresholdDb,
                                   bool* within) const;

    int order() const { return mOrder; }
    float cutoff() const { return mCutoff; }
    const float* numerator() const { return mB; }
    const float* denominator() const { return mA; }

private:
    float sampleAt(const void* input, uint64_t index) const;
    float filter(int channel, float x);

    float mB[kMaxOrder + 1] = {};
    float mA[kMaxOrder + 1] = {};
    float mState[kMaxChannels][kMaxOrder] = {};
    float mCutoff = 0;
    int mOrder = 0;
    int mFormat = 0;
    int mChannels = 0;
    bool mInitialised = false;
};

/// A sample of a PCM format as float at full scale 1.0 (other formats: 0).
float pcmSampleToFloat(const void* data, uint64_t index, int format);

} // namespace VqzBank
