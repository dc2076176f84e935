// Non-blocking opens: the sound is handed out opening and becomes ready or failed on its open thread; user file
// callbacks held on a gate let the tests see every state on the way.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_file.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// A latch that user file callbacks wait on and tests open, and counters that tests wait for.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int opensEntered = 0;

    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    void enterAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        opensEntered++;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitForOpens(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return opensEntered >= count; });
    }
};

// The bytes of a user "file": a mono 16-bit WAV file.
struct UserFile
{
    Bytes bytes;
    size_t position = 0;
};

Gate gGate;
Bytes gFileBytes;

ZEVO_RESULT userOpen(const char* name, unsigned int* size, void** handle, void*)
{
    gGate.enterAndWait();
    if (strstr(name, "missing"))
        return ZEVO_ERR_FILE_NOTFOUND;
    UserFile* file = new UserFile();
    file->bytes = gFileBytes;
    *size = (unsigned int)file->bytes.size();
    *handle = file;
    return ZEVO_OK;
}

ZEVO_RESULT userClose(void* handle, void*)
{
    delete (UserFile*)handle;
    return ZEVO_OK;
}

ZEVO_RESULT userRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    UserFile* file = (UserFile*)handle;
    size_t left = file->bytes.size() - file->position;
    size_t n = size < left ? size : left;
    memcpy(buffer, file->bytes.data() + file->position, n);
    file->position += n;
    *read = (unsigned int)n;
    return n < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
}

ZEVO_RESULT userSeek(void* handle, unsigned int position, void*)
{
    UserFile* file = (UserFile*)handle;
    if (position > file->bytes.size())
        return ZEVO_ERR_FILE_NOSEEK;
    file->position = position;
    return ZEVO_OK;
}

// What the non-blocking callbacks saw.
struct Finished
{
    ZEVO_SOUND* sound;
    ZEVO_RESULT result;
    uint64_t thread;
    bool releaseReturned;
};
std::mutex gFinishedMutex;
std::condition_variable gFinishedChanged;
std::vector<Finished> gFinished;
std::atomic<bool> gReleaseReturned { false };

ZEVO_RESULT onFinished(ZEVO_SOUND* sound, ZEVO_RESULT result)
{
    uint64_t id = 0;
    ZEVO_OS_Thread_GetCurrentID(&id);
    std::lock_guard<std::mutex> lock(gFinishedMutex);
    gFinished.push_back({ sound, result, id, gReleaseReturned.load() });
    gFinishedChanged.notify_all();
    return ZEVO_OK;
}

std::vector<Finished> waitForFinished(size_t count)
{
    std::unique_lock<std::mutex> lock(gFinishedMutex);
    gFinishedChanged.wait(lock, [&] { return gFinished.size() >= count; });
    return gFinished;
}

// A call run on a thread of its own, so that a test can see whether it returns while something holds it.
class CallOnThread
{
public:
    explicit CallOnThread(std::function<ZEVO_RESULT()> call)
        : mThread([this, call] {
              ZEVO_RESULT r = call();
              std::lock_guard<std::mutex> lock(mMutex);
              mResult = r;
              mReturned = true;
              mDone.notify_all();
          })
    {
    }
    ~CallOnThread()
    {
        if (mThread.joinable())
            mThread.join();
    }
    /// Whether the call returned within `wait`.
    bool returnsWithin(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mDone.wait_for(lock, wait, [this] { return mReturned; });
    }
    /// Waits for the call and gives its result.
    ZEVO_RESULT result()
    {
        mThread.join();
        return mResult;
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mReturned = false;
    ZEVO_RESULT mResult = ZEVO_ERR_INTERNAL;
    std::thread mThread;
};

class NonBlockingOpen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGate.release();
        {
            std::lock_guard<std::mutex> lock(gGate.mutex);
            gGate.opensEntered = 0;
        }
        gFinished.clear();
        gReleaseReturned = false;
        mSamples = patternBytes(3000, 1, 2, 11);
        gFileBytes = riffWave({ fmtChunk(1, 1, 44100, 16), chunk("data", mSamples) });
        mPoolBefore = gGlobals->mMemPool->getCurrentAlloced();
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4));
    }
    void TearDown() override
    {
        gGate.release();
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    // Once both engines went, the pool holds nothing of them: a sound whose open ended while its engine was
    // released went with the engine, as every sound the game did not release does.
    void expectNothingLeftOfTheEngines()
    {
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), mPoolBefore)
            << "the sound whose open ended during its engine's release outlived the engine";
    }
    // A second engine keeps the open threads alive, so only the first engine's own wait holds its release; one
    // open of the first engine is held at the gate.
    void holdOneOpenBesideAKeeper(System** keeper)
    {
        ASSERT_EQ(createSystem(keeper), ZEVO_OK);
        gGate.close();
        ZEVO_CREATESOUNDEXINFO exinfo = info();
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound("user.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
        gGate.waitForOpens(1);
    }
    ZEVO_CREATESOUNDEXINFO info(int threadIndex = 0)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.useropen = (void*)userOpen;
        exinfo.userclose = (void*)userClose;
        exinfo.userread = (void*)userRead;
        exinfo.userseek = (void*)userSeek;
        exinfo.nonblockcallback = onFinished;
        exinfo.asyncthreadindex = threadIndex;
        return exinfo;
    }
    // Opens a non-blocking stream of 60000 frames (longer than its decode buffer, so that a seek needs the
    // decoder), waits for the open and plays it for one update.
    void playLongStream(ZEVO_CREATESOUNDEXINFO exinfo, Sound** stream, Channel** channel)
    {
        mSamples = patternBytes(60000, 1, 2, 5);
        gFileBytes = riffWave({ fmtChunk(1, 1, 44100, 16), chunk("data", mSamples) });
        ASSERT_EQ(mSystem->createSound("long.wav", ZEVO_CREATESTREAM | ZEVO_NONBLOCKING, &exinfo, stream), ZEVO_OK);
        ASSERT_EQ(waitForFinished(1)[0].result, ZEVO_OK);
        ASSERT_EQ(mSystem->playSound(*stream, nullptr, false, channel), ZEVO_OK);
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }

    Bytes mSamples;
    System* mSystem = nullptr;
    unsigned int mPoolBefore = 0;
};

TEST_F(NonBlockingOpen, OpeningUntilTheFileAnswersThenReady)
{
    gGate.close();
    ZEVO_CREATESOUNDEXINFO exinfo = info();
    int tag = 42;
    exinfo.userdata = &tag;
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound("user.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
    ASSERT_NE(sound, nullptr);
    gGate.waitForOpens(1);

    int state = -1;
    unsigned int percent = 7;
    bool starving = true, busy = true;
    ASSERT_EQ(sound->getOpenState(&state, &percent, &starving, &busy), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_OPENING);
    EXPECT_EQ(percent, 0u);
    EXPECT_FALSE(starving);
    EXPECT_FALSE(busy);
    // Nothing but the open state can be used before the open ends.
    unsigned int length = 0;
    char name[32];
    EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(sound->getName(name, sizeof(name)), ZEVO_ERR_NOT_READY);
    Sound* sub = nullptr;
    EXPECT_EQ(sound->getSubSound(0, &sub), ZEVO_ERR_NOT_READY);
    Channel* channel = nullptr;
    EXPECT_EQ(mSystem->playSound(sound, nullptr, true, &channel), ZEVO_ERR_NOT_READY);

    gGate.release();
    std::vector<Finished> finished = waitForFinished(1);
    EXPECT_EQ(finished[0].sound, (ZEVO_SOUND*)sound);
    EXPECT_EQ(finished[0].result, ZEVO_OK);
    ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
    ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, 3000u);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    ASSERT_EQ(sound->lock(0, (unsigned int)mSamples.size(), &p1, &p2, &l1, &l2), ZEVO_OK);
    ASSERT_EQ(l1, mSamples.size());
    EXPECT_EQ(0, memcmp(p1, mSamples.data(), l1)) << "the sample holds the file's data";
    sound->unlock(p1, p2, l1, l2);
    EXPECT_EQ((SoundI::resolve(sound))->mUserData, &tag);
    ASSERT_EQ(mSystem->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
}

TEST_F(NonBlockingOpen, MissingFileFailsAndTheCallbackGetsItsResult)
{
    ZEVO_CREATESOUNDEXINFO exinfo = info();
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound("missing.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
    ASSERT_NE(sound, nullptr);
    std::vector<Finished> finished = waitForFinished(1);
    EXPECT_EQ(finished[0].result, ZEVO_ERR_FILE_NOTFOUND);
    int state = -1;
    EXPECT_EQ(sound->getOpenState(&state), ZEVO_ERR_FILE_NOTFOUND) << "the open's outcome is the call's result";
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED);
    unsigned int length = 0;
    EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_NOT_READY);
    EXPECT_EQ(sound->release(), ZEVO_OK);

    // The same for a stream whose file is on disk.
    Sound* stream = nullptr;
    ZEVO_CREATESOUNDEXINFO plain;
    memset(&plain, 0, sizeof(plain));
    plain.cbsize = (int)sizeof(plain);
    plain.nonblockcallback = onFinished;
    ASSERT_EQ(mSystem->createStream("/nonexistent/folder/x.wav", ZEVO_NONBLOCKING, &plain, &stream), ZEVO_OK);
    finished = waitForFinished(2);
    EXPECT_EQ(finished[1].sound, (ZEVO_SOUND*)stream);
    EXPECT_EQ(finished[1].result, ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(stream->getOpenState(&state), ZEVO_ERR_FILE_NOTFOUND);
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED);
    EXPECT_EQ(stream->release(), ZEVO_OK);
}

TEST_F(NonBlockingOpen, ReleaseDuringTheOpenWaitsForIt)
{
    gGate.close();
    ZEVO_CREATESOUNDEXINFO exinfo = info();
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound("user.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
    gGate.waitForOpens(1);

    LogCapture log(ZEVO_DEBUG_LOG);
    ZEVO_RESULT released = ZEVO_ERR_INTERNAL;
    std::thread releaser([&] {
        released = sound->release();
        gReleaseReturned = true;
    });
    // The release has begun (it logs first) while the open is still held.
    while (!log.contains("(null) ("))
        std::this_thread::yield();
    gGate.release();
    releaser.join();
    EXPECT_EQ(released, ZEVO_OK);
    std::vector<Finished> finished = waitForFinished(1);
    EXPECT_EQ(finished[0].result, ZEVO_OK);
    EXPECT_FALSE(finished[0].releaseReturned) << "release returned while the open still ran";
}

// Sounds released on the game thread while non-blocking opens add theirs to the engine's lists on their thread:
// the last sound of a list, whose links the next one added changes, is released while opens go on. Every open
// ends ready with the file's length, and every release is clean.
TEST_F(NonBlockingOpen, OpensGoOnWhileOtherSoundsAreReleased)
{
    struct Case
    {
        const char* name;
        unsigned int mode;
        bool play; // a played stream's release waits for the stream service, watching its place in the list
    };
    const Case cases[] = {
        { "samples", ZEVO_CREATESAMPLE, false },
        { "streams", ZEVO_CREATESTREAM, false },
        { "played streams", ZEVO_CREATESTREAM, true },
    };
    const int kRounds = 20;
    const int kSounds = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sound*> openedBefore;
        for (int round = 0; round < kRounds; round++) {
            SCOPED_TRACE(round);
            {
                std::lock_guard<std::mutex> lock(gFinishedMutex);
                gFinished.clear();
            }
            ZEVO_CREATESOUNDEXINFO blocking = info();
            blocking.nonblockcallback = nullptr;
            std::vector<Sound*> toRelease = openedBefore;
            for (int i = 0; i < kSounds; i++) {
                Sound* sound = nullptr;
                ASSERT_EQ(mSystem->createSound("user.wav", c.mode, &blocking, &sound), ZEVO_OK);
                toRelease.push_back(sound);
                Channel* channel = nullptr;
                if (c.play) {
                    ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
                }
            }
            if (c.play) {
                ASSERT_EQ(mSystem->update(), ZEVO_OK);
            }
            ZEVO_CREATESOUNDEXINFO exinfo = info();
            std::vector<Sound*> opened(kSounds, nullptr);
            for (Sound*& sound : opened)
                ASSERT_EQ(mSystem->createSound("user.wav", c.mode | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
            // The newest first: it is the list's last while the opens add theirs behind it.
            for (auto it = toRelease.rbegin(); it != toRelease.rend(); ++it)
                EXPECT_EQ((*it)->release(), ZEVO_OK);

            std::vector<Finished> finished = waitForFinished(kSounds);
            for (const Finished& f : finished)
                EXPECT_EQ(f.result, ZEVO_OK);
            for (Sound* sound : opened) {
                int state = -1;
                ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
                EXPECT_EQ(state, ZEVO_OPENSTATE_READY);
                unsigned int length = 0;
                ASSERT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
                EXPECT_EQ(length, 3000u);
            }
            // This round's opens are released in the next one, while its opens run.
            openedBefore = opened;
        }
        for (Sound* sound : openedBefore)
            EXPECT_EQ(sound->release(), ZEVO_OK);
    }
}

TEST_F(NonBlockingOpen, EngineReleaseDuringAnOpenWaitsForIt)
{
    System* keeper = nullptr;
    ASSERT_NO_FATAL_FAILURE(holdOneOpenBesideAKeeper(&keeper));

    System* engine = mSystem;
    CallOnThread releaser([engine] { return engine->release(); });
    // While the open is held the release must not come back; a slow machine only makes this check weaker.
    EXPECT_FALSE(releaser.returnsWithin(std::chrono::milliseconds(300))) << "the engine went while its open still ran";
    gGate.release();
    mSystem = nullptr;
    EXPECT_EQ(releaser.result(), ZEVO_OK);
    std::vector<Finished> finished = waitForFinished(1);
    EXPECT_EQ(finished[0].result, ZEVO_OK);
    EXPECT_EQ(keeper->release(), ZEVO_OK);
    expectNothingLeftOfTheEngines();
}

TEST_F(NonBlockingOpen, OneThreadOpensInOrderAnotherIndexIsAnotherThread)
{
    gGate.close();
    ZEVO_CREATESOUNDEXINFO first = info(0);
    ZEVO_CREATESOUNDEXINFO third = info(3);
    Sound* a = nullptr;
    Sound* b = nullptr;
    Sound* c = nullptr;
    ASSERT_EQ(mSystem->createSound("a.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &first, &a), ZEVO_OK);
    ASSERT_EQ(mSystem->createSound("b.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &first, &b), ZEVO_OK);
    ASSERT_EQ(mSystem->createSound("c.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &third, &c), ZEVO_OK);
    // Thread 0 holds "a" at the gate while thread 3 holds "c": two opens run at once.
    gGate.waitForOpens(2);
    gGate.release();
    std::vector<Finished> finished = waitForFinished(3);
    std::vector<ZEVO_SOUND*> thread0;
    uint64_t id0 = 0, id3 = 0;
    for (const Finished& f : finished) {
        EXPECT_EQ(f.result, ZEVO_OK);
        if (f.sound == (ZEVO_SOUND*)c) {
            id3 = f.thread;
        } else {
            thread0.push_back(f.sound);
            id0 = f.thread;
        }
    }
    ASSERT_EQ(thread0.size(), 2u);
    EXPECT_EQ(thread0[0], (ZEVO_SOUND*)a) << "one thread opens its sounds in the order they were created";
    EXPECT_EQ(thread0[1], (ZEVO_SOUND*)b);
    EXPECT_NE(id0, id3);
    uint64_t self = 0;
    ZEVO_OS_Thread_GetCurrentID(&self);
    EXPECT_NE(id0, self) << "the open ran away from the caller";
    for (Sound* s : { a, b, c })
        EXPECT_EQ(s->release(), ZEVO_OK);
}

TEST_F(NonBlockingOpen, ThreadIndexOutsideTheFiveIsRefusedBeforeAnythingIsQueued)
{
    for (int index : { -1, 5, 31 }) {
        ZEVO_CREATESOUNDEXINFO exinfo = info(index);
        Sound* sound = (Sound*)0x10;
        EXPECT_EQ(mSystem->createSound("a.wav", ZEVO_CREATESAMPLE | ZEVO_NONBLOCKING, &exinfo, &sound),
                  ZEVO_ERR_INVALID_PARAM)
            << index;
        EXPECT_EQ(sound, nullptr);
    }
    std::lock_guard<std::mutex> lock(gGate.mutex);
    EXPECT_EQ(gGate.opensEntered, 0) << "no open was started";
}

} // namespace

namespace {

// Runs the engine's update (which services streams on the non-real-time output) until `count` non-blocking
// operations have finished.
std::vector<Finished> updateUntilFinished(System* system, size_t count)
{
    for (;;) {
        EXPECT_EQ(system->update(), ZEVO_OK);
        std::unique_lock<std::mutex> lock(gFinishedMutex);
        if (gFinishedChanged.wait_for(lock, std::chrono::milliseconds(2), [&] { return gFinished.size() >= count; }))
            return gFinished;
    }
}

TEST_F(NonBlockingOpen, PlayingStreamRepositionsOnItsOpenThread)
{
    Sound* stream = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLongStream(info(), &stream, &channel));
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);

    const unsigned int target = 40000;
    ASSERT_EQ(channel->setPosition(target, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // The caller does not wait: the stream is repositioning, which still counts as ready for its methods.
    int state = -1;
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_POSITIONING);
    unsigned int length = 0;
    EXPECT_EQ(stream->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, target) << "a pending reposition answers where it goes";
    EXPECT_EQ(channel->setPosition(100, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_NOT_READY) << "one reposition at a time";

    std::vector<Finished> finished = updateUntilFinished(mSystem, 2);
    EXPECT_EQ(finished[1].sound, (ZEVO_SOUND*)stream);
    EXPECT_EQ(finished[1].result, ZEVO_OK);
    ASSERT_EQ(stream->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_STREAMING);
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, target);
    bool paused = true;
    ASSERT_EQ(channel->getPaused(&paused), ZEVO_OK);
    EXPECT_FALSE(paused);
    // The decode buffer was refilled from the new position.
    const SoundI* buffer = (SoundI::resolve(stream))->mDecodeBuffer;
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(0, memcmp(buffer->mData, mSamples.data() + target * 2, 256 * 2));
    // Playing on goes on from there.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GT(position, target);
    EXPECT_EQ(stream->release(), ZEVO_OK);
}

TEST_F(NonBlockingOpen, ReleaseOfARepositioningStreamDoesNotWaitForTheStreamService)
{
    Sound* stream = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLongStream(info(), &stream, &channel));
    ASSERT_EQ(channel->setPosition(30000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    // No update runs: the stream service never sees the reposition, and the release still ends.
    EXPECT_EQ(stream->release(), ZEVO_OK);
    std::vector<Finished> finished = waitForFinished(2);
    EXPECT_EQ(finished[1].result, ZEVO_OK);
}

// Asynchronous user reads over the same bytes: served at once, or held while the test holds them until the
// engine cancels them.
struct HeldReads
{
    std::mutex mutex;
    std::condition_variable changed;
    bool hold = false;
    std::vector<AsyncReadInfo*> held;
    int cancels = 0;
} gHeld;

void serveRead(AsyncReadInfo* info, UserFile* file)
{
    const size_t size = file->bytes.size();
    const size_t n = info->offset < size ? std::min<size_t>(info->sizebytes, size - info->offset) : 0;
    memcpy(info->buffer, file->bytes.data() + info->offset, n);
    info->bytesread = (unsigned int)n;
    info->done(info, n < info->sizebytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK);
}

ZEVO_RESULT heldRead(AsyncReadInfo* info, void*)
{
    {
        std::lock_guard<std::mutex> lock(gHeld.mutex);
        if (gHeld.hold) {
            gHeld.held.push_back(info);
            gHeld.changed.notify_all();
            return ZEVO_OK;
        }
    }
    serveRead(info, (UserFile*)info->handle);
    return ZEVO_OK;
}

ZEVO_RESULT heldCancel(AsyncReadInfo* info, void*)
{
    bool wasHeld = false;
    {
        std::lock_guard<std::mutex> lock(gHeld.mutex);
        gHeld.cancels++;
        for (size_t i = 0; i < gHeld.held.size(); i++) {
            if (gHeld.held[i] == info) {
                gHeld.held.erase(gHeld.held.begin() + (long)i);
                wasHeld = true;
                break;
            }
        }
    }
    if (wasHeld) {
        info->bytesread = 0;
        info->done(info, ZEVO_ERR_FILE_BAD);
    }
    return ZEVO_OK;
}

TEST_F(NonBlockingOpen, ReleaseCancelsTheFileReadItsOpenThreadWaitsFor)
{
    {
        std::lock_guard<std::mutex> lock(gHeld.mutex);
        gHeld.hold = false;
        gHeld.held.clear();
        gHeld.cancels = 0;
    }
    ZEVO_CREATESOUNDEXINFO exinfo = info();
    exinfo.userread = nullptr;
    exinfo.userseek = nullptr;
    exinfo.userasyncread = (void*)heldRead;
    exinfo.userasynccancel = (void*)heldCancel;
    Sound* stream = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLongStream(exinfo, &stream, &channel));

    // The reposition's refill waits for a read that only a cancel ends.
    {
        std::lock_guard<std::mutex> lock(gHeld.mutex);
        gHeld.hold = true;
    }
    ASSERT_EQ(channel->setPosition(40000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    for (;;) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        std::unique_lock<std::mutex> lock(gHeld.mutex);
        if (gHeld.changed.wait_for(lock, std::chrono::milliseconds(2), [] { return !gHeld.held.empty(); }))
            break;
    }

    CallOnThread releaser([stream] { return stream->release(); });
    const bool inTime = releaser.returnsWithin(std::chrono::seconds(10));
    if (!inTime) {
        // Let the held reads go so that the test ends.
        std::vector<AsyncReadInfo*> held;
        {
            std::lock_guard<std::mutex> lock(gHeld.mutex);
            gHeld.hold = false;
            held.swap(gHeld.held);
        }
        for (AsyncReadInfo* info : held)
            info->done(info, ZEVO_ERR_FILE_BAD);
    }
    EXPECT_EQ(releaser.result(), ZEVO_OK);
    EXPECT_TRUE(inTime) << "the release waited for a read nobody cancelled";
    std::lock_guard<std::mutex> lock(gHeld.mutex);
    EXPECT_GE(gHeld.cancels, 1);
    gHeld.hold = false;
}

// The waits for non-blocking work are given a step that never runs out: each must end because what it waits
// for happened. A release waits for the open it interrupts, the engine's close for the opens it queued, and a
// reposition for the pass of the stream service that sees it, or for the release that drops it.
class NonBlockingWakes : public NonBlockingOpen
{
protected:
    NeverEndingSoundWaits mNever;

    // An engine whose stream service runs only in its update, so that a test decides when a pass runs.
    void serviceStreamsFromUpdate()
    {
        ASSERT_EQ(mSystem->release(), ZEVO_OK);
        mSystem = nullptr;
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    }
};

// The open thread logs the start of each operation just before a reposition waits.
void waitForOperationsStarted(const LogCapture& log, int count)
{
    while (log.count("Starting Asynchronous operation") < count)
        std::this_thread::yield();
}

TEST_F(NonBlockingWakes, ReleaseDuringTheOpenReturnsAsTheOpenEnds)
{
    struct Case
    {
        const char* name;
        unsigned int mode;
    };
    for (const Case& c : { Case { "sample", ZEVO_CREATESAMPLE }, Case { "stream", ZEVO_CREATESTREAM } }) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(gFinishedMutex);
            gFinished.clear();
        }
        gGate.close();
        ZEVO_CREATESOUNDEXINFO exinfo = info();
        Sound* sound = nullptr;
        ASSERT_EQ(mSystem->createSound("user.wav", c.mode | ZEVO_NONBLOCKING, &exinfo, &sound), ZEVO_OK);
        gGate.waitForOpens(1);
        {
            std::lock_guard<std::mutex> lock(gGate.mutex);
            gGate.opensEntered = 0;
        }

        LogCapture log(ZEVO_DEBUG_LOG);
        mNever.finishesOnSignalsAlone([&] {
            std::thread releaser([&] { EXPECT_EQ(sound->release(), ZEVO_OK); });
            // The release has begun (it logs first) while the open is still held.
            while (!log.contains("(null) ("))
                std::this_thread::yield();
            gGate.release();
            releaser.join();
        });
        EXPECT_EQ(waitForFinished(1)[0].result, ZEVO_OK);
    }
}

TEST_F(NonBlockingWakes, EngineReleaseDuringAnOpenReturnsAsTheOpenEnds)
{
    System* keeper = nullptr;
    ASSERT_NO_FATAL_FAILURE(holdOneOpenBesideAKeeper(&keeper));

    System* engine = mSystem;
    mSystem = nullptr;
    mNever.finishesOnSignalsAlone([&] {
        std::thread releaser([engine] { EXPECT_EQ(engine->release(), ZEVO_OK); });
        gGate.release();
        releaser.join();
    });
    const std::vector<Finished> finished = waitForFinished(1);
    EXPECT_EQ(finished[0].result, ZEVO_OK);
    EXPECT_EQ(keeper->release(), ZEVO_OK);
    expectNothingLeftOfTheEngines();
}

TEST_F(NonBlockingWakes, RepositionGoesOnAfterOnePassOfTheStreamService)
{
    ASSERT_NO_FATAL_FAILURE(serviceStreamsFromUpdate());
    Sound* stream = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLongStream(info(), &stream, &channel));
    LogCapture log(ZEVO_DEBUG_LOG);
    const unsigned int target = 40000;
    ASSERT_EQ(channel->setPosition(target, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    waitForOperationsStarted(log, 1);
    // One update's pass of the stream service sees the reposition; no further pass is needed for it to end.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    std::vector<Finished> finished;
    mNever.finishesOnSignalsAlone([&] { finished = waitForFinished(2); });
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1].result, ZEVO_OK);
    unsigned int position = 0;
    ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, target);
    EXPECT_EQ(stream->release(), ZEVO_OK);
}

TEST_F(NonBlockingWakes, ReleaseOfARepositioningStreamEndsItsWaitForTheStreamService)
{
    ASSERT_NO_FATAL_FAILURE(serviceStreamsFromUpdate());
    Sound* stream = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(playLongStream(info(), &stream, &channel));
    LogCapture log(ZEVO_DEBUG_LOG);
    ASSERT_EQ(channel->setPosition(30000, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    waitForOperationsStarted(log, 1);
    // No update runs: the release drops the reposition, whose thread wakes, and then waits for it.
    std::vector<Finished> finished;
    mNever.finishesOnSignalsAlone([&] {
        EXPECT_EQ(stream->release(), ZEVO_OK);
        finished = waitForFinished(2);
    });
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1].result, ZEVO_OK);
}

} // namespace
