// Streams played in a channel group, their sounds released in every state a game leaves them in (playing,
// paused, stopped, played out, repositioning on the open thread, still opening) before or after the group is
// released. A released stream's channel object is freed with it: no voice may still reach it, neither through
// the engine's channel lists nor through the group, and releasing the group and the engine must go cleanly.
#include "streams_test_support.h"

#include "zevo.h"
#include "zevo_channel_stream.h"
#include "zevo_channeli.h"
#include "zevo_sound.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Zevo;
using namespace StreamTest;

namespace {

enum class Ending
{
    Playing,
    Paused,
    Stopped,
    PlayedOut,
    Repositioning,
    Opening
};

enum class Order
{
    SoundsFirst,
    GroupFirst,
    GroupBetween // half the sounds, the group, then the others
};

const char* endingName(Ending e)
{
    switch (e) {
    case Ending::Playing: return "Playing";
    case Ending::Paused: return "Paused";
    case Ending::Stopped: return "Stopped";
    case Ending::PlayedOut: return "PlayedOut";
    case Ending::Repositioning: return "Repositioning";
    case Ending::Opening: return "Opening";
    }
    return "?";
}

const char* orderName(Order o)
{
    switch (o) {
    case Order::SoundsFirst: return "SoundsFirst";
    case Order::GroupFirst: return "GroupFirst";
    case Order::GroupBetween: return "GroupBetween";
    }
    return "?";
}

using Param = std::tuple<Ending, Order, bool /*stream thread*/>;

void putLE32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

// A sample-bank container of 16-bit stereo 48 kHz sub-sounds of the given lengths (no loops, markers or names),
// as a game's banks hold their streams.
std::vector<uint8_t> bankOf(const std::vector<unsigned int>& frames)
{
    std::vector<uint8_t> area, data;
    unsigned int offsetUnits = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        const uint64_t word = (9ull << 1) | (1ull << 5) | ((uint64_t)offsetUnits << 7) | ((uint64_t)frames[i] << 34);
        putLE32(area, (uint32_t)word);
        putLE32(area, (uint32_t)(word >> 32));
        for (unsigned int f = 0; f < frames[i] * 2; f++) {
            const uint16_t v = (uint16_t)(f * 37u + (unsigned int)i * 1000u);
            data.push_back((uint8_t)v);
            data.push_back((uint8_t)(v >> 8));
        }
        while (data.size() % 32)
            data.push_back(0);
        offsetUnits = (unsigned int)(data.size() / 32);
    }
    while ((60 + area.size()) % 32)
        area.push_back(0);
    std::vector<uint8_t> file(60, 0);
    memcpy(file.data(), "VQZ5", 4);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            file[at + (size_t)i] = (uint8_t)(v >> (8 * i));
    };
    put(4, 1);
    put(8, (uint32_t)frames.size());
    put(12, (uint32_t)area.size());
    put(16, 0);
    put(20, (uint32_t)data.size());
    put(24, 2);
    file.insert(file.end(), area.begin(), area.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

class StreamGroupBase : public ::testing::Test
{
protected:
    void start(int realChannels)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ((SystemI*)system)->mNumSoftwareChannels = realChannels;
        ASSERT_EQ(system->setOutput(mixerThread ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(32, (streamThread ? 0u : ZEVO_INIT_STREAM_FROM_UPDATE) | initFlags, nullptr), ZEVO_OK);
        // A 4,000-frame one-shot plays out in a few mix blocks; a 96,000-frame loop plays on.
        writeIndexWav(folder.file("short.wav"), 4000, 2);
        writeIndexWav(folder.file("long.wav"), 96000, 2, 0, 95999);
        const std::vector<uint8_t> bank = bankOf({ 4000, 96000, 20000 });
        FILE* f = fopen(folder.file("music.bank").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(fwrite(bank.data(), 1, bank.size(), f), bank.size());
        fclose(f);
    }

    // A stream of one sub-sound of the bank, as the runtime opens it; `playable` is the sub-sound once open.
    Sound* createBankStream(int index, bool nonBlocking)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 2048;
        exinfo.inclusionlist = &index;
        exinfo.inclusionlistnum = 1;
        exinfo.numsubsounds = 1;
        Sound* sound = nullptr;
        EXPECT_EQ(system->createStream(folder.file("music.bank").c_str(),
                                       ZEVO_LOOP_FORWARD | ZEVO_MODE_2D | (nonBlocking ? ZEVO_NONBLOCKING : 0u),
                                       &exinfo, &sound),
                  ZEVO_OK);
        return sound;
    }

    // What a play starts: the sound itself, or the one sub-sound of a bank stream.
    Sound* playable(Sound* sound)
    {
        if (!ready(sound))
            return nullptr;
        int count = 0;
        if (sound->getNumSubSounds(&count) != ZEVO_OK || count == 0)
            return sound;
        Sound* sub = nullptr;
        if (sound->getSubSound(0, &sub) != ZEVO_OK || !sub || !ready(sub))
            return nullptr;
        return sub;
    }
    void TearDown() override
    {
        for (Sound* sound : sounds)
            if (sound) {
                EXPECT_EQ(sound->release(), ZEVO_OK);
            }
        if (group) {
            EXPECT_EQ(group->release(), ZEVO_OK);
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
    }

    Sound* createStream(bool shortOne, bool nonBlocking)
    {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 2048;
        const unsigned int mode = (shortOne ? ZEVO_LOOP_DISABLED : ZEVO_LOOP_FORWARD) | ZEVO_MODE_2D
            | (nonBlocking ? ZEVO_NONBLOCKING : 0u);
        Sound* sound = nullptr;
        EXPECT_EQ(system->createStream(folder.file(shortOne ? "short.wav" : "long.wav").c_str(), mode, &exinfo,
                                       &sound),
                  ZEVO_OK);
        return sound;
    }

    // Updates until `done` holds, for at most ten seconds of wall time.
    template <typename Done>
    bool updateUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (system->update() != ZEVO_OK || std::chrono::steady_clock::now() > deadline)
                return false;
            if (streamThread)
                waitForStreamPasses(system);
        }
        return true;
    }

    bool ready(Sound* sound)
    {
        int state = -1;
        return sound->getOpenState(&state) == ZEVO_OK && state == ZEVO_OPENSTATE_READY;
    }

    // No work of the open thread is under way or queued for the sound.
    bool settled(Sound* sound)
    {
        // The result is that of the last operation (a reposition past the end fails); the state is what counts.
        int state = ZEVO_OPENSTATE_OPENING;
        sound->getOpenState(&state);
        return state != ZEVO_OPENSTATE_OPENING
            && state != ZEVO_OPENSTATE_POSITIONING && state != ZEVO_OPENSTATE_SUBSOUNDSEEK;
    }

    std::string stateOf(Sound* sound)
    {
        int state = -1;
        const ZEVO_RESULT r = sound->getOpenState(&state);
        return "open state " + std::to_string(state) + " (result " + std::to_string(r) + ")";
    }

    // Voices that still reach a freed stream channel: in use, or listed in a group.
    std::string voicesOnFreedStreams() const
    {
        std::ostringstream out;
        SystemI* s = (SystemI*)system;
        std::vector<bool> inUse((size_t)s->mNumChannels, false);
        for (LinkedListNode* n = s->mChannelUsedHead.getNext(); n != &s->mChannelUsedHead; n = n->getNext())
            inUse[(size_t)(static_cast<ChannelI*>((ChannelControlI*)n->getData()) - s->mChannelPool)] = true;
        for (int i = 0; i < s->mNumChannels; i++) {
            const ChannelI& c = s->mChannelPool[i];
            const bool grouped = c.mChannelGroupNode.isLinked();
            if (!inUse[(size_t)i] && !grouped)
                continue;
            // A channel in use on a stopped voice is never ended nor freed: it outlives its stream.
            if (inUse[(size_t)i] && c.mRealChannel
                && (c.mRealChannel->loadFlags() & CHANNELREAL_FLAG_STOPPED))
                out << "channel " << i << " is in use on a stopped voice\n";
            for (const ChannelStream* freed : freedStreams)
                if (c.mRealChannel == freed && !liveStream(freed))
                    out << "channel " << i << (inUse[(size_t)i] ? " (in use)" : "") << (grouped ? " (in a group)" : "")
                        << " still plays a freed stream\n";
        }
        return out.str();
    }

    // The stream channel of a sound, once its open has ended: a non-blocking open builds it on the open thread,
    // and only the open state tells (with the ordering of its atomic) that it is done. A sound still opening was
    // never played, so no voice can reach its stream.
    static ChannelStream* streamOf(Sound* sound)
    {
        // The result is that of the last operation (a reposition past the end fails); the state is what counts.
        int state = ZEVO_OPENSTATE_OPENING;
        if (sound)
            sound->getOpenState(&state);
        if (state == ZEVO_OPENSTATE_OPENING)
            return nullptr;
        return (SoundI::resolve(sound))->mChannelStream;
    }

    // A new stream may be given the memory of a freed one.
    bool liveStream(const ChannelStream* stream) const
    {
        for (Sound* sound : sounds)
            if (streamOf(sound) == stream)
                return true;
        return false;
    }

    void releaseSound(size_t i)
    {
        ChannelStream* stream = streamOf(sounds[i]);
        ASSERT_EQ(sounds[i]->release(), ZEVO_OK) << "sound " << i;
        sounds[i] = nullptr;
        if (stream)
            freedStreams.push_back(stream);
        const std::string faults = voicesOnFreedStreams();
        ASSERT_TRUE(faults.empty()) << "after releasing sound " << i << ":\n" << faults;
    }

    void releaseGroup()
    {
        ASSERT_EQ(group->release(), ZEVO_OK);
        group = nullptr;
    }

    bool streamThread = false;
    bool mixerThread = false;
    unsigned int initFlags = 0;
    TempFolder folder;
    System* system = nullptr;
    ChannelGroup* group = nullptr;
    std::vector<Sound*> sounds;
    std::vector<ChannelStream*> freedStreams;
};

class StreamGroupRelease : public StreamGroupBase, public ::testing::WithParamInterface<Param>
{
protected:
    void SetUp() override { streamThread = std::get<2>(GetParam()); }
};

TEST_P(StreamGroupRelease, NoVoiceReachesAFreedStreamAndEverythingReleasesCleanly)
{
    const Ending ending = std::get<0>(GetParam());
    const Order order = std::get<1>(GetParam());
    // One stream on a real voice; several, some of them virtual (two real voices only).
    for (int count : { 1, 3, 8 }) {
        SCOPED_TRACE(std::to_string(count) + " streams");
        ASSERT_NO_FATAL_FAILURE(start(count == 1 ? 4 : 2));
        ASSERT_EQ(system->createChannelGroup("bus", &group), ZEVO_OK);
        std::vector<Channel*> channels;
        for (int i = 0; i < count; i++) {
            const bool shortOne = ending == Ending::PlayedOut || (i % 2 == 1 && ending != Ending::Repositioning);
            Sound* sound = createStream(shortOne, ending == Ending::Opening || ending == Ending::Repositioning);
            ASSERT_NE(sound, nullptr);
            sounds.push_back(sound);
        }
        if (ending != Ending::Opening) {
            for (Sound* sound : sounds)
                ASSERT_TRUE(updateUntil([&] { return ready(sound); })) << "the open did not end";
            for (Sound* sound : sounds) {
                Channel* channel = nullptr;
                ASSERT_EQ(system->playSound(sound, group, false, &channel), ZEVO_OK);
                channels.push_back(channel);
            }
            ASSERT_EQ(system->update(), ZEVO_OK);
        }
        switch (ending) {
        case Ending::Paused:
            for (Channel* channel : channels)
                ASSERT_EQ(channel->setPaused(true), ZEVO_OK);
            ASSERT_EQ(system->update(), ZEVO_OK);
            break;
        case Ending::Stopped:
            for (Channel* channel : channels)
                ASSERT_EQ(channel->stop(), ZEVO_OK);
            ASSERT_EQ(system->update(), ZEVO_OK);
            break;
        case Ending::PlayedOut:
            ASSERT_TRUE(updateUntil([&] {
                for (Channel* channel : channels) {
                    bool playing = false;
                    if (channel->isPlaying(&playing) == ZEVO_OK && playing)
                        return false;
                }
                return true;
            })) << "the streams did not play out";
            break;
        case Ending::Repositioning:
            // The open thread repositions a non-blocking stream; the release comes while it may still work.
            for (Channel* channel : channels) {
                const ZEVO_RESULT r = channel->setPosition(48000, 2);
                ASSERT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_NOT_READY || r == ZEVO_ERR_INVALID_HANDLE) << r;
            }
            break;
        case Ending::Playing:
        case Ending::Opening:
            break;
        }

        const size_t half = sounds.size() / 2;
        if (order == Order::GroupFirst) {
            ASSERT_NO_FATAL_FAILURE(releaseGroup());
        }
        for (size_t i = 0; i < sounds.size(); i++) {
            if (order == Order::GroupBetween && i == half) {
                ASSERT_NO_FATAL_FAILURE(releaseGroup());
            }
            ASSERT_NO_FATAL_FAILURE(releaseSound(i));
        }
        if (group) {
            ASSERT_NO_FATAL_FAILURE(releaseGroup());
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        sounds.clear();
        freedStreams.clear();
    }
}

// A generator: streams of every kind played into a few groups, more of them than real voices, their priority,
// volume and pause changed, some stopped, some playing out, while sounds and groups are released at random
// moments; after every step no voice may reach a freed stream.
using TrafficParam = std::tuple<bool /*stream thread*/, bool /*mixer thread*/>;

class StreamTraffic : public StreamGroupBase, public ::testing::WithParamInterface<TrafficParam>
{
protected:
    void SetUp() override
    {
        streamThread = std::get<0>(GetParam());
        mixerThread = std::get<1>(GetParam());
        initFlags = ZEVO_INIT_VOL0_BECOMES_VIRTUAL;
    }
};

TEST_P(StreamTraffic, NoVoiceReachesAFreedStream)
{
    // ZEVO_STREAM_TRAFFIC_SEEDS=<n> runs n seeds instead of the short form (a soak).
    const char* seedText = getenv("ZEVO_STREAM_TRAFFIC_SEEDS");
    const int seeds = seedText && atoi(seedText) > 0 ? atoi(seedText) : 3;
    for (int seedIndex = 0; seedIndex < seeds; seedIndex++) {
        const unsigned int seed = 77u + (unsigned int)seedIndex * 1000u + (streamThread ? 1u : 0u) + (mixerThread ? 2u : 0u);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return (int)(rng() % (unsigned int)n); };
        ASSERT_NO_FATAL_FAILURE(start(3));
        std::vector<ChannelGroup*> buses;
        std::vector<Channel*> channels;
        for (int step = 0; step < 160; step++) {
            const int op = pick(100);
            if (op < 8 || buses.empty()) {
                ChannelGroup* bus = nullptr;
                ASSERT_EQ(system->createChannelGroup("bus", &bus), ZEVO_OK);
                buses.push_back(bus);
            } else if (op < 35) {
                Sound* sound
                    = pick(2) == 0 ? createStream(pick(2) == 0, pick(3) == 0) : createBankStream(pick(3), pick(2) == 0);
                ASSERT_NE(sound, nullptr);
                sounds.push_back(sound);
            } else if (op < 55) {
                Sound* sound = sounds.empty() ? nullptr : playable(sounds[(size_t)pick((int)sounds.size())]);
                if (sound) {
                    Channel* channel = nullptr;
                    const ZEVO_RESULT r
                        = system->playSound(sound, buses[(size_t)pick((int)buses.size())], pick(3) == 0, &channel);
                    ASSERT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_NOT_READY) << r;
                    if (channel) {
                        channels.push_back(channel);
                        if (pick(2) == 0)
                            channel->setPriority(pick(257));
                    }
                }
            } else if (op < 75 && !channels.empty()) {
                Channel* channel = channels[(size_t)pick((int)channels.size())];
                switch (pick(10)) {
                case 8: {
                    // Placed in the world as the runtime places its instruments.
                    const ZEVO_VECTOR at = { (float)pick(40), 0.0f, (float)pick(40) };
                    if (channel->setMode(ZEVO_MODE_3D) == ZEVO_OK)
                        channel->set3DAttributes(&at, nullptr);
                    break;
                }
                case 9: channel->setMute(pick(2) == 0); break;
                case 0: channel->setPaused(pick(2) == 0); break;
                case 1: channel->stop(); break;
                case 2: channel->setPriority(pick(257)); break;
                case 3: channel->setVolume(pick(3) == 0 ? 0.0f : 1.0f); break;
                case 4: channel->setLoopCount(pick(2) == 0 ? -1 : 0); break;
                case 5: {
                    // Stopped by the mixer at a clock a few blocks ahead, as a game's timeline ends a sound.
                    unsigned long long clock = 0;
                    if (channel->getDSPClock(nullptr, &clock) == ZEVO_OK)
                        channel->setDelay(0, clock + (unsigned long long)pick(4) * kBlock, true);
                    break;
                }
                default: channel->setPosition((unsigned int)pick(40000), 2); break;
                }
            } else if (op < 88 && !sounds.empty()) {
                const size_t i = (size_t)pick((int)sounds.size());
                // A release waits for the opens queued before its own, and with the streams served by the update
                // a queued reposition waits for the next update: the sound is let open first.
                if (!streamThread) {
                    ASSERT_TRUE(updateUntil([&] { return settled(sounds[i]); })) << stateOf(sounds[i]);
                }
                ASSERT_NO_FATAL_FAILURE(releaseSound(i));
                sounds.erase(sounds.begin() + (long)i);
            } else if (op < 92 && buses.size() > 1) {
                const size_t i = (size_t)pick((int)buses.size());
                ASSERT_EQ(buses[i]->release(), ZEVO_OK);
                buses.erase(buses.begin() + (long)i);
            } else {
                ASSERT_EQ(system->update(), ZEVO_OK) << "step " << step;
                if (streamThread && pick(2) == 0)
                    waitForStreamPasses(system);
            }
            const std::string faults = voicesOnFreedStreams();
            ASSERT_TRUE(faults.empty()) << "after step " << step << ":\n" << faults;
        }
        // The game closes: its buses go first, then its sounds, or the other way round.
        if (pick(2) == 0) {
            for (ChannelGroup* bus : buses)
                ASSERT_EQ(bus->release(), ZEVO_OK);
            buses.clear();
        }
        while (!sounds.empty()) {
            if (!streamThread) {
                ASSERT_TRUE(updateUntil([&] { return settled(sounds.back()); })) << stateOf(sounds.back());
            }
            ASSERT_NO_FATAL_FAILURE(releaseSound(sounds.size() - 1));
            sounds.pop_back();
        }
        for (ChannelGroup* bus : buses)
            ASSERT_EQ(bus->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        freedStreams.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamTraffic, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<TrafficParam>& info) {
                             return std::string(std::get<0>(info.param) ? "StreamThread" : "InUpdate")
                                 + (std::get<1>(info.param) ? "MixerThread" : "MixInUpdate");
                         });

INSTANTIATE_TEST_SUITE_P(Streams, StreamGroupRelease,
                         ::testing::Combine(::testing::Values(Ending::Playing, Ending::Paused, Ending::Stopped,
                                                              Ending::PlayedOut, Ending::Repositioning,
                                                              Ending::Opening),
                                            ::testing::Values(Order::SoundsFirst, Order::GroupFirst,
                                                              Order::GroupBetween),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(endingName(std::get<0>(info.param)))
                                 + orderName(std::get<1>(info.param))
                                 + (std::get<2>(info.param) ? "StreamThread" : "InUpdate");
                         });

// A game asks a stream for a sub-sound again while that sub-sound still plays (to play it once more, or another one
// of the bank): the stream is sought to the sub-sound's start and refilled, here or on its open thread, while the
// mixer thread mixes from the same decode buffer and the stream service decodes from the same codec. The voice
// playing it stops first; the sub-sound then holds its own data from its start and plays again.
enum class Layout
{
    OneIncluded,     // a bank stream holding one sub-sound (an inclusion list), as the runtime opens it
    WholeBankSame,   // every sub-sound through one switched stream, the one playing asked again
    WholeBankOther   // the same, another sub-sound asked
};

const char* layoutName(Layout l)
{
    switch (l) {
    case Layout::OneIncluded: return "OneIncluded";
    case Layout::WholeBankSame: return "WholeBankSame";
    case Layout::WholeBankOther: return "WholeBankOther";
    }
    return "?";
}

// The music bank's three sub-sounds streamed as `layout` opens them (sub-sound `first` alone, or the whole bank).
class MusicBankStreams : public StreamGroupBase
{
protected:
    const std::vector<unsigned int> kFrames { 4000, 96000, 20000 };

    Sound* openMusic(Layout layout, int first, bool nonBlocking)
    {
        if (layout == Layout::OneIncluded)
            return createBankStream(first, nonBlocking);
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = 2048;
        Sound* stream = nullptr;
        EXPECT_EQ(system->createStream(folder.file("music.bank").c_str(),
                                       ZEVO_LOOP_FORWARD | ZEVO_MODE_2D | (nonBlocking ? ZEVO_NONBLOCKING : 0u),
                                       &exinfo, &stream),
                  ZEVO_OK);
        return stream;
    }

    // Samples at the start of the decode buffer that are not sub-sound `bank`'s own (frame f holds f * 37 +
    // bank * 1000), or -1 without a buffer. Only while nothing plays the sub-sound.
    static int wrongSamples(Sound* stream, Sound* sub, int bank)
    {
        SoundI* buffer = (SoundI::resolve(stream))->mDecodeBuffer;
        if (!buffer)
            buffer = (SoundI::resolve(sub))->mDecodeBuffer;
        if (!buffer)
            return -1;
        const int16_t* ring = (const int16_t*)buffer->mData;
        int wrong = 0;
        for (unsigned int f = 0; f < 2 * 1500; f++)
            if (ring[f] != (int16_t)(uint16_t)(f * 37u + (unsigned int)bank * 1000u))
                wrong++;
        return wrong;
    }

    // Waits (updating) until the channel's position has moved past `frames`, for at most ten seconds.
    bool playsOnPast(Channel* channel, unsigned int frames)
    {
        return updateUntil([&] {
            unsigned int at = 0;
            bool playing = false;
            return channel->isPlaying(&playing) == ZEVO_OK && playing
                && channel->getPosition(&at, ZEVO_TIMEUNIT_PCM) == ZEVO_OK && at >= frames;
        });
    }
};

using AgainParam = std::tuple<Layout, int /*bank index played first*/, bool /*non-blocking*/, bool /*stream thread*/>;

class StreamSubSoundAgain : public MusicBankStreams, public ::testing::WithParamInterface<AgainParam>
{
protected:
    void SetUp() override
    {
        streamThread = std::get<3>(GetParam());
        mixerThread = true;
    }
};

TEST_P(StreamSubSoundAgain, TheVoiceStopsAndTheSubSoundPlaysItsOwnDataFromItsStart)
{
    const Layout layout = std::get<0>(GetParam());
    const int first = std::get<1>(GetParam());
    const bool nonBlocking = std::get<2>(GetParam());
    ASSERT_NO_FATAL_FAILURE(start(2));
    const int second = layout == Layout::WholeBankOther ? (first + 1) % 3 : first;
    Sound* stream = openMusic(layout, first, nonBlocking);
    const int firstEntry = layout == Layout::OneIncluded ? 0 : first;
    const int secondEntry = layout == Layout::OneIncluded ? 0 : second;
    ASSERT_NE(stream, nullptr);
    sounds.push_back(stream);
    ASSERT_TRUE(updateUntil([&] { return ready(stream); })) << stateOf(stream);

    Sound* sub = nullptr;
    ASSERT_TRUE(updateUntil([&] { return stream->getSubSound(firstEntry, &sub) == ZEVO_OK && sub && ready(sub); }));
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sub, nullptr, false, &channel), ZEVO_OK);
    // The data wraps round the decode buffer a few times: the first play is well past the sub-sound's start.
    ASSERT_TRUE(playsOnPast(channel, 3 * 2048)) << "the first play did not go on";

    Sound* again = nullptr;
    ASSERT_EQ(stream->getSubSound(secondEntry, &again), ZEVO_OK);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(updateUntil([&] { return ready(again); })) << stateOf(again);
    bool playing = true;
    const ZEVO_RESULT r = channel->isPlaying(&playing);
    EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || (r == ZEVO_OK && !playing)) << "the voice plays on: " << r;

    // Nothing plays the sub-sound now: its decode buffer is read without racing anyone.
    unsigned int length = 0;
    EXPECT_EQ(again->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    EXPECT_EQ(length, kFrames[(size_t)second]);
    EXPECT_EQ(wrongSamples(stream, again, second), 0)
        << "samples of the decode buffer that are not sub-sound " << second << " from its start";

    Channel* replay = nullptr;
    ASSERT_EQ(system->playSound(again, nullptr, false, &replay), ZEVO_OK);
    EXPECT_TRUE(playsOnPast(replay, 2048)) << "the sub-sound does not play again";
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamSubSoundAgain,
                         ::testing::Combine(::testing::Values(Layout::OneIncluded, Layout::WholeBankSame,
                                                              Layout::WholeBankOther),
                                            ::testing::Values(1, 2), ::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<AgainParam>& info) {
                             return std::string(layoutName(std::get<0>(info.param))) + "From"
                                 + std::to_string(std::get<1>(info.param))
                                 + (std::get<2>(info.param) ? "NonBlocking" : "Blocking")
                                 + (std::get<3>(info.param) ? "StreamThread" : "InUpdate");
                         });

// The stream thread refills streams while the update itself mixes them, as fast as a game calls it: the voice
// plays round its decode buffer many times between two passes of the stream service, so each refill finds the
// frames the update's mix is reading in the way, and must decode past them rather than write them as they are
// read. Each stream still plays its whole length, keeps its count of frames, and ends.
struct RefillCase
{
    const char* name;
    unsigned int frames; // of the one-shot
    unsigned int decodeBuffer;
    int streams;
};

class StreamRefillBesideUpdateMix : public StreamGroupBase, public ::testing::WithParamInterface<RefillCase>
{
protected:
    void SetUp() override
    {
        streamThread = true;
        mixerThread = false;
    }
};

TEST_P(StreamRefillBesideUpdateMix, EveryStreamPlaysItsWholeLengthAndEnds)
{
    const RefillCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(4));
    writeIndexWav(folder.file("oneshot.wav"), c.frames, 2);
    std::vector<Channel*> channels;
    for (int i = 0; i < c.streams; i++) {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.decodebuffersize = c.decodeBuffer;
        Sound* sound = nullptr;
        ASSERT_EQ(system->createStream(folder.file("oneshot.wav").c_str(), ZEVO_LOOP_DISABLED | ZEVO_MODE_2D, &exinfo,
                                       &sound),
                  ZEVO_OK);
        sounds.push_back(sound);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        channels.push_back(channel);
    }
    // Updates back to back, without waiting for the stream thread, until every stream has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<unsigned int> last(channels.size(), 0);
    for (size_t ended = 0; ended < channels.size();) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << ended << " of " << channels.size() << " streams ended";
        ASSERT_EQ(system->update(), ZEVO_OK);
        ended = 0;
        for (size_t i = 0; i < channels.size(); i++) {
            bool playing = false;
            const ZEVO_RESULT r = channels[i]->isPlaying(&playing);
            ASSERT_TRUE(r == ZEVO_OK || r == ZEVO_ERR_INVALID_HANDLE) << r;
            if (r != ZEVO_OK || !playing) {
                ended++;
                continue;
            }
            unsigned int position = 0;
            ASSERT_EQ(channels[i]->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            ASSERT_GE(position, last[i]) << "stream " << i << " went back";
            ASSERT_LE(position, c.frames) << "stream " << i;
            last[i] = position;
        }
    }
    // Each stream counted every frame of its sound before it ended: its stream channel stands at the end.
    for (size_t i = 0; i < sounds.size(); i++) {
        const ChannelStream* stream = streamOf(sounds[i]);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(stream->isFinished()) << "stream " << i;
        EXPECT_EQ(stream->mPosition, c.frames) << "stream " << i << " ended before its last frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamRefillBesideUpdateMix,
                         ::testing::Values(RefillCase { "OneStream", 480000, 2048, 1 },
                                           RefillCase { "ThreeStreams", 240000, 2048, 3 },
                                           RefillCase { "LargeBuffer", 480000, 8192, 1 }),
                         [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

// A game asks a bank stream for the sub-sound it plays again (or for another) while the stream thread refills it,
// the update mixing it back to back: getSubSound reads how far the stream has decoded as the stream thread
// advances it. Each time the voice stops, the decode buffer holds the asked sub-sound from its start and it plays
// again.
using RefilledAgainParam = std::tuple<Layout, bool /*non-blocking*/>;

class StreamSubSoundAskedWhileRefilled : public MusicBankStreams,
                                         public ::testing::WithParamInterface<RefilledAgainParam>
{
protected:
    void SetUp() override
    {
        streamThread = true;
        mixerThread = false;
    }
};

TEST_P(StreamSubSoundAskedWhileRefilled, TheVoiceStopsAndTheSubSoundPlaysAgainFromItsStart)
{
    const Layout layout = std::get<0>(GetParam());
    const bool nonBlocking = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(start(2));
    Sound* stream = openMusic(layout, 1, nonBlocking);
    ASSERT_NE(stream, nullptr);
    sounds.push_back(stream);
    ASSERT_TRUE(updateUntil([&] { return ready(stream); })) << stateOf(stream);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The 96,000-frame sub-sound and the 20,000-frame one, both longer than the decode buffer.
    int bankIndex = 1;
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE("round " + std::to_string(round) + ", bank sub-sound " + std::to_string(bankIndex));
        const int entry = layout == Layout::OneIncluded ? 0 : bankIndex;
        Sound* sub = nullptr;
        ASSERT_TRUE(updateUntil([&] { return stream->getSubSound(entry, &sub) == ZEVO_OK && sub && ready(sub); }));
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sub, nullptr, false, &channel), ZEVO_OK);
        // Mixed by updates back to back: the voice plays round the decode buffer faster than the stream thread
        // refills it, which keeps the stream thread decoding. It plays over a few passes of the stream thread.
        SystemI* systemi = (SystemI*)system;
        const unsigned int passes = __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE);
        unsigned int at = 0;
        while (at < 3 * 2048 || __atomic_load_n(&systemi->mStreamPasses, __ATOMIC_ACQUIRE) - passes < 3) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sub-sound does not play on";
            ASSERT_EQ(system->update(), ZEVO_OK);
            bool playing = false;
            ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
            ASSERT_TRUE(playing);
            ASSERT_EQ(channel->getPosition(&at, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        }
        // Asked again, where it can be, while the stream thread is in the middle of the stream's refill (it serves
        // the stream a small part of each of its passes: this only aims the call).
        const auto aim = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (!__atomic_load_n(&systemi->mStreamListCurrent, __ATOMIC_ACQUIRE)
               && std::chrono::steady_clock::now() < aim)
            ASSERT_EQ(system->update(), ZEVO_OK);

        if (layout == Layout::WholeBankOther)
            bankIndex = bankIndex == 1 ? 2 : 1;
        const int again = layout == Layout::OneIncluded ? 0 : bankIndex;
        Sound* asked = nullptr;
        ASSERT_EQ(stream->getSubSound(again, &asked), ZEVO_OK);
        ASSERT_NE(asked, nullptr);
        ASSERT_TRUE(updateUntil([&] { return ready(asked); })) << stateOf(asked);
        bool playing = true;
        const ZEVO_RESULT r = channel->isPlaying(&playing);
        EXPECT_TRUE(r == ZEVO_ERR_INVALID_HANDLE || (r == ZEVO_OK && !playing)) << "the voice plays on: " << r;
        unsigned int length = 0;
        EXPECT_EQ(asked->getLength(&length, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
        EXPECT_EQ(length, kFrames[(size_t)bankIndex]);
        // Nothing plays the sub-sound now: its decode buffer is read without racing anyone.
        ASSERT_EQ(wrongSamples(stream, asked, bankIndex), 0)
            << "samples of the decode buffer that are not sub-sound " << bankIndex << " from its start";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamSubSoundAskedWhileRefilled,
                         ::testing::Combine(::testing::Values(Layout::OneIncluded, Layout::WholeBankSame,
                                                              Layout::WholeBankOther),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<RefilledAgainParam>& info) {
                             return std::string(layoutName(std::get<0>(info.param)))
                                 + (std::get<1>(info.param) ? "NonBlocking" : "Blocking");
                         });

} // namespace
