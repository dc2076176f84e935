// SFX reverb: thirteen room parameters turned into the settings of the reverb network. Parameter changes are
// stored as targets and applied on the mixer thread by a queued unit update; the unit keeps running for the
// reverb's tail after its inputs fall silent and otherwise passes the dry signal alone.
#pragma once

#include "external/dsps/sfx/foreverb/aSfxDsp.h"
#include "zevo_dspi.h"

namespace Zevo {

class DSPSfxReverb : public DSPI
{
public:
    enum
    {
        PARAM_DECAYTIME = 0,
        PARAM_EARLYDELAY,
        PARAM_LATEDELAY,
        PARAM_HFREFERENCE,
        PARAM_HFDECAYRATIO,
        PARAM_DIFFUSION,
        PARAM_DENSITY,
        PARAM_LOWSHELFFREQUENCY,
        PARAM_LOWSHELFGAIN,
        PARAM_HIGHCUT,
        PARAM_EARLYLATEMIX,
        PARAM_WETLEVEL,
        PARAM_DRYLEVEL,
        NUM_PARAMS
    };
    static constexpr int kProperties = 12;

    static const DSPClassDescription* getDescription();
    static ZEVO_RESULT classHook(ZEVO_DSP_STATE* state, unsigned int event, void* packet, void*);

    /// Pole p of y = (1 - p) x + p y with gain `gain` at `frequency`, held to 0 .. 0.99.
    static float dampingPole(float gain, float frequency, int rate) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value, bool queueUpdate = true) noexcept;
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT shouldIProcess(bool inputsIdle, unsigned int length) noexcept;
    /// The queued update: every target that differs from the value in force is applied to the network.
    void applyTargets() noexcept;

    SfxReverbCore mCore;
    int mLineExponent;
    float mCurrent[kProperties];
    int mRate;
    int mTail;
    float mTarget[kProperties];
    float mDryLevel;
    float mDryGain;

private:
    void clampProperty(int index) noexcept;
    void updateDecay() noexcept;
    void updateHighCut() noexcept;
    void updateLowShelf() noexcept;
    void updateDiffusion() noexcept;
    void updateDensity() noexcept;
    void updateEarlyDelay() noexcept;
    void updateLateDelay() noexcept;
    void updateMix() noexcept;
};

} // namespace Zevo
