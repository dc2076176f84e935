// Compressor: a feed-forward hard-knee compressor whose two-stage power detector follows the input or a
// side-chain, linked over all channels or per channel. Idle, it is skipped and later ages its detector by the
// idle time in one step.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPCompressor : public DSPI
{
public:
    enum
    {
        PARAM_THRESHOLD = 0,
        PARAM_RATIO,
        PARAM_ATTACK,
        PARAM_RELEASE,
        PARAM_GAINMAKEUP,
        PARAM_USESIDECHAIN,
        PARAM_LINKED,
        NUM_PARAMS
    };
    static constexpr int kMaxChannels = 32;

    static const DSPClassDescription* getDescription();
    /// One-pole coefficient for a time in ms at a rate.
    static float timeCoefficient(float ms, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT setParameterBoolInternal(int index, bool value) noexcept;
    ZEVO_RESULT getParameterBoolInternal(int index, bool* value, char* text) noexcept;
    ZEVO_RESULT setParameterDataInternal(int index, void* data, unsigned int length) noexcept;
    ZEVO_RESULT getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept;
    ZEVO_RESULT shouldIProcess(bool inputsIdle) noexcept;

    float mThresholdTarget, mRatioTarget, mAttackTarget, mReleaseTarget, mGainMakeUpTarget;
    int mLinkedTarget;
    int mUseSideChain;

    float mThreshold, mThresholdPower, mInverseThresholdPower;
    float mRatio, mExponent;
    int mLinked;
    float mAttack, mAttackCoefficient;
    float mRelease, mReleaseCoefficient;
    float mGainMakeUp, mMakeUpGain;
    uint8_t mRecompute;
    float mFirstStage[kMaxChannels];
    float mEnvelope[kMaxChannels];
    unsigned long long mIdleClock;

private:
    void updateParameters() noexcept;
    ZEVO_RESULT catchUpIdle(int channels) noexcept;
};

} // namespace Zevo
