// Side-chains on a playing event's master track: a side-chain feeds its targets' units while it is enabled
// and its bus is not muted (or it is soloed), follows targets added and removed on its model at once, and
// leaves envelope followers, which read its meter themselves, without a unit connection.
#include "playback_test_support.h"
#include "runtime_test_support.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_dsp.h"
#include "zevo_dspi.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_factories.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PlaybackTest;
using RuntimeTest::guid;

namespace {

/// Ids of the side-chain and of the built-in effects it may feed.
const uint32_t kSideChain = 9;
const uint32_t kCompressor = 10;
const uint32_t kLowPass = 11;
const uint32_t kSecondCompressor = 12;
const uint32_t kFollower = 13;

class SideChainInstances : public ::testing::Test
{
protected:
    SideChainInstances() : mRuntime(48000, false) { }

    void SetUp() override
    {
        ASSERT_TRUE(mRuntime.loadEventBank());
        mModels = &mRuntime.manager()->models();
        mLookup = mModels->lookup();
        mPlayback = mRuntime.playback();
        EventModel* event = mLookup->get<EventModel>(eventId(0));
        ASSERT_NE(event, nullptr);
        mMasterTrack = mLookup->get<BusModel>(event->masterTrack());
        ASSERT_NE(mMasterTrack, nullptr);
        ASSERT_EQ(mModels->mSideChainEffectFactory->create(guid(kSideChain), &mSideChain), ZEVO_OK);
        mMasterTrack->mPreFaderEffects.add(guid(kSideChain));
        for (uint32_t n : { kCompressor, kLowPass, kSecondCompressor, kFollower }) {
            const uint32_t type = n == kFollower    ? ZEVO_DSP_TYPE_ENVELOPEFOLLOWER
                                  : n == kLowPass   ? ZEVO_DSP_TYPE_LOWPASS_SIMPLE
                                                    : ZEVO_DSP_TYPE_COMPRESSOR;
            BuiltInEffectModel* effect = nullptr;
            ASSERT_EQ(mModels->mBuiltInEffectFactory->create(guid(n), type, &effect), ZEVO_OK);
            mMasterTrack->mPreFaderEffects.add(guid(n));
        }
    }

    /// Makes `target` a target of the side-chain on the model before anything plays.
    void target(uint32_t n)
    {
        mSideChain->mTargetEffects.add(guid(n));
        mLookup->get<EffectModel>(guid(n))->mSideChainInputs.add(guid(kSideChain));
    }

    EventInstance* createInstance()
    {
        EventInstance* instance = nullptr;
        EXPECT_EQ(mPlayback->createEventInstance(eventId(0), &instance), ZEVO_OK);
        return instance;
    }

    /// Side-chain inputs of the unit of effect `n` on the instance's master track.
    int sideChainInputs(EventInstance* instance, uint32_t n)
    {
        const DynamicArray<EffectInstance*>& chain = instance->masterTrack()->mPreFaderEffects;
        for (int i = 0; i < chain.count(); i++) {
            EffectInstance* effect = chain[i];
            if (!(effect->effectModel()->id() == guid(n)))
                continue;
            DSPI* unit = nullptr;
            EXPECT_EQ(DSPI::validate(effect->mDSP, &unit, nullptr), ZEVO_OK);
            int all = 0, standard = 0;
            EXPECT_EQ(unit->getNumInputs(&all, false, true), ZEVO_OK);
            EXPECT_EQ(unit->getNumInputs(&standard, true, true), ZEVO_OK);
            EXPECT_EQ(standard, 1) << "effect " << n << ": the chain still feeds the unit";
            return all - standard;
        }
        ADD_FAILURE() << "no effect " << n << " on the master track";
        return -1;
    }

    /// The side-chain inputs of each effect, in id order: compressor, low-pass, second compressor, follower.
    std::vector<int> connections(EventInstance* instance)
    {
        std::vector<int> counts;
        for (uint32_t n : { kCompressor, kLowPass, kSecondCompressor, kFollower })
            counts.push_back(sideChainInputs(instance, n));
        return counts;
    }

    PlaybackRuntime mRuntime;
    ManagerModels* mModels = nullptr;
    ObjectLookup* mLookup = nullptr;
    PlaybackSystem* mPlayback = nullptr;
    BusModel* mMasterTrack = nullptr;
    SideChainEffectModel* mSideChain = nullptr;
};

// One table of model edits applied in turn to a playing instance, with the side-chain inputs each target's
// unit holds afterwards. The side-chain sits right before its first target, so it also feeds that unit
// through the chain: taking the side-chain connection away must leave the chain's own connection.
TEST_F(SideChainInstances, ConnectionsFollowEnabledMuteSoloAndTargetEdits)
{
    target(kCompressor);
    target(kFollower);
    EventInstance* instance = createInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(connections(instance), (std::vector<int> { 1, 0, 0, 0 }))
        << "the follower reads the side-chain's meter and takes no unit connection";

    SideChainEffectHandle sideChain(guid(kSideChain), mLookup);
    MasterBusHandle bus(mMasterTrack->id(), mLookup);
    struct Step
    {
        const char* name;
        std::function<ZEVO_RESULT()> edit;
        std::vector<int> expected;
    } steps[] = {
        { "disabled", [&] { return sideChain.setEnabled(false); }, { 0, 0, 0, 0 } },
        { "a target added while disabled", [&] { return sideChain.connectTo(BuiltInEffectHandle(guid(kLowPass), mLookup)); },
          { 0, 0, 0, 0 } },
        { "enabled again: every target", [&] { return sideChain.setEnabled(true); }, { 1, 1, 0, 0 } },
        { "a target added while connected",
          [&] { return sideChain.connectTo(BuiltInEffectHandle(guid(kSecondCompressor), mLookup)); }, { 1, 1, 1, 0 } },
        { "a target removed while connected",
          [&] { return sideChain.disconnectFrom(BuiltInEffectHandle(guid(kCompressor), mLookup)); }, { 0, 1, 1, 0 } },
        { "its bus muted", [&] { return bus.setMute(true); }, { 0, 0, 0, 0 } },
        { "soloed under the muted bus", [&] { return sideChain.setSolo(true); }, { 0, 1, 1, 0 } },
        { "no longer soloed", [&] { return sideChain.setSolo(false); }, { 0, 0, 0, 0 } },
        { "its bus unmuted", [&] { return bus.setMute(false); }, { 0, 1, 1, 0 } },
        { "enabled when already enabled", [&] { return sideChain.setEnabled(true); }, { 0, 1, 1, 0 } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(step.edit(), ZEVO_OK);
        // The engine carries out graph changes in its mix.
        mRuntime.update();
        EXPECT_EQ(connections(instance), step.expected);
    }
    ASSERT_EQ(instance->destroy(), ZEVO_OK);
}

// A target created after its side-chain (a second instance of the event) finds the connected side-chain of its
// own instance index only.
TEST_F(SideChainInstances, EachInstanceFeedsOnlyItsOwnTargets)
{
    target(kCompressor);
    EventInstance* first = createInstance();
    EventInstance* second = createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sideChainInputs(first, kCompressor), 1);
    EXPECT_EQ(sideChainInputs(second, kCompressor), 1);
    ASSERT_EQ(first->destroy(), ZEVO_OK);
    EXPECT_EQ(sideChainInputs(second, kCompressor), 1) << "the other instance's side-chain stays";
    ASSERT_EQ(second->destroy(), ZEVO_OK);
}

} // namespace
