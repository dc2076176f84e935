// IT Echo: a feedback echo with its own float delay line for each of the first two channels; parameter changes
// reach the mixer through the DSP command queue. Channels 2 and up pass unchanged.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPITEcho : public DSPI
{
public:
    enum
    {
        PARAM_WETDRYMIX = 0,
        PARAM_FEEDBACK,
        PARAM_LEFTDELAY,
        PARAM_RIGHTDELAY,
        PARAM_PANDELAY,
        NUM_PARAMS
    };

    struct Line
    {
        float* mSamples;
        void* mMemory;
        unsigned int mBytes;
        int mPosition;
        int mLength;
    };

    static const DSPClassDescription* getDescription();
    static ZEVO_RESULT classHook(ZEVO_DSP_STATE* state, unsigned int event, void* packet, void*);

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternal();
    ZEVO_RESULT resetInternal() noexcept;
    ZEVO_RESULT processInternal(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                                ZEVO_DSP_PROCESS_OPERATION op) noexcept;
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text) noexcept;
    ZEVO_RESULT update() noexcept;

    float mWetDry, mFeedback, mDelay[2];
    int mPanDelay;
    Line mLines[2];
    float mWetDryTarget, mFeedbackTarget, mDelayTarget[2];
    int mPanDelayTarget;
};

} // namespace Zevo
