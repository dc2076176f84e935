// Resonant high-pass: the second-order audio-cookbook high-pass, whose cutoff and resonance glide sample by
// sample toward new settings.
#pragma once

#include "zevo_dsp_channel_filter.h"
#include "zevo_dspi.h"

namespace Zevo {

// Holds two copies of each setting: targets, written by the parameter setter, and working values,
// from which the coefficients are computed.
class DSPHighPass : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        PARAM_RESONANCE,
        NUM_PARAMS
    };

    using Coefficients = ChannelFilter::DirectForm1;

    static const DSPClassDescription* getDescription();
    // Depends on its arguments alone, so it can be called without a unit. Resonance and rate must
    // not be zero, as both are divisors.
    static Coefficients design(float resonance, float cutoff, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    void updateCoefficients() noexcept;

    float mCutoffTarget, mResonanceTarget;
    float mCutoff, mResonance;
    // Derived once from the output rate in createInternal; the setter and the read path both
    // compare against it.
    float mMaxCutoff;
    Coefficients mCoefficients;
    // One row of past samples for each channel.
    float mHistory[ChannelFilter::kMaxChannels][Coefficients::kState];
    float mGuard;
};

} // namespace Zevo
