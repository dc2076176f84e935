// Wave layer over the audio-endpoint devices: a thread per open device moves header data to or from its stream.
#include "zevo_os_wave.h"

#include "zevo_dsp_convert.h"
#include "zevo_os_audio_endpoint.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <errno.h>
#include <mutex>
#include <new>
#include <string.h>
#include <pthread.h>
#include <vector>

namespace Zevo {

namespace {

// Plays and records headers of sample data through streams that a provider opens, either one set
// from outside or the built-in one over the audio endpoints. Opening checks the id and format and
// builds a device; the first write, or an explicit start for recording, starts the stream and a
// thread. That thread takes headers from the front of a linked queue, moves their bytes to or from
// the stream and marks them done. Caller and thread share the queue under the device's mutex.
// Closing is refused while headers are queued, so a reset, which stops the thread and hands them
// back, comes first.
std::atomic<WaveDeviceProvider*> sProvider { nullptr };

// Several endpoint codes fold into one wave result, and a code without a case becomes
// MMSYSERR_ERROR. An invalid argument comes out as WAVERR_BADFORMAT whichever endpoint call
// reported it, so a caller can't tell the two apart.
ZEVO_WAVE_RESULT fromEndpoint(ZEVO_ENDPOINT_STATUS status)
{
    switch (status) {
    case ZEVO_ENDPOINT_OK:
        return MMSYSERR_NOERROR;
    case ZEVO_ENDPOINT_E_NOTFOUND:
        return MMSYSERR_BADDEVICEID;
    case ZEVO_ENDPOINT_E_OUTOFMEMORY:
    case ZEVO_ENDPOINT_E_ERRNO(ENOMEM):
        return MMSYSERR_NOMEM;
    case ZEVO_ENDPOINT_E_ERRNO(EBUSY):
        return MMSYSERR_ALLOCATED;
    case ZEVO_ENDPOINT_E_INVALIDARG:
    case ZEVO_ENDPOINT_E_ERRNO(EINVAL):
        return WAVERR_BADFORMAT;
    default:
        return MMSYSERR_ERROR;
    }
}

/// The engine's sample format of a wave format; 0 when the layer cannot carry it.
int sampleFormatOf(const WaveFormat* f)
{
    // An extensible format counts as float by its sub-format flag alone; without the flag it goes
    // through the integer sizes below.
    const bool isFloat = f->formatTag == WAVE_FORMAT_IEEE_FLOAT
                         || (f->formatTag == WAVE_FORMAT_EXTENSIBLE && f->subFormatFloat);
    if (f->formatTag != WAVE_FORMAT_PCM && f->formatTag != WAVE_FORMAT_IEEE_FLOAT
        && f->formatTag != WAVE_FORMAT_EXTENSIBLE)
        return 0;
    // Float is carried at 32 bits and no other size, so a 64-bit float format gives 0 and is
    // refused by validFormat.
    if (isFloat)
        return f->bitsPerSample == 32 ? ZEVO_SOUND_FORMAT_PCMFLOAT : 0;
    switch (f->bitsPerSample) {
    case 8:
        return ZEVO_SOUND_FORMAT_PCM8;
    case 16:
        return ZEVO_SOUND_FORMAT_PCM16;
    case 24:
        return ZEVO_SOUND_FORMAT_PCM24;
    case 32:
        return ZEVO_SOUND_FORMAT_PCM32;
    default:
        return 0;
    }
}

// Everything later divides by blockAlign and the sample rate without looking again, so this check
// is what keeps them from being zero. blockAlign has to match the other fields exactly: 2 channels
// of 16 bits need 2 * 16 / 8 = 4. A null format is answered with false.
bool validFormat(const WaveFormat* f)
{
    return f && sampleFormatOf(f) && f->channels >= 1 && f->channels <= 32 && f->samplesPerSec >= 1000
           && f->samplesPerSec <= 384000 && f->blockAlign == f->channels * f->bitsPerSample / 8;
}

/// An endpoint's float stream in the wave format's samples (8-bit wave data is unsigned).
class EndpointWaveStream : public WaveStream
{
public:
    EndpointWaveStream(AudioEndpointStream* stream, bool capture, const WaveFormat& format)
        : mStream(stream), mFormat(format), mSampleFormat(sampleFormatOf(&format))
    {
    }
    // The wrapper owns the endpoint stream from construction on, so whoever deletes the wrapper
    // must not close the stream as well.
    ~EndpointWaveStream() override { ZEVO_OS_AudioEndpoint_Close(mStream); }

    ZEVO_WAVE_RESULT start() override { return fromEndpoint(ZEVO_OS_AudioEndpoint_Start(mStream)); }
    void wait(int timeoutMs) override
    {
        // The flag is dropped on purpose of the loop around it: the device threads look at their
        // quit flag and at the stream's room after each wait, whatever ended it.
        bool signalled = false;
        ZEVO_OS_AudioEndpoint_Wait(mStream, timeoutMs, &signalled);
    }
    uint32_t writable() override
    {
        // A failed size query reads as no room, which makes the playback thread pause and ask
        // again. With a buffer of 4800 frames, 10000 written and 7000 played, 3000 are still
        // queued and 1800 may be written.
        unsigned int buffer = 0, period = 0;
        if (ZEVO_OS_AudioEndpoint_GetBufferSize(mStream, &buffer, &period) != ZEVO_ENDPOINT_OK)
            return 0;
        // No more than a buffer ahead of where the device plays, even of a device that takes frames faster.
        const uint64_t played = framesPlayed();
        const uint64_t queued = mWritten > played ? mWritten - played : 0;
        // The test against the buffer comes before the subtraction because both are unsigned: more
        // queued than the buffer holds must give 0, not a huge count.
        return queued < buffer ? (uint32_t)(buffer - queued) : 0;
    }
    ZEVO_WAVE_RESULT write(const void* frames, uint32_t count) override
    {
        // Counts are in frames outside and in samples inside: 480 stereo frames are 960 floats.
        // The two vectors are members so that their storage is reused from one write to the next.
        const size_t samples = (size_t)count * mFormat.channels;
        mFloats.resize(samples);
        const void* source = frames;
        // The application's data is const, so 8-bit samples are flipped in a copy. Toggling the
        // top bit turns unsigned silence, 0x80, into signed 0, and 0xFF into 127.
        if (mSampleFormat == ZEVO_SOUND_FORMAT_PCM8) {
            mBytes.assign((const unsigned char*)frames, (const unsigned char*)frames + samples);
            for (unsigned char& b : mBytes)
                b ^= 0x80;
            source = mBytes.data();
        }
        convertSampleFormat(mFloats.data(), source, ZEVO_SOUND_FORMAT_PCMFLOAT, mSampleFormat, (unsigned int)samples, 1,
                            1, 1.0f, false);
        ZEVO_WAVE_RESULT result = fromEndpoint(ZEVO_OS_AudioEndpoint_Write(mStream, mFloats.data(), count));
        // Only accepted frames are counted, since writable and framesPlayed both derive their
        // answers from mWritten.
        if (result == MMSYSERR_NOERROR)
            mWritten += count;
        return result;
    }
    /// At most what the device's rate allows since it last had nothing to give: a device that has any amount at
    /// once (the file devices) captures in real time like the others.
    uint32_t read(void* frames, uint32_t maxCount) override
    {
        const auto now = std::chrono::steady_clock::now();
        // The first call only sets the clock: no time has passed, so nothing is due and it returns
        // 0.
        if (!mClockStarted) {
            mClockFrames = 0;
            mClockTime = now;
            mClockStarted = true;
        }
        const double seconds = std::chrono::duration<double>(now - mClockTime).count();
        // At 48000 Hz, 10 ms after the clock was set at frame 0, 480 frames are due. If 300 of
        // them were already captured, this call gives at most 180, even when the caller has room
        // for more.
        const uint64_t due = mClockFrames + (uint64_t)(seconds * (double)mFormat.samplesPerSec);
        if (due <= mCaptured)
            return 0;
        if (due - mCaptured < maxCount)
            maxCount = (uint32_t)(due - mCaptured);
        uint32_t total = 0;
        while (total < maxCount) {
            const float* data = nullptr;
            unsigned int available = 0;
            if (ZEVO_OS_AudioEndpoint_GetPacket(mStream, &data, &available) != ZEVO_ENDPOINT_OK)
                break;
            // Moving the clock to the present count keeps idle time from piling up as frames due,
            // which would later let a burst through at more than the device's rate.
            if (!available) {
                // The device paces itself: its count stands here now.
                mClockFrames = mCaptured + total;
                mClockTime = now;
                break;
            }
            // A packet can be larger than the room left, so it is used up over several calls. Of a
            // packet of 480 frames with room for 300, this call takes 300 and the next one starts
            // at offset 300 with 180 left.
            const unsigned int taken = available - mPacketOffset < maxCount - total ? available - mPacketOffset
                                                                                     : maxCount - total;
            char* out = (char*)frames + (size_t)total * mFormat.blockAlign;
            const size_t samples = (size_t)taken * mFormat.channels;
            convertSampleFormat(out, data + (size_t)mPacketOffset * mFormat.channels, mSampleFormat,
                                ZEVO_SOUND_FORMAT_PCMFLOAT, (unsigned int)samples, 1, 1, 1.0f, true);
            // The converter's signed 8-bit output becomes unsigned wave data by toggling the top
            // bit, the reverse of the step in write.
            if (mSampleFormat == ZEVO_SOUND_FORMAT_PCM8)
                for (size_t i = 0; i < samples; i++)
                    out[i] = (char)((unsigned char)out[i] ^ 0x80);
            total += taken;
            mPacketOffset += taken;
            // The packet is released only once it is used up, and with its whole size rather than
            // the part taken last. Until then the offset relies on GetPacket giving the same
            // packet again.
            if (mPacketOffset == available) {
                ZEVO_OS_AudioEndpoint_ReleasePacket(mStream, available);
                mPacketOffset = 0;
            }
        }
        mCaptured += total;
        return total;
    }
    /// What the device played, at most what its rate allows since the last time it held frames: a device that
    /// keeps no queue (the null and file devices take any amount at once) plays in real time like the others.
    uint64_t framesPlayed() override
    {
        unsigned int padding = 0;
        // A failed query counts as nothing queued, so the answer then comes from the clock below.
        if (ZEVO_OS_AudioEndpoint_GetPadding(mStream, &padding) != ZEVO_ENDPOINT_OK)
            padding = 0;
        const uint64_t played = padding < mWritten ? mWritten - padding : 0;
        const auto now = std::chrono::steady_clock::now();
        // While the device holds frames its own count is believed, and the clock is set to it each
        // time. The clock only takes over once the padding is 0.
        if (padding > 0 || !mClockStarted) {
            mClockFrames = played;
            mClockTime = now;
            mClockStarted = true;
            return played;
        }
        const double seconds = std::chrono::duration<double>(now - mClockTime).count();
        // If 4800 frames were taken at once at 48000 Hz and the clock was set at frame 0, 50 ms
        // later 2400 are due and 2400 is the answer; after 100 ms it reaches 4800 and stays there
        // until more is written.
        const uint64_t due = mClockFrames + (uint64_t)(seconds * (double)mFormat.samplesPerSec);
        return due < played ? due : played;
    }
    // Nothing here cuts a wait short, so stopThread may have to sit out the time-out that the
    // thread passed to wait.
    void interrupt() override { }

private:
    AudioEndpointStream* mStream;
    WaveFormat mFormat;
    int mSampleFormat;
    uint64_t mWritten = 0;
    uint64_t mCaptured = 0;
    // Where the device's own count last stood and when (see framesPlayed and read).
    bool mClockStarted = false;
    // Frames played on a playback stream, frames captured on a recording one. The two uses don't
    // meet, because a stream serves one direction.
    uint64_t mClockFrames = 0;
    std::chrono::steady_clock::time_point mClockTime;
    // Frames already taken from the packet that is still held; 0 when none is held.
    unsigned int mPacketOffset = 0;
    std::vector<float> mFloats;
    std::vector<unsigned char> mBytes;
};

/// The system's devices: the render and capture endpoints, in the endpoint layer's order.
class EndpointProvider : public WaveDeviceProvider
{
public:
    // No enumerator, or a count that was not filled in, comes out as 0 devices, so openStream then
    // refuses every id.
    uint32_t count(bool capture) override
    {
        AudioEndpointEnumerator* e = enumerate();
        int n = 0;
        if (e)
            ZEVO_OS_AudioEndpoint_GetCount(e, capture ? ZEVO_ENDPOINT_CAPTURE : ZEVO_ENDPOINT_RENDER, &n);
        delete e;
        return n > 0 ? (uint32_t)n : 0;
    }
    ZEVO_WAVE_RESULT caps(bool capture, uint32_t id, WaveCaps* caps) override
    {
        AudioEndpointEnumerator* e = enumerate();
        if (!e)
            return MMSYSERR_NODRIVER;
        char endpoint[ZEVO_ENDPOINT_ID_LENGTH + 1];
        ZEVO_WAVE_RESULT result = fromEndpoint(ZEVO_OS_AudioEndpoint_GetId(
            e, capture ? ZEVO_ENDPOINT_CAPTURE : ZEVO_ENDPOINT_RENDER, (int)id, endpoint, (int)sizeof(endpoint)));
        if (result == ZEVO_ENDPOINT_E_NOTFOUND || result == MMSYSERR_BADDEVICEID)
            result = MMSYSERR_BADDEVICEID;
        AudioEndpointFormat format = {};
        if (result == MMSYSERR_NOERROR)
            result = fromEndpoint(ZEVO_OS_AudioEndpoint_GetFriendlyName(e, endpoint, caps->name, (int)sizeof(caps->name)));
        if (result == MMSYSERR_NOERROR)
            result = fromEndpoint(ZEVO_OS_AudioEndpoint_GetMixFormat(e, endpoint, &format));
        if (result == MMSYSERR_NOERROR) {
            // Every standard format: the plug layer converts whatever the device takes.
            caps->formats = 0xFFFFF;
            caps->channels = (uint16_t)format.channels;
        }
        // The enumerator is freed on the failing paths too: each step above runs only if the one
        // before it succeeded, and all of them end here.
        delete e;
        return result;
    }
    ZEVO_WAVE_RESULT open(bool capture, uint32_t id, const WaveFormat* format, WaveStream** stream) override
    {
        AudioEndpointEnumerator* e = enumerate();
        if (!e)
            return MMSYSERR_NODRIVER;
        char endpoint[ZEVO_ENDPOINT_ID_LENGTH + 1];
        const ZEVO_ENDPOINT_FLOW flow = capture ? ZEVO_ENDPOINT_CAPTURE : ZEVO_ENDPOINT_RENDER;
        ZEVO_WAVE_RESULT result = MMSYSERR_NOERROR;
        if (ZEVO_OS_AudioEndpoint_GetId(e, flow, (int)id, endpoint, (int)sizeof(endpoint)) != ZEVO_ENDPOINT_OK)
            result = MMSYSERR_BADDEVICEID;
        AudioEndpointStream* s = nullptr;
        if (result == MMSYSERR_NOERROR) {
            AudioEndpointFormat f = { format->channels, (int)format->samplesPerSec, format->channelMask };
            // A period is 10 ms of frames, 480 at 48000 Hz. Capture then passes 20 periods, 9600
            // frames, and render one period and ten, 480 and 4800. The lowest rate validFormat
            // lets through, 1000, still gives a period of 10 frames.
            const unsigned int period = format->samplesPerSec / 100;
            result = fromEndpoint(capture ? ZEVO_OS_AudioEndpoint_OpenCapture(e, endpoint, &f, period * 20, false, &s)
                                          : ZEVO_OS_AudioEndpoint_OpenRender(e, endpoint, &f, period, period * 10, &s));
        }
        delete e;
        if (result != MMSYSERR_NOERROR)
            return result;
        *stream = new (std::nothrow) EndpointWaveStream(s, capture, *format);
        // No wrapper exists to close the endpoint stream, so it is closed by hand; past this point
        // the wrapper's destructor does it.
        if (!*stream) {
            ZEVO_OS_AudioEndpoint_Close(s);
            return MMSYSERR_NOMEM;
        }
        return MMSYSERR_NOERROR;
    }

private:
    // Builds a new list for each call, so an id is an index into the devices as they stand at that
    // moment. The caller deletes the result; null means that there was no memory or that the
    // enumeration failed.
    static AudioEndpointEnumerator* enumerate()
    {
        AudioEndpointEnumerator* e = new (std::nothrow) AudioEndpointEnumerator();
        if (e && ZEVO_OS_AudioEndpoint_Enumerate(e) != ZEVO_ENDPOINT_OK) {
            delete e;
            e = nullptr;
        }
        return e;
    }
};

EndpointProvider sEndpoints;

// Looked up again for each call and not kept by an open device, which holds just the stream it was
// given. The acquire pairs with the release in ZEVO_OS_Wave_SetProvider, so a provider filled in
// before it was set is seen complete.
WaveDeviceProvider* provider()
{
    WaveDeviceProvider* p = sProvider.load(std::memory_order_acquire);
    return p ? p : &sEndpoints;
}

/// What wave-out and wave-in share: the stream, the header queue and the thread that serves it.
struct WaveDevice
{
    WaveStream* mStream = nullptr;
    WaveFormat mFormat = {};
    // Guards the queue, the progress through its first header and, once the thread runs, the
    // stream's reads, writes and position. The stream's wait is called without it.
    std::mutex mMutex;
    // Wakes the thread from a pause of its own when the device is closed.
    std::condition_variable mWake;
    WaveHeader* mHead = nullptr;
    WaveHeader* mTail = nullptr;
    pthread_t mThread {};
    bool mThreadRunning = false;
    std::atomic<bool> mQuit { false };
    std::atomic<bool> mStarted { false };

    // The caller holds mMutex. The header itself is the list node and is not copied, so the
    // application must keep it and its data in place until WHDR_DONE is set. The thread isn't
    // woken; it finds the header on its next pass.
    void enqueue(WaveHeader* header)
    {
        header->lpNext = nullptr;
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        if (mTail)
            mTail->lpNext = header;
        else
            mHead = header;
        mTail = header;
    }
    // The caller holds mMutex. The link is read before it is cleared, and the tail is cleared with
    // the last header, or the next enqueue would append to a header already given back.
    WaveHeader* dequeue()
    {
        WaveHeader* header = mHead;
        if (header) {
            mHead = header->lpNext;
            if (!mHead)
                mTail = nullptr;
            header->lpNext = nullptr;
            header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        }
        return header;
    }
    void stopThread()
    {
        mQuit = true;
        {
            // Taking the mutex for a moment closes a gap: the thread may have just found mQuit
            // false and not be asleep yet. It holds the mutex until it sleeps, so once the lock is
            // had here the notification can't be missed.
            std::lock_guard<std::mutex> lock(mMutex);
        }
        mWake.notify_all();
        if (mStream)
            mStream->interrupt();
        // Joining comes before the flags are cleared, because a thread that saw mQuit go back to
        // false would run on. Clearing them afterwards lets the same device be started again.
        if (mThreadRunning)
            pthread_join(mThread, nullptr);
        mThreadRunning = false;
        mQuit = false;
        mStarted = false;
    }
    // A template because run is not virtual: the thread gets the derived type's pointer and calls
    // that type's run. The device must therefore outlive the thread, which closeDevice ensures by
    // stopping it first.
    template <class Device> bool startThread(Device* device, const char* name)
    {
        auto entry = [](void* arg) -> void* {
            ((Device*)arg)->run();
            return nullptr;
        };
        if (pthread_create(&mThread, nullptr, entry, device) != 0)
            return false;
        // Linux takes thread names of at most 15 characters; a longer one is refused, and the
        // result isn't looked at here.
        pthread_setname_np(mThread, name);
        mThreadRunning = true;
        return true;
    }
    // Marks every queued header done, in order, without calling the recording callback. It runs
    // when no thread is serving the queue, so no header goes back while its data is in use.
    void returnAll()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        while (dequeue()) {
        }
    }
};

ZEVO_WAVE_RESULT openStream(bool capture, uint32_t id, const WaveFormat* format, WaveDevice* device)
{
    // The id is tested before the format, so a call with both wrong reports the device id. The
    // format is copied because the device goes on using it after the caller's own may be gone.
    if (id >= provider()->count(capture))
        return MMSYSERR_BADDEVICEID;
    if (!validFormat(format))
        return WAVERR_BADFORMAT;
    device->mFormat = *format;
    return provider()->open(capture, id, format, &device->mStream);
}

ZEVO_WAVE_RESULT prepare(WaveHeader* header)
{
    if (!header || !header->lpData)
        return MMSYSERR_INVALPARAM;
    // Both queue flags are cleared so that a header used before starts afresh; other flags, such
    // as the loop marks, are kept.
    header->dwFlags = (header->dwFlags & ~(WHDR_DONE | WHDR_INQUEUE)) | WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT unprepare(WaveHeader* header)
{
    if (!header)
        return MMSYSERR_INVALPARAM;
    // A queued header is still linked into the list and read by the thread, so it has to be
    // finished or reset first.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

} // namespace

struct WaveOut : WaveDevice
{
    // Bytes of the first header already handed over; it moves in whole frames.
    uint32_t mOffset = 0;
    uint32_t mLoopsLeft = 0;
    // The stream's played count at the last start or reset. The stream counts on from when it was
    // opened, so positions are given relative to this.
    uint64_t mPositionBase = 0;
    // Frames handed to the stream since it was opened, in the stream's count of frames played.
    uint64_t mTransferred = 0;

    // Both marks must be on the same header: a loop that begins in one header and ends in another
    // is played as plain headers.
    static bool loops(const WaveHeader* h)
    {
        return (h->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    }

    /// Frames the device may take now. A looping buffer is one the application writes behind the play position:
    /// the device reads it at most a quarter of its length ahead of that position, so that the block written
    /// behind the position is never the one being read (for rings of three or more blocks).
    uint32_t room(uint32_t frames)
    {
        if (!mHead || !loops(mHead))
            return frames;
        const uint64_t played = mStream->framesPlayed();
        const uint64_t ahead = mTransferred > played ? mTransferred - played : 0;
        // A ring of 16384 bytes with 4-byte frames holds 4096 frames, so the limit is 1024. With
        // 5000 frames handed over and 4400 played, 600 are ahead and 424 more may go.
        const uint64_t limit = mHead->dwBufferLength / mFormat.blockAlign / 4;
        const uint64_t left = ahead < limit ? limit - ahead : 0;
        return left < frames ? (uint32_t)left : frames;
    }

    void run()
    {
        while (!mQuit.load()) {
            mStream->wait(20);
            if (mQuit.load())
                break;
            std::unique_lock<std::mutex> lock(mMutex);
            uint32_t frames = room(mStream->writable());
            // Decided before the loop uses up frames, so a pass that handed something over goes
            // straight back to the stream's wait.
            const bool idle = frames == 0 || !mHead;
            while (frames && mHead) {
                WaveHeader* h = mHead;
                const uint32_t left = (h->dwBufferLength - mOffset) / mFormat.blockAlign;
                const uint32_t count = left < frames ? left : frames;
                if (count && mStream->write(h->lpData + mOffset, count) != MMSYSERR_NOERROR)
                    return;
                mTransferred += count;
                mOffset += count * mFormat.blockAlign;
                frames -= count;
                // A tail shorter than a frame is dropped: 10 bytes with 4-byte frames play as 2
                // frames, and the last 2 bytes count as finished.
                if (h->dwBufferLength - mOffset < mFormat.blockAlign) {
                    mOffset = 0;
                    const bool loop = loops(h);
                    // This value loops without end; the header then leaves the queue only through
                    // a reset.
                    if (loop && mLoopsLeft == 0xFFFFFFFFu)
                        continue;
                    // dwLoops is the total number of passes: 3 goes to 2, then to 1, and the third
                    // end takes the header off. Both 0 and 1 play it once.
                    if (loop && mLoopsLeft > 1) {
                        mLoopsLeft--;
                        continue;
                    }
                    dequeue();
                    // The next header's count is loaded here because ZEVO_OS_WaveOut_Write loads
                    // it only for a header that enters an empty queue.
                    mLoopsLeft = mHead ? mHead->dwLoops : 0;
                }
            }
            // Nothing to hand over, or the device may take nothing yet: look again once it has played on.
            if (idle)
                mWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return mQuit.load(); });
        }
    }
};

struct WaveIn : WaveDevice
{
    WaveInProc mCallback = nullptr;
    uintptr_t mInstance = 0;

    // Fills headers in queue order and goes on while the stream gives data. With no header queued
    // it doesn't read at all, leaving the captured sound in the stream.
    void run()
    {
        while (!mQuit.load()) {
            mStream->wait(20);
            bool idle = false;
            while (!mQuit.load()) {
                WaveHeader* done = nullptr;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    WaveHeader* h = mHead;
                    idle = !h;
                    if (!h)
                        break;
                    const uint32_t room = (h->dwBufferLength - h->dwBytesRecorded) / mFormat.blockAlign;
                    const uint32_t got = room ? mStream->read(h->lpData + h->dwBytesRecorded, room) : 0;
                    h->dwBytesRecorded += got * mFormat.blockAlign;
                    idle = !got;
                    // Full means that not one more whole frame fits. A header partly filled stays
                    // at the front and is continued on a later pass.
                    if (h->dwBufferLength - h->dwBytesRecorded < mFormat.blockAlign)
                        done = dequeue();
                    else if (!got)
                        break;
                }
                // Called without the mutex so that the callback may queue the header again through
                // ZEVO_OS_WaveIn_AddBuffer, which locks it. It runs on the device's own thread, so
                // it must not reset or close the device: that would have the thread join itself.
                if (done && mCallback)
                    mCallback(this, WIM_DATA, mInstance, (uintptr_t)done, 0);
            }
            // No buffer, or the device had nothing yet: look again once it has captured on.
            if (idle) {
                std::unique_lock<std::mutex> lock(mMutex);
                mWake.wait_for(lock, std::chrono::milliseconds(5), [this] { return mQuit.load(); });
            }
        }
    }
};

namespace {

template <class Device> ZEVO_WAVE_RESULT openDevice(Device** handle, bool capture, uint32_t id, const WaveFormat* format)
{
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = nullptr;
    Device* device = new (std::nothrow) Device();
    if (!device)
        return MMSYSERR_NOMEM;
    // The handle stays null unless everything succeeded. No thread is started here, so a failed
    // open has only the device object to delete.
    ZEVO_WAVE_RESULT result = openStream(capture, id, format, device);
    if (result != MMSYSERR_NOERROR) {
        delete device;
        return result;
    }
    *handle = device;
    return MMSYSERR_NOERROR;
}

template <class Device> ZEVO_WAVE_RESULT closeDevice(Device* handle)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> lock(handle->mMutex);
        // The application still counts on getting these headers back, so the device stays open and
        // usable and the caller resets it before trying again.
        if (handle->mHead)
            return WAVERR_STILLPLAYING;
    }
    // The thread uses the stream and the device, so it has to end before either is deleted. The
    // device is deleted by its own type, as WaveDevice has no virtual destructor.
    handle->stopThread();
    delete handle->mStream;
    delete handle;
    return MMSYSERR_NOERROR;
}

} // namespace

// Null brings back the system's devices. The provider is not owned here and has to live for as
// long as it is set.
void ZEVO_OS_Wave_SetProvider(WaveDeviceProvider* p) { sProvider.store(p, std::memory_order_release); }

uint32_t ZEVO_OS_WaveOut_GetNumDevs() { return provider()->count(false); }

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_GetDevCaps(uint32_t id, WaveCaps* caps)
{
    if (!caps)
        return MMSYSERR_INVALPARAM;
    // Cleared before the id is checked, so a bad id leaves zeros and not old contents.
    memset(caps, 0, sizeof(*caps));
    if (id >= provider()->count(false))
        return MMSYSERR_BADDEVICEID;
    return provider()->caps(false, id, caps);
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Open(WaveOut** handle, uint32_t id, const WaveFormat* format)
{
    return openDevice(handle, false, id, format);
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_PrepareHeader(WaveOut* handle, WaveHeader* header)
{
    return handle ? prepare(header) : MMSYSERR_INVALHANDLE;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_UnprepareHeader(WaveOut* handle, WaveHeader* header)
{
    return handle ? unprepare(header) : MMSYSERR_INVALHANDLE;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Write(WaveOut* handle, WaveHeader* header)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    if (!header || !(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    {
        std::lock_guard<std::mutex> lock(handle->mMutex);
        // An empty queue means this header is played next, so its progress starts here. Behind
        // other headers these values belong to the one playing and must be left alone.
        if (!handle->mHead) {
            handle->mOffset = 0;
            handle->mLoopsLeft = header->dwLoops;
        }
        handle->enqueue(header);
    }
    if (!handle->mStarted) {
        ZEVO_WAVE_RESULT result = handle->mStream->start();
        if (result != MMSYSERR_NOERROR) {
            handle->returnAll();
            return result;
        }
        handle->mStarted = true;
        // Taken before the thread exists, so that no frame of this header is handed over before
        // the base is set.
        handle->mPositionBase = handle->mStream->framesPlayed();
        if (!handle->startThread(handle, "Zevo wave out")) {
            handle->mStarted = false;
            handle->returnAll();
            return MMSYSERR_NOMEM;
        }
    }
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_GetPosition(WaveOut* handle, uint64_t* bytes)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    if (!bytes)
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(handle->mMutex);
    // A device that isn't running reports 0, since base minus base is 0. With a base of 4800, 7200
    // played and 4-byte frames, the position is 2400 * 4 = 9600 bytes.
    const uint64_t played = handle->mStarted ? handle->mStream->framesPlayed() : handle->mPositionBase;
    *bytes = (played > handle->mPositionBase ? played - handle->mPositionBase : 0) * handle->mFormat.blockAlign;
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Reset(WaveOut* handle)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    // The thread is stopped before the headers go back, so none is marked done while it is being
    // read. mTransferred is kept, because it is compared with the stream's played count, which a
    // reset doesn't restart. The next write starts the stream and the thread again.
    handle->stopThread();
    handle->returnAll();
    std::lock_guard<std::mutex> lock(handle->mMutex);
    handle->mPositionBase = handle->mStream->framesPlayed();
    handle->mOffset = 0;
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveOut_Close(WaveOut* handle) { return closeDevice(handle); }

uint32_t ZEVO_OS_WaveIn_GetNumDevs() { return provider()->count(true); }

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_GetDevCaps(uint32_t id, WaveCaps* caps)
{
    if (!caps)
        return MMSYSERR_INVALPARAM;
    memset(caps, 0, sizeof(*caps));
    if (id >= provider()->count(true))
        return MMSYSERR_BADDEVICEID;
    return provider()->caps(true, id, caps);
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Open(WaveIn** handle, uint32_t id, const WaveFormat* format, WaveInProc callback,
                                     uintptr_t instance)
{
    ZEVO_WAVE_RESULT result = openDevice(handle, true, id, format);
    // Setting these after the open is early enough: the thread that reads them doesn't exist
    // before ZEVO_OS_WaveIn_Start.
    if (result == MMSYSERR_NOERROR) {
        (*handle)->mCallback = callback;
        (*handle)->mInstance = instance;
    }
    return result;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_PrepareHeader(WaveIn* handle, WaveHeader* header)
{
    return handle ? prepare(header) : MMSYSERR_INVALHANDLE;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_UnprepareHeader(WaveIn* handle, WaveHeader* header)
{
    return handle ? unprepare(header) : MMSYSERR_INVALHANDLE;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_AddBuffer(WaveIn* handle, WaveHeader* header)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    if (!header || !(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    std::lock_guard<std::mutex> lock(handle->mMutex);
    // The thread appends at this count, so a header used before would look full, or be filled from
    // the middle, without the reset. Headers may be added before the start; they wait in the
    // queue.
    header->dwBytesRecorded = 0;
    handle->enqueue(header);
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Start(WaveIn* handle)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    // A second start is answered with success and does nothing, which keeps a second thread from
    // serving the same queue.
    if (handle->mStarted)
        return MMSYSERR_NOERROR;
    ZEVO_WAVE_RESULT result = handle->mStream->start();
    if (result != MMSYSERR_NOERROR)
        return result;
    handle->mStarted = true;
    if (!handle->startThread(handle, "Zevo wave in")) {
        handle->mStarted = false;
        return MMSYSERR_NOMEM;
    }
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Reset(WaveIn* handle)
{
    if (!handle)
        return MMSYSERR_INVALHANDLE;
    // A header that was partly filled goes back with dwBytesRecorded telling how much of it holds
    // sound. The application sees the returned headers by their WHDR_DONE flag, as no callback is
    // made for them.
    handle->stopThread();
    handle->returnAll();
    return MMSYSERR_NOERROR;
}

ZEVO_WAVE_RESULT ZEVO_OS_WaveIn_Close(WaveIn* handle) { return closeDevice(handle); }

} // namespace Zevo
