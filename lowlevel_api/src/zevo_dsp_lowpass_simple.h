// Simple low-pass: two identical one-pole stages (12 dB per octave) with one parameter, the cutoff frequency.
// Cheap enough to sit in every software voice's chain.
#pragma once

#include "zevo_dsp_filter_simple.h"

namespace Zevo {

class DSPLowPassSimple : public DSPFilterSimple
{
public:
    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels);

    /// The stage coefficient for a cutoff at an output rate (1 passes the input unchanged).
    static float coefficient(float cutoff, int rate);
    /// One sample through both stages; the history holds the two stages' outputs.
    template <typename T>
    static T step(T& first, T& second, T x, float guard, float alpha)
    {
        first += (x + guard - first) * alpha;
        second += (first - second) * alpha;
        return second;
    }
};

} // namespace Zevo
