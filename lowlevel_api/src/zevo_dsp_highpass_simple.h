// Simple high-pass: a first-order filter with one parameter, the cutoff frequency. Cheap enough to sit in
// every software voice's chain as the distance filter.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

#define ZEVO_DSP_TYPE_HIGHPASS_SIMPLE 26

class DSPHighPassSimple : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    /// Clears the input and output history of every channel.
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels);
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text);

    /// The filter coefficient for a cutoff at an output rate (0 silences the output).
    static float coefficient(float cutoff, int rate);

    float mCutoff;
    float mHistory[32][2]; // previous input, previous output
    float mAlpha;
    float mCutoffTarget;
};

} // namespace Zevo
