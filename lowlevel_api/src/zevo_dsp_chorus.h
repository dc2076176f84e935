// Chorus: three LFO voices reading each channel back from a short 16-bit delay line at a swept delay; channels
// take the voices in turn. Its quarter-cycle cosine table and lookup serve the flanger and the FFT analyser too.
#pragma once

#include "zevo_dsp_modline.h"
#include "zevo_dspi.h"

namespace Zevo {

constexpr int kCosTableSize = 8192;

/// Fills a quarter cycle of cosine: table[i] = cos(i * (pi / 2) / 8192).
void fillCosTable(float* table) noexcept;
/// cos(2 pi x) from the quarter-cycle table, without interpolation.
float cosLookup(const float* table, float x) noexcept;

class DSPChorus : public DSPI
{
public:
    enum
    {
        PARAM_MIX = 0,
        PARAM_RATE,
        PARAM_DEPTH,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT allocateLine() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mMixTarget, mRateTarget, mDepthTarget;
    float mMix, mRate, mDepth;
    float mDryGain;
    float mWetGain[3];
    float mVoiceOffset[3];
    float mCosTable[kCosTableSize];
    float mPhase, mPhaseStep;
    float mSweepTarget, mSweep;
    ModulatedLine mLine;
    int mOutputRate;

private:
    void updateGains() noexcept;
    float sweepFrames() const noexcept;
};

} // namespace Zevo
