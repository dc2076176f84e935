// Transceiver unit: transmitters mix their input into one of 32 numbered channels of their engine instance and
// pass it on; receivers pass their input on and add what the channel's transmitters wrote in the previous mix.
// Each channel carries mono, stereo and surround formats side by side.
#pragma once

#include "zevo_dsp_connectioni.h"
#include "zevo_dspi.h"

namespace Zevo {

#define ZEVO_DSP_TYPE_TRANSCEIVER 34
#define ZEVO_TRANSCEIVER_CHANNELS 32

enum
{
    TRANSCEIVER_FORMAT_MONO = 0,
    TRANSCEIVER_FORMAT_STEREO = 1,
    TRANSCEIVER_FORMAT_SURROUND = 2,
    TRANSCEIVER_FORMATS = 3
};

/// One numbered channel: a double buffer per format, present while a transmitter uses the format.
struct TransceiverChannel
{
    float* mMemory[TRANSCEIVER_FORMATS];
    float* mHalf[TRANSCEIVER_FORMATS][2];
    int mTransmitters[TRANSCEIVER_FORMATS];
    int mChannels[TRANSCEIVER_FORMATS];
    int mBlockLength;
    uint8_t mHasData[TRANSCEIVER_FORMATS][2];
    int mWriteIndex;
};

/// The channels of one engine instance, with the mix clock its receivers last saw.
struct TransceiverChannels
{
    TransceiverChannel mChannel[ZEVO_TRANSCEIVER_CHANNELS];
    int mRefCount;
    unsigned long long mLastClock;
};

/// The channel block of engine instance `index`, or null while the transceiver is not registered with it.
TransceiverChannels* transceiverChannels(int index);

class DSPTransceiver : public DSPI
{
public:
    enum
    {
        PARAM_TRANSMIT = 0,
        PARAM_LEVEL,
        PARAM_CHANNEL,
        PARAM_SPEAKERMODE,
        PARAM_OVERALLGAIN,
        NUM_PARAMS
    };

    static const DSPClassDescription* getClassDescription();

    ZEVO_RESULT createInternal();
    ZEVO_RESULT resetInternalState();
    ZEVO_RESULT releaseInternalState();
    ZEVO_RESULT process(unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in, ZEVO_DSP_BUFFER_ARRAY* out,
                        bool inputsIdle, ZEVO_DSP_PROCESS_OPERATION op);
    ZEVO_RESULT updateHook();
    ZEVO_RESULT setFloat(int index, float value);
    ZEVO_RESULT getFloat(int index, float* value, char* text);
    ZEVO_RESULT setInt(int index, int value);
    ZEVO_RESULT getInt(int index, int* value, char* text);
    ZEVO_RESULT setBool(int index, bool value);
    ZEVO_RESULT getBool(int index, bool* value, char* text);
    ZEVO_RESULT getData(int index, void** data, unsigned int* length, char* text);

    int mChannelInUse;
    int mTransmitting;
    float mLevelInUse;
    int mSpeakerModeSeen;
    int mAutoFormat;
    int mFormat;
    DSPConnectionI mConnection;
    uint8_t mFadeInPending;
    int mChannelParam;
    bool mTransmitParam;
    float mLevelParam;
    int mSpeakerModeParam;
    float mOverallGain[2];

private:
    TransceiverChannel* channel(int index) const;
    ZEVO_RESULT registerFormat(int channelIndex, int format, int delta);
};

} // namespace Zevo
