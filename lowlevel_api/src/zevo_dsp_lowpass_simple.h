// Simple low-pass: two identical one-pole stages (12 dB per octave) with one parameter, the cutoff frequency.
// Cheap enough to sit in every software voice's chain.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

#define ZEVO_DSP_TYPE_LOWPASS_SIMPLE 20

class DSPLowPassSimple : public DSPI
{
public:
    enum
    {
        PARAM_CUTOFF = 0,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    /// Clears the stage history of every channel.
    ZEVO_RESULT resetInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels);
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text);

    /// The stage coefficient for a cutoff at an output rate (1 passes the input unchanged).
    static float coefficient(float cutoff, int rate);

    float mCutoff;
    float mHistory[32][2];
    float mAlpha;
    float mCutoffTarget;
};

} // namespace Zevo
