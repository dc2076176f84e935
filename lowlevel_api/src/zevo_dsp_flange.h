// Flange: one LFO voice for all channels reading the input back from a short 16-bit line at a delay swept up
// to about 20 ms, mixed with a wet share that sums with the dry one to one.
#pragma once

#include "zevo_dsp_chorus.h"
#include "zevo_dsp_modline.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPFlange : public DSPI
{
public:
    enum
    {
        PARAM_MIX = 0,
        PARAM_DEPTH,
        PARAM_RATE,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mTargets[NUM_PARAMS];
    float mMix, mDepth, mRate;
    float mWetGain, mDryGain;
    float mCosTable[kCosTableSize];
    float mPhase, mPhaseStep;
    float mSweepTarget, mSweep;
    ModulatedLine mLine;
    int mOutputRate;

private:
    void updateValues(bool depthChanged) noexcept;
};

} // namespace Zevo
