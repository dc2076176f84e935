// The game's own file system (System::setFileSystem with the asynchronous read and its cancel) that fails,
// serves short, serves late or never completes a read: every open ends or fails within the time-out, every
// release within a bound, and every read the engine started is completed or cancelled by the time it returns.
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_game_read_queue.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace GameFileSystemTest {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The time-out of the blocking opens, and a longer one under the releases: a release must not wait it out.
constexpr int kTimeoutMs = 400;
constexpr int kReleaseTimeoutMs = 3000;
constexpr int kLateMs = 250;

// A game's file system over one file's bytes: a thread of its own completes the reads as its mode says.
struct GameFiles : GameReadQueue
{
    Bytes bytes;

    GameFiles() { lateMs = kLateMs; }
    ~GameFiles() override { stopServing(); }

protected:
    ZEVO_RESULT fill(AsyncReadInfo* info) override
    {
        const size_t size = bytes.size();
        size_t n = info->offset < size ? std::min<size_t>(info->sizebytes, size - info->offset) : 0;
        ZEVO_RESULT result = n < info->sizebytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
        if (serve == Serve::Short && n > 1) {
            n /= 2;
            result = ZEVO_OK;
        }
        if (serve == Serve::Fail) {
            n = 0;
            result = ZEVO_ERR_FILE_BAD;
        }
        memcpy(info->buffer, bytes.data() + info->offset, n);
        info->bytesread = (unsigned int)n;
        return result;
    }
};

GameFiles* gFiles = nullptr;

ZEVO_RESULT gameOpen(const char*, unsigned int* size, void** handle, void*)
{
    *size = (unsigned int)gFiles->bytes.size();
    *handle = gFiles;
    return ZEVO_OK;
}
ZEVO_RESULT gameClose(void*, void*)
{
    return ZEVO_OK;
}
ZEVO_RESULT gameRead(AsyncReadInfo* info, void*)
{
    return gFiles->read(info);
}
ZEVO_RESULT gameCancel(AsyncReadInfo* info, void*)
{
    return gFiles->cancel(info);
}

// A call on a thread of its own, so that a test names a call that does not return instead of hanging on it.
class TimedCall
{
public:
    explicit TimedCall(std::function<ZEVO_RESULT()> call)
        : mStart(Clock::now())
        , mThread([this, call] {
            ZEVO_RESULT r = call();
            std::lock_guard<std::mutex> lock(mMutex);
            mResult = r;
            mMs = msSince(mStart);
            mReturned = true;
            mDone.notify_all();
        })
    {
    }
    ~TimedCall()
    {
        if (mThread.joinable())
            mThread.join();
    }
    bool returnsWithin(std::chrono::milliseconds wait)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mDone.wait_for(lock, wait, [this] { return mReturned; });
    }
    ZEVO_RESULT result()
    {
        mThread.join();
        return mResult;
    }
    double ms() const { return mMs; }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mReturned = false;
    ZEVO_RESULT mResult = ZEVO_ERR_INTERNAL;
    double mMs = 0;
    Clock::time_point mStart;
    std::thread mThread;
};

struct Case
{
    Serve serve;
    bool stream;
};

class GameFileSystem : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        mPoolBefore = gGlobals->mMemPool->getCurrentAlloced();
        ASSERT_EQ(getNetworkTimeout(&mTimeoutBefore), ZEVO_OK);
        ASSERT_EQ(setNetworkTimeout(kReleaseTimeoutMs), ZEVO_OK);
        mFiles.bytes = riffWave({ fmtChunk(1, 1, 44100, 16), chunk("data", patternBytes(20000, 1, 2, 3)) });
        gFiles = &mFiles;
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->setFileSystem(gameOpen, gameClose, nullptr, nullptr, gameRead, gameCancel, 2048),
            ZEVO_OK);
        ASSERT_EQ(mSystem->init(8, 0, nullptr), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSystem) {
            TimedCall release([this] { return mSystem->release(); });
            if (!release.returnsWithin(std::chrono::seconds(20)))
                abort(); // a hang is named, not waited for
            EXPECT_EQ(release.result(), ZEVO_OK);
        }
        EXPECT_EQ(mFiles.outstanding(), 0u)
            << "a read the engine started was neither completed nor cancelled";
        // A sound the game left, whose open the release gave up, goes with the instance.
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), mPoolBefore) << "the release left memory behind";
        gFiles = nullptr;
        setNetworkTimeout(mTimeoutBefore);
    }
    unsigned int mode(bool nonBlocking) const
    {
        return (GetParam().stream ? ZEVO_CREATESTREAM : ZEVO_CREATESAMPLE)
            | (nonBlocking ? ZEVO_NONBLOCKING : 0u);
    }
    // Switches the game's serving after the header, so that the open reads through its mode.
    void serveFromNowOn(Serve serve)
    {
        mFiles.setServe(serve);
    }
    void waitForARead(int atLeast)
    {
        ASSERT_TRUE(mFiles.waitForReads(atLeast, std::chrono::seconds(10))) << "the engine asked for no read";
    }
    bool expectedToOpen() const
    {
        const Serve s = GetParam().serve;
        return s == Serve::AtOnce || s == Serve::Short || s == Serve::Late;
    }

    GameFiles mFiles;
    System* mSystem = nullptr;
    int mTimeoutBefore = 5000;
    unsigned int mPoolBefore = 0;
};

// A blocking create waits for the game's reads at most the time-out each: a read never completed fails the
// create with ZEVO_ERR_FILE_BAD after its cancel, a failed read fails it, slow and short reads open it.
TEST_P(GameFileSystem, ABlockingOpenEndsWithinTheTimeOutAndSaysWhyItFailed)
{
    ASSERT_EQ(setNetworkTimeout(kTimeoutMs), ZEVO_OK);
    serveFromNowOn(GetParam().serve);
    Sound* sound = nullptr;
    const Clock::time_point start = Clock::now();
    TimedCall create([&] { return mSystem->createSound("game.wav", mode(false), nullptr, &sound); });
    ASSERT_TRUE(create.returnsWithin(std::chrono::seconds(20))) << "the create waits on the game for ever";
    const ZEVO_RESULT result = create.result();
    const double ms = msSince(start);
    if (expectedToOpen()) {
        EXPECT_EQ(result, ZEVO_OK);
        ASSERT_NE(sound, nullptr);
        unsigned int length = 0;
        EXPECT_EQ(sound->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, 20000u);
        EXPECT_EQ(sound->release(), ZEVO_OK);
    } else {
        EXPECT_NE(result, ZEVO_OK) << "a failed read of the open was reported as success";
        EXPECT_EQ(sound, nullptr);
    }
    RecordProperty("create ms", std::to_string(ms));
    if (GetParam().serve == Serve::Never) {
        EXPECT_EQ(result, ZEVO_ERR_FILE_BAD);
        EXPECT_GE(mFiles.cancels, 1) << "the read outliving the time-out was not cancelled";
        EXPECT_LE(ms, kTimeoutMs + 1000.0);
    }
}

// A release during a non-blocking open gives the open up: it cancels the read the open waits for, starts no
// other, and returns within one read of the game's (a cancel returns at once where the read had not begun, or
// when the read under way ends).
TEST_P(GameFileSystem, ASoundReleasedDuringItsOpenReturnsWithinOneReadOfTheGame)
{
    serveFromNowOn(Serve::Never);
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound("game.wav", mode(true), nullptr, &sound), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(waitForARead(1));
    serveFromNowOn(GetParam().serve);
    // The read the open waits for is served the game's way from now on.
    mFiles.rescheduleQueued();
    TimedCall release([&] { return sound->release(); });
    ASSERT_TRUE(release.returnsWithin(std::chrono::seconds(20))) << "the release waits on the game for ever";
    EXPECT_EQ(release.result(), ZEVO_OK);
    EXPECT_LE(release.ms(), kLateMs + 1000.0);
    RecordProperty("release ms", std::to_string(release.ms()));
}

// The engine's release does the same for every open still running.
TEST_P(GameFileSystem, TheEngineReleasedDuringAnOpenReturnsWithinOneReadOfTheGame)
{
    serveFromNowOn(GetParam().serve == Serve::Late ? Serve::Late : Serve::Never);
    Sound* sound = nullptr;
    ASSERT_EQ(mSystem->createSound("game.wav", mode(true), nullptr, &sound), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(waitForARead(1));
    System* system = mSystem;
    mSystem = nullptr;
    TimedCall release([&] { return system->release(); });
    ASSERT_TRUE(release.returnsWithin(std::chrono::seconds(20))) << "the release waits on the game for ever";
    EXPECT_EQ(release.result(), ZEVO_OK);
    EXPECT_LE(release.ms(), kLateMs + 1000.0);
    RecordProperty("release ms", std::to_string(release.ms()));
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystem,
    ::testing::Values(Case { Serve::AtOnce, false }, Case { Serve::Fail, false },
        Case { Serve::Short, false }, Case { Serve::Late, false }, Case { Serve::Never, false },
        Case { Serve::AtOnce, true }, Case { Serve::Fail, true }, Case { Serve::Short, true },
        Case { Serve::Late, true }, Case { Serve::Never, true }),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(serveName(info.param.serve)) + (info.param.stream ? "Stream" : "Sample");
    });

struct StreamCase
{
    Serve serve;
    bool realTime;
    /// The update serves the streams (ZEVO_INIT_STREAM_FROM_UPDATE) on a real-time output.
    bool fromUpdate = false;
};

// A stream whose file-thread reads the game serves late or never, on a real-time and a non-real-time output
// (which mixes one block in each update), and with the update serving the streams: no update and no call on the
// stream waits for them. The stream starves
// and says so, plays on when the reads come again, and its release returns within one read of the game's.
class GameFileSystemStream : public ::testing::TestWithParam<StreamCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(getNetworkTimeout(&mTimeoutBefore), ZEVO_OK);
        ASSERT_EQ(setNetworkTimeout(kReleaseTimeoutMs), ZEVO_OK);
        // Ten seconds of sound: the stream reads on through the whole test.
        mFiles.bytes = riffWave({ fmtChunk(1, 2, 44100, 16), chunk("data", patternBytes(441000, 2, 2, 9)) });
        gFiles = &mFiles;
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(GetParam().realTime ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT),
            ZEVO_OK);
        ASSERT_EQ(mSystem->setFileSystem(gameOpen, gameClose, nullptr, nullptr, gameRead, gameCancel, 2048),
            ZEVO_OK);
        ASSERT_EQ(mSystem->init(8, GetParam().fromUpdate ? ZEVO_INIT_STREAM_FROM_UPDATE : 0, nullptr), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSystem) {
            TimedCall release([this] { return mSystem->release(); });
            if (!release.returnsWithin(std::chrono::seconds(20)))
                abort();
            EXPECT_EQ(release.result(), ZEVO_OK);
        }
        EXPECT_EQ(mFiles.outstanding(), 0u)
            << "a read the engine started was neither completed nor cancelled";
        gFiles = nullptr;
        setNetworkTimeout(mTimeoutBefore);
    }
    void serveFromNowOn(Serve serve)
    {
        mFiles.setServe(serve);
    }
    // Updates as a game's frame loop does for `ms`, each call on the stream beside the update timed; gives
    // the longest of them (and counts the updates).
    double frames(Channel* channel, Sound* sound, int ms, bool* starved, int* updates = nullptr)
    {
        double longest = 0;
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            Clock::time_point start = Clock::now();
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            if (updates)
                ++*updates;
            longest = std::max(longest, msSince(start));
            start = Clock::now();
            unsigned int position = 0;
            channel->getPosition(&position, ZEVO_TIMEUNIT_PCM);
            int state = 0;
            bool starving = false;
            sound->getOpenState(&state, nullptr, &starving, nullptr);
            if (starving && starved)
                *starved = true;
            longest = std::max(longest, msSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return longest;
    }
    unsigned int position(Channel* channel)
    {
        unsigned int p = 0;
        EXPECT_EQ(channel->getPosition(&p, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        return p;
    }

    GameFiles mFiles;
    System* mSystem = nullptr;
    int mTimeoutBefore = 5000;
};

TEST_P(GameFileSystemStream, NoUpdateWaitsOnTheGamesReadOfAStream)
{
    Sound* sound = nullptr;
    ASSERT_EQ(
        mSystem->createSound("game.wav", ZEVO_CREATESTREAM | ZEVO_LOOP_DISABLED, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    frames(channel, sound, 200, nullptr);

    const Serve serve = GetParam().serve;
    // Each read comes a second late: longer than the decode buffer lasts.
    mFiles.setServe(serve, 1000);
    bool starved = false;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(mSystem->getMasterChannelGroup(&master), ZEVO_OK);
    unsigned long long clockBefore = 0, clockAfter = 0;
    ASSERT_EQ(master->getDSPClock(&clockBefore, nullptr), ZEVO_OK);
    int updates = 0;
    const double longest = frames(channel, sound, serve == Serve::Late ? 1500 : 1000, &starved, &updates);
    ASSERT_EQ(master->getDSPClock(&clockAfter, nullptr), ZEVO_OK);
    EXPECT_LE(longest, 50.0) << "an update or a call on the stream waited on the game's read";
    if (!GetParam().realTime) {
        unsigned int block = 0;
        int blocks = 0;
        ASSERT_EQ(mSystem->getDSPBufferSize(&block, &blocks), ZEVO_OK);
        EXPECT_EQ(clockAfter - clockBefore, (unsigned long long)updates * block)
            << "the non-real-time output did not mix one block in each update";
    }
    RecordProperty("longest update or call ms", std::to_string(longest));
    if (serve == Serve::Late || serve == Serve::Never) {
        EXPECT_TRUE(starved) << "the stream ran dry without saying so";
    }

    if (serve == Serve::Late) {
        // Served at once again, the stream catches up and plays on.
        serveFromNowOn(Serve::AtOnce);
        mFiles.rescheduleQueued();
        const unsigned int before = position(channel);
        frames(channel, sound, 600, nullptr);
        EXPECT_GT(position(channel), before) << "the stream did not play on after its reads came again";
        int state = 0;
        bool starving = true;
        EXPECT_EQ(sound->getOpenState(&state, nullptr, &starving, nullptr), ZEVO_OK);
        EXPECT_FALSE(starving);
    }
    serveFromNowOn(serve == Serve::AtOnce ? Serve::AtOnce : Serve::Never);
    TimedCall release([&] { return sound->release(); });
    ASSERT_TRUE(release.returnsWithin(std::chrono::seconds(20))) << "the release waits on the game for ever";
    EXPECT_EQ(release.result(), ZEVO_OK);
    EXPECT_LE(release.ms(), kLateMs + 1000.0);
    RecordProperty("release ms", std::to_string(release.ms()));
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemStream,
    ::testing::Values(StreamCase { Serve::AtOnce, true }, StreamCase { Serve::Late, true },
        StreamCase { Serve::Never, true }, StreamCase { Serve::AtOnce, false }, StreamCase { Serve::Late, false },
        StreamCase { Serve::Never, false }, StreamCase { Serve::AtOnce, true, true },
        StreamCase { Serve::Late, true, true }, StreamCase { Serve::Never, true, true }),
    [](const ::testing::TestParamInfo<StreamCase>& info) {
        return std::string(serveName(info.param.serve)) + (info.param.realTime ? "RealTime" : "NonRealTime")
            + (info.param.fromUpdate ? "FromUpdate" : "");
    });

} // namespace GameFileSystemTest
