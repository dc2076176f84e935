// A looping stream whose loop start the game's file system serves late or never (System::setFileSystem with
// the asynchronous read), in every codec the engine streams and FLAC without a seek table, on the non-real-time
// output whose update serves the streams: no update waits for the loop's reads, also where the loop start lies
// far into the file and its seek reads more than the stream's blocks hold (a decoder that finds it from its
// start or by bisection). The stream starves and says so, and once the data comes it plays on: frame for frame
// what the same file plays from disk, with silence only where it starved.
#include "zevo.h"
#include "zevo_call_clock.h"
#include "zevo_channel_capture.h"
#include "zevo_codec_files.h"
#include "zevo_codec_test_support.h"
#include "zevo_game_read_queue.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace GameFileSystemLoopTest {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Four seconds of the signal: more than the stream's decode buffer and its file's two blocks hold, in every codec.
constexpr unsigned int kFrames = 4 * CodecFiles::kRate;
// The loop start's block: the first of the file's blocks (the engine's stream blocks are 16 KB).
constexpr unsigned int kSlowBytes = 16384;
// Many updates long, and well past what an update may take (50 ms).
constexpr int kLateMs = 400;
// A far loop start's seek may read several blocks, each served this late.
constexpr int kFarLateMs = 250;
// Where no read needs to outlast the stream's decode buffer (it is held until the stream starves, or the seek
// waits for it anyway): still three times what an update may take.
constexpr int kShortLateMs = 150;
// The far loop: the file's last second.
constexpr unsigned int kFarLoopStart = kFrames * 3 / 4;
constexpr int kTimeoutMs = 3000;
constexpr unsigned int kChannels = CodecFiles::kChannels;

// A game's file system over a file's bytes whose reads before `slowTo`, once armed, are served late or never:
// the reads the stream makes at its loop start and for the seek there.
struct GameFiles : GameReadQueue
{
    Bytes bytes;
    std::atomic<Serve> slowStart { Serve::AtOnce };
    std::atomic<size_t> slowTo { kSlowBytes };
    // A read from `seenFrom` up to `slowTo` has come: a seek there has begun.
    std::atomic<size_t> seenFrom { ~(size_t)0 };
    std::atomic<bool> seen { false };

    ~GameFiles() override { stopServing(); }

protected:
    Serve serveFor(const AsyncReadInfo* info) override
    {
        const Serve slow = slowStart;
        return info->offset < slowTo && slow != Serve::AtOnce ? slow : serve;
    }
    ZEVO_RESULT fill(AsyncReadInfo* info) override
    {
        const size_t size = bytes.size();
        const size_t n = info->offset < size ? std::min<size_t>(info->sizebytes, size - info->offset) : 0;
        memcpy(info->buffer, bytes.data() + info->offset, n);
        info->bytesread = (unsigned int)n;
        return n < info->sizebytes ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
    }
};

GameFiles* gFiles = nullptr;

ZEVO_RESULT gameOpen(const char*, unsigned int* size, void** handle, void*)
{
    *size = (unsigned int)gFiles->bytes.size();
    *handle = gFiles;
    return ZEVO_OK;
}
ZEVO_RESULT gameClose(void*, void*) { return ZEVO_OK; }
ZEVO_RESULT gameRead(AsyncReadInfo* info, void*)
{
    if (info->offset >= gFiles->seenFrom && info->offset < gFiles->slowTo)
        gFiles->seen = true;
    return gFiles->read(info);
}
ZEVO_RESULT gameCancel(AsyncReadInfo* info, void*) { return gFiles->cancel(info); }

// The heard frames accounted for as the expected ones in order, with silent frames put between them where the
// stream starved: how many expected frames played, how many silent ones came between, how many heard frames were
// so accounted for (fewer than all at the first one that is neither).
struct GapMatch
{
    size_t frames = 0;
    size_t silent = 0;
    size_t heard = 0;
};

GapMatch matchWithGaps(const std::vector<float>& heard, const std::vector<float>& expected)
{
    GapMatch m;
    const size_t heardFrames = heard.size() / kChannels;
    while (m.heard < heardFrames) {
        const float* h = &heard[m.heard * kChannels];
        if (m.frames < expected.size() / kChannels && std::equal(h, h + kChannels, &expected[m.frames * kChannels]))
            m.frames++;
        else if (std::all_of(h, h + kChannels, [](float v) { return v == 0.0f; }))
            m.silent++;
        else
            break;
        m.heard++;
    }
    return m;
}

enum class Meanwhile
{
    ChannelStop,
    SoundRelease,
    EngineRelease,
    AnotherSeek,
    Position,
};

const char* meanwhileName(Meanwhile m)
{
    switch (m) {
    case Meanwhile::ChannelStop:
        return "ChannelStop";
    case Meanwhile::SoundRelease:
        return "SoundRelease";
    case Meanwhile::EngineRelease:
        return "EngineRelease";
    case Meanwhile::AnotherSeek:
        return "AnotherSeek";
    case Meanwhile::Position:
        return "Position";
    }
    return "";
}

struct Case
{
    const CodecFiles::Codec* codec;
    Serve serve;
    // The loop is the file's last second, not the whole file.
    bool far;
    // What another thread does while a seek waits.
    Meanwhile meanwhile = Meanwhile::Position;
    // The stream is opened with ZEVO_NONBLOCKING.
    bool nonBlocking = false;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Serve serve : { Serve::Late, Serve::Never })
            for (bool far : { false, true })
                all.push_back({ &codec, serve, far });
    return all;
}

class GameFileSystemLoop : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(getNetworkTimeout(&mTimeoutBefore), ZEVO_OK);
        ASSERT_EQ(setNetworkTimeout(kTimeoutMs), ZEVO_OK);
        mPath = CodecFiles::codecFile(*GetParam().codec, kFrames);
        mFiles.bytes = readFile(mPath);
        ASSERT_GT(mFiles.bytes.size(), 2 * kSlowBytes) << "the file fits the stream's blocks: its loop reads nothing";
        gFiles = &mFiles;
    }
    void TearDown() override
    {
        // A test that stopped half way leaves its engines to here (a released one refuses the second release),
        // so that the tests after it find the engine's instances free.
        for (System* system : mEngines)
            system->release();
        EXPECT_EQ(mFiles.outstanding(), 0u) << "a read the engine started was neither completed nor cancelled";
        gFiles = nullptr;
        setNetworkTimeout(mTimeoutBefore);
    }

    // An engine at the files' own rate (the channel plays their frames as they are) on the non-real-time output,
    // its files from the game's file system or from disk.
    System* engine(bool gameFiles)
    {
        System* system = nullptr;
        EXPECT_EQ(createSystem(&system), ZEVO_OK);
        mEngines.push_back(system);
        EXPECT_EQ(system->setSoftwareFormat((int)CodecFiles::kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        if (gameFiles) {
            EXPECT_EQ(system->setFileSystem(gameOpen, gameClose, nullptr, nullptr, gameRead, gameCancel, 2048),
                ZEVO_OK);
        }
        EXPECT_EQ(system->init(8, 0, nullptr), ZEVO_OK);
        return system;
    }

    // The file as a stream that loops for ever, playing with a capture of what its channel plays.
    static void play(System* system, const std::string& path, ChannelCapture* capture, Sound** sound,
        DSP** dsp, Channel** channel, unsigned int mode = 0, unsigned int loopStart = 0)
    {
        ASSERT_EQ(system->createSound(path.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD | mode, nullptr, sound),
            ZEVO_OK);
        if (mode & ZEVO_NONBLOCKING) {
            int state = -1;
            const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
            while (state != ZEVO_OPENSTATE_READY && Clock::now() < end) {
                ASSERT_EQ((*sound)->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
                ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_EQ(state, (int)ZEVO_OPENSTATE_READY) << "the non-blocking open did not end";
        }
        if (loopStart) {
            // A loop region as a bank's sample or a file's loop chunk gives it to the stream.
            SoundI* soundi = nullptr;
            ASSERT_EQ(SoundI::validate(*sound, &soundi), ZEVO_OK);
            ASSERT_EQ(soundi->setLoopPoints(loopStart, ZEVO_TIMEUNIT_PCM, 0, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        }
        ASSERT_EQ(system->playSound(*sound, nullptr, true, channel), ZEVO_OK);
        ASSERT_EQ((*channel)->setLoopCount(-1), ZEVO_OK);
        *dsp = ChannelCapture::add(system, *channel, capture);
        ASSERT_NE(*dsp, nullptr);
        ASSERT_EQ((*channel)->setPaused(false), ZEVO_OK);
    }

    static size_t heardFrames(ChannelCapture& capture)
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        return capture.frames.size() / kChannels;
    }

    // Updates until half a second into the loop (from then on only the loop's seeks read the bytes before its
    // start, and the block after it), or until `end`.
    static void playIntoTheLoop(System* system, ChannelCapture& capture, unsigned int loopStart,
        Clock::time_point end)
    {
        while (heardFrames(capture) < loopStart + CodecFiles::kRate / 2 && Clock::now() < end)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }

    // Reads up to the block after the frame `frame` come as slowStart says, the others as the serve says.
    void slowUpTo(unsigned int frame)
    {
        mFiles.slowTo = (size_t)((unsigned long long)mFiles.bytes.size() * frame / kFrames) + kSlowBytes;
    }

    GameFiles mFiles;
    std::string mPath;
    int mTimeoutBefore = 5000;
    std::vector<System*> mEngines;
};

TEST_P(GameFileSystemLoop, NoUpdateWaitsOnTheLoopStartsReadAndTheLoopPlaysAsFromDisk)
{
    const Serve serve = GetParam().serve;
    const bool far = GetParam().far;
    const unsigned int loopStart = far ? kFarLoopStart : 0;
    const unsigned int loopFrames = kFrames - loopStart;
    const int lateMs = kShortLateMs;
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel, 0, loopStart));
    ASSERT_EQ(system->update(), ZEVO_OK);
    size_t armed = 0;
    if (far) {
        ASSERT_NO_FATAL_FAILURE(playIntoTheLoop(system, capture, loopStart, Clock::now() + std::chrono::seconds(30)));
        armed = heardFrames(capture);
        ASSERT_GE(armed, loopStart + CodecFiles::kRate / 2) << "the stream did not reach its loop";
        slowUpTo(loopStart);
    }
    // The stream has read on past its loop start's block: from now on only its loop reads there. A late read
    // is held until the stream starves on it and comes lateMs after that: on a loaded machine the updates play
    // the decode buffer out slowly, and a read due lateMs after it came could come before the stream ran dry.
    mFiles.setServe(Serve::AtOnce, lateMs);
    mFiles.slowStart = serve == Serve::Late ? Serve::Never : serve;

    // Two loops and a half (three of a far loop) are played as a game's frames come; reads never served are
    // served at once after the stream starved on them for a while (for a far loop, each of them so, as the
    // seek comes to it).
    const size_t target = far ? armed + (size_t)loopFrames * 3 : (size_t)kFrames * 5 / 2;
    double longest = 0;
    bool starved = false;
    Clock::time_point starvedSince {};
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(capture) < target && Clock::now() < end) {
        const CallClock update;
        ASSERT_EQ(system->update(), ZEVO_OK);
        longest = std::max(longest, update.waitedMs());
        int state = 0;
        bool starving = false;
        ASSERT_EQ(sound->getOpenState(&state, nullptr, &starving, nullptr), ZEVO_OK);
        ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream failed on its slow loop start";
        if (starving && !starved) {
            starved = true;
            starvedSince = Clock::now();
        }
        if (serve == Serve::Late && starved && mFiles.slowStart == Serve::Never) {
            mFiles.slowStart = Serve::Late;
            mFiles.rescheduleQueued();
        }
        if (serve == Serve::Never && starved && mFiles.slowStart == Serve::Never
            && msSince(starvedSince) > lateMs) {
            mFiles.slowStart = Serve::AtOnce;
            mFiles.rescheduleQueued();
            if (far) {
                mFiles.slowStart = Serve::Never;
                starvedSince = Clock::now();
            }
        }
        // The game's frames come as fast as the output renders while the stream plays, so that even a loaded
        // machine plays the decode buffer out before a late read comes; a starving stream leaves the machine to
        // the game's reads.
        if (starving)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        else
            std::this_thread::yield();
    }
    EXPECT_LE(longest, 50.0) << "an update waited on the game's read of the loop start";
    EXPECT_TRUE(starved) << "the stream waited for its loop start without saying it starves";
    RecordProperty("longest update ms", std::to_string(longest));

    std::vector<float> heard;
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        heard = capture.frames;
    }
    ASSERT_GE(heard.size() / kChannels, target) << "the stream did not play on once its data came";
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);

    // The same file from disk, played as long.
    System* disk = engine(false);
    ChannelCapture reference;
    ASSERT_NO_FATAL_FAILURE(play(disk, mPath, &reference, &sound, &dsp, &channel, 0, loopStart));
    for (int update = 0; heardFrames(reference) < heard.size() / kChannels && update < 100000; update++)
        ASSERT_EQ(disk->update(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(disk->release(), ZEVO_OK);

    const GapMatch same = matchWithGaps(heard, reference.frames);
    EXPECT_EQ(same.heard, heard.size() / kChannels)
        << "what played differs from the file from disk at frame " << same.frames << " of it";
    EXPECT_GE(same.frames, armed + (size_t)loopFrames * 2) << "fewer than two loops played";
    RecordProperty("silent frames", std::to_string(same.silent));
}

// A non-blocking stream sought back to its start (or far into it) while the game serves what the seek reads
// late or never: the seek goes to the open thread, no update waits for its reads, and once they come the
// stream plays on from there as the same seek plays from disk.
TEST_P(GameFileSystemLoop, ASeekWhoseReadsComeLateHoldsUpNoUpdateAndPlaysAsFromDisk)
{
    const Serve serve = GetParam().serve;
    const bool far = GetParam().far;
    const unsigned int to = far ? kFarLoopStart : 0;
    if (far) {
        slowUpTo(to);
        mFiles.setServe(Serve::AtOnce, kShortLateMs);
    }
    // A second and a half is played before the seek, and two seconds after it.
    const size_t before = kFrames * 3 / 8, target = before + kFrames / 2;
    auto run = [&](System* system, bool slow, size_t heardTarget, ChannelCapture* capture, double* longest,
                   bool* starved) {
        Sound* sound = nullptr;
        DSP* dsp = nullptr;
        Channel* channel = nullptr;
        ASSERT_NO_FATAL_FAILURE(play(system, mPath, capture, &sound, &dsp, &channel, ZEVO_NONBLOCKING));
        while (heardFrames(*capture) < before)
            ASSERT_EQ(system->update(), ZEVO_OK);
        if (slow)
            mFiles.slowStart = serve;
        ASSERT_EQ(channel->setPosition(to, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        Clock::time_point slowSince = Clock::now();
        const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
        while (heardFrames(*capture) < heardTarget && Clock::now() < end) {
            const CallClock update;
            ASSERT_EQ(system->update(), ZEVO_OK);
            *longest = std::max(*longest, update.waitedMs());
            int state = 0;
            ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
            ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream failed on its slow seek";
            if (state == ZEVO_OPENSTATE_POSITIONING && slow)
                *starved = true;
            // Past a far seek the stream loops round to the bytes before it: only the seek's reads are slow.
            if (far && *starved && state == ZEVO_OPENSTATE_READY)
                mFiles.slowStart = Serve::AtOnce;
            if (slow && serve == Serve::Never && mFiles.slowStart == Serve::Never
                && msSince(slowSince) > kShortLateMs) {
                mFiles.slowStart = Serve::AtOnce;
                mFiles.rescheduleQueued();
            }
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        mFiles.slowStart = Serve::AtOnce;
        mFiles.rescheduleQueued();
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
    };

    System* system = engine(true);
    ChannelCapture capture;
    double longest = 0;
    bool waited = false;
    ASSERT_NO_FATAL_FAILURE(run(system, true, target, &capture, &longest, &waited));
    EXPECT_EQ(system->release(), ZEVO_OK);
    EXPECT_LE(longest, 50.0) << "an update waited on the game's read of the seek";
    EXPECT_TRUE(waited) << "the seek did not wait for the game's reads";
    RecordProperty("longest update ms", std::to_string(longest));
    ASSERT_GE(heardFrames(capture), target) << "the stream did not play on once its data came";

    System* disk = engine(false);
    ChannelCapture reference;
    double unused = 0;
    bool unusedWait = false;
    ASSERT_NO_FATAL_FAILURE(run(disk, false, target + kFrames / 4, &reference, &unused, &unusedWait));
    EXPECT_EQ(disk->release(), ZEVO_OK);

    const GapMatch same = matchWithGaps(capture.frames, reference.frames);
    EXPECT_EQ(same.heard, capture.frames.size() / kChannels)
        << "what played differs from the same seek from disk at frame " << same.frames << " of it";
    EXPECT_GE(same.frames, target - kFrames / 4) << "the stream did not play on from where it was sought";
    RecordProperty("silent frames", std::to_string(same.silent));
}

// A looping stream released while it starves at its loop start, its seek there waiting for a read the game
// serves far too late or never (a far loop start's seek waits on an open thread): the release gives the seek
// up and returns within the time-out and a second, leaving no read of the game's neither completed nor
// cancelled.
TEST_P(GameFileSystemLoop, ASoundReleasedWhileItsLoopSeeksReturnsInTimeAndLeavesNoReadOpen)
{
    const Serve serve = GetParam().serve;
    const bool far = GetParam().far;
    const unsigned int loopStart = far ? kFarLoopStart : 0;
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel, 0, loopStart));
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playIntoTheLoop(system, capture, loopStart, end));
    if (far)
        slowUpTo(loopStart);
    // The loop's reads come late past the time-out, or never: only the release's cancel ends them. A far loop
    // start's first reads come a little late, so that its seek goes to the open thread where it needs to, and
    // waits there for those.
    mFiles.setServe(Serve::AtOnce, far ? kFarLateMs : kTimeoutMs * 3);
    mFiles.slowStart = far ? Serve::Late : serve;
    bool starving = false, away = false;
    Clock::time_point waitingSince {};
    while (Clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        if (!starving) {
            ASSERT_EQ(sound->getOpenState(nullptr, nullptr, &starving, nullptr), ZEVO_OK);
            if (starving)
                waitingSince = Clock::now();
        }
        away = away || soundi->loopSeekAway();
        if (far && starving && mFiles.lateMs == kFarLateMs) {
            mFiles.setServe(Serve::AtOnce, kTimeoutMs * 3);
            mFiles.slowStart = serve;
        }
        // Long enough for the reads under way to end and the next to wait (a near loop start's refill read
        // waits from the start).
        if (starving && msSince(waitingSince) > (far ? 3 : 1) * kFarLateMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(starving) << "the stream did not starve at its loop start";
    RecordProperty("seek on the open thread", away ? "yes" : "no");

    const Clock::time_point releasing = Clock::now();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    const double releaseMs = msSince(releasing);
    // The release cancels the read: it waits neither for the game nor for the read's time-out.
    EXPECT_LE(releaseMs, kTimeoutMs / 2.0) << "the release waited on the game's read";
    RecordProperty("release ms", std::to_string(releaseMs));
    EXPECT_EQ(mFiles.outstanding(), 0u) << "the release left a read of the game's open";
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A looping stream whose loop start's reads the game never serves, whether the loop's seek waits for them on
// the open thread (a far loop start) or in the stream's own refill: the read fails at the time-out, and the
// stream with it, saying so, while no update waits.
class GameFileSystemLoopNeverServed : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemLoopNeverServed, TheReadFailsAtTheTimeOutAndTheStreamSaysSo)
{
    const bool far = GetParam().far;
    const unsigned int loopStart = far ? kFarLoopStart : 0;
    constexpr int kNeverTimeoutMs = 1000;
    ASSERT_EQ(setNetworkTimeout(kNeverTimeoutMs), ZEVO_OK);
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel, 0, loopStart));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playIntoTheLoop(system, capture, loopStart, end));
    if (far)
        slowUpTo(loopStart);
    mFiles.setServe(Serve::AtOnce);
    mFiles.slowStart = Serve::Never;

    double longest = 0;
    bool starving = false;
    int state = 0;
    ZEVO_RESULT said = ZEVO_OK;
    Clock::time_point starvedAt {};
    while (Clock::now() < end && state != ZEVO_OPENSTATE_FAILED) {
        const CallClock update;
        ASSERT_EQ(system->update(), ZEVO_OK);
        longest = std::max(longest, update.waitedMs());
        bool now = false;
        // A failed stream's state comes with its failure.
        said = sound->getOpenState(&state, nullptr, &now, nullptr);
        ASSERT_EQ(said != ZEVO_OK, state == ZEVO_OPENSTATE_FAILED) << "the state came with " << said;
        if (now && !starving)
            starvedAt = Clock::now();
        starving = starving || now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double failedMs = msSince(starvedAt);
    EXPECT_TRUE(starving) << "the stream did not starve at its loop start";
    EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream whose read never came does not say so";
    EXPECT_LE(failedMs, kNeverTimeoutMs + 1000.0) << "the read outlived the time-out";
    EXPECT_LE(longest, 50.0) << "an update waited on the read never served";
    RecordProperty("longest update ms", std::to_string(longest));
    RecordProperty("failed after ms", std::to_string(failedMs));
    RecordProperty("failure", std::to_string(said));
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A looping stream, blocking or not, starving at its loop start for a read the game never serves (a far loop
// start's seek waiting for it on the open thread), sought back to its start meanwhile: the seek gives up the
// loop's seek and the refill's read, and what they gave up fails nothing else. The seek succeeds, and the stream
// plays from its start as the same file plays from disk.
class GameFileSystemLoopOvertaken : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemLoopOvertaken, ASeekReadsWhatTheLoopGaveUpAnewAndPlaysAsFromDisk)
{
    const bool far = GetParam().far;
    const unsigned int loopStart = far ? kFarLoopStart : 0;
    const unsigned int mode = GetParam().nonBlocking ? ZEVO_NONBLOCKING : 0;
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel, mode, loopStart));
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playIntoTheLoop(system, capture, loopStart, end));
    if (far)
        slowUpTo(loopStart);
    // The loop's reads are never served: the stream starves at its loop start. A far loop start's first reads
    // come a little late, so that its seek goes to the open thread where it reads more than the stream's blocks
    // hold, and then never, so that it waits there.
    mFiles.setServe(Serve::AtOnce, kFarLateMs);
    mFiles.slowStart = far ? Serve::Late : Serve::Never;
    // Until the stream waits only for reads never served: at once for a near loop start, whose refill's read is
    // one; a far one's seek waits on the open thread or in the refill once its late reads came.
    bool starving = false;
    Clock::time_point starvedAt {};
    auto settled = [&] {
        if (!starving || !mFiles.onlyNeverOutstanding())
            return false;
        return !far || soundi->loopSeekAway() || msSince(starvedAt) > 3 * kFarLateMs;
    };
    while (Clock::now() < end && !settled()) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        bool now = false;
        ASSERT_EQ(sound->getOpenState(nullptr, nullptr, &now, nullptr), ZEVO_OK);
        if (now && !starving) {
            starvedAt = Clock::now();
            mFiles.slowStart = Serve::Never;
        }
        starving = starving || now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(starving) << "the stream did not starve at its loop start";
    RecordProperty("loop seek on the open thread", soundi->loopSeekAway() ? "yes" : "no");

    // From now on the game serves every read at once; the one it never served stays so until it is cancelled.
    // (A non-blocking stream's seek is made on its open thread: its failure would come with the open state.)
    mFiles.slowStart = Serve::AtOnce;
    const size_t soughtAt = heardFrames(capture);
    const Clock::time_point call = Clock::now();
    EXPECT_EQ(channel->setPosition(0, ZEVO_TIMEUNIT_PCM), ZEVO_OK) << "the seek failed on the read it gave up";
    const size_t after = CodecFiles::kRate;
    // Until the stream is no longer positioning. Its voice waits meanwhile: an update after which the stream
    // still positions plays nothing of it (the stream service leaves it alone until then).
    double positionedMs = 1e9;
    size_t heardPositioning = 0;
    while (heardFrames(capture) < soughtAt + after && Clock::now() < end) {
        const size_t heardBefore = heardFrames(capture);
        ASSERT_EQ(system->update(), ZEVO_OK);
        int state = 0;
        ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
        ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream failed on the read its seek gave up";
        if (state == ZEVO_OPENSTATE_POSITIONING)
            heardPositioning += heardFrames(capture) - heardBefore;
        else if (positionedMs == 1e9)
            positionedMs = msSince(call);
    }
    EXPECT_EQ(heardPositioning, 0u) << "the voice played while its stream was positioning";
    // The reads the seek makes are served at once: it waits neither for the loop's nor for their time-out.
    EXPECT_LE(positionedMs, 1000.0) << "the seek waited for the reads it gave up";
    RecordProperty("positioned after ms", std::to_string(positionedMs));
    std::vector<float> heard;
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        heard.assign(capture.frames.begin() + (long)(soughtAt * kChannels), capture.frames.end());
    }
    mFiles.rescheduleQueued();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    ASSERT_GE(heard.size() / kChannels, after) << "the stream did not play on after its seek";

    System* disk = engine(false);
    ChannelCapture reference;
    ASSERT_NO_FATAL_FAILURE(play(disk, mPath, &reference, &sound, &dsp, &channel, mode, loopStart));
    for (int update = 0; heardFrames(reference) < heard.size() / kChannels && update < 100000; update++)
        ASSERT_EQ(disk->update(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(disk->release(), ZEVO_OK);
    const GapMatch same = matchWithGaps(heard, reference.frames);
    EXPECT_EQ(same.heard, heard.size() / kChannels)
        << "what played after the seek differs from the file from disk at frame " << same.frames << " of it";
    EXPECT_GE(same.frames, after - CodecFiles::kRate / 4) << "the stream did not play on from its start";
    RecordProperty("silent frames", std::to_string(same.silent));
}

std::vector<Case> overtakenCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (bool far : { false, true })
            for (bool nonBlocking : { false, true })
                all.push_back({ &codec, Serve::Never, far, Meanwhile::AnotherSeek, nonBlocking });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemLoopOvertaken, ::testing::ValuesIn(overtakenCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + (info.param.far ? "FarLoop" : "")
            + (info.param.nonBlocking ? "NonBlocking" : "");
    });

std::vector<Case> neverServedCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (bool far : { false, true })
            all.push_back({ &codec, Serve::Never, far });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemLoopNeverServed, ::testing::ValuesIn(neverServedCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + (info.param.far ? "FarLoop" : "");
    });

// A stream opened without ZEVO_NONBLOCKING sought while the game serves what the seek reads at once, late or
// never, another thread updating the engine meanwhile: the call waits for the seek's reads, within the
// time-out and a second, and no update waits on them. Once the data came, what plays is what the same seek
// plays from disk, with silence only where the stream starved; a seek whose reads never come fails, and so does
// the stream, which says so.
class GameFileSystemBlockingSeek : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemBlockingSeek, TheCallWaitsForItsReadsAndNoUpdateOfAnotherThreadDoes)
{
    const Serve serve = GetParam().serve;
    const bool far = GetParam().far;
    const unsigned int to = far ? kFarLoopStart : 0;
    // A near seek's one late read is still many updates long.
    const int lateMs = far ? kFarLateMs : kLateMs;
    // A time-out past a far seek's late reads together (its caller waits the time-out and half a second at
    // most), and shorter where no read is served, so that a read never served fails soon.
    const int seekTimeoutMs = serve == Serve::Never ? 1000 : 1500;
    ASSERT_EQ(setNetworkTimeout(seekTimeoutMs), ZEVO_OK);
    if (far)
        slowUpTo(to);
    mFiles.setServe(Serve::AtOnce, lateMs);
    const size_t before = kFrames * 3 / 8, after = kFrames / 2;

    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel));
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(capture) < before && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_FALSE(soundi->loopSeekPending());

    // The game's other thread updates the engine from the moment the seek has begun (it went to the open
    // thread, or the game has a read of what the seek or the refill after it reads, which the stream before the
    // seek never reads) until the call returns: everything heard from now on comes after the seek.
    const size_t soughtAt = heardFrames(capture);
    mFiles.seenFrom = far ? mFiles.slowTo - 2 * kSlowBytes : 0;
    std::atomic<bool> seeking { true };
    std::atomic<double> longest { 0 };
    std::atomic<int> failures { 0 };
    std::atomic<int> updates { 0 };
    std::atomic<size_t> heardPositioning { 0 };
    mFiles.slowStart = serve;
    std::thread updater([&] {
        while (seeking && !mFiles.seen && !soundi->seekAway())
            std::this_thread::yield();
        while (seeking) {
            const size_t heardBefore = heardFrames(capture);
            const CallClock update;
            if (system->update() != ZEVO_OK)
                failures++;
            longest = std::max(longest.load(), update.waitedMs());
            updates++;
            // The voice waits while the stream positions: an update after which it still does plays nothing.
            int state = 0;
            sound->getOpenState(&state, nullptr, nullptr, nullptr);
            if (state == ZEVO_OPENSTATE_POSITIONING)
                heardPositioning += heardFrames(capture) - heardBefore;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const Clock::time_point call = Clock::now();
    const ZEVO_RESULT sought = channel->setPosition(to, ZEVO_TIMEUNIT_PCM);
    const double callMs = msSince(call);
    seeking = false;
    updater.join();
    EXPECT_EQ(failures.load(), 0) << "an update of the other thread failed";
    EXPECT_LE(longest.load(), 50.0) << "an update of another thread waited on the seek's reads";
    EXPECT_EQ(heardPositioning.load(), 0u) << "the voice played while its stream was positioning";
    EXPECT_LE(callMs, seekTimeoutMs + 1000.0) << "the seek waited past the time-out";
    RecordProperty("longest update ms", std::to_string(longest.load()));
    RecordProperty("seek ms", std::to_string(callMs));
    RecordProperty("updates during the seek", std::to_string(updates.load()));

    if (serve == Serve::Never) {
        // The reads of the seek, or of the refill at the new position it waits for, failed at the time-out,
        // and the stream with them: it says so with the seek's failure, and no update waits meanwhile.
        EXPECT_NE(sought, ZEVO_OK) << "a seek whose reads never came succeeded";
        int state = 0;
        ZEVO_RESULT streamFailure = ZEVO_OK;
        double longestAfter = 0;
        const Clock::time_point failing = Clock::now() + std::chrono::seconds(10);
        while (state != ZEVO_OPENSTATE_FAILED && Clock::now() < failing) {
            const CallClock update;
            ASSERT_EQ(system->update(), ZEVO_OK);
            longestAfter = std::max(longestAfter, update.waitedMs());
            // A failed stream's state comes with its failure.
            streamFailure = sound->getOpenState(&state, nullptr, nullptr, nullptr);
            ASSERT_EQ(streamFailure != ZEVO_OK, state == ZEVO_OPENSTATE_FAILED)
                << "the state came with " << streamFailure;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream whose reads never came does not say so";
        EXPECT_EQ(streamFailure, sought) << "the stream failed otherwise than its seek";
        RecordProperty("seek result", std::to_string(sought));
        EXPECT_LE(longestAfter, 50.0) << "an update waited on the failed seek";
        mFiles.slowStart = Serve::AtOnce;
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
        return;
    }
    ASSERT_EQ(sought, ZEVO_OK);
    // The call returned once the reads had come: a late one among them kept it that long.
    if (serve == Serve::Late && mFiles.seen) {
        EXPECT_GE(callMs, lateMs - 10.0) << "the seek returned before its late reads came";
    }
    // Only the seek's reads were slow: the stream plays on (a far seek's loops round to the bytes before it) as
    // the game serves them.
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    while (heardFrames(capture) < soughtAt + after && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);
    std::vector<float> heard;
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        heard.assign(capture.frames.begin() + (long)(soughtAt * kChannels), capture.frames.end());
    }
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    ASSERT_GE(heard.size() / kChannels, after) << "the stream did not play on after its seek";

    // The same seek from disk, before the stream plays.
    System* disk = engine(false);
    ChannelCapture reference;
    ASSERT_EQ(
        disk->createSound(mPath.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, nullptr, &sound), ZEVO_OK);
    ASSERT_EQ(disk->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setLoopCount(-1), ZEVO_OK);
    ASSERT_EQ(channel->setPosition(to, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    dsp = ChannelCapture::add(disk, channel, &reference);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    for (int update = 0; heardFrames(reference) < heard.size() / kChannels && update < 100000; update++)
        ASSERT_EQ(disk->update(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(disk->release(), ZEVO_OK);

    const GapMatch same = matchWithGaps(heard, reference.frames);
    // Where the first frame that differs was heard from disk, if at all (the block it came from).
    long long foundAt = -1;
    if (same.heard < heard.size() / kChannels) {
        const float* h = &heard[same.heard * kChannels];
        for (size_t f = 0; f + 4 <= reference.frames.size() / kChannels && foundAt < 0; f++)
            if (std::equal(h, h + 4 * kChannels, &reference.frames[f * kChannels]))
                foundAt = (long long)f;
    }
    EXPECT_EQ(same.heard, heard.size() / kChannels)
        << "what played after the seek differs from the same seek from disk at frame " << same.frames
        << " of it (heard frame " << same.heard << ", which the disk played at " << foundAt << ")";
    EXPECT_GE(same.frames, after - kFrames / 8) << "the stream did not play on from where it was sought";
    RecordProperty("silent frames", std::to_string(same.silent));
}

std::vector<Case> blockingSeekCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Serve serve : { Serve::AtOnce, Serve::Late, Serve::Never })
            for (bool far : { false, true })
                all.push_back({ &codec, serve, far });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemBlockingSeek, ::testing::ValuesIn(blockingSeekCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve) + (info.param.far ? "Far" : "");
    });

// What another thread does to a stream while a blocking seek's call waits for reads the game never serves:
// stop its channel, release the sound or the engine, seek it again, ask its position. The waiting call ends
// with an error as soon as its seek is given up (by a stop, a later seek or a release), the other thread's call
// waits on no read, and nothing is left open; a later seek of the bytes a given-up seek read reads them anew.
class GameFileSystemSeekMeanwhile : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemSeekMeanwhile, TheWaitingSeekIsOrderedWithTheOtherThreadsCall)
{
    const Meanwhile meanwhile = GetParam().meanwhile;
    // A time-out ten times the wait before the other thread's call, so that a seek left to wait ends soon.
    constexpr int kMeanwhileTimeoutMs = 1000;
    ASSERT_EQ(setNetworkTimeout(kMeanwhileTimeoutMs), ZEVO_OK);
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel));
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(capture) < kFrames / 4 && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);

    // No read of the file is served from now on.
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = Serve::Never;
    std::atomic<bool> returned { false };
    ZEVO_RESULT sought = ZEVO_OK;
    Clock::time_point returnedAt {};
    std::thread seeker([&] {
        sought = channel->setPosition(kFarLoopStart, ZEVO_TIMEUNIT_PCM);
        returnedAt = Clock::now();
        returned = true;
    });
    // The seek is away once the open thread has it, and waits on the game's read where it is still away a
    // tenth of a second later (a seek that reads nothing, or only what the stream has, has ended by then).
    while (!returned && !soundi->seekAway() && Clock::now() < end)
        std::this_thread::yield();
    const Clock::time_point away = Clock::now();
    while (!returned && soundi->seekAway() && msSince(away) < 100)
        std::this_thread::yield();
    const bool waiting = !returned && soundi->seekAway();

    const Clock::time_point call = Clock::now();
    ZEVO_RESULT result = ZEVO_OK;
    unsigned int position = 0;
    switch (meanwhile) {
    case Meanwhile::ChannelStop:
        result = channel->stop();
        break;
    case Meanwhile::SoundRelease:
        result = sound->release();
        break;
    case Meanwhile::EngineRelease:
        result = system->release();
        break;
    case Meanwhile::AnotherSeek:
        // Its own reads are served: it ends, the first is given up.
        mFiles.slowStart = Serve::AtOnce;
        result = channel->setPosition(0, ZEVO_TIMEUNIT_PCM);
        break;
    case Meanwhile::Position:
        result = channel->getPosition(&position, ZEVO_TIMEUNIT_PCM);
        break;
    }
    const double callMs = msSince(call);
    seeker.join();
    const double seekEndMs = std::chrono::duration<double, std::milli>(returnedAt - call).count();
    EXPECT_EQ(result, ZEVO_OK);
    EXPECT_LE(callMs, 50.0) << "the other thread's call waited on the game's reads";
    RecordProperty("seek waited", waiting ? "yes" : "no");
    RecordProperty("call ms", std::to_string(callMs));
    if (meanwhile == Meanwhile::Position) {
        EXPECT_EQ(position, kFarLoopStart) << "the position is not where the stream was sought";
        // Left to wait, the seek fails at the time-out.
        if (waiting) {
            EXPECT_NE(sought, ZEVO_OK) << "a seek whose reads never came succeeded";
            EXPECT_LE(seekEndMs, kMeanwhileTimeoutMs + 1000.0) << "the seek waited past the time-out";
        }
    } else if (waiting) {
        EXPECT_NE(sought, ZEVO_OK) << "a seek given up succeeded";
        EXPECT_LE(seekEndMs, 500.0) << "the seek given up went on waiting";
    }
    RecordProperty("seek end ms", std::to_string(seekEndMs));
    // Every codec's seek reads what it plays at the new position, which the stream's blocks do not hold.
    EXPECT_TRUE(waiting) << "the seek did not wait for the game's reads";
    if (meanwhile == Meanwhile::ChannelStop) {
        // The stop gave the seek up: the channel is gone, the stream's source has not failed, and the sound
        // plays again.
        EXPECT_EQ(sought, ZEVO_ERR_INVALID_HANDLE) << "the seek given up by the stop said otherwise";
        int state = 0;
        EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
        EXPECT_NE(state, (int)ZEVO_OPENSTATE_FAILED) << "the stop failed the stream";
        mFiles.slowStart = Serve::AtOnce;
        Channel* again = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &again), ZEVO_OK);
        unsigned int played = 0;
        while (played < CodecFiles::kRate / 4 && Clock::now() < end) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
            ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED) << "the sound played again failed on the stopped seek";
            ASSERT_EQ(again->getPosition(&played, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        }
        EXPECT_GE(played, CodecFiles::kRate / 4) << "the sound did not play again";
    }
    if (meanwhile == Meanwhile::AnotherSeek) {
        // The later seek plays on from its position: the reads the first gave up failed it alone.
        const size_t heardBefore = heardFrames(capture);
        int state = 0;
        while (heardFrames(capture) < heardBefore + CodecFiles::kRate / 2 && Clock::now() < end) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), ZEVO_OK);
            ASSERT_NE(state, (int)ZEVO_OPENSTATE_FAILED);
        }
        EXPECT_GE(heardFrames(capture), heardBefore + CodecFiles::kRate / 2) << "the later seek did not play on";
    }

    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    if (meanwhile != Meanwhile::SoundRelease && meanwhile != Meanwhile::EngineRelease) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    if (meanwhile != Meanwhile::EngineRelease) {
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    EXPECT_EQ(mFiles.outstanding(), 0u) << "a read of the game was left open";
}

std::vector<Case> meanwhileCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Meanwhile m :
            { Meanwhile::ChannelStop, Meanwhile::SoundRelease, Meanwhile::EngineRelease, Meanwhile::AnotherSeek,
                Meanwhile::Position })
            all.push_back({ &codec, Serve::Never, true, m });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSeekMeanwhile, ::testing::ValuesIn(meanwhileCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + meanwhileName(info.param.meanwhile);
    });

INSTANTIATE_TEST_SUITE_P(
    Reads, GameFileSystemLoop, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve)
            + (info.param.far ? "FarLoop" : "");
    });

} // namespace GameFileSystemLoopTest
