// End to end: generated WAV files played as streams through channels into the non-real-time WAV writer give
// the mix of the same files played as samples, with the stream service on its thread or in the update.
#include "streams_test_support.h"

#include "zevo_channel_stream.h"
#include "zevo_channeli.h"
#include "zevo_dsp_resampler.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace Zevo;
using namespace StreamTest;

namespace {

struct PlaybackCase
{
    const char* name;
    WavSpec wav;
    RenderSpec render; // createMode and initFlags are set by the test
    /// Frames of the mix expected to carry sound (the rest may be silent).
    unsigned int audibleFrames;
};

struct ServiceMode
{
    const char* name;
    unsigned int initFlags;
};

const ServiceMode kServiceModes[] = { { "FromUpdate", ZEVO_INIT_STREAM_FROM_UPDATE }, { "StreamThread", 0 } };

class StreamMatchesSample : public ::testing::TestWithParam<PlaybackCase>
{
};

TEST_P(StreamMatchesSample, InBothServiceModes)
{
    const PlaybackCase& c = GetParam();
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    ASSERT_NO_FATAL_FAILURE(writeWav(source, c.wav));

    RenderSpec sampleSpec = c.render;
    sampleSpec.createMode = ZEVO_CREATESAMPLE;
    sampleSpec.initFlags = ZEVO_INIT_STREAM_FROM_UPDATE;
    const std::vector<float> sample = render(source, folder.file("sample.wav"), sampleSpec);
    // Close mixes one more block after the updates.
    ASSERT_GE(sample.size(), (size_t)c.render.updates * kBlock * 2);
    // The reference itself is not silence where the sound plays.
    float peak = 0.0f;
    for (size_t i = 0; i < (size_t)c.audibleFrames * 2; i++)
        peak = std::max(peak, std::fabs(sample[i]));
    ASSERT_GT(peak, 0.05f);

    for (const ServiceMode& m : kServiceModes) {
        SCOPED_TRACE(m.name);
        RenderSpec streamSpec = c.render;
        streamSpec.createMode = ZEVO_CREATESTREAM;
        streamSpec.initFlags = m.initFlags;
        const std::vector<float> stream = render(source, folder.file(std::string("stream") + m.name + ".wav"),
                                                 streamSpec);
        ASSERT_EQ(stream.size(), sample.size());
        for (size_t i = 0; i < sample.size(); i++)
            ASSERT_NEAR(stream[i], sample[i], 1e-5f) << "frame " << i / 2 << " channel " << i % 2;
    }
}

WavSpec wav(Encoding encoding, int channels, unsigned int frames, unsigned int loopStart = 0,
            unsigned int loopEnd = 0)
{
    WavSpec w;
    w.encoding = encoding;
    w.channels = channels;
    w.frames = frames;
    w.loopStart = loopStart;
    w.loopEnd = loopEnd;
    return w;
}

RenderSpec play(int updates, float volume, float pitch, unsigned int decodeBuffer,
                unsigned int soundMode = ZEVO_LOOP_DISABLED, int loopCount = -2, int pauseAt = -1, int resumeAt = -1)
{
    RenderSpec r;
    r.updates = updates;
    r.volume = volume;
    r.pitch = pitch;
    r.decodeBuffer = decodeBuffer;
    r.soundMode = soundMode;
    r.loopCount = loopCount;
    r.pauseAt = pauseAt;
    r.resumeAt = resumeAt;
    return r;
}

// Interpolation through the spline, which reads two frames before the play position: a refill must not
// overwrite them while the voice still reads them.
RenderSpec spline(RenderSpec r)
{
    r.resampler = Zevo::RESAMPLER_INTERP_SPLINE;
    return r;
}

// Streams longer than their decode buffer play through it in a circle; short ones are held whole. Lengths run
// past the end of the data, so that a stream's end is compared too. A buffer holds at least two updates of
// playing: the stream service refills what was played up to its previous pass.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamMatchesSample,
    ::testing::Values(
        PlaybackCase { "Pcm16StereoVolumeAndPitch", wav(Encoding::Pcm16, 2, 40000), play(30, 0.5f, 1.5f, 4096), 26000 },
        PlaybackCase { "Pcm24Mono", wav(Encoding::Pcm24, 1, 30000), play(34, 0.8f, 1.0f, 4096), 30000 },
        PlaybackCase { "FloatStereoDefaultBufferSlower", wav(Encoding::Float, 2, 60000), play(24, 1.0f, 0.75f, 0),
                       24000 },
        PlaybackCase { "FloatMonoSmallBuffer", wav(Encoding::Float, 1, 9000), play(12, 1.0f, 1.0f, 2560), 9000 },
        PlaybackCase { "FloatStereoSplineRefilledBehindThePosition", wav(Encoding::Float, 2, 60000),
                       spline(play(24, 1.0f, 0.75f, 0)), 24000 },
        PlaybackCase { "Pcm16FivePointOnePitched", wav(Encoding::Pcm16, 6, 30000), play(24, 0.9f, 1.2f, 4096), 20000 },
        PlaybackCase { "LoopForEver", wav(Encoding::Pcm16, 2, 12000, 2000, 7999),
                       play(40, 1.0f, 1.25f, 4096, ZEVO_LOOP_FORWARD), 40000 },
        PlaybackCase { "LoopCountTwice", wav(Encoding::Pcm16, 1, 10000, 1000, 9999),
                       play(30, 1.0f, 1.0f, 4096, ZEVO_LOOP_FORWARD, 2), 28000 },
        PlaybackCase { "PausedAndResumed", wav(Encoding::Pcm16, 2, 40000),
                       play(24, 1.0f, 1.0f, 4096, ZEVO_LOOP_DISABLED, -2, 5, 9), 4000 },
        PlaybackCase { "WholeSoundInBuffer", wav(Encoding::Pcm16, 2, 3000), play(6, 0.7f, 1.0f, 0), 3000 },
        PlaybackCase { "WholeSoundLoopedOnce", wav(Encoding::Pcm24, 2, 3000, 500, 1999),
                       play(8, 1.0f, 1.0f, 0, ZEVO_LOOP_FORWARD, 1), 4500 }),
    [](const ::testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

// The non-real-time writer mixes as fast as the updates come, with nothing to wait for: the stream thread's
// own pace (a pass every 10 ms) must not decide what is written. Updates run back to back.
TEST(StreamThread, KeepsUpWithANonRealTimeMix)
{
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    ASSERT_NO_FATAL_FAILURE(writeWav(source, wav(Encoding::Pcm16, 2, 60000)));
    RenderSpec spec = play(40, 1.0f, 1.0f, 4096);
    spec.createMode = ZEVO_CREATESAMPLE;
    spec.initFlags = ZEVO_INIT_STREAM_FROM_UPDATE;
    const std::vector<float> sample = render(source, folder.file("sample.wav"), spec);
    ASSERT_GE(sample.size(), (size_t)40 * kBlock * 2);
    spec.createMode = ZEVO_CREATESTREAM;
    spec.initFlags = 0;
    spec.waitForStreamThread = false;
    const std::vector<float> stream = render(source, folder.file("stream.wav"), spec);
    ASSERT_EQ(stream.size(), sample.size());
    for (size_t i = 0; i < sample.size(); i++)
        ASSERT_NEAR(stream[i], sample[i], 1e-5f) << "frame " << i / 2 << " channel " << i % 2;
}

// With one real voice taken by another sound, `source` starts on an emulated voice (held paused, so that its
// place does not depend on the clock); once the other sound stops, the update moves it to the freed real voice,
// where it plays. Gives the mix.
std::vector<float> playAfterVirtual(const std::string& blocker, const std::string& source, const std::string& mix,
                                    unsigned int createMode, unsigned int initFlags)
{
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    ((SystemI*)system)->mNumSoftwareChannels = 1;
    EXPECT_EQ(system->init(8, initFlags, (void*)mix.c_str()), ZEVO_OK);
    Sound* first = nullptr;
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(blocker.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, nullptr, &first),
              ZEVO_OK);
    EXPECT_EQ(system->createSound(source.c_str(), createMode | ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, nullptr, &sound),
              ZEVO_OK);
    if (!first || !sound)
        return {};
    const bool waits = (createMode & ZEVO_CREATESTREAM) && !(initFlags & ZEVO_INIT_STREAM_FROM_UPDATE);
    auto update = [&](int count) {
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(system->update(), ZEVO_OK);
            if (waits) {
                EXPECT_TRUE(waitForStreamPasses(system));
            }
        }
    };
    Channel* blocking = nullptr;
    Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(first, nullptr, false, &blocking), ZEVO_OK);
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    EXPECT_EQ(channel->setPaused(true), ZEVO_OK);
    bool isVirtual = false;
    EXPECT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
    EXPECT_TRUE(isVirtual) << "no real voice is free";
    update(3);
    EXPECT_EQ(blocking->stop(), ZEVO_OK);
    update(4);
    EXPECT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
    EXPECT_FALSE(isVirtual) << "the freed real voice was taken";
    if (createMode & ZEVO_CREATESTREAM) {
        ChannelI* voice = nullptr;
        EXPECT_EQ(ChannelI::validate((uintptr_t)channel, &voice, nullptr), ZEVO_OK);
        ChannelStream* stream = (SoundI::resolve(sound))->mChannelStream;
        EXPECT_TRUE(voice && voice->getRealChannel() == stream && stream->mInner)
            << "the stream channel plays on the real voice";
    }
    EXPECT_EQ(channel->setPaused(false), ZEVO_OK);
    update(8);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(first->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
}

TEST(StreamVoices, StreamThatStartedVirtualPlaysOnTheRealVoiceItIsGiven)
{
    TempFolder folder;
    const std::string blocker = folder.file("blocker.wav");
    const std::string source = folder.file("source.wav");
    ASSERT_NO_FATAL_FAILURE(writeWav(blocker, wav(Encoding::Pcm16, 1, 48000)));
    ASSERT_NO_FATAL_FAILURE(writeWav(source, wav(Encoding::Float, 2, 48000)));
    const std::vector<float> sample = playAfterVirtual(blocker, source, folder.file("sample.wav"), ZEVO_CREATESAMPLE,
                                                       ZEVO_INIT_STREAM_FROM_UPDATE);
    ASSERT_GE(sample.size(), (size_t)15 * kBlock * 2);
    float peak = 0.0f;
    for (size_t i = (size_t)9 * kBlock * 2; i < (size_t)15 * kBlock * 2; i++)
        peak = std::max(peak, std::fabs(sample[i]));
    ASSERT_GT(peak, 0.05f) << "the moved sound plays";
    for (const ServiceMode& m : kServiceModes) {
        SCOPED_TRACE(m.name);
        const std::vector<float> stream = playAfterVirtual(
            blocker, source, folder.file(std::string("stream") + m.name + ".wav"), ZEVO_CREATESTREAM, m.initFlags);
        ASSERT_EQ(stream.size(), sample.size());
        for (size_t i = 0; i < sample.size(); i++)
            ASSERT_NEAR(stream[i], sample[i], 1e-5f) << "frame " << i / 2;
    }
}

// An engine writing into a temporary mix with one stream of a generated file.
class StreamLifetime : public ::testing::TestWithParam<ServiceMode>
{
protected:
    void SetUp() override
    {
        mSource = mFolder.file("source.wav");
        ASSERT_NO_FATAL_FAILURE(writeWav(mSource, wav(Encoding::Pcm16, 2, 48000)));
        mMix = mFolder.file("mix.wav");
        ASSERT_EQ(createSystem(&mSystem), ZEVO_OK);
        ASSERT_EQ(mSystem->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(mSystem->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(mSystem->setDriver(4), ZEVO_OK);
        ASSERT_EQ(mSystem->init(8, GetParam().initFlags, (void*)mMix.c_str()), ZEVO_OK);
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    Sound* openStream()
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 2048;
        Sound* sound = nullptr;
        EXPECT_EQ(mSystem->createStream(mSource.c_str(), ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &sound), ZEVO_OK);
        return sound;
    }

    void update(int count)
    {
        for (int i = 0; i < count; i++) {
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
            if (!(GetParam().initFlags & ZEVO_INIT_STREAM_FROM_UPDATE)) {
                ASSERT_TRUE(waitForStreamPasses(mSystem));
            }
        }
    }

    TempFolder mFolder;
    std::string mSource;
    std::string mMix;
    System* mSystem = nullptr;
};

// Plays `source` for six updates, stops it for three and plays it again for six; gives the mix and the position
// reported before the stop.
std::vector<float> playStopReplay(const std::string& source, const std::string& mix, unsigned int createMode,
                                  unsigned int initFlags, unsigned int* positionBeforeStop)
{
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    EXPECT_EQ(system->init(8, initFlags, (void*)mix.c_str()), ZEVO_OK);
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.decodebuffersize = 4096;
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), createMode | ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo, &sound),
              ZEVO_OK);
    if (!sound)
        return {};
    const bool waits = (createMode & ZEVO_CREATESTREAM) && !(initFlags & ZEVO_INIT_STREAM_FROM_UPDATE);
    auto update = [&](int count) {
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(system->update(), ZEVO_OK);
            if (waits) {
                EXPECT_TRUE(waitForStreamPasses(system));
            }
        }
    };
    Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    update(6);
    EXPECT_EQ(channel->getPosition(positionBeforeStop, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(channel->stop(), ZEVO_OK);
    bool playing = true;
    EXPECT_NE(channel->isPlaying(&playing), ZEVO_OK) << "a stopped channel's handle is spent";
    update(3);
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    update(6);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
}

TEST_P(StreamLifetime, StopSilencesAndReplayStartsAgainFromTheBeginning)
{
    // The stream has moved on and refilled its buffer: the replay must seek back to the start.
    unsigned int samplePosition = 0, streamPosition = 0;
    const std::vector<float> sample
        = playStopReplay(mSource, mFolder.file("sample.wav"), ZEVO_CREATESAMPLE, GetParam().initFlags, &samplePosition);
    const std::vector<float> stream
        = playStopReplay(mSource, mFolder.file("stream.wav"), ZEVO_CREATESTREAM, GetParam().initFlags, &streamPosition);
    EXPECT_EQ(streamPosition, samplePosition) << "the stream's position follows what was played";
    EXPECT_GE(streamPosition, 5 * kBlock);
    ASSERT_GE(sample.size(), (size_t)15 * kBlock * 2);
    ASSERT_EQ(stream.size(), sample.size());
    for (size_t i = 0; i < sample.size(); i++)
        ASSERT_NEAR(stream[i], sample[i], 1e-5f) << "frame " << i / 2;
    // After the stop's ramp the mix is silent until the replay; both plays carry sound.
    for (size_t i = (size_t)7 * kBlock * 2; i < (size_t)9 * kBlock * 2; i++)
        ASSERT_EQ(stream[i], 0.0f) << "frame " << i / 2;
    float first = 0.0f, second = 0.0f;
    for (size_t i = 0; i < (size_t)6 * kBlock * 2; i++) {
        first = std::max(first, std::fabs(stream[i]));
        second = std::max(second, std::fabs(stream[(size_t)9 * kBlock * 2 + i]));
    }
    EXPECT_GT(first, 0.05f);
    EXPECT_GT(second, 0.05f);
}

TEST_P(StreamLifetime, ReleaseWhilePlayingLetsGoCleanly)
{
    // Several rounds give the stream service chances to be inside a refill at the release.
    for (int round = 0; round < 8; round++) {
        SCOPED_TRACE(round);
        Sound* sound = openStream();
        ASSERT_NE(sound, nullptr);
        Channel* channel = nullptr;
        ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        ASSERT_EQ(channel->setPitch(2.0f), ZEVO_OK);
        for (int i = 0; i < round % 4 + 1; i++)
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
        SoundI* soundi = SoundI::resolve(sound);
        ChannelStream* stream = soundi->mChannelStream;
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->mStreamNode.isLinked()) << "a playing stream is serviced";
        ASSERT_EQ(sound->release(), ZEVO_OK);
        bool playing = true;
        EXPECT_NE(channel->isPlaying(&playing), ZEVO_OK) << "the release stopped the channel";
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    SystemI* systemi = (SystemI*)mSystem;
    EXPECT_TRUE(systemi->mStreamChannelHead.isEmpty());
    EXPECT_TRUE(systemi->mStreamSoundHead.isEmpty());
}

// The release of a played stream that the stream thread services waits for a pass of the thread to let go of
// it: the end of that pass wakes the release, whose wait never runs out by itself here.
TEST_P(StreamLifetime, ReleaseOfAPlayedStreamWakesAtTheEndOfTheServicesPass)
{
    ZevoTest::NeverEndingSoundWaits never;
    Sound* sound = openStream();
    ASSERT_NE(sound, nullptr);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(update(2));
    never.finishesOnSignalsAlone([&] { EXPECT_EQ(sound->release(), ZEVO_OK); });
    SystemI* systemi = (SystemI*)mSystem;
    EXPECT_TRUE(systemi->mStreamSoundHead.isEmpty());
}

TEST_P(StreamLifetime, SystemReleaseStopsAPlayingStream)
{
    Sound* sound = openStream();
    ASSERT_NE(sound, nullptr);
    Channel* channel = nullptr;
    ASSERT_EQ(mSystem->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ASSERT_NO_FATAL_FAILURE(update(3));
    SoundI* soundi = SoundI::resolve(sound);
    // Close stops the voice, which lets go of the stream's inner channel before the voices go.
    SystemI* systemi = (SystemI*)mSystem;
    ASSERT_EQ(systemi->close(false), ZEVO_OK);
    EXPECT_EQ(soundi->mChannelStream->mInner, nullptr);
    EXPECT_NE(soundi->mChannelStream->mFinished, 0);
    EXPECT_FALSE(soundi->mChannelStream->mStreamNode.isLinked());
    ASSERT_EQ(soundi->release(), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(Services, StreamLifetime, ::testing::ValuesIn(kServiceModes),
                         [](const ::testing::TestParamInfo<ServiceMode>& info) { return std::string(info.param.name); });

} // namespace
