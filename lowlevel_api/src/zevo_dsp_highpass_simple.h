// Simple high-pass: a first-order filter with one parameter, the cutoff frequency. Cheap enough to sit in
// every software voice's chain as the distance filter.
#pragma once

#include "zevo_dsp_filter_simple.h"

namespace Zevo {

class DSPHighPassSimple : public DSPFilterSimple
{
public:
    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels);

    /// The filter coefficient for a cutoff at an output rate (0 silences the output).
    static float coefficient(float cutoff, int rate);
    /// One sample; the history holds the previous input (without its denormal guard) and the previous output.
    template <typename T>
    static T step(T& previousIn, T& previousOut, T x, float guard, float alpha)
    {
        previousOut = alpha * (previousOut + x + guard - previousIn);
        previousIn = x;
        return previousOut;
    }
};

} // namespace Zevo
