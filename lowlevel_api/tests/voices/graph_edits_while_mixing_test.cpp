// The graph changed while a real-time mixer thread plays it: a unit's channel format, the codec units of
// compressed samples handed from voice to voice, the units at the head of the master group, the units a
// caller left in a bus or voice chain that goes, and the child buses of a released bus moving to the master.
#include "mixer_gate.h"
#include "zevo.h"
#include "zevo_channel_software.h"
#include "zevo_channeli.h"
#include "zevo_dsp_codec.h"
#include "zevo_dsp_return.h"
#include "zevo_dsp_send.h"
#include "zevo_dsp_transceiver.h"
#include "zevo_dspi.h"
#include "zevo_output.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace Zevo;
using namespace MixingTest;

namespace zevo_test_paths {
extern const char PLUGIN_LIBRARIES[];
}

namespace {

// A real-time engine (its mixer runs on its own thread) with a gate on that thread and the mix-stage hook.
class MixingEngine : public ::testing::Test
{
protected:
    void start(int adpcmPoolSize = -1, int maxChannels = 16, unsigned int initFlags = 0)
    {
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
        if (adpcmPoolSize >= 0) {
            ZEVO_ADVANCEDSETTINGS settings;
            memset(&settings, 0, sizeof(settings));
            settings.cbSize = (int)sizeof(settings);
            ASSERT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
            settings.adpcmCodecPoolSize = adpcmPoolSize;
            ASSERT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        }
        gate.reset(new MixerGate((SystemI*)system));
        ASSERT_EQ(addMixStageHook(system, gate.get()), ZEVO_OK);
        ASSERT_EQ(system->init(maxChannels, initFlags, nullptr), ZEVO_OK);
    }

    /// The mixer goes on, and the engine goes without an error or failed assertion on either thread.
    void finish()
    {
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));
        EXPECT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        for (const ZevoTest::LogLine& line : log.lines())
            ADD_FAILURE() << line.function << ": " << line.message;
    }

    void TearDown() override
    {
        // Before the gate goes: the mixer thread calls it until the engine is released.
        if (system)
            system->release();
        system = nullptr;
        gStageGate = nullptr;
    }

    ZevoTest::LogCapture log{ZEVO_DEBUG_ERROR};
    System* system = nullptr;
    std::unique_ptr<MixerGate> gate;
};

// ---- Channel format ----

using ChannelFormatWhileMixing = MixingEngine;

// A bus made or changed while mixing sets its fader's format: the block that runs meanwhile plays with the format
// it started with, and the new one holds from the next block on.
TEST_F(ChannelFormatWhileMixing, AFormatSetWhileABlockRunsChangesOnceThatBlockHasPlayed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("bus", &group), ZEVO_OK);
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, group, false, &channel), ZEVO_OK);
    DSP* fader = nullptr;
    ASSERT_EQ(group->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    const ZEVO_SPEAKERMODE modes[] = {ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO};
    for (int round = 0; round < 9; round++) {
        SCOPED_TRACE(round);
        const ZEVO_SPEAKERMODE mode = modes[round % 3];
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
        // The format change waits for the held block, which goes on when its hold has passed: a hold longer than
        // the default keeps a busy machine from letting the block go before its count is read.
        ASSERT_TRUE(gate->holdNextBlock(kMidMix, std::chrono::milliseconds(250)));
        const int played = gate->playedBlocks();
        EXPECT_EQ(fader->setChannelFormat(0, 0, mode), ZEVO_OK);
        EXPECT_GT(gate->playedBlocks(), played) << "the format changed under the block that reads it";
        gate->letGo();
        int channels = 0, speakerMode = 0;
        unsigned int mask = 1;
        EXPECT_EQ(DSPI::resolve(fader)->getChannelFormat(&mask, &channels, &speakerMode), ZEVO_OK);
        EXPECT_EQ(speakerMode, (int)mode);
        EXPECT_EQ(mask, 0u);
    }
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
    ASSERT_EQ(system->update(), ZEVO_OK);
    expectHeard(channel);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(group->release(), ZEVO_OK);
    finish();
}

// A group joins a bus while the mixer runs: held as it takes the queued edits (its clocks not yet moved on), held
// as it plays a block, or free. The group's clock is the bus's from its first block on, whichever it met.
TEST_F(ChannelFormatWhileMixing, AGroupJoiningABusWhileMixingRunsOnTheBusClock)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ChannelGroup* bus = nullptr;
    ASSERT_EQ(system->createChannelGroup("bus", &bus), ZEVO_OK);
    const uint32_t holds[] = {kQueueTaken, kMidMix, 0};
    std::vector<ChannelGroup*> groups;
    for (int round = 0; round < 9; round++) {
        SCOPED_TRACE(round);
        const uint32_t hold = holds[round % 3];
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
        if (hold) {
            ASSERT_TRUE(gate->holdNextBlock(hold, std::chrono::milliseconds(100)));
        }
        ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("joins", &group), ZEVO_OK);
        ASSERT_EQ(bus->addGroup(group, true, nullptr), ZEVO_OK);
        groups.push_back(group);
        if (hold)
            gate->letGo();
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));
        // Read between blocks: the mixer is held after it took the edits, before its clocks move on.
        ASSERT_TRUE(gate->holdNextBlock(kQueueTaken, std::chrono::milliseconds(250)));
        unsigned long long clock = 0, parentClock = 0;
        ASSERT_EQ(group->getDSPClock(&clock, &parentClock), ZEVO_OK);
        gate->letGo();
        EXPECT_GT(clock, 0u);
        EXPECT_EQ(clock, parentClock) << "the group runs " << (long long)(parentClock - clock) << " samples behind";
    }
    for (ChannelGroup* group : groups)
        EXPECT_EQ(group->release(), ZEVO_OK);
    EXPECT_EQ(bus->release(), ZEVO_OK);
    finish();
}

// ---- Codec units ----

void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// A mono IMA ADPCM WAV file of `blocks` blocks of 65 frames at 48 kHz, each block starting at its own level.
std::vector<unsigned char> adpcmWav(unsigned int blocks)
{
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    put(out, 4 + 8 + 20 + 8 + blocks * 36, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 20, 4);
    put(out, 0x11, 2); // IMA ADPCM
    put(out, 1, 2);
    put(out, 48000, 4);
    put(out, 48000 * 36 / 65, 4);
    put(out, 36, 2); // block bytes
    put(out, 4, 2);
    put(out, 2, 2);
    put(out, 65, 2); // frames per block
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, blocks * 36, 4);
    for (unsigned int b = 0; b < blocks; b++) {
        put(out, (uint32_t)(uint16_t)(int16_t)((int)(b * 977 % 16000) - 8000), 2);
        put(out, b % 40, 2); // step index
        for (unsigned int i = 0; i < 32; i++)
            out.push_back((unsigned char)((b + i) * 0x35));
    }
    return out;
}

// The codec unit a voice plays its compressed sample through.
DSPI* codecUnitOf(Channel* channel)
{
    ChannelI* played = nullptr;
    if (ChannelI::validate((uintptr_t)channel, &played, nullptr) != ZEVO_OK || !played->mRealChannel)
        return nullptr;
    return ((ChannelSoftware*)played->mRealChannel)->mCodecUnit;
}

struct CodecCase
{
    const char* name;
    unsigned int blocks;
    // The next sound comes in the block in which the update finds the voice ended, else while the voice plays.
    bool afterEnd;
};

void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

class CompressedSamplesWhileMixing : public MixingEngine, public ::testing::WithParamInterface<CodecCase>
{
};

// The pool has one codec unit: each voice stopped (or ended) hands it to the next sound, played in the same held
// block, and the old sound is released as well. The unit is set up again for the next sound only once no block
// plays it for the old one any more.
TEST_P(CompressedSamplesWhileMixing, AStoppedVoicesCodecUnitIsSetUpForTheNextSoundAfterItsLastBlock)
{
    const CodecCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(1));
    const std::vector<unsigned char> bytes = adpcmWav(c.blocks);
    auto open = [&]() {
        ZEVO_CREATESOUNDEXINFO exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = (int)sizeof(exinfo);
        exinfo.length = (unsigned int)bytes.size();
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound((const char*)bytes.data(),
                                      ZEVO_OPENMEMORY | ZEVO_CREATECOMPRESSEDSAMPLE | ZEVO_MODE_2D
                                          | (c.afterEnd ? ZEVO_LOOP_DISABLED : ZEVO_LOOP_FORWARD),
                                      &exinfo, &sound),
                  ZEVO_OK);
        return sound;
    };
    Sound* sound = open();
    ASSERT_TRUE(sound);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        DSPI* unit = codecUnitOf(channel);
        ASSERT_TRUE(unit);
        if (!c.afterEnd) {
            ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
            // Stopped while a block plays the voice, or between blocks before the next one takes the queue.
            ASSERT_TRUE(gate->holdNextBlock(round % 2 ? kPreMix : kMidMix));
            EXPECT_EQ(channel->stop(), ZEVO_OK);
        } else {
            // The game's loop: an update per block; the one that finds the voice ended plays the next sound.
            bool ended = false;
            for (int block = 0; block < 50 && !ended; block++) {
                ASSERT_TRUE(gate->holdNextBlock());
                ASSERT_EQ(system->update(), ZEVO_OK);
                bool playing = false;
                ended = channel->isPlaying(&playing) != ZEVO_OK || !playing;
                if (!ended)
                    gate->letGo();
            }
            ASSERT_TRUE(ended) << "the voice ends";
        }
        // Given back out of the graph: no block, the next one included, reaches it for the old voice.
        EXPECT_TRUE(unit->mOutputs.isEmpty()) << "the unit's disconnect is still queued";
        Sound* next = open();
        ASSERT_TRUE(next);
        Channel* nextChannel = nullptr;
        EXPECT_EQ(system->playSound(next, nullptr, false, &nextChannel), ZEVO_OK);
        EXPECT_EQ(sound->release(), ZEVO_OK);
        gate->letGo();
        ASSERT_TRUE(nextChannel);
        bool isVirtual = true;
        EXPECT_EQ(nextChannel->isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_FALSE(isVirtual) << "the next sound plays on the unit the stopped voice gave back";
        sound = next;
        channel = nextChannel;
    }
    if (!c.afterEnd) {
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));
        ASSERT_EQ(system->update(), ZEVO_OK);
        expectHeard(channel);
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
    finish();
}

INSTANTIATE_TEST_SUITE_P(Adpcm, CompressedSamplesWhileMixing,
                         ::testing::Values(CodecCase{"StoppedWhilePlaying", 1000, false},
                                           CodecCase{"JustEnded", 5, true}),
                         [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

// ---- Compressed voices changed while they play ----

using CompressedVoicesChangedWhileMixing = MixingEngine;

// Compressed voices that the game changes while the mixer decodes them: their mode, loop count and position from
// the game thread, and, with more voices than real channels, their loop and mode carried over to a new voice
// whenever the update swaps a virtual voice for a real one. Each goes to the voice's codec unit, which the
// mixer reads as it runs; every call holds and the voices still play.
TEST_F(CompressedVoicesChangedWhileMixing, ModeLoopCountPositionAndVoiceSwapsWhileTheMixerDecodes)
{
    // A codec unit for each of the engine's 64 real channels.
    ASSERT_NO_FATAL_FAILURE(start(64, 128));
    const std::vector<unsigned char> bytes = adpcmWav(4000);
    ZEVO_CREATESOUNDEXINFO exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = (int)sizeof(exinfo);
    exinfo.length = (unsigned int)bytes.size();
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound((const char*)bytes.data(),
                                  ZEVO_OPENMEMORY | ZEVO_CREATECOMPRESSEDSAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_FORWARD,
                                  &exinfo, &sound),
              ZEVO_OK);
    // Half as many voices again as real channels.
    std::vector<Channel*> channels(96, nullptr);
    for (Channel*& channel : channels)
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    for (int round = 0; round < 60; round++) {
        SCOPED_TRACE(round);
        for (size_t i = 0; i < channels.size(); i++) {
            Channel* channel = channels[i];
            EXPECT_EQ(channel->setMode((round + (int)i) % 2 ? ZEVO_LOOP_DISABLED : ZEVO_LOOP_FORWARD), ZEVO_OK);
            EXPECT_EQ(channel->setLoopCount((round + (int)i) % 3 - 1), ZEVO_OK);
            if ((round + (int)i) % 4 == 0) {
                EXPECT_EQ(channel->setPosition(65u * (unsigned int)(round % 300), ZEVO_TIMEUNIT_PCM), ZEVO_OK);
            }
            // The loudest half changes every round, so the update swaps voices between virtual and real.
            EXPECT_EQ(channel->setVolume(((int)i + 7 * round) % 96 < 48 ? 1.0f : 0.01f), ZEVO_OK);
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 1));
    }
    for (Channel* channel : channels) {
        bool playing = false;
        EXPECT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        EXPECT_TRUE(playing) << "every voice loops on";
        EXPECT_EQ(channel->stop(), ZEVO_OK);
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
    finish();
}

// ---- Master head ----

using MasterHeadWhileMixing = MixingEngine;

// Units put at the head of the master group and taken away again while mixing: the mixer starts each block from
// the head the graph edits it has taken leave, and the sound goes on.
TEST_F(MasterHeadWhileMixing, UnitsAddedAndRemovedAtTheMasterHeadWhileMixing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
    DSP* fader = nullptr;
    ASSERT_EQ(master->getDSP(ZEVO_CHANNELCONTROL_DSP_FADER, &fader), ZEVO_OK);
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        DSP* unit = nullptr;
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &unit), ZEVO_OK);
        ASSERT_EQ(master->addDSP(0, unit), ZEVO_OK);
        DSP* head = nullptr;
        EXPECT_EQ(master->getDSP(0, &head), ZEVO_OK);
        EXPECT_EQ(head, unit);
        ASSERT_TRUE(gate->waitForBlocksUnseen(2));
        ASSERT_EQ(master->removeDSP(unit), ZEVO_OK);
        EXPECT_EQ(master->getDSP(0, &head), ZEVO_OK);
        EXPECT_EQ(head, fader);
        ASSERT_TRUE(gate->waitForBlocksUnseen(2));
        EXPECT_EQ(unit->release(), ZEVO_OK);
    }
    ASSERT_EQ(system->update(), ZEVO_OK);
    expectHeard(channel);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    finish();
}

// ---- A delay carried to a new head ----

// A bus or voice with a delay gets a unit at its head while mixing: the new head takes the delay the caller set
// (not one refused after it), whether the mixer has taken it into the old head already (the mixer wrote the old
// head's delay meanwhile) or not yet (it waits in the queue), and the old head keeps none.
enum class DelayTaken { ByTheMixer, NotYet };
using DelayParam = std::tuple<bool /*bus*/, DelayTaken>;

class DelayMovedToANewHead : public MixingEngine, public ::testing::WithParamInterface<DelayParam>
{
};

TEST_P(DelayMovedToANewHead, TheNewHeadTakesTheDelaySetAndTheOldHeadNone)
{
    const bool bus = std::get<0>(GetParam());
    ASSERT_NO_FATAL_FAILURE(start());
    Sound* sound = makeSample(system, 48000, true);
    ASSERT_TRUE(sound);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("bus", &group), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, group, false, &channel), ZEVO_OK);
    ChannelControl* control = bus ? (ChannelControl*)group : (ChannelControl*)channel;
    DSP* oldHead = nullptr;
    ASSERT_EQ(control->getDSP(0, &oldHead), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));

    // Far ahead, so that nothing heard changes while the test runs.
    unsigned long long clock = 0;
    ASSERT_EQ(control->getDSPClock(nullptr, &clock), ZEVO_OK);
    const unsigned long long start = clock + 48000 * 60, end = start + 48000;
    ASSERT_EQ(control->setDelay(start, end, true), ZEVO_OK);
    // A delay that ends before it starts is refused and leaves the one set.
    EXPECT_EQ(control->setDelay(end, start, false), ZEVO_ERR_INVALID_PARAM);
    if (std::get<1>(GetParam()) == DelayTaken::ByTheMixer) {
        // Blocks counted without a hand-over from the mixer, as a game thread sees them: what the mixer wrote
        // stays unordered with this thread unless the engine orders it.
        const Output* output = ((SystemI*)system)->mOutput;
        const unsigned int from = __atomic_load_n(&output->mMixTick, __ATOMIC_RELAXED);
        const auto until = std::chrono::steady_clock::now() + kTimeout;
        while (__atomic_load_n(&output->mMixTick, __ATOMIC_RELAXED) < from + 2)
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the mixer stopped";
    }
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_HIGHPASS_SIMPLE, &unit), ZEVO_OK);
    ASSERT_EQ(control->addDSP(0, unit), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));

    unsigned long long s = 0, e = 0;
    bool stops = false;
    ASSERT_EQ(control->getDelay(&s, &e, &stops), ZEVO_OK);
    EXPECT_EQ(s, start);
    EXPECT_EQ(e, end);
    EXPECT_TRUE(stops);
    // The units' own delays, in the engine's clock (samples << 20), as the mixer holds them.
    ASSERT_EQ(DSPI::resolve(unit)->getDelay(&s, &e, &stops), ZEVO_OK);
    EXPECT_EQ(s, start << 20);
    EXPECT_EQ(e, end << 20);
    EXPECT_TRUE(stops);
    ASSERT_EQ(DSPI::resolve(oldHead)->getDelay(&s, &e, nullptr), ZEVO_OK);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 0u);

    ASSERT_EQ(control->removeDSP(unit), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
    EXPECT_EQ(unit->release(), ZEVO_OK);
    expectHeard(channel);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    EXPECT_EQ(group->release(), ZEVO_OK);
    finish();
}

INSTANTIATE_TEST_SUITE_P(Controls, DelayMovedToANewHead,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(DelayTaken::ByTheMixer, DelayTaken::NotYet)),
                         [](const ::testing::TestParamInfo<DelayParam>& info) {
                             return std::string(std::get<0>(info.param) ? "Bus" : "Voice")
                                 + (std::get<1>(info.param) == DelayTaken::ByTheMixer ? "DelayTakenByTheMixer"
                                                                                       : "DelayStillQueued");
                         });

// ---- Units left in a chain that goes ----

// What the mixer and the engine did with a caller's unit.
struct Probe
{
    std::atomic<int> processed{0};
    std::atomic<int> released{0};
    // Blocks that ran the unit once it was freed (the address sanitizer also sees the access itself).
    std::atomic<int> runAfterRelease{0};
};

Probe* probeOf(ZEVO_DSP_STATE* state)
{
    void* data = nullptr;
    state->functions->getuserdata(state, &data);
    return (Probe*)data;
}

ZEVO_RESULT probeProcess(ZEVO_DSP_STATE* state, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY* in,
                         ZEVO_DSP_BUFFER_ARRAY* out, int inputsIdle, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (in && out) {
            out->buffernumchannels[0] = in->buffernumchannels[0];
            out->bufferchannelmask[0] = in->bufferchannelmask[0];
            out->speakermode = in->speakermode;
        }
        return inputsIdle ? ZEVO_ERR_DSP_DONTPROCESS : ZEVO_OK;
    }
    Probe* probe = probeOf(state);
    if (probe->released.load())
        probe->runAfterRelease++;
    probe->processed++;
    const int channels = in->buffernumchannels[0];
    out->buffernumchannels[0] = channels;
    memcpy(out->buffers[0], in->buffers[0], sizeof(float) * length * (unsigned int)channels);
    return ZEVO_OK;
}

ZEVO_RESULT probeRelease(ZEVO_DSP_STATE* state)
{
    probeOf(state)->released++;
    return ZEVO_OK;
}

// Where the unit is besides its own chain.
enum class Share {
    None,
    MovedInItsChain,  // added a second time to the same chain, at another position
    OfferedElsewhere, // then offered to a second bus, which must refuse it while the first chain has it
    ReusedAfterwards, // put into another bus once its chain has gone, then taken out again
};

enum class End { BusReleased, VoiceStopped, VoiceEnded };

struct ChainCase
{
    const char* name;
    bool inVoice; // the unit goes into the voice's chain, else into its bus's
    int index;
    Share share;
    End end;
    // The chain goes while the mixer holds a block whose jobs include the unit, and the unit is released while
    // the next block is held.
    bool whileBlockRuns;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class UnitsInAChainThatGoes : public MixingEngine, public ::testing::WithParamInterface<ChainCase>
{
protected:
    DSP* makeProbe(Probe* probe)
    {
        ZEVO_DSP_DESCRIPTION d;
        memset(&d, 0, sizeof(d));
        d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
        strcpy(d.name, "Chain Probe");
        d.numinputbuffers = 1;
        d.numoutputbuffers = 1;
        d.process = probeProcess;
        d.release = probeRelease;
        d.userdata = probe;
        DSP* unit = nullptr;
        EXPECT_EQ(system->createDSP(&d, &unit), ZEVO_OK);
        return unit;
    }

    /// Mixes blocks until the probe has run (again).
    bool runsInTheMix(const Probe& probe)
    {
        const int before = probe.processed.load();
        for (int i = 0; i < 100; i++) {
            if (!gate->waitForBlocks(gate->blocks() + 1))
                return false;
            if (probe.processed.load() > before)
                return true;
        }
        return false;
    }
};

// A unit the caller put into a bus or voice chain leaves it when the chain goes: the caller's release succeeds,
// the unit is freed by the update after the mixer has let go of it, and no block runs it once it is freed.
TEST_P(UnitsInAChainThatGoes, TheCallersUnitIsLetGoAndCanBeReleased)
{
    const ChainCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ChannelGroup* bus = nullptr;
    ASSERT_EQ(system->createChannelGroup("bus", &bus), ZEVO_OK);
    ChannelGroup* other = nullptr;
    ASSERT_EQ(system->createChannelGroup("other", &other), ZEVO_OK);
    const bool ends = c.end == End::VoiceEnded;
    Sound* sound = makeSample(system, ends ? 4800 : 48000, !ends);
    ASSERT_TRUE(sound);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, bus, false, &channel), ZEVO_OK);
    if (c.share == Share::ReusedAfterwards) {
        // The other bus has a voice of its own, so that a unit in its chain is run.
        Channel* second = nullptr;
        ASSERT_EQ(system->playSound(sound, other, false, &second), ZEVO_OK);
    }
    Probe probe;
    DSP* unit = makeProbe(&probe);
    ASSERT_TRUE(unit);
    ChannelControl* chain = c.inVoice ? (ChannelControl*)channel : (ChannelControl*)bus;
    ASSERT_EQ(chain->addDSP(c.index, unit), ZEVO_OK);
    int count = 0;
    EXPECT_EQ(chain->getNumDSPs(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);

    if (c.share == Share::MovedInItsChain) {
        const int to = c.index == 0 ? ZEVO_CHANNELCONTROL_DSP_TAIL : 0;
        ASSERT_EQ(chain->addDSP(to, unit), ZEVO_OK);
        EXPECT_EQ(chain->getNumDSPs(&count), ZEVO_OK);
        EXPECT_EQ(count, 2) << "moved, not added twice";
        DSP* there = nullptr;
        EXPECT_EQ(chain->getDSP(to, &there), ZEVO_OK);
        EXPECT_EQ(there, unit);
    } else if (c.share == Share::OfferedElsewhere) {
        EXPECT_EQ(other->addDSP(0, unit), ZEVO_ERR_DSP_IN_GRAPH) << "a unit is in one chain at a time";
        EXPECT_EQ(other->getNumDSPs(&count), ZEVO_OK);
        EXPECT_EQ(count, 1);
        // The bus that refused it goes without touching it.
        ASSERT_EQ(other->release(), ZEVO_OK);
        other = nullptr;
    }
    EXPECT_EQ(unit->release(), ZEVO_ERR_DSP_IN_GRAPH) << "refused while the chain has it";
    ASSERT_TRUE(runsInTheMix(probe));

    // The held block has made its job list, the unit's job in it, and runs none of it until let go (or until
    // the hold has passed).
    int playedWhenHeld = 0;
    if (c.whileBlockRuns) {
        ASSERT_TRUE(gate->holdNextBlock(kMidMix, std::chrono::milliseconds(200)));
        playedWhenHeld = gate->playedBlocks();
    }
    if (c.end == End::BusReleased) {
        ASSERT_EQ(bus->release(), ZEVO_OK);
        bus = nullptr;
    } else if (c.end == End::VoiceStopped) {
        ASSERT_EQ(channel->stop(), ZEVO_OK);
    } else {
        bool ended = false;
        for (int block = 0; block < 200 && !ended; block++) {
            ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 1));
            ASSERT_EQ(system->update(), ZEVO_OK);
            bool playing = false;
            ended = channel->isPlaying(&playing) != ZEVO_OK || !playing;
        }
        ASSERT_TRUE(ended) << "the voice ends";
    }

    if (c.whileBlockRuns) {
        EXPECT_GT(gate->playedBlocks(), playedWhenHeld) << "the chain changed under a block that runs the unit";
        // The unit is released while the next block is held, before or after that block took the chain's edits.
        ASSERT_TRUE(gate->holdNextBlock());
    }

    if (c.share == Share::ReusedAfterwards) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->addDSP(0, unit), ZEVO_OK) << "the unit is free for another chain";
        ASSERT_TRUE(runsInTheMix(probe));
        EXPECT_EQ(other->removeDSP(unit), ZEVO_OK);
    }
    EXPECT_EQ(unit->release(), ZEVO_OK) << "the chain let go of the unit";
    if (c.whileBlockRuns) {
        EXPECT_EQ(probe.released.load(), 0) << "freed while a block may still run it";
        gate->letGo();
    }
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));
    ASSERT_EQ(system->update(), ZEVO_OK);
    EXPECT_EQ(probe.released.load(), 1) << "the unit is freed by the update after the mixer let go of it";
    const int processed = probe.processed.load();
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));
    EXPECT_EQ(probe.processed.load(), processed) << "a block ran the freed unit";
    EXPECT_EQ(probe.runAfterRelease.load(), 0);
    if (c.end == End::BusReleased) {
        ASSERT_EQ(system->update(), ZEVO_OK);
        expectHeard(channel); // the voice plays on in the master
    }
    EXPECT_EQ(sound->release(), ZEVO_OK);
    if (bus) {
        EXPECT_EQ(bus->release(), ZEVO_OK);
    }
    if (other) {
        EXPECT_EQ(other->release(), ZEVO_OK);
    }
    finish();
}

INSTANTIATE_TEST_SUITE_P(
    Chains, UnitsInAChainThatGoes,
    ::testing::Values(
        ChainCase{"AtTheBusHead", false, 0, Share::None, End::BusReleased, false},
        ChainCase{"AtTheBusTail", false, ZEVO_CHANNELCONTROL_DSP_TAIL, Share::None, End::BusReleased, false},
        ChainCase{"BeforeTheBusFader", false, ZEVO_CHANNELCONTROL_DSP_FADER, Share::None, End::BusReleased, false},
        ChainCase{"MovedInItsBus", false, 0, Share::MovedInItsChain, End::BusReleased, false},
        ChainCase{"OfferedToASecondBus", false, ZEVO_CHANNELCONTROL_DSP_TAIL, Share::OfferedElsewhere,
                  End::BusReleased, false},
        ChainCase{"ReusedOnceItsBusWent", false, 0, Share::ReusedAfterwards, End::BusReleased, false},
        ChainCase{"AtTheBusHeadWhileABlockRunsIt", false, 0, Share::None, End::BusReleased, true},
        ChainCase{"AtTheBusTailWhileABlockRunsIt", false, ZEVO_CHANNELCONTROL_DSP_TAIL, Share::None,
                  End::BusReleased, true},
        ChainCase{"InAStoppedVoice", true, 0, Share::None, End::VoiceStopped, false},
        ChainCase{"InAVoiceStoppedWhileABlockRunsIt", true, ZEVO_CHANNELCONTROL_DSP_TAIL, Share::None,
                  End::VoiceStopped, true},
        ChainCase{"InAVoiceThatEnded", true, 0, Share::None, End::VoiceEnded, false},
        ChainCase{"OfferedToABusFromAVoice", true, 0, Share::OfferedElsewhere, End::VoiceStopped, false},
        ChainCase{"ReusedOnceItsVoiceStopped", true, 0, Share::ReusedAfterwards, End::VoiceStopped, false}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// ---- Plug-in units released as the engine closes ----

using PluginUnitReleaseWhileMixing = MixingEngine;

// A block held before it takes the queued edits takes a plug-in unit's release only after the update that the
// engine's close runs, so the unit waits to be freed while the close goes on. Its release reads the plug-in's
// description and runs the plug-in's code: the unit must go before the plug-ins are unloaded.
TEST_F(PluginUnitReleaseWhileMixing, AUnitReleasedAsTheEngineClosesGoesBeforeItsPlugin)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string library = std::string(zevo_test_paths::PLUGIN_LIBRARIES) + "/libzevo_test_plugins_2.so";
    unsigned int handle = 0;
    ASSERT_EQ(system->loadPlugin(library.c_str(), &handle, 0), ZEVO_OK);
    DSP* unit = nullptr;
    ASSERT_EQ(system->createDSPByPlugin(handle, &unit), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 1));

    ASSERT_TRUE(gate->holdNextBlock(kPreMix));
    ASSERT_EQ(unit->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
    for (const ZevoTest::LogLine& line : log.lines())
        ADD_FAILURE() << line.function << ": " << line.message;
}

// ---- A released bus's child buses moving to the master ----

// The loudest samples the master's tail and a send's or a transmission's receiving bus passed in the blocks since
// they were last cleared, written by the mixer.
std::atomic<float> gMasterPeak{0.0f};
std::atomic<float> gHeardPeak{0.0f};

ZEVO_RESULT passAndTakePeak(std::atomic<float>& peak, const float* in, float* out, unsigned int length,
                            int inChannels, int* outChannels)
{
    float loudest = peak.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < length * (unsigned int)inChannels; i++) {
        out[i] = in[i];
        loudest = std::max(loudest, std::fabs(in[i]));
    }
    peak.store(loudest, std::memory_order_relaxed);
    *outChannels = inChannels;
    return ZEVO_OK;
}

ZEVO_RESULT masterTap(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    return passAndTakePeak(gMasterPeak, in, out, length, inChannels, outChannels);
}

ZEVO_RESULT heardTap(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    return passAndTakePeak(gHeardPeak, in, out, length, inChannels, outChannels);
}

// A plug-in unit that asks the engine for its clock in every block it runs, as a tempo-synced effect does.
ZEVO_RESULT clockedPass(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
                        int* outChannels)
{
    unsigned long long clock = 0;
    unsigned int offset = 0, blockLength = 0;
    if (state->functions->getclock(state, &clock, &offset, &blockLength) != ZEVO_OK)
        return ZEVO_ERR_INTERNAL;
    memcpy(out, in, sizeof(float) * length * (unsigned int)inChannels);
    *outChannels = inChannels;
    return ZEVO_OK;
}

DSP* makeReadUnit(System* system, const char* name, ZEVO_DSP_READ_CALLBACK read)
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    strcpy(d.name, name);
    d.numinputbuffers = 1;
    d.numoutputbuffers = 1;
    d.read = read;
    DSP* unit = nullptr;
    EXPECT_EQ(system->createDSP(&d, &unit), ZEVO_OK);
    return unit;
}

// The master with a unit at its tail that takes the peak it passes (`gMasterPeak`), and a looping one-second
// sample to play into it.
void tapTheMasterAndMakeASample(System* system, ChannelGroup** master, DSP** tap, Sound** sound)
{
    ASSERT_EQ(system->getMasterChannelGroup(master), ZEVO_OK);
    *tap = makeReadUnit(system, "master peak", masterTap);
    ASSERT_TRUE(*tap);
    ASSERT_EQ((*master)->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, *tap), ZEVO_OK);
    *sound = makeSample(system, 48000, true);
    ASSERT_TRUE(*sound);
}

// What the child buses of the released bus hold: each kind puts a unit that reads its own clock as it runs
// in the path from a voice to the master.
enum class ChildUnits
{
    Fader,       // a bus, and below it one playing a voice whose fader starts its block at the upper bus's clock
    SendReturn,  // a voice's bus sends to a return at the head of a sibling bus, which swaps its halves by its clock
    Transceiver, // a voice's bus transmits to a receiving sibling bus, which fades in by its clock
    Plugin,      // a plug-in unit at the bus's head asks for its clock
};

struct MoveCase
{
    const char* name;
    ChildUnits units;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ChildBusesMovingWhileMixing : public MixingEngine, public ::testing::WithParamInterface<MoveCase>
{
};

// A bus whose child buses play is released while a block is held after it made its job list: the children move
// to the master under the graph's lock and take its clock, while the mixer still runs their units from that job
// list once the hold has passed. The children's voices play on into the master after each move.
TEST_P(ChildBusesMovingWhileMixing, TheChildrenPlayOnIntoTheMaster)
{
    const MoveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ChannelGroup* master = nullptr;
    DSP* tap = nullptr;
    Sound* sound = nullptr;
    ASSERT_NO_FATAL_FAILURE(tapTheMasterAndMakeASample(system, &master, &tap, &sound));
    for (int round = 0; round < 4; round++) {
        SCOPED_TRACE(round);
        ChannelGroup* parent = nullptr;
        ASSERT_EQ(system->createChannelGroup("parent", &parent), ZEVO_OK);
        // The bus the voice plays in, and for a send or a transmission the sibling bus that is heard.
        ChannelGroup* source = nullptr;
        ChannelGroup* heard = nullptr;
        ChannelGroup* middle = nullptr;
        ASSERT_EQ(system->createChannelGroup("source", &source), ZEVO_OK);
        if (c.units == ChildUnits::Fader) {
            ASSERT_EQ(system->createChannelGroup("middle", &middle), ZEVO_OK);
            ASSERT_EQ(parent->addGroup(middle, true, nullptr), ZEVO_OK);
            ASSERT_EQ(middle->addGroup(source, true, nullptr), ZEVO_OK);
        } else {
            ASSERT_EQ(parent->addGroup(source, true, nullptr), ZEVO_OK);
        }
        std::vector<DSP*> units;
        if (c.units == ChildUnits::SendReturn || c.units == ChildUnits::Transceiver) {
            // Named as the runtime names a return bus: a bus that plays no voice of its own.
            ASSERT_EQ(system->createChannelGroup("ReturnBus heard", &heard), ZEVO_OK);
            ASSERT_EQ(parent->addGroup(heard, true, nullptr), ZEVO_OK);
            DSP* in = nullptr;
            DSP* out = nullptr;
            if (c.units == ChildUnits::SendReturn) {
                ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_RETURN, &in), ZEVO_OK);
                ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_SEND, &out), ZEVO_OK);
                int id = -1;
                ASSERT_EQ(in->getParameterInt(DSPReturn::PARAM_ID, &id, nullptr, 0), ZEVO_OK);
                ASSERT_EQ(out->setParameterInt(DSPSend::PARAM_RETURNID, id), ZEVO_OK);
                ASSERT_EQ(out->setParameterFloat(DSPSend::PARAM_LEVEL, 1.0f), ZEVO_OK);
            } else {
                ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_TRANSCEIVER, &in), ZEVO_OK);
                ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_TRANSCEIVER, &out), ZEVO_OK);
                ASSERT_EQ(in->setParameterInt(DSPTransceiver::PARAM_CHANNEL, round % 4), ZEVO_OK);
                ASSERT_EQ(out->setParameterInt(DSPTransceiver::PARAM_CHANNEL, round % 4), ZEVO_OK);
                ASSERT_EQ(out->setParameterBool(DSPTransceiver::PARAM_TRANSMIT, true), ZEVO_OK);
            }
            ASSERT_EQ(heard->addDSP(0, in), ZEVO_OK);
            ASSERT_EQ(source->addDSP(0, out), ZEVO_OK);
            // What reaches the sibling is taken at its head, after the receiving unit.
            DSP* heardPeak = makeReadUnit(system, "heard peak", heardTap);
            ASSERT_TRUE(heardPeak);
            ASSERT_EQ(heard->addDSP(0, heardPeak), ZEVO_OK);
            units = {in, out, heardPeak};
        } else if (c.units == ChildUnits::Plugin) {
            DSP* unit = makeReadUnit(system, "clocked pass", clockedPass);
            ASSERT_TRUE(unit);
            ASSERT_EQ(source->addDSP(0, unit), ZEVO_OK);
            units = {unit};
        }
        if (c.units == ChildUnits::Fader) {
            // A level held by fade points far apart: the fader runs in every block, placing them on its clock.
            unsigned long long clock = 0;
            ASSERT_EQ(source->getDSPClock(nullptr, &clock), ZEVO_OK);
            ASSERT_EQ(source->addFadePoint(clock, 1.0f), ZEVO_OK);
            ASSERT_EQ(source->addFadePoint(clock + 48000ull * 600, 1.0f), ZEVO_OK);
        }
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, source, false, &channel), ZEVO_OK);
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));

        ASSERT_TRUE(gate->holdNextBlock(kMidMix));
        // Not let go: the held block goes on once its hold has passed, so that only the engine's own locks order
        // the move's writes with what the block reads.
        ASSERT_EQ(parent->release(), ZEVO_OK);
        ChannelGroup* up = nullptr;
        EXPECT_EQ(source->getParentGroup(&up), ZEVO_OK);
        EXPECT_EQ(up, middle ? middle : master);
        if (middle) {
            EXPECT_EQ(middle->getParentGroup(&up), ZEVO_OK);
            EXPECT_EQ(up, master);
        }
        if (heard) {
            EXPECT_EQ(heard->getParentGroup(&up), ZEVO_OK);
            EXPECT_EQ(up, master);
        }
        // The blocks after the move, counted as a game thread sees them.
        ASSERT_TRUE(gate->waitForBlocksUnseen(2));
        gMasterPeak.store(0.0f);
        gHeardPeak.store(0.0f);
        ASSERT_TRUE(gate->waitForBlocksUnseen(3));
        EXPECT_GT(gMasterPeak.load(), 0.05f) << "the moved buses are not heard in the master";
        if (heard) {
            EXPECT_GT(gHeardPeak.load(), 0.05f) << "the moved source no longer reaches its sibling";
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        expectHeard(channel);

        EXPECT_EQ(channel->stop(), ZEVO_OK);
        EXPECT_EQ(source->release(), ZEVO_OK);
        for (ChannelGroup* group : {heard, middle})
            if (group) {
                EXPECT_EQ(group->release(), ZEVO_OK);
            }
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
        for (DSP* unit : units)
            EXPECT_EQ(unit->release(), ZEVO_OK);
    }
    EXPECT_EQ(master->removeDSP(tap), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
    EXPECT_EQ(tap->release(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    finish();
}

INSTANTIATE_TEST_SUITE_P(GroupRelease, ChildBusesMovingWhileMixing,
                         ::testing::Values(MoveCase{"Fader", ChildUnits::Fader},
                                           MoveCase{"SendReturn", ChildUnits::SendReturn},
                                           MoveCase{"Transceiver", ChildUnits::Transceiver},
                                           MoveCase{"Plugin", ChildUnits::Plugin}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---- Clocks and pass numbers the mixer writes while a game thread reads them ----

// The clock (in output samples) the edited unit saw in the last block it ran, written by the mixer.
std::atomic<unsigned long long> gEditedUnitClock{0};

ZEVO_RESULT clockRecordingPass(ZEVO_DSP_STATE* state, float* in, float* out, unsigned int length, int inChannels,
                               int* outChannels)
{
    unsigned long long clock = 0;
    if (state->functions->getclock(state, &clock, nullptr, nullptr) != ZEVO_OK)
        return ZEVO_ERR_INTERNAL;
    gEditedUnitClock.store(clock, std::memory_order_relaxed);
    memcpy(out, in, sizeof(float) * length * (unsigned int)inChannels);
    *outChannels = inChannels;
    return ZEVO_OK;
}

// What the game thread changes, and what it then reads of what the mixer writes, with nothing but the engine's own
// locks to order the two.
enum class ClockEdit
{
    AddAtTail,    // a unit joins at the tail; the control's clock (its tail's) is read
    AddAtHead,    // a unit joins at a bus's head; the update reads it for the bus's virtual voice
    MoveToHead,   // a unit of a bus's chain becomes its head; the update reads it for the bus's virtual voice
    RestartVoice, // the voice is stopped and played again, which resets its fader; the voice's clock is read
    SendLevel,    // a send's level changes, which reads the pass number the mixer writes each block
};

struct ClockCase
{
    const char* name;
    ClockEdit edit;
    bool onVoice; // the edit is made on the voice, else on the bus it plays in
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockedEditsWhileMixing : public MixingEngine, public ::testing::WithParamInterface<ClockCase>
{
protected:
    /// Waits until the master's clock has moved on by `blocks` blocks, read as a game thread reads it (an atomic the
    /// mixer writes without ordering anything): the mixer's writes meanwhile stay unordered with this thread's later
    /// reads unless the engine orders them.
    bool waitForClockUnseen(ChannelGroup* master, int blocks)
    {
        unsigned long long last = 0;
        if (master->getDSPClock(&last, nullptr) != ZEVO_OK)
            return false;
        const auto until = std::chrono::steady_clock::now() + kTimeout;
        for (int moves = 0; moves < blocks;) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            unsigned long long now = 0;
            if (master->getDSPClock(&now, nullptr) != ZEVO_OK)
                return false;
            if (now != last) {
                last = now;
                moves++;
            } else {
                std::this_thread::yield();
            }
        }
        return true;
    }
};

// A voice plays in a bus under the master while the game thread edits one of them, round after round, and at once
// reads what the mixer's next block writes (a race detector sees any access the engine leaves unordered). Each
// round the edited voice or bus runs on its parent's clock, a unit that joined or moved takes its neighbour's clock
// and keeps it, every block in between was played, and the voice is heard in the master (a send's level
// reaching what it sends to, or not).
TEST_P(ClockedEditsWhileMixing, TheEditedUnitRunsOnItsNeighboursClockAndTheVoicePlaysOn)
{
    const ClockCase& c = GetParam();
    const bool headRead = c.edit == ClockEdit::AddAtHead || c.edit == ClockEdit::MoveToHead;
    ASSERT_NO_FATAL_FAILURE(start(-1, 16, ZEVO_INIT_VOL0_BECOMES_VIRTUAL));
    ChannelGroup* master = nullptr;
    DSP* tap = nullptr;
    Sound* sound = nullptr;
    ASSERT_NO_FATAL_FAILURE(tapTheMasterAndMakeASample(system, &master, &tap, &sound));
    ChannelGroup* bus = nullptr;
    ASSERT_EQ(system->createChannelGroup("bus", &bus), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(sound, bus, false, &channel), ZEVO_OK);
    std::vector<DSP*> units;
    // The unit edited each round, and the one it moves past.
    DSP* edited = makeReadUnit(system, "clock recorder", clockRecordingPass);
    ASSERT_TRUE(edited);
    units.push_back(edited);
    if (c.edit == ClockEdit::MoveToHead) {
        DSP* other = makeReadUnit(system, "clocked pass", clockedPass);
        ASSERT_TRUE(other);
        units.push_back(other);
        ASSERT_EQ(bus->addDSP(0, other), ZEVO_OK);
        ASSERT_EQ(bus->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, edited), ZEVO_OK);
    }
    Channel* silent = nullptr;
    if (headRead) {
        // Silent, so virtual: the update moves it on by its bus's head clock.
        ASSERT_EQ(system->playSound(sound, bus, true, &silent), ZEVO_OK);
        ASSERT_EQ(silent->setVolume(0.0f), ZEVO_OK);
        ASSERT_EQ(silent->setPaused(false), ZEVO_OK);
        bool isVirtual = false;
        for (int update = 0; update < 50 && !isVirtual; update++) {
            ASSERT_EQ(system->update(), ZEVO_OK);
            ASSERT_EQ(silent->isVirtual(&isVirtual), ZEVO_OK);
            if (!isVirtual) {
                ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 1));
            }
        }
        ASSERT_TRUE(isVirtual) << "a silent voice goes virtual";
    }
    ChannelGroup* heard = nullptr;
    DSP* send = nullptr;
    if (c.edit == ClockEdit::SendLevel) {
        // Named as the runtime names a return bus: a bus that plays no voice of its own.
        ASSERT_EQ(system->createChannelGroup("ReturnBus heard", &heard), ZEVO_OK);
        DSP* ret = nullptr;
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_RETURN, &ret), ZEVO_OK);
        ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_SEND, &send), ZEVO_OK);
        int id = -1;
        ASSERT_EQ(ret->getParameterInt(DSPReturn::PARAM_ID, &id, nullptr, 0), ZEVO_OK);
        ASSERT_EQ(send->setParameterInt(DSPSend::PARAM_RETURNID, id), ZEVO_OK);
        ASSERT_EQ(heard->addDSP(0, ret), ZEVO_OK);
        ASSERT_EQ(bus->addDSP(0, send), ZEVO_OK);
        DSP* heardPeak = makeReadUnit(system, "heard peak", heardTap);
        ASSERT_TRUE(heardPeak);
        ASSERT_EQ(heard->addDSP(0, heardPeak), ZEVO_OK);
        units.insert(units.end(), {ret, send, heardPeak});
    }
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 3));

    for (int round = 0; round < 12; round++) {
        SCOPED_TRACE(round);
        ChannelControl* control = c.onVoice ? (ChannelControl*)channel : (ChannelControl*)bus;
        const float level = round % 4 < 2 ? 1.0f : 0.0f;
        // Every other round the edit is made while the mixer is held before its block takes the queue, and looked
        // at once it has: what a unit takes when it joins shows before the block's clocking could hide it.
        const bool held = round % 2 == 1;
        unsigned long long before = 0;
        if (held) {
            ASSERT_TRUE(gate->holdNextBlock(kPreMix, std::chrono::milliseconds(250)));
            EXPECT_EQ(control->getDSPClock(&before, nullptr), ZEVO_OK);
        }
        unsigned long long clock = 0, parentClock = 0; // read at once, not checked: the mixer may be clocking them
        switch (c.edit) {
        case ClockEdit::AddAtTail:
            ASSERT_EQ(control->addDSP(ZEVO_CHANNELCONTROL_DSP_TAIL, edited), ZEVO_OK);
            EXPECT_EQ(control->getDSPClock(&clock, &parentClock), ZEVO_OK);
            break;
        case ClockEdit::AddAtHead:
        case ClockEdit::MoveToHead:
            if (c.edit == ClockEdit::AddAtHead) {
                ASSERT_EQ(control->addDSP(0, edited), ZEVO_OK);
            } else {
                ASSERT_EQ(control->setDSPIndex(edited, 0), ZEVO_OK);
            }
            // Once the mixer has taken the edit: the update reads the head's clock after the mixer set it.
            if (!held) {
                ASSERT_TRUE(waitForClockUnseen(master, 2));
                EXPECT_EQ(system->update(), ZEVO_OK);
            }
            break;
        case ClockEdit::RestartVoice:
            ASSERT_EQ(channel->stop(), ZEVO_OK);
            ASSERT_EQ(system->playSound(sound, bus, false, &channel), ZEVO_OK);
            EXPECT_EQ(channel->getDSPClock(&clock, &parentClock), ZEVO_OK);
            break;
        case ClockEdit::SendLevel:
            ASSERT_EQ(send->setParameterFloat(DSPSend::PARAM_LEVEL, level), ZEVO_OK);
            break;
        }
        control = c.onVoice ? (ChannelControl*)channel : (ChannelControl*)bus;
        if (held) {
            // The block has taken the edit and not yet clocked: a unit that joined at the tail has its clock.
            ASSERT_TRUE(gate->letGoUntil(kQueueTaken, std::chrono::milliseconds(250)));
            unsigned long long joined = 0;
            EXPECT_EQ(control->getDSPClock(&joined, nullptr), ZEVO_OK);
            // That block has played: the unit ran on its neighbours' clock in its first block.
            ASSERT_TRUE(gate->letGoUntil(kQueueTaken, std::chrono::milliseconds(250)));
            unsigned long long after = 0;
            EXPECT_EQ(control->getDSPClock(&after, nullptr), ZEVO_OK);
            const unsigned long long first = gEditedUnitClock.load();
            gate->letGo();
            if (c.edit == ClockEdit::AddAtTail) {
                EXPECT_EQ(joined, before) << "the unit joined " << (long long)(before - joined)
                                          << " samples off the tail it joined";
            }
            if (c.edit == ClockEdit::AddAtTail || headRead) {
                EXPECT_EQ(first, after) << "the unit's first block ran " << (long long)(after - first)
                                        << " samples off its neighbours";
            }
        }
        // Counted as a game thread sees them: nothing this thread did since is ordered before the mixer's reads.
        ASSERT_TRUE(gate->waitForBlocksUnseen(3));
        gMasterPeak.store(0.0f);
        gHeardPeak.store(0.0f);
        ASSERT_TRUE(gate->waitForBlocksUnseen(3));
        EXPECT_GT(gMasterPeak.load(), 0.05f) << "the voice is not heard in the master";
        if (c.edit == ClockEdit::SendLevel) {
            if (level > 0.0f) {
                EXPECT_GT(gHeardPeak.load(), 0.05f) << "the send's level did not reach its return";
            } else {
                EXPECT_LT(gHeardPeak.load(), 1e-4f) << "the send goes on at the level it had";
            }
        }

        // Between blocks (the mixer has taken the edits and not yet moved its clocks on), twice: the clock moves
        // on with its parent's, and a bus's is its parent's.
        unsigned long long clocks[2] = {0, 0}, parentClocks[2] = {0, 0}, seen = 0;
        for (int read = 0; read < 2; read++) {
            ASSERT_TRUE(gate->holdNextBlock(kQueueTaken, std::chrono::milliseconds(250)));
            EXPECT_EQ(control->getDSPClock(&clocks[read], &parentClocks[read]), ZEVO_OK);
            seen = gEditedUnitClock.load();
            gate->letGo();
        }
        EXPECT_GT(clocks[1], clocks[0]);
        EXPECT_EQ(clocks[1] - clocks[0], parentClocks[1] - parentClocks[0]) << "a block went unplayed";
        if (!c.onVoice) {
            EXPECT_EQ(clocks[1], parentClocks[1])
                << "runs " << (long long)(parentClocks[1] - clocks[1]) << " samples behind its parent";
        }
        if (c.edit == ClockEdit::AddAtTail || headRead) {
            EXPECT_EQ(seen, clocks[1])
                << "the unit runs " << (long long)(clocks[1] - seen) << " samples off its neighbour";
        }
        ASSERT_EQ(system->update(), ZEVO_OK);
        expectHeard(channel);

        if (c.edit == ClockEdit::AddAtTail || c.edit == ClockEdit::AddAtHead) {
            ASSERT_EQ(control->removeDSP(edited), ZEVO_OK);
        } else if (c.edit == ClockEdit::MoveToHead) {
            ASSERT_EQ(control->setDSPIndex(edited, ZEVO_CHANNELCONTROL_DSP_TAIL), ZEVO_OK);
        }
        ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
    }
    EXPECT_EQ(channel->stop(), ZEVO_OK);
    if (silent) {
        EXPECT_EQ(silent->stop(), ZEVO_OK);
    }
    EXPECT_EQ(bus->release(), ZEVO_OK);
    if (heard) {
        EXPECT_EQ(heard->release(), ZEVO_OK);
    }
    EXPECT_EQ(master->removeDSP(tap), ZEVO_OK);
    ASSERT_TRUE(gate->waitForBlocks(gate->blocks() + 2));
    for (DSP* unit : units)
        EXPECT_EQ(unit->release(), ZEVO_OK);
    EXPECT_EQ(tap->release(), ZEVO_OK);
    EXPECT_EQ(sound->release(), ZEVO_OK);
    finish();
}

INSTANTIATE_TEST_SUITE_P(
    GameThreadReads, ClockedEditsWhileMixing,
    ::testing::Values(ClockCase{"UnitAddedAtABusTail", ClockEdit::AddAtTail, false},
                      ClockCase{"UnitAddedAtAVoiceTail", ClockEdit::AddAtTail, true},
                      ClockCase{"UnitAddedAtABusHead", ClockEdit::AddAtHead, false},
                      ClockCase{"UnitMovedToABusHead", ClockEdit::MoveToHead, false},
                      ClockCase{"VoiceRestarted", ClockEdit::RestartVoice, true},
                      ClockCase{"SendLevelChanged", ClockEdit::SendLevel, false}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

} // namespace
