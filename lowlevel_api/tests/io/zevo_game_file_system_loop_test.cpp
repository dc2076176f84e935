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
#include "zevo_mpeg_test_support.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"
#include "zevo_vqz5_test_builder.h"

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
    // A read of the block at `heldAt` is never served (until it is moved and the queue rescheduled); `heldSeen`
    // once it came.
    std::atomic<size_t> heldAt { ~(size_t)0 };
    std::atomic<bool> heldSeen { false };

    ~GameFiles() override { stopServing(); }

protected:
    Serve serveFor(const AsyncReadInfo* info) override
    {
        if (info->offset == heldAt) {
            heldSeen = true;
            return Serve::Never;
        }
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
// so accounted for (fewer than all at the first one that is neither). An expected sequence that is itself a
// capture (the same playback from disk) may have starved too, on a loaded machine: its silent frames that the
// heard ones do not share are passed over (`passed`), never matched against sound.
struct GapMatch
{
    size_t frames = 0;
    size_t silent = 0;
    size_t heard = 0;
    size_t passed = 0;
};

GapMatch matchWithGaps(const std::vector<float>& heard, const std::vector<float>& expected)
{
    GapMatch m;
    const auto isSilent = [](const float* frame) {
        return std::all_of(frame, frame + kChannels, [](float v) { return v == 0.0f; });
    };
    const size_t heardFrames = heard.size() / kChannels, expectedFrames = expected.size() / kChannels;
    while (m.heard < heardFrames) {
        const float* h = &heard[m.heard * kChannels];
        const size_t at = m.frames + m.passed;
        if (at < expectedFrames && std::equal(h, h + kChannels, &expected[at * kChannels])) {
            m.frames++;
        } else if (isSilent(h)) {
            m.silent++;
        } else if (at < expectedFrames && isSilent(&expected[at * kChannels])) {
            m.passed++;
            continue;
        } else {
            break;
        }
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
    // The update in which a late loop start's data comes back is this many before the one that plays the end of
    // what was decoded.
    unsigned int mixesBefore = 0;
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

    // Plays the file as `play` does and updates until `frames` of it were heard (or until `end`); `soundi` is the
    // stream's sound.
    void playUntilHeard(System* system, ChannelCapture* capture, Sound** sound, DSP** dsp, Channel** channel,
        SoundI** soundi, size_t frames, Clock::time_point end)
    {
        ASSERT_NO_FATAL_FAILURE(play(system, mPath, capture, sound, dsp, channel));
        ASSERT_EQ(SoundI::validate(*sound, soundi), ZEVO_OK);
        while (heardFrames(*capture) < frames && Clock::now() < end)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }

    // What was heard from frame `frame` on.
    static std::vector<float> heardSince(ChannelCapture& capture, size_t frame)
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        return std::vector<float>(capture.frames.begin() + (long)(frame * kChannels), capture.frames.end());
    }

    // Updates until the stream says it failed (within 10 s), each update's time taken into `longest`, and returns
    // the failure it says: the stream whose reads never came says so, its state coming with its failure.
    static ZEVO_RESULT updateUntilFailed(System* system, Sound* sound, double* longest)
    {
        int state = 0;
        ZEVO_RESULT failure = ZEVO_OK;
        const Clock::time_point failing = Clock::now() + std::chrono::seconds(10);
        while (state != ZEVO_OPENSTATE_FAILED && Clock::now() < failing) {
            const CallClock update;
            EXPECT_EQ(system->update(), ZEVO_OK);
            *longest = std::max(*longest, update.waitedMs());
            failure = sound->getOpenState(&state, nullptr, nullptr, nullptr);
            if ((failure != ZEVO_OK) != (state == ZEVO_OPENSTATE_FAILED)) {
                ADD_FAILURE() << "the state " << state << " came with " << failure;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream whose reads never came does not say so";
        return failure;
    }

    // Updates for `ms` of wall time, a millisecond apart, each update's time taken into `longest`.
    static void updateFor(System* system, double ms, double* longest)
    {
        const Clock::time_point from = Clock::now();
        while (msSince(from) < ms) {
            const CallClock update;
            ASSERT_EQ(system->update(), ZEVO_OK);
            *longest = std::max(*longest, update.waitedMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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

    // Plays on until `after` frames followed the seek made once `soughtAt` frames were heard (or until `end`), lets
    // the engine go (`sound` first: the stream, or its bank), and checks what followed the seek against the same
    // seek from disk (expectPlaysAsSoughtFromDisk).
    void expectPlaysOnAsSoughtFromDisk(System* system, ChannelCapture& capture, Sound* sound, DSP* dsp,
        size_t soughtAt, unsigned int to, size_t after, Clock::time_point end, int subSound = -1)
    {
        while (heardFrames(capture) < soughtAt + after && Clock::now() < end)
            ASSERT_EQ(system->update(), ZEVO_OK);
        const std::vector<float> heard = heardSince(capture, soughtAt);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
        ASSERT_GE(heard.size() / kChannels, after) << "the stream did not play on after its seek";
        ASSERT_NO_FATAL_FAILURE(expectPlaysAsSoughtFromDisk(heard, to, after, subSound));
    }

    // What played after a seek (`heard`) is what the same seek plays from disk, with silence only where the
    // stream starved, and plays on from there for `after` frames less an eighth of the file. (Of the file's
    // sub-sound `subSound`, where given.)
    void expectPlaysAsSoughtFromDisk(const std::vector<float>& heard, unsigned int to, size_t after, int subSound = -1)
    {
        System* disk = engine(false);
        ChannelCapture reference;
        Sound* sound = nullptr;
        Channel* channel = nullptr;
        ASSERT_EQ(
            disk->createSound(mPath.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, nullptr, &sound), ZEVO_OK);
        Sound* played = sound;
        if (subSound >= 0) {
            ASSERT_EQ(sound->getSubSound(subSound, &played), ZEVO_OK);
        }
        ASSERT_EQ(disk->playSound(played, nullptr, true, &channel), ZEVO_OK);
        ASSERT_EQ(channel->setLoopCount(-1), ZEVO_OK);
        ASSERT_EQ(channel->setPosition(to, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        DSP* dsp = ChannelCapture::add(disk, channel, &reference);
        ASSERT_NE(dsp, nullptr);
        ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
        const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
        while (heardFrames(reference) < heard.size() / kChannels && Clock::now() < end)
            ASSERT_EQ(disk->update(), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(disk->release(), ZEVO_OK);
        const GapMatch same = matchWithGaps(heard, reference.frames);
        EXPECT_EQ(same.heard, heard.size() / kChannels)
            << "what played after the seek differs from the same seek from disk at frame " << same.frames + same.passed;
        EXPECT_GE(same.frames + kFrames / 8, after) << "the stream did not play on from where it was sought";
        RecordProperty("silent frames", std::to_string(same.silent));
    }

    // The same file from disk, played as `play` plays it (opened with `mode`, looping from `loopStart`) until as
    // many frames as `heard` holds were heard (within 30 s), matched with `heard` into `same`: a frame of sound
    // that is not the file's there fails, named by the frame of the playback from disk.
    void matchPlaybackFromDisk(const std::vector<float>& heard, unsigned int mode, unsigned int loopStart,
        const char* what, GapMatch* same)
    {
        System* disk = engine(false);
        ChannelCapture reference;
        Sound* sound = nullptr;
        DSP* dsp = nullptr;
        Channel* channel = nullptr;
        ASSERT_NO_FATAL_FAILURE(play(disk, mPath, &reference, &sound, &dsp, &channel, mode, loopStart));
        const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
        while (heardFrames(reference) < heard.size() / kChannels && Clock::now() < end)
            ASSERT_EQ(disk->update(), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(disk->release(), ZEVO_OK);
        *same = matchWithGaps(heard, reference.frames);
        EXPECT_EQ(same->heard, heard.size() / kChannels)
            << what << " differs from the file from disk at frame " << same->frames + same->passed << " of it";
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
    GapMatch same;
    ASSERT_NO_FATAL_FAILURE(matchPlaybackFromDisk(heard, 0, loopStart, "what played", &same));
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
        << "what played differs from the same seek from disk at frame " << same.frames + same.passed << " of it";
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
    const std::vector<float> heard = heardSince(capture, soughtAt);
    mFiles.rescheduleQueued();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    ASSERT_GE(heard.size() / kChannels, after) << "the stream did not play on after its seek";

    GapMatch same;
    ASSERT_NO_FATAL_FAILURE(matchPlaybackFromDisk(heard, mode, loopStart, "what played after the seek", &same));
    EXPECT_GE(same.frames, after - CodecFiles::kRate / 4) << "the stream did not play on from its start";
    RecordProperty("silent frames", std::to_string(same.silent));
}

// A far loop's start that the game serves late, the stream drained meanwhile: its data comes back in a pass of
// the stream thread while the update mixes beside it (the non-real-time output's update mixes on the game's
// thread), the update's mix coming in the middle of that pass's refills (the pass waits there for the file's next
// block, which the game serves once the mix was heard). However near the voice is to the end of what was decoded
// when the data comes back, no frame of the loop is lost: what plays is what the file plays from disk, with
// silence only where the stream starved.
class GameFileSystemLoopResume : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemLoopResume, AMixDuringTheRefillThatResumesTheLoopLosesNoFrame)
{
    const unsigned int mixesBefore = GetParam().mixesBefore;
    System* system = engine(true);
    unsigned int mixFrames = 0;
    int mixBuffers = 0;
    ASSERT_EQ(system->getDSPBufferSize(&mixFrames, &mixBuffers), ZEVO_OK);
    ASSERT_GT(mixFrames, 0u);
    // The loop starts in the last kilobyte of a block of the file: the refill at the loop start has the two blocks
    // it needs once the first two came, and after its first frames waits for the third.
    const std::string tag = "data";
    const auto data = std::search(mFiles.bytes.begin(), mFiles.bytes.end(), tag.begin(), tag.end());
    ASSERT_NE(data, mFiles.bytes.end());
    const size_t dataOffset = (size_t)(data - mFiles.bytes.begin()) + 8;
    const size_t firstBlock = (size_t)kFrames * 3 / 4 * 4 / kSlowBytes * kSlowBytes;
    const unsigned int loopStart = (unsigned int)((firstBlock + kSlowBytes - 512 - dataOffset) / 4);
    const size_t thirdBlock = firstBlock + 2 * kSlowBytes;
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    ASSERT_NO_FATAL_FAILURE(play(system, mPath, &capture, &sound, &dsp, &channel, 0, loopStart));
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    // Until the decoder has read past the loop's three blocks (it decodes the buffer's length ahead of the voice,
    // and reads the file's blocks ahead of that): from then on only the loop reads them.
    while (heardFrames(capture) < loopStart + CodecFiles::kRate / 2 && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);
    mFiles.slowTo = firstBlock + 1;
    mFiles.slowStart = Serve::Never;
    mFiles.heldAt = thirdBlock;
    // Until the update `mixesBefore` mixes before the one that plays the end of what was decoded (the file's end).
    const size_t resumeAt = (kFrames / mixFrames + 1 - mixesBefore) * mixFrames;
    while (heardFrames(capture) < resumeAt && Clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(heardFrames(capture), resumeAt);
    // The loop start's blocks come; the stream thread refills from them, and waits for the third, which comes once
    // an update has mixed meanwhile (its voice heard, or the update over where the stream held it).
    std::atomic<bool> updated { false };
    std::thread game([&] {
        const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        while (heardFrames(capture) == resumeAt && !updated && Clock::now() < until)
            std::this_thread::yield();
        mFiles.heldAt = ~(size_t)0;
        mFiles.rescheduleQueued();
    });
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    const Clock::time_point waiting = Clock::now() + std::chrono::seconds(2);
    while (!mFiles.heldSeen && Clock::now() < waiting)
        std::this_thread::yield();
    RecordProperty("refill waited for the third block", mFiles.heldSeen ? "yes" : "no");
    EXPECT_EQ(system->update(), ZEVO_OK);
    updated = true;
    game.join();
    // Two loops on.
    const size_t target = resumeAt + 2 * (size_t)(kFrames - loopStart);
    while (heardFrames(capture) < target && Clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        std::this_thread::yield();
    }
    std::vector<float> heard;
    {
        std::lock_guard<std::mutex> hold(capture.lock);
        heard = capture.frames;
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    ASSERT_GE(heard.size() / kChannels, target) << "the stream did not play on once its data came";

    GapMatch same;
    ASSERT_NO_FATAL_FAILURE(matchPlaybackFromDisk(heard, 0, loopStart, "what played", &same));
    EXPECT_GE(same.frames, resumeAt + (size_t)(kFrames - loopStart)) << "less than a loop played";
    RecordProperty("silent frames", std::to_string(same.silent));
}

std::vector<Case> resumeCases()
{
    // The WAV file, whose frames lie at fixed places in its blocks.
    std::vector<Case> all;
    for (unsigned int mixesBefore : { 1u, 3u, 4u, 5u, 6u, 8u })
        all.push_back({ &CodecFiles::seekingCodecs()[0], Serve::Late, true, Meanwhile::Position, false, mixesBefore });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemLoopResume, ::testing::ValuesIn(resumeCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + std::to_string(info.param.mixesBefore) + "MixesBeforeTheEnd";
    });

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
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &capture, &sound, &dsp, &channel, &soundi, before, end));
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
        double longestAfter = 0;
        const ZEVO_RESULT streamFailure = updateUntilFailed(system, sound, &longestAfter);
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
    const std::vector<float> heard = heardSince(capture, soughtAt);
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
    const Clock::time_point referenceEnd = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(reference) < heard.size() / kChannels && Clock::now() < referenceEnd)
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
        << "what played after the seek differs from the same seek from disk at frame " << same.frames + same.passed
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

// A blocking seek to `target` made on a thread of its own while the test goes on. It is away once the open thread
// has it, and waits on the game's read where it is still away a tenth of a second later (a seek that reads nothing,
// or only what the stream has, has ended by then).
class SeekOnAnotherThread
{
public:
    SeekOnAnotherThread(Channel* channel, SoundI* sound, unsigned int target, Clock::time_point end)
        : mThread([this, channel, target] {
              mSought = channel->setPosition(target, ZEVO_TIMEUNIT_PCM);
              mReturnedAt = Clock::now();
              mReturned = true;
          })
    {
        while (!mReturned && !sound->seekAway() && Clock::now() < end)
            std::this_thread::yield();
        const Clock::time_point away = Clock::now();
        while (!mReturned && sound->seekAway() && msSince(away) < 100)
            std::this_thread::yield();
        mWaiting = !mReturned && sound->seekAway();
    }
    ~SeekOnAnotherThread()
    {
        if (mThread.joinable())
            mThread.join();
    }
    bool waiting() const { return mWaiting; }
    /// Waits for the seek to return: what it returned, and (`endMs`) how long after `since` it did.
    ZEVO_RESULT join(Clock::time_point since, double* endMs)
    {
        mThread.join();
        *endMs = std::chrono::duration<double, std::milli>(mReturnedAt - since).count();
        return mSought;
    }

private:
    std::atomic<bool> mReturned { false };
    ZEVO_RESULT mSought = ZEVO_OK;
    Clock::time_point mReturnedAt {};
    bool mWaiting = false;
    std::thread mThread; // last: it starts once the rest is made
};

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
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &capture, &sound, &dsp, &channel, &soundi, kFrames / 4, end));

    // No read of the file is served from now on.
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = Serve::Never;
    SeekOnAnotherThread seek(channel, soundi, kFarLoopStart, end);
    const bool waiting = seek.waiting();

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
    double seekEndMs = 0;
    const ZEVO_RESULT sought = seek.join(call, &seekEndMs);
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

// Another thread's updates from the moment a seek has begun (it went to the open thread, or the game has a
// read of the bytes from `seenFrom` on) until stopped: how many failed and the longest one's wait.
class OtherThreadUpdates
{
public:
    OtherThreadUpdates(System* system, SoundI* sound, GameFiles& files)
        : mThread([this, system, sound, &files] {
            while (mRunning && !files.seen && !sound->seekAway())
                std::this_thread::yield();
            while (mRunning) {
                const CallClock update;
                if (system->update() != ZEVO_OK)
                    mFailures++;
                mLongest = std::max(mLongest.load(), update.waitedMs());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }
    ~OtherThreadUpdates() { stop(); }
    void stop()
    {
        mRunning = false;
        if (mThread.joinable())
            mThread.join();
    }
    double longestMs() const { return mLongest; }
    int failures() const { return mFailures; }

private:
    std::atomic<bool> mRunning { true };
    std::atomic<double> mLongest { 0 };
    std::atomic<int> mFailures { 0 };
    std::thread mThread;
};

// A blocking seek's reads each served within the time-out, but together longer than the call waits (the
// time-out and half a second): the call says ZEVO_ERR_NOT_READY when its wait ends, the stream says it is
// positioning until the reads end and is then ready, no update of another thread waits meanwhile, and what
// plays is what the same seek plays from disk.
class GameFileSystemSeekOutlastsItsWait : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemSeekOutlastsItsWait, TheCallSaysNotReadyAndTheSeekEndsLaterAsFromDisk)
{
    constexpr int kSeekTimeoutMs = 1000;
    // Two reads are longer than the call's wait, one is within the time-out.
    constexpr int kReadMs = 800;
    ASSERT_EQ(setNetworkTimeout(kSeekTimeoutMs), ZEVO_OK);
    const unsigned int to = kFarLoopStart;
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.setServe(Serve::AtOnce, kReadMs);
    const size_t before = kFrames * 3 / 8, after = kFrames / 4;

    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &capture, &sound, &dsp, &channel, &soundi, before, end));

    const size_t soughtAt = heardFrames(capture);
    mFiles.seenFrom = 0;
    mFiles.slowStart = Serve::Late;
    const int readsBefore = mFiles.readCount();
    OtherThreadUpdates updates(system, soundi, mFiles);
    const Clock::time_point call = Clock::now();
    const ZEVO_RESULT sought = channel->setPosition(to, ZEVO_TIMEUNIT_PCM);
    const double callMs = msSince(call);
    int state = 0;
    const ZEVO_RESULT stateResult = sound->getOpenState(&state, nullptr, nullptr, nullptr);
    const int readsByThen = mFiles.readCount() - readsBefore;
    // The seek ends on its open thread once its reads came: those to come are served at once.
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    int stateAfter = state;
    const Clock::time_point ending = Clock::now() + std::chrono::seconds(10);
    while (soundi->seekAway() && Clock::now() < ending)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double seekMs = msSince(call);
    EXPECT_EQ(sound->getOpenState(&stateAfter, nullptr, nullptr, nullptr), ZEVO_OK);
    updates.stop();
    RecordProperty("seek ms", std::to_string(seekMs));
    RecordProperty("call ms", std::to_string(callMs));
    RecordProperty("longest update ms", std::to_string(updates.longestMs()));
    RecordProperty("reads by the call's end", std::to_string(readsByThen));
    ASSERT_GE(readsByThen, 2) << "the seek made fewer reads than outlast its wait";
    EXPECT_EQ(sought, ZEVO_ERR_NOT_READY) << "the call whose reads outlast its wait said otherwise";
    EXPECT_GE(callMs, kSeekTimeoutMs + 500.0 - 10.0) << "the call did not wait for its reads";
    EXPECT_LE(callMs, kSeekTimeoutMs + 1000.0) << "the call waited past the time-out";
    EXPECT_EQ(stateResult, ZEVO_OK);
    EXPECT_EQ(state, (int)ZEVO_OPENSTATE_POSITIONING) << "the stream whose seek goes on does not say so";
    EXPECT_FALSE(soundi->seekAway()) << "the seek did not end";
    EXPECT_TRUE(stateAfter == ZEVO_OPENSTATE_READY || stateAfter == ZEVO_OPENSTATE_STREAMING)
        << "the stream is not ready once its seek ended: " << stateAfter;
    EXPECT_EQ(updates.failures(), 0) << "an update of the other thread failed";
    EXPECT_LE(updates.longestMs(), 50.0) << "an update of another thread waited on the seek's reads";

    ASSERT_NO_FATAL_FAILURE(expectPlaysOnAsSoughtFromDisk(system, capture, sound, dsp, soughtAt, to, after, end));
}

// Each codec's far seek: one that reads before the seek, or at the new position only.
std::vector<Case> farSeekCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        all.push_back({ &codec, Serve::Late, true });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSeekOutlastsItsWait, ::testing::ValuesIn(farSeekCases()),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.codec->name); });

// A blocking stream that failed (a read of its seek, or of its refill, the game never served) sought again
// while its voice still plays out, the game serving the new seek's reads late, another thread updating the
// engine: the call says the stream's failure at once, which the stream still says, and no update waits.
class GameFileSystemSeekOfAFailedStream : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemSeekOfAFailedStream, TheCallSaysTheStreamsFailureAtOnceAndNoUpdateWaits)
{
    // The seek that fails the stream, or else its refill.
    const bool bySeek = GetParam().meanwhile == Meanwhile::AnotherSeek;
    const unsigned int to = 0;
    constexpr int kFailTimeoutMs = 300;
    ASSERT_EQ(setNetworkTimeout(kFailTimeoutMs), ZEVO_OK);
    mFiles.setServe(Serve::AtOnce, kLateMs);
    System* system = engine(true);
    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &capture, &sound, &dsp, &channel, &soundi, kFrames / 4, end));

    // No read is served from now on: the stream fails.
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = Serve::Never;
    int state = 0;
    ZEVO_RESULT failure = ZEVO_OK;
    if (bySeek) {
        failure = channel->setPosition(kFarLoopStart, ZEVO_TIMEUNIT_PCM);
        EXPECT_NE(failure, ZEVO_OK) << "a seek whose reads never came succeeded";
    } else {
        // Each pass plays on while it waits for its refill, which fails at the time-out. (The stream says it
        // failed from a failed read ahead on, which a seek reads anew; until its refill fails.)
        while (__atomic_load_n(&soundi->mStreamError, __ATOMIC_RELAXED) == ZEVO_OK && Clock::now() < end)
            ASSERT_EQ(system->update(), ZEVO_OK);
        failure = __atomic_load_n(&soundi->mStreamError, __ATOMIC_RELAXED);
    }
    const ZEVO_RESULT said = sound->getOpenState(&state, nullptr, nullptr, nullptr);
    ASSERT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream whose reads never came does not say so";
    ASSERT_EQ(said, failure);
    // Its voice plays out what was decoded (the other thread's updates below too): a seek until it stopped says
    // the failure, one after it that the channel has gone.
    bool playing = false;
    const bool stillPlaying = channel->isPlaying(&playing) == ZEVO_OK && playing;
    RecordProperty("voice still playing", stillPlaying ? "yes" : "no");

    // The game serves the reads again, late.
    ASSERT_EQ(setNetworkTimeout(1500), ZEVO_OK);
    mFiles.slowStart = Serve::Late;
    mFiles.rescheduleQueued();
    mFiles.seenFrom = 0;
    mFiles.seen = false;
    std::atomic<bool> seeking { true };
    std::atomic<double> longest { 0 };
    std::thread updater([&] {
        while (seeking) {
            const CallClock update;
            system->update();
            longest = std::max(longest.load(), update.waitedMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The call starts once an update does.
    const Clock::time_point started = Clock::now();
    while (longest.load() == 0 && msSince(started) < 1000)
        std::this_thread::yield();
    const CallClock call;
    const ZEVO_RESULT sought = channel->setPosition(to, ZEVO_TIMEUNIT_PCM);
    const double callMs = call.waitedMs();
    // The updates go on a little while, which a seek left in place waits on too.
    const Clock::time_point after = Clock::now();
    while (msSince(after) < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seeking = false;
    updater.join();
    RecordProperty("call ms", std::to_string(callMs));
    RecordProperty("longest update ms", std::to_string(longest.load()));
    RecordProperty("seek result", std::to_string(sought));
    EXPECT_TRUE(sought == failure || sought == ZEVO_ERR_INVALID_HANDLE)
        << "the seek of the failed stream said " << sought << ", not its failure " << failure;
    EXPECT_LE(callMs, 50.0) << "the seek of the failed stream waited on the game's reads";
    EXPECT_LE(longest.load(), 50.0) << "an update of another thread waited on the seek of the failed stream";
    EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), failure);
    EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the seek made the failed stream look good";

    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

std::vector<Case> failedStreamCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Meanwhile failedBy : { Meanwhile::AnotherSeek, Meanwhile::Position })
            all.push_back({ &codec, Serve::Never, false, failedBy });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSeekOfAFailedStream, ::testing::ValuesIn(failedStreamCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name)
            + (info.param.meanwhile == Meanwhile::AnotherSeek ? "FailedBySeek" : "FailedByRefill");
    });

// A blocking stream of a sample bank's sub-sound (the bank's only one, or the second of two, whose stream the
// two share) sought while the game serves the seek's reads late or never, another thread updating the engine:
// the call waits for the reads within the time-out and a second, no update waits on them, and what plays is what
// the same seek plays from disk; a seek whose reads never come fails, and the sub-sound and its bank say so.
class GameFileSystemSubSoundSeek : public GameFileSystemLoop
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameFileSystemLoop::SetUp());
        std::vector<std::vector<short>> subs;
        for (unsigned int i = 0; i <= subSound(); i++)
            subs.push_back(mpegTestSignal(kFrames, kChannels, CodecFiles::kRate, 11 + i));
        mFiles.bytes = pcmContainer(subs, (int)kChannels, (int)CodecFiles::kRate);
        ASSERT_FALSE(mFiles.bytes.empty());
        mPath = mFolder.file("bank.vqz");
        ASSERT_TRUE(writeFile(mPath, mFiles.bytes));
    }
    // The sub-sound played: the last of the bank's (the case's `far` asks for two).
    static unsigned int subSound() { return GetParam().far ? 1 : 0; }

    TempFolder mFolder;
};

TEST_P(GameFileSystemSubSoundSeek, TheCallWaitsForItsReadsAndNoUpdateOfAnotherThreadDoes)
{
    const Serve serve = GetParam().serve;
    const unsigned int to = kFarLoopStart;
    constexpr int kSeekTimeoutMs = 1500;
    ASSERT_EQ(setNetworkTimeout(kSeekTimeoutMs), ZEVO_OK);
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.setServe(Serve::AtOnce, kFarLateMs);
    const size_t before = kFrames / 4, after = kFrames / 4;

    System* system = engine(true);
    Sound* bank = nullptr;
    ASSERT_EQ(system->createSound(mPath.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, nullptr, &bank), ZEVO_OK);
    Sound* sound = nullptr;
    ASSERT_EQ(bank->getSubSound((int)subSound(), &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setLoopCount(-1), ZEVO_OK);
    ChannelCapture capture;
    DSP* dsp = ChannelCapture::add(system, channel, &capture);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(capture) < before && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);

    const size_t soughtAt = heardFrames(capture);
    mFiles.seenFrom = 0;
    mFiles.slowStart = serve;
    OtherThreadUpdates updates(system, soundi, mFiles);
    const Clock::time_point call = Clock::now();
    const ZEVO_RESULT sought = channel->setPosition(to, ZEVO_TIMEUNIT_PCM);
    const double callMs = msSince(call);
    updates.stop();
    RecordProperty("seek ms", std::to_string(callMs));
    RecordProperty("longest update ms", std::to_string(updates.longestMs()));
    EXPECT_EQ(updates.failures(), 0) << "an update of the other thread failed";
    EXPECT_LE(updates.longestMs(), 50.0) << "an update of another thread waited on the seek's reads";
    EXPECT_LE(callMs, kSeekTimeoutMs + 1000.0) << "the seek waited past the time-out";
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();

    if (serve == Serve::Never) {
        EXPECT_NE(sought, ZEVO_OK) << "a seek whose reads never came succeeded";
        RecordProperty("seek result", std::to_string(sought));
        for (Sound* said : { sound, bank }) {
            int state = 0;
            EXPECT_EQ(said->getOpenState(&state, nullptr, nullptr, nullptr), sought)
                << (said == bank ? "the bank" : "the sub-sound") << " failed otherwise than its seek";
            EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED)
                << (said == bank ? "the bank" : "the sub-sound") << " whose reads never came does not say so";
        }
        EXPECT_EQ(bank->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
        return;
    }
    ASSERT_EQ(sought, ZEVO_OK);
    EXPECT_GE(callMs, kFarLateMs - 10.0) << "the seek returned before its late reads came";
    ASSERT_NO_FATAL_FAILURE(
        expectPlaysOnAsSoughtFromDisk(system, capture, bank, dsp, soughtAt, to, after, end, (int)subSound()));
}

std::vector<Case> subSoundCases()
{
    std::vector<Case> all;
    for (Serve serve : { Serve::Late, Serve::Never })
        for (bool second : { false, true })
            all.push_back({ &CodecFiles::seekingCodecs().front(), serve, second });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSubSoundSeek, ::testing::ValuesIn(subSoundCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.far ? "SecondOfTwo" : "OnlyOne") + serveName(info.param.serve);
    });

// The bank, or the engine, released while its sub-sound's blocking seek waits for a read the game never serves:
// the seek is given up at once and says so, the release waits on no read, and no read is left open.
class GameFileSystemSubSoundSeekReleased : public GameFileSystemSubSoundSeek
{
};

TEST_P(GameFileSystemSubSoundSeekReleased, TheSeekIsGivenUpAndNoReadIsLeftOpen)
{
    const bool engineRelease = GetParam().meanwhile == Meanwhile::EngineRelease;
    ASSERT_EQ(setNetworkTimeout(1500), ZEVO_OK);
    System* system = engine(true);
    Sound* bank = nullptr;
    ASSERT_EQ(system->createSound(mPath.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, nullptr, &bank), ZEVO_OK);
    Sound* sound = nullptr;
    ASSERT_EQ(bank->getSubSound((int)subSound(), &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    unsigned int played = 0;
    while (played < kFrames / 4 && Clock::now() < end) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_EQ(channel->getPosition(&played, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    }

    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = Serve::Never;
    SeekOnAnotherThread seek(channel, soundi, kFarLoopStart, end);
    const bool waiting = seek.waiting();
    const Clock::time_point call = Clock::now();
    const ZEVO_RESULT released = engineRelease ? system->release() : bank->release();
    const double callMs = msSince(call);
    double seekEndMs = 0;
    const ZEVO_RESULT sought = seek.join(call, &seekEndMs);
    RecordProperty("release ms", std::to_string(callMs));
    RecordProperty("seek end ms", std::to_string(seekEndMs));
    EXPECT_TRUE(waiting) << "the seek did not wait for the game's read";
    EXPECT_EQ(released, ZEVO_OK);
    EXPECT_LE(callMs, 50.0) << "the release waited on the game's read";
    EXPECT_NE(sought, ZEVO_OK) << "a seek given up succeeded";
    EXPECT_LE(seekEndMs, 500.0) << "the seek given up went on waiting";
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    if (!engineRelease) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    EXPECT_EQ(mFiles.outstanding(), 0u) << "a read of the game was left open";
}

std::vector<Case> subSoundReleaseCases()
{
    std::vector<Case> all;
    for (Meanwhile m : { Meanwhile::SoundRelease, Meanwhile::EngineRelease })
        for (bool second : { false, true })
            all.push_back({ &CodecFiles::seekingCodecs().front(), Serve::Never, second, m });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSubSoundSeekReleased, ::testing::ValuesIn(subSoundReleaseCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.far ? "SecondOfTwo" : "OnlyOne")
            + (info.param.meanwhile == Meanwhile::EngineRelease ? "EngineRelease" : "BankRelease");
    });

// A blocking stream whose channel went virtual (a channel of a higher priority took the engine's one real
// voice) gets a real voice back in an update while the game serves what it reads there late or never: the
// update, which places the stream where its virtual voice stands, waits on no read, the stream starves meanwhile
// (or fails where the reads never come, and says so), and once the data came it plays on from there as the same
// seek plays from disk.
class GameFileSystemStreamBackFromVirtual : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemStreamBackFromVirtual, NoUpdateWaitsOnTheReadsWhereItTakesUpItsRealVoice)
{
    const Serve serve = GetParam().serve;
    constexpr int kSeekTimeoutMs = 1500;
    ASSERT_EQ(setNetworkTimeout(kSeekTimeoutMs), ZEVO_OK);
    mFiles.setServe(Serve::AtOnce, kLateMs);
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    mEngines.push_back(system);
    ASSERT_EQ(system->setSoftwareFormat((int)CodecFiles::kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->setFileSystem(gameOpen, gameClose, nullptr, nullptr, gameRead, gameCancel, 2048), ZEVO_OK);
    SystemI* systemi = nullptr;
    ASSERT_EQ(SystemI::validate(system, &systemi, nullptr), ZEVO_OK);
    // One real voice: the other channels play virtually.
    systemi->mNumSoftwareChannels = 1;
    ASSERT_EQ(system->init(8, 0, nullptr), ZEVO_OK);

    ChannelCapture capture;
    Sound* sound = nullptr;
    DSP* dsp = nullptr;
    Channel* channel = nullptr;
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &capture, &sound, &dsp, &channel, &soundi, kFrames / 4, end));
    // A tone of a higher priority takes the real voice.
    std::vector<short> pcm = mpegTestSignal(CodecFiles::kRate, kChannels, CodecFiles::kRate, 3);
    ZEVO_CREATESOUNDEXINFO info {};
    info.cbsize = sizeof(info);
    info.length = (unsigned int)(pcm.size() * sizeof(short));
    info.numchannels = (int)kChannels;
    info.defaultfrequency = (int)CodecFiles::kRate;
    info.format = ZEVO_SOUND_FORMAT_PCM16;
    Sound* tone = nullptr;
    ASSERT_EQ(system->createSound((const char*)pcm.data(), ZEVO_OPENMEMORY | ZEVO_OPENRAW | ZEVO_LOOP_FORWARD, &info,
                  &tone), ZEVO_OK);
    Channel* important = nullptr;
    ASSERT_EQ(system->playSound(tone, nullptr, true, &important), ZEVO_OK);
    ASSERT_EQ(important->setPriority(0), ZEVO_OK);
    ASSERT_EQ(important->setPaused(false), ZEVO_OK);
    bool isVirtual = false;
    for (int u = 0; u < 100 && !isVirtual; u++) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
    }
    ASSERT_TRUE(isVirtual) << "the stream kept the real voice";
    // A quarter of a second on, virtually: where it takes up its real voice, it reads what it has not read.
    for (int u = 0; u < 20; u++)
        ASSERT_EQ(system->update(), ZEVO_OK);

    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = serve;
    ASSERT_EQ(important->stop(), ZEVO_OK);
    double longest = 0;
    unsigned int placed = 0;
    const size_t heardBefore = heardFrames(capture);
    for (int u = 0; u < 20 && isVirtual; u++) {
        const CallClock update;
        ASSERT_EQ(system->update(), ZEVO_OK);
        longest = std::max(longest, update.waitedMs());
        ASSERT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
    }
    ASSERT_FALSE(isVirtual) << "the stream did not take up the real voice";
    ASSERT_EQ(channel->getPosition(&placed, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    {
        // Where the data came at once, the update that took up the voice played on from where it placed the
        // stream: the place is the position less what played since (the silence of a starved stream moves no
        // position).
        std::lock_guard<std::mutex> hold(capture.lock);
        size_t played = 0;
        for (size_t f = heardBefore; f < capture.frames.size() / kChannels; f++)
            played += std::any_of(&capture.frames[f * kChannels], &capture.frames[(f + 1) * kChannels],
                [](float v) { return v != 0.0f; });
        ASSERT_LE(played, (size_t)placed);
        placed -= (unsigned int)played;
    }
    ASSERT_NO_FATAL_FAILURE(updateFor(system, kLateMs + 200, &longest));
    RecordProperty("longest update ms", std::to_string(longest));
    RecordProperty("placed at", std::to_string(placed));
    EXPECT_LE(longest, 50.0) << "an update waited on the game's reads where the stream took up its real voice";
    if (serve == Serve::Never) {
        // The reads failed at the time-out, and the stream with them.
        EXPECT_NE(updateUntilFailed(system, sound, &longest), ZEVO_OK) << "the failed stream does not say why";
        EXPECT_LE(longest, 50.0) << "an update waited on the failed reads";
    }
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    const size_t after = kFrames / 4;
    while (serve == Serve::Late && heardFrames(capture) < heardBefore + after && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);
    const std::vector<float> heard = heardSince(capture, heardBefore);
    EXPECT_EQ(tone->release(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(dsp->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    if (serve == Serve::Late) {
        ASSERT_GE(heard.size() / kChannels, after) << "the stream did not play on with its real voice";
        SCOPED_TRACE("placed at frame " + std::to_string(placed));
        ASSERT_NO_FATAL_FAILURE(expectPlaysAsSoughtFromDisk(heard, placed, after));
    }
}

std::vector<Case> backFromVirtualCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Serve serve : { Serve::Late, Serve::Never })
            all.push_back({ &codec, serve, false });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemStreamBackFromVirtual, ::testing::ValuesIn(backFromVirtualCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve);
    });

// A blocking stream played again after its channel stopped starts over from its beginning while the game serves
// those reads late or never: neither the play nor an update waits on them, the new channel is silent meanwhile
// (or the stream fails where the reads never come, and says so), and once the data came it plays from the start
// as the stream plays from disk.
class GameFileSystemStreamPlayedAgain : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemStreamPlayedAgain, NeitherThePlayNorAnUpdateWaitsOnTheReadsOfItsStart)
{
    const Serve serve = GetParam().serve;
    ASSERT_EQ(setNetworkTimeout(1500), ZEVO_OK);
    mFiles.setServe(Serve::AtOnce, kLateMs);
    System* system = engine(true);
    ChannelCapture first;
    Sound* sound = nullptr;
    DSP* firstDsp = nullptr;
    Channel* channel = nullptr;
    SoundI* soundi = nullptr;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    ASSERT_NO_FATAL_FAILURE(playUntilHeard(system, &first, &sound, &firstDsp, &channel, &soundi, kFrames / 4, end));
    ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);

    // Its start read anew, as the serve says.
    mFiles.slowTo = mFiles.bytes.size();
    mFiles.slowStart = serve;
    ChannelCapture again;
    Channel* replay = nullptr;
    const CallClock play;
    ASSERT_EQ(system->playSound(sound, nullptr, true, &replay), ZEVO_OK);
    const double playMs = play.waitedMs();
    ASSERT_EQ(replay->setLoopCount(-1), ZEVO_OK);
    DSP* dsp = ChannelCapture::add(system, replay, &again);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(replay->setPaused(false), ZEVO_OK);
    double longest = 0;
    ASSERT_NO_FATAL_FAILURE(updateFor(system, kLateMs + 200, &longest));
    RecordProperty("play ms", std::to_string(playMs));
    RecordProperty("longest update ms", std::to_string(longest));
    EXPECT_LE(playMs, 50.0) << "the play waited on the game's reads of the stream's start";
    EXPECT_LE(longest, 50.0) << "an update waited on the game's reads of the stream's start";
    EXPECT_EQ(firstDsp->release(), ZEVO_OK);
    if (serve == Serve::Never) {
        EXPECT_NE(updateUntilFailed(system, sound, &longest), ZEVO_OK) << "the failed stream does not say why";
        EXPECT_LE(longest, 50.0) << "an update waited on the failed reads";
        {
            std::lock_guard<std::mutex> hold(again.lock);
            EXPECT_TRUE(std::all_of(again.frames.begin(), again.frames.end(), [](float v) { return v == 0.0f; }))
                << "the failed stream played what its buffer held before";
        }
        mFiles.slowStart = Serve::AtOnce;
        mFiles.rescheduleQueued();
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
        return;
    }
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    ASSERT_NO_FATAL_FAILURE(expectPlaysOnAsSoughtFromDisk(system, again, sound, dsp, 0, 0, kFrames / 4, end));
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemStreamPlayedAgain, ::testing::ValuesIn(backFromVirtualCases()),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve);
    });

// The PCM set-position callback of a stream told of each seek (ZEVO_CREATESOUNDEXINFO::pcmsetposcallback):
// each call's position and unit.
struct SetPositionCalls
{
    std::mutex lock;
    std::vector<std::pair<unsigned int, unsigned int>> calls;
};
SetPositionCalls* gSetPositionCalls = nullptr;

ZEVO_RESULT recordSetPosition(ZEVO_SOUND*, int, unsigned int position, unsigned int postype)
{
    if (SetPositionCalls* calls = gSetPositionCalls) {
        std::lock_guard<std::mutex> hold(calls->lock);
        calls->calls.push_back({ position, postype });
    }
    return ZEVO_OK;
}

// A blocking stream with a PCM set-position callback sought while the game serves the seek's reads late or
// never, another thread updating the engine: the callback is told of the seek once it found its position (a
// decoder that must read to find it may fail first), and the seek is made as any other stream's: no update waits on its reads, the call waits for them within the time-out
// and a second, and what plays is what the same seek plays from disk; one whose reads never come fails.
class GameFileSystemSeekWithSetPositionCallback : public GameFileSystemLoop
{
};

TEST_P(GameFileSystemSeekWithSetPositionCallback, TheCallbackIsToldOnceAndNoUpdateWaits)
{
    const Serve serve = GetParam().serve;
    const unsigned int to = kFarLoopStart;
    constexpr int kSeekTimeoutMs = 1500;
    ASSERT_EQ(setNetworkTimeout(kSeekTimeoutMs), ZEVO_OK);
    slowUpTo(to);
    mFiles.setServe(Serve::AtOnce, kFarLateMs);
    const size_t before = kFrames / 4, after = kFrames / 4;
    SetPositionCalls calls;
    gSetPositionCalls = &calls;
    struct Forget
    {
        ~Forget() { gSetPositionCalls = nullptr; }
    } forget;

    System* system = engine(true);
    ZEVO_CREATESOUNDEXINFO info {};
    info.cbsize = sizeof(info);
    info.pcmsetposcallback = recordSetPosition;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(mPath.c_str(), ZEVO_CREATESTREAM | ZEVO_LOOP_FORWARD, &info, &sound), ZEVO_OK);
    SoundI* soundi = nullptr;
    ASSERT_EQ(SoundI::validate(sound, &soundi), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, true, &channel), ZEVO_OK);
    ASSERT_EQ(channel->setLoopCount(-1), ZEVO_OK);
    ChannelCapture capture;
    DSP* dsp = ChannelCapture::add(system, channel, &capture);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(30);
    while (heardFrames(capture) < before && Clock::now() < end)
        ASSERT_EQ(system->update(), ZEVO_OK);

    {
        std::lock_guard<std::mutex> hold(calls.lock);
        calls.calls.clear();
    }
    const size_t soughtAt = heardFrames(capture);
    mFiles.seenFrom = mFiles.slowTo - 2 * kSlowBytes;
    mFiles.slowStart = serve;
    OtherThreadUpdates updates(system, soundi, mFiles);
    const Clock::time_point call = Clock::now();
    const ZEVO_RESULT sought = channel->setPosition(to, ZEVO_TIMEUNIT_PCM);
    const double callMs = msSince(call);
    updates.stop();
    mFiles.slowStart = Serve::AtOnce;
    mFiles.rescheduleQueued();
    RecordProperty("seek ms", std::to_string(callMs));
    RecordProperty("longest update ms", std::to_string(updates.longestMs()));
    EXPECT_EQ(updates.failures(), 0) << "an update of the other thread failed";
    EXPECT_LE(updates.longestMs(), 50.0) << "an update of another thread waited on the seek's reads";
    EXPECT_LE(callMs, kSeekTimeoutMs + 1000.0) << "the seek waited past the time-out";
    {
        std::lock_guard<std::mutex> hold(calls.lock);
        if (serve == Serve::Never) {
            EXPECT_LE(calls.calls.size(), 1u) << "the callback was told of the seek more than once";
        } else {
            EXPECT_EQ(calls.calls.size(), 1u) << "the callback was not told of the seek once";
        }
        for (const auto& told : calls.calls) {
            EXPECT_EQ(told.first, to);
            EXPECT_EQ(told.second, (unsigned int)ZEVO_TIMEUNIT_PCM);
        }
    }
    if (serve == Serve::Never) {
        EXPECT_NE(sought, ZEVO_OK) << "a seek whose reads never came succeeded";
        int state = 0;
        EXPECT_EQ(sound->getOpenState(&state, nullptr, nullptr, nullptr), sought);
        EXPECT_EQ(state, (int)ZEVO_OPENSTATE_FAILED) << "the stream whose reads never came does not say so";
        EXPECT_EQ(sound->release(), ZEVO_OK);
        EXPECT_EQ(dsp->release(), ZEVO_OK);
        EXPECT_EQ(system->release(), ZEVO_OK);
        return;
    }
    ASSERT_EQ(sought, ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(expectPlaysOnAsSoughtFromDisk(system, capture, sound, dsp, soughtAt, to, after, end));
}

std::vector<Case> setPositionCallbackCases()
{
    std::vector<Case> all;
    for (const CodecFiles::Codec& codec : CodecFiles::seekingCodecs())
        for (Serve serve : { Serve::Late, Serve::Never })
            all.push_back({ &codec, serve, true });
    return all;
}

INSTANTIATE_TEST_SUITE_P(Reads, GameFileSystemSeekWithSetPositionCallback,
    ::testing::ValuesIn(setPositionCallbackCases()), [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve);
    });

INSTANTIATE_TEST_SUITE_P(
    Reads, GameFileSystemLoop, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.codec->name) + serveName(info.param.serve)
            + (info.param.far ? "FarLoop" : "");
    });

} // namespace GameFileSystemLoopTest
