// Limiter: a peak limiter without look-ahead. A peak envelope that rises at once and falls with the release time
// keeps the output under the ceiling and raises quiet signals by at most the maximizer gain.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPLimiter : public DSPI
{
public:
    enum
    {
        PARAM_RELEASETIME = 0,
        PARAM_CEILING,
        PARAM_MAXIMIZERGAIN,
        PARAM_MODE,
        NUM_PARAMS
    };
    static constexpr int kMaxChannels = 32;

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT setParameterBoolInternal(int index, bool value) noexcept;
    ZEVO_RESULT getParameterBoolInternal(int index, bool* value, char* text) noexcept;

    float mEnvelope[kMaxChannels];
    int mRate;
    float mReleaseTime, mCeiling, mMaximizerGain, mReleaseCoefficient;
    int mLinked;
};

} // namespace Zevo
