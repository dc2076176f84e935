// A tool runtime linked to a game runtime in one process over 127.0.0.1: an edit of the event's master track
// made in the tool while the event plays in the game reaches the game's mix from the update that applies it;
// paused, the same edit changes nothing there. The game renders into the non-real-time WAV writer and is
// compared with a render of the same game without the link.
#include "manager_bank_support.h"
#include "net/net_test_support.h"
#include "playback_test_support.h"
#include "sample_bank_support.h"

#include "zevo.h"
#include "zevo_banksource.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Zevo;
using PlaybackTest::PlaybackRuntime;

namespace {

// Blocks rendered, within the 2 s sound. A small edit can sit in the tool's socket for about 40 ms behind
// the previous unacknowledged packet, and the tool and game step one block per millisecond meanwhile.
const int kBlocks = 90;
const float kBefore = -6.0f;
const float kAfter = -26.0f;

SampleBankTest::SampleBankSpec bankSpec()
{
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    spec.frames = 48000 * 2;
    spec.events = true;
    return spec;
}

ZEVO_GUID masterTrackOf(Manager* m)
{
    EventModel* event = m->models().lookup()->get<EventModel>(PlaybackTest::eventId(0));
    return event ? event->masterTrack() : NULL_GUID;
}

ZEVO_RESULT setTrackVolume(Manager* m, float decibels)
{
    MasterBusHandle track(masterTrackOf(m), m->models().lookup());
    return static_cast<MixerStripHandle&>(track).setVolume(decibels);
}

float trackVolume(Manager* m)
{
    MasterBusModel* model = m->models().lookup()->get<MasterBusModel>(masterTrackOf(m));
    return model ? model->mVolume : NAN;
}

/// The game: the sample bank's event playing from block 0 with its master track at -6 dB.
void startGame(PlaybackRuntime& game)
{
    ASSERT_TRUE(game.loadBank(bankSpec()));
    ASSERT_EQ(setTrackVolume(game.manager(), kBefore), ZEVO_OK);
    EventInstance* instance = nullptr;
    ASSERT_EQ(game.playback()->createEventInstance(PlaybackTest::eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
}

/// The tool's runtime with the same bank loaded.
struct Tool
{
    Tool()
    {
        EXPECT_EQ(Manager::create(true, &m), ZEVO_OK);
        EXPECT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        EXPECT_EQ(m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS, 0, nullptr),
                  ZEVO_OK);
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(bankSpec());
        block = aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
        memcpy(block, bytes.data(), bytes.size());
        BankSource source;
        source.location = BankSource::MemoryPoint;
        source.memory.buffer = block;
        source.memory.length = (int32_t)bytes.size();
        ShadowBank* shadow = BankTest::queueBank(m, source, 9);
        EXPECT_TRUE(shadow && BankTest::settleBankLoads(m));
        EXPECT_EQ(setTrackVolume(m, kBefore), ZEVO_OK);
    }
    ~Tool()
    {
        EXPECT_EQ(m->release(), ZEVO_OK);
        free(block);
    }
    Manager* m = nullptr;
    void* block = nullptr;
};

/// Blocks the game has written so far (bank loading mixes blocks too).
int mixedBlocks(PlaybackRuntime& game)
{
    ChannelGroup* master = nullptr;
    unsigned long long clock = 0;
    EXPECT_EQ(game.manager()->system()->getMasterChannelGroup(&master), ZEVO_OK);
    EXPECT_EQ(master->getDSPClock(&clock, nullptr), ZEVO_OK);
    return (int)(clock / (unsigned long long)game.blockLength());
}

/// Renders the game with a linked tool that makes the edit once both ends are connected (paused or not);
/// `applied` is the written block whose update applied it in the game (-1: never).
std::vector<float> renderLinked(bool paused, int* applied)
{
    *applied = -1;
    const unsigned short port = nettest::findFreePort();
    PlaybackRuntime game(48000, true, ZEVO_SARNEL_INIT_NO_LOADER_THREADS, port);
    startGame(game);
    Tool tool;
    int blocks = 0;
    auto step = [&]() {
        EXPECT_EQ(tool.m->update(), ZEVO_OK);
        EXPECT_EQ(game.manager()->update(), ZEVO_OK);
        if (*applied < 0 && trackVolume(game.manager()) == kAfter)
            *applied = mixedBlocks(game) - 1;
        blocks++;
    };
    EXPECT_EQ(tool.m->liveUpdate()->connect(port, "127.0.0.1", false), ZEVO_OK);
    EXPECT_TRUE(nettest::waitFor(
        [&] {
            step();
            return tool.m->liveUpdate()->isConnected() && game.manager()->liveUpdate()->isConnected();
        },
        30000));
    EXPECT_STREQ(tool.m->liveUpdate()->statusString(), "Success");
    EXPECT_LT(blocks, kBlocks / 2) << "the handshake leaves room for the edit";
    EXPECT_EQ(tool.m->liveUpdate()->setPaused(paused), ZEVO_OK);
    EXPECT_EQ(setTrackVolume(tool.m, kAfter), ZEVO_OK);
    // The edit leaves with the tool's next update; the game applies it on one of its next updates.
    const bool arrived = nettest::waitFor(
        [&] {
            step();
            return *applied >= 0 || paused;
        },
        30000);
    EXPECT_TRUE(arrived);
    while (blocks < kBlocks)
        step();
    return game.finish();
}

std::vector<float> renderAlone()
{
    PlaybackRuntime game(48000, true);
    startGame(game);
    game.update(kBlocks);
    return game.finish();
}

} // namespace

TEST(LiveUpdateEndToEnd, AMasterTrackEditReachesThePlayingGame)
{
    const std::vector<float> reference = renderAlone();
    int applied = -1;
    const std::vector<float> linked = renderLinked(false, &applied);
    ASSERT_GE(applied, 0) << "command 3 reached the game";
    ASSERT_EQ(linked.size(), reference.size());
    PlaybackRuntime probe(48000, false);
    unsigned int length = 0;
    int buffers = 0;
    ASSERT_EQ(probe.manager()->system()->getDSPBufferSize(&length, &buffers), ZEVO_OK);
    const size_t block = length;
    // The output writes what the mixer made after its buffers: the change shows in the file from the block
    // of the applying update up to the output's buffer count later, with the volume ramp inside that block.
    size_t changed = 0;
    while (changed * block < reference.size() && std::fabs(linked[changed * block + block / 2] -
                                                            reference[changed * block + block / 2]) <= 1e-6f)
        changed++;
    ASSERT_GE(changed, (size_t)applied);
    ASSERT_LE(changed, (size_t)applied + (size_t)buffers);
    ASSERT_GT(reference.size(), (changed + 2) * block);
    for (size_t i = 0; i < changed * block; i++)
        ASSERT_NEAR(linked[i], reference[i], 1e-6f) << "sample " << i;
    const float gain = std::pow(10.0f, (kAfter - kBefore) / 20.0f);
    bool sounding = false;
    for (size_t i = (changed + 1) * block; i < reference.size(); i++) {
        ASSERT_NEAR(linked[i], reference[i] * gain, 1e-5f) << "sample " << i;
        sounding = sounding || std::fabs(reference[i]) > 0.01f;
    }
    EXPECT_TRUE(sounding) << "the comparison covers sound, not silence";
}

TEST(LiveUpdateEndToEnd, APausedToolChangesNothingInTheGame)
{
    const std::vector<float> reference = renderAlone();
    int applied = -1;
    const std::vector<float> linked = renderLinked(true, &applied);
    EXPECT_EQ(applied, -1);
    ASSERT_EQ(linked.size(), reference.size());
    for (size_t i = 0; i < reference.size(); i++)
        ASSERT_NEAR(linked[i], reference[i], 1e-6f) << "sample " << i;
}
