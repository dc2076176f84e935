// Through the public header: every call that reaches the instances wakes the parked ones (virtual instances
// with nothing due, which skip their updates) in the update that carries it out, whichever instance it names,
// and an update without one leaves them parked.
#include "public_event_fixture.h"
#include "zevo.h"
#include "zevo_playbacksystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zevo;
using namespace PublicApiTest;

namespace {

/// The test bank of the running case.
Sarnel::Bank* sLoaded = nullptr;

struct Touch
{
    const char* name;
    std::function<void(Sarnel::System*, Sarnel::EventInstance*)> act;
};

/// 48 instances of the twenty-second test event (32 audible, the rest virtual) on a synchronous runtime.
class PublicParking : public ::testing::TestWithParam<Touch>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(writeTestBank(mFolder.path(), 48000 * 20, &mBank));
        mSystem = startSystem(false);
        ASSERT_EQ(mSystem->loadBankFile(mBank.bankPath.c_str(), 0, &sLoaded), ZEVO_OK);
        Sarnel::EventDescription* description = nullptr;
        ASSERT_EQ(mSystem->getEvent("event:/Test", &description), ZEVO_OK);
        mInstances.resize(48);
        for (Sarnel::EventInstance*& instance : mInstances) {
            ASSERT_EQ(description->createInstance(&instance), ZEVO_OK);
            ASSERT_EQ(instance->start(), ZEVO_OK);
        }
        mPlayback = managerOf(mSystem)->playbackSystem();
        // Every virtual one: they park one by one as the updates reach them.
        ASSERT_TRUE(updateUntil(mSystem, [&] { return mPlayback->parkedInstanceCount() == kVirtual; }))
            << "the virtual instances park: " << mPlayback->parkedInstanceCount() << " of " << kVirtual;
    }
    void TearDown() override
    {
        if (mSystem) {
            EXPECT_EQ(mSystem->release(), ZEVO_OK);
        }
    }

    static constexpr int kVirtual = 48 - 32;
    ZevoTest::TempFolder mFolder;
    TestBank mBank;
    Sarnel::System* mSystem = nullptr;
    std::vector<Sarnel::EventInstance*> mInstances;
    PlaybackSystem* mPlayback = nullptr;
};

TEST_F(PublicParking, AnUpdateWithoutACallLeavesThemParked)
{
    const int parked = mPlayback->parkedInstanceCount();
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(mSystem->update(), ZEVO_OK);
        EXPECT_EQ(mPlayback->parkedInstanceCount(), parked);
    }
}

TEST_P(PublicParking, ACallWakesThemInTheUpdateThatCarriesItOut)
{
    const Touch& touch = GetParam();
    ASSERT_GT(mPlayback->parkedInstanceCount(), 0);
    // The first instance is audible: a call on it wakes the virtual ones all the same.
    touch.act(mSystem, mInstances[0]);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    EXPECT_EQ(mPlayback->parkedInstanceCount(), 0) << touch.name;
}

const ZEVO_3D_ATTRIBUTES kAway = { { 5, 0, 5 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 0 } };

/// Calls `act` with every global bus of the loaded bank (its master bus among them).
void onBuses(const std::function<void(Sarnel::Bus*)>& act)
{
    Sarnel::Bus* buses[8] = {};
    int count = 0;
    ASSERT_EQ(sLoaded->getBusList(buses, 8, &count), ZEVO_OK);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; i++)
        act(buses[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PublicParking,
    ::testing::Values(
        Touch { "InstanceVolume",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setVolume(0.5f), ZEVO_OK); } },
        Touch { "InstancePitch",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setPitch(1.5f), ZEVO_OK); } },
        Touch { "InstancePause",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setPaused(true), ZEVO_OK); } },
        Touch { "InstanceStop",
                [](Sarnel::System*, Sarnel::EventInstance* i) {
                    EXPECT_EQ(i->stop(ZEVO_SARNEL_STOP_ALLOWFADEOUT), ZEVO_OK);
                } },
        Touch { "InstanceRelease",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->release(), ZEVO_OK); } },
        Touch { "InstanceTimelinePosition",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->setTimelinePosition(500), ZEVO_OK); } },
        Touch { "Instance3DAttributes",
                [](Sarnel::System*, Sarnel::EventInstance* i) { EXPECT_EQ(i->set3DAttributes(&kAway), ZEVO_OK); } },
        Touch { "ListenerAttributes",
                [](Sarnel::System* s, Sarnel::EventInstance*) { EXPECT_EQ(s->setListenerAttributes(0, &kAway), ZEVO_OK); } },
        Touch { "BusVolume",
                [](Sarnel::System*, Sarnel::EventInstance*) {
                    onBuses([](Sarnel::Bus* bus) { EXPECT_EQ(bus->setVolume(0.5f), ZEVO_OK); });
                } },
        Touch { "BusPause",
                [](Sarnel::System*, Sarnel::EventInstance*) {
                    onBuses([](Sarnel::Bus* bus) { EXPECT_EQ(bus->setPaused(true), ZEVO_OK); });
                } },
        // Through the engine, with no command: the group of an instance, and the master bus's group.
        Touch { "InstanceGroupThroughTheEngine",
                [](Sarnel::System*, Sarnel::EventInstance* i) {
                    ChannelGroup* group = nullptr;
                    ASSERT_EQ(i->getChannelGroup(&group), ZEVO_OK);
                    EXPECT_EQ(group->setVolume(0.25f), ZEVO_OK);
                } },
        Touch { "MasterGroupThroughTheEngine",
                [](Sarnel::System* s, Sarnel::EventInstance*) {
                    Zevo::System* engine = nullptr;
                    ASSERT_EQ(s->getLowLevelSystem(&engine), ZEVO_OK);
                    ChannelGroup* master = nullptr;
                    ASSERT_EQ(engine->getMasterChannelGroup(&master), ZEVO_OK);
                    EXPECT_EQ(master->setPaused(true), ZEVO_OK);
                } }),
    [](const ::testing::TestParamInfo<Touch>& info) { return std::string(info.param.name); });

} // namespace
