// The Atmos output: lists the endpoints that play an IEC 61937 bitstream exclusively. The devices of this
// platform play PCM only, so none is listed, init reports no drivers and the engine runs on the no-sound output;
// 3D objects then keep mixing into the speakers.
#include "zevo_debug.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_os_output.h"
#include "zevo_output.h"
#include "zevo_string.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

const int kMaxEndpoints = 32;

/// The IEC 61937 stream of Dolby MAT: 8 channels of 16 bits at 192 kHz.
const AudioEndpointBitstreamFormat kStreamFormat = {
    8, 192000, {0x0000000C, 0x0CEA, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}};

} // namespace

class OutputAtmos : public Output
{
public:
    static ZEVO_RESULT getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int bufferLength,
                            int numBuffers, void* extra);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);

    static OutputAtmos* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputAtmos*>(Output::fromState(state)); }

    ZEVO_RESULT enumerate();

    AudioEndpointEnumerator* mEnumerator;
    int mNumDrivers;
    char mIds[kMaxEndpoints][ZEVO_ENDPOINT_ID_LENGTH + 1];
};

ZEVO_RESULT OutputAtmos::enumerate()
{
    if (mEnumerated)
        return ZEVO_OK;
    mNumDrivers = 0;
    if (!mEnumerator) {
        void* memory = mState.alloc((unsigned int)sizeof(AudioEndpointEnumerator), 16, ZEVO_SRC, __LINE__);
        if (!memory)
            return ZEVO_ERR_MEMORY;
        mEnumerator = new (memory) AudioEndpointEnumerator();
    }
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_Enumerate(mEnumerator);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::enumerate",
                   "IMMDeviceEnumerator::EnumAudioEndpoints returned 0x%X.\n", status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    int count = 0;
    ZEVO_OS_AudioEndpoint_GetCount(mEnumerator, ZEVO_ENDPOINT_RENDER, &count);
    for (int i = 0; i < count; i++) {
        char id[ZEVO_ENDPOINT_ID_LENGTH + 1];
        status = ZEVO_OS_AudioEndpoint_GetId(mEnumerator, ZEVO_ENDPOINT_RENDER, i, id, (int)sizeof(id));
        if (status != ZEVO_ENDPOINT_OK) {
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::enumerate",
                       "IMMDevice::GetId returned 0x%X.\n", status);
            return ZEVO_ERR_OUTPUT_INIT;
        }
        // Only a plain yes lists the endpoint.
        if (ZEVO_OS_AudioEndpoint_IsBitstreamSupported(mEnumerator, id, &kStreamFormat) == ZEVO_ENDPOINT_OK
            && mNumDrivers < kMaxEndpoints)
            stringCopy(mIds[mNumDrivers++], id, (int)sizeof(mIds[0]));
    }
    mEnumerated = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputAtmos::getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    OutputAtmos* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    *numdrivers = o->mNumDrivers;
    return ZEVO_OK;
}

ZEVO_RESULT OutputAtmos::getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID*,
                                       int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    if (!rate || !channels) {
        ZEVO_ASSERT_FAILED(!rate ? "systemRate" : "speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputAtmos* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (id < 0 || id >= o->mNumDrivers)
        return ZEVO_ERR_INVALID_PARAM;
    if (name && namelen > 0
        && ZEVO_OS_AudioEndpoint_GetFriendlyName(o->mEnumerator, o->mIds[id], name, namelen) != ZEVO_ENDPOINT_OK)
        return ZEVO_ERR_INTERNAL;
    *rate = 48000;
    *channels = 8;
    return ZEVO_OK;
}

ZEVO_RESULT OutputAtmos::init(ZEVO_OUTPUT_STATE* state, int, unsigned int, int*, ZEVO_SPEAKERMODE*, int*,
                              ZEVO_SOUND_FORMAT*, int, int, void*)
{
    OutputAtmos* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (o->mNumDrivers == 0)
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    // An endpoint that takes the bitstream would be opened exclusively here; none does on this platform.
    state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init",
               "Exclusive bitstream playback is not supported on this platform.\n");
    return ZEVO_ERR_OUTPUT_INIT;
}

ZEVO_RESULT OutputAtmos::close(ZEVO_OUTPUT_STATE* state)
{
    OutputAtmos* o = of(state);
    if (o->mEnumerator) {
        o->mEnumerator->~AudioEndpointEnumerator();
        state->free(o->mEnumerator, ZEVO_SRC, __LINE__);
    }
    o->mEnumerator = nullptr;
    o->mNumDrivers = 0;
    o->mEnumerated = false;
    return ZEVO_OK;
}

ZEVO_OUTPUT_DESCRIPTION* getAtmosOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo Atmos Output";
    description.version = 0x00010000;
    description.polling = 0;
    description.getnumdrivers = OutputAtmos::getNumDrivers;
    description.getdriverinfo = OutputAtmos::getDriverInfo;
    description.init = OutputAtmos::init;
    description.close = OutputAtmos::close;
    description.outputtype = ZEVO_OUTPUTTYPE_ATMOS;
    description.objectsize = (int)sizeof(OutputAtmos);
    return &description;
}

} // namespace Zevo
