// The audio-endpoint output: shared-mode, event-driven float playback on the system's audio endpoints. The mixer
// thread calls `mixer` over and over; each call waits for the device and fills whole blocks while they fit.
#include "zevo_debug.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <stdlib.h>
#include <string.h>

namespace Zevo {

namespace {

const int kMaxDrivers = 32;

const char* unpluggedText(ZEVO_ENDPOINT_STATUS status)
{
    return status == ZEVO_ENDPOINT_E_DEVICE_INVALIDATED ? "  Device was unplugged!" : "";
}

// Speaker bits of the endpoint's mask to the engine's (side pair 0x200/0x400, back pair 0x10/0x20).
unsigned int engineMaskFromDevice(unsigned int deviceMask)
{
    static const unsigned int kMap[][2] = { { 0x1, 0x1 },    { 0x2, 0x2 },    { 0x4, 0x4 },   { 0x8, 0x8 },
                                            { 0x200, 0x10 }, { 0x400, 0x20 }, { 0x10, 0x40 }, { 0x20, 0x80 } };
    unsigned int mask = 0;
    for (auto& m : kMap)
        if (deviceMask & m[0])
            mask |= m[1];
    return mask;
}

ZEVO_SPEAKERMODE speakerModeFromChannels(int channels)
{
    switch (channels) {
    case 1:
        return ZEVO_SPEAKERMODE_MONO;
    case 2:
        return ZEVO_SPEAKERMODE_STEREO;
    case 4:
        return ZEVO_SPEAKERMODE_QUAD;
    case 5:
        return ZEVO_SPEAKERMODE_SURROUND;
    case 6:
        return ZEVO_SPEAKERMODE_5POINT1;
    case 8:
        return ZEVO_SPEAKERMODE_7POINT1;
    default:
        return ZEVO_SPEAKERMODE_RAW;
    }
}

unsigned int hexField(const char* text, int at, int digits)
{
    char buffer[9];
    memcpy(buffer, text + at, (size_t)digits);
    buffer[digits] = 0;
    return (unsigned int)strtoul(buffer, nullptr, 16);
}

class OutputWASAPI : public Output
{
public:
    static OutputWASAPI* get(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputWASAPI*>(fromState(state)); }

    static ZEVO_RESULT getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                            int numBlocks, void* extraDriverData);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT getHandle(ZEVO_OUTPUT_STATE* state, void** handle);
    static ZEVO_RESULT mixer(ZEVO_OUTPUT_STATE* state);

    ZEVO_RESULT enumerate();
    ZEVO_RESULT closeAll();

    int mNumDrivers;
    char mDriverIds[kMaxDrivers][ZEVO_ENDPOINT_ID_LENGTH + 1];
    AudioEndpointEnumerator mEnumerator;
    AudioEndpointStream* mStream;
    float* mMixBuffer;
    int mBlockFrames;
    int mBlockSizeBytes;
    unsigned int mBufferFrames;
};

// The endpoint's GUID is the braced part after the device part: hexadecimal fields at fixed places.
void guidFromEndpointId(const char* id, ZEVO_GUID* guid)
{
    memset(guid, 0, sizeof(*guid));
    if (strlen(id) < 54)
        return;
    guid->Data1 = hexField(id, 18, 8);
    guid->Data2 = (uint16_t)hexField(id, 27, 4);
    guid->Data3 = (uint16_t)hexField(id, 32, 4);
    static const int kData4At[8] = { 37, 39, 42, 44, 46, 48, 50, 52 };
    for (int i = 0; i < 8; i++)
        guid->Data4[i] = (uint8_t)hexField(id, kData4At[i], 2);
}

ZEVO_RESULT OutputWASAPI::enumerate()
{
    if (mEnumerated)
        return ZEVO_OK;
    mNumDrivers = 0;
    // The enumerator is a snapshot of the device list: a new listing takes a new one.
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_Enumerate(&mEnumerator);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::enumerate", "CoCreateInstance returned 0x%X.\n",
                   status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    status = ZEVO_OS_AudioEndpoint_GetDefault(&mEnumerator, ZEVO_ENDPOINT_RENDER, mDriverIds[0],
                                              (int)sizeof(mDriverIds[0]));
    if (status == ZEVO_ENDPOINT_OK) {
        mNumDrivers = 1;
    } else if (status != ZEVO_ENDPOINT_E_NOTFOUND) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::enumerate",
                   "IMMDeviceEnumerator::GetDefaultAudioEndpoint returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_INIT;
    }
    const bool haveDefault = mNumDrivers == 1;
    int count = 0;
    status = ZEVO_OS_AudioEndpoint_GetCount(&mEnumerator, ZEVO_ENDPOINT_RENDER, &count);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::enumerate",
                   "IMMDeviceCollection::GetCount returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_INIT;
    }
    for (int i = 0; i < count; i++) {
        char id[ZEVO_ENDPOINT_ID_LENGTH + 1];
        status = ZEVO_OS_AudioEndpoint_GetId(&mEnumerator, ZEVO_ENDPOINT_RENDER, i, id, (int)sizeof(id));
        if (status != ZEVO_ENDPOINT_OK) {
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::enumerate",
                       "IMMDevice::GetId returned 0x%X.%s\n", status, unpluggedText(status));
            return ZEVO_ERR_OUTPUT_INIT;
        }
        // The default endpoint is listed once, as driver 0.
        if (mNumDrivers >= kMaxDrivers || (haveDefault && strcmp(id, mDriverIds[0]) == 0))
            continue;
        stringCopy(mDriverIds[mNumDrivers++], id, (int)sizeof(mDriverIds[0]));
    }
    mEnumerated = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers)
{
    if (!ZEVO_ASSERT(numdrivers))
        return ZEVO_ERR_INVALID_PARAM;
    OutputWASAPI* output = get(state);
    ZEVO_CHECK_RESULT(output->enumerate());
    *numdrivers = output->mNumDrivers;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                        int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    if (!rate) {
        ZEVO_ASSERT_FAILED("systemRate");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!channels) {
        ZEVO_ASSERT_FAILED("speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputWASAPI* output = get(state);
    ZEVO_CHECK_RESULT(output->enumerate());
    if (id < 0 || id >= output->mNumDrivers) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::getDriverInfo",
                   "IMMDeviceEnumerator::GetDevice returned 0x%X.%s\n", ZEVO_ENDPOINT_E_NOTFOUND, "");
        return ZEVO_ERR_OUTPUT_INIT;
    }
    const char* endpoint = output->mDriverIds[id];
    AudioEndpointFormat format;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetMixFormat(&output->mEnumerator, endpoint, &format);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::getDriverInfo",
                   "IAudioClient::GetMixFormat returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_INIT;
    }
    if (name && namelen > 0) {
        status = ZEVO_OS_AudioEndpoint_GetFriendlyName(&output->mEnumerator, endpoint, name, namelen);
        if (status != ZEVO_ENDPOINT_OK) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::getDeviceName",
                       "IPropertyStore::GetValue returned 0x%X.%s\n", status, unpluggedText(status));
            return ZEVO_ERR_INTERNAL;
        }
    }
    if (guid)
        guidFromEndpointId(endpoint, guid);
    *channels = format.channels;
    *rate = format.rate;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int, int* rate,
                               ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int blockLength,
                               int numBlocks, void*)
{
    OutputWASAPI* output = get(state);
    ZEVO_CHECK_RESULT(output->enumerate());
    if (output->mNumDrivers == 0)
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    if (driver < 0 || driver >= output->mNumDrivers) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
                   "IMMDeviceEnumerator::GetDevice returned 0x%X.%s\n", ZEVO_ENDPOINT_E_NOTFOUND, "");
        return ZEVO_ERR_OUTPUT_INIT;
    }
    const char* endpoint = output->mDriverIds[driver];
    AudioEndpointFormat device;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetMixFormat(&output->mEnumerator, endpoint, &device);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
                   "IAudioClient::GetMixFormat returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_INIT;
    }
    const int blockAlign = 4 * device.channels;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
               "Mix Format (WAVEFORMATEX): wFormatTag=0x%X, nChannels=%d, nSamplesPerSec=%d, nAvgBytesPerSec=%d, "
               "nBlockAlign=%d, wBitsPerSample=%d, cbSize=%d.\n",
               0xFFFE, device.channels, device.rate, blockAlign * device.rate, blockAlign, 32, 22);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
               "Mix Format (WAVEFORMATEXTENSIBLE): wValidBitsPerSample=%d, dwChannelMask=0x%08X, "
               "SubFormat=%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X.\n",
               32, device.channelMask, 3, 0, 0x10, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);

    // The engine resamples when the device runs at another rate: the device block covers the same time.
    output->mBlockFrames = (int)((float)blockLength / (float)*rate * (float)device.rate);
    output->mChannelMask = engineMaskFromDevice(device.channelMask);
    output->mChannelOrder = 1;
    *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
    *mode = speakerModeFromChannels(device.channels);
    *channels = device.channels;
    *rate = device.rate;

    status = ZEVO_OS_AudioEndpoint_OpenRender(&output->mEnumerator, endpoint, &device, (unsigned int)output->mBlockFrames,
                                              (unsigned int)(output->mBlockFrames * numBlocks), &output->mStream);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::init", "IAudioClient::Initialize returned 0x%X.\n",
                   status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    unsigned int periodFrames = 0;
    ZEVO_OS_AudioEndpoint_GetBufferSize(output->mStream, &output->mBufferFrames, &periodFrames);
    status = ZEVO_OS_AudioEndpoint_Start(output->mStream);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::init", "IAudioClient::Start returned 0x%X.%s\n",
                   status, unpluggedText(status));
        output->closeAll();
        return ZEVO_ERR_OUTPUT_INIT;
    }

    output->mBlockSizeBytes = blockAlign * output->mBlockFrames;
    if (output->mMixBuffer)
        state->free(output->mMixBuffer, ZEVO_SRC, __LINE__);
    output->mMixBuffer = (float*)state->alloc((unsigned int)output->mBlockSizeBytes, 16, ZEVO_SRC, __LINE__);
    if (!output->mMixBuffer) {
        output->closeAll();
        return ZEVO_ERR_MEMORY;
    }
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
               "Output buffer size: %d samples, latency: %0.2fms, period: %0.2fms, DSP buffer: %d * %d\n",
               (int)output->mBufferFrames, output->mBufferFrames * 1000.0 / device.rate,
               periodFrames * 1000.0 / device.rate, blockLength, numBlocks);
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::closeAll()
{
    if (mStream) {
        ZEVO_OS_AudioEndpoint_Close(mStream);
        mStream = nullptr;
    }
    if (mMixBuffer) {
        mState.free(mMixBuffer, ZEVO_SRC, __LINE__);
        mMixBuffer = nullptr;
    }
    mEnumerator.mCount = 0;
    mNumDrivers = 0;
    mEnumerated = false;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::close(ZEVO_OUTPUT_STATE* state)
{
    return get(state)->closeAll();
}

ZEVO_RESULT OutputWASAPI::getHandle(ZEVO_OUTPUT_STATE* state, void** handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = get(state)->mStream;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::mixer(ZEVO_OUTPUT_STATE* state)
{
    OutputWASAPI* output = get(state);
    if (!output->mStream || !output->mMixBuffer)
        return ZEVO_ERR_NOT_STARTED;
    // A time-out carries on as if the device had asked for data.
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_Wait(output->mStream, 200, nullptr);
    if (status != ZEVO_ENDPOINT_OK && status != ZEVO_ENDPOINT_E_DEVICE_INVALIDATED) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::mixerThread", "WaitForSingleObject returned %X.\n",
                   status);
        return ZEVO_ERR_INTERNAL;
    }
    unsigned int padding = 0;
    status = ZEVO_OS_AudioEndpoint_GetPadding(output->mStream, &padding);
    if (status != ZEVO_ENDPOINT_OK) {
        if (status == ZEVO_ENDPOINT_E_DEVICE_INVALIDATED)
            output->mDeviceLost = true;
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::mixerThread",
                   "GetCurrentPadding returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    const unsigned int block = (unsigned int)output->mBlockFrames;
    // At most one buffer's worth per wake: a device that drains as fast as it is fed (a discarding sink) would
    // otherwise keep this loop, and the mixer thread, from ever returning.
    unsigned int room = block ? output->mBufferFrames / block : 0;
    while (room-- > 0 && padding <= output->mBufferFrames - block) {
        ZEVO_CHECK_RESULT(state->readfrommixer(state, output->mMixBuffer, block));
        status = ZEVO_OS_AudioEndpoint_GetPadding(output->mStream, &padding);
        if (status != ZEVO_ENDPOINT_OK) {
            if (status == ZEVO_ENDPOINT_E_DEVICE_INVALIDATED)
                output->mDeviceLost = true;
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::mixerThread",
                       "GetCurrentPadding returned 0x%X.%s\n", status, unpluggedText(status));
            return ZEVO_ERR_OUTPUT_DRIVER_CALL;
        }
        if (padding == 0)
            state->log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputWASAPI::mixerThread",
                       "Starvation detected in WASAPI output buffer!\n");
        status = ZEVO_OS_AudioEndpoint_Write(output->mStream, output->mMixBuffer, block);
        if (status != ZEVO_ENDPOINT_OK) {
            if (status == ZEVO_ENDPOINT_E_DEVICE_INVALIDATED)
                output->mDeviceLost = true;
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::mixerThread",
                       "ReleaseBuffer returned 0x%X.%s\n", status, unpluggedText(status));
            return ZEVO_ERR_OUTPUT_DRIVER_CALL;
        }
        padding += block;
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_OUTPUT_DESCRIPTION* getWASAPIOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo WASAPI Output";
    description.version = 0x00020000;
    description.polling = 0;
    description.getnumdrivers = OutputWASAPI::getNumDrivers;
    description.getdriverinfo = OutputWASAPI::getDriverInfo;
    description.init = OutputWASAPI::init;
    description.close = OutputWASAPI::close;
    description.gethandle = OutputWASAPI::getHandle;
    description.mixer = OutputWASAPI::mixer;
    description.outputtype = ZEVO_OUTPUTTYPE_WASAPI;
    description.objectsize = (int)sizeof(OutputWASAPI);
    return &description;
}

} // namespace Zevo
