// Transceiver units: what transmitters send on a channel is heard at receivers of that channel one mix later, at
// the levels of both, through the non-real-time WAV writer against the dry signal; formats, channels, parameter
// texts; and two engines mixing side by side, on two threads, each hearing only its own channels without fades.
#include "routing_test_support.h"
#include "zevo.h"
#include "zevo_dsp_transceiver.h"
#include "zevo_systemi.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace Zevo;
using ZevoTest::TempFolder;

namespace {

// Blocks mixed per render. `lastBlocks` then keeps the last three, so blocks 1 to 7 are left for
// queued graph edits, ramps and the one-mix delay between transmitter and receiver.
constexpr int kBlocks = 10;

// One row of a routing. The tables below fill it by position (transmit, channel, level in dB,
// group), so reordering the fields would change the meaning of the rows.
struct Unit
{
    bool transmit;
    int channel;
    float levelDb;
    // A pointer to a member of the rig, not a group: the tables are written before any rig exists,
    // and `addUnits` applies it to the rig at hand with `rig.*u.group`, so the same rows serve two
    // engines.
    ChannelGroup* RoutingTest::Rig::*group;
};

void addUnits(RoutingTest::Rig& rig, const std::vector<Unit>& units)
{
    for (const Unit& u : units) {
        DSP* unit = nullptr;
        ASSERT_EQ(rig.system->createDSPByType(ZEVO_DSP_TYPE_TRANSCEIVER, &unit), ZEVO_OK);
        ASSERT_EQ(unit->setParameterBool(DSPTransceiver::PARAM_TRANSMIT, u.transmit), ZEVO_OK);
        ASSERT_EQ(unit->setParameterInt(DSPTransceiver::PARAM_CHANNEL, u.channel), ZEVO_OK);
        ASSERT_EQ(unit->setParameterFloat(DSPTransceiver::PARAM_LEVEL, u.levelDb), ZEVO_OK);
        // Ahead of the fader a transmitter still takes the full signal when the dry group's volume
        // is 0, so the tests can mute the dry path and hear the receivers alone.
        ASSERT_NO_FATAL_FAILURE(rig.addBeforeFader(rig.*u.group, unit));
    }
}

std::vector<float> render(float dryVolume, const std::vector<Unit>& units)
{
    TempFolder folder;
    RoutingTest::Rig rig;
    rig.start(folder);
    if (rig.system) {
        addUnits(rig, units);
        EXPECT_EQ(rig.dry->setVolume(dryVolume), ZEVO_OK);
    }
    return RoutingTest::lastBlocks(rig.finish(kBlocks), kBlocks, 3);
}

// An amplitude gain, ten to the power of dB / 20: -6 dB gives 10^-0.3, about 0.501.
float dbGain(float db) { return powf(10.0f, db * 0.05f); }

const auto kDry = &RoutingTest::Rig::dry;
const auto kWet = &RoutingTest::Rig::wet;

TEST(Transceiver, ReceiversHearTheirChannelAtBothLevels)
{
    const std::vector<float> dry = render(1.0f, {});
    ASSERT_FALSE(dry.empty());
    // Without an audible reference a silent mix would match any gain, as 0 times the gain is 0.
    ASSERT_GT(std::fabs(dry[0]), 0.05f);

    struct Case
    {
        const char* name;
        std::vector<Unit> units;
        float gain;
    };
    // Transmitters on one channel sum as amplitudes, so 0 dB and -6 dB together give 1 + 0.501 =
    // 1.501. At -80 dB the row expects silence, not the 0.0001 that `dbGain` would give.
    const Case cases[] = {
        { "unity", { { true, 5, 0.0f, kDry }, { false, 5, 0.0f, kWet } }, 1.0f },
        { "receiver at -6 dB", { { true, 5, 0.0f, kDry }, { false, 5, -6.0f, kWet } }, dbGain(-6.0f) },
        { "transmitter at -6 dB", { { true, 5, -6.0f, kDry }, { false, 5, 0.0f, kWet } }, dbGain(-6.0f) },
        // The first transmitter replaces the channel's write half, the second adds.
        { "two transmitters", { { true, 5, 0.0f, kDry }, { true, 5, -6.0f, kDry }, { false, 5, 0.0f, kWet } },
          1.0f + dbGain(-6.0f) },
        { "other channel", { { true, 5, 0.0f, kDry }, { false, 4, 0.0f, kWet } }, 0.0f },
        { "receiver at -80 dB", { { true, 5, 0.0f, kDry }, { false, 5, -80.0f, kWet } }, 0.0f },
    };
    for (const Case& c : cases) {
        const std::vector<float> wet = render(0.0f, c.units);
        ASSERT_EQ(wet.size(), dry.size()) << c.name;
        for (size_t i = 0; i < wet.size(); i++)
            ASSERT_NEAR(wet[i], dry[i] * c.gain, 1e-5f) << c.name << " frame " << i;
    }
}

// Runs engine A alone, then again beside engine B, which mixes the same routing started three blocks earlier:
// their blocks alternate on one thread, or run on two threads at once. A's receivers must hear exactly what they
// heard alone, with no fade-in caused by the other engine's clock.
void besideAnotherEngine(bool twoThreads)
{
    // Both engines use channel 7, so if channels were shared between engines, B's signal would end
    // up in A's receiver.
    const std::vector<Unit> units = { { true, 7, 0.0f, kDry }, { false, 7, 0.0f, kWet } };
    const std::vector<float> alone = render(0.0f, units);
    ASSERT_FALSE(alone.empty());

    TempFolder folder;
    RoutingTest::Rig a, b;
    a.start(folder, "a.wav");
    b.start(folder, "b.wav");
    ASSERT_TRUE(a.system && b.system);
    addUnits(a, units);
    addUnits(b, units);
    ASSERT_EQ(a.dry->setVolume(0.0f), ZEVO_OK);
    ASSERT_EQ(b.dry->setVolume(0.0f), ZEVO_OK);
    // B's receiver is louder, so anything of B heard in A shows.
    ASSERT_EQ(b.wet->setVolume(3.0f), ZEVO_OK);
    // These updates put B three blocks ahead of A before A has mixed anything, so state keyed to
    // the wrong engine's clock would show.
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(b.system->update(), ZEVO_OK);
    if (twoThreads) {
        // Each engine is updated by one thread for the whole loop; the two threads share no
        // engine, just the code and whatever state it holds for all engines.
        std::thread other([&] {
            for (int i = 0; i < kBlocks; i++)
                EXPECT_EQ(b.system->update(), ZEVO_OK);
        });
        for (int i = 0; i < kBlocks; i++)
            EXPECT_EQ(a.system->update(), ZEVO_OK);
        // Joined before `finish` releases the engines, so no update of B runs during its release.
        other.join();
    } else {
        for (int i = 0; i < kBlocks; i++) {
            EXPECT_EQ(a.system->update(), ZEVO_OK);
            EXPECT_EQ(b.system->update(), ZEVO_OK);
        }
    }
    // The blocks are already mixed, so `finish(0)` adds none and just releases the rig and reads
    // the file back.
    const std::vector<float> beside = RoutingTest::lastBlocks(a.finish(0), kBlocks, 3);
    // B mixed 3 + 10 = 13 blocks, so its last three are blocks 11 to 13; the volume of 3 on its
    // wet group makes them three times A's.
    const std::vector<float> louder = RoutingTest::lastBlocks(b.finish(0), kBlocks + 3, 3);
    ASSERT_EQ(beside.size(), alone.size());
    for (size_t i = 0; i < beside.size(); i++)
        ASSERT_NEAR(beside[i], alone[i], 1e-6f) << "frame " << i;
    ASSERT_EQ(louder.size(), alone.size());
    for (size_t i = 0; i < louder.size(); i++)
        ASSERT_NEAR(louder[i], alone[i] * 3.0f, 1e-5f) << "frame " << i;
}

TEST(Transceiver, TwoEnginesAlternatingKeepTheirOwnChannelsAndClocks) { besideAnotherEngine(false); }

TEST(Transceiver, TwoEnginesOnTwoThreadsKeepTheirOwnChannels) { besideAnotherEngine(true); }

// Looks at the channel buffers inside the engine instead of at a written mix. Units made by
// `transmitter` are listed in `mUnits`, and TearDown takes them off before it releases the engine.
class TransceiverUnit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ZevoTest::startNoSoundEngine(&mSystem, 4, 48000));
        ASSERT_EQ(mSystem->getMasterChannelGroup(&mMaster), ZEVO_OK);
        // Channels are kept per engine and looked up by its index; the fixture borrows the pointer
        // and does not free it.
        mChannels = transceiverChannels(((SystemI*)mSystem)->mIndex);
        ASSERT_NE(mChannels, nullptr) << "the engine's channels exist once the unit type is registered";
    }
    void TearDown() override
    {
        while (!mUnits.empty())
            release(mUnits.back());
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }
    DSP* transmitter(int channel, int speakerMode)
    {
        DSP* unit = nullptr;
        EXPECT_EQ(mSystem->createDSPByType(ZEVO_DSP_TYPE_TRANSCEIVER, &unit), ZEVO_OK);
        EXPECT_EQ(unit->setParameterBool(DSPTransceiver::PARAM_TRANSMIT, true), ZEVO_OK);
        EXPECT_EQ(unit->setParameterInt(DSPTransceiver::PARAM_CHANNEL, channel), ZEVO_OK);
        EXPECT_EQ(unit->setParameterInt(DSPTransceiver::PARAM_SPEAKERMODE, speakerMode), ZEVO_OK);
        EXPECT_EQ(mMaster->addDSP(0, unit), ZEVO_OK);
        if (unit)
            mUnits.push_back(unit);
        return unit;
    }
    // Takes a transmitter off the master's chain and releases it.
    void release(DSP* unit)
    {
        // The unit leaves the chain first, as an attached unit refuses release with
        // ZEVO_ERR_DSP_IN_GRAPH.
        EXPECT_EQ(mMaster->removeDSP(unit), ZEVO_OK);
        EXPECT_EQ(unit->release(), ZEVO_OK);
        // The unit must be one that `transmitter` listed, as `find` would otherwise give the end
        // iterator, which may not be erased.
        mUnits.erase(std::find(mUnits.begin(), mUnits.end(), unit));
    }
    void mix(int blocks)
    {
        for (int i = 0; i < blocks; i++)
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
    }
    bool hasBuffer(int channel, int format) const { return mChannels->mChannel[channel].mMemory[format] != nullptr; }

    System* mSystem = nullptr;
    ChannelGroup* mMaster = nullptr;
    TransceiverChannels* mChannels = nullptr;
    std::vector<DSP*> mUnits;
};

TEST_F(TransceiverUnit, FormatsFollowTheSpeakerModeAndChannelsFreeTheirBuffers)
{
    // Two users of channel 3 with different formats, so the channel holds two buffers that can
    // come and go separately.
    DSP* mono = transmitter(3, TRANSCEIVER_FORMAT_MONO);
    DSP* surround = transmitter(3, TRANSCEIVER_FORMAT_SURROUND);
    mix(3);
    EXPECT_TRUE(hasBuffer(3, TRANSCEIVER_FORMAT_MONO));
    EXPECT_TRUE(hasBuffer(3, TRANSCEIVER_FORMAT_STEREO)) << "surround on a stereo engine uses the stereo format";
    EXPECT_FALSE(hasBuffer(3, TRANSCEIVER_FORMAT_SURROUND));

    // Moving the last mono user to channel 4 frees channel 3's mono buffer.
    ASSERT_EQ(mono->setParameterInt(DSPTransceiver::PARAM_CHANNEL, 4), ZEVO_OK);
    mix(2);
    EXPECT_FALSE(hasBuffer(3, TRANSCEIVER_FORMAT_MONO));
    EXPECT_TRUE(hasBuffer(4, TRANSCEIVER_FORMAT_MONO));
    EXPECT_TRUE(hasBuffer(3, TRANSCEIVER_FORMAT_STEREO));

    // Automatic formats follow the input width; the routing test above hears them in stereo.
    ASSERT_EQ(surround->setParameterInt(DSPTransceiver::PARAM_SPEAKERMODE, TRANSCEIVER_FORMAT_STEREO), ZEVO_OK);
    mix(2);
    EXPECT_TRUE(hasBuffer(3, TRANSCEIVER_FORMAT_STEREO));
    // Receiving gives the format up.
    ASSERT_EQ(surround->setParameterBool(DSPTransceiver::PARAM_TRANSMIT, false), ZEVO_OK);
    mix(2);
    // Channel 3 now has no transmitter left, so it holds no buffer.
    EXPECT_FALSE(hasBuffer(3, TRANSCEIVER_FORMAT_STEREO));
    release(mono);
    mix(2);
    EXPECT_FALSE(hasBuffer(4, TRANSCEIVER_FORMAT_MONO)) << "a released transmitter gives its format up";
}

TEST_F(TransceiverUnit, ParametersAndTheirTexts)
{
    DSP* unit = transmitter(0, -1);
    char text[32] = {};
    float level = 0.0f;
    ASSERT_EQ(unit->setParameterFloat(DSPTransceiver::PARAM_LEVEL, -6.0f), ZEVO_OK);
    ASSERT_EQ(DSPI::resolve(unit)->getParameterFloat(DSPTransceiver::PARAM_LEVEL, &level, text, sizeof(text)),
        ZEVO_OK);
    EXPECT_EQ(level, -6.0f);
    EXPECT_STREQ(text, "-6.0 dB");
    int value = 0;
    ASSERT_EQ(unit->getParameterInt(DSPTransceiver::PARAM_SPEAKERMODE, &value, text, sizeof(text)), ZEVO_OK);
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(text, "Auto");
    bool transmit = false;
    ASSERT_EQ(
        DSPI::resolve(unit)->getParameterBool(DSPTransceiver::PARAM_TRANSMIT, &transmit, text, sizeof(text)),
        ZEVO_OK);
    EXPECT_TRUE(transmit);
    EXPECT_STREQ(text, "Transmit");
    void* data = nullptr;
    unsigned int length = 0;
    ASSERT_EQ(unit->getParameterData(DSPTransceiver::PARAM_OVERALLGAIN, &data, &length, nullptr, 0), ZEVO_OK);
    ASSERT_EQ(length, sizeof(ZEVO_DSP_PARAMETER_OVERALLGAIN));
    // The gain data is linear: the level of -6 dB set above reads as about 0.501.
    EXPECT_NEAR(((ZEVO_DSP_PARAMETER_OVERALLGAIN*)data)->linear_gain_additive, dbGain(-6.0f), 1e-6f);
    DSPTransceiver* t = (DSPTransceiver*)DSPI::resolve(unit);
    // These calls go to the unit's own typed setters, past the public handle: an index that
    // belongs to a parameter of another type is refused.
    EXPECT_EQ(t->setInt(DSPTransceiver::PARAM_LEVEL, 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(t->setFloat(DSPTransceiver::PARAM_CHANNEL, 1.0f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(t->setBool(DSPTransceiver::PARAM_LEVEL, true), ZEVO_ERR_INVALID_PARAM);
    // The unit's setter keeps channels within 0..31.
    ASSERT_EQ(unit->setParameterInt(DSPTransceiver::PARAM_CHANNEL, 40), ZEVO_OK);
    // The value over the range is accepted and cut, not refused: 40 reads back as 31.
    ASSERT_EQ(unit->getParameterInt(DSPTransceiver::PARAM_CHANNEL, &value, nullptr, 0), ZEVO_OK);
    EXPECT_EQ(value, 31);
}

} // namespace
