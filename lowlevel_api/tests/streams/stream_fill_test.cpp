// The decode side of a stream: what fill, flush and setPosition put into the decode buffer.
#include "streams_test_support.h"
#include "voices/mixer_gate.h"

#include "zevo_channel_software.h"
#include "zevo_channel_stream.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zevo;
using namespace StreamTest;

namespace {

// An engine that services streams from its update and writes nothing.
class StreamFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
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

    SoundI* openStream(const std::string& path, unsigned int mode, unsigned int decodeBuffer)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = decodeBuffer;
        EXPECT_EQ(mSystem->createStream(path.c_str(), mode, decodeBuffer ? &exinfo : nullptr, &mSound), ZEVO_OK);
        return SoundI::resolve(mSound);
    }

    // The frame indices the decode buffer holds (mono 16-bit index files).
    static std::vector<int> bufferFrames(SoundI* stream, unsigned int start, unsigned int count)
    {
        const int16_t* data = (const int16_t*)stream->mDecodeBuffer->mData;
        std::vector<int> out;
        for (unsigned int i = 0; i < count; i++)
            out.push_back(data[start + i]);
        return out;
    }

    TempFolder mFolder;
    System* mSystem = nullptr;
    Sound* mSound = nullptr;
};

std::vector<int> run(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; i++)
        out.push_back(i);
    return out;
}

TEST_F(StreamFill, OneShotStreamStopsAtItsLengthAndLeavesSilence)
{
    const std::string path = mFolder.file("oneshot.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 1000, 1));
    // The buffer is longer than the sound: the sound is held whole.
    SoundI* s = openStream(path, ZEVO_LOOP_DISABLED, 4096);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mDecodeBuffer->mLength, 1000u);
    EXPECT_EQ(bufferFrames(s, 0, 1000), run(0, 999));
    EXPECT_TRUE(s->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
    EXPECT_EQ(s->mPosition, 1000u);

    // Past the end a fill writes nothing and silences what it was asked for.
    unsigned int written = 123;
    EXPECT_EQ(s->fill(0, 400, &written), ZEVO_OK);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(bufferFrames(s, 0, 400), std::vector<int>(400, 0));
    EXPECT_EQ(bufferFrames(s, 400, 600), run(400, 999));
}

TEST_F(StreamFill, StreamLongerThanItsBufferIsDecodedInPiecesThenEnds)
{
    const std::string path = mFolder.file("long.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 2500, 1));
    SoundI* s = openStream(path, ZEVO_LOOP_DISABLED, 1024);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mDecodeBuffer->mLength, 1024u);
    EXPECT_EQ(bufferFrames(s, 0, 1024), run(0, 1023));
    EXPECT_FALSE(s->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));

    // A fill across the buffer's end wraps to its start.
    unsigned int written = 0;
    EXPECT_EQ(s->fill(512, 1024, &written), ZEVO_OK);
    EXPECT_EQ(written, 1024u);
    EXPECT_EQ(bufferFrames(s, 512, 512), run(1024, 1535));
    EXPECT_EQ(bufferFrames(s, 0, 512), run(1536, 2047));

    // The rest: 452 frames, then silence and the ended bit.
    EXPECT_EQ(s->fill(512, 1024, &written), ZEVO_OK);
    EXPECT_EQ(written, 452u);
    EXPECT_EQ(bufferFrames(s, 512, 452), run(2048, 2499));
    EXPECT_EQ(bufferFrames(s, 964, 60), std::vector<int>(60, 0));
    EXPECT_EQ(bufferFrames(s, 0, 512), std::vector<int>(512, 0));
    EXPECT_TRUE(s->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
}

// A read callback of the game during a decode, standing for the API thread setting the stream's loop count
// meanwhile.
SoundI* gLoopCountTarget = nullptr;
int gLoopCountToSet = 0;

ZEVO_RESULT setLoopCountWhileDecoding(ZEVO_SOUND* sound, void*, unsigned int)
{
    if (gLoopCountTarget && SoundI::resolve(sound) == gLoopCountTarget) {
        EXPECT_EQ(gLoopCountTarget->setLoopCount(gLoopCountToSet), ZEVO_OK);
        gLoopCountTarget = nullptr;
    }
    return ZEVO_OK;
}

// A flush decodes a sound that fits its buffer once, without its loop (the buffer loops it), and leaves the
// stream's loops left as they are: a count set while it decodes stands.
TEST_F(StreamFill, FlushOfASoundHeldWholeKeepsALoopCountSetWhileItDecodes)
{
    const std::string path = mFolder.file("whole.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 1000, 1, 200, 599));
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = 4096;
    exinfo.pcmreadcallback = setLoopCountWhileDecoding;
    ASSERT_EQ(mSystem->createStream(path.c_str(), ZEVO_LOOP_FORWARD, &exinfo, &mSound), ZEVO_OK);
    SoundI* s = SoundI::resolve(mSound);
    ASSERT_EQ(s->mDecodeBuffer->mLength, 1000u) << "the sound is held whole";
    ASSERT_EQ(s->mLoopsLeft.get(), -1);

    ASSERT_EQ(s->setPosition(0), ZEVO_OK);
    gLoopCountTarget = s;
    gLoopCountToSet = 3;
    ASSERT_EQ(s->flush(), ZEVO_OK);
    EXPECT_EQ(gLoopCountTarget, nullptr) << "the callback ran during the flush";
    gLoopCountTarget = nullptr;
    EXPECT_EQ(s->mLoopsLeft.get(), 3);
    EXPECT_EQ(s->mLoopCount, 3);
    EXPECT_EQ(bufferFrames(s, 0, 1000), run(0, 999)) << "held as it is in the file";
}

// Decodes `passes` buffers in a row and gives the frame indices in order.
std::vector<int> decodeSequence(SoundI* s, int passes)
{
    std::vector<int> out;
    const unsigned int length = s->mDecodeBuffer->mLength;
    const int16_t* data = (const int16_t*)s->mDecodeBuffer->mData;
    for (int p = 0; p < passes; p++) {
        unsigned int written = 0;
        ZEVO_RESULT result = s->fill(0, length, &written);
        EXPECT_TRUE(result == ZEVO_OK || result == ZEVO_ERR_FILE_EOF) << result;
        for (unsigned int i = 0; i < length; i++)
            out.push_back(data[i]);
    }
    return out;
}

TEST_F(StreamFill, LoopCountTwoPlaysTheLoopThreeTimesThenRunsToTheEnd)
{
    const std::string path = mFolder.file("loop.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 6000, 1, 1000, 3999));
    SoundI* s = openStream(path, ZEVO_LOOP_FORWARD, 1024);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mDecodeBuffer->mLength, 1024u);
    ASSERT_EQ(s->mLoopStart, 1000u);
    ASSERT_EQ(s->mLoopLength, 3000u);
    ASSERT_EQ(s->setLoopCount(2), ZEVO_OK);
    ASSERT_EQ(s->setPosition(0), ZEVO_OK);

    std::vector<int> expected = run(0, 3999);
    for (int i = 0; i < 2; i++) {
        const std::vector<int> loop = run(1000, 3999);
        expected.insert(expected.end(), loop.begin(), loop.end());
    }
    const std::vector<int> tail = run(4000, 5999);
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.resize(12 * 1024, 0); // silence after the end

    EXPECT_EQ(decodeSequence(s, 12), expected);
    EXPECT_TRUE(s->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
}

TEST_F(StreamFill, DefaultLoopCountLoopsForEver)
{
    const std::string path = mFolder.file("forever.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 3000, 1, 500, 1499));
    SoundI* s = openStream(path, ZEVO_LOOP_FORWARD, 512);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->mDecodeBuffer->mLength, 512u);
    ASSERT_EQ(s->setPosition(0), ZEVO_OK);
    const std::vector<int> got = decodeSequence(s, 20);
    ASSERT_EQ(got.size(), 10240u);
    for (size_t i = 0; i < got.size(); i++) {
        const int expected = i < 1500 ? (int)i : 500 + (int)((i - 1500) % 1000);
        ASSERT_EQ(got[i], expected) << "frame " << i;
    }
    EXPECT_FALSE(s->hasFlags(ZEVO_SOUND_FLAG_STREAM_ENDED));
}

TEST_F(StreamFill, SetPositionChecksTheLastFrameAndRestartsTheData)
{
    struct Case
    {
        const char* what;
        unsigned int mode;
        unsigned int position;
        ZEVO_RESULT result;
    };
    const Case cases[] = {
        { "past the loop end of a looping stream", ZEVO_LOOP_FORWARD, 4000, ZEVO_ERR_INVALID_POSITION },
        { "the loop end of a looping stream", ZEVO_LOOP_FORWARD, 3999, ZEVO_OK },
        { "the last frame of a one-shot stream", ZEVO_LOOP_DISABLED, 5999, ZEVO_OK },
        { "past the last frame of a one-shot stream", ZEVO_LOOP_DISABLED, 6000, ZEVO_ERR_INVALID_POSITION },
    };
    const std::string path = mFolder.file("seek.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 6000, 1, 1000, 3999));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoundI* s = openStream(path, c.mode, 1024);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->setPosition(c.position), c.result);
        if (c.result == ZEVO_OK) {
            EXPECT_EQ(s->flush(), ZEVO_OK);
            EXPECT_EQ(bufferFrames(s, 0, 1), std::vector<int>{ (int)c.position });
        }
        EXPECT_EQ(mSound->release(), ZEVO_OK);
        mSound = nullptr;
    }
}

TEST_F(StreamFill, EachStreamHasItsChannelAndIsListedUntilReleased)
{
    const std::string path = mFolder.file("listed.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 5000, 1));
    SoundI* s = openStream(path, ZEVO_LOOP_DISABLED, 1024);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->mChannelStream, nullptr);
    EXPECT_TRUE(s->mStreamNode.isLinked());
    EXPECT_FALSE(s->mChannelStream->mStreamNode.isLinked()) << "not active before it plays";
    SystemI* systemi = (SystemI*)mSystem;
    EXPECT_EQ(systemi->mStreamSoundHead.getNext(), &s->mStreamNode);
    EXPECT_EQ(mSound->release(), ZEVO_OK);
    mSound = nullptr;
    EXPECT_TRUE(systemi->mStreamSoundHead.isEmpty());
}


// A voice that played most of the way round its decode buffer while the stream service was away (a stalled
// update, a real-time mixer): the refill that follows leaves alone the frames the voice reads in the block being
// mixed and the next ones, and goes on after them.
TEST(StreamBehindItsVoice, TheRefillLeavesTheFramesTheVoiceIsReading)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    MixingTest::ReleaseAtEnd releaseAtEnd{system};
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    MixingTest::MixerGate gate((SystemI*)system);
    ASSERT_EQ(system->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    TempFolder folder;
    const std::string path = folder.file("long.wav");
    ASSERT_NO_FATAL_FAILURE(writeIndexWav(path, 48000 * 30, 1));
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = 16384;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createStream(path.c_str(), ZEVO_LOOP_DISABLED, &exinfo, &sound), ZEVO_OK);
    SoundI* stream = SoundI::resolve(sound);
    const unsigned int length = stream->mDecodeBuffer->mLength;
    ASSERT_EQ(length, 16384u);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ChannelStream* voice = stream->mChannelStream;
    ASSERT_NE(voice, nullptr);
    SystemI* engine = (SystemI*)system;
    auto position = [&] {
        unsigned int p = 0;
        EXPECT_EQ(voice->mInner->getPosition(&p, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
        return p;
    };
    auto playedSince = [&](unsigned int from) { return (position() + length - from) % length; };
    // The voice plays; the stream service refills once it has.
    unsigned int from = position();
    while (playedSince(from) < 2048)
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 1));
    ASSERT_EQ(engine->updateStreams(), ZEVO_OK);
    // Away while the voice plays three quarters of the buffer; the next pass counts what it played.
    from = position();
    while (playedSince(from) < length * 3 / 4)
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 1));
    ASSERT_EQ(engine->updateStreams(), ZEVO_OK);
    const unsigned int freed = voice->mConsumed - voice->mDecoded;
    ASSERT_GE(freed, length / 2);
    // Away again until the voice reads what a refill of everything it freed would write.
    from = position();
    while (playedSince(from) < length - freed + 2048)
        ASSERT_TRUE(gate.waitForBlocks(gate.blocks() + 1));
    ASSERT_LT(playedSince(from), length - 1024) << "the voice went round the buffer";

    ASSERT_TRUE(gate.holdNextBlock(MixingTest::kMidMix, std::chrono::seconds(5)));
    const unsigned int reading = position();
    const int16_t* data = (const int16_t*)stream->mDecodeBuffer->mData;
    const unsigned int span = length / 2;
    std::vector<int16_t> before, after;
    for (unsigned int i = 0; i < span; i++)
        before.push_back(data[(reading + i) % length]);
    ASSERT_EQ(engine->updateStreams(), ZEVO_OK);
    for (unsigned int i = 0; i < span; i++)
        after.push_back(data[(reading + i) % length]);
    gate.letGo();
    // The block being mixed reads its frames as they were.
    const unsigned int block = engine->mDSPBlockSize;
    EXPECT_EQ(std::vector<int16_t>(after.begin(), after.begin() + block),
              std::vector<int16_t>(before.begin(), before.begin() + block))
        << "the refill wrote where the voice reads";
    // Further on it refilled: a frame it wrote holds the stream's frame a buffer on from the one it replaced.
    int refilled = 0;
    for (unsigned int i = block; i < span; i++) {
        if (after[i] == before[i])
            continue;
        refilled++;
        EXPECT_EQ(after[i], (int16_t)((before[i] + length) & 0x7FFF)) << "frame " << i << " after the voice's";
    }
    EXPECT_GE(refilled, 256);
    bool playing = false;
    EXPECT_EQ(channel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
}

} // namespace
