// IT low-pass: a two-pole resonant low-pass whose coefficients follow the tracker format's filter. The resonance
// (1 to 127) lowers the damping in steps of 0.1875 dB; new settings apply at once, without gliding.
#pragma once

#include "zevo_dsp_channel_filter.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPITLowPass : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        PARAM_RESONANCE,
        NUM_PARAMS
    };

    struct Coefficients
    {
        static constexpr int kState = 2;
        float a0, b0, b1;
        float step(float* h, float x) const noexcept
        {
            const float y = x * a0 + h[0] * b0 + h[1] * b1;
            h[1] = h[0];
            h[0] = y;
            return y;
        }
        /// The degenerate filter that only silence replaces.
        bool silent() const noexcept { return a0 == 0.0f && b0 == 2.0f && b1 == -1.0f; }
    };

    static const DSPClassDescription* getDescription();
    static Coefficients design(float resonance, float cutoff, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mResonance, mCutoff;
    float mHistory[ChannelFilter::kMaxChannels][Coefficients::kState];
    Coefficients mCoefficients;
    float mResonanceTarget, mCutoffTarget;
    float mGuard;
};

} // namespace Zevo
