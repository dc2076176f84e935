// Links made through handles: an event's input bus, master track and timeline, and a layout's parameter,
// with the notifications they send and the refusals that leave the graph as it was.
#include "mixer_graph.h"

#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::EditCase;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

// Runs handle edits on a fresh mixer graph and checks three things about each: the result code,
// the condition text reported by a refusal, and the observer calls. The two tables hand their rows
// to a shared runner, where an optional setup brings the graph into the state that the edit then
// meets. The other two tests build the graph themselves and read the models directly, because a
// link is stored on both ends and the notifications show neither. Ids such as #84 in the expected
// calls are the numbers given to guid().
TEST(HandleConnect, EventAssignmentTable)
{
    // The failing condition shows which check comes first. In "a second timeline", #83 is already
    // owned by #84, so both the event's own slot and isInUse() would refuse it; the expected text
    // is the slot check. "A second master track" works the same way, as #11 already has a parent.
    // An event that does not resolve gives ZEVO_ERR_INVALID_HANDLE, while an argument that does
    // not resolve gives ZEVO_ERR_INVALID_PARAM.
    HandleTest::runEditCases<MixerGraph>({
        {"input bus", nullptr, [](MixerGraph& g) { return g.bare.assignInputBus(g.input); }, ZEVO_OK, "",
         {"Event.onAssignInputBus(#84, #30)"}},
        {"a second input bus", [](MixerGraph& g) { EXPECT_EQ(g.bare.assignInputBus(g.input), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.assignInputBus(g.input); }, ZEVO_ERR_INVALID_PARAM, "!evt->inputBus().isValid()", {}},
        {"an input bus that does not resolve", nullptr,
         [](MixerGraph& g) { return g.bare.assignInputBus(InputBusHandle(guid(998), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "bus", {}},
        {"an event that does not resolve", nullptr,
         [](MixerGraph& g) { return EventHandle(guid(999), g.rt.lookup()).assignInputBus(g.input); }, ZEVO_ERR_INVALID_HANDLE,
         "evt", {}},
        {"master track", nullptr,
         [](MixerGraph& g) {
             // A new bus is needed here: the graph's own two are refused in the rows below, one
             // for being global and the other for having a parent event.
             MasterBusHandle track;
             EXPECT_EQ(g.rt.m->createMasterBus(guid(85), false, &track), ZEVO_OK);
             // The bus is created inside the edit rather than in the setup, so the log is emptied
             // here to leave just the assignment to compare.
             g.rt.log->clear();
             return g.bare.assignMasterTrack(track);
         },
         ZEVO_OK, "", {"Event.onAssignMasterTrack(#84, #85)"}},
        {"the mixer's master bus", nullptr, [](MixerGraph& g) { return g.bare.assignMasterTrack(g.master); },
         ZEVO_ERR_INVALID_PARAM, "!masterTrack->isGlobal()", {}},
        {"another event's master track", nullptr, [](MixerGraph& g) { return g.bare.assignMasterTrack(g.eventMaster); },
         ZEVO_ERR_INVALID_PARAM, "!masterTrack->parent().isValid()", {}},
        {"a second master track", nullptr, [](MixerGraph& g) { return g.event.assignMasterTrack(g.eventMaster); },
         ZEVO_ERR_INVALID_PARAM, "!evt->masterTrack().isValid()", {}},
        {"a master track that does not resolve", nullptr,
         [](MixerGraph& g) { return g.bare.assignMasterTrack(MasterBusHandle(guid(998), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "masterTrack", {}},
        {"timeline", nullptr, [](MixerGraph& g) { return g.bare.assignTimeline(g.timeline); }, ZEVO_OK, "",
         {"Event.onAssignTimeline(#84, #83)"}},
        {"a timeline another event owns", [](MixerGraph& g) { EXPECT_EQ(g.event.assignTimeline(g.timeline), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.assignTimeline(g.timeline); }, ZEVO_ERR_INVALID_PARAM, "!timeline->isInUse()", {}},
        {"a second timeline", [](MixerGraph& g) { EXPECT_EQ(g.bare.assignTimeline(g.timeline), ZEVO_OK); },
         [](MixerGraph& g) { return g.bare.assignTimeline(TimelineHandle(guid(83), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "!evt->timeline().isValid()", {}},
        {"a timeline that does not resolve", nullptr,
         [](MixerGraph& g) { return g.bare.assignTimeline(TimelineHandle(guid(998), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "timeline", {}},
    });
}

TEST(HandleConnect, AssignmentsWriteBothSides)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.bare.assignInputBus(g.input), ZEVO_OK);
    ASSERT_EQ(g.bare.assignTimeline(g.timeline), ZEVO_OK);
    EXPECT_TRUE(g.find<InputBusModel>(guid(30))->mOwnerEvent == guid(84));
    EXPECT_TRUE(g.find<TimelineModel>(guid(83))->mOwner == guid(84));
    // This test never assigns #11 to #12; the graph arrives with that link made, and it must hold
    // on both sides too.
    EXPECT_TRUE(g.find<MasterBusModel>(guid(11))->mOwnerEvent == guid(12));
    EXPECT_TRUE(g.find<EventModel>(guid(12))->masterTrack() == guid(11));
    // The input bus's previous owner is simply overwritten.
    ASSERT_EQ(g.event.assignInputBus(g.input), ZEVO_OK);
    // #30 goes from #84 to #12 because the input bus check looks at the receiving event's slot,
    // not at the bus's owner. A timeline in the same position is refused.
    EXPECT_TRUE(g.find<InputBusModel>(guid(30))->mOwnerEvent == guid(12));
}

TEST(HandleConnect, LayoutParameterTable)
{
    // Two setups write one side of the link straight into a model, giving half-made links. With
    // #81 already in the parameter's list but no parameter on the layout, the layout's check
    // passes and the sorted list refuses the duplicate: an equal id is not less than the one it
    // meets. In the opposite case the layout names #80, whose list lacks #81, so the disconnect
    // fails on the list lookup.
    HandleTest::runEditCases<MixerGraph>({
        {"connect", nullptr, [](MixerGraph& g) { return g.l0.connectParameter(g.parameter); }, ZEVO_OK, "",
         {"Layout.onConnectParameter(#81, #80)"}},
        {"connect a layout that has a parameter", [](MixerGraph& g) { EXPECT_EQ(g.l0.connectParameter(g.parameter), ZEVO_OK); },
         [](MixerGraph& g) { return g.l0.connectParameter(g.parameter); }, ZEVO_ERR_INTERNAL, "!layout->parameter().isValid()", {}},
        {"a parameter handle that does not resolve", nullptr,
         [](MixerGraph& g) { return g.l0.connectParameter(ParameterHandle(guid(998), g.rt.lookup())); }, ZEVO_ERR_INVALID_HANDLE,
         "parameterHandle.isValid()", {}},
        {"a parameter that lists the layout already",
         [](MixerGraph& g) { EXPECT_EQ(g.find<ParameterModel>(guid(80))->mLayouts.add(guid(81)), ZEVO_OK); },
         [](MixerGraph& g) { return g.l0.connectParameter(g.parameter); }, ZEVO_ERR_INVALID_PARAM,
         "current == &mHead || value < current->mData", {}},
        {"disconnect", [](MixerGraph& g) { EXPECT_EQ(g.l0.connectParameter(g.parameter), ZEVO_OK); },
         [](MixerGraph& g) { return g.l0.disconnectParameter(); }, ZEVO_OK, "", {"Layout.onDisconnectParameter(#81)"}},
        {"disconnect without a parameter", nullptr, [](MixerGraph& g) { return g.l0.disconnectParameter(); },
         ZEVO_ERR_INVALID_HANDLE, "parameter != 0", {}},
        {"disconnect from a parameter that does not list the layout",
         [](MixerGraph& g) { g.find<ParameterLayoutModel>(guid(81))->mParameter = guid(80); },
         [](MixerGraph& g) { return g.l0.disconnectParameter(); }, ZEVO_ERR_INTERNAL, "isValid(*e)", {}},
        {"a layout that does not resolve", nullptr,
         [](MixerGraph& g) { return ParameterLayoutHandle(guid(999), g.rt.lookup()).disconnectParameter(); },
         ZEVO_ERR_INVALID_HANDLE, "layout != 0", {}},
    });
}

TEST(HandleConnect, ParameterKeepsItsLayoutsInIdOrder)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // #82 is connected before #81, so the list's order has to come from comparing ids and not from
    // the order of the calls.
    ASSERT_EQ(g.l1.connectParameter(g.parameter), ZEVO_OK);
    ASSERT_EQ(g.l0.connectParameter(g.parameter), ZEVO_OK);
    ParameterModel* p = g.find<ParameterModel>(guid(80));
    // This stops the test on a wrong count, since both elements are indexed next.
    ASSERT_EQ(p->mLayouts.count(), 2);
    // The order is by GUID bytes, so the check compares the two entries instead of assuming that
    // #81 comes before #82.
    EXPECT_LT(guidCompareBytes(p->mLayouts[0], p->mLayouts[1]), 0);
    EXPECT_TRUE(g.find<ParameterLayoutModel>(guid(82))->mParameter == guid(80));
}
