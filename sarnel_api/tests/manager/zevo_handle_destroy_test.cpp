// Destroying mixer models through handles: every link is cut with the edit that makes it undone, in order,
// each heard by the observers, before the model goes back to its factory.
#include "mixer_graph.h"

#include "zevo_modulatormodel.h"
#include "zevo_monitoring_module.h"
#include "zevo_monitoring_records.h"
#include "zevo_parametermodel.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_profile.h"

#include <algorithm>

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// The two lines in id order of their varying ids.
std::vector<std::string> inIdOrder(uint32_t x, const std::string& lineX, uint32_t y, const std::string& lineY)
{
    if (guidCompareBytes(guid(x), guid(y)) < 0)
        return { lineX, lineY };
    return { lineY, lineX };
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(HandleDestroy, GroupBusCutsInputsOutputEffectsVCAsAndPropertiesInOrder)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.b.toBusWithInputs().add(g.c), ZEVO_OK);
    ASSERT_EQ(g.master.toBusWithInputs().add(g.b), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.b).preFaderEffects().add(0, g.e0), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.b).postFaderEffects().add(0, g.e1), ZEVO_OK);
    ASSERT_EQ(g.v0.strips().add(g.b), ZEVO_OK);
    ASSERT_EQ(g.v1.strips().add(g.b), ZEVO_OK);
    ASSERT_EQ(PropertyModulatorListHandle(guid(3), g.rt.lookup(), 0).add(g.envelope), ZEVO_OK);
    g.rt.log->clear();

    ASSERT_EQ(g.b.destroy(), ZEVO_OK);
    const std::vector<std::string> expected = concat(
        concat({ "Routable.onClearOutput(#4, #3)", "Routable.onClearOutput(#3, #1)", "Bus.onRemovePreFaderEffect(#3, 0, #60)",
                 "Bus.onRemovePostFaderEffect(#3, 0, #61)" },
               inIdOrder(50, "MixerStrip.onRemoveFromVCA(#3, #50)", 51, "MixerStrip.onRemoveFromVCA(#3, #51)")),
        { "Property.onRemoveModulator(#3, 0, #70)" });
    EXPECT_EQ(g.rt.log->calls, expected);
    EXPECT_EQ(g.find<GroupBusModel>(guid(3)), nullptr);
    EXPECT_FALSE(g.b.isValid()) << "the handle is emptied";
    EXPECT_FALSE(guidIsValid(g.find<GroupBusModel>(guid(4))->output()));
    EXPECT_EQ(g.find<MasterBusModel>(guid(1))->mInputs.count(), 0);
    EXPECT_FALSE(guidIsValid(g.find<BuiltInEffectModel>(guid(60))->parentBus()));
    EXPECT_EQ(g.find<VCAModel>(guid(50))->mStrips.count(), 0);
    EXPECT_FALSE(guidIsValid(g.find<ModulatorModel>(guid(70))->owner())) << "the modulator is detached, not destroyed";

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    GroupBusHandle again(guid(3), g.rt.lookup());
    EXPECT_EQ(again.destroy(), ZEVO_ERR_INVALID_HANDLE) << "a destroyed model gives 30";
}

TEST(HandleDestroy, ReturnBusDisconnectsEverySend)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    SendEffectHandle second;
    ASSERT_EQ(g.rt.m->createSendEffect(guid(64), &second), ZEVO_OK);
    ASSERT_EQ(g.send.connect(g.ret.toBusWithSends()), ZEVO_OK);
    ASSERT_EQ(second.connect(g.ret.toBusWithSends()), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.ret.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, inIdOrder(62, "Send.onDisconnect(#62, #40)", 64, "Send.onDisconnect(#64, #40)"));
    EXPECT_FALSE(guidIsValid(g.find<SendEffectModel>(guid(62))->returnID()));
    EXPECT_FALSE(guidIsValid(g.find<SendEffectModel>(guid(64))->returnID()));
    EXPECT_EQ(g.find<ReturnBusModel>(guid(40)), nullptr);
}

TEST(HandleDestroy, VCAEmptiesItsStripsThenLeavesTheVCAsAbove)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.v0.strips().add(g.a), ZEVO_OK);
    ASSERT_EQ(g.v0.strips().add(g.b), ZEVO_OK);
    ASSERT_EQ(g.v1.strips().add(g.v0), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.v0.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls,
              concat(inIdOrder(2, "MixerStrip.onRemoveFromVCA(#2, #50)", 3, "MixerStrip.onRemoveFromVCA(#3, #50)"),
                     { "MixerStrip.onRemoveFromVCA(#50, #51)" }));
    EXPECT_EQ(g.find<VCAModel>(guid(51))->mStrips.count(), 0);
    EXPECT_EQ(g.find<GroupBusModel>(guid(2))->mVCAList.count(), 0);
}

TEST(HandleDestroy, MasterTrackOfAnEventIsRefused)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    HandleTest::expectRefused(&g.rt, [&]() { return g.eventMaster.destroy(); }, ZEVO_ERR_INVALID_PARAM,
                              "!bus->parent().isValid()");
    EXPECT_NE(g.find<MasterBusModel>(guid(11)), nullptr);
    EXPECT_EQ(g.master.destroy(), ZEVO_OK) << "the mixer's master is no event's track";
}

TEST(HandleDestroy, EffectsLeaveTheirBusAndCutTheirSideChainLinks)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(static_cast<BusHandle&>(g.a).preFaderEffects().add(0, g.e0), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.a).postFaderEffects().add(0, g.send), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.a).postFaderEffects().add(1, g.sideChain), ZEVO_OK);
    ASSERT_EQ(g.send.connect(g.ret.toBusWithSends()), ZEVO_OK);
    ASSERT_EQ(g.sideChain.connectTo(g.e1), ZEVO_OK);
    ASSERT_EQ(g.sideChain.connectTo(g.e0), ZEVO_OK);
    ASSERT_EQ(g.sideChain.connectToModulator(g.envelope), ZEVO_OK);
    g.rt.log->clear();

    ASSERT_EQ(g.send.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Effect.onDestroy(#62)", "Send.onDisconnect(#62, #40)",
                                                           "Bus.onRemovePostFaderEffect(#2, 0, #62)" }));
    g.rt.log->clear();
    ASSERT_EQ(g.sideChain.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls,
              concat(concat({ "Effect.onDestroy(#63)" },
                            inIdOrder(60, "SideChain.onDisconnectFrom(#63, #60)", 61, "SideChain.onDisconnectFrom(#63, #61)")),
                     { "SideChain.onDisconnectFromModulator(#63, #70)", "Bus.onRemovePostFaderEffect(#2, 0, #63)" }));
    EXPECT_EQ(g.find<BuiltInEffectModel>(guid(60))->mSideChainInputs.count(), 0);
    EXPECT_EQ(static_cast<EnvelopeModulatorModel*>(g.find<ModulatorModel>(guid(70)))->mSideChainInputs.count(), 0);
    g.rt.log->clear();
    ASSERT_EQ(g.e0.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Effect.onDestroy(#60)", "Bus.onRemovePreFaderEffect(#2, 0, #60)" }));
    EXPECT_EQ(g.find<BuiltInEffectModel>(guid(60)), nullptr);
    EXPECT_EQ(g.find<GroupBusModel>(guid(2))->mPreFaderEffects.count(), 0);
}

TEST(HandleDestroy, ParameterDisconnectsEveryLayout)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.l0.connectParameter(g.parameter), ZEVO_OK);
    ASSERT_EQ(g.l1.connectParameter(g.parameter), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.parameter.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls,
              inIdOrder(81, "Layout.onDisconnectParameter(#81)", 82, "Layout.onDisconnectParameter(#82)"));
    EXPECT_FALSE(guidIsValid(g.find<ParameterLayoutModel>(guid(81))->mParameter));
    EXPECT_EQ(g.find<ParameterModel>(guid(80)), nullptr);
}

TEST(HandleDestroy, AFailingObserverStopsTheDestroyWithTheCutsMadeSoFar)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.b.toBusWithInputs().add(g.c), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.b).preFaderEffects().add(0, g.e0), ZEVO_OK);
    g.rt.log->failNext("Bus.onRemovePreFaderEffect", ZEVO_ERR_MEMORY);
    EXPECT_EQ(g.b.destroy(), ZEVO_ERR_MEMORY);
    GroupBusModel* bus = g.find<GroupBusModel>(guid(3));
    ASSERT_NE(bus, nullptr) << "the model stays registered";
    EXPECT_EQ(bus->mInputs.count(), 0) << "the cuts made before the failure stay";
    EXPECT_EQ(bus->mPreFaderEffects.count(), 0);
    EXPECT_EQ(g.b.destroy(), ZEVO_OK) << "a second destroy finishes the job";
}

TEST(HandleDestroy, InputBusLeavesItsBusEffectsAndVCAs)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.a.toBusWithInputs().add(g.input), ZEVO_OK);
    ASSERT_EQ(static_cast<BusHandle&>(g.input).preFaderEffects().add(0, g.e0), ZEVO_OK);
    ASSERT_EQ(g.v0.strips().add(g.input), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.input.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Routable.onClearOutput(#30, #2)",
                                                           "Bus.onRemovePreFaderEffect(#30, 0, #60)",
                                                           "MixerStrip.onRemoveFromVCA(#30, #50)" }));
    EXPECT_EQ(g.find<GroupBusModel>(guid(2))->mInputs.count(), 0);
    EXPECT_EQ(g.find<VCAModel>(guid(50))->mStrips.count(), 0);
    EXPECT_EQ(g.a.destroy(), ZEVO_OK) << "the bus it fed can still go";
}

TEST(HandleDestroy, AnEffectFedByASideChainIsDisconnectedFirst)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.sideChain.connectTo(g.e0), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.e0.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls,
              (std::vector<std::string> { "Effect.onDestroy(#60)", "SideChain.onDisconnectFrom(#63, #60)" }));
    EXPECT_EQ(g.find<SideChainEffectModel>(guid(63))->mTargetEffects.count(), 0);

    // A new effect under the same id starts unconnected, and the side-chain can connect to it again.
    BuiltInEffectHandle again;
    ASSERT_EQ(g.rt.m->createBuiltInEffect(guid(60), 9, &again), ZEVO_OK);
    EXPECT_EQ(g.sideChain.connectTo(again), ZEVO_OK);

    // A target that loaded data names but that is gone does not keep the side-chain alive.
    EXPECT_EQ(g.find<SideChainEffectModel>(guid(63))->mTargetEffects.add(guid(777)), ZEVO_OK);
    EXPECT_EQ(g.sideChain.destroy(), ZEVO_OK);
    EXPECT_EQ(g.find<SideChainEffectModel>(guid(63)), nullptr);
    EXPECT_EQ(g.find<BuiltInEffectModel>(guid(60))->mSideChainInputs.count(), 0);
}

namespace {

/// The bus ids of every mixer record the monitoring hands to its in-process reader.
struct BusRecordLog
{
    std::vector<std::vector<ZEVO_GUID>> records;
    static ZEVO_RESULT collect(const void* packet, bool, void* user)
    {
        const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
        if (header->subtype != Monitoring::Buses)
            return ZEVO_OK;
        MixerMonitoringData record;
        ZEVO_CHECK_RESULT(Monitoring::readPacketData(header, &record));
        std::vector<ZEVO_GUID> ids;
        for (int i = 0; i < record.buses.count(); i++)
            ids.push_back(record.buses[i].busId);
        ((BusRecordLog*)user)->records.push_back(ids);
        return ZEVO_OK;
    }
    bool lastHas(uint32_t id) const
    {
        if (records.empty())
            return false;
        const std::vector<ZEVO_GUID>& last = records.back();
        return std::find(last.begin(), last.end(), guid(id)) != last.end();
    }
};

/// How the track goes: as the tool deletes it (out of its output, then destroyed), destroyed in one step, or
/// destroyed with a sub-track still routed into it.
struct TrackDeletion
{
    const char* name;
    bool unrouteFirst;
    bool withSubTrack;
};

} // namespace

// An edited event's audition instance keeps playing while a track is added and another deleted (event #12,
// master track #11, "Audio 1" #10 with its volume automated and modulated, "Audio 2" #13 added while the
// instance lives, sub-track #14). The deleted track's bus instance goes with its model: the monitoring's 20 ms
// bus walk, the instance's updates and its end never reach the freed model.
TEST(HandleDestroy, ATrackDeletedUnderALiveInstanceTakesItsBusInstanceAlong)
{
    const TrackDeletion cases[] = {
        { "unrouted, then destroyed", true, false },
        { "destroyed while routed", false, false },
        { "destroyed with a sub-track", true, true },
    };
    for (const TrackDeletion& c : cases) {
        SCOPED_TRACE(c.name);
        MixerGraph g;
        ASSERT_TRUE(g.rt.ready());
        Manager* m = g.rt.m;
        PlaybackSystem* playback = m->playbackSystem();
        ASSERT_EQ(g.eventMaster.toBusWithInputs().add(g.eventGroup), ZEVO_OK);
        ASSERT_EQ(PropertyModulatorListHandle(guid(10), g.rt.lookup(), 0).add(g.envelope), ZEVO_OK);
        ControllerHandle automation;
        ASSERT_EQ(m->createController(guid(94), guid(94), &automation), ZEVO_OK);
        ASSERT_EQ(PropertyControllerListHandle(guid(10), g.rt.lookup(), 0).add(automation), ZEVO_OK);
        GroupBusHandle sub;
        if (c.withSubTrack) {
            ASSERT_EQ(m->createGroupBus(guid(14), false, &sub), ZEVO_OK);
            ASSERT_EQ(g.eventGroup.toBusWithInputs().add(sub), ZEVO_OK);
        }
        EventInstance* instance = nullptr;
        ASSERT_EQ(playback->getOrCreateEventInstance(guid(12), TOOL_INDEX, &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        GroupBusHandle added;
        ASSERT_EQ(m->createGroupBus(guid(13), false, &added), ZEVO_OK);
        ASSERT_EQ(g.eventMaster.toBusWithInputs().add(added), ZEVO_OK);
        ASSERT_NE(playback->findBusInstance(guid(10), TOOL_INDEX), nullptr);
        ASSERT_NE(playback->findBusInstance(guid(13), TOOL_INDEX), nullptr) << "the added track plays at once";

        BusRecordLog log;
        ASSERT_EQ(m->monitoring()->setDataCallback(&BusRecordLog::collect, &log), ZEVO_OK);
        ASSERT_EQ(m->monitoring()->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);
        ASSERT_EQ(m->update(), ZEVO_OK);
        EXPECT_TRUE(log.lastHas(10));

        if (c.unrouteFirst) {
            ASSERT_EQ(g.eventMaster.toBusWithInputs().remove(g.eventGroup), ZEVO_OK);
        }
        ASSERT_EQ(g.eventGroup.destroy(), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(10), TOOL_INDEX), nullptr);
        EXPECT_EQ(playback->findBusInstance(guid(14), TOOL_INDEX), nullptr) << "nothing routes the sub-track in";
        // Every bus the walks reach has the model the runtime knows by its id.
        playback->forEachBusInstance([&](BusInstance* bus) {
            EXPECT_EQ(bus->model(), g.rt.lookup()->get<BusModel>(bus->id())) << GuidText(bus->id()).c_str();
        });
        BusInstance* master = instance->masterTrack();
        ASSERT_NE(master, nullptr);
        EXPECT_EQ(master->mInputs.count(), 1);
        EXPECT_EQ(master->mInputs.last()->id(), guid(13));

        log.records.clear();
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(m->update(), ZEVO_OK);
        EXPECT_FALSE(log.lastHas(10));
        EXPECT_TRUE(log.lastHas(13));
        EXPECT_TRUE(log.lastHas(11));

        if (c.withSubTrack) {
            // Routed again, the sub-track plays under the master track.
            ASSERT_EQ(g.eventMaster.toBusWithInputs().add(sub), ZEVO_OK);
            EXPECT_NE(playback->findBusInstance(guid(14), TOOL_INDEX), nullptr);
        }
        ASSERT_EQ(m->monitoring()->setDataCallback(nullptr, nullptr), ZEVO_OK);
        ASSERT_EQ(playback->destroyEventInstance(instance), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(13), TOOL_INDEX), nullptr);
        ASSERT_EQ(m->update(), ZEVO_OK);
    }
}

namespace {

/// How the mixer group goes: as the tool deletes it (the buses fed into it rerouted to its output first), or
/// destroyed with the buses still routed into it, which the destroy cuts.
struct MixerBusDeletion
{
    const char* name;
    bool rerouteFirst;
    bool throughNestedGroup;
};

ChannelGroup* parentOf(BusInstance* bus)
{
    ChannelGroup* parent = nullptr;
    EXPECT_EQ(bus->channelGroup()->getParentGroup(&parent), ZEVO_OK);
    return parent;
}

} // namespace

// An auditioned event (#12, input bus #30) plays into mixer group #3, which plays into the mixer's master #1
// (limited to 4 events, held as the mixer holds it); the group is deleted while the instance plays. The buses
// that played into the group's instance move to where the edit routes them (or to the engine's master when it
// cut them), and the group's instance leaves the walks: the monitoring's bus walk and the voice limits (counted
// on the way up as the event ends) never reach the freed model, and the event's sound reaches the output.
TEST(HandleDestroy, AMixerGroupDeletedUnderALiveInstanceHandsItsInputsOn)
{
    const MixerBusDeletion cases[] = {
        { "input rerouted to the group's output, then destroyed", true, false },
        { "destroyed with the input routed into it", false, false },
        { "destroyed with a group routed into it", false, true },
    };
    for (const MixerBusDeletion& c : cases) {
        SCOPED_TRACE(c.name);
        MixerGraph g;
        ASSERT_TRUE(g.rt.ready());
        Manager* m = g.rt.m;
        PlaybackSystem* playback = m->playbackSystem();
        ASSERT_EQ(g.event.assignInputBus(g.input), ZEVO_OK);
        ASSERT_EQ(g.master.toBusWithInputs().add(g.b), ZEVO_OK);
        if (c.throughNestedGroup) {
            ASSERT_EQ(g.b.toBusWithInputs().add(g.c), ZEVO_OK);
            ASSERT_EQ(g.c.toBusWithInputs().add(g.input), ZEVO_OK);
        } else {
            ASSERT_EQ(g.b.toBusWithInputs().add(g.input), ZEVO_OK);
        }
        ASSERT_EQ(static_cast<BusHandle&>(g.master).setMaximumPolyphony(4), ZEVO_OK);
        BusInstance* master = nullptr;
        ASSERT_EQ(playback->acquireBusInstance(guid(1), GLOBAL_INDEX, &master), ZEVO_OK);
        EventInstance* instance = nullptr;
        ASSERT_EQ(playback->getOrCreateEventInstance(guid(12), TOOL_INDEX, &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        BusInstance* input = playback->findBusInstance(guid(30), GLOBAL_INDEX);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(playback->findBusInstance(guid(3), GLOBAL_INDEX), nullptr);
        ASSERT_EQ(master->polyphonyEvents().count(), 1);
        // The bus that played into the group: the input bus, or the nested group.
        BusInstance* feeder = c.throughNestedGroup ? playback->findBusInstance(guid(4), GLOBAL_INDEX) : input;
        ASSERT_NE(feeder, nullptr);
        BusRecordLog log;
        ASSERT_EQ(m->monitoring()->setDataCallback(&BusRecordLog::collect, &log), ZEVO_OK);
        ASSERT_EQ(m->monitoring()->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);

        if (c.rerouteFirst) {
            ASSERT_EQ(g.b.toBusWithInputs().remove(g.input), ZEVO_OK);
            ASSERT_EQ(g.master.toBusWithInputs().add(g.input), ZEVO_OK);
        }
        ASSERT_EQ(g.b.destroy(), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(3), GLOBAL_INDEX), nullptr);
        playback->forEachBusInstance([&](BusInstance* bus) {
            EXPECT_EQ(bus->model(), g.rt.lookup()->get<BusModel>(bus->id())) << GuidText(bus->id()).c_str();
            EXPECT_TRUE(!bus->output() || bus->output()->model()) << GuidText(bus->id()).c_str();
        });
        ChannelGroup* engineMaster = nullptr;
        ASSERT_EQ(m->system()->getMasterChannelGroup(&engineMaster), ZEVO_OK);
        if (c.rerouteFirst) {
            EXPECT_EQ(feeder->output(), master);
            EXPECT_EQ(parentOf(feeder), master->channelGroup());
            EXPECT_EQ(parentOf(master), engineMaster);
        } else {
            EXPECT_EQ(feeder->output(), nullptr) << "the destroy cut its routing";
            EXPECT_EQ(parentOf(feeder), engineMaster);
        }
        if (c.throughNestedGroup) {
            EXPECT_EQ(input->output(), feeder);
            EXPECT_EQ(parentOf(input), feeder->channelGroup());
        }
        EXPECT_EQ(parentOf(instance->masterTrack()), input->channelGroup()) << "the event still plays into its bus";
        // The event counts on master only while it plays into it.
        EXPECT_EQ(master->polyphonyEvents().count(), c.rerouteFirst ? 1 : 0);

        // The empty event ends in these updates and leaves the voice limits on its way up.
        log.records.clear();
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(m->update(), ZEVO_OK);
        EXPECT_FALSE(log.lastHas(3));
        EXPECT_TRUE(log.lastHas(1));
        EXPECT_EQ(c.throughNestedGroup, log.lastHas(4));
        EXPECT_EQ(master->polyphonyEvents().count(), 0);

        ASSERT_EQ(m->monitoring()->setDataCallback(nullptr, nullptr), ZEVO_OK);
        ASSERT_EQ(playback->destroyEventInstance(instance), ZEVO_OK);
        ASSERT_EQ(playback->releaseBusInstance(master), ZEVO_OK);
        ASSERT_EQ(m->update(), ZEVO_OK);
    }
}

// A return bus (#40, into the mixer's master) deleted while its instance is held, as a send of a playing event
// holds it: the instance leaves the repository with the model, and the monitoring's bus walk goes on without it.
TEST(HandleDestroy, AReturnBusDeletedWhileItsInstanceIsHeldLeavesTheBusWalk)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    Manager* m = g.rt.m;
    PlaybackSystem* playback = m->playbackSystem();
    ASSERT_EQ(g.master.toBusWithInputs().add(g.ret), ZEVO_OK);
    BusInstance* held = nullptr;
    ASSERT_EQ(playback->acquireBusInstance(guid(40), GLOBAL_INDEX, &held), ZEVO_OK);
    BusRecordLog log;
    ASSERT_EQ(m->monitoring()->setDataCallback(&BusRecordLog::collect, &log), ZEVO_OK);
    ASSERT_EQ(m->monitoring()->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);
    ASSERT_EQ(m->update(), ZEVO_OK);
    EXPECT_TRUE(log.lastHas(40));

    ASSERT_EQ(g.ret.destroy(), ZEVO_OK);
    EXPECT_EQ(playback->findBusInstance(guid(40), GLOBAL_INDEX), nullptr);
    playback->forEachBusInstance([&](BusInstance* bus) {
        EXPECT_EQ(bus->model(), g.rt.lookup()->get<BusModel>(bus->id())) << GuidText(bus->id()).c_str();
    });
    log.records.clear();
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(m->update(), ZEVO_OK);
    EXPECT_FALSE(log.lastHas(40));
    EXPECT_TRUE(log.lastHas(1));
    ASSERT_EQ(m->monitoring()->setDataCallback(nullptr, nullptr), ZEVO_OK);
    ASSERT_EQ(playback->releaseBusInstance(held), ZEVO_OK);
    ASSERT_EQ(m->update(), ZEVO_OK);
}

// The tool stopping takes every object down in turn while an audition (#12, input bus #30 into the mixer's
// master #1, held as the mixer holds it) still plays: the event's input bus goes first, then the master it
// played into (the event's model, taking its instances along, may go between). The input bus's instance leaves
// the repository with its model, so the master's going never reads the freed model through it, and the
// audition plays on until it is let go.
TEST(HandleDestroy, TheWholeMixerGoingUnderAnAuditionLeavesNoBusOnAFreedModel)
{
    const bool eventGoesToo[] = { false, true };
    for (bool withEvent : eventGoesToo) {
        SCOPED_TRACE(withEvent ? "the event's model goes too" : "the event's model stays");
        MixerGraph g;
        ASSERT_TRUE(g.rt.ready());
        Manager* m = g.rt.m;
        PlaybackSystem* playback = m->playbackSystem();
        ASSERT_EQ(g.event.assignInputBus(g.input), ZEVO_OK);
        ASSERT_EQ(g.master.toBusWithInputs().add(g.input), ZEVO_OK);
        BusInstance* master = nullptr;
        ASSERT_EQ(playback->acquireBusInstance(guid(1), GLOBAL_INDEX, &master), ZEVO_OK);
        EventInstance* instance = nullptr;
        ASSERT_EQ(playback->getOrCreateEventInstance(guid(12), TOOL_INDEX, &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        BusInstance* input = playback->findBusInstance(guid(30), GLOBAL_INDEX);
        ASSERT_NE(input, nullptr);
        ASSERT_EQ(input->output(), master);

        ASSERT_EQ(g.input.destroy(), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(30), GLOBAL_INDEX), nullptr);
        playback->forEachBusInstance([&](BusInstance* bus) {
            EXPECT_EQ(bus->model(), g.rt.lookup()->get<BusModel>(bus->id())) << GuidText(bus->id()).c_str();
        });
        if (withEvent) {
            ASSERT_EQ(g.event.destroy(), ZEVO_OK);
        }
        ASSERT_EQ(g.master.destroy(), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(1), GLOBAL_INDEX), nullptr);
        if (!withEvent) {
            EXPECT_EQ(parentOf(instance->masterTrack()), input->channelGroup()) << "the audition still plays";
        }
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(m->update(), ZEVO_OK);

        if (!withEvent) {
            ASSERT_EQ(playback->destroyEventInstance(instance), ZEVO_OK);
        }
        ASSERT_EQ(playback->releaseBusInstance(master), ZEVO_OK);
        ASSERT_EQ(m->update(), ZEVO_OK);
    }
}

// An auditioned event (#12) has a return track (#41, into its master track #11) beside its track #10; the return
// track is deleted while the instance plays, as the tool deletes it (out of the master track first) or in one
// step. Its instance goes with its model: 100 updates with the monitoring's bus walk on never reach the freed
// model, and the event plays on through its other tracks.
TEST(HandleDestroy, AReturnTrackDeletedUnderALiveInstanceTakesItsBusInstanceAlong)
{
    const bool unrouteFirst[] = { true, false };
    for (bool unroute : unrouteFirst) {
        SCOPED_TRACE(unroute ? "unrouted, then destroyed" : "destroyed while routed");
        MixerGraph g;
        ASSERT_TRUE(g.rt.ready());
        Manager* m = g.rt.m;
        PlaybackSystem* playback = m->playbackSystem();
        ReturnBusHandle track;
        ASSERT_EQ(m->createReturnBus(guid(41), false, &track), ZEVO_OK);
        ASSERT_EQ(g.eventMaster.toBusWithInputs().add(g.eventGroup), ZEVO_OK);
        ASSERT_EQ(g.eventMaster.toBusWithInputs().add(track), ZEVO_OK);
        EventInstance* instance = nullptr;
        ASSERT_EQ(playback->getOrCreateEventInstance(guid(12), TOOL_INDEX, &instance), ZEVO_OK);
        ASSERT_EQ(instance->start(), ZEVO_OK);
        ASSERT_NE(playback->findBusInstance(guid(41), TOOL_INDEX), nullptr);

        BusRecordLog log;
        ASSERT_EQ(m->monitoring()->setDataCallback(&BusRecordLog::collect, &log), ZEVO_OK);
        ASSERT_EQ(m->monitoring()->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);
        ASSERT_EQ(m->update(), ZEVO_OK);
        EXPECT_TRUE(log.lastHas(41));

        if (unroute) {
            ASSERT_EQ(g.eventMaster.toBusWithInputs().remove(track), ZEVO_OK);
        }
        ASSERT_EQ(track.destroy(), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(41), TOOL_INDEX), nullptr);
        playback->forEachBusInstance([&](BusInstance* bus) {
            EXPECT_EQ(bus->model(), g.rt.lookup()->get<BusModel>(bus->id())) << GuidText(bus->id()).c_str();
        });
        BusInstance* master = instance->masterTrack();
        ASSERT_NE(master, nullptr);
        ASSERT_EQ(master->mInputs.count(), 1);
        EXPECT_EQ(master->mInputs.last()->id(), guid(10));

        log.records.clear();
        for (int i = 0; i < 100; i++)
            ASSERT_EQ(m->update(), ZEVO_OK);
        ASSERT_FALSE(log.records.empty());
        for (const std::vector<ZEVO_GUID>& record : log.records)
            EXPECT_EQ(std::find(record.begin(), record.end(), guid(41)), record.end());
        EXPECT_TRUE(log.lastHas(10));
        EXPECT_TRUE(log.lastHas(11));

        ASSERT_EQ(m->monitoring()->setDataCallback(nullptr, nullptr), ZEVO_OK);
        ASSERT_EQ(playback->destroyEventInstance(instance), ZEVO_OK);
        EXPECT_EQ(playback->findBusInstance(guid(10), TOOL_INDEX), nullptr);
        ASSERT_EQ(m->update(), ZEVO_OK);
    }
}
