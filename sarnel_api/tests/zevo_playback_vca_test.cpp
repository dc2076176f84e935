// VCA instances: a bus's volume is scaled by the final volume of every VCA that controls it, through chains
// of controlling VCAs, refreshed when a factor changes; a chain that would let a VCA control itself is
// refused; references on controlling VCAs come back when a VCA goes. A playing bus follows the VCAs it
// joins and leaves, and their faders; an overriding snapshot sets a VCA's volume.
#include "playback_test_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_manager_models.h"
#include "zevo_modelhandle.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_vca.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_vcamodel.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

/// VCA models 501.. registered in the runtime's repository for the test's lifetime.
class VCAModels
{
public:
    explicit VCAModels(ManagerModels& models) : mModels(models) { }
    ~VCAModels()
    {
        for (VCAModel* m : mList) {
            mModels.repository<VCAModel>().remove(m);
            destroyModel(m);
        }
    }
    VCAModel* add(uint32_t n, float gameVolume, float decibels, std::vector<uint32_t> controllers)
    {
        VCAModel* m = allocModel<VCAModel>(ZEVO_SRC, __LINE__, guid(n));
        m->mGameVolume = gameVolume;
        m->mVolume = decibels;
        for (uint32_t c : controllers)
            m->mVCAList.add(guid(c));
        EXPECT_EQ(mModels.repository<VCAModel>().add(m), ZEVO_OK);
        mList.push_back(m);
        return m;
    }

private:
    ManagerModels& mModels;
    std::vector<VCAModel*> mList;
};

struct VCAChainCase
{
    const char* name;
    /// (id, game volume, volume property in dB, controlling ids) for each VCA model.
    struct Vca
    {
        uint32_t id;
        float game;
        float decibels;
        std::vector<uint32_t> controllers;
    };
    std::vector<Vca> vcas;
    /// The VCAs assigned to the input bus.
    std::vector<uint32_t> busVCAs;
    float expectedVolume;
};

class VCAChain : public ::testing::TestWithParam<VCAChainCase>
{
};

TEST_P(VCAChain, TheBusVolumeIsTheProductAlongTheChain)
{
    const VCAChainCase& c = GetParam();
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    VCAModels models(runtime.manager()->models());
    for (const VCAChainCase::Vca& v : c.vcas)
        models.add(v.id, v.game, v.decibels, v.controllers);
    InputBusModel* bus = runtime.manager()->models().lookup()->get<InputBusModel>(guid(2));
    for (uint32_t id : c.busVCAs)
        ASSERT_EQ(bus->mVCAList.add(guid(id)), ZEVO_OK);

    PlaybackSystem* playback = runtime.playback();
    BusInstance* input = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    float volume = -1.0f;
    ASSERT_EQ(input->channelGroup()->getVolume(&volume), ZEVO_OK);
    EXPECT_NEAR(volume, c.expectedVolume, 1e-6f);
    EXPECT_EQ(playback->vcaInstanceCount(), (int)c.vcas.size()) << "every VCA in the chain has its instance";
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
    for (int i = 0; i < 20 && playback->relinquishedCount() > 0; i++)
        runtime.update();
    EXPECT_EQ(playback->vcaInstanceCount(), 0) << "the bus's references were the only ones";
    bus->mVCAList.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VCAChain,
    ::testing::Values(VCAChainCase { "NoVCA", {}, {}, 1.0f },
                      VCAChainCase { "OneVCAGameVolume", { { 501, 0.5f, 0.0f, {} } }, { 501 }, 0.5f },
                      VCAChainCase { "OneVCAVolumeProperty", { { 501, 1.0f, -6.0f, {} } }, { 501 },
                                     (float)pow(10.0, -0.3) },
                      VCAChainCase { "SilentVolumeProperty", { { 501, 1.0f, -80.0f, {} } }, { 501 }, 0.0f },
                      VCAChainCase { "PropertyCappedAtPlus10dB", { { 501, 1.0f, 20.0f, {} } }, { 501 },
                                     (float)pow(10.0, 0.5) },
                      VCAChainCase { "TwoVCAsOnTheBus", { { 501, 0.5f, 0.0f, {} }, { 502, 0.5f, 0.0f, {} } },
                                     { 501, 502 }, 0.25f },
                      VCAChainCase { "ControllingChain",
                                     { { 501, 0.5f, 0.0f, {} }, { 502, 0.8f, 0.0f, { 501 } }, { 503, 0.5f, 0.0f, { 502 } } },
                                     { 503 }, 0.2f },
                      VCAChainCase { "TwoControllers",
                                     { { 501, 0.5f, 0.0f, {} }, { 502, 0.5f, 0.0f, {} }, { 503, 1.0f, 0.0f, { 501, 502 } } },
                                     { 503 }, 0.25f }),
    [](const ::testing::TestParamInfo<VCAChainCase>& info) { return std::string(info.param.name); });

TEST(VCAInstances, ChangesReachTheBusesAndLoopsAreRefused)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    VCAModels models(runtime.manager()->models());
    VCAModel* top = models.add(501, 1.0f, 0.0f, {});
    models.add(502, 1.0f, 0.0f, { 501 });
    InputBusModel* bus = runtime.manager()->models().lookup()->get<InputBusModel>(guid(2));
    ASSERT_EQ(bus->mVCAList.add(guid(502)), ZEVO_OK);
    PlaybackSystem* playback = runtime.playback();
    BusInstance* input = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    VCAInstance* a = playback->findVCAInstance(guid(501));
    VCAInstance* b = playback->findVCAInstance(guid(502));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // The game sets the top VCA's volume: the controlled VCA and the bus follow.
    top->mGameVolume = 0.25f;
    ASSERT_EQ(a->refreshTargets(), ZEVO_OK);
    EXPECT_FLOAT_EQ(b->parentGain(), 0.25f);
    float volume = -1.0f;
    ASSERT_EQ(input->channelGroup()->getVolume(&volume), ZEVO_OK);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    ASSERT_EQ(a->applyVolumeProperty(-80.0f), ZEVO_OK);
    ASSERT_EQ(input->channelGroup()->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.0f);

    // b already answers to a: letting b control a (or a VCA itself) would loop.
    ZevoTest::LogCapture quiet(0);
    EXPECT_EQ(b->addControlledVCA(a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(a->addControlledVCA(a), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(a->addControlledVCA(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(a->mControlling.count(), 0);

    // Removing the controller gives b its own gain back.
    ASSERT_EQ(a->removeControlledVCA(b), ZEVO_OK);
    EXPECT_FLOAT_EQ(b->parentGain(), 1.0f);
    ASSERT_EQ(input->channelGroup()->getVolume(&volume), ZEVO_OK);
    EXPECT_FLOAT_EQ(volume, 1.0f);
    ASSERT_EQ(playback->releaseVCAInstance(a), ZEVO_OK) << "the reference b took when it was created";
    EXPECT_EQ(playback->findVCAInstance(guid(501)), nullptr);
    ASSERT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
    for (int i = 0; i < 20 && playback->relinquishedCount() > 0; i++)
        runtime.update();
    EXPECT_EQ(playback->vcaInstanceCount(), 0);
    bus->mVCAList.clear();
}

/// A runtime with the test bank, VCA 501 at -6 dB, and the input bus (id 2) playing.
class VCAOnAPlayingBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = 1;
        ASSERT_TRUE(runtime.loadBank(spec));
        models.add(501, 1.0f, -6.0f, {});
        ASSERT_EQ(playback->acquireBusInstance(guid(2), GLOBAL_INDEX, &input), ZEVO_OK);
    }
    void TearDown() override
    {
        if (input) {
            EXPECT_EQ(playback->releaseBusInstance(input), ZEVO_OK);
        }
        settle();
    }
    float busVolume() const
    {
        float volume = -1.0f;
        EXPECT_EQ(input->channelGroup()->getVolume(&volume), ZEVO_OK);
        return volume;
    }
    /// Updates until the released buses have gone.
    void settle()
    {
        for (int i = 0; i < 20 && playback->relinquishedCount() > 0; i++)
            runtime.update();
    }

    PlaybackTest::PlaybackRuntime runtime { 48000, false };
    VCAModels models { runtime.manager()->models() };
    Manager* manager = runtime.manager();
    ObjectLookup* lookup = manager->models().lookup();
    PlaybackSystem* playback = runtime.playback();
    BusInstance* input = nullptr;
};

TEST_F(VCAOnAPlayingBus, APlayingBusFollowsTheVCAsItJoinsAndLeavesAndTheirFaders)
{
    EXPECT_FLOAT_EQ(busVolume(), 1.0f);

    // The bus plays already when it joins the VCA, and when the VCA's fader moves.
    const VCAHandle vca(guid(501), lookup);
    const InputBusHandle bus(guid(2), lookup);
    ASSERT_EQ(vca.strips().add(bus), ZEVO_OK);
    EXPECT_NEAR(busVolume(), (float)pow(10.0, -0.3), 1e-6f);
    EXPECT_EQ(playback->vcaInstanceCount(), 1);
    VCAHandle fader(guid(501), lookup);
    ASSERT_EQ(fader.setVolume(-12.0f), ZEVO_OK);
    EXPECT_NEAR(busVolume(), (float)pow(10.0, -0.6), 1e-6f);

    // Leaving it gives the bus its own level back and lets the VCA's instance go.
    ASSERT_EQ(vca.strips().remove(bus), ZEVO_OK);
    EXPECT_FLOAT_EQ(busVolume(), 1.0f);
    settle();
    EXPECT_EQ(playback->vcaInstanceCount(), 0);
}

// A VCA's volume is a property: an overriding snapshot at full intensity sets it while its event plays, and
// the fader takes over again once the snapshot stops.
TEST_F(VCAOnAPlayingBus, AnOverridingSnapshotSetsTheVCAsVolumeWhileItsEventPlays)
{
    VCAHandle vca(guid(501), lookup);
    ASSERT_EQ(vca.strips().add(InputBusHandle(guid(2), lookup)), ZEVO_OK);
    EXPECT_NEAR(busVolume(), 0.501187f, 1e-5f);

    EventHandle event;
    MasterBusHandle track;
    ASSERT_EQ(manager->createEvent(guid(700), guid(701), &event), ZEVO_OK);
    ASSERT_EQ(manager->createMasterBus(guid(702), false, &track), ZEVO_OK);
    lookup->get<EventModel>(guid(700))->mMasterTrack = guid(702);
    SnapshotHandle snapshot(guid(701), lookup);
    SnapshotEntryHandle entry;
    ASSERT_EQ(snapshot.entries().add(vca.MixerStripHandle::volume(), &entry), ZEVO_OK);
    ASSERT_EQ(entry.setValue(-20.0f), ZEVO_OK);
    EXPECT_NEAR(busVolume(), 0.501187f, 1e-5f) << "an idle snapshot changes nothing";

    EventInstance* instance = nullptr;
    ASSERT_EQ(playback->createEventInstance(guid(700), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    runtime.update(2);
    EXPECT_NEAR(busVolume(), 0.1f, 1e-5f);
    ASSERT_EQ(vca.setVolume(-3.0f), ZEVO_OK);
    EXPECT_NEAR(busVolume(), 0.1f, 1e-5f) << "the overriding snapshot holds the VCA";

    ASSERT_EQ(instance->stop(StopMode_Immediate, false), ZEVO_OK);
    runtime.update(1);
    EXPECT_NEAR(busVolume(), 0.707946f, 1e-5f) << "back to the fader once the snapshot stops";
    ASSERT_EQ(instance->release(), ZEVO_OK);
    runtime.update(1);
    ASSERT_EQ(vca.strips().remove(InputBusHandle(guid(2), lookup)), ZEVO_OK);
}

TEST(VCAInstances, ModelsThatControlEachOtherAreRefused)
{
    PlaybackTest::PlaybackRuntime runtime(48000, false);
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 1;
    ASSERT_TRUE(runtime.loadBank(spec));
    VCAModels models(runtime.manager()->models());
    models.add(501, 1.0f, 0.0f, { 503 });
    models.add(502, 1.0f, 0.0f, { 501 });
    models.add(503, 1.0f, 0.0f, { 502 });
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    VCAInstance* vca = nullptr;
    EXPECT_EQ(runtime.playback()->acquireVCAInstance(guid(501), GLOBAL_INDEX, &vca), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(runtime.playback()->vcaInstanceCount(), 0) << "nothing of the refused chain stays";
}

} // namespace
