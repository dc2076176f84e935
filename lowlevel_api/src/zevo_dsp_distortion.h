// Distortion: a memoryless soft-clipping waveshaper whose steepness one parameter, the level, sets.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPDistortion : public DSPI
{
public:
    enum
    {
        PARAM_LEVEL = 0,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    /// The curve's steepness k for a level: 0 is the identity, 1 or more nearly a hard limit at +-1.
    static float steepness(float level) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mLevel;       // mixer thread
    float mLevelTarget; // written by the setter
};

} // namespace Zevo
