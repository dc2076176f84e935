// Channel mix unit: a gain per input channel (up to 32) and a regrouping of the channels into a chosen
// output format, applied through an embedded connection so that every change ramps over 64 samples.
#pragma once

#include "zevo_dsp_connectioni.h"
#include "zevo_dspi.h"

namespace Zevo {

/// Values of the "Output Format" parameter.
enum
{
    CHANNELMIX_OUTPUT_DEFAULT = 0,
    CHANNELMIX_OUTPUT_ALLMONO = 1,
    CHANNELMIX_OUTPUT_ALLSTEREO = 2,
    CHANNELMIX_OUTPUT_ALLQUAD = 3,
    CHANNELMIX_OUTPUT_ALL5POINT1 = 4,
    CHANNELMIX_OUTPUT_ALL7POINT1 = 5,
    CHANNELMIX_OUTPUT_ALLLFE = 6
};

class DSPChannelMix : public DSPI
{
public:
    static const DSPClassDescription* getClassDescription();
    static ZEVO_DSP_DESCRIPTION* getDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternalState();
    ZEVO_RESULT setParameterFloatInternal(int index, float value);
    ZEVO_RESULT getParameterFloatInternal(int index, float* value, char* text);
    ZEVO_RESULT setParameterIntInternal(int index, int value);
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text);
    void updateHook();
    ZEVO_RESULT query(const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out, bool inputsIdle);
    ZEVO_RESULT processBlock(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out);

    int mOutputFormat;
    DSPConnectionI mConnection;
    float mGains[32];
    float mMatrixStorage[2][32 * 32];
    uint8_t mDirty;
    int mLastInputChannels;
    float mGainsDb[32];
    int mOutputFormatRequested;
    ConnectionMixRoutine mConnectionMix;

private:
    void rebuildMatrix(int inChannels, int outChannels);
};

} // namespace Zevo
