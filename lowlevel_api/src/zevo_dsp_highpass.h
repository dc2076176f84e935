// Resonant high-pass: the second-order audio-cookbook high-pass, whose cutoff and resonance glide sample by
// sample toward new settings.
#pragma once

#include "zevo_dsp_channel_filter.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPHighPass : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        PARAM_RESONANCE,
        NUM_PARAMS
    };

    /// Direct form I, normalised by a0. History x1, x2, y1, y2.
    struct Coefficients
    {
        static constexpr int kState = 4;
        float b0, b1, b2, a1, a2;
        float step(float* h, float x) const noexcept
        {
            const float y = b0 * x + b1 * h[0] + b2 * h[1] - a1 * h[2] - a2 * h[3];
            h[1] = h[0];
            h[0] = x;
            h[3] = h[2];
            h[2] = y;
            return y;
        }
    };

    static const DSPClassDescription* getDescription();
    static Coefficients design(float resonance, float cutoff, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    void updateCoefficients() noexcept;

    float mCutoffTarget, mResonanceTarget;
    float mCutoff, mResonance;
    float mMaxCutoff;
    Coefficients mCoefficients;
    float mHistory[ChannelFilter::kMaxChannels][Coefficients::kState];
    float mGuard;
};

} // namespace Zevo
