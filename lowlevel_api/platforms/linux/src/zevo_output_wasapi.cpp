// The audio-endpoint output: shared-mode, event-driven float playback on the system's audio endpoints. The mixer
// thread calls `mixer` over and over; each call waits for the device and fills whole blocks while they fit.
// It also records from capture endpoints and, as loopback, from render endpoints, and notices device changes.
#include "zevo_debug.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <new>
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

// Receives the device notices: each one only stamps the time, so that a burst of them is reported once.
class EndpointNotification : public AudioEndpointNotificationClient
{
public:
    void onDeviceStateChanged(const char*, unsigned int) override { stamp(); }
    void onDeviceAdded(const char*) override { stamp(); }
    void onDeviceRemoved(const char*) override { stamp(); }
    void onDefaultDeviceChanged(ZEVO_ENDPOINT_FLOW, const char*) override { stamp(); }
    void onPropertyValueChanged(const char*) override { }

    void stamp() { __atomic_store_n(&mChangeStamp, ZEVO_OS_AudioEndpoint_GetTimeMs(), __ATOMIC_RELEASE); }
    unsigned int mChangeStamp = 0;
};

// The back-end data of one recording.
struct RecordStream
{
    AudioEndpointStream* mStream;
    unsigned int mFramesToRelease;
    unsigned int mBytesHandedOut;
};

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

    static ZEVO_RESULT recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed);
    static ZEVO_RESULT recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen,
                                           ZEVO_GUID* guid, int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int* pcm);
    static ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int offset,
                                  unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                  unsigned int* len2);
    static ZEVO_RESULT recordUnlock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, void* ptr1, void* ptr2,
                                    unsigned int len1, unsigned int len2);

    ZEVO_RESULT enumerate();
    /// Lists the endpoints of `listFlow` into `ids`, the default of `defaultFlow` first; logs and gives
    /// `failure` when the platform fails.
    ZEVO_RESULT listEndpoints(const char* function, const char* enumerateError, int defaultFlow, int listFlow,
                              char (*ids)[ZEVO_ENDPOINT_ID_LENGTH + 1], int* numIds, ZEVO_RESULT failure);
    /// Endpoint `id` of a driver list; null (logged for `function`) when the id is outside it.
    const char* endpointAt(const char* function, char (*ids)[ZEVO_ENDPOINT_ID_LENGTH + 1], int numIds, int id);
    /// The shared format of `endpoint`; false (logged for `function`) when the platform cannot tell it.
    bool readMixFormat(const char* function, const char* endpoint, AudioEndpointFormat* format);
    ZEVO_RESULT recordEnumerate();
    ZEVO_RESULT closeAll();

    int mNumDrivers;
    char mDriverIds[kMaxDrivers][ZEVO_ENDPOINT_ID_LENGTH + 1];
    AudioEndpointEnumerator mEnumerator;
    AudioEndpointStream* mStream;
    float* mMixBuffer;
    int mBlockFrames;
    int mBlockSizeBytes;
    unsigned int mBufferFrames;
    EndpointNotification* mNotification;
    int mNumRecordDrivers;
    char mRecordIds[kMaxDrivers][ZEVO_ENDPOINT_ID_LENGTH + 1];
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
    ZEVO_RESULT result = listEndpoints("OutputWASAPI::enumerate", "CoCreateInstance returned 0x%X.\n",
                                       ZEVO_ENDPOINT_RENDER, ZEVO_ENDPOINT_RENDER, mDriverIds, &mNumDrivers,
                                       ZEVO_ERR_OUTPUT_INIT);
    if (result == ZEVO_OK)
        mEnumerated = true;
    return result;
}

ZEVO_RESULT OutputWASAPI::listEndpoints(const char* function, const char* enumerateError, int defaultFlow,
                                        int listFlow, char (*ids)[ZEVO_ENDPOINT_ID_LENGTH + 1], int* numIds,
                                        ZEVO_RESULT failure)
{
    *numIds = 0;
    // The enumerator is a snapshot of the device list: a new listing takes a new one. Lists keep only ids,
    // so a listing of one flow leaves those of the other valid.
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_Enumerate(&mEnumerator);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, enumerateError, status, unpluggedText(status));
        return failure;
    }
    status = ZEVO_OS_AudioEndpoint_GetDefault(&mEnumerator, (ZEVO_ENDPOINT_FLOW)defaultFlow, ids[0],
                                              (int)sizeof(ids[0]));
    if (status == ZEVO_ENDPOINT_OK) {
        *numIds = 1;
    } else if (status != ZEVO_ENDPOINT_E_NOTFOUND) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function,
                   "IMMDeviceEnumerator::GetDefaultAudioEndpoint returned 0x%X.%s\n", status, unpluggedText(status));
        return failure;
    }
    const bool haveDefault = *numIds == 1;
    int count = 0;
    status = ZEVO_OS_AudioEndpoint_GetCount(&mEnumerator, (ZEVO_ENDPOINT_FLOW)listFlow, &count);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, "IMMDeviceCollection::GetCount returned 0x%X.%s\n",
                   status, unpluggedText(status));
        return failure;
    }
    for (int i = 0; i < count; i++) {
        char id[ZEVO_ENDPOINT_ID_LENGTH + 1];
        status = ZEVO_OS_AudioEndpoint_GetId(&mEnumerator, (ZEVO_ENDPOINT_FLOW)listFlow, i, id, (int)sizeof(id));
        if (status != ZEVO_ENDPOINT_OK) {
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, "IMMDevice::GetId returned 0x%X.%s\n", status,
                       unpluggedText(status));
            return failure;
        }
        // The default endpoint is listed once, first.
        if (*numIds >= kMaxDrivers || (haveDefault && strcmp(id, ids[0]) == 0))
            continue;
        stringCopy(ids[(*numIds)++], id, (int)sizeof(ids[0]));
    }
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
    const char* endpoint =
        output->endpointAt("OutputWASAPI::getDriverInfo", output->mDriverIds, output->mNumDrivers, id);
    AudioEndpointFormat format;
    if (!endpoint || !output->readMixFormat("OutputWASAPI::getDriverInfo", endpoint, &format))
        return ZEVO_ERR_OUTPUT_INIT;
    if (name && namelen > 0) {
        ZEVO_ENDPOINT_STATUS status =
            ZEVO_OS_AudioEndpoint_GetFriendlyName(&output->mEnumerator, endpoint, name, namelen);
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
    const char* endpoint = output->endpointAt("OutputWASAPI::init", output->mDriverIds, output->mNumDrivers, driver);
    AudioEndpointFormat device;
    if (!endpoint || !output->readMixFormat("OutputWASAPI::init", endpoint, &device))
        return ZEVO_ERR_OUTPUT_INIT;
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

    ZEVO_ENDPOINT_STATUS status =
        ZEVO_OS_AudioEndpoint_OpenRender(&output->mEnumerator, endpoint, &device, (unsigned int)output->mBlockFrames,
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

    // Device notices mark the recording driver list as changed.
    if (!output->mNotification) {
        void* memory = state->alloc((unsigned int)sizeof(EndpointNotification), 16, ZEVO_SRC, __LINE__);
        if (!memory) {
            output->closeAll();
            return ZEVO_ERR_MEMORY;
        }
        output->mNotification = new (memory) EndpointNotification();
        status = ZEVO_OS_AudioEndpoint_RegisterNotification(output->mNotification);
        if (status != ZEVO_ENDPOINT_OK) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::init",
                       "IMMDeviceEnumerator::RegisterEndpointNotificationCallback returned 0x%X.%s\n", status,
                       unpluggedText(status));
            state->free(memory, ZEVO_SRC, __LINE__);
            output->mNotification = nullptr;
            output->closeAll();
            return ZEVO_ERR_RECORD_INIT;
        }
        // The first recording driver query reports a change.
        __atomic_store_n(&output->mNotification->mChangeStamp, 1u, __ATOMIC_RELEASE);
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::closeAll()
{
    if (mNotification) {
        ZEVO_OS_AudioEndpoint_UnregisterNotification(mNotification);
        mState.free(mNotification, ZEVO_SRC, __LINE__);
        mNotification = nullptr;
    }
    mNumRecordDrivers = 0;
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

const char* OutputWASAPI::endpointAt(const char* function, char (*ids)[ZEVO_ENDPOINT_ID_LENGTH + 1], int numIds,
                                     int id)
{
    if (id < 0 || id >= numIds) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, "IMMDeviceEnumerator::GetDevice returned 0x%X.%s\n",
                   ZEVO_ENDPOINT_E_NOTFOUND, "");
        return nullptr;
    }
    return ids[id];
}

bool OutputWASAPI::readMixFormat(const char* function, const char* endpoint, AudioEndpointFormat* format)
{
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetMixFormat(&mEnumerator, endpoint, format);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, function, "IAudioClient::GetMixFormat returned 0x%X.%s\n",
                   status, unpluggedText(status));
        return false;
    }
    return true;
}

ZEVO_RESULT OutputWASAPI::recordEnumerate()
{
    // Capture endpoints and, for loopback recording, render endpoints.
    return listEndpoints("OutputWASAPI::recordEnumerate", "IMMDeviceEnumerator::EnumAudioEndpoints returned 0x%X.%s\n",
                         ZEVO_ENDPOINT_CAPTURE, ZEVO_ENDPOINT_ALL, mRecordIds, &mNumRecordDrivers,
                         ZEVO_ERR_RECORD_INIT);
}

ZEVO_RESULT OutputWASAPI::recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed)
{
    if (!numdrivers) {
        ZEVO_ASSERT_FAILED("numDrivers");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!changed) {
        ZEVO_ASSERT_FAILED("enumerationChanged");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputWASAPI* output = get(state);
    *changed = 0;
    // A burst of notices is reported once: by the first query more than a second after the last of them.
    unsigned int stamp =
        output->mNotification ? __atomic_load_n(&output->mNotification->mChangeStamp, __ATOMIC_ACQUIRE) : 0;
    if (stamp != 0 && ZEVO_OS_AudioEndpoint_GetTimeMs() - stamp > 1000) {
        // A notice that came meanwhile keeps its stamp and is reported by a later query.
        __atomic_compare_exchange_n(&output->mNotification->mChangeStamp, &stamp, 0u, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE);
        *changed = 1;
        ZEVO_CHECK_RESULT(output->recordEnumerate());
    }
    *numdrivers = output->mNumRecordDrivers;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen,
                                              ZEVO_GUID* guid, int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    if (!name || namelen <= 0) {
        ZEVO_ASSERT_FAILED("name && nameLen > 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!guid) {
        ZEVO_ASSERT_FAILED("guid");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!rate) {
        ZEVO_ASSERT_FAILED("systemRate");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!channels) {
        ZEVO_ASSERT_FAILED("speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputWASAPI* output = get(state);
    const char* endpoint =
        output->endpointAt("OutputWASAPI::recordGetDriverInfo", output->mRecordIds, output->mNumRecordDrivers, id);
    if (!endpoint)
        return ZEVO_ERR_RECORD_INIT;
    guidFromEndpointId(endpoint, guid);
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetFriendlyName(&output->mEnumerator, endpoint, name, namelen);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::getDeviceName",
                   "IPropertyStore::GetValue returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_ENDPOINT_FLOW flow = ZEVO_ENDPOINT_CAPTURE;
    status = ZEVO_OS_AudioEndpoint_GetFlow(&output->mEnumerator, endpoint, &flow);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordGetDriverInfo",
                   "IMMEndpoint::GetDataFlow returned %X.\n", status);
        return ZEVO_ERR_RECORD_INIT;
    }
    if (flow == ZEVO_ENDPOINT_RENDER) {
        const int used = (int)strlen(name);
        stringCopy(name + used, " [loopback]", namelen - used);
    }
    AudioEndpointFormat format;
    if (!output->readMixFormat("OutputWASAPI::recordGetDriverInfo", endpoint, &format))
        return ZEVO_ERR_RECORD_INIT;
    *rate = format.rate;
    *channels = format.channels;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    if (!record) {
        ZEVO_ASSERT_FAILED("recordInfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputWASAPI* output = get(state);
    RecordStream* rs = (RecordStream*)state->alloc((unsigned int)sizeof(RecordStream), 16, ZEVO_SRC, __LINE__);
    if (!rs)
        return ZEVO_ERR_MEMORY;
    memset(rs, 0, sizeof(*rs));
    auto fail = [&](ZEVO_RESULT result) {
        if (rs->mStream)
            ZEVO_OS_AudioEndpoint_Close(rs->mStream);
        state->free(rs, ZEVO_SRC, __LINE__);
        return result;
    };

    const char* endpoint = output->endpointAt("OutputWASAPI::recordStart", output->mRecordIds,
                                              output->mNumRecordDrivers, record->mRecordId);
    if (!endpoint)
        return fail(ZEVO_ERR_RECORD_INIT);
    ZEVO_ENDPOINT_FLOW flow = ZEVO_ENDPOINT_CAPTURE;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetFlow(&output->mEnumerator, endpoint, &flow);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordStart",
                   "IMMEndpoint::GetDataFlow returned %X.\n", status);
        return fail(ZEVO_ERR_RECORD_INIT);
    }
    AudioEndpointFormat format;
    if (!output->readMixFormat("OutputWASAPI::recordStart", endpoint, &format))
        return fail(ZEVO_ERR_RECORD_INIT);
    // 80 ms of device buffer; a render endpoint is recorded as loopback.
    const unsigned int bufferFrames = (unsigned int)((long long)format.rate * 80 / 1000);
    status = ZEVO_OS_AudioEndpoint_OpenCapture(&output->mEnumerator, endpoint, &format, bufferFrames,
                                               flow == ZEVO_ENDPOINT_RENDER, &rs->mStream);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordStart",
                   "IAudioClient::Initialize returned 0x%X.%s\n", status, unpluggedText(status));
        return fail(ZEVO_ERR_RECORD_INIT);
    }
    status = ZEVO_OS_AudioEndpoint_Start(rs->mStream);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordStart",
                   "IAudioClient::Start returned 0x%X.%s\n", status, unpluggedText(status));
        return fail(ZEVO_ERR_RECORD_INIT);
    }
    unsigned int deviceFrames = 0;
    unsigned int periodFrames = 0;
    ZEVO_OS_AudioEndpoint_GetBufferSize(rs->mStream, &deviceFrames, &periodFrames);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWASAPI::recordStart",
               "Input buffer size: %d samples, latency: %0.2fms, period: %0.2fms\n", (int)deviceFrames,
               periodFrames * 1000.0 / format.rate, periodFrames * 1000.0 / format.rate);

    record->mRecordPlatformSpecific = rs;
    record->mRecordRate = format.rate;
    record->mRecordFormat = ZEVO_SOUND_FORMAT_PCMFLOAT;
    record->mRecordChannels = format.channels;
    record->mRecordBufferLength = (int)(2 * deviceFrames);
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    if (!record) {
        ZEVO_ASSERT_FAILED("recordInfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    RecordStream* rs = (RecordStream*)record->mRecordPlatformSpecific;
    if (!rs)
        return ZEVO_OK;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_Stop(rs->mStream);
    if (status != ZEVO_ENDPOINT_OK)
        state->log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputWASAPI::recordStop", "IAudioClient::Stop returned %X.\n",
                   status);
    ZEVO_OS_AudioEndpoint_Close(rs->mStream);
    state->free(rs, ZEVO_SRC, __LINE__);
    record->mRecordPlatformSpecific = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int* pcm)
{
    if (!record || !record->mRecordPlatformSpecific) {
        ZEVO_ASSERT_FAILED("recordInfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!pcm)
        return ZEVO_ERR_INVALID_PARAM;
    RecordStream* rs = (RecordStream*)record->mRecordPlatformSpecific;
    unsigned int padding = 0;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetCapturePadding(rs->mStream, &padding);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordGetPosition",
                   "IAudioCaptureClient::GetCurrentPadding returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    const unsigned int ring = record->mRecordBufferLength > 0 ? (unsigned int)record->mRecordBufferLength : 1;
    *pcm = ((unsigned int)record->mRecordReadCursor + padding) % ring;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int, unsigned int length,
                                     void** ptr1, void**, unsigned int* len1, unsigned int*)
{
    if (!record || !record->mRecordPlatformSpecific) {
        ZEVO_ASSERT_FAILED("recordInfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!ptr1) {
        ZEVO_ASSERT_FAILED("ptr1");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!len1) {
        ZEVO_ASSERT_FAILED("len1");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Data comes packet by packet: the offset is not used, and a short read keeps the rest of the packet.
    RecordStream* rs = (RecordStream*)record->mRecordPlatformSpecific;
    const float* data = nullptr;
    unsigned int frames = 0;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_GetPacket(rs->mStream, &data, &frames);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordLock",
                   "IAudioCaptureClient::GetBuffer returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    *ptr1 = (char*)data + rs->mBytesHandedOut;
    const unsigned int remaining = (unsigned int)record->mRecordChannels * frames * 4 - rs->mBytesHandedOut;
    if (length < remaining) {
        rs->mBytesHandedOut += length;
        rs->mFramesToRelease = 0;
    } else {
        rs->mBytesHandedOut = 0;
        length = remaining;
        rs->mFramesToRelease = frames;
    }
    *len1 = length;
    return ZEVO_OK;
}

ZEVO_RESULT OutputWASAPI::recordUnlock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, void*, void*, unsigned int,
                                       unsigned int)
{
    if (!record || !record->mRecordPlatformSpecific) {
        ZEVO_ASSERT_FAILED("recordInfo");
        return ZEVO_ERR_INVALID_PARAM;
    }
    RecordStream* rs = (RecordStream*)record->mRecordPlatformSpecific;
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_ReleasePacket(rs->mStream, rs->mFramesToRelease);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWASAPI::recordUnlock",
                   "IAudioCaptureClient::ReleaseBuffer returned 0x%X.%s\n", status, unpluggedText(status));
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    rs->mFramesToRelease = 0;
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
    description.record_getnumdrivers = OutputWASAPI::recordGetNumDrivers;
    description.record_getdriverinfo = OutputWASAPI::recordGetDriverInfo;
    description.record_start = OutputWASAPI::recordStart;
    description.record_stop = OutputWASAPI::recordStop;
    description.record_getposition = OutputWASAPI::recordGetPosition;
    description.record_lock = OutputWASAPI::recordLock;
    description.record_unlock = OutputWASAPI::recordUnlock;
    description.outputtype = ZEVO_OUTPUTTYPE_WASAPI;
    description.objectsize = (int)sizeof(OutputWASAPI);
    return &description;
}

} // namespace Zevo
