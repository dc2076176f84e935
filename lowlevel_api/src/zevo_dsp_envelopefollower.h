// Envelope follower: passes its input through and follows the mean-square power of the input or a side-chain
// with attack and release times; the runtime's side-chain modulators read it as "Envelope".
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPEnvelopeFollower : public DSPI
{
public:
    enum
    {
        PARAM_ATTACK = 0,
        PARAM_RELEASE,
        PARAM_ENVELOPE,
        PARAM_USESIDECHAIN,
        NUM_PARAMS
    };

    static const DSPClassDescription* getDescription();
    static float timeCoefficient(float ms, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT setParameterDataInternal(int index, void* data, unsigned int length) noexcept;
    ZEVO_RESULT getParameterDataInternal(int index, void** data, unsigned int* length, char* text) noexcept;
    ZEVO_RESULT shouldIProcess(bool inputsIdle) noexcept;

    float mAttackTarget, mReleaseTarget;
    float mAttack, mAttackCoefficient, mRelease, mReleaseCoefficient;
    uint8_t mRecompute;
    float mEnvelope;
    int mUseSideChain;
};

} // namespace Zevo
