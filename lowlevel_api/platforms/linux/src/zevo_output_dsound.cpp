// The DirectSound output: binds "dsound.dll" at run time and adapts to the level it finds; the base's polling
// loop fills one looping secondary buffer behind its cursor, and recording runs through a looping capture
// buffer. The library does not ship on this platform: without it the output lists no drivers and init reports
// that, so the engine runs on the no-sound output.
#include "zevo_debug.h"
#include "zevo_os_dsound.h"
#include "zevo_os_misc.h"
#include "zevo_os_output.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

const int kMaxDevices = 32;

struct DSoundRecordState
{
    IDirectSoundCapture* mDevice;
    IDirectSoundCaptureBuffer* mBuffer;
};

/// UTF-16 text to UTF-8 in at most capacity - 1 bytes, never splitting a character.
void utf8From(const char16_t* text, char* out, int capacity)
{
    if (!out || capacity <= 0)
        return;
    int at = 0;
    for (const char16_t* p = text; p && *p; p++) {
        uint32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(p[1] - 0xDC00);
            p++;
        }
        char bytes[4];
        int n = 0;
        if (c < 0x80) {
            bytes[n++] = (char)c;
        } else if (c < 0x800) {
            bytes[n++] = (char)(0xC0 | (c >> 6));
            bytes[n++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[n++] = (char)(0xE0 | (c >> 12));
            bytes[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = (char)(0x80 | (c & 0x3F));
        } else {
            bytes[n++] = (char)(0xF0 | (c >> 18));
            bytes[n++] = (char)(0x80 | ((c >> 12) & 0x3F));
            bytes[n++] = (char)(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = (char)(0x80 | (c & 0x3F));
        }
        if (at + n > capacity - 1)
            break;
        memcpy(out + at, bytes, (size_t)n);
        at += n;
    }
    out[at] = 0;
}

char16_t* copyName(ZEVO_OUTPUT_STATE* state, const char16_t* text)
{
    size_t length = 0;
    while (text && text[length])
        length++;
    char16_t* copy = (char16_t*)state->alloc((unsigned int)((length + 1) * sizeof(char16_t)), 16, ZEVO_SRC, __LINE__);
    if (copy) {
        if (length)
            memcpy(copy, text, length * sizeof(char16_t));
        copy[length] = 0;
    }
    return copy;
}

ZEVO_SPEAKERMODE modeOfConfig(uint32_t config)
{
    switch (config & 0xFFFF) {
    case DSSPEAKER_MONO:
        return ZEVO_SPEAKERMODE_MONO;
    case DSSPEAKER_QUAD:
        return ZEVO_SPEAKERMODE_QUAD;
    case DSSPEAKER_SURROUND:
        return ZEVO_SPEAKERMODE_SURROUND;
    case DSSPEAKER_5POINT1_BACK:
    case DSSPEAKER_5POINT1_SURROUND:
        return ZEVO_SPEAKERMODE_5POINT1;
    case DSSPEAKER_7POINT1_WIDE:
    case DSSPEAKER_7POINT1_SURROUND:
        return ZEVO_SPEAKERMODE_7POINT1;
    default:
        return ZEVO_SPEAKERMODE_STEREO;
    }
}

int bitsOf(ZEVO_SOUND_FORMAT format) { return outputBytesPerSample(format) * 8; }

} // namespace

/// The secondary buffer's format for a DirectX level: plain PCM below level 9 and, at level 9, for one or two
/// channels of 8 or 16 bits; the extensible form otherwise. ZEVO_ERR_FORMAT for what the level cannot carry.
ZEVO_RESULT dsoundBufferFormat(int level, ZEVO_SOUND_FORMAT format, int channels, int rate, ZEVO_SPEAKERMODE mode,
                               uint32_t speakerConfig, DSWaveFormat* out)
{
    const int bits = bitsOf(format);
    if (!bits)
        return ZEVO_ERR_FORMAT;
    if (level < 9 && (bits > 16 || channels > 2))
        return ZEVO_ERR_FORMAT;
    memset(out, 0, sizeof(*out));
    const bool plain = level < 9 || (channels <= 2 && bits <= 16);
    out->formatTag = plain ? 1 : 0xFFFE;
    out->channels = (uint16_t)channels;
    out->samplesPerSec = (uint32_t)rate;
    out->bitsPerSample = (uint16_t)bits;
    out->blockAlign = (uint16_t)(bits * channels / 8);
    out->avgBytesPerSec = out->blockAlign * (uint32_t)rate;
    if (!plain) {
        out->cbSize = 22;
        out->validBitsPerSample = (uint16_t)bits;
        out->subFormatFloat = format == ZEVO_SOUND_FORMAT_PCMFLOAT;
        switch (mode) {
        case ZEVO_SPEAKERMODE_MONO:
            out->channelMask = 0x4;
            break;
        case ZEVO_SPEAKERMODE_STEREO:
            out->channelMask = 0x3;
            break;
        case ZEVO_SPEAKERMODE_QUAD:
            out->channelMask = 0x33;
            break;
        case ZEVO_SPEAKERMODE_SURROUND:
            out->channelMask = 0x37;
            break;
        case ZEVO_SPEAKERMODE_5POINT1:
            out->channelMask = (speakerConfig & 0xFFFF) == DSSPEAKER_5POINT1_BACK ? 0x3F : 0x60F;
            break;
        case ZEVO_SPEAKERMODE_7POINT1:
            out->channelMask = 0x63F;
            break;
        default:
            out->channelMask = 0;
            break;
        }
    }
    return ZEVO_OK;
}

class OutputDSound : public Output
{
public:
    static ZEVO_RESULT getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers);
    static ZEVO_RESULT getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                     int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int flags, int* rate,
                            ZEVO_SPEAKERMODE* mode, int* channels, ZEVO_SOUND_FORMAT* format, int bufferLength,
                            int numBuffers, void* extra);
    static ZEVO_RESULT start(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT stop(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT close(ZEVO_OUTPUT_STATE* state);
    static ZEVO_RESULT getHandle(ZEVO_OUTPUT_STATE* state, void** handle);
    static ZEVO_RESULT getPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm);
    static ZEVO_RESULT lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                            void** ptr2, unsigned int* len1, unsigned int* len2);
    static ZEVO_RESULT unlock(ZEVO_OUTPUT_STATE* state, void* ptr1, void* ptr2, unsigned int len1, unsigned int len2);
    static ZEVO_RESULT recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed);
    static ZEVO_RESULT recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                           int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int* pcm);
    static ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int offset,
                                  unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                  unsigned int* len2);
    static ZEVO_RESULT recordUnlock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, void* ptr1, void* ptr2,
                                    unsigned int len1, unsigned int len2);

    static OutputDSound* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputDSound*>(Output::fromState(state)); }
    static int enumProc(const ZEVO_GUID* guid, const char16_t* description, const char16_t* module, void* context);
    static int recordEnumProc(const ZEVO_GUID* guid, const char16_t* description, const char16_t* module,
                              void* context);

    ZEVO_RESULT registerDLL();
    ZEVO_RESULT enumerate();
    ZEVO_RESULT recordEnumerate();
    void freeNames(char16_t** names, int* count);

    bool mDLLRegistered;
    bool mDesktopWindow;
    int mDirectXLevel;
    ZEVO_OS_LIBRARY mModule;
    DirectSoundCreateFunc mDirectSoundCreate;
    DirectSoundEnumerateFunc mDirectSoundEnumerate;
    DirectSoundEnumerateFunc mDirectSoundCaptureEnumerate;
    DirectSoundCaptureCreateFunc mDirectSoundCaptureCreate;
    IDirectSound8* mDevice;
    ZEVO_SOUND_FORMAT mStreamFormat;
    int mStreamChannels;
    int mStreamRate;
    int mStreamLength;
    int mBlockLength;
    int mNumBlocks;
    int mBufferBytes;
    IDirectSoundBuffer* mBuffer;
    int mNumDrivers;
    char16_t* mNames[kMaxDevices];
    ZEVO_GUID mGuids[kMaxDevices];
    bool mRecordListed;
    int mNumRecordDrivers;
    char16_t* mRecordNames[kMaxDevices];
    ZEVO_GUID mRecordGuids[kMaxDevices];
    /// A name copy failed during the last enumeration.
    bool mNameFailed;
};

ZEVO_RESULT OutputDSound::registerDLL()
{
    if (mDLLRegistered)
        return ZEVO_OK;
    mState.log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::registerDLL", "Register DLL\n");
    if (!mModule)
        ZEVO_CHECK_RESULT(ZEVO_OS_Library_Load("dsound.dll", &mModule));
    mDirectXLevel = 3;
    void* entry = nullptr;
    if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCreate8", &entry) == ZEVO_OK && entry) {
        mDirectXLevel = 8;
    } else if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCreate", &entry) != ZEVO_OK || !entry) {
        return ZEVO_ERR_OUTPUT_INIT;
    }
    mDirectSoundCreate = (DirectSoundCreateFunc)entry;
    entry = nullptr;
    ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundEnumerateW", &entry);
    mDirectSoundEnumerate = (DirectSoundEnumerateFunc)entry;
    // No system folder to find the level-9 runtime in: the level stays at most 8.
    mState.log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::registerDLL", "Detected DIRECTX %d\n",
               mDirectXLevel);
    entry = nullptr;
    if (ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureCreate8", &entry) != ZEVO_OK || !entry)
        ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureCreate", &entry);
    mDirectSoundCaptureCreate = (DirectSoundCaptureCreateFunc)entry;
    entry = nullptr;
    ZEVO_OS_Library_GetProcAddress(mModule, "DirectSoundCaptureEnumerateW", &entry);
    mDirectSoundCaptureEnumerate = (DirectSoundEnumerateFunc)entry;
    mDLLRegistered = true;
    return ZEVO_OK;
}

void OutputDSound::freeNames(char16_t** names, int* count)
{
    for (int i = 0; i < kMaxDevices; i++) {
        if (names[i])
            mState.free(names[i], ZEVO_SRC, __LINE__);
        names[i] = nullptr;
    }
    *count = 0;
}

int OutputDSound::enumProc(const ZEVO_GUID* guid, const char16_t* description, const char16_t*, void* context)
{
    OutputDSound* o = (OutputDSound*)context;
    if (o->mNumDrivers >= kMaxDevices || !guid)
        return 1;
    o->mNames[o->mNumDrivers] = copyName(&o->mState, description);
    if (!o->mNames[o->mNumDrivers])
        o->mNameFailed = true;
    o->mGuids[o->mNumDrivers] = *guid;
    char name[256];
    utf8From(description, name, (int)sizeof(name));
    o->mState.log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "ZEVO_Output_DSound_EnumProc", "Enumerating \"%s\"\n", name);
    o->mNumDrivers++;
    return 1;
}

int OutputDSound::recordEnumProc(const ZEVO_GUID* guid, const char16_t* description, const char16_t*, void* context)
{
    OutputDSound* o = (OutputDSound*)context;
    if (o->mNumRecordDrivers >= kMaxDevices || !guid)
        return 1;
    o->mRecordNames[o->mNumRecordDrivers] = copyName(&o->mState, description);
    if (!o->mRecordNames[o->mNumRecordDrivers])
        o->mNameFailed = true;
    o->mRecordGuids[o->mNumRecordDrivers] = *guid;
    o->mNumRecordDrivers++;
    return 1;
}

ZEVO_RESULT OutputDSound::enumerate()
{
    if (mEnumerated)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(registerDLL());
    freeNames(mNames, &mNumDrivers);
    mNameFailed = false;
    if (mDirectSoundEnumerate)
        mDirectSoundEnumerate(enumProc, this);
    if (mNameFailed) {
        freeNames(mNames, &mNumDrivers);
        return ZEVO_ERR_MEMORY;
    }
    mEnumerated = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordEnumerate()
{
    if (mRecordListed)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(registerDLL());
    freeNames(mRecordNames, &mNumRecordDrivers);
    mNameFailed = false;
    if (mDirectSoundCaptureEnumerate)
        mDirectSoundCaptureEnumerate(recordEnumProc, this);
    if (mNameFailed) {
        freeNames(mRecordNames, &mNumRecordDrivers);
        return ZEVO_ERR_MEMORY;
    }
    mRecordListed = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    OutputDSound* o = of(state);
    // A library that cannot be bound offers no devices.
    *numdrivers = 0;
    if (o->registerDLL() != ZEVO_OK)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(o->enumerate());
    *numdrivers = o->mNumDrivers;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                        int*, ZEVO_SPEAKERMODE* mode, int*)
{
    OutputDSound* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (id < 0 || id >= o->mNumDrivers)
        return ZEVO_ERR_INVALID_PARAM;
    if (name && namelen > 0)
        utf8From(o->mNames[id], name, namelen);
    if (guid)
        *guid = o->mGuids[id];
    if (!mode)
        return ZEVO_OK;
    IDirectSound8* device = o->mDevice;
    bool temporary = false;
    if (!device) {
        state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::getDriverInfo", "DirectSoundCreate8 : id = %d\n",
                   id);
        if (!o->mDirectSoundCreate || o->mDirectSoundCreate(&o->mGuids[id], &device, nullptr) != DS_OK || !device)
            return ZEVO_OK;
        temporary = true;
    }
    uint32_t config = 0;
    device->GetSpeakerConfig(&config);
    *mode = modeOfConfig(config);
    if (temporary)
        device->Release();
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int, int* rate, ZEVO_SPEAKERMODE* mode,
                               int* channels, ZEVO_SOUND_FORMAT*, int blockLength, int numBlocks, void* extra)
{
    OutputDSound* o = of(state);
    o->mChannelOrder = 1;
    ZEVO_RESULT result = o->registerDLL();
    if (result == ZEVO_ERR_FILE_NOTFOUND || result == ZEVO_ERR_FILE_BAD) {
        // The library is not there: the designed answer of a machine without devices.
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::init", "No sound devices!\n");
        close(state);
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    }
    if (result == ZEVO_OK) {
        state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "Enumerate Drivers\n");
        result = o->enumerate();
    }
    if (result != ZEVO_OK) {
        close(state);
        return result;
    }
    if (o->mNumDrivers == 0) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::init", "No sound devices!\n");
        close(state);
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    }
    if (!o->mDirectSoundCreate) {
        close(state);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "DirectSoundCreate8 : mSelectedDriver = %d\n",
               driver);
    const ZEVO_GUID* guid = driver >= 0 && driver < o->mNumDrivers ? &o->mGuids[driver] : nullptr;
    if (o->mDirectSoundCreate(guid, &o->mDevice, nullptr) != DS_OK || !o->mDevice) {
        o->mDevice = nullptr;
        close(state);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    // There is no desktop window here: a null window stands for it.
    o->mDesktopWindow = extra == nullptr;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "SetCooperativeLevel\n");
    if (o->mDevice->SetCooperativeLevel(extra, DSSCL_PRIORITY) != DS_OK) {
        close(state);
        return ZEVO_ERR_OUTPUT_IN_USE;
    }
    uint32_t config = 0;
    o->mDevice->GetSpeakerConfig(&config);
    *mode = modeOfConfig(config);
    if ((config & 0xFFFF) == DSSPEAKER_5POINT1_BACK)
        o->mChannelMask = 0xCF;
    *channels = getChannelsFromSpeakerMode(*mode);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "GetCaps\n");
    uint8_t caps[96];
    memset(caps, 0, sizeof(caps));
    o->mDevice->GetCaps(caps);
    // The device buffer holds at least 500 ms.
    o->mBlockLength = blockLength;
    o->mNumBlocks = numBlocks;
    const uint32_t askedRate = rate && *rate > 0 ? (uint32_t)*rate : 48000u;
    while ((uint32_t)o->mNumBlocks * (uint32_t)blockLength * 1000u / askedRate < 500u)
        o->mNumBlocks++;
    o->mExtraBlocks = o->mNumBlocks - numBlocks;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "Create Primary Buffer\n");
    DSBufferDesc primaryDesc = {o->mDirectXLevel < 8 ? 24u : 40u, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    if (o->mDevice->CreateSoundBuffer(&primaryDesc, &primary, nullptr) != DS_OK || !primary) {
        close(state);
        return ZEVO_ERR_OUTPUT_BUFFER;
    }
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "Set Primary Buffer Format\n");
    DSWaveFormat primaryFormat = {1, 2, 44100, 176400, 4, 16, 0, 0, 0, false};
    if (primary->SetFormat(&primaryFormat) != DS_OK) {
        primary->Release();
        close(state);
        return ZEVO_ERR_OUTPUT_FORMAT;
    }
    primary->Release();
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::init", "Done\n");
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::start(ZEVO_OUTPUT_STATE* state)
{
    OutputDSound* o = of(state);
    if (!o->mDevice)
        return ZEVO_ERR_NOT_STARTED;
    o->mStreamRate = o->mRate > 0 ? o->mRate : o->mSystem->mSampleRate;
    o->mStreamChannels = o->mNumChannels;
    o->mStreamFormat = o->mFormat;
    o->mStreamLength = o->mNumBlocks * o->mBlockLength;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::start",
               "buffer created with length %d, channels %d, format %d\n", o->mStreamLength, o->mStreamChannels,
               (int)o->mStreamFormat);
    uint32_t config = 0;
    o->mDevice->GetSpeakerConfig(&config);
    DSWaveFormat format;
    ZEVO_CHECK_RESULT(dsoundBufferFormat(o->mDirectXLevel, o->mStreamFormat, o->mStreamChannels, o->mStreamRate,
                                         o->mSpeakerMode, config, &format));
    o->mBufferBytes = o->mStreamLength * format.bitsPerSample / 8 * o->mStreamChannels;
    DSBufferDesc desc = {40u, DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME | (o->mDesktopWindow ? DSBCAPS_GLOBALFOCUS : 0u),
                         (uint32_t)o->mBufferBytes, &format};
    if (o->mDevice->CreateSoundBuffer(&desc, &o->mBuffer, nullptr) != DS_OK || !o->mBuffer) {
        o->mBuffer = nullptr;
        return ZEVO_ERR_OUTPUT_BUFFER;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    if (o->mBuffer->Lock(0, (uint32_t)o->mBufferBytes, &p1, &l1, &p2, &l2, 0) == DSERR_BUFFERLOST) {
        o->mBuffer->Restore();
        o->mBuffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    if (p1)
        memset(p1, 0, l1);
    if (p2)
        memset(p2, 0, l2);
    if (unlock(state, p1, p2, l1, l2) != ZEVO_OK)
        return ZEVO_OK;
    o->mBuffer->SetCurrentPosition(0);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::start", "done creating Directsound buffer\n");
    DSRESULT r = o->mBuffer->SetVolume(0);
    if (r != DS_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::start",
                   "IDirectSoundBuffer::SetVolume(0) returned errcode %08X\n", (unsigned int)r);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    r = o->mBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (r != DS_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::start",
                   "IDirectSoundBuffer::Play returned errcode %08X\n", (unsigned int)r);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::stop(ZEVO_OUTPUT_STATE* state)
{
    OutputDSound* o = of(state);
    if (o->mBuffer) {
        o->mBuffer->Stop();
        o->mBuffer->Release();
        o->mBuffer = nullptr;
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::close(ZEVO_OUTPUT_STATE* state)
{
    OutputDSound* o = of(state);
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::close", "\n");
    if (o->mDevice) {
        o->mDevice->Release();
        o->mDevice = nullptr;
    }
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::close", "FreeLibrary on dsound.dll\n");
    if (o->mModule)
        ZEVO_OS_Library_Free(o->mModule);
    o->mModule = nullptr;
    o->mDLLRegistered = false;
    o->mDirectSoundCreate = nullptr;
    o->mDirectSoundEnumerate = o->mDirectSoundCaptureEnumerate = nullptr;
    o->mDirectSoundCaptureCreate = nullptr;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::close", "Free driver list\n");
    o->freeNames(o->mNames, &o->mNumDrivers);
    o->mEnumerated = false;
    o->freeNames(o->mRecordNames, &o->mNumRecordDrivers);
    o->mRecordListed = false;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputDSound::close", "done\n");
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getHandle(ZEVO_OUTPUT_STATE* state, void** handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = of(state)->mDevice;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::getPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm)
{
    if (!pcm)
        return ZEVO_ERR_INVALID_PARAM;
    OutputDSound* o = of(state);
    if (!o->mBuffer)
        return ZEVO_ERR_INVALID_PARAM;
    uint32_t play = 0, write = 0;
    DSRESULT r = o->mBuffer->GetCurrentPosition(&play, &write);
    if (r != DS_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputDSound::getPosition",
                   "IDirectSoundBuffer::GetCurrentPosition returned errcode %08X\n", (unsigned int)r);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    const uint32_t bytes = o->mExtraBlocks ? write : play;
    const int bits = bitsOf(o->mStreamFormat);
    if (!bits) {
        *pcm = bytes;
        return ZEVO_OK;
    }
    if (o->mStreamChannels == 0)
        return ZEVO_ERR_INVALID_PARAM;
    *pcm = bytes * 8u / (uint32_t)bits / (uint32_t)o->mStreamChannels;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                               void** ptr2, unsigned int* len1, unsigned int* len2)
{
    OutputDSound* o = of(state);
    if (!o->mBuffer)
        return ZEVO_ERR_INVALID_PARAM;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    DSRESULT r = o->mBuffer->Lock(offset, length, &p1, &l1, &p2, &l2, 0);
    if (r == DSERR_INVALIDPARAM)
        return ZEVO_ERR_INVALID_PARAM;
    if (r == DSERR_BUFFERLOST) {
        o->mBuffer->Restore();
        o->mBuffer->Play(0, 0, DSBPLAY_LOOPING);
        return ZEVO_OK;
    }
    if (r != DS_OK)
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    *ptr1 = p1;
    *ptr2 = p2;
    *len1 = l1;
    *len2 = l2;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::unlock(ZEVO_OUTPUT_STATE* state, void* ptr1, void* ptr2, unsigned int len1,
                                 unsigned int len2)
{
    OutputDSound* o = of(state);
    if (!o->mBuffer)
        return ZEVO_ERR_INVALID_PARAM;
    if (o->mStreamFormat == ZEVO_SOUND_FORMAT_PCM8) {
        // The engine's signed 8-bit samples become the device's unsigned ones.
        for (unsigned int i = 0; ptr1 && i < len1; i++)
            ((uint8_t*)ptr1)[i] ^= 0x80;
        for (unsigned int i = 0; ptr2 && i < len2; i++)
            ((uint8_t*)ptr2)[i] ^= 0x80;
    }
    return o->mBuffer->Unlock(ptr1, len1, ptr2, len2) == DS_OK ? ZEVO_OK : ZEVO_ERR_OUTPUT_DRIVER_CALL;
}

ZEVO_RESULT OutputDSound::recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed)
{
    if (!numdrivers || !changed) {
        ZEVO_ASSERT_FAILED(!numdrivers ? "numDrivers" : "enumerationChanged");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputDSound* o = of(state);
    ZEVO_CHECK_RESULT(o->recordEnumerate());
    *changed = 0;
    *numdrivers = o->mNumRecordDrivers;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen,
                                              ZEVO_GUID* guid, int*, ZEVO_SPEAKERMODE*, int*)
{
    if (!name || namelen <= 0 || !guid) {
        ZEVO_ASSERT_FAILED(!guid ? "guid" : "name && nameLen > 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputDSound* o = of(state);
    ZEVO_CHECK_RESULT(o->recordEnumerate());
    if (id < 0 || id >= o->mNumRecordDrivers)
        return ZEVO_ERR_INVALID_PARAM;
    utf8From(o->mRecordNames[id], name, namelen);
    *guid = o->mRecordGuids[id];
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    OutputDSound* o = of(state);
    if (!o->mDirectSoundCaptureCreate)
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    DSoundRecordState* rs = (DSoundRecordState*)state->alloc(sizeof(DSoundRecordState), 16, ZEVO_SRC, __LINE__);
    if (!rs)
        return ZEVO_ERR_MEMORY;
    memset(rs, 0, sizeof(*rs));
    record->mRecordPlatformSpecific = rs;
    const ZEVO_GUID* guid = record->mRecordId >= 0 && record->mRecordId < o->mNumRecordDrivers
                                ? &o->mRecordGuids[record->mRecordId]
                                : nullptr;
    if (o->mDirectSoundCaptureCreate(guid, &rs->mDevice, nullptr) != DS_OK || !rs->mDevice) {
        rs->mDevice = nullptr;
        recordStop(state, record);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    const int bits = bitsOf(record->mRecordFormat);
    DSWaveFormat format;
    memset(&format, 0, sizeof(format));
    format.formatTag = 0xFFFE;
    format.channels = (uint16_t)record->mRecordChannels;
    format.samplesPerSec = (uint32_t)record->mRecordRate;
    format.bitsPerSample = (uint16_t)bits;
    format.validBitsPerSample = (uint16_t)bits;
    format.blockAlign = (uint16_t)(bits * record->mRecordChannels / 8);
    format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
    format.cbSize = 22;
    format.subFormatFloat = record->mRecordFormat == ZEVO_SOUND_FORMAT_PCMFLOAT;
    // The ring the engine asked for; a recording without one gets a second of frames.
    if (record->mRecordBufferLength <= 0)
        record->mRecordBufferLength = record->mRecordRate;
    DSBufferDesc desc = {40u, 0u, (uint32_t)format.blockAlign * (uint32_t)record->mRecordBufferLength, &format};
    if (rs->mDevice->CreateCaptureBuffer(&desc, &rs->mBuffer, nullptr) != DS_OK || !rs->mBuffer) {
        rs->mBuffer = nullptr;
        recordStop(state, record);
        return ZEVO_ERR_FORMAT;
    }
    if (rs->mBuffer->Start(DSCBSTART_LOOPING) != DS_OK) {
        recordStop(state, record);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    DSoundRecordState* rs = (DSoundRecordState*)record->mRecordPlatformSpecific;
    if (!rs)
        return ZEVO_OK;
    if (rs->mBuffer) {
        rs->mBuffer->Stop();
        rs->mBuffer->Release();
    }
    if (rs->mDevice)
        rs->mDevice->Release();
    state->free(rs, ZEVO_SRC, __LINE__);
    record->mRecordPlatformSpecific = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordGetPosition(ZEVO_OUTPUT_STATE*, RecordInfo* record, unsigned int* pcm)
{
    DSoundRecordState* rs = (DSoundRecordState*)record->mRecordPlatformSpecific;
    if (!rs || !rs->mBuffer || !pcm)
        return ZEVO_ERR_INVALID_PARAM;
    uint32_t capture = 0, read = 0;
    if (rs->mBuffer->GetCurrentPosition(&capture, &read) != DS_OK)
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    const int bits = bitsOf(record->mRecordFormat);
    if (!bits) {
        *pcm = read;
        return ZEVO_OK;
    }
    if (record->mRecordChannels == 0)
        return ZEVO_OK;
    *pcm = read * 8u / (uint32_t)bits / (uint32_t)record->mRecordChannels;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordLock(ZEVO_OUTPUT_STATE*, RecordInfo* record, unsigned int offset,
                                     unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                     unsigned int* len2)
{
    DSoundRecordState* rs = (DSoundRecordState*)record->mRecordPlatformSpecific;
    if (!rs || !rs->mBuffer)
        return ZEVO_OK;
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    rs->mBuffer->Lock(offset, length, &p1, &l1, &p2, &l2, 0);
    *ptr1 = p1;
    *ptr2 = p2;
    *len1 = l1;
    *len2 = l2;
    return ZEVO_OK;
}

ZEVO_RESULT OutputDSound::recordUnlock(ZEVO_OUTPUT_STATE*, RecordInfo* record, void* ptr1, void* ptr2,
                                       unsigned int len1, unsigned int len2)
{
    DSoundRecordState* rs = (DSoundRecordState*)record->mRecordPlatformSpecific;
    if (rs && rs->mBuffer)
        rs->mBuffer->Unlock(ptr1, len1, ptr2, len2);
    return ZEVO_OK;
}

ZEVO_OUTPUT_DESCRIPTION* getDSoundOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo DirectSound Output";
    description.version = 0x00010100;
    description.polling = 1;
    description.getnumdrivers = OutputDSound::getNumDrivers;
    description.getdriverinfo = OutputDSound::getDriverInfo;
    description.init = OutputDSound::init;
    description.start = OutputDSound::start;
    description.stop = OutputDSound::stop;
    description.close = OutputDSound::close;
    description.gethandle = OutputDSound::getHandle;
    description.getposition = OutputDSound::getPosition;
    description.lock = OutputDSound::lock;
    description.unlock = OutputDSound::unlock;
    description.record_getnumdrivers = OutputDSound::recordGetNumDrivers;
    description.record_getdriverinfo = OutputDSound::recordGetDriverInfo;
    description.record_start = OutputDSound::recordStart;
    description.record_stop = OutputDSound::recordStop;
    description.record_getposition = OutputDSound::recordGetPosition;
    description.record_lock = OutputDSound::recordLock;
    description.record_unlock = OutputDSound::recordUnlock;
    description.outputtype = ZEVO_OUTPUTTYPE_DSOUND;
    description.objectsize = (int)sizeof(OutputDSound);
    return &description;
}

} // namespace Zevo
