// Return unit: owns a double buffer that send units mix into during a mix pass; it plays what they sent in the
// pass before. Registered by ID with its engine so that sends can name it.
#pragma once

#include "zevo_dspi.h"
#include "zevo_dsp_returnregistry.h"

namespace Zevo {

class DSPSend;

class DSPReturn : public DSPI
{
public:
    enum
    {
        PARAM_ID = 0,
        PARAM_INPUT_SPEAKERMODE,
        NUM_PARAMS
    };

    static const DSPClassDescription* getClassDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT releaseInternalState();
    ZEVO_RESULT readInternal(float* in, float* out, unsigned int length, int* outChannels);
    ZEVO_RESULT shouldIProcess() const;
    ZEVO_RESULT setParameterIntInternal(int index, int value);
    ZEVO_RESULT getParameterIntInternal(int index, int* value, char* text);
    /// Sizes the buffers for the input speaker mode when it changed (mixer thread).
    ZEVO_RESULT updateHook();
    /// Disconnects every send and leaves the registry (mixer thread).
    ZEVO_RESULT releaseHook();
    /// Once per pass, whoever touches the return first: the halves exchange.
    void swapCheck();

    void* mBufferMemory;
    float* mReadBuffer;
    float* mWriteBuffer;
    int mSpeakerMode;
    int mChannelCount;
    unsigned int mBufferSize;
    unsigned long long mPassClock;
    uint8_t mReadHasData;
    uint8_t mWriteHasData;
    int mInputSpeakerMode;
    LinkedListNode mSends;
    int mReturnId;
    float mGain;
    LinkedListNode mRegistryNode;
};

} // namespace Zevo
