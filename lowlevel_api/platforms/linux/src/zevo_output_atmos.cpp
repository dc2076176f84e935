// The Atmos output: the 7.1 bed and up to 120 objects go to the encoder library, whose MAT stream is wrapped in
// IEC 61937 bursts and played bit-exact on an endpoint opened exclusively. Its mixer thread mixes, encodes and
// writes bursts into a byte ring; its feeder thread hands the device one buffer at a time from the ring. The
// devices of this platform play PCM only: none is listed, init reports no drivers and the engine runs on the
// no-sound output, where 3D objects keep mixing into the speakers.
#include "zevo_atmos_state.h"
#include "zevo_debug.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_os_output.h"
#include "zevo_output.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Capacity of mIds. enumerate stops storing ids once this many endpoints are listed and goes on
// without an error, so driver numbers run from 0 to 31 at most.
const int kMaxEndpoints = 32;

/// The IEC 61937 stream of Dolby MAT: 8 channels of 16 bits at 192 kHz.
const AudioEndpointBitstreamFormat kStreamFormat = {
    8, 192000, {0x0000000C, 0x0CEA, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}}};

} // namespace

// Callbacks are static and find their object through of(). getNumDrivers and getDriverInfo can run
// before init, and enumerate then reads mEnumerated and mEnumerator, so both must already be zero
// in the memory the object is made in.
class OutputAtmos : public Output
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
    static ZEVO_RESULT object3DGetInfo(ZEVO_OUTPUT_STATE* state, int* maxhardwareobjects);
    static ZEVO_RESULT object3DAlloc(ZEVO_OUTPUT_STATE* state, void** object3d);
    static ZEVO_RESULT object3DFree(ZEVO_OUTPUT_STATE* state, void* object3d);
    static ZEVO_RESULT object3DUpdate(ZEVO_OUTPUT_STATE* state, void* object3d, const ZEVO_OUTPUT_OBJECT3DINFO* info);

    // The cast is unchecked: it holds only for a state whose object was allocated with the
    // objectsize given in getAtmosOutputDescription.
    static OutputAtmos* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputAtmos*>(Output::fromState(state)); }

    ZEVO_RESULT enumerate();
    static void feederUpdate(void* userData);
    static void mixerUpdate(void* userData);
    ZEVO_RESULT feed();
    ZEVO_RESULT mixAndEncode();
    bool ringHasRoom() const;

    int mNumDrivers;
    // Indexed by driver number, with room for the terminator. init and getDriverInfo address an
    // endpoint by this id, so an index means the same device until close drops the list.
    char mIds[kMaxEndpoints][ZEVO_ENDPOINT_ID_LENGTH + 1];
    AudioEndpointEnumerator* mEnumerator;
    AudioEndpointBitstreamStream* mStream;
    // Length of one device buffer in frames of 16 bytes: 8 channels of 2 bytes.
    unsigned int mBufferFrames;
    // One mixer block of mBlockLength frames with 8 interleaved floats each, touched only by the
    // mixer thread once init has made it.
    float* mMixBuffer;
    int mBlockLength;
    Thread mFeederThread;
    Thread mAtmosMixerThread;
    // Shared by the two threads: mixAndEncode fills it and feed drains it. Its running byte totals
    // are how each side learns of the other's progress.
    RingBuffer mRing;
    AtmosState mAtmos;
    /// The factory builds only the base: the members with constructors are made by the first init.
    bool mMembersMade;
    char* mDeviceBuffer;
};

// Builds the list once and keeps it until close, even when it is empty. A failure part way leaves
// mEnumerated unset, so the next call starts over, and resetting the count first keeps ids from
// the failed pass out of the new list.
ZEVO_RESULT OutputAtmos::enumerate()
{
    if (mEnumerated)
        return ZEVO_OK;
    mNumDrivers = 0;
    if (!mEnumerator) {
        void* memory = mState.alloc((unsigned int)sizeof(AudioEndpointEnumerator), 16, ZEVO_SRC, __LINE__);
        if (!memory)
            return ZEVO_ERR_MEMORY;
        // Built in memory from the state's allocator, so close has to run the destructor by hand
        // and return the memory to the same allocator. After a failed pass the enumerator is kept
        // and used again.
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
    if (!numdrivers) {
        ZEVO_ASSERT_FAILED("numDrivers");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputAtmos* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    *numdrivers = o->mNumDrivers;
    return ZEVO_OK;
}

// Name and guid are optional, rate and channels are required. The reported 48000 is the rate on
// the PCM side, while the 192 kHz of kStreamFormat belongs to the carrier of the encoded bursts.
ZEVO_RESULT OutputAtmos::getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                       int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    if (!rate || !channels) {
        ZEVO_ASSERT_FAILED(!rate ? "systemRate" : "speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputAtmos* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (id < 0 || id >= o->mNumDrivers) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::getDriverInfo",
                   "IMMDeviceEnumerator::GetDevice returned %X.\n", ZEVO_ENDPOINT_E_NOTFOUND);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    if (name && namelen > 0
        && ZEVO_OS_AudioEndpoint_GetFriendlyName(o->mEnumerator, o->mIds[id], name, namelen) != ZEVO_ENDPOINT_OK)
        return ZEVO_ERR_INTERNAL;
    if (guid) {
        // The endpoint id's second brace group, read from its fixed character positions.
        const char* text = o->mIds[id];
        // Tests lower case first because in ASCII 'a' lies above 'A' and 'A' above '0'. The digits
        // "3f" give 3 * 16 + 15 = 63.
        auto hex = [text](int at, int digits) {
            unsigned int v = 0;
            for (int i = 0; i < digits; i++) {
                const char c = text[at + i];
                v = v * 16 + (unsigned int)(c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0');
            }
            return v;
        };
        memset(guid, 0, sizeof(*guid));
        // The second group opens at character 17 and closes at 54, so 55 characters is the least
        // that holds all of it. A shorter id leaves the guid all zero and nothing is read past its
        // end.
        if (strlen(text) >= 55) {
            guid->Data1 = hex(18, 8);
            guid->Data2 = (uint16_t)hex(27, 4);
            guid->Data3 = (uint16_t)hex(32, 4);
            // Two characters per byte. The step from 39 to 42 skips the dash at 41.
            const int at[8] = {37, 39, 42, 44, 46, 48, 50, 52};
            for (int i = 0; i < 8; i++)
                guid->Data4[i] = (uint8_t)hex(at[i], 2);
        }
    }
    *rate = 48000;
    *channels = 8;
    return ZEVO_OK;
}

// An early return leaves whatever was already opened or allocated in the members, where close
// finds and releases it.
ZEVO_RESULT OutputAtmos::init(ZEVO_OUTPUT_STATE* state, int driver, unsigned int, int* rate, ZEVO_SPEAKERMODE* mode,
                              int* channels, ZEVO_SOUND_FORMAT* format, int blockLength, int numBlocks, void*)
{
    if (!rate || !mode || !channels || !format) {
        ZEVO_ASSERT_FAILED(!rate ? "outputRate" : !mode ? "speakerMode" : !channels ? "speakerModeChannels"
                                                                                    : "outputFormat");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputAtmos* o = of(state);
    // Comes before the checks that can fail, so that a close after a failed init has real objects
    // to release. Later inits skip it, since constructing over live objects would lose what they
    // hold.
    if (!o->mMembersMade) {
        new (&o->mFeederThread) Thread();
        new (&o->mAtmosMixerThread) Thread();
        new (&o->mRing) RingBuffer();
        new (&o->mAtmos) AtmosState();
        o->mMembersMade = true;
    }
    // With the range test below, this admits 128, 256 and so on up to 1024. A length of 480 is
    // refused here; 0 passes here, as its remainder is 0, and is refused below.
    if (blockLength % 128 != 0) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init", "DSP block size must be a multiple of %d.\n",
                   128);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    if (blockLength < 128 || blockLength > 1024) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init",
                   "DSP block size must be between %d and %d inclusive.\n", 128, 1024);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
    *mode = ZEVO_SPEAKERMODE_7POINT1;
    *channels = 8;
    // The caller's format, mode and channel count have been overwritten by now, whatever was asked
    // for, and stay so even if a later step fails.
    ZEVO_CHECK_RESULT(o->enumerate());
    // Tested ahead of the index, or driver 0 on a machine with no fitting endpoint would be
    // reported as a failed init instead of as no drivers.
    if (o->mNumDrivers == 0)
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    if (driver < 0 || driver >= o->mNumDrivers) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init",
                   "IMMDeviceEnumerator::GetDevice returned 0x%X.\n", ZEVO_ENDPOINT_E_NOTFOUND);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    ZEVO_ENDPOINT_STATUS status = ZEVO_OS_AudioEndpoint_OpenBitstream(o->mEnumerator, o->mIds[driver], &kStreamFormat,
                                                                     &o->mStream);
    if (status == ZEVO_ENDPOINT_E_DEVICE_IN_USE) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init",
                   "IAudioClient::Initialize returned AUDCLNT_E_DEVICE_IN_USE.\n");
        return ZEVO_ERR_OUTPUT_IN_USE;
    }
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init", "IAudioClient::Initialize returned 0x%X.\n",
                   status);
        // start, stop and close take a non-null mStream for an open one, and close deletes it, so
        // no leftover value may remain after a failed open.
        o->mStream = nullptr;
        return ZEVO_ERR_OUTPUT_INIT;
    }
    o->mBufferFrames = o->mStream->bufferFrames();
    o->mDeviceBuffer = (char*)state->alloc(o->mBufferFrames * 16u, 16, ZEVO_SRC, __LINE__);
    if (!o->mDeviceBuffer)
        return ZEVO_ERR_MEMORY;
    // The device starts on a buffer of silence.
    status = o->mStream->write(nullptr);
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::init",
                   "IAudioRenderClient::ReleaseBuffer returned 0x%X.\n", status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    // The 1920 has to match the size mixAndEncode passes to fill_block, which writes straight into
    // one block of this ring.
    ZEVO_CHECK_RESULT(o->mRing.init(1920, numBlocks, 16));
    o->mBlockLength = blockLength;
    // A block length of 512 takes 4 * 8 * 512 = 16384 bytes.
    o->mMixBuffer = (float*)state->alloc((unsigned int)(sizeof(float) * 8 * (size_t)blockLength), 16, ZEVO_SRC,
                                         __LINE__);
    if (!o->mMixBuffer)
        return ZEVO_ERR_MEMORY;
    ZEVO_CHECK_RESULT(o->mAtmos.init(blockLength, o->mSystem->mSampleRate));
    return ZEVO_OK;
}

// True when at least one whole block is free. In a ring of four blocks, three waiting blocks still
// give true and four give false. The unsigned difference stays right when the written total has
// wrapped and the read total has not: 16 - 0xFFFFFFF0 is 32.
bool OutputAtmos::ringHasRoom() const
{
    // The two threads advance these totals while the other one looks at them, hence the atomic
    // loads.
    const unsigned int written = __atomic_load_n(&mRing.mTotalBytesWritten, __ATOMIC_ACQUIRE);
    const unsigned int read = __atomic_load_n(&mRing.mTotalBytesRead, __ATOMIC_ACQUIRE);
    return (unsigned int)(mRing.mSizeBytes - mRing.mBlockSizeBytes) >= written - read;
}

// One pass of the feeder thread: wait for the device, move exactly one device buffer from the ring
// to it, then wake the mixer thread if that made room.
ZEVO_RESULT OutputAtmos::feed()
{
    bool signalled = false;
    ZEVO_ENDPOINT_STATUS status = mStream->wait(200, &signalled);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::feederUpdate",
                   "WaitForSingleObject returned %X.\n", status);
        return ZEVO_ERR_INTERNAL;
    }
    const unsigned int bytes = mBufferFrames * 16u;
    const unsigned int written = __atomic_load_n(&mRing.mTotalBytesWritten, __ATOMIC_ACQUIRE);
    const unsigned int read = __atomic_load_n(&mRing.mTotalBytesRead, __ATOMIC_ACQUIRE);
    // A whole buffer or nothing: with 480 frames, 7680 bytes must be waiting. Anything less stays
    // in the ring in order for a later pass, so the burst stream is never cut short in the middle
    // of a buffer. Running dry counts as a warning, not an error.
    if (written - read < bytes) {
        mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputAtmos::feederUpdate",
                   "Starvation detected in WASAPI output buffer!\n");
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(mRing.read(mDeviceBuffer, (int)bytes));
    status = mStream->write(mDeviceBuffer);
    if (status != ZEVO_ENDPOINT_OK) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::feederUpdate", "ReleaseBuffer returned %X.\n",
                   status);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    // Waking the mixer thread with less than a block free would be wasted, since the loop in
    // mixAndEncode would end at once.
    if (ringHasRoom())
        mAtmosMixerThread.wake();
    return ZEVO_OK;
}

void OutputAtmos::feederUpdate(void* userData) { ZEVO_TRACE(((OutputAtmos*)userData)->feed()); }

// Works backwards from what the ring needs. A block is requested first; if none is ready, a MAT
// frame is encoded; if the encoder lacks input, one block is mixed and handed to it. The loop then
// asks for the ring block again, so several mixes may go into one block, or one frame may serve
// several.
ZEVO_RESULT OutputAtmos::mixAndEncode()
{
    while (ringHasRoom()) {
        // Filled in place at the write position. Until getWriteBlock is called the position stands
        // still, so a fill that was not ready is retried on the same block.
        void* block = mRing.mBuffer + mRing.mWritePosBytes;
        ZEVO_RESULT result = mAtmos.fill_block(1920, block);
        if (result == ZEVO_OK) {
            // Called for its effect, not its result: it moves the write position on and makes the
            // finished block count as written. It must follow the fill, or the feeder could read a
            // block that is not complete.
            mRing.getWriteBlock();
            continue;
        }
        // Not ready is the normal request for more data; any other failure ends the pass with the
        // block uncommitted.
        if (result != ZEVO_ERR_NOT_READY)
            return ZEVO_TRACE(result);
        result = mAtmos.encode_mat_frame();
        if (result == ZEVO_ERR_NOT_READY) {
            ZEVO_CHECK_RESULT(mState.readfrommixer(&mState, mMixBuffer, (unsigned int)mBlockLength));
            ZEVO_CHECK_RESULT(mAtmos.consume_pcm(mMixBuffer));
        }
    }
    return ZEVO_OK;
}

void OutputAtmos::mixerUpdate(void* userData) { ZEVO_TRACE(((OutputAtmos*)userData)->mixAndEncode()); }

ZEVO_RESULT OutputAtmos::start(ZEVO_OUTPUT_STATE* state)
{
    OutputAtmos* o = of(state);
    // Null unless init has opened an endpoint, so start cannot run ahead of a successful open.
    if (!o->mStream)
        return ZEVO_ERR_NOT_STARTED;
    ZEVO_CHECK_RESULT(o->mFeederThread.initThread("Zevo (WASAPI) feeder thread", feederUpdate, o, 0, 3, 16384, false,
                                                  0, o->mSystem, true));
    ZEVO_CHECK_RESULT(o->mAtmosMixerThread.initThread("Zevo mixer thread", mixerUpdate, o, 1, 2,
                                                      o->mSystem->mAdvancedSettings.mixerThreadStackSize, true, 0,
                                                      o->mSystem, true));
    // Started last, so that both threads exist to supply data by the time the silent buffer queued
    // in init has played.
    ZEVO_ENDPOINT_STATUS status = o->mStream->start();
    if (status != ZEVO_ENDPOINT_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::start", "IAudioClient::Start returned 0x%X.\n",
                   status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    return ZEVO_OK;
}

// The threads are closed before the stream is stopped, because feed waits on the stream and writes
// to it.
ZEVO_RESULT OutputAtmos::stop(ZEVO_OUTPUT_STATE* state)
{
    OutputAtmos* o = of(state);
    // Before the first init the thread members are not constructed, and closing them would work on
    // raw memory.
    if (!o->mMembersMade)
        return ZEVO_OK;
    // The feeder goes first because it wakes the mixer thread; in the other order it could call
    // wake on a thread already closed.
    ZEVO_CHECK_RESULT(o->mFeederThread.closeThread());
    ZEVO_CHECK_RESULT(o->mAtmosMixerThread.closeThread());
    if (o->mStream) {
        ZEVO_ENDPOINT_STATUS status = o->mStream->stop();
        if (status != ZEVO_ENDPOINT_OK) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputAtmos::stop", "IAudioClient::Stop returned 0x%X.\n",
                       status);
            return ZEVO_ERR_OUTPUT_INIT;
        }
    }
    return ZEVO_OK;
}

// Copes with an init that failed at any step, and with a second close, by testing or clearing each
// pointer. It does not end the threads, which use the ring, the buffers and the stream, so stop
// has to come first. mMembersMade stays set: the objects are released, not destroyed, and the next
// init uses them again.
ZEVO_RESULT OutputAtmos::close(ZEVO_OUTPUT_STATE* state)
{
    OutputAtmos* o = of(state);
    if (o->mMembersMade) {
        o->mAtmos.release();
        o->mRing.release();
    }
    if (o->mMixBuffer)
        state->free(o->mMixBuffer, ZEVO_SRC, __LINE__);
    o->mMixBuffer = nullptr;
    if (o->mDeviceBuffer)
        state->free(o->mDeviceBuffer, ZEVO_SRC, __LINE__);
    o->mDeviceBuffer = nullptr;
    // Deleting null does nothing, so a stream that was never opened needs no test.
    delete o->mStream;
    o->mStream = nullptr;
    if (o->mEnumerator) {
        o->mEnumerator->~AudioEndpointEnumerator();
        state->free(o->mEnumerator, ZEVO_SRC, __LINE__);
    }
    o->mEnumerator = nullptr;
    o->mNumDrivers = 0;
    // Makes the next enumerate look at the devices afresh instead of returning the dropped list.
    o->mEnumerated = false;
    return ZEVO_OK;
}

ZEVO_RESULT OutputAtmos::object3DGetInfo(ZEVO_OUTPUT_STATE*, int* maxhardwareobjects)
{
    if (!maxhardwareobjects) {
        ZEVO_ASSERT_FAILED("maxHardwareObjects");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *maxhardwareobjects = ZEVO_ATMOS_MAX_OBJECTS;
    return ZEVO_OK;
}

ZEVO_RESULT OutputAtmos::object3DAlloc(ZEVO_OUTPUT_STATE* state, void** object3d)
{
    if (!object3d) {
        ZEVO_ASSERT_FAILED("object");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Starts as null, so if the allocation fails without setting it, the caller receives null
    // along with the error.
    AtmosObject* object = nullptr;
    ZEVO_RESULT result = of(state)->mAtmos.allocObject(&object);
    *object3d = object;
    return result;
}

// The pointer must be one that object3DAlloc returned: the cast to AtmosObject is unchecked.
ZEVO_RESULT OutputAtmos::object3DFree(ZEVO_OUTPUT_STATE* state, void* object3d)
{
    if (!object3d) {
        ZEVO_ASSERT_FAILED("object");
        return ZEVO_ERR_INVALID_PARAM;
    }
    return of(state)->mAtmos.freeObject((AtmosObject*)object3d);
}

// Keeps only the direction of the position: (3, 0, 4) has length 5 and is set as (0.6, -0.8, 0),
// with z negated and height as the third value. Height is clamped after the division and the
// result is not scaled again, so (3, -4, 0) becomes (0.6, 0, 0), nearer the centre.
ZEVO_RESULT OutputAtmos::object3DUpdate(ZEVO_OUTPUT_STATE*, void* object3d, const ZEVO_OUTPUT_OBJECT3DINFO* info)
{
    if (!object3d || !info) {
        ZEVO_ASSERT_FAILED(!object3d ? "object" : "info");
        return ZEVO_ERR_INVALID_PARAM;
    }
    AtmosObject* object = (AtmosObject*)object3d;
    float x = info->position.x, y = info->position.y, z = info->position.z;
    const float length = sqrtf(x * x + y * y + z * z);
    // A source exactly at the listener has no direction; it stays at the origin instead of being
    // divided by zero.
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    // Objects below the listener are raised to its height.
    object->setPosition(x, -z, y > 0.0f ? y : 0.0f);
    object->setGain(info->gain);
    // The factor is 1/360, turning a spread in degrees into a fraction of the full circle: 90
    // gives 0.25 and 360 gives 1.
    object->setSize(info->spread * 0.0027777778f);
    object->setSamples(info->buffer);
    return ZEVO_OK;
}

// Every call refills the same static structure with the same values and returns its address, so
// the caller must not free it. Entries not set here stay zero from the memset.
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
    description.start = OutputAtmos::start;
    description.stop = OutputAtmos::stop;
    description.close = OutputAtmos::close;
    description.object3dgetinfo = OutputAtmos::object3DGetInfo;
    description.object3dalloc = OutputAtmos::object3DAlloc;
    description.object3dfree = OutputAtmos::object3DFree;
    description.object3dupdate = OutputAtmos::object3DUpdate;
    description.outputtype = ZEVO_OUTPUTTYPE_ATMOS;
    // Has to be the size of the derived class: the callbacks cast the state's object to
    // OutputAtmos and use the members beyond the base.
    description.objectsize = (int)sizeof(OutputAtmos);
    return &description;
}

} // namespace Zevo
