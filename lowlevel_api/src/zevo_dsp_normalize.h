// Normalize: an automatic gain toward full scale. It holds the peak of all channels together, lets the held
// value sink linearly over the fade time, and multiplies every frame by the inverse of the held peak, limited by
// a maximum amplification and by a floor under which quiet signals are not raised further.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPNormalize : public DSPI
{
public:
    enum
    {
        PARAM_FADETIME = 0,
        PARAM_THRESHOLD,
        PARAM_MAXAMP,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal() noexcept { return ZEVO_OK; }
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mPeak;
    int mRate;
    float mFadeTime, mThreshold, mMaxAmp;
    float mStep;
};

} // namespace Zevo
