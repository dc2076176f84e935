// A transition region's lists through its handle: parameter conditions, its destination, the instruments of
// its transition timeline and the mapping of its lead curves.
#include "timeline_graph.h"

#include "zevo_instrumentmodel.h"

#include <cmath>
#include <limits>

using namespace Zevo;
using HandleTest::TimelineGraph;
using RuntimeTest::guid;

// Covers what the region handle accepts and refuses for conditions, destination and curve mapping.
// A mapping is refused once the region has another mapping, a lead-in curve or a lead-out curve,
// and each of these is a separate row because each has its own assertion.
TEST(HandleTransition, ConditionsDestinationAndMappingTable)
{
    // Every ordered comparison with NaN is false, so a check that refuses min > max lets a NaN
    // bound through, while one that demands min <= max would not. The row below pins acceptance.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto mapping = [](uint32_t n) {
        // Static, so the returned address outlives the call, and shared by every copy of the
        // lambda. Each call overwrites the id: after mapping(130) then mapping(131), both pointers
        // read 131. Use a pointer before asking for the next.
        static ZEVO_GUID id;
        id = guid(n);
        return &id;
    };
    // A row holds a name, an optional preparation, the call under test, its result, the assertion
    // text and the calls that must be told. Calls told during the preparation are not listed. In
    // the expected text #83 is the timeline, #110 the region and #80 the parameter; a refused call
    // has an empty list.
    HandleTest::runEditCases<TimelineGraph>({
        {"a condition", nullptr, [](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, 0.25f, 0.75f); }, ZEVO_OK,
         "", {"Timeline.onAddParameterCondition(#83, #110, #80, 0.25, 0.75)"}},
        {"a condition of one value", nullptr, [](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, 0.5f, 0.5f); },
         ZEVO_OK, "", {"Timeline.onAddParameterCondition(#83, #110, #80, 0.5, 0.5)"}},
        {"a NaN bound passes", nullptr, [=](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, nan, 1.0f); },
         ZEVO_OK, "", {"Timeline.onAddParameterCondition(#83, #110, #80, nan, 1)"}},
        {"a reversed condition", nullptr, [](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, 2.0f, 1.0f); },
         ZEVO_ERR_INVALID_PARAM, "min <= max", {}},
        {"a parameter that does not resolve", nullptr,
         [](TimelineGraph& g) { return g.region.addParameterCondition(ParameterHandle(guid(999), g.rt.lookup()), 0.0f, 1.0f); },
         ZEVO_ERR_INVALID_PARAM, "param.isValid()", {}},
        {"a condition on a region that is gone", [](TimelineGraph& g) { EXPECT_EQ(TransitionRegionHandle(g.region).destroy(), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.addParameterCondition(g.parameter, 0.0f, 1.0f); }, ZEVO_ERR_INVALID_HANDLE, "false", {}},
        {"remove the nearest condition, told with the bounds given",
         [](TimelineGraph& g) {
             // The far candidate: asked to remove (4.9, 6.2), its bounds are off by 4.9 and 5.2.
             EXPECT_EQ(g.region.addParameterCondition(g.parameter, 0.0f, 1.0f), ZEVO_OK);
             // The near candidate, off by only 0.1 and 0.2. The bounds need not match exactly, and
             // the call told carries 4.9 and 6.2 as asked, not the stored 5 and 6.
             EXPECT_EQ(g.region.addParameterCondition(g.parameter, 5.0f, 6.0f), ZEVO_OK);
         },
         [](TimelineGraph& g) { return g.region.removeParameterCondition(g.parameter, 4.9f, 6.2f); }, ZEVO_OK, "",
         {"Timeline.onRemoveParameterCondition(#83, #110, #80, 4.9, 6.2)"}},
        {"remove from no conditions", nullptr, [](TimelineGraph& g) { return g.region.removeParameterCondition(g.parameter, 0.0f, 1.0f); },
         ZEVO_ERR_INVALID_PARAM, "", {}},
        {"remove a condition of another parameter",
         [](TimelineGraph& g) { EXPECT_EQ(g.region.addParameterCondition(g.parameter, 0.0f, 1.0f), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.removeParameterCondition(g.angle, 0.0f, 1.0f); }, ZEVO_ERR_INVALID_PARAM, "", {}},
        {"clear a destination that is not set is still told", nullptr, [](TimelineGraph& g) { return g.region.clearDestination(); },
         ZEVO_OK, "", {"Timeline.onClearTransitionDestination(#83, #110)"}},
        {"a curve mapping", nullptr, [=](TimelineGraph& g) { return g.region.assignCurveMapping(mapping(130)); }, ZEVO_OK, "",
         {"Timeline.onAssignCurveMapping(#83, #110, #130)"}},
        {"a second curve mapping", [=](TimelineGraph& g) { EXPECT_EQ(g.region.assignCurveMapping(mapping(130)), ZEVO_OK); },
         [=](TimelineGraph& g) { return g.region.assignCurveMapping(mapping(131)); }, ZEVO_ERR_INVALID_PARAM,
         "!transitionTimeline.mCurveMapping.isValid()", {}},
        {"a curve mapping after a lead-in curve",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadInCurve(g.inputsOf(guid(10)), guid(122), &c), ZEVO_OK); },
         [=](TimelineGraph& g) { return g.region.assignCurveMapping(mapping(130)); }, ZEVO_ERR_INVALID_PARAM,
         "transitionTimeline.mLeadInCurves.isEmpty()", {}},
        {"a curve mapping after a lead-out curve",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadOutCurve(g.inputsOf(guid(10)), guid(122), &c), ZEVO_OK); },
         [=](TimelineGraph& g) { return g.region.assignCurveMapping(mapping(130)); }, ZEVO_ERR_INVALID_PARAM,
         "transitionTimeline.mLeadOutCurves.isEmpty()", {}},
        {"no mapping id", nullptr, [](TimelineGraph& g) { return g.region.assignCurveMapping(nullptr); }, ZEVO_ERR_INVALID_PARAM,
         "mapping", {}},
    });
}

// An instrument can have one placement at a time, and the result code shows which rule stopped the
// call. An instrument that is placed elsewhere, or not placed when it should be, gives
// ZEVO_ERR_INVALID_PARAM. An instrument whose own timeline id disagrees with the list gives
// ZEVO_ERR_INTERNAL.
TEST(HandleTransition, InstrumentsTable)
{
    // The rows capture this lambda by reference, so it has to stay in scope while they run.
    auto t = [](TimelineGraph& g) -> TransitionTimelineHandle { return g.region.transitionTimeline(); };
    // Two rows reach the internal error by different ways. One writes an entry straight into the
    // region's model, so the instrument still looks free and only the list check catches it. The
    // other removes a time-locked instrument through the triggered list: its timeline id matches,
    // but the search in that list finds nothing.
    HandleTest::runEditCases<TimelineGraph>({
        {"a time-locked instrument", nullptr, [&](TimelineGraph& g) { return t(g).addTimelockedInstrument(g.instrument, 10, 20); },
         ZEVO_OK, "", {"Timeline.onAddTransitionTimelockedInstrument(#83, #110, #20, 10, 20)"}},
        {"a triggered instrument", nullptr, [&](TimelineGraph& g) { return t(g).addTriggeredInstrument(g.instrument, 10, 20); },
         ZEVO_OK, "", {"Timeline.onAddTransitionTriggeredInstrument(#83, #110, #20, 10, 20)"}},
        {"an instrument on the timeline itself",
         [](TimelineGraph& g) { EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 1), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).addTimelockedInstrument(g.instrument, 0, 1); }, ZEVO_ERR_INVALID_PARAM,
         "!instrument->timeline().isValid()", {}},
        {"a triggered instrument on the time-locked list",
         [&](TimelineGraph& g) { EXPECT_EQ(t(g).addTriggeredInstrument(g.instrument, 0, 1), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).addTimelockedInstrument(g.instrument, 0, 1); }, ZEVO_ERR_INVALID_PARAM,
         "!instrument->timeline().isValid()", {}},
        {"an instrument in a playlist", [](TimelineGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).addTriggeredInstrument(g.instrument, 0, 1); }, ZEVO_ERR_INVALID_PARAM,
         "!instrument->parentInstrument().isValid()", {}},
        {"a list that still holds a freed instrument",
         [](TimelineGraph& g) { EXPECT_EQ(g.regionModel(110)->mTriggeredInstruments.add(TimelineEntry { guid(20), 0, 1 }), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).addTriggeredInstrument(g.instrument, 0, 1); }, ZEVO_ERR_INTERNAL,
         "!list->contains(instrument->id())", {}},
        {"an instrument that does not resolve", nullptr,
         [&](TimelineGraph& g) { return t(g).addTriggeredInstrument(MixinValue<InstrumentHandle>(guid(999), g.rt.lookup()), 0, 1); },
         ZEVO_ERR_INVALID_HANDLE, "instrument != 0", {}},
        {"remove", [&](TimelineGraph& g) { EXPECT_EQ(t(g).addTimelockedInstrument(g.instrument, 10, 20), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).removeTimelockedInstrument(g.instrument); }, ZEVO_OK, "",
         {"Timeline.onRemoveTransitionTimelockedInstrument(#83, #110, #20)"}},
        {"remove an instrument that is elsewhere", nullptr, [&](TimelineGraph& g) { return t(g).removeTriggeredInstrument(g.instrument); },
         ZEVO_ERR_INVALID_PARAM, "instrument->timeline() == info.timeline->id()", {}},
        {"remove from the other list", [&](TimelineGraph& g) { EXPECT_EQ(t(g).addTimelockedInstrument(g.instrument, 10, 20), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).removeTriggeredInstrument(g.instrument); }, ZEVO_ERR_INTERNAL, "it.isValid()", {}},
        {"move: told with the new values only",
         [&](TimelineGraph& g) { EXPECT_EQ(t(g).addTriggeredInstrument(g.instrument, 10, 20), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).repositionTriggeredInstrument(g.instrument, 30, 40); }, ZEVO_OK, "",
         {"Timeline.onRepositionTransitionTriggeredInstrument(#83, #110, #20, 30, 40)"}},
        {"move a time-locked instrument",
         [&](TimelineGraph& g) { EXPECT_EQ(t(g).addTimelockedInstrument(g.instrument, 10, 20), ZEVO_OK); },
         [&](TimelineGraph& g) { return t(g).repositionTimelockedInstrument(g.instrument, 5, 6); }, ZEVO_OK, "",
         {"Timeline.onRepositionTransitionTimelockedInstrument(#83, #110, #20, 5, 6)"}},
        {"move an instrument that is elsewhere", nullptr,
         [&](TimelineGraph& g) { return t(g).repositionTimelockedInstrument(g.instrument, 5, 6); }, ZEVO_ERR_INVALID_PARAM,
         "instrument->timeline() == info.timeline->id()", {}},
    });
}

// The list is ordered by parameter id, then minimum, then maximum, whatever the order of adding.
TEST(HandleTransition, ConditionsKeepParameterThenRangeOrderAndWarnOfDuplicates)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    // Set up before the first add, because the warnings are logged by the adds themselves.
    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    // Added first but expected last among this parameter's ranges, since its minimum of 5 is the
    // largest.
    ASSERT_EQ(g.region.addParameterCondition(g.parameter, 5.0f, 6.0f), ZEVO_OK);
    ASSERT_EQ(g.region.addParameterCondition(g.angle, 1.0f, 2.0f), ZEVO_OK);
    ASSERT_EQ(g.region.addParameterCondition(g.parameter, 1.0f, 9.0f), ZEVO_OK);
    // Shares its minimum with (1, 9), so only the maximum can decide which of the two comes first.
    ASSERT_EQ(g.region.addParameterCondition(g.parameter, 1.0f, 3.0f), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Adding duplicate parameter condition")) << "a second range for a parameter is allowed, with a warning";
    // The warning quotes (1, 9) although (5, 6) was added earlier: (1, 9) is the parameter's first
    // range in list order at that moment.
    EXPECT_TRUE(capture.contains("with range (1.000000,3.000000), already has a range (1.000000,9.000000)"));

    // A reference to the live list, so the checks after the removal see the changed contents.
    const DynamicArray<ParameterCondition>& c = g.regionModel(110)->mConditions;
    ASSERT_EQ(c.count(), 4);
    const ZEVO_GUID p = guid(80), a = guid(86);
    // Which of the two ids sorts first depends on their bytes, so it is computed here instead of
    // assumed from 80 and 86.
    const bool parameterFirst = guidCompareBytes(p, a) < 0;
    // Index of the parameter's first range. If the parameter sorts first, its ranges fill 0 to 2
    // and the angle is at 3; otherwise the angle is at 0 and the ranges fill 1 to 3.
    const int base = parameterFirst ? 0 : 1;
    EXPECT_TRUE(c[parameterFirst ? 3 : 0].parameter == a);
    EXPECT_EQ(c[base].minimum, 1.0f);
    EXPECT_EQ(c[base].maximum, 3.0f);
    // With equal minimums the smaller maximum goes first, giving (1, 3), (1, 9), (5, 6) from base
    // on.
    EXPECT_EQ(c[base + 1].maximum, 9.0f);
    EXPECT_EQ(c[base + 2].minimum, 5.0f);

    // The nearest of the parameter's ranges goes, the first of equals.
    ASSERT_EQ(g.region.removeParameterCondition(g.parameter, 1.0f, 6.0f), ZEVO_OK);
    ASSERT_EQ(c.count(), 3);
    // Against (1, 6) both ranges match the minimum and miss the maximum by 3, while (5, 6) misses
    // the minimum by 4. With (1, 3) gone, (1, 9) moves down to base; the angle's place does not
    // affect this.
    EXPECT_EQ(c[base].maximum, 9.0f) << "(1,3) and (1,9) are equally near: the first goes";
}

// An instrument on a region's transition timeline counts as placed on the timeline that owns the
// region, so no timeline takes it a second time until it is removed.
TEST(HandleTransition, ATransitionPlacementBlocksTimelinesAndIsDetachedOnDestroy)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    TimelineHandle other;
    // A second, unrelated timeline, so that the refusal is seen on a foreign timeline as well as
    // on the region's own.
    ASSERT_EQ(g.rt.m->createTimeline(guid(85), &other), ZEVO_OK);
    ASSERT_EQ(g.region.addTriggeredInstrument(g.instrument, 0, 10), ZEVO_OK);
    // The instrument records the owning timeline, 83, and not the region, 110.
    EXPECT_TRUE(g.find<WaveformInstrumentModel>(guid(20))->timeline() == guid(83));
    {
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(other.timeLockedInstruments().add(g.instrument, 0, 1), ZEVO_ERR_INVALID_PARAM);
        EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 1), ZEVO_ERR_INVALID_PARAM);
    }
    // Drops the calls told by the setup, so that front() below is the first call the destroy
    // itself tells.
    g.rt.log->clear();
    ASSERT_EQ(g.instrument.destroy(), ZEVO_OK) << "destroying the instrument takes it off the transition timeline";
    // The removal must be told before anything else that the destroy tells.
    EXPECT_EQ(g.rt.log->calls.front(), "Timeline.onRemoveTransitionTriggeredInstrument(#83, #110, #20)");
    EXPECT_EQ(g.regionModel(110)->mTriggeredInstruments.count(), 0);
}
