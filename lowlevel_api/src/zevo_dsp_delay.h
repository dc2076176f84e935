// Delay: a plain per-channel delay without feedback or mix, up to 16 channels, each bounded by a common
// maximum that sizes one shared interleaved float line. Channels 16 and up pass unchanged.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPDelay : public DSPI
{
public:
    enum
    {
        PARAM_CHANNEL0 = 0,
        PARAM_MAXDELAY = 16,
        NUM_PARAMS
    };
    static constexpr int kChannels = 16;

    static const DSPClassDescription* getDescription();

    /// Frames of a time in ms, rounded to nearest.
    static int frames(float ms, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mMaxTarget, mMax;
    float mDelayTarget[kChannels];
    float mDelay[kChannels];
    int mDelayFrames[kChannels];
    int mReadPosition[kChannels];
    float* mLine;
    void* mLineMemory;
    size_t mLineBytes;
    int mLineLength;
    int mWrite;
    int mLineChannels; // the input channel count the line was built for

private:
    ZEVO_RESULT allocateLine() noexcept;
    int storedChannels() const noexcept { return mLineChannels < kChannels ? mLineChannels : kChannels; }
};

} // namespace Zevo
