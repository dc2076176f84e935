// The stream channel's own controls: loop points, positions in other units, the end of a one-shot stream.
#include "streams_test_support.h"

#include "zevo_channel_stream.h"
#include "zevo_channeli.h"
#include "zevo_codec.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
        ASSERT_EQ(ChannelI::validate((uint32_t)(uintptr_t)mChannel, &voice, nullptr), ZEVO_OK);
        mStream = ((SoundI*)mSound)->mChannelStream;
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
    ASSERT_EQ(((SoundI*)mSound)->mCodec->getPosition(&decoder, ZEVO_TIMEUNIT_RAWBYTES), ZEVO_OK);
    EXPECT_EQ(raw, decoder);

    // A seek in milliseconds lands on the frame it names and refills the buffer from there.
    ASSERT_EQ(mChannel->setPosition(500, ZEVO_TIMEUNIT_MS), ZEVO_OK);
    ASSERT_EQ(mChannel->getPosition(&pcm, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(pcm, 24000u);
    const int16_t* ring = (const int16_t*)((SoundI*)mSound)->mDecodeBuffer->mData;
    EXPECT_EQ(ring[0], 24000 & 0x7FFF);
}

TEST_F(StreamChannel, LoopPointsOutsideTheSoundAreIgnoredWithoutAFailure)
{
    ASSERT_NO_FATAL_FAILURE(play(48000));
    SoundI* sound = (SoundI*)mSound;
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
    EXPECT_FALSE(((SoundI*)mSound)->hasFlags(ZEVO_SOUND_FLAG_STREAM_WHOLE));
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
    EXPECT_TRUE(((SoundI*)mSound)->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
    // The next update stops the finished voice, which takes the stream out of the service.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_NE(mChannel->isPlaying(&playing), ZEVO_OK) << "the voice was stopped";
    EXPECT_FALSE(mStream->mStreamNode.isLinked());
    EXPECT_EQ(mStream->mInner, nullptr);
}

// A file served from memory through the per-sound file callbacks; reads from `failFrom` on fail.
struct MemorySource
{
    std::vector<unsigned char> data;
    unsigned int position = 0;
    unsigned int failFrom = 0xFFFFFFFFu;
};

ZEVO_RESULT sourceOpen(const char*, unsigned int* size, void** handle, void* userdata)
{
    MemorySource* source = (MemorySource*)userdata;
    source->position = 0;
    *size = (unsigned int)source->data.size();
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
    SoundI* sound = (SoundI*)mSound;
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

TEST_F(StreamChannel, ReadFailureDuringARefillFailsTheStreamAndEndsItsVoice)
{
    MemorySource source;
    source.data = indexWavBytes(mFolder, 48000);
    ASSERT_FALSE(source.data.empty());
    ZEVO_CREATESOUNDEXINFO exinfo = sourceInfo(&source, true);
    ASSERT_EQ(mSystem->createStream("memory", ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &mSound), ZEVO_OK);
    // Everything after what the buffer was primed with fails to read.
    source.failFrom = source.position;
    ASSERT_EQ(mSystem->playSound(mSound, nullptr, false, &mChannel), ZEVO_OK);

    int state = ZEVO_OPENSTATE_READY;
    for (int i = 0; i < 6 && state != ZEVO_OPENSTATE_FAILED; i++) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        ASSERT_EQ(mSound->getOpenState(&state), ZEVO_OK);
    }
    EXPECT_EQ(state, ZEVO_OPENSTATE_FAILED);
    SoundI* sound = (SoundI*)mSound;
    EXPECT_EQ(sound->mStreamError, ZEVO_ERR_FILE_BAD);
    EXPECT_TRUE(sound->mChannelStream->isFinished());
    // The next update ends the voice.
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    bool playing = true;
    EXPECT_NE(mChannel->isPlaying(&playing), ZEVO_OK);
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

} // namespace
