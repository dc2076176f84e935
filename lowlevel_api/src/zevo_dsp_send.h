// Send unit: mixes its input into the buffer of the return it names, at a send level, and passes its input on.
#pragma once

#include "zevo_dspi.h"

namespace Zevo {

class DSPReturn;

class DSPSend : public DSPI
{
public:
    enum
    {
        PARAM_RETURNID = 0,
        PARAM_LEVEL,
        PARAM_OVERALLGAIN,
        NUM_PARAMS
    };

    static const DSPClassDescription* getClassDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                        bool inputsIdle, ZEVO_DSP_PROCESS_OPERATION op);
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text);
    ZEVO_RESULT setParameterIntInternal(int index, int value);
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text);
    ZEVO_RESULT getParameterDataInternal(int index, void** data, unsigned int* length, char* text);
    /// Connects to the return registered under `id` (-1 or an unknown ID: none). Mixer thread.
    ZEVO_RESULT setReturn(int id);
    /// 28 when not connected. Mixer thread.
    ZEVO_RESULT disconnect();
    DSPReturn* getReturn() const { return __atomic_load_n(&mReturn, __ATOMIC_ACQUIRE); }

    float mLevelCurrent;
    float mLevel;
    int mLevelChangePass;
    int mReturnId;
    float mOverallGain[2];
    DSPReturn* mReturn;
    LinkedListNode mReturnNode;
};

} // namespace Zevo
