// Software channels end to end: WAV files we generate are created as samples by the engine, played on voices
// whose real channel is a software channel, and mixed from the master group block by block.
#include "temp_path.h"
#include "voices_test_support.h"
#include "zevo_channel_software.h"
#include "zevo_dsp_resampler.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_graph.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string.h>
#include <string>
#include <unistd.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

// Checks mixed samples against signals computed from a formula. writeWav() turns a function of
// frame and channel into a WAV file, load() makes a sample of it, play() starts it on a
// ChannelSoftware from the fixture's own pool, and mix() pulls blocks straight from the master
// group's head unit, without System::update(). Stops and similar edits are queued for the mixer,
// so tests mix a block or two before relying on them. The last test leaves the fixture aside and
// exercises the functions that create and release a pool of software channels.
enum class Sample
{
    Pcm16,
    Pcm24,
    Float
};

/// Writes a WAV file of `frames` frames; `value(frame, channel)` gives each sample in -1..1.
template <typename F>
std::string writeWav(const std::string& path, Sample kind, int channels, int rate, int frames, F value)
{
    const int bytes = kind == Sample::Pcm16 ? 2 : kind == Sample::Pcm24 ? 3 : 4;
    std::vector<uint8_t> data;
    for (int i = 0; i < frames; i++) {
        for (int c = 0; c < channels; c++) {
            const double v = value(i, c);
            if (kind == Sample::Float) {
                float f = (float)v;
                uint8_t b[4];
                memcpy(b, &f, 4);
                data.insert(data.end(), b, b + 4);
            } else {
                // The largest positive value of 16 and 24 bits, so that 1.0 still fits: -1.0
                // becomes -32767. Input beyond -1..1 would overflow the sample.
                const double scale = kind == Sample::Pcm16 ? 32767.0 : 8388607.0;
                const int32_t x = (int32_t)lrint(v * scale);
                // WAV samples are little-endian, so the low byte goes first. For 24 bits the top
                // byte of x is dropped: -2 is written as FE FF FF.
                for (int k = 0; k < bytes; k++)
                    data.push_back((uint8_t)(x >> (8 * k)));
            }
        }
    }
    auto put32 = [](std::vector<uint8_t>& o, uint32_t v) {
        for (int k = 0; k < 4; k++)
            o.push_back((uint8_t)(v >> (8 * k)));
    };
    auto put16 = [](std::vector<uint8_t>& o, uint16_t v) {
        o.push_back((uint8_t)v);
        o.push_back((uint8_t)(v >> 8));
    };
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. 4000 stereo 16-bit frames hold 16000 bytes, so 16036 is written.
    put32(file, (uint32_t)(36 + data.size()));
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(file, 16);
    // Format tag 3 is IEEE float, 1 is integer PCM; the fmt chunk of 16 bytes has no extension.
    put16(file, kind == Sample::Float ? 3 : 1);
    put16(file, (uint16_t)channels);
    put32(file, (uint32_t)rate);
    put32(file, (uint32_t)(rate * channels * bytes));
    put16(file, (uint16_t)(channels * bytes));
    put16(file, (uint16_t)(bytes * 8));
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put32(file, (uint32_t)data.size());
    file.insert(file.end(), data.begin(), data.end());
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    return path;
}

class SoftwareChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        // Built by placement new in engine memory, because it is given back through
        // pool->release() and not by delete.
        pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
        ASSERT_NE(pool, nullptr);
        new (pool) ChannelPool();
        ASSERT_EQ(pool->init(s, nullptr, 4), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(pool->setChannel(i, &channels[i]), ZEVO_OK);
        // mkdtemp() replaces the trailing X characters in place, so it needs a writable buffer;
        // folder then copies the finished name.
        std::string dirText = zevoTempPath("zevo_voices_XXXXXX");
        char* dir = &dirText[0];
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        // load() writes its files at the engine's own rate, so an unpitched sound plays one file
        // frame per output frame and can be compared sample by sample.
        rate = s->mSampleRate;
    }
    // The order follows who uses what: voices stop before their sounds are released, the channels
    // close before their pool goes, and the engine comes last. The null checks cover a SetUp()
    // that failed halfway.
    void TearDown() override
    {
        for (int i = 0; s && i < s->mNumChannels; i++) {
            ChannelI* voice = &s->mChannelPool[i];
            if (voice->mRealChannel) {
                EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
            }
        }
        for (SoundI* sound : sounds)
            sound->release();
        for (ChannelSoftware& c : channels)
            c.close();
        if (pool) {
            // The channels are members of the fixture, so the pool must forget them before its
            // release, or it would still refer to objects it does not own.
            for (int i = 0; i < pool->mNumChannels; i++)
                pool->mChannel[i] = nullptr;
            pool->release();
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
        // rmdir() removes just an empty folder, so the files go first.
        for (const std::string& f : files)
            unlink(f.c_str());
        rmdir(folder.c_str());
    }
    template <typename F> SoundI* load(const char* name, Sample kind, int ch, int frames, F value, unsigned int mode)
    {
        const std::string path = writeWav(folder + "/" + name, kind, ch, rate, frames, value);
        files.push_back(path);
        SoundI* sound = nullptr;
        EXPECT_EQ(s->createSound(path.c_str(), ZEVO_CREATESAMPLE | mode, nullptr, &sound), ZEVO_OK) << name;
        if (sound)
            sounds.push_back(sound);
        return sound;
    }
    // Starts a sound by hand: a channel moves from the engine's free list to its in-use list, with
    // the playing count kept in step, but its voice comes from the fixture's pool. That makes the
    // real channel one of the four ChannelSoftware members. Returns null when no channel or voice
    // is free, so callers check the result before using it.
    ChannelI* play(SoundI* sound, bool paused = false)
    {
        if (s->mChannelFreeHead.isEmpty())
            return nullptr;
        ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
        s->mChannelUsedHead.addTail(&voice->mNode);
        s->mNumChannelsPlaying++;
        ChannelReal* real = nullptr;
        EXPECT_EQ(pool->allocateChannel(&real, -1, false), ZEVO_OK);
        if (!real)
            return nullptr;
        voice->mRealChannel = real;
        EXPECT_EQ(voice->startSound(sound, nullptr, paused, true, false), ZEVO_OK);
        EXPECT_EQ(voice->updateHandle(true), ZEVO_OK);
        return voice;
    }
    /// Mixes `length` frames in blocks of at most 512; interleaved stereo.
    std::vector<float> mix(unsigned int length)
    {
        std::vector<float> all;
        for (unsigned int done = 0; done < length; done += 512) {
            // The last block takes the rest: 4800 frames are nine blocks of 512 and one of 192.
            std::vector<float> block = mixBlock(length - done < 512 ? length - done : 512);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }
    std::vector<float> mixBlock(unsigned int length)
    {
        DSPBufferHandle result;
        EXPECT_EQ(mixDSPGraph(s, s->mMasterChannelGroup->mDSPHead, length, ++pass, &result), ZEVO_OK);
        // Starts as silence, which stands when the graph hands back no buffer, so that callers can
        // index length * 2 samples either way.
        std::vector<float> block((size_t)length * 2, 0.0f);
        if (result.getBuffer())
            block.assign(result.getBuffer(), result.getBuffer() + (size_t)length * (size_t)result.mChannels);
        // The fixture drives the mix itself, so it also moves the output's tick on, once per
        // block.
        if (s->mOutput)
            s->mOutput->mMixTick++;
        return block;
    }

    System* system = nullptr;
    SystemI* s = nullptr;
    ChannelPool* pool = nullptr;
    ChannelSoftware channels[4];
    std::vector<SoundI*> sounds;
    std::vector<std::string> files;
    std::string folder;
    int rate = 48000;
    int pass = 0;
};

TEST_F(SoftwareChannelTest, StereoSamplesOfEachFormatPlayUnchanged)
{
    const Sample kinds[] = {Sample::Pcm16, Sample::Pcm24, Sample::Float};
    const char* names[] = {"s16.wav", "s24.wav", "f32.wav"};
    for (int k = 0; k < 3; k++) {
        // The sides differ in sign and size, so swapped or blended channels would fail the
        // comparison.
        auto value = [](int i, int c) { return (c ? -0.3 : 0.6) * sin(i * 0.01); };
        SoundI* sound = load(names[k], kinds[k], 2, 4000, value, ZEVO_LOOP_DISABLED);
        ASSERT_NE(sound, nullptr);
        ChannelI* voice = play(sound);
        ASSERT_NE(voice, nullptr);
        // A 16-bit step is about 3e-5, so rounding and the choice of full scale stay below 1e-4. A
        // 24-bit step is about 1.2e-7, well inside 1e-6.
        const float tolerance = kinds[k] == Sample::Pcm16 ? 1e-4f : 1e-6f;
        std::vector<float> out = mix(1024);
        for (int i = 64; i < 1024; i++) {
            ASSERT_NEAR(out[(size_t)i * 2], value(i, 0), tolerance) << names[k] << " frame " << i;
            ASSERT_NEAR(out[(size_t)i * 2 + 1], value(i, 1), tolerance) << names[k] << " frame " << i;
        }
        EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
        // The stop takes effect in the mixer; these blocks let it finish before the next sound
        // starts.
        mix(256);
        mix(256);
    }
}

TEST_F(SoftwareChannelTest, MonoAndSurroundSamplesReachTheStereoMix)
{
    struct Case
    {
        const char* name;
        int channels;
        int signalChannel; // the only channel carrying the signal
        bool left, right;  // where it must be heard
    } cases[] = {
        {"mono.wav", 1, 0, true, true},
        {"fl51.wav", 6, 0, true, false},
        {"fr51.wav", 6, 1, false, true},
    };
    for (const Case& tc : cases) {
        const int signal = tc.signalChannel;
        auto value = [signal](int i, int c) { return c == signal ? 0.5 * sin(i * 0.02) : 0.0; };
        SoundI* sound = load(tc.name, Sample::Pcm16, tc.channels, 4000, value, ZEVO_LOOP_DISABLED);
        ASSERT_NE(sound, nullptr);
        ChannelI* voice = play(sound);
        ASSERT_NE(voice, nullptr);
        std::vector<float> out = mix(1024);
        double left = 0.0, right = 0.0;
        for (int i = 128; i < 1024; i++) {
            left += fabs(out[(size_t)i * 2]);
            right += fabs(out[(size_t)i * 2 + 1]);
        }
        // At full gain, 896 frames of a 0.5 sine add up to about 285, so a sum of 1.0 clearly
        // parts a heard side from a silent one without asking for exact zeros.
        EXPECT_EQ(left > 1.0, tc.left) << tc.name << " left " << left;
        EXPECT_EQ(right > 1.0, tc.right) << tc.name << " right " << right;
        if (tc.channels == 1) {
            for (int i = 128; i < 1024; i++)
                ASSERT_FLOAT_EQ(out[(size_t)i * 2], out[(size_t)i * 2 + 1]) << i;
        }
        EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
        mix(256);
        mix(256);
    }
}

TEST_F(SoftwareChannelTest, VolumePitchAndPauseShapeTheOutput)
{
    auto tone = [this](int i, int) { return 0.5 * sin(2.0 * M_PI * 1000.0 * i / rate); };
    SoundI* sound = load("tone.wav", Sample::Float, 1, rate, tone, ZEVO_LOOP_DISABLED);
    ASSERT_NE(sound, nullptr);
    ChannelI* voice = play(sound);
    ASSERT_NE(voice, nullptr);
    std::vector<float> first = mix(2048);
    float peak = 0.0f;
    // Reads the left side from frame 256 on, past the start. The peak is measured, not assumed, so
    // that the later check does not depend on the gain from mono to stereo.
    for (size_t i = 512; i < first.size(); i += 2)
        peak = fmaxf(peak, fabsf(first[i]));
    ASSERT_GT(peak, 0.1f);

    ASSERT_EQ(voice->setVolume(0.5f, false), ZEVO_OK);
    ASSERT_EQ(voice->setPitch(2.0f), ZEVO_OK);
    mix(256); // the volume ramp
    // At double pitch this block and the ramp read 10112 file frames; with the first 2048 that
    // stays far within the one-second file at 48000 Hz, so the tone cannot end here.
    std::vector<float> second = mix(4800);
    std::vector<float> left(second.size() / 2);
    float peak2 = 0.0f;
    for (size_t i = 0; i < left.size(); i++) {
        left[i] = second[i * 2];
        peak2 = fmaxf(peak2, fabsf(left[i]));
    }
    EXPECT_NEAR(peak2, peak * 0.5f, peak * 0.02f);
    EXPECT_NEAR(measureFrequency(left, 1, 0, rate), 2000.0, 5.0);

    ASSERT_EQ(voice->setPaused(true), ZEVO_OK);
    // One block for the pause to take hold; after it the output must be exactly zero.
    mix(256);
    std::vector<float> paused = mix(512);
    for (float v : paused)
        ASSERT_EQ(v, 0.0f);
    unsigned int before = 0, after = 0;
    ASSERT_EQ(voice->getPosition(&before, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    mix(512);
    ASSERT_EQ(voice->getPosition(&after, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(before, after) << "a paused voice does not advance";
}

TEST_F(SoftwareChannelTest, NonLoopingSampleEndsAndLoopingSampleRepeats)
{
    auto dc = [](int, int) { return 0.25; };
    SoundI* once = load("once.wav", Sample::Pcm16, 1, 3000, dc, ZEVO_LOOP_DISABLED);
    ASSERT_NE(once, nullptr);
    ChannelI* voice = play(once);
    ASSERT_NE(voice, nullptr);
    // Two calls mix 4096 frames, past the sound's 3000, so it must have ended without a stop.
    mix(2048);
    mix(2048);
    bool playing = true;
    ASSERT_EQ(voice->mRealChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_FALSE(playing);
    std::vector<float> after = mix(512);
    for (float v : after)
        ASSERT_EQ(v, 0.0f);

    SoundI* looped = load("loop.wav", Sample::Pcm16, 1, 3000, dc, ZEVO_LOOP_FORWARD);
    ASSERT_NE(looped, nullptr);
    ChannelI* loopVoice = play(looped);
    ASSERT_NE(loopVoice, nullptr);
    std::vector<float> block;
    // Six calls mix 12288 frames, a little over four rounds of 3000. The last one covers frames
    // 10240 to 12287 and so contains the loop point at 12000; with a constant signal any gap there
    // shows as a changed level.
    for (int b = 0; b < 6; b++)
        block = mix(2048);
    ASSERT_EQ(loopVoice->mRealChannel->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    const float level = fabsf(block[1000]);
    EXPECT_GT(level, 0.1f);
    for (size_t i = 0; i < block.size(); i += 2)
        ASSERT_NEAR(fabsf(block[i]), level, 1e-4f) << i;
}

TEST_F(SoftwareChannelTest, SeeksAreCheckedAgainstTheSoundAndStopKeepsPlayingUntilTheNextBlock)
{
    auto dc = [](int, int) { return 0.1; };
    SoundI* sound = load("seek.wav", Sample::Pcm16, 1, 1000, dc, ZEVO_LOOP_DISABLED);
    ASSERT_NE(sound, nullptr);
    ChannelI* voice = play(sound);
    ASSERT_NE(voice, nullptr);
    ChannelReal* real = voice->mRealChannel;
    // The last frame, 999, is the highest position allowed; the length itself is refused. Both
    // refused seeks must leave the position at 999, which in bytes is 999 * 2 = 1998 for 16-bit
    // mono.
    EXPECT_EQ(real->setPosition(999, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(real->setPosition(1000, CHANNEL_TIMEUNIT_PCM), ZEVO_ERR_INVALID_POSITION);
    EXPECT_EQ(real->setPosition(5, 8), ZEVO_ERR_FORMAT);
    unsigned int position = 0;
    ASSERT_EQ(real->getPosition(&position, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(position, 999u);
    ASSERT_EQ(real->getPosition(&position, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
    EXPECT_EQ(position, 1998u);

    // Back at the start, the 256 frames mixed below cannot reach the end of the 1000, so the voice
    // falls silent through the stop alone.
    ASSERT_EQ(real->setPosition(0, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(real->stop(), ZEVO_OK);
    bool playing = false;
    ASSERT_EQ(real->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing) << "the mixer has not yet taken the stop's edits";
    // The next block runs the queued stop: from then on the mixer no longer touches the channel.
    mix(256);
    ASSERT_EQ(real->isPlaying(&playing), ZEVO_OK);
    EXPECT_FALSE(playing);
    // The real channel was stopped behind the voice's back. Clearing the pointer makes TearDown()
    // pass over this voice.
    voice->mRealChannel = nullptr;
}

// A mono source whose sample is its running frame number, wrapping after 1000: 0, 0.001 up to
// 0.999. The query call just states the output format; the other call fills the buffer. The
// counter lives in the test and is reached through the unit's user data, so it also tells how many
// frames the mixer has pulled.
ZEVO_RESULT rampSource(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                       ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    int* next = (int*)((DSPI*)state->instance)->mUserData;
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out && out->buffernumchannels) {
            out->buffernumchannels[0] = 1;
            out->speakermode = ZEVO_SPEAKERMODE_MONO;
        }
        return ZEVO_OK;
    }
    for (unsigned int i = 0; i < length; i++)
        out->buffers[0][i] = (float)((*next)++ % 1000) * 0.001f;
    return ZEVO_OK;
}

TEST_F(SoftwareChannelTest, PlayedUnitRunsThroughAResamplerAtTheVoiceFrequency)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "test ramp");
    d.numoutputbuffers = 1;
    d.process = rampSource;
    DSPI* unit = nullptr;
    ASSERT_EQ(s->createDSP(&d, &unit), ZEVO_OK);
    int next = 0;
    // The unit keeps a pointer to this local, so it has to be out of the mix before the test
    // returns.
    unit->setUserData(&next);

    // The same steps as in play(), but with startDSP() in place of startSound().
    ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
    s->mChannelUsedHead.addTail(&voice->mNode);
    s->mNumChannelsPlaying++;
    ChannelReal* real = nullptr;
    ASSERT_EQ(pool->allocateChannel(&real, -1, false), ZEVO_OK);
    voice->mRealChannel = real;
    ASSERT_EQ(voice->startDSP(unit, nullptr, false, true, false), ZEVO_OK);
    ChannelSoftware* channel = (ChannelSoftware*)real;
    ASSERT_NE(channel->mResampler, nullptr);
    EXPECT_EQ(channel->mResampler->mInput, unit);

    // Frames are compared as ratios to frame 100, which cancels the gain from mono to stereo:
    // frame 200 must be 0.200 / 0.100 = 2 times as large.
    std::vector<float> first = mix(512);
    // At the output rate the unit's frames come through one for one (mono to both sides alike).
    for (int i = 100; i < 512; i++)
        ASSERT_NEAR(first[(size_t)i * 2] / first[(size_t)100 * 2], (float)(i % 1000) / 100.0f, 1e-3f) << i;
    // Twice the frequency reads the unit twice as fast.
    ASSERT_EQ(voice->setFrequency((float)rate * 2.0f), ZEVO_OK);
    const int before = next;
    mix(512);
    // 512 output frames at twice the rate need 1024 from the unit. The margin of 64 allows for
    // input that the resampler reads ahead or still holds.
    EXPECT_NEAR(next - before, 1024, 64);
    EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
    // These blocks let the mixer carry out the stop before the unit is released.
    mix(256);
    mix(256);
    EXPECT_EQ(unit->release(), ZEVO_OK);
}

TEST_F(SoftwareChannelTest, PlayingTheMasterHeadAsAUnitIsRefused)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    ChannelSoftware& channel = channels[3];
    // The head unit already belongs to the graph, so a channel cannot take it as its source. A
    // null unit is refused with a different error.
    EXPECT_EQ(channel.alloc(s->mMasterChannelGroup->mDSPHead), ZEVO_ERR_DSP_CONNECTION);
    EXPECT_TRUE(log.contains("the DSP passed to System::playDSP is already part of the DSP tree"));
    EXPECT_EQ(channel.alloc((DSPI*)nullptr), ZEVO_ERR_INVALID_PARAM);
}

} // namespace

#include "zevo_output_software.h"

namespace {

TEST(SoftwareOutputChannels, PoolOfSoftwareChannelsHandsThemOut)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    SystemI* s = (SystemI*)system;
    // A non-null marker that is not dereferenced: finding null after the refused call shows that
    // the function itself cleared the result.
    ChannelPool* pool = (ChannelPool*)1;
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(createSoftwareChannels(nullptr, nullptr, 4, &pool), ZEVO_ERR_NOT_STARTED);
        EXPECT_TRUE(log.contains("System::init or System::setDriver was not called"));
    }
    EXPECT_EQ(pool, nullptr);
    // Asking for no channels is a success that yields no pool, so callers must expect null along
    // with ZEVO_OK.
    EXPECT_EQ(createSoftwareChannels(s, nullptr, 0, &pool), ZEVO_OK);
    EXPECT_EQ(pool, nullptr);
    ASSERT_EQ(createSoftwareChannels(s, nullptr, 3, &pool), ZEVO_OK);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->mNumChannels, 3);
    ChannelReal* taken[3] = {};
    for (ChannelReal*& c : taken) {
        ASSERT_EQ(pool->allocateChannel(&c, -1, false), ZEVO_OK);
        ASSERT_NE(((ChannelSoftware*)c)->mWaveTable, nullptr);
    }
    EXPECT_NE(taken[0], taken[1]);
    // With the three channels taken, a fourth request must fail; which error it gives is left
    // open.
    ChannelReal* none = nullptr;
    EXPECT_NE(pool->allocateChannel(&none, -1, false), ZEVO_OK);
    EXPECT_EQ(releaseSoftwareChannels(pool), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
