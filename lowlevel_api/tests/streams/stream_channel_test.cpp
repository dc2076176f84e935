// The stream channel's own controls: loop points, positions in other units, the end of a one-shot stream.
#include "streams_test_support.h"

#include "zevo_channel_stream.h"
#include "zevo_channeli.h"
#include "zevo_codec.h"
#include "zevo_file.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace Zevo;
using namespace StreamTest;

namespace {

class StreamChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSound) {
            EXPECT_EQ(mSound->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Plays a 16-bit stereo stream of `frames` frames with a 4096-frame decode buffer.
    void play(unsigned int frames)
    {
        const std::string path = mFolder.file("stream.wav");
        ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, frames, 2));
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 4096;
        ASSERT_EQ(mSystem->createStream(path.c_str(), ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &mSound), ZEVO_OK);
        ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);
        ChannelI* voice = nullptr;
        ASSERT_EQ(ChannelI::validate((uintptr_t)mChannel, &voice, nullptr), ZEVO_OK);
        mStream = (SoundI::resolve(mSound))->mChannelStream;
        ASSERT_EQ(voice->getRealChannel(), mStream) << "the voice plays through the stream channel";
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
    Sound* mSound = nullptr;
    Channel* mChannel = nullptr;
    ChannelStream* mStream = nullptr;
};

TEST_F(StreamChannel, PositionsInOtherUnitsFollowThePcmPosition)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    unsigned int pcm = 0, ms = 0, bytes = 0;
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&ms, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&bytes, ZEVO_TIMEUNIT_PCMBYTES), ZEVO_OK);
    EXPECT_GT(pcm, 0u);
    EXPECT_EQ(ms, (unsigned int)((double)pcm / kRate * 1000.0));
    EXPECT_EQ(bytes, pcm * 4);
    EXPECT_EQ(mStream->getPosition(nullptr, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_INVALID_PARAM);
    // Raw bytes are the decoder's position, not the played one.
    unsigned int raw = 0, decoder = 0;
    ASSERT_EQ(mStream->getPosition(&raw, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    ASSERT_EQ((SoundI::resolve(mSound))->mCodec->getPosition(&decoder, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    EXPECT_EQ(raw, decoder);

    // A seek in milliseconds lands on the frame it names and refills the buffer from there.
    ASSERT_EQ(mChannel->setPosition(500, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, 24000u);
    const int16_t* ring = (const int16_t*)(SoundI::resolve(mSound))->mDecodeBuffer->mData;
    EXPECT_EQ(ring[0], 24000 & 0x7FFF);
}

struct RawSeekCase
{
    const char* name;
    unsigned int frames;
    unsigned int rawBytes;
    // 16-bit stereo data: four bytes a frame.
    unsigned int frame;
};

class StreamRawSeek : public StreamChannel, public ::testing::WithParamInterface<RawSeekCase>
{
};

// A seek in raw bytes lands on the frame the decoder finds at that offset of the data, both for a stream
// refilled through its buffer and for one held whole in it, and playback goes on from there.
TEST_P(StreamRawSeek, LandsOnTheFrameAtThatByteOfTheData)
{
    const RawSeekCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(play(c.frames));
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mChannel->setPosition(c.rawBytes, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    unsigned int pcm = 0;
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, c.frame);

    SoundI* sound = SoundI::resolve(mSound);
    const int16_t* ring = (const int16_t*)sound->mDecodeBuffer->mData;
    unsigned int inner = 0;
    ASSERT_EQ(mStream->mInner->getPosition(&inner, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    // Frame i of the file holds the value i: the frame the inner channel plays next is the one asked for.
    EXPECT_EQ(ring[2 * inner], (int16_t)c.frame);
    EXPECT_EQ(ring[2 * inner + 1], (int16_t)c.frame);

    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, c.frame + kBlock) << "playback goes on from the frame sought";
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamRawSeek,
                         ::testing::Values(RawSeekCase{ "ThroughTheBuffer", 48000, 40000, 10000 },
                                           RawSeekCase{ "FarIntoTheData", 48000, 100000, 25000 },
                                           RawSeekCase{ "WholeInTheBuffer", 3000, 4000, 1000 }),
                         [](const ::testing::TestParamInfo<RawSeekCase>& info) { return info.param.name; });

TEST_F(StreamChannel, ByteSeekIsRefusedForDataWithoutAFixedSampleSize)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    SoundI* sound = SoundI::resolve(mSound);
    unsigned int before = 0, after = 0;
    ASSERT_EQ(mChannel->getPosition(&before, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    const int format = sound->mFormat;
    sound->mFormat = ZEVO_SOUND_FORMAT_NONE;
    EXPECT_EQ(mStream->setPosition(4000, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_ERR_FORMAT);
    sound->mFormat = format;
    ASSERT_EQ(mChannel->getPosition(&after, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(after, before) << "a refused seek moves nothing";
}

// A stream whose length is not known (all ones) starts again at 0 when its position runs past the last frame
// that a 32-bit position can name, and plays on from there.
TEST_F(StreamChannel, StreamOfUnknownLengthRestartsAtZeroPastItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    SoundI* sound = SoundI::resolve(mSound);
    ASSERT_FALSE(sound->hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE));
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    sound->mLength = 0xFFFFFFFFu;
    mStream->mPosition = 0xFFFFFFFFu - 1500;

    unsigned int pcm = 0;
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, 0xFFFFFFFFu - 1500 + kBlock);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, 0u) << "past the end the position starts again";
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, kBlock);
    bool playing = false;
    ASSERT_EQ(mChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    EXPECT_FALSE(mStream->isFinished());
}

// The channel's mode reaches the stream's sound through the sound's own mode rules, loop bits or not.
TEST_F(StreamChannel, ModeChangesReachTheSound)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    SoundI* sound = SoundI::resolve(mSound);
    ASSERT_EQ(mChannel->setMode(0x80000000u), ZEVO_OK);
    EXPECT_NE(sound->mMode & 0x80000000u, 0u) << "a mode without loop bits";
    ASSERT_EQ(mChannel->setMode(0u), ZEVO_OK);
    EXPECT_EQ(sound->mMode & 0x80000000u, 0u);

    sound->setFlags(ZEVO_SOUND_FLAG_STREAM_ENDED);
    ASSERT_EQ(mChannel->setMode(ZEVO_LOOP_FORWARD), ZEVO_OK);
    EXPECT_EQ(sound->mMode & (ZEVO_LOOP_DISABLED | ZEVO_LOOP_FORWARD | ZEVO_LOOP_PINGPONG), ZEVO_LOOP_FORWARD);
    EXPECT_FALSE(sound->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED)) << "a stream that loops again has not ended";
}

// The mode rules of a sound, which a stream channel's mode changes go through.
TEST(SoundMode, EachGroupOfBitsFollowsItsOwnRule)
{
    struct Case
    {
        const char* name;
        bool stream;
        unsigned int before;
        unsigned int given;
        unsigned int after;
    };
    const Case cases[] = {
        { "loop off wins over the others", false, 0x2, 0x1 | 0x4, 0x1 },
        { "forward wins over ping-pong", false, 0x1, 0x2 | 0x4, 0x2 },
        { "no loop bit keeps the loop", false, 0x4, 0x0, 0x4 },
        { "head-relative replaces world-relative", false, 0x10 | 0x80000, 0x40000, 0x10 | 0x40000 },
        { "first rolloff named wins", false, 0x100000, 0x200000 | 0x4000000, 0x200000 },
        { "2D replaces 3D", false, 0x10, 0x8, 0x8 },
        { "3D replaces 2D", false, 0x8, 0x10, 0x10 },
        { "top bits are copied as given", false, 0x40000000 | 0x2, 0x80000000u, 0x80000000u | 0x2 },
        { "bit 0x20000 is copied for a sample", false, 0x0, 0x20000, 0x20000 },
        { "and cleared when not given", false, 0x20000, 0x2, 0x2 },
        { "a stream keeps its own buffer bit", true, 0x20000 | 0x80, 0x2, 0x20000 | 0x80 | 0x2 },
        { "other bits stay", true, 0x80 | 0x10000 | 0x1, 0x2, 0x80 | 0x10000 | 0x2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundI sound;
        sound.mIsStream = c.stream;
        sound.mMode = c.before;
        EXPECT_EQ(sound.setMode(c.given), ZEVO_OK);
        EXPECT_EQ(sound.mMode, c.after);
    }
}

TEST_F(StreamChannel, LoopPointsOutsideTheSoundAreIgnoredWithoutAFailure)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    SoundI* sound = SoundI::resolve(mSound);
    const unsigned int start = sound->mLoopStart, length = sound->mLoopLength;
    EXPECT_EQ(mStream->setLoopPoints(60000, 100), ZEVO_OK);
    EXPECT_EQ(sound->mLoopStart, start);
    EXPECT_EQ(sound->mLoopLength, length);
    EXPECT_EQ(mStream->setLoopPoints(1000, 2000), ZEVO_OK);
    EXPECT_EQ(sound->mLoopStart, 1000u);
    EXPECT_EQ(sound->mLoopLength, 2000u);
}

TEST_F(StreamChannel, OneShotStreamLongerThanItsBufferFinishesAtItsLength)
{
    ASSERT_NO_FATAL_FAILURE(play(10000));
    EXPECT_FALSE((SoundI::resolve(mSound))->hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE));
    bool playing = true;
    int updates = 0;
    // 10000 frames take ten blocks; the update after the end stops the voice.
    while (updates < 40 && mChannel->isPlaying(&playing) == ZEVO_OK && playing) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        updates++;
    }
    EXPECT_GE(updates, 10);
    EXPECT_LE(updates, 13);
    EXPECT_NE(mStream->mFinished, 0);
    EXPECT_TRUE((SoundI::resolve(mSound))->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
    // The next update stops the finished voice, which takes the stream out of the service.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_NE(mChannel->isPlaying(&playing), ZEVO_OK) << "the voice was stopped";
    EXPECT_FALSE(mStream->mStreamNode.isLinked());
    EXPECT_EQ(mStream->mInner, nullptr);
}

// A voice moving to another real channel marks the stream channel it leaves as saved and clears the mark once
// its state is restored there; a reposition ending on the open thread clears its pending bit in the same flag
// word at any moment. Neither thread's change may undo the other's.
TEST_F(StreamChannel, FlagsChangedByTheOpenThreadAndTheVoiceAtOnceAreAllKept)
{
    // The whole sound fits the decode buffer: the restore's seek needs no decoder, so the rounds are quick.
    ASSERT_NO_FATAL_FAILURE(play(2000));
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    ChannelI* voice = nullptr;
    ASSERT_EQ(ChannelI::validate((uintptr_t)mChannel, &voice, nullptr), ZEVO_OK);

    std::atomic<bool> done { false };
    std::thread openThread([&] {
        while (!done.load())
            mStream->clearPendingReposition();
    });
    constexpr int kRounds = 200000;
    int lostMarks = 0, keptMarks = 0, failures = 0;
    for (int i = 0; i < kRounds; i++) {
        if (voice->saveState() != ZEVO_OK)
            failures++;
        if (!(mStream->loadFlags() & CHANNELREAL_FLAG_SAVED_STATE))
            lostMarks++;
        if (voice->restoreState() != ZEVO_OK)
            failures++;
        if (mStream->loadFlags() & CHANNELREAL_FLAG_SAVED_STATE)
            keptMarks++;
    }
    done = true;
    openThread.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(lostMarks, 0) << "of " << kRounds << " marks set while the open thread cleared its bit";
    EXPECT_EQ(keptMarks, 0) << "of " << kRounds << " marks cleared while the open thread cleared its bit";
    EXPECT_FALSE(mStream->loadFlags() & CHANNELREAL_FLAG_SEEK_PENDING);
    EXPECT_TRUE(mStream->loadFlags() & CHANNELREAL_FLAG_PLAYING) << "the voice's own state is untouched";
}

// A file served from memory through the per-sound file callbacks; reads from `failFrom` on fail.
struct MemorySource
{
    std::vector<unsigned char> data;
    unsigned int position = 0;
    unsigned int failFrom = 0xFFFFFFFFu;
    /// The size the source gives at its open: unknown (all bits set) until its reads meet the end.
    bool sizeUnknown = false;
};

ZEVO_RESULT sourceOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    MemorySource* source = (MemorySource*)userdata;
    source->position = 0;
    *size = source->sizeUnknown ? 0xFFFFFFFFu : (unsigned int)source->data.size();
    *handle = source;
    return ZEVO_OK;
}

ZEVO_RESULT sourceClose(void*, void*) { return ZEVO_OK; }

ZEVO_RESULT sourceRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    MemorySource* source = (MemorySource*)handle;
    *read = 0;
    if (source->position >= source->failFrom)
        return ZEVO_ERR_FILE_BAD;
    const unsigned int left = (unsigned int)source->data.size() - std::min<unsigned int>(source->position, (unsigned int)source->data.size());
    const unsigned int count = std::min(size, left);
    memcpy(buffer, source->data.data() + source->position, count);
    source->position += count;
    *read = count;
    return count ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
}

ZEVO_RESULT sourceSeek(void* handle, unsigned int position, void*)
{
    ((MemorySource*)handle)->position = position;
    return ZEVO_OK;
}

ZEVO_RESULT sourceCannotSeek(void*, unsigned int, void*) { return ZEVO_ERR_FILE_NOSEEK; }

// The bytes of a generated 16-bit stereo index file of `frames` frames.
std::vector<unsigned char> indexWavBytes(TempFolder& folder, unsigned int frames)
{
    const std::string path = folder.file("source.wav");
    writeIndexWav(path, frames, 2);
    std::vector<unsigned char> data;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return data;
    unsigned char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    fclose(f);
    return data;
}

ZEVO_CREATESOUNDEXINFO sourceInfo(MemorySource* source, bool canSeek)
{
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = 4096;
    exinfo.useropen = (void*)sourceOpen;
    exinfo.userclose = (void*)sourceClose;
    exinfo.userread = (void*)sourceRead;
    exinfo.userseek = canSeek ? (void*)sourceSeek : (void*)sourceCannotSeek;
    exinfo.fileuserdata = source;
    return exinfo;
}

TEST_F(StreamChannel, StreamOfASourceThatCannotSeekPlaysButRefusesSeeks)
{
    MemorySource source;
    source.data = indexWavBytes(mFolder, 48000);
    ASSERT_FALSE(source.data.empty());
    ZEVO_CREATESOUNDEXINFO exinfo = sourceInfo(&source, false);
    // Creation places the stream at 0 before decoding anything: that needs no seek.
    ASSERT_EQ(mSystem->createStream("memory", ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &mSound), ZEVO_OK);
    SoundI* sound = SoundI::resolve(mSound);
    const int16_t* ring = (const int16_t*)sound->mDecodeBuffer->mData;
    EXPECT_EQ(ring[2 * 100], 100) << "the buffer holds the stream from its start";
    EXPECT_EQ(sound->setPosition(0), ZEVO_ERR_FILE_NOSEEK) << "data was decoded already";

    ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);
    for (int i = 0; i < 6; i++)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(mChannel->setPosition(1000, ZEVO_TIMEUNIT_PCM), ZEVO_ERR_FILE_NOSEEK);
    bool playing = false;
    ASSERT_EQ(mChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing) << "a refused seek leaves the stream playing";
    int state = ZEVO_OPENSTATE_FAILED;
    ASSERT_EQ(mSound->getOpenState(&state), ZEVO_OK);
    EXPECT_EQ(state, ZEVO_OPENSTATE_STREAMING) << "a ready stream that plays reports streaming";
}

// A source that does not know its size learns it where its data ends: each pass of the stream, read to its end
// or looped, holds every frame, with either stream service and whatever the file's block size.
TEST_F(StreamChannel, ASourceOfUnknownSizeEndsWhereItsDataEnds)
{
    constexpr unsigned int kFrames = 48000;
    // Unbuffered, the engine's default block, and a block that the data's end does not fall on.
    for (int blockSize : { 0, -1, 3000 }) {
        for (bool canSeek : { true, false }) {
            // Unbuffered, a source that cannot seek cannot go back to the header after the codecs' look at it.
            if (blockSize < 0 && !canSeek)
                continue;
            SCOPED_TRACE("block " + std::to_string(blockSize) + (canSeek ? ", seeks" : ", cannot seek"));
            MemorySource source;
            source.data = indexWavBytes(mFolder, kFrames);
            source.sizeUnknown = true;
            ZEVO_CREATESOUNDEXINFO exinfo = sourceInfo(&source, canSeek);
            exinfo.fileblocksize = blockSize;
            Sound* sound = nullptr;
            ASSERT_EQ(mSystem->createStream("memory", ZEVO_LOOP_DISABLED | ZEVO_MODE_2D | ZEVO_OPENONLY, &exinfo, &sound),
                ZEVO_OK);
            for (int pass = 0; pass < (canSeek ? 2 : 1); pass++) {
                SCOPED_TRACE("pass " + std::to_string(pass));
                if (pass) {
                    ASSERT_EQ(sound->seekData(0), ZEVO_OK);
                }
                std::vector<int16_t> pcm;
                int16_t chunk[2 * 1000];
                for (int reads = 0; reads < 1000; reads++) {
                    unsigned int got = 0;
                    const ZEVO_RESULT r = sound->readData(chunk, sizeof(chunk), &got);
                    pcm.insert(pcm.end(), chunk, chunk + got / sizeof(int16_t));
                    if (r != ZEVO_OK)
                        break;
                }
                ASSERT_EQ(pcm.size(), 2u * kFrames) << "every frame of the file";
                size_t same = 0;
                while (same < kFrames && pcm[2 * same] == (int16_t)(same & 0x7FFF))
                    same++;
                EXPECT_EQ(same, kFrames) << "first difference at frame " << same;
            }
            EXPECT_EQ(sound->release(), ZEVO_OK);
        }
    }
}

// A source read asynchronously whose reads, once `hold` is set, stay pending until cancelled or released.
struct HeldSource
{
    MemorySource memory;
    std::mutex lock;
    std::condition_variable changed;
    bool hold = false;
    AsyncReadInfo* pending = nullptr;
    int cancels = 0;

    static void serve(AsyncReadInfo* info, MemorySource& memory, ZEVO_RESULT result)
    {
        unsigned int got = 0;
        if (result == ZEVO_OK && info->offset < memory.data.size()) {
            got = std::min<unsigned int>(info->sizebytes, (unsigned int)memory.data.size() - info->offset);
            memcpy(info->buffer, memory.data.data() + info->offset, got);
        }
        info->bytesread = got;
        info->done(info, result != ZEVO_OK ? result : (got ? ZEVO_OK : ZEVO_ERR_FILE_EOF));
    }
    // Completes the held read, if any: with its data when released, with a failure when cancelled.
    void complete(ZEVO_RESULT result)
    {
        std::unique_lock<std::mutex> guard(lock);
        AsyncReadInfo* info = pending;
        pending = nullptr;
        guard.unlock();
        if (info)
            serve(info, memory, result);
    }
};

ZEVO_RESULT heldRead(AsyncReadInfo* info, void* userdata)
{
    HeldSource* source = (HeldSource*)userdata;
    {
        std::lock_guard<std::mutex> guard(source->lock);
        if (source->hold) {
            source->pending = info;
            source->changed.notify_all();
            return ZEVO_OK;
        }
    }
    HeldSource::serve(info, source->memory, ZEVO_OK);
    return ZEVO_OK;
}

ZEVO_RESULT heldCancel(AsyncReadInfo*, void* userdata)
{
    HeldSource* source = (HeldSource*)userdata;
    {
        std::lock_guard<std::mutex> guard(source->lock);
        source->cancels++;
    }
    source->complete(ZEVO_ERR_FILE_EJECTED);
    return ZEVO_OK;
}

// Stopping a stream whose refill waits for a slow source cancels the read instead of waiting for it.
TEST(StreamStop, CancelsTheReadThatARefillWaitsFor)
{
    TempFolder folder;
    HeldSource source;
    source.memory.data = indexWavBytes(folder, 48000);
    ASSERT_FALSE(source.memory.data.empty());
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    // A real-time output: the mixer and the stream service run on their own threads. (With a non-real-time output
    // the update serves the streams too, and the test's own update could be the one caught in the held read.)
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    ZEVO_CREATESOUNDEXINFO exinfo = sourceInfo(&source.memory, true);
    exinfo.userasyncread = (void*)heldRead;
    exinfo.userasynccancel = (void*)heldCancel;
    exinfo.fileuserdata = &source;
    // Unbuffered: the refill reads the source itself, on the stream thread, under the stream update lock.
    exinfo.fileblocksize = -1;
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    EXPECT_EQ(system->createStream("memory", ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &sound), ZEVO_OK);
    if (sound) {
        {
            std::lock_guard<std::mutex> guard(source.lock);
            source.hold = true;
        }
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    }
    bool held = false;
    for (int i = 0; channel && i < 50 && !held; i++) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        std::unique_lock<std::mutex> guard(source.lock);
        held = source.changed.wait_for(guard, std::chrono::milliseconds(200), [&] { return source.pending != nullptr; });
    }
    EXPECT_TRUE(held) << "a refill reads from the source";

    if (held) {
        std::mutex doneLock;
        std::condition_variable doneChanged;
        bool stopped = false;
        ZEVO_RESULT stopResult = ZEVO_ERR_INTERNAL;
        std::thread stopper([&] {
            ZEVO_RESULT r = channel->stop();
            std::lock_guard<std::mutex> guard(doneLock);
            stopResult = r;
            stopped = true;
            doneChanged.notify_all();
        });
        bool prompt = false;
        {
            std::unique_lock<std::mutex> guard(doneLock);
            prompt = doneChanged.wait_for(guard, std::chrono::seconds(10), [&] { return stopped; });
        }
        // A stop stuck behind the read is let go here, so that the test ends either way.
        {
            std::lock_guard<std::mutex> guard(source.lock);
            source.hold = false;
        }
        source.complete(ZEVO_OK);
        stopper.join();
        EXPECT_TRUE(prompt) << "the stop waited for the held read";
        EXPECT_EQ(stopResult, ZEVO_OK);
        std::lock_guard<std::mutex> guard(source.lock);
        EXPECT_GE(source.cancels, 1);
    }
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST_F(StreamChannel, ReadFailureDuringARefillFailsTheStreamAndItsVoiceEndsAfterWhatWasDecoded)
{
    MemorySource source;
    source.data = indexWavBytes(mFolder, 48000);
    ASSERT_FALSE(source.data.empty());
    ZEVO_CREATESOUNDEXINFO exinfo = sourceInfo(&source, true);
    ASSERT_EQ(mSystem->createStream("memory", ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &mSound), ZEVO_OK);
    // Everything after what the buffer was primed with fails to read.
    source.failFrom = source.position;
    ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);

    // The file thread meets the failure as it reads ahead, and the open state says so; the refill that reaches it
    // fails the stream.
    SoundI* sound = SoundI::resolve(mSound);
    int state = ZEVO_OPENSTATE_READY;
    ZEVO_RESULT result = ZEVO_OK;
    const auto failBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((state != ZEVO_OPENSTATE_FAILED || __atomic_load_n(&sound->mStreamError, __ATOMIC_RELAXED) == ZEVO_OK)
        && std::chrono::steady_clock::now() < failBy) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        result = mSound->getOpenState(&state);
    }
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED);
    EXPECT_EQ(result, ZEVO_ERR_FILE_BAD) << "the open state says why";
    EXPECT_EQ(sound->mStreamError, ZEVO_ERR_FILE_BAD);
    // The voice plays out what was decoded before the failure, then ends.
    bool playing = false;
    EXPECT_EQ(mChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing) << "what was decoded still plays";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mChannel->isPlaying(&playing) == ZEVO_OK && playing && std::chrono::steady_clock::now() < deadline)
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_TRUE(sound->mChannelStream->isFinished());
    // The next update frees the ended voice.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_NE(mChannel->isPlaying(&playing), ZEVO_OK) << "the voice ended";
}

// With the stream service on its own thread, the position read while the service runs never goes back or past
// the end, and once a pass has followed an update it is the frames played so far: one block per update, up to
// the stream's length, where the voice ends.
TEST(StreamThreadPosition, PositionReadWhileTheServiceRunsCountsThePlayedFrames)
{
    constexpr unsigned int kFrames = 20000;
    TempFolder folder;
    const std::string path = folder.file("stream.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, kFrames, 2));
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = 4096;
    Sound* sound = nullptr;
    Channel* channel = nullptr;
    EXPECT_EQ(system->createStream(path.c_str(), ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &sound), ZEVO_OK);
    if (sound) {
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    }
    SystemI* systemi = (SystemI*)system;
    std::vector<unsigned int> positions;
    unsigned int last = 0;
    bool playing = channel != nullptr;
    for (int i = 0; i < 40 && playing; i++) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        // Polls the position until two passes of the service have run after the update.
        const unsigned int start = __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        unsigned int pcm = 0;
        bool read = true;
        while (read && __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE) - start < 2) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the stream thread runs";
            read = channel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM) == ZEVO_OK;
            if (read) {
                ASSERT_GE(pcm, last);
                ASSERT_LE(pcm, kFrames);
                last = pcm;
            }
        }
        if (channel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM) != ZEVO_OK || channel->isPlaying(&playing) != ZEVO_OK)
            break;
        positions.push_back(pcm);
        last = pcm;
    }
    EXPECT_FALSE(playing) << "the voice ends at the stream's end";
    ASSERT_GE(positions.size(), 2u);
    EXPECT_LE(positions[0], kBlock) << "the first update mixes at most one block";
    for (size_t i = 1; i + 1 < positions.size(); i++)
        EXPECT_EQ(positions[i], positions[i - 1] + kBlock) << "update " << i;
    EXPECT_EQ(positions.back(), kFrames);
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

// A looping stream played with the stream thread, while a thread of the test runs the service pass after pass
// besides it: each mix's loops are counted and decoded at once while the game changes the loop.
class StreamThreadLoop : public ::testing::Test
{
protected:
    static constexpr unsigned int kLoopStart = 10000;
    static constexpr unsigned int kLoopLength = 100;

    void SetUp() override
    {
        const std::string path = mFolder.file("stream.wav");
        // A 100-frame loop: each mixed block plays about ten loops of it, and each decoded block holds as
        // many.
        ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 48000, 2, kLoopStart, kLoopStart + kLoopLength - 1));
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->init(4, 0, nullptr), ZEVO_OK);
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 4096;
        ASSERT_EQ(
            mSystem->createStream(path.c_str(), ZEVO_LOOP_FORWARD | ZEVO_MODE_2D, &exinfo, &mSound), ZEVO_OK);
        ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);
        ASSERT_EQ(ChannelI::validate((uintptr_t)mChannel, &mVoice, nullptr), ZEVO_OK);
        ASSERT_FALSE((SoundI::resolve(mSound))->hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE))
            << "it plays through its buffer";
        // Up to the loop, so that every mix from now on plays loops.
        for (int i = 0; i < 12; i++) {
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
            ASSERT_TRUE(waitForStreamPasses(mSystem)) << "the stream thread runs";
        }
        unsigned int position = 0;
        ASSERT_EQ(mChannel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        ASSERT_GE(position, kLoopStart);
        ASSERT_LT(position, kLoopStart + kLoopLength);
    }
    void TearDown() override
    {
        if (mSound) {
            EXPECT_EQ(mSound->release(), ZEVO_OK);
        }
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    // Mixes `rounds` blocks; after each, calls `game` over and over until two passes of the service have run.
    template <typename Game> void playRounds(int rounds, Game game)
    {
        SystemI* system = (SystemI*)mSystem;
        std::atomic<bool> done { false };
        // Both sides give up their core between calls: on a machine with fewer free cores than busy threads, a
        // spinning side would otherwise hold its core for a whole time slice while the other waits for it.
        std::thread service([&] {
            while (!done.load()) {
                system->updateStreams();
                std::this_thread::yield();
            }
        });
        bool serviced = true;
        for (int round = 0; round < rounds && serviced; round++) {
            EXPECT_EQ(mSystem->update(), ZEVO_OK);
            const unsigned int start = __atomic_load_n(&system->mStreamPasses, __ATOMIC_ACQUIRE);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (serviced && __atomic_load_n(&system->mStreamPasses, __ATOMIC_ACQUIRE) - start < 2) {
                game();
                std::this_thread::yield();
                serviced = std::chrono::steady_clock::now() < deadline;
            }
        }
        EXPECT_TRUE(serviced) << "the stream service runs";
        done = true;
        service.join();
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
    Sound* mSound = nullptr;
    Channel* mChannel = nullptr;
    ChannelI* mVoice = nullptr;
};

// The stream service lowers a looping stream's loop counts as its loops go by: the channel's as the loops are
// played, the sound's as they are decoded. The game may set a new count at any moment; a pass that read the
// count before the game set it must not write its lowered count over the game's.
TEST_F(StreamThreadLoop, CountsTheGameSetsWhileLoopsAreCountedAreKept)
{
    SoundI* sound = SoundI::resolve(mSound);
    // Two counts far apart: a count lowered from the other one shows, while a pass lowers either by at most a
    // mixed or decoded block's loops.
    const int kCounts[2] = { 1000000, 2000000 };
    constexpr int kSlack = 64;
    int sets = 0, lostPlayed = 0, lostDecoded = 0, failures = 0;
    playRounds(10000, [&] {
        const int count = kCounts[sets++ & 1];
        int played = 0;
        if (mChannel->setLoopCount(count) != ZEVO_OK || mChannel->getLoopCount(&played) != ZEVO_OK) {
            failures++;
            return;
        }
        const int decoded = sound->mLoopsLeft.get();
        if (played > count || played < count - kSlack)
            lostPlayed++;
        if (decoded > count || decoded < count - kSlack)
            lostDecoded++;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(lostPlayed, 0) << "of " << sets << " counts set, the channel's";
    EXPECT_EQ(lostDecoded, 0) << "of " << sets << " counts set, the sound's";
    unsigned int position = 0;
    ASSERT_EQ(mChannel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_GE(position, kLoopStart) << "the stream loops all along";
    EXPECT_LT(position, kLoopStart + kLoopLength);
}

// The game moves the loop back and forth between the loop and a region that ends before it while the decoder
// goes round. A decoder that went back to one region's start and was then held to the other's end found no
// frames to decode there and failed the stream as bad data.
TEST_F(StreamThreadLoop, LoopMovedWhileTheDecoderGoesRoundKeepsTheStreamPlaying)
{
    constexpr unsigned int kEarlyLength = 5000;
    int moves = 0, failures = 0;
    playRounds(10000, [&] {
        const bool early = (moves++ & 1) != 0;
        if (mVoice->setLoopPoints(early ? 0 : kLoopStart, early ? kEarlyLength : kLoopLength) != ZEVO_OK)
            failures++;
    });
    EXPECT_EQ(failures, 0);
    int state = ZEVO_OPENSTATE_READY;
    EXPECT_EQ(mSound->getOpenState(&state), ZEVO_OK) << "after " << moves << " moves of the loop";
    EXPECT_NE(state, ZEVO_OPENSTATE_FAILED)
        << "the refill failed with " << (SoundI::resolve(mSound))->mStreamError;
    bool playing = false;
    ASSERT_EQ(mChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    unsigned int position = 0;
    ASSERT_EQ(mChannel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_LT(position, kLoopStart + kLoopLength) << "the stream follows one of the loops";
}

} // namespace
