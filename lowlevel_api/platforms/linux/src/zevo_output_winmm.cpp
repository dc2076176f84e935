// The wave-out output: the whole output ring is one wave-out buffer that the device loops over endlessly, and the
// base's polling loop fills the ring behind the play position. Recording keeps 100 wave-in buffers of 5 ms in
// circulation with the record thread, which always holds the most recently filled one back from the device.
#include "zevo_debug.h"
#include "zevo_os_output.h"
#include "zevo_os_wave.h"
#include "zevo_output.h"
#include "zevo_output_backend.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Number of blocks in the recording ring, and the modulus that turns the running block count into
// a slot index. The ring's length in frames, its size in bytes and the reported position are all
// derived from it, so they stay consistent if it changes.
const int kRecordBuffers = 100;

// A header paired with the data it describes. While a header is queued the driver keeps a pointer
// to it, so slots live inside the output object, whose address does not change, and not on the
// stack.
struct WaveSlot
{
    WaveHeader mHeader;
    // Points into a buffer owned by the output, not by the slot. For recording, non-null also
    // marks a slot that releaseRecording still has to unprepare.
    char* mData;
};

// Used for both wave-out and wave-in open failures. The result is a string literal, so callers
// never free it.
const char* openErrorText(ZEVO_WAVE_RESULT result)
{
    switch (result) {
    case MMSYSERR_BADDEVICEID:
        return "Specified device ID is out of range.";
    case MMSYSERR_ALLOCATED:
        return "Specified resource is already allocated.";
    case MMSYSERR_NOMEM:
        return "Unable to allocate or lock memory.";
    case WAVERR_BADFORMAT:
        return "Attempted to open with an unsupported wave format.";
    case WAVERR_SYNC:
        return "Attempted to open a synchronous driver without specifying the WAVE_ALLOWSYNC flag.";
    default:
        return "Unknown Error trying to open wave device!.";
    }
}

// Yields 0 for a format that has no fixed sample size in outputBytesPerSample; recordStart relies
// on that to refuse such formats.
int bitsOf(ZEVO_SOUND_FORMAT format) { return outputBytesPerSample(format) * 8; }

} // namespace

// Playback state lives from start to stop and recording state from recordStart to recordStop, and
// the two halves share no buffers. The handles double as state flags: a null mWaveOut means
// playback is stopped, a null mWaveIn means no recording is open.
class OutputWinMM : public Output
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
    static ZEVO_RESULT recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed);
    static ZEVO_RESULT recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen, ZEVO_GUID* guid,
                                           int* rate, ZEVO_SPEAKERMODE* mode, int* channels);
    static ZEVO_RESULT recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo* record);
    static ZEVO_RESULT recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int* pcm);
    static ZEVO_RESULT recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo* record, unsigned int offset,
                                  unsigned int length, void** ptr1, void** ptr2, unsigned int* len1,
                                  unsigned int* len2);

    // The downcast holds only for a state that was created from the description returned by
    // getWinMMOutputDescription, since that is what sets the object's size.
    static OutputWinMM* of(ZEVO_OUTPUT_STATE* state) { return static_cast<OutputWinMM*>(Output::fromState(state)); }

    WaveOut* mWaveOut = nullptr;
    char* mBuffer = nullptr;
    // The one header that covers the whole of mBuffer. It stays queued from start until the reset
    // in stop, so neither it nor the buffer may be touched by a new start before then.
    WaveSlot mHeader = {};
    // Either 0 or 1. It tells stop whether there is a header to unprepare, which is not the case
    // when start failed before sizing the buffer.
    int mNumHeadersInUse = 0;
    // In bytes, not frames.
    unsigned int mBufferSize = 0;
    WaveIn* mWaveIn = nullptr;
    Thread mRecordThread;
    // Gate for waveInProc, read and written atomically because the callback runs outside the
    // caller's thread. While it is false, completed blocks are ignored.
    bool mRecording = false;
    // Blocks the record thread has dealt with since recordStart. Only that thread advances it, and
    // recordGetPosition derives the record position from it.
    int mRecycledCount = 0;
    // Blocks the device has filled since recordStart, advanced only by waveInProc. The amount by
    // which it exceeds mRecycledCount is the backlog of the record thread.
    int mCompletedCount = 0;
    // Slot i always describes block i of mRecordBuffer, so slot order is also the order of the
    // audio in the ring.
    WaveSlot mRecordSlots[kRecordBuffers] = {};
    char* mRecordBuffer = nullptr;
    int mRecordBlockBytes = 0;
    // Bytes in one sample frame across all channels. It is 0 until the first recordStart, which
    // recordGetPosition checks before dividing by it.
    int mRecordFrameBytes = 0;
    int mNumRecordDrivers = 0;
    /// The factory builds only the base: the thread object is made by the first init.
    bool mRecordThreadMade = false;

private:
    static void waveInProc(WaveIn* handle, unsigned int message, uintptr_t instance, uintptr_t, uintptr_t);
    static void recordThread(void* userData);
    void releaseRecording();
};

ZEVO_RESULT OutputWinMM::getNumDrivers(ZEVO_OUTPUT_STATE*, int* numdrivers)
{
    if (!numdrivers)
        return ZEVO_ERR_INVALID_PARAM;
    *numdrivers = (int)ZEVO_OS_WaveOut_GetNumDevs();
    return ZEVO_OK;
}

// Reports every device as 16-bit-style stereo output regardless of its capabilities; the rate and
// GUID arguments are left untouched. A failed capability query gives an empty name but still
// succeeds.
ZEVO_RESULT OutputWinMM::getDriverInfo(ZEVO_OUTPUT_STATE*, int id, char* name, int namelen, ZEVO_GUID*, int*,
                                       ZEVO_SPEAKERMODE* mode, int* channels)
{
    if (name && namelen > 0) {
        WaveCaps caps;
        if (ZEVO_OS_WaveOut_GetDevCaps((uint32_t)id, &caps) != MMSYSERR_NOERROR)
            caps.name[0] = 0;
        // strncpy writes no terminator when the source fills the space, so the last byte is set by
        // hand. With namelen 8, at most 7 characters are copied and name[7] becomes 0.
        strncpy(name, caps.name, (size_t)namelen - 1);
        name[namelen - 1] = 0;
    }
    if (mode)
        *mode = ZEVO_SPEAKERMODE_STEREO;
    if (channels)
        *channels = 2;
    return ZEVO_OK;
}

// Opens nothing: it checks that a device exists and overwrites the caller's mode, channel count
// and format with stereo 16-bit PCM. The device itself is opened in start.
ZEVO_RESULT OutputWinMM::init(ZEVO_OUTPUT_STATE* state, int, unsigned int, int*, ZEVO_SPEAKERMODE* mode,
                              int* channels, ZEVO_SOUND_FORMAT* format, int, int, void*)
{
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWinMM::init", "Initializing.\n");
    OutputWinMM* o = of(state);
    // The member initialisers of this class do not run, so the flag has to read as false from
    // zeroed object memory. Constructing the thread only once keeps a repeated init from
    // overwriting a live thread object.
    if (!o->mRecordThreadMade) {
        new (&o->mRecordThread) Thread();
        o->mRecordThreadMade = true;
    }
    if (ZEVO_OS_WaveOut_GetNumDevs() == 0) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWinMM::init", "No output sound devices found\n");
        return ZEVO_ERR_OUTPUT_NO_DRIVERS;
    }
    if (mode)
        *mode = ZEVO_SPEAKERMODE_STEREO;
    if (channels)
        *channels = 2;
    if (format)
        *format = ZEVO_SOUND_FORMAT_PCM16;
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWinMM::init", "Done.\n");
    return ZEVO_OK;
}

// Opens the device, allocates a silent ring and queues it once. An open failure returns directly
// with mWaveOut null; any later failure goes through stop, which releases whatever was set up so
// far.
ZEVO_RESULT OutputWinMM::start(ZEVO_OUTPUT_STATE* state)
{
    OutputWinMM* o = of(state);
    SystemI* system = o->mSystem;
    WaveFormat format = {};
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = (uint16_t)o->mNumChannels;
    format.samplesPerSec = (uint32_t)system->mSampleRate;
    format.bitsPerSample = (uint16_t)bitsOf(o->mFormat);
    // Bytes per frame: 16 bits times 2 channels divided by 8 gives 4. At 48000 Hz the next line
    // then gives 192000 bytes per second.
    format.blockAlign = (uint16_t)(format.bitsPerSample * format.channels / 8);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    ZEVO_WAVE_RESULT opened = ZEVO_OS_WaveOut_Open(&o->mWaveOut, (uint32_t)system->mDriver, &format);
    if (opened != MMSYSERR_NOERROR) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWinMM::init", "%s\n", openErrorText(opened));
        o->mWaveOut = nullptr;
        switch (opened) {
        case MMSYSERR_ALLOCATED:
            return ZEVO_ERR_OUTPUT_IN_USE;
        case WAVERR_BADFORMAT:
            return ZEVO_ERR_FORMAT;
        default:
            return ZEVO_ERR_OUTPUT_INIT;
        }
    }
    state->log(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "OutputWinMM::init", "Opened wave device successfully\n");
    unsigned int blockLength = 0;
    int blocks = 0;
    ZEVO_RESULT result = system->getDSPBufferSize(&blockLength, &blocks);
    if (result == ZEVO_OK) {
        // The ring is the whole DSP buffer in bytes. For example, 4 blocks of 1024 frames in
        // 16-bit stereo give 1024 * 4 * 2 * 2 = 16384 bytes.
        o->mBufferSize = blockLength * (unsigned int)blocks * (unsigned int)outputBytesPerSample(o->mFormat)
                         * (unsigned int)o->mNumChannels;
        o->mNumHeadersInUse = 1;
        o->mBuffer = (char*)state->alloc(o->mBufferSize, 16, ZEVO_SRC, __LINE__);
        if (!o->mBuffer)
            result = ZEVO_ERR_MEMORY;
    }
    if (result == ZEVO_OK) {
        // Playback begins with the write below, before any mixed audio need be in the ring, so it
        // must hold silence and not leftover memory.
        memset(o->mBuffer, 0, o->mBufferSize);
        WaveHeader* h = &o->mHeader.mHeader;
        memset(h, 0, sizeof(*h));
        h->lpData = o->mBuffer;
        h->dwBufferLength = o->mBufferSize;
        // Both flags on one header make that header a complete loop by itself, and the loop count
        // is the largest 32-bit value. This is why a single write is enough and no buffer is ever
        // queued again.
        h->dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        h->dwLoops = 0xFFFFFFFFu;
        o->mHeader.mData = o->mBuffer;
        if (ZEVO_OS_WaveOut_PrepareHeader(o->mWaveOut, h) != MMSYSERR_NOERROR)
            result = ZEVO_ERR_OUTPUT_BUFFER;
        else if (ZEVO_OS_WaveOut_Write(o->mWaveOut, h) != MMSYSERR_NOERROR)
            result = ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    // Must run while mWaveOut is still set, since stop does nothing without it.
    if (result != ZEVO_OK)
        stop(state);
    return result;
}

// Safe to call repeatedly: once mWaveOut is null it returns success at once. The order matters, as
// the device must let go of the buffer before the memory is freed, and the handle is needed until
// the header is unprepared.
ZEVO_RESULT OutputWinMM::stop(ZEVO_OUTPUT_STATE* state)
{
    OutputWinMM* o = of(state);
    if (!o->mWaveOut)
        return ZEVO_OK;
    // Ends the loop and hands the header back. WinMM refuses to unprepare a header that is still
    // queued.
    ZEVO_OS_WaveOut_Reset(o->mWaveOut);
    if (o->mNumHeadersInUse) {
        ZEVO_OS_WaveOut_UnprepareHeader(o->mWaveOut, &o->mHeader.mHeader);
        o->mHeader.mHeader.dwFlags &= ~WHDR_PREPARED;
        o->mHeader.mData = nullptr;
    }
    o->mNumHeadersInUse = 0;
    if (o->mBuffer)
        state->free(o->mBuffer, ZEVO_SRC, __LINE__);
    o->mBuffer = nullptr;
    ZEVO_OS_WaveOut_Close(o->mWaveOut);
    o->mWaveOut = nullptr;
    return ZEVO_OK;
}

// Nothing is left to do here, because stop already frees the buffer and closes the device.
ZEVO_RESULT OutputWinMM::close(ZEVO_OUTPUT_STATE*) { return ZEVO_OK; }

ZEVO_RESULT OutputWinMM::getHandle(ZEVO_OUTPUT_STATE* state, void** handle)
{
    if (!handle)
        return ZEVO_ERR_INVALID_PARAM;
    *handle = of(state)->mWaveOut;
    return ZEVO_OK;
}

// Converts the device's byte count to frames: 4096 bytes of 16-bit stereo are 4096 * 8 / 16 / 2 =
// 1024. The count is not reduced to the ring length here, so it can exceed the size of the ring.
ZEVO_RESULT OutputWinMM::getPosition(ZEVO_OUTPUT_STATE* state, unsigned int* pcm)
{
    OutputWinMM* o = of(state);
    if (!pcm)
        return ZEVO_ERR_INVALID_PARAM;
    uint64_t bytes = 0;
    if (!o->mWaveOut || ZEVO_OS_WaveOut_GetPosition(o->mWaveOut, &bytes) != MMSYSERR_NOERROR) {
        // The device did not answer: the block it plays is unknown.
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWinMM::getPosition", "waveOutGetPosition failed.\n");
        return ZEVO_ERR_OUTPUT_DRIVER_CALL;
    }
    *pcm = (unsigned int)(bytes * 8 / (uint64_t)bitsOf(o->mFormat) / (uint64_t)o->mNumChannels);
    return ZEVO_OK;
}

// Offset and length are in bytes, matching mBufferSize. The two pointer and length pairs allow for
// a range that runs past the end of the ring and continues at its start.
ZEVO_RESULT OutputWinMM::lock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                              void** ptr2, unsigned int* len1, unsigned int* len2)
{
    OutputWinMM* o = of(state);
    return outputRingLock(o->mBuffer, (int)o->mBufferSize, offset, length, ptr1, ptr2, len1, len2);
}

// The device list is never reported as changed.
ZEVO_RESULT OutputWinMM::recordGetNumDrivers(ZEVO_OUTPUT_STATE* state, int* numdrivers, int* changed)
{
    if (!numdrivers || !changed) {
        ZEVO_ASSERT_FAILED(!numdrivers ? "numDrivers" : "enumerationChanged");
        return ZEVO_ERR_INVALID_PARAM;
    }
    OutputWinMM* o = of(state);
    // A non-zero count is kept for the life of the object; a count of zero is queried again on the
    // next call.
    if (!o->mNumRecordDrivers)
        o->mNumRecordDrivers = (int)ZEVO_OS_WaveIn_GetNumDevs();
    *numdrivers = o->mNumRecordDrivers;
    *changed = 0;
    return ZEVO_OK;
}

// Unlike getDriverInfo, this insists on the name, GUID, rate and channel pointers and fails if the
// capability query fails. Only the speaker mode is optional, as it is never written.
ZEVO_RESULT OutputWinMM::recordGetDriverInfo(ZEVO_OUTPUT_STATE* state, int id, char* name, int namelen,
                                             ZEVO_GUID* guid, int* rate, ZEVO_SPEAKERMODE* mode, int* channels)
{
    if (!name || namelen <= 0) {
        ZEVO_ASSERT_FAILED("name && nameLen > 0");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (!guid || !rate || !channels) {
        ZEVO_ASSERT_FAILED(!guid ? "guid" : !rate ? "systemRate" : "speakerModeChannels");
        return ZEVO_ERR_INVALID_PARAM;
    }
    WaveCaps caps;
    ZEVO_WAVE_RESULT result = ZEVO_OS_WaveIn_GetDevCaps((uint32_t)id, &caps);
    if (result != MMSYSERR_NOERROR) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWinMM::recordGetDriverInfo",
                   "waveInGetDevCapsW returned %d.\n", (int)result);
        return ZEVO_ERR_INTERNAL;
    }
    // A rate only when the device names exactly one standard format; else the engine assumes 48 kHz.
    static const struct {
        uint32_t mFirstBit;
        int mRate;
    } kGroups[] = { { 0x1, 11025 }, { 0x10, 22050 }, { 0x100, 44100 }, { 0x1000, 48000 }, { 0x10000, 96000 } };
    // Each group covers four consecutive bits, and the test is for equality, not for a set bit. A
    // mask of exactly 0x800 equals 0x100 << 3 and gives 44100, while 0xC00 has two bits set,
    // matches nothing and leaves the caller's rate as it was.
    for (auto& group : kGroups)
        for (int bit = 0; bit < 4; bit++)
            if (caps.formats == group.mFirstBit << bit)
                *rate = group.mRate;
    strncpy(name, caps.name, (size_t)namelen - 1);
    name[namelen - 1] = 0;
    *channels = caps.channels;
    (void)mode;
    // Builds an identifier from the index alone: device 0 gets Data1 = 1, so no device has an
    // all-zero GUID. It follows the position in the device list, not the physical device.
    memset(guid, 0, sizeof(*guid));
    guid->Data1 = (uint32_t)id + 1;
    return ZEVO_OK;
}

// Only counts the block and wakes the record thread. Requeuing is left to that thread because
// calling wave functions from inside a WinMM callback can deadlock.
void OutputWinMM::waveInProc(WaveIn*, unsigned int message, uintptr_t instance, uintptr_t, uintptr_t)
{
    OutputWinMM* o = (OutputWinMM*)instance;
    if (message != WIM_DATA || !__atomic_load_n(&o->mRecording, __ATOMIC_ACQUIRE))
        return;
    // The count must go up before the wake, or the thread could look, find nothing new and return
    // with this block still pending.
    __atomic_add_fetch(&o->mCompletedCount, 1, __ATOMIC_ACQ_REL);
    o->mRecordThread.wake();
}

// Works through the backlog and returns when the two counts meet, so one wake can cover several
// completed blocks and a wake with no backlog does no harm.
void OutputWinMM::recordThread(void* userData)
{
    OutputWinMM* o = (OutputWinMM*)userData;
    for (;;) {
        const int recycled = __atomic_load_n(&o->mRecycledCount, __ATOMIC_ACQUIRE);
        if (recycled >= __atomic_load_n(&o->mCompletedCount, __ATOMIC_ACQUIRE))
            break;
        // Blocks complete in the order they were queued, so the running count gives the slot:
        // block 250 is in slot 50.
        const int k = recycled % kRecordBuffers;
        // Slot k was just filled and stays out of the device's hands while it is read; the one before it goes
        // back.
        ZEVO_OS_WaveIn_UnprepareHeader(o->mWaveIn, &o->mRecordSlots[k].mHeader);
        // At the first block k is 0 and this picks slot 99, the one recordStart left unqueued. At
        // the second it picks slot 0, which the previous pass unprepared. So the slot handed back
        // is never one the device still holds.
        WaveHeader* back = &o->mRecordSlots[k == 0 ? kRecordBuffers - 1 : k - 1].mHeader;
        ZEVO_OS_WaveIn_PrepareHeader(o->mWaveIn, back);
        ZEVO_OS_WaveIn_AddBuffer(o->mWaveIn, back);
        // Published last, so a reader that sees the new count also sees the slot changes made
        // before it.
        __atomic_store_n(&o->mRecycledCount, recycled + 1, __ATOMIC_RELEASE);
    }
}

// Supports one recording at a time. It opens the device, queues the blocks, starts the thread and
// only then starts capture; each failure after the open goes through releaseRecording, so a failed
// call leaves nothing open.
ZEVO_RESULT OutputWinMM::recordStart(ZEVO_OUTPUT_STATE* state, RecordInfo* record)
{
    OutputWinMM* o = of(state);
    if (o->mWaveIn || __atomic_load_n(&o->mRecording, __ATOMIC_ACQUIRE))
        return ZEVO_ERR_UNSUPPORTED;
    const int bits = bitsOf(record->mRecordFormat);
    if (!bits || record->mRecordChannels < 1 || record->mRecordRate < 1)
        return ZEVO_ERR_INVALID_PARAM;
    WaveFormat format = {};
    format.formatTag = WAVE_FORMAT_EXTENSIBLE;
    format.channels = (uint16_t)record->mRecordChannels;
    format.samplesPerSec = (uint32_t)record->mRecordRate;
    format.bitsPerSample = (uint16_t)bits;
    format.blockAlign = (uint16_t)(bits * record->mRecordChannels / 8);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    // Size of the extra fields that WAVE_FORMAT_EXTENSIBLE adds after the basic format structure.
    format.cbSize = 22;
    format.validBitsPerSample = (uint16_t)bits;
    // A zero mask assigns no speaker positions to the channels.
    format.channelMask = 0;
    format.subFormatFloat = record->mRecordFormat == ZEVO_SOUND_FORMAT_PCMFLOAT;
    // Integer division rounds down: 48000 Hz gives 240 frames per block and a ring of 24000
    // frames, while 44100 Hz gives 220 and 22000. The ring length is built from the rounded block,
    // so the blocks fill it exactly.
    const int blockFrames = record->mRecordRate * 5 / 1000;
    // Written back to the caller's record, in frames. Positions from recordGetPosition stay below
    // this value.
    record->mRecordBufferLength = blockFrames * kRecordBuffers;
    o->mRecordBlockBytes = blockFrames * format.blockAlign;
    o->mRecordFrameBytes = format.blockAlign;

    ZEVO_WAVE_RESULT opened = ZEVO_OS_WaveIn_Open(&o->mWaveIn, (uint32_t)record->mRecordId, &format, waveInProc,
                                                  (uintptr_t)o);
    if (opened != MMSYSERR_NOERROR) {
        state->log(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "OutputWinMM::recordStart", "%s\n", openErrorText(opened));
        o->mWaveIn = nullptr;
        switch (opened) {
        case MMSYSERR_ALLOCATED:
            return ZEVO_ERR_OUTPUT_IN_USE;
        case WAVERR_BADFORMAT:
            return ZEVO_ERR_OUTPUT_FORMAT;
        default:
            return ZEVO_ERR_OUTPUT_BUFFER;
        }
    }
    o->mRecordBuffer = (char*)state->alloc((unsigned int)(o->mRecordBlockBytes * kRecordBuffers), 16, ZEVO_SRC,
                                           __LINE__);
    if (!o->mRecordBuffer) {
        o->releaseRecording();
        return ZEVO_ERR_MEMORY;
    }
    memset(o->mRecordBuffer, 0, (size_t)o->mRecordBlockBytes * kRecordBuffers);
    // Every slot gets its data pointer before any is queued, because releaseRecording uses that
    // pointer to decide what to unprepare if a later step fails.
    for (int i = 0; i < kRecordBuffers; i++) {
        WaveSlot* slot = &o->mRecordSlots[i];
        memset(&slot->mHeader, 0, sizeof(slot->mHeader));
        slot->mData = o->mRecordBuffer + (size_t)i * (size_t)o->mRecordBlockBytes;
        slot->mHeader.lpData = slot->mData;
        slot->mHeader.dwBufferLength = (uint32_t)o->mRecordBlockBytes;
        slot->mHeader.dwUser = (uintptr_t)i;
    }
    // The last slot is deliberately left out. It is the spare that the record thread queues when
    // slot 0 completes, which lets slot 0 stay out of the device's hands.
    for (int i = 0; i < kRecordBuffers - 1; i++) {
        if (ZEVO_OS_WaveIn_PrepareHeader(o->mWaveIn, &o->mRecordSlots[i].mHeader) != MMSYSERR_NOERROR
            || ZEVO_OS_WaveIn_AddBuffer(o->mWaveIn, &o->mRecordSlots[i].mHeader) != MMSYSERR_NOERROR) {
            o->releaseRecording();
            return ZEVO_ERR_OUTPUT_BUFFER;
        }
    }
    // Both counts are reset before the gate opens, so the callback and the thread begin at slot 0
    // even after an earlier recording.
    __atomic_store_n(&o->mRecycledCount, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&o->mCompletedCount, 0, __ATOMIC_RELEASE);
    __atomic_store_n(&o->mRecording, true, __ATOMIC_RELEASE);
    ZEVO_RESULT result = o->mRecordThread.initThread("Zevo Record thread", recordThread, o, 6, 0, 16 * 1024, true, 0,
                                                     o->mSystem, true);
    if (result != ZEVO_OK) {
        o->releaseRecording();
        return ZEVO_TRACE(result);
    }
    // Capture starts last, when the buffers are queued and the thread is there to be woken by the
    // first completed block.
    if (ZEVO_OS_WaveIn_Start(o->mWaveIn) != MMSYSERR_NOERROR) {
        o->releaseRecording();
        return ZEVO_ERR_RECORD_INIT;
    }
    return ZEVO_OK;
}

// Shared by recordStop and the failure paths of recordStart, so it copes with a recording that is
// only partly set up and with being called when none is open.
void OutputWinMM::releaseRecording()
{
    // Closing the gate first matters because the reset below completes the queued buffers, and
    // those completions must neither be counted nor wake a thread that is closed.
    __atomic_store_n(&mRecording, false, __ATOMIC_RELEASE);
    // The thread uses mWaveIn and the slots, so it has to be gone before either is torn down.
    mRecordThread.closeThread();
    if (mWaveIn) {
        // Makes the device give back all queued buffers. Until then it may still write into
        // mRecordBuffer, which is freed further down.
        ZEVO_OS_WaveIn_Reset(mWaveIn);
        for (WaveSlot& slot : mRecordSlots) {
            if (slot.mData)
                ZEVO_OS_WaveIn_UnprepareHeader(mWaveIn, &slot.mHeader);
            slot.mData = nullptr;
        }
    }
    if (mRecordBuffer)
        mState.free(mRecordBuffer, ZEVO_SRC, __LINE__);
    mRecordBuffer = nullptr;
    if (mWaveIn)
        ZEVO_OS_WaveIn_Close(mWaveIn);
    mWaveIn = nullptr;
}

ZEVO_RESULT OutputWinMM::recordStop(ZEVO_OUTPUT_STATE* state, RecordInfo*)
{
    of(state)->releaseRecording();
    return ZEVO_OK;
}

// Returns the start of the block after the newest processed one, in frames within the ring. With
// 240-frame blocks, a count of 250 gives (250 % 100) * 240 = 12000. It therefore moves in whole
// blocks and wraps to 0 every 100 of them.
ZEVO_RESULT OutputWinMM::recordGetPosition(ZEVO_OUTPUT_STATE* state, RecordInfo*, unsigned int* pcm)
{
    if (!pcm)
        return ZEVO_ERR_INVALID_PARAM;
    OutputWinMM* o = of(state);
    if (!o->mRecordFrameBytes)
        return ZEVO_ERR_INTERNAL;
    const int recycled = __atomic_load_n(&o->mRecycledCount, __ATOMIC_ACQUIRE);
    *pcm = (unsigned int)((recycled % kRecordBuffers) * o->mRecordBlockBytes / o->mRecordFrameBytes);
    return ZEVO_OK;
}

// Offset and length are in bytes. Before the first recording the size is 0, so every offset is
// refused.
ZEVO_RESULT OutputWinMM::recordLock(ZEVO_OUTPUT_STATE* state, RecordInfo*, unsigned int offset, unsigned int length,
                                    void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
    OutputWinMM* o = of(state);
    const unsigned int size = (unsigned int)(kRecordBuffers * o->mRecordBlockBytes);
    if (!ptr1 || !ptr2 || !len1 || !len2)
        return ZEVO_ERR_INVALID_PARAM;
    // The outputs are cleared before failing, so a caller that ignores the result sees two empty
    // ranges and not stale pointers.
    if (offset >= size || !o->mRecordBuffer) {
        *ptr1 = *ptr2 = nullptr;
        *len1 = *len2 = 0;
        return ZEVO_ERR_INVALID_PARAM;
    }
    // A request can cover the ring at most once: with a ring of 48000 bytes, a length of 60000
    // becomes 48000.
    if (length > size)
        length = size;
    return outputRingLock(o->mRecordBuffer, (int)size, offset, length, ptr1, ptr2, len1, len2);
}

// Returns the same static object on each call, refilled each time, so the caller must not free it.
// Callbacks that are not assigned here stay null from the memset.
ZEVO_OUTPUT_DESCRIPTION* getWinMMOutputDescription()
{
    static ZEVO_OUTPUT_DESCRIPTION description;
    memset(&description, 0, sizeof(description));
    description.apiversion = ZEVO_OUTPUT_PLUGIN_VERSION;
    description.name = "Zevo WinMM Output";
    description.version = 0x00010100;
    // Selects the polling mode, in which the ring is filled through getPosition and lock.
    description.polling = 1;
    description.getnumdrivers = OutputWinMM::getNumDrivers;
    description.getdriverinfo = OutputWinMM::getDriverInfo;
    description.init = OutputWinMM::init;
    description.start = OutputWinMM::start;
    description.stop = OutputWinMM::stop;
    description.close = OutputWinMM::close;
    description.gethandle = OutputWinMM::getHandle;
    description.getposition = OutputWinMM::getPosition;
    description.lock = OutputWinMM::lock;
    description.record_getnumdrivers = OutputWinMM::recordGetNumDrivers;
    description.record_getdriverinfo = OutputWinMM::recordGetDriverInfo;
    description.record_start = OutputWinMM::recordStart;
    description.record_stop = OutputWinMM::recordStop;
    description.record_getposition = OutputWinMM::recordGetPosition;
    description.record_lock = OutputWinMM::recordLock;
    description.outputtype = ZEVO_OUTPUTTYPE_WINMM;
    // The size of the derived class, not of the base, so that the memory allocated for the object
    // has room for the wave handles, the slots and the record thread.
    description.objectsize = (int)sizeof(OutputWinMM);
    return &description;
}

} // namespace Zevo
