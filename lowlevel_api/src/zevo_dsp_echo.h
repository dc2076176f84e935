// Echo: a feedback echo through one interleaved 16-bit delay line shared by all channels. Delay changes
// crossfade the read position over 2048 frames; a line that must grow carries its history into the new one.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPEcho : public DSPI
{
public:
    enum
    {
        PARAM_DELAY = 0,
        PARAM_FEEDBACK,
        PARAM_DRYLEVEL,
        PARAM_WETLEVEL,
        NUM_PARAMS
    };
    static constexpr int kCrossfadeFrames = 2048;
    static constexpr int kFadeInFrames = 128;

    static const DSPClassDescription* getDescription();
    static ZEVO_RESULT classHook(ZEVO_DSP_STATE* state, unsigned int event, void* packet, void*);

    /// Frames of a delay in ms: rounded to nearest, then up to a multiple of 8.
    static int delayFrames(float ms, int rate) noexcept;
    /// Line frames for a delay: whole half-seconds past the delay plus 127 frames, a multiple of 8.
    static int lineFrames(int delay, int rate) noexcept;
    /// Seconds until the wet echo has fallen to -100 dB; negative for an endless echo.
    static float tailSeconds(float feedbackFraction, float wetDB, float delayMs) noexcept;

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT readInternal(const float* in, float* out, unsigned int length, int channels) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT shouldIProcess(bool inputsIdle, unsigned int length) noexcept;
    ZEVO_RESULT beforeMix() noexcept;
    void applyQueuedTargets() noexcept;
    ZEVO_RESULT allocateLine(int frames) noexcept;

    float mDelayTarget, mFeedbackTarget, mDryTarget, mWetTarget;
    float mDelay, mFeedback, mFeedbackFraction, mDry, mDryGain, mWet, mWetGain;
    int16_t* mLine;
    void* mLineMemory;
    unsigned int mLineBytes;
    int mLineLength;
    int mLineChannels;
    int mDelayFrames;
    int mWrite, mRead, mReadOld;
    int mCrossfade;
    float mTail;
    int mTailCountdown;

private:
    void growLine(int16_t* oldLine, void* oldMemory, int oldLength, int distance) noexcept;
    int crossfadeFrames(const float* in, float* out, int frames, int channels) noexcept;
};

} // namespace Zevo
