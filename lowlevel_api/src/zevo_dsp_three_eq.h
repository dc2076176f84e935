// Three-band EQ: crossovers split the signal into low, mid and high bands with second-order low-pass and
// high-pass sections (12, 24 or 48 dB per octave); each band has its own gain and the bands are summed. Gain and
// crossover changes glide (256 and 1024 frames) through a frame-by-frame path; steady blocks run one kernel per
// channel from the processor dispatch table.
#pragma once

#include "zevo_dsp_biquad.h"
#include "zevo_dspi.h"
#include "zevo_kernels.h"

namespace Zevo {

class DSPThreeEQ : public DSPI
{
public:
    enum
    {
        PARAM_LOWGAIN = 0,
        PARAM_MIDGAIN,
        PARAM_HIGHGAIN,
        PARAM_LOWCROSSOVER,
        PARAM_HIGHCROSSOVER,
        PARAM_SLOPE,
        NUM_PARAMS
    };
    /// Chains of sections: the low band, the mid band's high-pass and low-pass parts, the high band.
    enum
    {
        CHAIN_LOW = 0,
        CHAIN_MID_HIGHPASS,
        CHAIN_MID_LOWPASS,
        CHAIN_HIGH,
        CHAINS
    };
    static constexpr int kMaxChannels = 32;
    static constexpr int kPositions = 4;
    static constexpr unsigned int kGainGlide = 256;
    static constexpr unsigned int kCrossoverGlide = 1024;

    struct BandGain
    {
        float db, linear, target, increment, framesLeft;
    };

    static const DSPClassDescription* getDescription();
    /// A gain in dB as a factor: exactly 0 at -80 dB or less.
    static float gainFactor(float db) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT setParameterIntInternal(int index, int value) noexcept;
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text) noexcept;

    void updateLowCrossover(int frames) noexcept;
    void updateHighCrossover(int frames) noexcept;
    void clearState() noexcept;
    /// Both write the first 32 channels of every frame; channels past 32 are left to the caller.
    void processRamped(const float* in, float* out, unsigned int length, int channels) noexcept;
    void processFast(const float* in, float* out, unsigned int length, int channels) noexcept;

    /// Two sets per chain (the second used only at 48 dB per octave): set 2k and 2k + 1 for chain k.
    BiquadCoefficientRamp mSets[CHAINS * 2];
    /// Stage of position p and channel c of a chain at [p * 32 + c].
    ThreeEQStage mStages[CHAINS][kPositions * kMaxChannels];
    BandGain mGains[3];
    float mRate;
    float mLowCrossover, mHighCrossover;
    int mSlope;
    unsigned int mGlideFrames;
    float mTargetGain[3];
    float mTargetLowCrossover, mTargetHighCrossover;
    int mTargetSlope;

private:
    void designCrossover(int lowPassChain, int highPassChain, float frequency, int frames) noexcept;
    void takeTargets() noexcept;
    ThreeEqKernel kernelFor(const VectorKernelTable& table) const noexcept;
};

} // namespace Zevo
