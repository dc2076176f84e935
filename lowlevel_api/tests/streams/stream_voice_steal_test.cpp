// Streams played on more voices than there are real channels, their priorities changed every update so that
// the update keeps taking real channels from one stream voice and giving them to another, while the stream
// thread serves the streams and a mixer thread mixes. A stream whose voice was taken lets its sound go and
// ends; the one that gets the voice plays its own sound; stopped voices end; every sound releases cleanly.
#include "streams_test_support.h"

#include "zevo.h"
#include "zevo_channel_stream.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Zevo;
using namespace StreamTest;

namespace {

struct StealCase
{
    const char* name;
    int realChannels;
    int streams;
    bool nonBlocking;
    bool mixerThread;
};

class StreamVoiceSteal : public ::testing::TestWithParam<StealCase>
{
protected:
    void TearDown() override
    {
        for (Sound* sound : sounds)
            if (sound) {
                EXPECT_EQ(sound->release(), ZEVO_OK);
            }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }

    bool ready(Sound* sound)
    {
        int state = -1;
        return sound->getOpenState(&state) == ZEVO_OK && state == ZEVO_OPENSTATE_READY;
    }

    // What each stream channel holds that does not belong to it: a stream plays its own sound or none.
    std::string foreignSounds() const
    {
        std::ostringstream out;
        for (size_t i = 0; i < sounds.size(); i++) {
            if (!sounds[i])
                continue;
            const ChannelStream* stream = (SoundI::resolve(sounds[i]))->mChannelStream;
            if (stream && stream->mSound && stream->mSound != SoundI::resolve(sounds[i]))
                out << "the stream of sound " << i << " holds another sound\n";
        }
        return out.str();
    }

    // An engine with the case's real channels and output, and a looping WAV longer than the decode buffer, so
    // that each stream keeps refilling while it has a real voice.
    void startEngine(const StealCase& c, TempFolder& folder)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ((SystemI*)system)->mNumSoftwareChannels = c.realChannels;
        ASSERT_EQ(system->setOutput(c.mixerThread ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(64, 0, nullptr), ZEVO_OK);
        loopPath = folder.file("loop.wav");
        writeIndexWav(loopPath, 96000, 2, 0, 95999);
    }

    // One more stream of the loop, kept in `sounds`.
    void addLoopStream(bool nonBlocking)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 2048;
        Sound* sound = nullptr;
        ASSERT_EQ(system->createStream(loopPath.c_str(),
                                       ZEVO_LOOP_FORWARD | ZEVO_MODE_2D | (nonBlocking ? ZEVO_NONBLOCKING : 0u), &exinfo,
                                       &sound),
                  ZEVO_OK);
        sounds.push_back(sound);
    }

    // Opens `count` looping streams, updating until each is ready (within `deadline`), and plays each on a voice.
    void playLoopStreams(int count, bool nonBlocking, std::chrono::steady_clock::time_point deadline,
                         std::vector<Channel*>* channels)
    {
        const size_t firstNew = sounds.size();
        for (int i = 0; i < count; i++)
            ASSERT_NO_FATAL_FAILURE(addLoopStream(nonBlocking));
        for (size_t i = firstNew; i < sounds.size(); i++) {
            while (!ready(sounds[i])) {
                ASSERT_EQ(system->update(), ZEVO_OK);
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the open did not end";
            }
            Channel* channel = nullptr;
            ASSERT_EQ(system->playSound(sounds[i], nullptr, false, &channel), ZEVO_OK);
            channels->push_back(channel);
        }
    }

    System* system = nullptr;
    std::vector<Sound*> sounds;
    std::string loopPath;
};

TEST_P(StreamVoiceSteal, StolenStreamVoicesEndAndTheirSoundsReleaseCleanly)
{
    const StealCase& c = GetParam();
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(startEngine(c, folder));
    std::vector<Channel*> channels;
    ASSERT_NO_FATAL_FAILURE(
        playLoopStreams(c.streams, c.nonBlocking, std::chrono::steady_clock::now() + std::chrono::seconds(20), &channels));

    // Priorities shuffled every update: the real channels go from stream to stream, each time stopping the
    // stream the voice leaves while the stream thread may be refilling it.
    std::mt19937 rng(1380u + (unsigned int)c.streams);
    std::vector<bool> wasReal(channels.size(), false);
    int steals = 0;
    const int kSteals = 300;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (steals < kSteals) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << steals << " voices stolen";
        for (Channel* channel : channels)
            ASSERT_EQ(channel->setPriority((int)(rng() % 257u)), ZEVO_OK);
        ASSERT_EQ(system->update(), ZEVO_OK);
        for (size_t i = 0; i < channels.size(); i++) {
            bool isVirtual = true;
            ASSERT_EQ(channels[i]->isVirtual(&isVirtual), ZEVO_OK) << "voice " << i;
            bool playing = false;
            ASSERT_EQ(channels[i]->isPlaying(&playing), ZEVO_OK) << "voice " << i;
            ASSERT_TRUE(playing) << "voice " << i << " of a looping stream ended";
            Sound* current = nullptr;
            ASSERT_EQ(channels[i]->getCurrentSound(&current), ZEVO_OK);
            ASSERT_EQ(current, sounds[i]) << "voice " << i;
            // Each sound plays on one voice: a stream whose voice went virtual plays on no real channel.
            const ChannelStream* stream = (SoundI::resolve(sounds[i]))->mChannelStream;
            ASSERT_NE(stream, nullptr);
            if (isVirtual) {
                ASSERT_EQ(stream->mInner, nullptr) << "the stream of virtual voice " << i
                                                   << " still plays on a real channel";
            }
            if (wasReal[i] && isVirtual) {
                ASSERT_TRUE(stream->isFinished()) << "the stream of stolen voice " << i << " did not end";
                steals++;
            }
            wasReal[i] = !isVirtual;
        }
        const std::string foreign = foreignSounds();
        ASSERT_TRUE(foreign.empty()) << foreign;
    }

    // Half the voices stopped, the other half left playing: the stopped ones end, each stream lets its sound
    // go once no voice plays it, and every sound releases under the running stream thread.
    for (size_t i = 0; i < channels.size(); i += 2)
        ASSERT_EQ(channels[i]->stop(), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
    for (size_t i = 0; i < channels.size(); i += 2) {
        bool playing = true;
        const ZEVO_RESULT r = channels[i]->isPlaying(&playing);
        EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || (r == ZEVO_OK && !playing)) << "voice " << i << ": " << r;
        const ChannelStream* stream = (SoundI::resolve(sounds[i]))->mChannelStream;
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isFinished()) << "the stream of stopped voice " << i << " plays on";
        EXPECT_EQ(stream->mSound, nullptr) << "the stream of stopped voice " << i << " keeps its sound";
    }
    for (size_t i = 0; i < sounds.size(); i++) {
        ASSERT_EQ(sounds[i]->release(), ZEVO_OK) << "sound " << i;
        sounds[i] = nullptr;
        bool playing = true;
        const ZEVO_RESULT r = channels[i]->isPlaying(&playing);
        EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || (r == ZEVO_OK && !playing)) << "voice " << i << ": " << r;
    }
    ASSERT_EQ(system->update(), ZEVO_OK);
    ASSERT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
}

// Playing streams sought again and again while the mixer thread mixes them: each seek refills the decode buffer
// the voice reads, which waits for the block the mixer has begun. Every seek lands where it was asked and the
// stream plays on from there.
TEST_P(StreamVoiceSteal, PlayingStreamsSoughtWhileTheMixerReadsThemLandWhereAsked)
{
    const StealCase& c = GetParam();
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(startEngine(c, folder));
    std::vector<Channel*> channels;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_NO_FATAL_FAILURE(playLoopStreams(c.realChannels, c.nonBlocking, deadline, &channels));
    std::mt19937 rng(1390u + (unsigned int)c.realChannels);
    for (int seek = 0; seek < 200; seek++) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << seek << " seeks";
        Channel* channel = channels[(size_t)seek % channels.size()];
        const unsigned int target = (unsigned int)(rng() % 90000u);
        ZEVO_RESULT r = channel->setPosition(target, ZEVO_TIMEUNIT_PCM);
        // A non-blocking stream seeks on its open thread, one seek at a time.
        while (r == ZEVO_ERR_NOT_READY) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a seek was not taken";
            r = channel->setPosition(target, ZEVO_TIMEUNIT_PCM);
        }
        ASSERT_EQ(r, ZEVO_OK) << "seek " << seek;
        if (!c.nonBlocking) {
            unsigned int position = 0;
            ASSERT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            EXPECT_EQ(position, target) << "seek " << seek;
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        bool playing = false;
        ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        ASSERT_TRUE(playing) << "seek " << seek;
    }
    for (Channel* channel : channels)
        ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
}

// Playing streams sought over many blocks of the mixer while the update moves voices between real and virtual
// channels (a voice given a real channel again seeks its stream to where its virtual voice got): each seek
// refills the decode buffer a block the mixer has begun may still read, so the seeks are spread over blocks, not
// crowded into one. Every seek lands where asked, and each stream plays on from its last one.
TEST_P(StreamVoiceSteal, StreamsSoughtOverManyMixerBlocksWhileTheirVoicesMoveLandWhereAsked)
{
    const StealCase& c = GetParam();
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(startEngine(c, folder));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<Channel*> channels;
    ASSERT_NO_FATAL_FAILURE(playLoopStreams(c.streams, c.nonBlocking, deadline, &channels));
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
    unsigned long long startClock = 0;
    ASSERT_EQ(master->getDSPClock(&startClock, nullptr), ZEVO_OK);

    std::mt19937 rng(1400u + (unsigned int)c.streams);
    std::vector<unsigned int> lastTarget(channels.size(), 0);
    const unsigned long long kBlocks = 40;
    int seeks = 0;
    for (unsigned long long clock = startClock; clock < startClock + kBlocks * kBlock || seeks < 40;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << seeks << " seeks, " << (clock - startClock) / kBlock
                                                              << " blocks mixed";
        const size_t i = (size_t)seeks % channels.size();
        // Every few seeks the priorities change: voices leave their real channels and come back to them.
        if (seeks % 8 == 0) {
            for (Channel* channel : channels)
                ASSERT_EQ(channel->setPriority((int)(rng() % 257u)), ZEVO_OK);
        }
        const unsigned int target = (unsigned int)(rng() % 90000u);
        ZEVO_RESULT r = channels[i]->setPosition(target, ZEVO_TIMEUNIT_PCM);
        // A non-blocking stream seeks on its open thread, one seek at a time.
        while (r == ZEVO_ERR_NOT_READY) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "a seek was not taken";
            r = channels[i]->setPosition(target, ZEVO_TIMEUNIT_PCM);
        }
        ASSERT_EQ(r, ZEVO_OK) << "seek " << seeks;
        unsigned int position = 0;
        ASSERT_EQ(channels[i]->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        ASSERT_EQ(position, target) << "seek " << seeks << " of voice " << i;
        lastTarget[i] = target;
        seeks++;
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
    }
    // Each stream plays on from where it was last sought (a looping stream wraps at its end).
    for (size_t i = 0; i < channels.size(); i++) {
        bool playing = false;
        ASSERT_EQ(channels[i]->isPlaying(&playing), ZEVO_OK);
        ASSERT_TRUE(playing) << "voice " << i;
    }
    for (size_t i = 0; i < channels.size(); i++) {
        unsigned int position = lastTarget[i];
        while (((position + 96000u - lastTarget[i]) % 96000u) < 2 * kBlock) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "voice " << i << " stays at " << position << ", sought to " << lastTarget[i];
            // A virtual voice keeps the time as well: the highest priority gives it a real channel.
            ASSERT_EQ(channels[i]->setPriority(0), ZEVO_OK);
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_EQ(channels[i]->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        }
        ASSERT_EQ(channels[i]->setPriority(256), ZEVO_OK);
    }
    for (Channel* channel : channels)
        ASSERT_EQ(channel->stop(), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamVoiceSteal,
    ::testing::Values(StealCase { "NonBlockingMixerThread", 2, 6, true, true },
                      StealCase { "BlockingMixerThread", 2, 6, false, true },
                      StealCase { "NonBlockingOneRealChannelMixerThread", 1, 4, true, true },
                      StealCase { "NonBlockingMixInUpdate", 2, 6, true, false }),
    [](const ::testing::TestParamInfo<StealCase>& info) { return std::string(info.param.name); });

} // namespace
