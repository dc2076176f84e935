// The ASIO output: the driver owns the clock and calls back from its own thread whenever one half of its double
// buffer must be refilled; every block of the mix is pulled there. The callbacks carry no user pointer, so one
// process-wide pointer names the instance that has a driver open, and only one can at a time.
#include "zevo_debug.h"
#include "zevo_dsp_convert.h"
#include "zevo_os_asio.h"
#include "zevo_os_output.h"
#include "zevo_output.h"
#include "zevo_output_backend.h"
#include "zevo_string.h"
#include "zevo_systemi.h"

#include <string.h>

namespace Zevo {

namespace {

// One installed driver as `enumerate` found it. An entry starts with its registry key name and
// class id; a probe that succeeds replaces the name with the driver's own and fills in channel
// counts and rate. When the probe fails, counts and rate stay 0 from the memset, so the entry
// still holds its index in the list.
struct ASIODriverEntry
{
    char mName[32];
    int mInputs;
    int mOutputs;
    int mRate;
    // Passed to `createDriver` both for the probe and for the real open, and handed out as the
    // driver's guid by `getDriverInfo`.
    ZEVO_GUID mClassId;
};

// Maps a driver's sample type to the engine's format, or to 0 when there is no match.
// `processBuffer` reads 0 as "skip this channel", so a driver with an unlisted type still runs but
// that channel is neither recorded nor written.
int formatOfType(long type)
{
    switch (type) {
    case ASIO_SAMPLE_INT16LSB:
        return ZEVO_SOUND_FORMAT_PCM16;
    case ASIO_SAMPLE_INT24LSB:
        return ZEVO_SOUND_FORMAT_PCM24;
    case ASIO_SAMPLE_INT32LSB:
        return ZEVO_SOUND_FORMAT_PCM32;
    case ASIO_SAMPLE_FLOAT32LSB:
        return ZEVO_SOUND_FORMAT_PCMFLOAT;
    default:
        return 0;
    }
}

// A power of two has a single bit set, so clearing the lowest bit leaves 0: 256 & 255 is 0, while
// 384 & 383 is 256. The `v > 0` test is needed because 0 would pass the mask test too.
bool isPowerOfTwo(long v) { return v > 0 && (v & (v - 1)) == 0; }

} // namespace

// The static methods are the entry points put into the plugin description; they find the object
// through `of`. `enumerate` builds the driver list, `init` opens one entry and creates its
// buffers, and `start` lets the driver call `bufferSwitch`, which leads to `processBuffer`.
// Recording adds no stream of its own: it copies the inputs of the same driver callback into a
// ring, so it needs an opened driver.
class OutputASIO : public Output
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
    static ZEVO_RESULT recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed);
    static ZEVO_RESULT recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                           int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int* pcm);
    static ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int offset,
                                  unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                  unsigned int* len2);

    // The four functions below are called by the driver through `mCallbacks`. They are static
    // because the driver's interface takes plain function pointers.
    static void bufferSwitch(long index, ASIOBool processNow);
    static ASIOTime* bufferSwitchTimeInfo(ASIOTime* time, long index, ASIOBool processNow);
    static void sampleRateDidChange(double rate);
    static long asioMessage(long selector, long value, void* message, double* option);

    // The cast holds only for a state whose object was created from this file's description, whose
    // `objectsize` is that of `OutputASIO`.
    static OutputASIO* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputASIO*>(Output::fromState(state)); }

    ZEVO_RESULT enumerate();
    ZEVO_RESULT createDriver(const ZEVO_GUID* classId, IASIO** driver, bool probing, int index);
    ZEVO_RESULT processBuffer(long index);

    // Kept in the object, not on the stack of `init`, because the driver gets its address in
    // `createBuffers` and calls through it later.
    ASIOCallbacks mCallbacks;
    // Allocated by `enumerate` with one slot per registry subkey and freed by `close`; null when
    // no subkey was found.
    ASIODriverEntry* mDrivers;
    // Inputs first, then outputs, so output `i` is at `mNumInputs + i`. `mChannelInfos` has the
    // same order, and `processBuffer` relies on both.
    ASIOBufferInfo* mBufferInfos;
    // The channel names published in the system's advanced settings point into this array, so it
    // must live as long as they are in use.
    ASIOChannelInfo* mChannelInfos;
    IASIO* mDriver;
    // One engine block of interleaved float samples, filled by the mixer and then spread over the
    // driver's separate channel buffers.
    float* mMixBuffer;
    // Whether the driver accepted a trial `outputReady` call in `init`; decides if `processBuffer`
    // signals it after filling a half.
    bool mOutputReady;
    int mNumInputs;
    int mNumDrivers;
    // Frames in one half of the driver's double buffer. It equals the engine's block length or is
    // a multiple of it, see `init`.
    int mASIOBufferLength;
    // Guards the ring and the record pointer between the driver's thread and
    // `recordStart`/`recordStop`.
    ZEVO_OS_CRITICALSECTION* mRecordCrit;
    RecordInfo* mRecordInfo;
    // Interleaved float ring, owned here from `recordStart` until `recordStop` frees it.
    float* mRecordRing;
    // Next frame to be written in the ring, counted in frames and not bytes, from 0 to the ring
    // length less one.
    int mRecordWritePos;
    int mNumOutputs;
};

namespace {

/// The instance whose driver is open; the driver's callbacks reach it only through this.
OutputASIO* sActive = nullptr;

// The acquire load pairs with the release stores in `init` and `close`: a driver thread that sees
// the instance also sees the buffers allocated before it was published.
OutputASIO* active() { return __atomic_load_n(&sActive, __ATOMIC_ACQUIRE); }

} // namespace

// Creates the driver object for a class id; `*driver` is null on failure, and on success the
// caller has to release it. `probing` only picks the log: a warning with the index while the list
// is built, since other drivers may still work, or an error when the chosen driver can't be
// opened.
ZEVO_RESULT OutputASIO::createDriver(const ZEVO_GUID* classId, IASIO** driver, bool probing, int index)
{
    *driver = nullptr;
    void* object = nullptr;
    const uint32_t status = ZEVO_OS_CreateInstance(classId, &object);
    if (status != ZEVO_COM_OK) {
        if (probing)
            mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                       "CoCreateInstance returned 0x%X for driver %d.\n", status, index);
        else
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init", "CoCreateInstance returned 0x%X.\n",
                       status);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    *driver = (IASIO*)object;
    return ZEVO_OK;
}

// Reads the driver list from the registry, then loads the drivers one after another to ask for
// name, channels and rate. Registry errors after the key is opened end the call, while a driver
// that fails its probe just keeps its blank entry. `mEnumerated` is set at the very end, so a call
// that failed earlier is repeated from scratch next time.
ZEVO_RESULT OutputASIO::enumerate()
{
    // Tested before the check for an open driver, so an instance that already has its list can
    // still answer while a driver is running.
    if (mEnumerated)
        return ZEVO_OK;
    // The probe below loads and initialises drivers, which must not happen while one is open in
    // this process.
    if (active()) {
        mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                   "You can only have a single instance of ASIO active at a time.\n");
        return ZEVO_ERR_OUTPUT_IN_USE;
    }
    // A list can be left over from an earlier call that failed half way; it is dropped before the
    // new one is built.
    if (mDrivers)
        mState.free(mDrivers, ZEVO_SRC, __LINE__);
    mDrivers = nullptr;
    mNumDrivers = 0;
    ZEVO_HKEY key = nullptr;
    long status = ZEVO_OS_RegOpenKey(nullptr, "software\\asio", &key);
    // A key that can't be opened is no failure: the list stays empty, the call succeeds, and
    // `init` then reports that there are no drivers.
    if (status != ZEVO_REG_SUCCESS) {
        mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::enumerate", "RegOpenKeyEx returned %d.\n",
                   (int)status);
        key = nullptr;
    }
    if (key) {
        uint32_t subKeys = 0, longest = 0;
        status = ZEVO_OS_RegQueryInfoKey(key, &subKeys, &longest);
        if (status != ZEVO_REG_SUCCESS) {
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::enumerate", "RegQueryInfoKey returned %d.\n",
                       (int)status);
            ZEVO_OS_RegCloseKey(key);
            return ZEVO_ERR_OUTPUT_DRIVER_CALL;
        }
        if (subKeys > 0) {
            mDrivers = (ASIODriverEntry*)mState.alloc((unsigned int)(sizeof(ASIODriverEntry) * subKeys), 16, ZEVO_SRC,
                                                      __LINE__);
            if (!mDrivers) {
                ZEVO_OS_RegCloseKey(key);
                return ZEVO_ERR_MEMORY;
            }
            // The zeroes matter: they are what an entry reports for channels and rate if its
            // driver can't be probed.
            memset(mDrivers, 0, sizeof(ASIODriverEntry) * subKeys);
        }
        char name[256];
        for (uint32_t i = 0; i < subKeys; i++) {
            // The longest name plus its terminator, capped at the local buffer: a longest name of
            // 20 gives 21, one of 300 gives 256. It is set anew in each pass because the call
            // takes it by address.
            uint32_t length = longest + 1 < sizeof(name) ? longest + 1 : (uint32_t)sizeof(name);
            const char* failed = nullptr;
            ZEVO_HKEY sub = nullptr;
            char clsid[128] = {};
            uint32_t clsidLength = sizeof(clsid);
            // Each step runs only if the one before it worked. `failed` picks the log text, and
            // the shared exit below closes the outer key; the subkey is closed in the branch where
            // reading the value fails.
            if ((status = ZEVO_OS_RegEnumKey(key, i, name, &length)) != ZEVO_REG_SUCCESS)
                failed = "RegEnumKeyEx returned %d.\n";
            else {
                stringCopy(mDrivers[i].mName, name, (int)sizeof(mDrivers[i].mName));
                if ((status = ZEVO_OS_RegOpenKey(key, name, &sub)) != ZEVO_REG_SUCCESS)
                    failed = "RegOpenKeyEx returned %d.\n";
                else if ((status = ZEVO_OS_RegQueryValue(sub, "clsid", clsid, &clsidLength)) != ZEVO_REG_SUCCESS) {
                    ZEVO_OS_RegCloseKey(sub);
                    failed = "RegQueryValueEx returned %d.\n";
                } else if ((status = ZEVO_OS_RegCloseKey(sub)) != ZEVO_REG_SUCCESS)
                    failed = "RegCloseKey returned %d.\n";
            }
            if (failed) {
                mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::enumerate", failed, (int)status);
                ZEVO_OS_RegCloseKey(key);
                return ZEVO_ERR_OUTPUT_DRIVER_CALL;
            }
            // The parser answers just yes or no, so the logged code is a constant. One malformed
            // class id ends the whole enumeration, unlike a driver that won't load.
            if (!ZEVO_OS_GuidFromString(clsid, &mDrivers[i].mClassId)) {
                mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                           "CLSIDFromString returned 0x%X.\n", 0x800401F3u);
                ZEVO_OS_RegCloseKey(key);
                return ZEVO_ERR_OUTPUT_DRIVER_CALL;
            }
            // Counted once the entry is complete, so `mNumDrivers` covers just the entries with a
            // name and a class id.
            mNumDrivers++;
        }
        status = ZEVO_OS_RegCloseKey(key);
        if (status != ZEVO_REG_SUCCESS) {
            mState.log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::enumerate", "RegCloseKey returned %d.\n",
                       (int)status);
            return ZEVO_ERR_OUTPUT_DRIVER_CALL;
        }
    }
    // Runs after the registry key is closed. Indexes stay those of the registry order, since
    // failed drivers are not removed.
    for (int i = 0; i < mNumDrivers; i++) {
        ASIODriverEntry* entry = &mDrivers[i];
        IASIO* driver = nullptr;
        if (createDriver(&entry->mClassId, &driver, true, i) != ZEVO_OK)
            continue;
        if (driver->init(nullptr)) {
            long inputs = 0, outputs = 0;
            // A failed query is logged and leaves the zeroes in place; the entry is filled in all
            // the same.
            ASIOError e = driver->getChannels(&inputs, &outputs);
            if (e != ASE_OK)
                mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                           "IASIO::getChannels returned %d for driver %d (%s).\n", (int)e, i, entry->mName);
            double rate = 0.0;
            e = driver->getSampleRate(&rate);
            if (e != ASE_OK)
                mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                           "IASIO::getSampleRate returned %d for driver %d (%s).\n", (int)e, i, entry->mName);
            char driverName[32] = {};
            driver->getDriverName(driverName);
            // The driver writes into a fixed buffer, so the last byte is forced to 0 before the
            // text is used as a string.
            driverName[sizeof(driverName) - 1] = 0;
            stringCopy(entry->mName, driverName, (int)sizeof(entry->mName));
            entry->mInputs = (int)inputs;
            entry->mOutputs = (int)outputs;
            entry->mRate = (int)rate;
        } else {
            char message[124] = {};
            driver->getErrorMessage(message);
            message[sizeof(message) - 1] = 0;
            mState.log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::enumerate",
                       "IASIO::init failed for driver %d (%s): '%s'.\n", i, entry->mName, message);
        }
        // Reached after a good and a failed `init` alike, so no probed driver stays loaded when
        // the next one is created.
        driver->release();
    }
    mEnumerated = true;
    return ZEVO_OK;
}

ZEVO_RESULT OutputASIO::getNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers)
{
    OutputASIO* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (numdrivers)
        *numdrivers = o->mNumDrivers;
    return ZEVO_OK;
}

// Answers from the list and does not build it, so `getNumDrivers` or `init` has to run first;
// without a list it returns an invalid-parameter error. Output pointers may be null when a value
// isn't wanted. The speaker mode is left untouched.
ZEVO_RESULT OutputASIO::getDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                      int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    OutputASIO* o = of(state);
    if (!o->mDrivers || id < 0 || id >= o->mNumDrivers)
        return ZEVO_ERR_INVALID_PARAM;
    const ASIODriverEntry* entry = &o->mDrivers[id];
    if (name && namelen > 0)
        stringCopy(name, entry->mName, namelen);
    if (guid)
        *guid = entry->mClassId;
    if (rate)
        *rate = entry->mRate;
    if (channels)
        *channels = entry->mOutputs;
    return ZEVO_OK;
}

// Opens the chosen driver in a fixed order: settle channels and mode, create and initialise the
// driver, agree on rate and buffer length, allocate the arrays, publish the instance, create the
// driver's buffers, and last read the channel types and names. Early returns leave what was made
// so far in the object, where `close` finds and frees it.
ZEVO_RESULT OutputASIO::init(ZEVO_OUTPUT_STATE* state, int driverId, unsigned int, int* rate, ZEVO_SPEAKERMODE* mode,
                             int* channels, ZEVO_SOUND_FORMAT* format, int blockLength, int numBlocks, void* extra)
{
    OutputASIO* o = of(state);
    ZEVO_CHECK_RESULT(o->enumerate());
    if (o->mNumDrivers == 0)
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    if (driverId < 0 || driverId >= o->mNumDrivers)
        return ZEVO_ERR_INVALID_PARAM;
    const ASIODriverEntry* entry = &o->mDrivers[driverId];
    const int outputs = entry->mOutputs;
    // Raw mode keeps the caller's count, cut to the driver's outputs. Otherwise the mode changes
    // only if it is the default or asks for too much: 6 channels on a 2-output driver become 2,
    // and the default mode on a 10-output driver becomes 8, with the speaker mode derived from
    // that count. A request for 2 on 10 outputs stays as it is.
    if (*mode == ZEVO_SPEAKERMODE_RAW) {
        *channels = *channels < outputs ? *channels : outputs;
    } else if (*mode == ZEVO_SPEAKERMODE_DEFAULT || *channels > outputs) {
        *channels = outputs < 8 ? outputs : 8;
        *mode = (ZEVO_SPEAKERMODE)getSpeakerModeFromChannels(*channels);
    }
    // The driver has a double buffer, so another count has no effect beyond this warning.
    if (numBlocks != 2)
        state->log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::init",
                   "Requested DSP buffer count of %d is being forced to 2.\n", numBlocks);
    *format = ZEVO_SOUND_FORMAT_PCMFLOAT;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&o->mRecordCrit, false));
    ZEVO_CHECK_RESULT(o->createDriver(&entry->mClassId, &o->mDriver, false, driverId));
    IASIO* d = o->mDriver;
    if (!d->init(extra)) {
        char message[124] = {};
        d->getErrorMessage(message);
        message[sizeof(message) - 1] = 0;
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init", "IASIO::init failed: '%s'.\n", message);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    // If the driver refuses the requested rate, the caller gets the one read during enumeration,
    // and the mixer is to follow that.
    if (d->setSampleRate((double)*rate) != ASE_OK)
        *rate = entry->mRate;
    long minimum = 0, maximum = 0, preferred = 0, granularity = 0;
    ASIOError e = d->getBufferSize(&minimum, &maximum, &preferred, &granularity);
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init", "IASIO::getBufferSize returned %d.\n",
                   (int)e);
        return ZEVO_ERR_OUTPUT_INIT;
    }
    const long L = blockLength;
    // A block outside the driver's range still works if it divides the preferred size, because
    // `processBuffer` then pulls several blocks per callback. With a range of 512 to 2048 and 1024
    // preferred, a block of 256 gives a driver buffer of 1024 and four pulls; 300 is refused, as
    // 1024 % 300 is 124. The `L <= 0` test comes first to keep the remainder from dividing by
    // zero.
    if (L < minimum || L > maximum) {
        if (L <= 0 || preferred % L != 0) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init",
                       "DSP buffer size %d must be between %d and %d or a divisor of %d.\n", (int)L, (int)minimum,
                       (int)maximum, (int)preferred);
            return ZEVO_ERR_OUTPUT_INIT;
        }
        o->mASIOBufferLength = (int)preferred;
    } else {
        // Inside the range the block itself becomes the driver's buffer, so it must meet the
        // driver's step: with a granularity of 64, 480 is refused and 512 accepted. A granularity
        // of -1 asks for powers of two instead.
        if (granularity > 0 && L % granularity != 0) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init",
                       "DSP buffer size %d must be a multiple of %d.\n", (int)L, (int)granularity);
            return ZEVO_ERR_OUTPUT_INIT;
        }
        if (granularity == -1 && !isPowerOfTwo(L)) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init",
                       "DSP buffer size %d must be a power of 2.\n", (int)L);
            return ZEVO_ERR_OUTPUT_INIT;
        }
        o->mASIOBufferLength = (int)L;
    }
    long inputs = 0, outs = 0;
    d->getChannels(&inputs, &outs);
    o->mNumInputs = (int)inputs;
    o->mNumOutputs = (int)outs;
    // A trial call: a driver that makes use of this signal answers `ASE_OK`, and one that doesn't
    // is not called again for it.
    o->mOutputReady = d->outputReady() == ASE_OK;
    const int total = o->mNumInputs + o->mNumOutputs;
    // With no channels at all, room for one element is requested so that the size isn't zero.
    o->mBufferInfos = (ASIOBufferInfo*)state->alloc((unsigned int)(sizeof(ASIOBufferInfo) * (size_t)(total ? total : 1)),
                                                    16, ZEVO_SRC, __LINE__);
    o->mChannelInfos = (ASIOChannelInfo*)state->alloc(
        (unsigned int)(sizeof(ASIOChannelInfo) * (size_t)(total ? total : 1)), 16, ZEVO_SRC, __LINE__);
    // Sized by the engine block and not the driver's buffer, since the mix is pulled one block at
    // a time.
    o->mMixBuffer = (float*)state->alloc((unsigned int)(sizeof(float) * (size_t)*channels * (size_t)L), 16, ZEVO_SRC,
                                         __LINE__);
    if (!o->mBufferInfos || !o->mChannelInfos || !o->mMixBuffer)
        return ZEVO_ERR_MEMORY;
    memset(o->mBufferInfos, 0, sizeof(ASIOBufferInfo) * (size_t)total);
    memset(o->mChannelInfos, 0, sizeof(ASIOChannelInfo) * (size_t)total);
    memset(o->mMixBuffer, 0, sizeof(float) * (size_t)*channels * (size_t)L);
    for (int i = 0; i < total; i++) {
        const bool input = i < o->mNumInputs;
        // `channelNum` restarts at 0 for the outputs. With 2 inputs, element 2 is output channel
        // 0.
        o->mBufferInfos[i].isInput = input ? 1 : 0;
        o->mBufferInfos[i].channelNum = input ? i : i - o->mNumInputs;
    }
    // Published before `createBuffers`, which gives the driver its callbacks, so that a call
    // arriving early finds the instance.
    __atomic_store_n(&sActive, o, __ATOMIC_RELEASE);
    o->mCallbacks.bufferSwitch = bufferSwitch;
    o->mCallbacks.sampleRateDidChange = sampleRateDidChange;
    o->mCallbacks.asioMessage = asioMessage;
    o->mCallbacks.bufferSwitchTimeInfo = bufferSwitchTimeInfo;
    e = d->createBuffers(o->mBufferInfos, total, o->mASIOBufferLength, &o->mCallbacks);
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init", "IASIO::createBuffers returned %d.\n",
                   (int)e);
        return ZEVO_ERR_OUTPUT_BUFFER;
    }
    SystemI* system = o->mSystem;
    // An array of pointers, one slot per output; the texts themselves are not copied but stay in
    // `mChannelInfos`.
    system->mAdvancedSettings.asioChannelNames = (char**)state->alloc(
        (unsigned int)(sizeof(char*) * (size_t)(o->mNumOutputs ? o->mNumOutputs : 1)), 16, ZEVO_SRC, __LINE__);
    if (!system->mAdvancedSettings.asioChannelNames)
        return ZEVO_ERR_MEMORY;
    system->mAdvancedSettings.asioChannelCount = 0;
    for (int i = 0; i < total; i++) {
        ASIOChannelInfo* info = &o->mChannelInfos[i];
        // The driver reads `channel` and `isInput` to know which channel is asked about, so both
        // must be set before the call. The sample type it returns is what `processBuffer` converts
        // to and from.
        info->channel = o->mBufferInfos[i].channelNum;
        info->isInput = o->mBufferInfos[i].isInput;
        e = d->getChannelInfo(info);
        if (e != ASE_OK) {
            state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::init", "IASIO::getChannelInfo returned %d.\n",
                       (int)e);
            return ZEVO_ERR_OUTPUT_INIT;
        }
        if (!info->isInput)
            system->mAdvancedSettings.asioChannelNames[system->mAdvancedSettings.asioChannelCount++] = info->name;
    }
    return ZEVO_OK;
}

// From here on the driver may call `bufferSwitch` on its own thread, so `init` must have succeeded
// first.
ZEVO_RESULT OutputASIO::start(ZEVO_OUTPUT_STATE* state)
{
    OutputASIO* o = of(state);
    if (!o->mDriver)
        return ZEVO_ERR_NOT_STARTED;
    ASIOError e = o->mDriver->start();
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::start", "IASIO::start returned %d.\n", (int)e);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    return ZEVO_OK;
}

// Stopping with no driver open counts as success, whereas `start` reports an error in that case.
// The buffers stay, so the stream can be started again.
ZEVO_RESULT OutputASIO::stop(ZEVO_OUTPUT_STATE* state)
{
    OutputASIO* o = of(state);
    if (!o->mDriver)
        return ZEVO_OK;
    ASIOError e = o->mDriver->stop();
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::stop", "IASIO::stop returned %d.\n", (int)e);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    return ZEVO_OK;
}

// Undoes `init` and `enumerate`. Each pointer is cleared once its object is gone, so the call also
// works after an `init` that failed part way, or a second time.
ZEVO_RESULT OutputASIO::close(ZEVO_OUTPUT_STATE* state)
{
    OutputASIO* o = of(state);
    // The driver goes first, since it holds the addresses of `mCallbacks` and of the buffers freed
    // below.
    if (o->mDriver) {
        o->mDriver->release();
        o->mDriver = nullptr;
    }
    // Cleared only if this instance is the published one; closing an instance that merely listed
    // drivers must not cut off another that is playing.
    if (active() == o)
        __atomic_store_n(&sActive, (OutputASIO*)nullptr, __ATOMIC_RELEASE);
    if (o->mRecordCrit) {
        ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Free(o->mRecordCrit, false));
        o->mRecordCrit = nullptr;
    }
    // The name array goes together with `mChannelInfos`, which holds the texts it points to.
    void** buffers[] = {(void**)&o->mDrivers, (void**)&o->mBufferInfos, (void**)&o->mChannelInfos,
                        (void**)&o->mMixBuffer, (void**)&o->mSystem->mAdvancedSettings.asioChannelNames};
    for (void** buffer : buffers) {
        if (*buffer)
            state->free(*buffer, ZEVO_SRC, __LINE__);
        *buffer = nullptr;
    }
    o->mSystem->mAdvancedSettings.asioChannelCount = 0;
    o->mNumDrivers = 0;
    // The list was freed above, so the next `init` or `getNumDrivers` has to read the registry
    // again.
    o->mEnumerated = false;
    return ZEVO_OK;
}

// Handles one half of the double buffer, chosen by `index`, on the driver's thread. Inputs are
// copied to the record ring first; then the mix is pulled block by block and spread over the
// outputs.
ZEVO_RESULT OutputASIO::processBuffer(long index)
{
    unsigned int block = 0;
    int blocks = 0;
    ZEVO_CHECK_RESULT(mSystem->getDSPBufferSize(&block, &blocks));
    const int B = (int)block;
    const int channels = mNumChannels;
    // Held for the whole copy, so `recordStop` can't take the ring away and free it while samples
    // are being written. It is released before the mixer runs, which keeps that longer work
    // outside the lock.
    ZEVO_OS_CriticalSection_Enter(mRecordCrit);
    RecordInfo* record = __atomic_load_n(&mRecordInfo, __ATOMIC_ACQUIRE);
    if (record && mRecordRing) {
        const int recorded = record->mRecordChannels;
        const int ringLength = record->mRecordBufferLength;
        // Every input frame of the buffer goes into the ring (a buffer may hold several engine blocks).
        for (int offset = 0; offset < mASIOBufferLength; offset += B) {
            const int frames = mASIOBufferLength - offset < B ? mASIOBufferLength - offset : B;
            const int position = __atomic_load_n(&mRecordWritePos, __ATOMIC_RELAXED);
            // Channels are copied one at a time: the driver keeps each in its own buffer, while
            // the ring is interleaved. Hence the start at sample `i` of a frame and a step of
            // `recorded` on the ring side, against 1 on the source side.
            for (int i = 0; i < recorded && i < mNumInputs; i++) {
                const int format = formatOfType(mChannelInfos[i].type);
                if (!format)
                    continue;
                const int bytes = outputBytesPerSample((ZEVO_SOUND_FORMAT)format);
                const char* source = (const char*)mBufferInfos[i].buffers[index] + (size_t)offset * (size_t)bytes;
                // The ring may wrap inside the block.
                int done = 0;
                while (done < frames) {
                    const int at = (position + done) % ringLength;
                    // A run ends at the end of the ring or of the block, whichever is nearer. In a
                    // ring of 1024 frames, a block of 256 at position 768 fits in one run of 256,
                    // and the write position then becomes 1024 % 1024 = 0.
                    const int run = ringLength - at < frames - done ? ringLength - at : frames - done;
                    convertSampleFormat(mRecordRing + (size_t)at * (size_t)recorded + (size_t)i,
                                        source + (size_t)done * (size_t)bytes, ZEVO_SOUND_FORMAT_PCMFLOAT, format,
                                        (unsigned int)run, recorded, 1, 1.0f, false);
                    done += run;
                }
            }
            // Advanced after all channels of the block are in; the release store makes the samples
            // visible to a reader that sees the new position.
            __atomic_store_n(&mRecordWritePos, (position + frames) % ringLength, __ATOMIC_RELEASE);
        }
    }
    ZEVO_OS_CriticalSection_Leave(mRecordCrit);

    // Runs a whole number of times because `init` made the driver's length a multiple of the
    // block: 1024 frames with blocks of 256 give offsets 0, 256, 512 and 768. If the mixer fails,
    // the call ends there.
    for (int offset = 0; offset < mASIOBufferLength; offset += B) {
        ZEVO_CHECK_RESULT(mState.readfrommixer(&mState, mMixBuffer, (unsigned int)B));
        for (int i = 0; i < channels && i < mNumOutputs; i++) {
            // The map tells which mix channel feeds output `i`. With entries 1 and 0 for the first
            // two outputs, left and right are swapped. An entry outside the mix's channels skips
            // that output.
            const int source = mSystem->mASIOSpeakerMap[i];
            if (source < 0 || source >= channels)
                continue;
            const ASIOChannelInfo* info = &mChannelInfos[mNumInputs + i];
            const int format = formatOfType(info->type);
            if (!format)
                continue;
            const int bytes = outputBytesPerSample((ZEVO_SOUND_FORMAT)format);
            char* destination = (char*)mBufferInfos[mNumInputs + i].buffers[index] + (size_t)offset * (size_t)bytes;
            // The reverse of the recording step: the source moves by `channels` samples per frame
            // through the interleaved mix, the destination by 1.
            convertSampleFormat(destination, mMixBuffer + source, format, ZEVO_SOUND_FORMAT_PCMFLOAT, (unsigned int)B, 1,
                                channels, 1.0f, true);
        }
    }
    // Tells the driver that this half is filled, so it need not wait for the next switch; sent
    // after the last block is written.
    if (mOutputReady)
        mDriver->outputReady();
    return ZEVO_OK;
}

// The driver's thread enters here. With no instance published the call does nothing, and an error
// from `processBuffer` is passed to the trace macro because the driver takes no result.
void OutputASIO::bufferSwitch(long index, ASIOBool)
{
    OutputASIO* o = active();
    if (o)
        ZEVO_TRACE(o->processBuffer(index));
}

// The variant with time information does the same work; the time is not used, and null is returned
// in its place.
ASIOTime* OutputASIO::bufferSwitchTimeInfo(ASIOTime*, long index, ASIOBool processNow)
{
    bufferSwitch(index, processNow);
    return nullptr;
}

// Only logs. The engine's rate and the buffers are left as `init` set them.
void OutputASIO::sampleRateDidChange(double rate)
{
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::sampleRateDidChange",
             "Sample rate change detected, new rate: %f.\n", rate);
}

// Answers the driver's questions and notices by selector. The return value is the reply itself,
// not an error code.
long OutputASIO::asioMessage(long selector, long value, void*, double*)
{
    switch (selector) {
    case 1:
        // Tells the driver whether the selector given in `value` is known here: 2 to 8 and 15 get
        // 1, while 9 gets 0.
        return (value >= 2 && value <= 8) || value == 15 ? 1 : 0;
    case 2:
        return 2;
    case 3:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::asioMessage", "Driver has requested a reset.\n");
        return 0;
    case 4:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::asioMessage",
                 "Driver has detected the buffer size has change to %d.\n", (int)value);
        return 0;
    case 5:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::asioMessage", "Driver has requested a resync.\n");
        return 1;
    case 6:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::asioMessage",
                 "Driver has detected a latency change.\n");
        return 1;
    case 7:
        return 1;
    case 15:
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::asioMessage", "Driver has detected an overload.\n");
        return 0;
    default:
        return 0;
    }
}

// Reports a single record device, the driver opened for output, because inputs are captured in
// that driver's callback. The list never changes.
ZEVO_RESULT OutputASIO::recordGetNumDrivers(ZEVO_OUTPUT_STATE*, int* numdrivers, int* changed)
{
    if (!numdrivers || !changed) {
        ZEVO_ASSERT_FAILED(!numdrivers ? "numDrivers" : "enumerationChanged");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *numdrivers = 1;
    *changed = 0;
    return ZEVO_OK;
}

// Describes the open driver itself, so the id is ignored and `init` must have run. Rate and
// channels are asked from the driver now and not taken from the list; a failed query is logged and
// gives 0 while the call still succeeds.
ZEVO_RESULT OutputASIO::recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int, char* name, int namelen, ZEVO_GUID* guid,
                                            int* rate, ZEVO_SPEAKERMODE*, int* channels)
{
    if (!name || namelen <= 0 || !guid || !rate || !channels) {
        ZEVO_ASSERT_FAILED(!name || namelen <= 0 ? "name && nameLen > 0" : !guid ? "guid"
                                                                          : !rate ? "systemRate"
                                                                                  : "speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputASIO* o = of(state);
    if (!o->mDriver)
        return ZEVO_ERR_NOT_STARTED;
    char driverName[32] = {};
    o->mDriver->getDriverName(driverName);
    driverName[sizeof(driverName) - 1] = 0;
    stringCopy(name, driverName, namelen);
    // Filled with 0xFF bytes instead of the driver's class id, which `getDriverInfo` gives for the
    // output side.
    memset(guid, 0xFF, sizeof(*guid));
    double current = 0.0;
    ASIOError e = o->mDriver->getSampleRate(&current);
    if (e != ASE_OK)
        state->log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::recordGetDriverInfo",
                   "IASIO::getSampleRate returned %d.\n", (int)e);
    *rate = e == ASE_OK ? (int)current : 0;
    long inputs = 0, outputs = 0;
    e = o->mDriver->getChannels(&inputs, &outputs);
    if (e != ASE_OK)
        state->log(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "OutputASIO::recordGetDriverInfo",
                   "IASIO::getChannels returned %d.\n", (int)e);
    *channels = e == ASE_OK ? (int)inputs : 0;
    return ZEVO_OK;
}

// Sets the record's format to float, its rate to the driver's current one and its channel count to
// at most the driver's inputs, then hands a zeroed ring to the driver's thread. Fails if no
// channel is left: a request for 2 on a driver without inputs becomes 0.
ZEVO_RESULT OutputASIO::recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    OutputASIO* o = of(state);
    if (!o->mDriver)
        return ZEVO_ERR_NOT_STARTED;
    double rate = 0.0;
    ASIOError e = o->mDriver->getSampleRate(&rate);
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::recordStart",
                   "IASIO::getSampleRate returned %d.\n", (int)e);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    long inputs = 0, outputs = 0;
    e = o->mDriver->getChannels(&inputs, &outputs);
    if (e != ASE_OK) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputASIO::recordStart", "IASIO::getChannels returned %d.\n",
                   (int)e);
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    unsigned int block = 0;
    int blocks = 0;
    ZEVO_CHECK_RESULT(o->mSystem->getDSPBufferSize(&block, &blocks));
    record->mRecordFormat = ZEVO_SOUND_FORMAT_PCMFLOAT;
    record->mRecordRate = (int)rate;
    record->mRecordChannels = record->mRecordChannels < (int)inputs ? record->mRecordChannels : (int)inputs;
    if (record->mRecordChannels < 1)
        return ZEVO_ERR_RECORD_INIT;
    // Two engine blocks, or two driver buffers when those are longer, so that a whole buffer fits.
    const int unit = o->mASIOBufferLength > (int)block ? o->mASIOBufferLength : (int)block;
    // In frames. A block of 256 with a driver buffer of 1024 gives 2048; with a driver buffer of
    // 256 it gives 512. One callback thus fills at most half of the ring.
    record->mRecordBufferLength = 2 * unit;
    const size_t bytes = sizeof(float) * (size_t)record->mRecordBufferLength * (size_t)record->mRecordChannels;
    float* ring = (float*)state->alloc((unsigned int)bytes, 16, ZEVO_SRC, __LINE__);
    if (!ring)
        return ZEVO_ERR_MEMORY;
    memset(ring, 0, bytes);
    // Ring, position and record change together under the lock, so `processBuffer` can't pair a
    // new record with an old ring. Allocation and clearing were done before it to keep the
    // driver's thread from waiting.
    ZEVO_OS_CriticalSection_Enter(o->mRecordCrit);
    o->mRecordRing = ring;
    __atomic_store_n(&o->mRecordWritePos, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&o->mRecordInfo, record, __ATOMIC_RELEASE);
    ZEVO_OS_CriticalSection_Leave(o->mRecordCrit);
    return ZEVO_OK;
}

// Takes the ring out under the lock and frees it afterwards; once the lock is released,
// `processBuffer` finds no record and copies nothing. The null tests on the lock let this run
// after `close`, and a call with no recording does nothing.
ZEVO_RESULT OutputASIO::recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo*)
{
    OutputASIO* o = of(state);
    float* ring = nullptr;
    if (o->mRecordCrit)
        ZEVO_OS_CriticalSection_Enter(o->mRecordCrit);
    __atomic_store_n(&o->mRecordInfo, (RecordInfo*)nullptr, __ATOMIC_RELEASE);
    ring = o->mRecordRing;
    o->mRecordRing = nullptr;
    if (o->mRecordCrit)
        ZEVO_OS_CriticalSection_Leave(o->mRecordCrit);
    if (ring)
        state->free(ring, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

// Gives the write position in frames. The acquire load pairs with the release store in
// `processBuffer`, so samples before this position can be read.
ZEVO_RESULT OutputASIO::recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo*, unsigned int* pcm)
{
    if (!pcm)
        return ZEVO_ERR_INVALID_PARAM;
    *pcm = (unsigned int)__atomic_load_n(&of(state)->mRecordWritePos, __ATOMIC_ACQUIRE);
    return ZEVO_OK;
}

// Gives access to part of the ring, with offset and length in bytes, unlike the position, which is
// in frames.
ZEVO_RESULT OutputASIO::recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int offset,
                                   unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                   unsigned int* len2)
{
    OutputASIO* o = of(state);
    if (!record || !ptr1 || !ptr2 || !len1 || !len2)
        return ZEVO_ERR_INVALID_PARAM;
    // The ring's size in bytes: 1024 frames of 2 float channels make 8192.
    const unsigned int total = (unsigned int)record->mRecordBufferLength * (unsigned int)record->mRecordChannels
                               * (unsigned int)outputBytesPerSample(record->mRecordFormat);
    if (length > total)
        length = total;
    // An offset equal to the size is already outside. The results are cleared before the error
    // return so the caller doesn't keep old pointers.
    if (offset >= total || !o->mRecordRing) {
        *ptr1 = *ptr2 = nullptr;
        *len1 = *len2 = 0;
        return ZEVO_ERR_INVALID_PARAM;
    }
    return outputRingLock((char*)o->mRecordRing, (int)total, offset, length, ptr1, ptr2, len1, len2);
}

// Builds the table through which the engine reaches this output. The table is static, so its
// address stays valid after the return, and later calls fill the same one again.
ZEVO_OUTPUT_DESCRIPTION* getASIOOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    // Entries not set below stay null or 0.
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo ASIO Output";
    description.version = 0x00020000;
    // No polling, since the driver's own callback asks for the mix.
    description.polling = 0;
    description.getnumdrivers = OutputASIO::getNumDrivers;
    description.getdriverinfo = OutputASIO::getDriverInfo;
    description.init = OutputASIO::init;
    description.start = OutputASIO::start;
    description.stop = OutputASIO::stop;
    description.close = OutputASIO::close;
    description.record_getnumdrivers = OutputASIO::recordGetNumDrivers;
    description.record_getdriverinfo = OutputASIO::recordGetDriverInfo;
    description.record_start = OutputASIO::recordStart;
    description.record_stop = OutputASIO::recordStop;
    description.record_getposition = OutputASIO::recordGetPosition;
    description.record_lock = OutputASIO::recordLock;
    description.outputtype = ZEVO_OUTPUTTYPE_ASIO;
    // The size of the whole derived class, so that the object made for this output has room for
    // the fields `of` gives access to.
    description.objectsize = (int)sizeof(OutputASIO);
    return &description;
}

} // namespace Zevo
