// Tremolo: each channel multiplied by an LFO gain between 1 - depth and 1. The cycle is a trapezoid whose edges
// morph between straight and half-cosine steps; skew, duty and square shape it, phase and spread offset the
// channels. Gains advance by per-sample slopes between breakpoints; changes glide over 128 samples. Channels 16
// and up pass unchanged.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPTremolo : public DSPI
{
public:
    enum
    {
        PARAM_FREQUENCY = 0,
        PARAM_DEPTH,
        PARAM_SHAPE,
        PARAM_SKEW,
        PARAM_DUTY,
        PARAM_SQUARE,
        PARAM_PHASE,
        PARAM_SPREAD,
        NUM_PARAMS
    };
    static constexpr int kChannels = 16;
    static constexpr int kSteps = 16;

    static const DSPClassDescription* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;

    float mFrequency, mDepth, mShape, mSkew, mDuty, mSquare, mPhase;
    uint8_t mPhasePending;
    float mSpread;
    float mT0, mT1, mT2, mT3;
    int mB0, mB1, mB2, mB3;
    float mPeriod;
    int mWholePeriod;
    float mFraction, mAccumulator;
    int mExtra;
    float mRiseStep, mFallStep, mRiseSlope, mFallSlope;
    float mGlide, mFloor, mInversePeriod, mStepFraction;
    int mPosition[kChannels];
    float mGain[kChannels];
    float mSlope[kChannels];
    int mNext[kChannels];
    float mTable[kSteps + 1];
    int mRate;
    int mChannels;
    float mTargets[NUM_PARAMS];

    /// The LFO gain at cycle position `a`.
    float lfoGain(int a) const noexcept;

private:
    void updateDepth() noexcept;
    void buildTable() noexcept;
    void placeEdges() noexcept;
    void updateTiming() noexcept;
    void placeChannels(int channels) noexcept;
    void evaluate(int channel) noexcept;
    void advance(int channel, int channels) noexcept;
};

} // namespace Zevo
