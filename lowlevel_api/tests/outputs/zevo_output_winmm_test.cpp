// The wave-out output over fake wave devices: fallback without a device, the open results, the looping ring the
// device plays and the engine fills, and wave-in recording with its 100 circulating buffers.
#include "zevo_os_output.h"
#include "zevo_os_wave.h"
#include "zevo_output.h"
#include "zevo_output_manager.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

/// A device stream the test drives: the device takes frames when the test plays them, and captures what the
/// test hands it.
class FakeWaveStream : public WaveStream
{
public:
    explicit FakeWaveStream(const WaveFormat& format) : mFormat(format) { }

    ZEVO_WAVE_RESULT start() override { return MMSYSERR_NOERROR; }
    void wait(int timeoutMs) override
    {
        // Returns on room to write, on captured data, on an interrupt or at the timeout. An
        // interrupt sent before the wait is remembered in the flag, so it is not lost, and
        // clearing the flag makes it end one wait only.
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [&] { return mCredit > 0 || !mCaptured.empty() || mInterrupted; });
        mInterrupted = false;
    }
    uint32_t writable() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCredit;
    }
    ZEVO_WAVE_RESULT write(const void* frames, uint32_t count) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const char* bytes = (const char*)frames;
        mPlayed.insert(mPlayed.end(), bytes, bytes + (size_t)count * mFormat.blockAlign);
        // Stops at zero, since the unsigned credit would wrap to a huge value: a credit of 10 and
        // a write of 12 leave 0.
        mCredit -= count < mCredit ? count : mCredit;
        mFramesWritten += count;
        // A device that does not queue counts frames as played the moment it takes them, so
        // nothing is ever outstanding until queueUpTo is called.
        if (!mQueueing)
            mFramesPlayed += count;
        // Keeps the high-water mark of unplayed frames: 1500 written and 500 played make 1000. It
        // is taken at each write, because a test that polled could miss a short peak.
        if (mFramesWritten - mFramesPlayed > mMostQueued)
            mMostQueued = mFramesWritten - mFramesPlayed;
        mChanged.notify_all();
        return MMSYSERR_NOERROR;
    }
    uint32_t read(void* frames, uint32_t maxCount) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Hands out whole frames only: 10 captured bytes at 4 bytes a frame give 2 frames and
        // leave 2 bytes behind. Since capture waits for an empty queue, it must be given whole
        // frames.
        uint32_t count = (uint32_t)(mCaptured.size() / mFormat.blockAlign);
        if (count > maxCount)
            count = maxCount;
        const size_t bytes = (size_t)count * mFormat.blockAlign;
        std::copy(mCaptured.begin(), mCaptured.begin() + (long)bytes, (char*)frames);
        mCaptured.erase(mCaptured.begin(), mCaptured.begin() + (long)bytes);
        // Wakes capture, which waits for the queue to run empty.
        mChanged.notify_all();
        return count;
    }
    uint64_t framesPlayed() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFramesPlayed;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mInterrupted = true;
        mChanged.notify_all();
    }

    /// Lets the device play `frames` frames and waits until the layer has handed them over.
    void play(uint32_t frames)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCredit += frames;
        mChanged.notify_all();
        // The credit falls only in write, so zero means the frames have arrived in mPlayed. The
        // wait is limited to 30 seconds, so a stalled layer fails the test instead of hanging it.
        EXPECT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mCredit == 0; }));
    }
    /// Captures bytes and waits until the layer has taken them.
    void capture(const std::vector<char>& bytes)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mCaptured.insert(mCaptured.end(), bytes.begin(), bytes.end());
        mChanged.notify_all();
        // An empty queue shows that read has fetched the bytes, not that the layer has finished
        // with them. Tests therefore poll the record position afterwards.
        EXPECT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mCaptured.empty(); }));
    }
    std::vector<char> played()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPlayed;
    }
    /// From now on the device queues what it takes, room for `frames` frames, and plays only on `playQueued`.
    void queueUpTo(uint32_t frames)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueueing = true;
        // Sets the credit instead of adding to it, so the room is exactly `frames` whatever was
        // left before.
        mCredit = frames;
        mChanged.notify_all();
    }
    /// Plays queued frames, which makes as much room again.
    void playQueued(uint32_t frames)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const uint64_t queued = mFramesWritten - mFramesPlayed;
        mFramesPlayed += frames < queued ? frames : queued;
        mCredit += frames;
        mChanged.notify_all();
    }
    /// Waits until the device holds at least `frames` queued frames.
    bool waitQueued(uint64_t frames)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return mFramesWritten - mFramesPlayed >= frames; });
    }
    /// Frames played and frames taken so far, and the most it ever held unplayed.
    void counts(uint64_t* played, uint64_t* written, uint64_t* mostQueued)
    {
        // The three values are copied under one lock, so they belong to the same moment and
        // written minus played is a true queue length.
        std::lock_guard<std::mutex> lock(mMutex);
        *played = mFramesPlayed;
        *written = mFramesWritten;
        *mostQueued = mMostQueued;
    }

    // Set once by the constructor and not changed afterwards, so tests and the layer can read it
    // without the lock.
    WaveFormat mFormat;

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    // Frames the device will still accept. Tests raise it, write lowers it, and at zero the layer
    // has to wait.
    uint32_t mCredit = 0;
    // Does not pass mFramesWritten, because playQueued stops at what is queued. The unsigned
    // difference of the two is thus the unplayed amount and cannot wrap.
    uint64_t mFramesPlayed = 0;
    uint64_t mFramesWritten = 0;
    uint64_t mMostQueued = 0;
    bool mQueueing = false;
    // Collects all bytes written, so in queueing mode it also holds frames that do not count as
    // played yet.
    std::vector<char> mPlayed;
    std::deque<char> mCaptured;
    bool mInterrupted = false;
};

/// Fake wave devices installed for the lifetime of the object.
class FakeWaveDevices : public WaveDeviceProvider
{
public:
    FakeWaveDevices(uint32_t outputs, uint32_t inputs) : mOutputs(outputs), mInputs(inputs)
    {
        // Registers the object for the whole process. Tests declare it before the engine, so the
        // engine is destroyed first and closes its streams while the provider is still installed.
        ZEVO_OS_Wave_SetProvider(this);
    }
    ~FakeWaveDevices() override
    {
        ZEVO_OS_Wave_SetProvider(nullptr);
    }
    uint32_t count(bool capture) override { return capture ? mInputs : mOutputs; }
    ZEVO_WAVE_RESULT caps(bool capture, uint32_t id, WaveCaps* caps) override
    {
        snprintf(caps->name, sizeof(caps->name), "%s %u", capture ? "Fake Microphone" : "Fake Speakers", id);
        caps->formats = mInputFormats;
        caps->channels = 2;
        // The capabilities are filled in even when a failure is returned, so a test can see that
        // the result is checked and not just the contents.
        return mCapsResult;
    }
    ZEVO_WAVE_RESULT open(bool capture, uint32_t, const WaveFormat* format, WaveStream** stream) override
    {
        const ZEVO_WAVE_RESULT result = capture ? mInOpenResult : mOutOpenResult;
        // A refused open leaves *stream as it was and creates no stream, so mOut or mIn still
        // names the one opened before.
        if (result != MMSYSERR_NOERROR)
            return result;
        // The stream goes to the caller through *stream and is not deleted here. mOut and mIn are
        // plain pointers to the newest stream of each direction, usable only while the layer keeps
        // it open.
        FakeWaveStream* made = new FakeWaveStream(*format);
        (capture ? mIn : mOut) = made;
        *stream = made;
        return MMSYSERR_NOERROR;
    }

    uint32_t mOutputs;
    uint32_t mInputs;
    ZEVO_WAVE_RESULT mOutOpenResult = MMSYSERR_NOERROR;
    ZEVO_WAVE_RESULT mInOpenResult = MMSYSERR_NOERROR;
    ZEVO_WAVE_RESULT mCapsResult = MMSYSERR_NOERROR;
    // A single format bit by default, so that the recording device can report one definite rate.
    uint32_t mInputFormats = WAVE_FORMAT_48S16;
    FakeWaveStream* mOut = nullptr;
    FakeWaveStream* mIn = nullptr;
};

/// Waits until `done` holds, looking again whenever the capture device's thread may have moved on.
bool eventually(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the clock, so one that already holds succeeds at once. It may
    // run very many times, so it must be cheap and repeatable.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/// An engine on the wave-out output that mixes when the test updates it.
struct WinMMEngine
{
    Instance s;
    // Points into the engine's current output, as d does. Both are null before init and must not
    // be used once the engine is released.
    ZEVO_OUTPUT_STATE* state = nullptr;
    ZEVO_OUTPUT_DESCRIPTION* d = nullptr;

    ZEVO_RESULT init()
    {
        ZEVO_RESULT result = s.system->setOutput(ZEVO_OUTPUTTYPE_WINMM);
        if (result == ZEVO_OK)
            result = s.system->init(8, ZEVO_INIT_MIX_FROM_UPDATE, nullptr);
        // Looked up after init because a fallback may have changed the output by then, and also
        // after a failed init, as long as an output exists.
        if (s->mOutput) {
            state = &s->mOutput->mState;
            d = &s->mOutput->mDescription;
        }
        return result;
    }
    /// The engine's block length and the number of blocks of the ring.
    void ringBlocks(unsigned int* blockLength, unsigned int* blocks)
    {
        int count = 0;
        EXPECT_EQ(s->getDSPBufferSize(blockLength, &count), ZEVO_OK);
        *blocks = (unsigned int)count;
    }
};

TEST(OutputWinMM, WithoutAWaveOutDeviceTheEngineRunsOnNoSound)
{
    FakeWaveDevices devices(0, 0);
    WinMMEngine e;
    // Set up before init, because the message is logged while the engine starts.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ASSERT_EQ(e.init(), ZEVO_OK);
    EXPECT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
    EXPECT_TRUE(log.contains("No output sound devices found"));
}

TEST(OutputWinMM, RunsInStereoSixteenBitAtTheSystemRateAndNamesItsDevices)
{
    FakeWaveDevices devices(2, 0);
    WinMMEngine e;
    // Asks for six speakers and an unusual rate: the rate has to reach the device, while the
    // channels stay at two. Stereo 16-bit makes 2 * 2 = 4 bytes a frame and 44100 * 4 = 176400
    // bytes a second.
    ASSERT_EQ(e.s.system->setSoftwareFormat(44100, ZEVO_SPEAKERMODE_5POINT1, 0), ZEVO_OK);
    ASSERT_EQ(e.init(), ZEVO_OK);
    ASSERT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WINMM);
    EXPECT_EQ(e.s->mOutput->mNumChannels, 2);
    EXPECT_EQ(e.s->mOutput->mFormat, ZEVO_SOUND_FORMAT_PCM16);
    ASSERT_NE(devices.mOut, nullptr);
    EXPECT_EQ(devices.mOut->mFormat.samplesPerSec, 44100u);
    EXPECT_EQ(devices.mOut->mFormat.channels, 2);
    EXPECT_EQ(devices.mOut->mFormat.bitsPerSample, 16);
    EXPECT_EQ(devices.mOut->mFormat.blockAlign, 4);
    EXPECT_EQ(devices.mOut->mFormat.avgBytesPerSec, 44100u * 4);
    int count = 0;
    ASSERT_EQ(e.s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    char name[64];
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
    int channels = 0;
    // The capacity of 8 leaves seven characters and the terminator. The null arguments show that a
    // caller may leave out values it does not want.
    ASSERT_EQ(e.d->getdriverinfo(e.state, 1, name, 8, nullptr, nullptr, &mode, &channels), ZEVO_OK);
    EXPECT_STREQ(name, "Fake Sp") << "at most capacity - 1 bytes";
    EXPECT_EQ(mode, ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(channels, 2);
}

struct OpenCase
{
    ZEVO_WAVE_RESULT wave;
    const char* text;
    ZEVO_RESULT result;
};

TEST(OutputWinMM, OpenFailuresKeepTheirMeaning)
{
    const OpenCase cases[] = {
        {MMSYSERR_BADDEVICEID, "Specified device ID is out of range.", ZEVO_ERR_OUTPUT_INIT},
        {MMSYSERR_ALLOCATED, "Specified resource is already allocated.", ZEVO_ERR_OUTPUT_IN_USE},
        {MMSYSERR_NOMEM, "Unable to allocate or lock memory.", ZEVO_ERR_OUTPUT_INIT},
        {WAVERR_BADFORMAT, "Attempted to open with an unsupported wave format.", ZEVO_ERR_FORMAT},
        {WAVERR_SYNC, "Attempted to open a synchronous driver without specifying the WAVE_ALLOWSYNC flag.",
         ZEVO_ERR_OUTPUT_INIT},
        {MMSYSERR_ERROR, "Unknown Error trying to open wave device!.", ZEVO_ERR_OUTPUT_INIT},
    };
    FakeWaveDevices devices(1, 0);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    // init has already opened the device, so the output is stopped first; each case then runs
    // start alone, with the open result it sets.
    ASSERT_EQ(e.d->stop(e.state), ZEVO_OK);
    for (const OpenCase& c : cases) {
        devices.mOutOpenResult = c.wave;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(e.d->start(e.state), c.result) << c.text;
        EXPECT_TRUE(log.contains(c.text)) << c.text;
        // Starts as a non-null value, so the check proves that gethandle writes null after a
        // failed start and does not just leave the variable alone.
        void* handle = (void*)1;
        EXPECT_EQ(e.d->gethandle(e.state, &handle), ZEVO_OK);
        EXPECT_EQ(handle, nullptr);
    }
    devices.mOutOpenResult = MMSYSERR_NOERROR;
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    EXPECT_EQ(e.d->start(e.state), ZEVO_OK);
    EXPECT_TRUE(log.contains("Opened wave device successfully"));
    // Without an open device the position query fails, and says so, rather than inventing a position.
    ASSERT_EQ(e.d->stop(e.state), ZEVO_OK);
    unsigned int position = 77;
    EXPECT_EQ(e.d->getposition(e.state, &position), ZEVO_ERR_OUTPUT_DRIVER_CALL);
    EXPECT_EQ(position, 77u);
    // Starts the output again, so the release at the end of the scope meets a running output as it
    // would after a plain init.
    ASSERT_EQ(e.d->start(e.state), ZEVO_OK);
}

TEST(OutputWinMM, TheDeviceLoopsOverTheRingAndTheLockWrapsAtItsEnd)
{
    FakeWaveDevices devices(1, 0);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    unsigned int blockLength = 0, blocks = 0;
    e.ringBlocks(&blockLength, &blocks);
    // The ring's size in bytes at two channels of two bytes: four blocks of 1024 frames would make
    // 16384.
    const unsigned int ring = blockLength * blocks * 2 * 2;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // The range starts 40 bytes before the end and asks for 100, so it splits into 40 bytes at the
    // end and 60 at the start.
    ASSERT_EQ(e.d->lock(e.state, ring - 40, 100, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(l1, 40u);
    EXPECT_EQ(l2, 60u);
    void* start = nullptr;
    void* none = nullptr;
    // An offset equal to the ring size counts as 0, so this lock returns the ring's first address,
    // which the rest of the test works from.
    ASSERT_EQ(e.d->lock(e.state, ring, 8, &start, &none, &l1, &l2), ZEVO_OK);
    EXPECT_EQ((char*)p1 + 40, (char*)start + ring) << "offsets are taken modulo the ring";
    EXPECT_EQ(p2, start) << "the range passes the end of the ring and goes on at its start";
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(l2, 0u);

    // The device plays the ring more than once: what it played is the ring again and again.
    memset(start, 0, ring);
    // Steps of 7 run through all 256 byte values before repeating (3, 10, 17 and so on), so a copy
    // shifted by a few bytes does not match.
    for (unsigned int i = 0; i < ring; i++)
        ((unsigned char*)start)[i] = (unsigned char)(i * 7 + 3);
    // A frame has 4 bytes, so ring / 4 frames are one lap. Two laps and 10 frames make 2 * ring +
    // 40 bytes.
    devices.mOut->play(ring / 4 * 2 + 10);
    std::vector<char> played = devices.mOut->played();
    ASSERT_EQ(played.size(), (size_t)ring * 2 + 40);
    // Compares the whole second lap and the 40 bytes of the third, the parts that come out right
    // only if reading wraps to the start at the ring's end.
    EXPECT_EQ(memcmp(played.data() + ring, start, ring), 0);
    EXPECT_EQ(memcmp(played.data() + 2 * (size_t)ring, start, 40), 0);

    unsigned int position = 0;
    ASSERT_EQ(e.d->getposition(e.state, &position), ZEVO_OK);
    EXPECT_EQ(position, ring / 4 * 2 + 10) << "samples from bytes played, counted past the ring's end";
}

/// The ring ranges the engine locks to mix into.
std::mutex gLockedMutex;
// Pairs of byte offset and length, as passed to the lock. Guarded by gLockedMutex, because the
// lock is not bound to the test's thread.
std::vector<std::pair<unsigned int, unsigned int>> gLocked;
// The output's own lock function, kept so that recordingLock can pass the call on. It has to be
// set before recordingLock is installed.
ZEVO_OUTPUT_LOCK_CALLBACK gRingLock = nullptr;

ZEVO_RESULT recordingLock(ZEVO_OUTPUT_STATE* state, unsigned int offset, unsigned int length, void** ptr1,
                          void** ptr2, unsigned int* len1, unsigned int* len2)
{
    {
        std::lock_guard<std::mutex> lock(gLockedMutex);
        gLocked.emplace_back(offset, length);
    }
    // Forwards after the mutex has been released, so the real lock never runs while the list is
    // held.
    return gRingLock(state, offset, length, ptr1, ptr2, len1, len2);
}

TEST(OutputWinMM, TheEngineNeverMixesWhereTheDeviceStillReadsTheRing)
{
    // A device that would take ten rings at once: it reads the looping ring at most a quarter ahead of where it
    // plays, and the blocks the engine mixes behind the play position never meet the frames it has taken and
    // not played yet.
    FakeWaveDevices devices(1, 0);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    unsigned int blockLength = 0, blocks = 0;
    e.ringBlocks(&blockLength, &blocks);
    const unsigned int ringFrames = blockLength * blocks;
    const unsigned int frameBytes = 2 * 2;
    // The most the layer may read ahead: 1024 frames of a 4096-frame ring.
    const unsigned int limit = ringFrames / 4;
    gRingLock = e.d->lock;
    // Replaced after init, so what the engine locked while starting is not recorded.
    e.d->lock = recordingLock;
    // Room for ten rings means that the device itself never holds the layer back here; a stop at a
    // quarter has to come from the layer.
    devices.mOut->queueUpTo(ringFrames * 10);
    ASSERT_TRUE(devices.mOut->waitQueued(limit));
    int overlaps = 0;
    {
        uint64_t played = 0, written = 0, most = 0;
        devices.mOut->counts(&played, &written, &most);
        EXPECT_EQ(written, (uint64_t)limit) << "the device takes a quarter of the ring before it plays";
    }
    int mixed = 0;
    // Three times round the ring in steps that end anywhere in a block.
    for (unsigned int step = 0; step < 3 * 4 * blocks; step++) {
        // With blocks of 1024 frames a step is 348. Three steps make 1044, 20 more than a block,
        // so the play position drifts through the block instead of hitting the same places.
        devices.mOut->playQueued(blockLength / 3 + 7);
        // The layer has to refill its quarter before the counts are taken. It then has no reason
        // to write until the next playQueued, so the counts still hold while update mixes.
        ASSERT_TRUE(devices.mOut->waitQueued(limit)) << step;
        uint64_t played = 0, written = 0, most = 0;
        devices.mOut->counts(&played, &written, &most);
        {
            std::lock_guard<std::mutex> lock(gLockedMutex);
            // Drops earlier ranges, so that those checked below belong to this update and to the
            // counts just taken.
            gLocked.clear();
        }
        ASSERT_EQ(e.s.system->update(), ZEVO_OK);
        std::lock_guard<std::mutex> lock(gLockedMutex);
        // The device's unplayed frames lie from its play position on, in ring bytes.
        const uint64_t ring = (uint64_t)ringFrames * frameBytes;
        const uint64_t from = played * frameBytes % ring;
        const uint64_t taken = (written - played) * frameBytes;
        for (const auto& range : gLocked) {
            mixed++;
            // Measures how far each frame lies ahead of the play position around the ring; adding
            // ring first keeps the unsigned value from going negative. With a ring of 16384 and
            // from at 16000, byte 100 is 484 ahead, which overlaps if 4096 bytes are taken; byte
            // 15000 is 15384 ahead and does not.
            for (unsigned int b = range.first; b < range.first + range.second; b += frameBytes)
                overlaps += (b + ring - from) % ring < taken;
        }
    }
    uint64_t played = 0, written = 0, most = 0;
    devices.mOut->counts(&played, &written, &most);
    EXPECT_LE(most, (uint64_t)limit) << "the device read further ahead than a quarter of the ring";
    // Guards against a pass without any mixing, where no overlap could be found. With four blocks
    // at least 11 ranges are needed.
    EXPECT_GT(mixed, (int)(3 * blocks) - 2) << "the engine mixed every block the device played";
    EXPECT_EQ(overlaps, 0) << "frames mixed where the device had read and not played yet";
    // Gives the output its own function back before the engine is released.
    e.d->lock = gRingLock;
}

TEST(OutputWinMM, TheRingHoldsTheEngineMixOfAKnownSound)
{
    FakeWaveDevices devices(1, 0);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    ex.format = ZEVO_SOUND_FORMAT_PCM16;
    ex.numchannels = 2;
    // At the engine's own rate the sound needs no resampling, so its constant values can be
    // expected in the ring almost unchanged.
    ex.defaultfrequency = e.s->mSampleRate;
    // 48000 frames of 4 bytes. The sound loops, so it cannot run out during the test.
    ex.length = 48000 * 4;
    Sound* sound = nullptr;
    ASSERT_EQ(e.s.system->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, &ex, &sound),
              ZEVO_OK);
    SoundI* si = SoundI::resolve(sound);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(si->lock(0, ex.length, &p1, &p2, &l1, &l2), ZEVO_OK);
    // Samples are interleaved: even indexes are the left channel at 9000, odd ones the right at
    // -6000. Different values and signs would show swapped channels.
    for (unsigned int i = 0; i < l1 / 2; i++)
        ((short*)p1)[i] = (i & 1) ? -6000 : 9000;
    ASSERT_EQ(si->unlock(p1, p2, l1, l2), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(e.s.system->playSound(sound, nullptr, false, &channel), ZEVO_OK);

    unsigned int blockLength = 0;
    int blocks = 0;
    ASSERT_EQ(e.s->getDSPBufferSize(&blockLength, &blocks), ZEVO_OK);
    // The device plays two blocks; the update then fills the blocks behind it.
    devices.mOut->play(blockLength * 2);
    ASSERT_EQ(e.s.system->update(), ZEVO_OK);
    void* ring = nullptr;
    // Used to learn the ring's address. The four bytes asked for are the first frame, and the
    // checks below read on from there through the first three blocks.
    ASSERT_EQ(e.d->lock(e.state, 0, 4, &ring, &p2, &l1, &l2), ZEVO_OK);
    const short* samples = (const short*)ring;
    // The second block the update mixed holds the sound's frames throughout (the first holds its start).
    int matching = 0;
    // Allows a difference of 1 for rounding in the mix. Every frame of the block has to match on
    // both channels for the count to reach blockLength.
    for (unsigned int f = blockLength; f < blockLength * 2; f++)
        if (std::abs(samples[f * 2] - 9000) <= 1 && std::abs(samples[f * 2 + 1] + 6000) <= 1)
            matching++;
    EXPECT_EQ(matching, (int)blockLength);
    int silent = 0;
    for (unsigned int f = blockLength * 2; f < blockLength * 3; f++)
        silent += samples[f * 2] == 0 && samples[f * 2 + 1] == 0;
    EXPECT_EQ(silent, (int)blockLength) << "the block the device plays next is not mixed yet";
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST(OutputWinMM, RecordingCirculatesHundredBuffersOfFiveMilliseconds)
{
    FakeWaveDevices devices(1, 1);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    // Starts as 1, so a result of 0 proves that the call wrote it.
    int count = 0, changed = 1;
    ASSERT_EQ(e.d->record_getnumdrivers(e.state, &count, &changed), ZEVO_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(changed, 0);
    char name[256];
    ZEVO_GUID guid;
    int rate = 0, channels = 0;
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(e.d->record_getdriverinfo(e.state, 0, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_OK);
    EXPECT_STREQ(name, "Fake Microphone 0");
    EXPECT_EQ(rate, 48000) << "exactly one standard format";
    EXPECT_EQ(guid.Data1, 1u);
    // With two format bits no single rate describes the device, and it reports 0.
    devices.mInputFormats = WAVE_FORMAT_48S16 | WAVE_FORMAT_4S16;
    rate = 0;
    ASSERT_EQ(e.d->record_getdriverinfo(e.state, 0, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_OK);
    EXPECT_EQ(rate, 0) << "several formats name no rate";
    // Stays set for the rest of the test, so the recording below also shows that failing
    // capabilities do not keep a device from being recorded.
    devices.mCapsResult = MMSYSERR_NODRIVER;
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(e.d->record_getdriverinfo(e.state, 0, name, sizeof(name), &guid, &rate, &mode, &channels),
                  ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains("waveInGetDevCapsW returned 6."));
    }

    RecordInfo record;
    // Calls the output's record functions directly, without the engine's recordStart, so the test
    // fills in format, rate and channels itself.
    memset(&record, 0, sizeof(record));
    record.mRecordFormat = ZEVO_SOUND_FORMAT_PCM16;
    record.mRecordRate = 48000;
    record.mRecordChannels = 2;
    ASSERT_EQ(e.d->record_start(e.state, &record), ZEVO_OK);
    // Five milliseconds at 48000 Hz are 240 frames, and 100 such buffers make 24000.
    EXPECT_EQ(record.mRecordBufferLength, 24000) << "100 blocks of 240 frames";
    ASSERT_NE(devices.mIn, nullptr);
    EXPECT_EQ(devices.mIn->mFormat.formatTag, WAVE_FORMAT_EXTENSIBLE);
    // The extensible form adds 22 bytes to the plain wave format: 2 for the valid bits, 4 for the
    // channel mask and 16 for the GUID.
    EXPECT_EQ(devices.mIn->mFormat.cbSize, 22);
    EXPECT_FALSE(devices.mIn->mFormat.subFormatFloat);
    RecordInfo second = record;
    EXPECT_EQ(e.d->record_start(e.state, &second), ZEVO_ERR_UNSUPPORTED) << "one recording at a time";

    // Starts as 99, so that the 0 read before any capture has to come from the output.
    unsigned int position = 99;
    ASSERT_EQ(e.d->record_getposition(e.state, &record, &position), ZEVO_OK);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(e.d->record_getposition(e.state, &record, nullptr), ZEVO_ERR_INVALID_PARAM);

    const size_t blockBytes = 240 * 4;
    std::vector<char> block(blockBytes);
    // The pattern repeats every 251 bytes, which is no multiple of the 4-byte frame, so a shift by
    // a few frames or bytes would show.
    for (size_t i = 0; i < blockBytes; i++)
        block[i] = (char)(i % 251);
    devices.mIn->capture(block);
    // capture returns once the bytes are fetched, but the position moves on when the layer
    // finishes the buffer on its own time, so it is polled.
    EXPECT_TRUE(eventually([&] {
        e.d->record_getposition(e.state, &record, &position);
        return position == 240;
    })) << position;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(e.d->record_lock(e.state, &record, 0, (unsigned int)blockBytes, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(memcmp(p1, block.data(), blockBytes), 0);
    // Ninety-nine more buffers complete the round: 100 * 240 = 24000 frames, which wraps to 0. The
    // same value as before any capture is meaningful here because the position was seen at 240 in
    // between.
    for (int i = 1; i < 100; i++)
        devices.mIn->capture(block);
    EXPECT_TRUE(eventually([&] {
        e.d->record_getposition(e.state, &record, &position);
        return position == 0;
    })) << "after 100 buffers the position is back at the start; it is " << position;

    const unsigned int ringBytes = 24000 * 4;
    ASSERT_EQ(e.d->record_lock(e.state, &record, ringBytes - 40, 100, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(l1, 40u);
    EXPECT_EQ(l2, 60u);
    // The record lock refuses an offset equal to the ring size, where the playback lock takes it
    // modulo the ring. It also clears both pointers and lengths, so a caller cannot go on with
    // those of the call before.
    EXPECT_EQ(e.d->record_lock(e.state, &record, ringBytes, 4, &p1, &p2, &l1, &l2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l1 + l2, 0u);
    EXPECT_EQ(e.d->record_stop(e.state, &record), ZEVO_OK);
}

TEST(OutputWinMM, RecordOpenFailuresKeepTheirMeaning)
{
    const OpenCase cases[] = {
        {MMSYSERR_BADDEVICEID, "Specified device ID is out of range.", ZEVO_ERR_OUTPUT_BUFFER},
        {MMSYSERR_ALLOCATED, "Specified resource is already allocated.", ZEVO_ERR_OUTPUT_IN_USE},
        {MMSYSERR_NOMEM, "Unable to allocate or lock memory.", ZEVO_ERR_OUTPUT_BUFFER},
        {WAVERR_BADFORMAT, "Attempted to open with an unsupported wave format.", ZEVO_ERR_OUTPUT_FORMAT},
        {WAVERR_SYNC, "Attempted to open a synchronous driver without specifying the WAVE_ALLOWSYNC flag.",
         ZEVO_ERR_OUTPUT_BUFFER},
        {MMSYSERR_ERROR, "Unknown Error trying to open wave device!.", ZEVO_ERR_OUTPUT_BUFFER},
    };
    FakeWaveDevices devices(1, 1);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    for (const OpenCase& c : cases) {
        devices.mInOpenResult = c.wave;
        RecordInfo record;
        // A fresh, zeroed record for each case keeps traces of one failed start out of the next.
        // No case starts a recording, so there is nothing to stop.
        memset(&record, 0, sizeof(record));
        record.mRecordFormat = ZEVO_SOUND_FORMAT_PCM16;
        record.mRecordRate = 48000;
        record.mRecordChannels = 1;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(e.d->record_start(e.state, &record), c.result) << c.text;
        EXPECT_TRUE(log.contains(c.text)) << c.text;
    }
}

TEST(OutputWinMM, CapturedAudioReachesARecordSound)
{
    FakeWaveDevices devices(1, 1);
    WinMMEngine e;
    ASSERT_EQ(e.init(), ZEVO_OK);
    // One second of mono sound, far more than the 960 frames captured below, so the recording does
    // not reach its end during the test.
    SoundI* sound = makeSampleSound(e.s.get(), ZEVO_SOUND_FORMAT_PCM16, 1, 48000, 48000);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(e.s->recordStart(0, sound, false), ZEVO_OK);
    RecordInfo* record = e.s->mRecordDriverCache[0].mRecording;
    ASSERT_NE(record, nullptr);
    std::vector<char> block(240 * 2);
    for (int f = 0; f < 240; f++) {
        // A ramp from -12000 at frame 0 to 11900 at frame 239, which stays within a short and
        // gives each frame of a block its own value.
        const short v = (short)(100 * f - 12000);
        memcpy(block.data() + f * 2, &v, 2);
    }
    for (int i = 0; i < 4; i++)
        devices.mIn->capture(block);
    unsigned int position = 0;
    // Waits until all 960 frames are in the output's record ring, so that the single update below
    // can bring them over in one go.
    EXPECT_TRUE(eventually([&] {
        e.d->record_getposition(e.state, record, &position);
        return position == 4 * 240;
    }));
    // The pump runs with the mix step, which the device's progress drives.
    devices.mOut->play(e.s->mDSPBlockSize);
    ASSERT_EQ(e.s.system->update(), ZEVO_OK);
    EXPECT_EQ(record->mRecordWriteCursor, 4 * 240);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, 4 * 240 * 2, &p1, &p2, &l1, &l2), ZEVO_OK);
    const short* got = (const short*)p1;
    // The frames picked include both sides of the first block edge: 239 holds 11900 and 240 starts
    // over at -12000. Frame 500 is the 20th of its block and holds -10000.
    for (int f : {0, 1, 239, 240, 500, 959})
        EXPECT_EQ(got[f], (short)(100 * (f % 240) - 12000)) << f;
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
    // Ends the recording before the sound it writes into is released.
    EXPECT_EQ(e.s->recordStop(0), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

} // namespace

namespace {

// The same output over the system's devices: ALSA devices of a test configuration, backed by files.
TEST(OutputWinMMAlsa, WithoutDevicesTheEngineFallsBackAndWithOneItPlaysAndRecordsThroughIt)
{
    TempDir dir;
    {
        // This configuration has just the plain plug and null definitions, neither with a hint
        // that lists it as a device. The inner scope restores the environment before the next
        // configuration is set.
        AlsaConfig none(dir, "");
        WinMMEngine e;
        ASSERT_EQ(e.init(), ZEVO_OK);
        EXPECT_EQ(e.s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
    }
    const std::string played = dir.file("played.raw");
    const std::string input = dir.file("input.raw");
    {
        // Stereo float frames of the capture file: (0.25, -0.5) throughout.
        std::vector<float> frames(48000 * 2);
        // Interleaved stereo: even indexes are left, odd ones right. The differing values would
        // show swapped channels in the recording.
        for (size_t i = 0; i < frames.size(); i++)
            frames[i] = (i & 1) ? -0.5f : 0.25f;
        FILE* f = fopen(input.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(frames.data(), sizeof(float), frames.size(), f), frames.size());
        fclose(f);
    }
    AlsaConfig config(dir, fileDevice("zevotest", played, "Zevo test device", input) + defaultDevice("zevotest"));
    // Taken before the engine starts, so the time measured covers all playing and can serve as an
    // upper bound for the bytes.
    const auto began = std::chrono::steady_clock::now();
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WINMM), ZEVO_OK);
    MixCounter counter(s.get());
    // Set before init, since the engine mixes on its own thread from then on. It slows every block
    // from the fourth on by up to a millisecond.
    counter.throttleAfter(4);
    ASSERT_EQ(s.system->init(8, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WINMM);
    EXPECT_TRUE(counter.waitForPostMix(4, std::chrono::seconds(30)));

    ZEVO_CREATESOUNDEXINFO ex;
    memset(&ex, 0, sizeof(ex));
    ex.cbsize = (int)sizeof(ex);
    ex.format = ZEVO_SOUND_FORMAT_PCM16;
    ex.numchannels = 2;
    ex.defaultfrequency = 48000;
    // 4800 frames of 4 bytes, which are 100 ms at 48000 Hz.
    ex.length = 4800 * 4;
    SoundI* sound = nullptr;
    ASSERT_EQ(s->createSound(nullptr, ZEVO_OPENUSER | ZEVO_CREATESAMPLE, &ex, &sound), ZEVO_OK);
    // Refreshes the engine's list of record devices, because recordStart below picks its device by
    // index in it.
    ASSERT_EQ(s->updateRecordCache(), ZEVO_OK);
    ASSERT_GE(s->mRecordNumConnected, 1);
    ASSERT_EQ(s->recordStart(0, sound, false), ZEVO_OK);
    // A one-shot of 100 ms: it ends once full, and the update then stops it.
    EXPECT_TRUE(eventually([&] {
        // Each try also updates the engine, since the recording ends inside update; a null
        // mRecording marks that end.
        EXPECT_EQ(s.system->update(), ZEVO_OK);
        return s->mRecordDriverCache[0].mRecording == nullptr;
    }));
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, ex.length, &p1, &p2, &l1, &l2), ZEVO_OK);
    const short* got = (const short*)p1;
    // Float full scale maps to 32768, so 0.25 becomes 8192 and -0.5 becomes -16384, with 2 allowed
    // for rounding.
    EXPECT_NEAR(got[0], 8192, 2);
    EXPECT_NEAR(got[1], -16384, 2);
    // The last frame is checked as well, which shows that the recording filled the sound to its
    // end.
    EXPECT_NEAR(got[4799 * 2], 8192, 2);
    EXPECT_NEAR(got[4799 * 2 + 1], -16384, 2);
    ASSERT_EQ(sound->unlock(p1, p2, l1, l2), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    // The engine is released before the played file is read, so that the device is closed and its
    // file complete.
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
    counter.detach();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const size_t playedBytes = readFile(played).size();
    // Four blocks of stereo float are 4 * 1024 * 2 * 4 = 32768 bytes, the four blocks waited for
    // above.
    EXPECT_GT(playedBytes, (size_t)4 * 1024 * 2 * sizeof(float)) << "the device played the mixed ring";
    // The file device takes any amount at once; it still plays in real time: what the rate allows, the
    // silence the start fills its buffer of 100 ms with, and a quarter of the ring read ahead.
    EXPECT_LE(playedBytes, (size_t)((seconds * 48000.0 + 4800 + 1024) * 2 * sizeof(float)));
}

} // namespace
