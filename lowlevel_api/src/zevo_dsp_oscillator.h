// Oscillator: a generator without input writing a sine, square, rising or falling sawtooth, triangle or white
// noise into the first channel of its output.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPOscillator : public DSPI
{
public:
    enum
    {
        PARAM_TYPE = 0,
        PARAM_FREQUENCY,
        NUM_PARAMS
    };
    enum
    {
        WAVE_SINE = 0,
        WAVE_SQUARE,
        WAVE_SAWUP,
        WAVE_SAWDOWN,
        WAVE_TRIANGLE,
        WAVE_NOISE
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT processInternal(unsigned int length, ZEVO_DSP_BUFFER_ARRAY* out, ZEVO_DSP_PROCESS_OPERATION op) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT setParameterIntInternal(int index, int value) noexcept;
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text) noexcept;

    int mWave;
    int mLevel;
    float mPhase;
    uint32_t mNoise[4];
    int mWaveTarget;
    float mFrequency;
    float mStep;

private:
    void generate(float* out, unsigned int length, int stride) noexcept;
};

} // namespace Zevo
