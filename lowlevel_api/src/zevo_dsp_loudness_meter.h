// Loudness meter: passes its input through and measures momentary, short-term and gated integrated loudness,
// the loudness range, a histogram of block loudness and the maximum true peak, handed out as "Loudness".
#pragma once

#include "zevo_dsp.h"
#include "zevo_dsp_kweighting.h"
#include "zevo_dsp_loudness_stats.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPLoudnessMeter : public DSPI
{
public:
    enum
    {
        PARAM_STATE = 0,
        PARAM_WEIGHTS,
        PARAM_INFO,
        NUM_PARAMS
    };
    enum
    {
        STATE_RESET_INTEGRATED = -3,
        STATE_RESET_MAXPEAK = -2,
        STATE_RESET_ALL = -1,
        STATE_PAUSED = 0,
        STATE_ANALYZING = 1
    };
    static constexpr int kMaxChannels = 32;
    static constexpr int kBins = 30;
    static constexpr int kHistogramBins = 66;

    static const DSPClassDescription* getDescription();
    /// The record handed out while an integration reset is pending.
    static const ZEVO_DSP_LOUDNESS_INFO& defaultInfo();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterIntInternal(int index, int value) noexcept;
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text) noexcept;
    ZEVO_RESULT setParameterDataInternal(int index, void* data, unsigned int length) noexcept;
    ZEVO_RESULT getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept;

    ZEVO_DSP_LOUDNESS_INFO mInfo;
    KWeightingStage mShelf, mHighPass;
    float mStages[kMaxChannels][4]; // w1, w2 of the shelf, w1, w2 of the high pass
    float mHistory[kMaxChannels][kTruePeakTaps]; // newest first
    float mWeights[kMaxChannels];
    double mBinSums[kBins];
    int mBinIndex;
    int mBinSamples;
    int mBinLength; // 100 ms of frames
    int mCompletedBins;
    int mRate;
    float mPeak;
    float mMaxMomentary;
    LoudnessBlockList mGating; // 400 ms blocks
    LoudnessBlockList mRange;  // 3 s windows
    uint8_t mResetMeasurement, mResetIntegration, mResetPeak;
    int mMeterState;

private:
    void setRate(int rate) noexcept;
    void serveResets() noexcept;
    ZEVO_RESULT completeBin(bool analysing, float* histogram, bool* histogramComputed) noexcept;
    void raiseResets() noexcept;
};

} // namespace Zevo
