// Resonant low-pass: 24 dB per octave from two second-order sections of a fourth-order Butterworth prototype
// (bilinear transform with prewarping), the resonance dividing both sections' damping. Cutoff and resonance
// glide sample by sample toward new settings.
#pragma once

#include "zevo_dsp_channel_filter.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPLowPass : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        PARAM_RESONANCE,
        NUM_PARAMS
    };

    /// Both sections: the overall gain k, then per section the denominator (beta1, beta2) and numerator
    /// (alpha1, alpha2) with their leading 1s implied. History w1, w2, u1, u2.
    struct Coefficients
    {
        static constexpr int kState = 4;
        float k;
        float section[2][4];
        float sectionGain[2]; // g0, g1: k is their product
        float step(float* h, float x) const noexcept
        {
            const float* s0 = section[0];
            const float* s1 = section[1];
            const float w = x * k - s0[0] * h[0] - s0[1] * h[1];
            const float u = w + s0[2] * h[0] + s0[3] * h[1] - s1[0] * h[2] - s1[1] * h[3];
            const float y = u + s1[2] * h[2] + s1[3] * h[3];
            h[1] = h[0];
            h[0] = w;
            h[3] = h[2];
            h[2] = u;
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
    ZEVO_RESULT shouldIProcess(bool inputsIdle, unsigned int length) noexcept;
    void updateCoefficients() noexcept;

    float mResonance, mCutoff;
    float mMaxCutoff;
    float mHistory[ChannelFilter::kMaxChannels][Coefficients::kState];
    Coefficients mCoefficients;
    unsigned int mTail;
    float mResonanceTarget, mCutoffTarget;
    float mGuard;
};

} // namespace Zevo
