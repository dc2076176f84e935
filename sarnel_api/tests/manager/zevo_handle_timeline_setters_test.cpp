// Setters of markers, tempo markers, transition regions and transition timelines: the checks, the values
// written, the orders restored and the notifications.
#include "timeline_graph.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

using namespace Zevo;
using HandleTest::TimelineGraph;
using RuntimeTest::guid;

namespace {

// Creates the marker on the graph's timeline and hands its handle back. EXPECT is used because
// gtest's ASSERT macros return without a value and so do not compile in a function that returns
// one; after a failed create the test goes on with whatever the handle then holds.
NamedMarkerHandle namedMarker(TimelineGraph& g, uint32_t id)
{
    NamedMarkerHandle h;
    EXPECT_EQ(g.timeline.createNamedMarker(guid(id), &h), ZEVO_OK);
    return h;
}

// Creation takes no position, so the marker is placed by a second step, a real setPosition. That
// step also reports onSetTempoMarkerPosition to the observers, so a test that compares the call
// log has to clear it after using this helper.
TempoMarkerHandle tempoMarker(TimelineGraph& g, uint32_t id, uint32_t position)
{
    TempoMarkerHandle h;
    EXPECT_EQ(g.timeline.createTempoMarker(guid(id), &h), ZEVO_OK);
    EXPECT_EQ(h.setPosition(position), ZEVO_OK);
    return h;
}

// Reads the model's own array from front to back, so the result is the stored order and not a
// sorted copy. It relies on word 1 of a test id holding the number that was passed to guid().
std::vector<uint32_t> tempoOrder(TimelineGraph& g)
{
    std::vector<uint32_t> out;
    const DynamicArray<TempoMarker>& m = g.timelineModel()->mTempoMarkers;
    for (int i = 0; i < m.count(); i++)
        out.push_back(guidWord(m[i].mID, 1));
    return out;
}

// memcmp compares the ids byte by byte as they lie in memory, which need not agree with the order
// of their numbers. On a little-endian machine a 32-bit 256 is stored as 00 01 00 00 and sorts
// before 1, stored as 01 00 00 00.
bool bytesBefore(uint32_t a, uint32_t b)
{
    const ZEVO_GUID ga = guid(a), gb = guid(b);
    return memcmp(&ga, &gb, sizeof(ZEVO_GUID)) < 0;
}

} // namespace

TEST(HandleTimelineSetters, MarkerTable)
{
    // A NaN compares false with any number, so the check "tempo >= 0" refuses it, while 0 itself
    // passes. Rewriting the check as a refusal of "tempo < 0" would let NaN through. The row that
    // needs this value captures it by copy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A row gives its name, an optional preparation, the edit, the expected result, the text of
    // the check that refuses it (empty on success) and the observer calls. Calls caused by the
    // preparation are not expected: the first row creates a marker but lists only the name change.
    // A refused edit must leave the call list empty.
    HandleTest::runEditCases<TimelineGraph>({
        {"a marker name", [](TimelineGraph& g) { namedMarker(g, 100); },
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).setName("Chorus"); }, ZEVO_OK, "",
         {"Timeline.onSetMarkerName(#83, #100, \"Chorus\")"}},
        {"a name too long for the runtime string", [](TimelineGraph& g) { namedMarker(g, 100); },
         [](TimelineGraph& g) {
             // The 1048575 characters and their terminating zero make 1048576 bytes, exactly 1024
             // * 1024, so the strict "count <" check fails by one. The refusal comes from the
             // string storage, hence an internal error and not a bad parameter. Being static, the
             // text is built once and needs no capture.
             static const std::string huge(1048575, 'x');
             return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).setName(huge.c_str());
         },
         ZEVO_ERR_INTERNAL, "count < (1024 * 1024)", {}},
        {"a marker position", [](TimelineGraph& g) { namedMarker(g, 100); },
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).setPosition(4800); }, ZEVO_OK, "",
         {"Timeline.onSetMarkerPosition(#83, #100, 4800)"}},
        {"a marker that does not exist", nullptr,
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).setPosition(1); },
         ZEVO_ERR_INVALID_HANDLE, "info->marker", {}},
        {"a marker of a timeline that does not resolve", nullptr,
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(999), g.rt.lookup(), guid(100)).setName("a"); },
         ZEVO_ERR_INVALID_HANDLE, "info->timeline", {}},
        {"a tempo", [](TimelineGraph& g) { tempoMarker(g, 101, 0); },
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setTempo(120.0f); }, ZEVO_OK, "",
         {"Timeline.onSetTempo(#83, #101, 120)"}},
        {"a tempo of 0", [](TimelineGraph& g) { tempoMarker(g, 101, 0); },
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setTempo(0.0f); }, ZEVO_OK, "",
         {"Timeline.onSetTempo(#83, #101, 0)"}},
        {"a NaN tempo", [](TimelineGraph& g) { tempoMarker(g, 101, 0); },
         [=](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setTempo(nan); },
         ZEVO_ERR_INVALID_PARAM, "tempo >= 0", {}},
        {"a time signature", [](TimelineGraph& g) { tempoMarker(g, 101, 0); },
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setTimeSignature(6, 8); }, ZEVO_OK, "",
         {"Timeline.onSetTimeSignature(#83, #101, 6/8)"}},
        {"a time signature over 0", [](TimelineGraph& g) { tempoMarker(g, 101, 0); },
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setTimeSignature(4, 0); },
         ZEVO_ERR_INVALID_PARAM, "upper > 0 && lower > 0", {}},
        {"move a missing tempo marker", nullptr,
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).setPosition(5); },
         ZEVO_ERR_INVALID_HANDLE, "markerItr.isValid()", {}},
    });
}

TEST(HandleTimelineSetters, RegionTable)
{
    // A destination is compared by timeline id only: #109, which no marker has, is stored and
    // announced, while a marker handle of timeline #85 is refused. Range ends may coincide, so 500
    // to 500 passes and 500 to 499 fails. For the missing region #119 a priority of -1 gives the
    // parameter error and 1 the handle error, which pins the order of the two checks. Lengths set
    // through the transition timeline are announced under the region's id, #110.
    HandleTest::runEditCases<TimelineGraph>({
        {"a destination", [](TimelineGraph& g) { namedMarker(g, 100); },
         [](TimelineGraph& g) { return g.region.setDestination(NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100))); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionDestination(#83, #110, #100)"}},
        {"a destination id no marker has is stored", nullptr,
         [](TimelineGraph& g) { return g.region.setDestination(NamedMarkerHandle(guid(83), g.rt.lookup(), guid(109))); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionDestination(#83, #110, #109)"}},
        {"a destination on another timeline", nullptr,
         [](TimelineGraph& g) { return g.region.setDestination(NamedMarkerHandle(guid(85), g.rt.lookup(), guid(100))); },
         ZEVO_ERR_INVALID_PARAM, "destination.Handle<TimelineModel>::id() == Handle<TimelineModel>::id()", {}},
        {"a range of one sample", nullptr, [](TimelineGraph& g) { return g.region.setRange(500, 500); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionRange(#83, #110, 500, 500)"}},
        {"a reversed range", nullptr, [](TimelineGraph& g) { return g.region.setRange(500, 499); }, ZEVO_ERR_INVALID_PARAM,
         "start <= end", {}},
        {"quantization", nullptr, [](TimelineGraph& g) { return g.region.setQuantization(2, 1); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionQuantization(#83, #110, 2, 1)"}},
        {"a negative priority before the region is searched", nullptr,
         [](TimelineGraph& g) { return TransitionRegionHandle(guid(83), g.rt.lookup(), guid(119)).setPriorityIndex(-1); },
         ZEVO_ERR_INVALID_PARAM, "0 <= index", {}},
        {"a priority for a missing region", nullptr,
         [](TimelineGraph& g) { return TransitionRegionHandle(guid(83), g.rt.lookup(), guid(119)).setPriorityIndex(1); },
         ZEVO_ERR_INVALID_HANDLE, "region != 0", {}},
        {"a priority", nullptr, [](TimelineGraph& g) { return g.region.setPriorityIndex(3); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionPriorityIndex(#83, #110, 3)"}},
        {"a chance", nullptr, [](TimelineGraph& g) { return g.region.setTransitionChance(25.0f); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionChance(#83, #110, 25)"}},
        {"immediate transitions", nullptr, [](TimelineGraph& g) { return g.region.setAllowImmediateTransitions(true); }, ZEVO_OK, "",
         {"Timeline.onSetAllowImmediateTransitions(#83, #110, true)"}},
        {"a transition length", nullptr, [](TimelineGraph& g) { return g.region.transitionTimeline().setLength(48000); }, ZEVO_OK, "",
         {"Timeline.onSetTransitionLength(#83, #110, 48000)"}},
        {"a lead-in length", nullptr, [](TimelineGraph& g) { return g.region.transitionTimeline().setLeadInLength(480); }, ZEVO_OK, "",
         {"Timeline.onSetLeadInLength(#83, #110, 480)"}},
        {"a lead-out length", nullptr, [](TimelineGraph& g) { return g.region.transitionTimeline().setLeadOutLength(960); }, ZEVO_OK, "",
         {"Timeline.onSetLeadOutLength(#83, #110, 960)"}},
    });
}

// setPriorityIndex is left out of this list because its refusal of a missing region carries
// another check text, "region != 0", and is covered by the region table.
TEST(HandleTimelineSetters, EveryRegionSetterOfADestroyedRegionGives30)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    // The handle finds its region by id at the time of use, so a copy can outlive the region.
    // destroy() runs on a temporary, which leaves this copy untouched: the refusals below come
    // from the region missing in the model.
    TransitionRegionHandle gone = g.region;
    ASSERT_EQ(TransitionRegionHandle(g.region).destroy(), ZEVO_OK);
    // The arguments would be accepted on a living region, so the missing region is the only reason
    // left for a refusal. The lambdas hold references to g and gone and must not outlive this
    // test.
    const std::vector<std::function<ZEVO_RESULT()>> setters = {
        [&] { return gone.setDestination(NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100))); },
        [&] { return gone.setRange(0, 1); },
        [&] { return gone.setQuantization(1, 1); },
        [&] { return gone.setTransitionChance(1.0f); },
        [&] { return gone.setAllowImmediateTransitions(false); },
        [&] { return gone.setLength(1); },
        [&] { return gone.setLeadInLength(1); },
        [&] { return gone.setLeadOutLength(1); },
        [&] { return gone.clearDestination(); },
    };
    for (size_t i = 0; i < setters.size(); i++) {
        // The index names the failing setter by its place in the list: 0 is setDestination, 8 is
        // clearDestination.
        SCOPED_TRACE(i);
        HandleTest::expectRefused(&g.rt, setters[i], ZEVO_ERR_INVALID_HANDLE, "false");
    }
}

TEST(HandleTimelineSetters, MovingATempoMarkerRestoresPositionThenIdOrder)
{
    struct Row
    {
        const char* name;
        uint32_t to;
        std::vector<uint32_t> order;
    };
    // The markers start as 101 at 100, 102 at 200 and 103 at 300, and 101 is the one that moves.
    // At 250 it falls between the other two, at 150 it keeps its place, at 400 it goes to the end.
    const std::vector<Row> rows = {
        {"past the second", 250, { 102, 101, 103 }},
        {"still before the second", 150, { 101, 102, 103 }},
        {"past the last", 400, { 102, 103, 101 }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineGraph g;
        ASSERT_TRUE(g.rt.ready());
        TempoMarkerHandle first = tempoMarker(g, 101, 100);
        tempoMarker(g, 102, 200);
        tempoMarker(g, 103, 300);
        // Drops the calls made by creating and placing the three markers, so that the comparison
        // sees the move alone.
        g.rt.log->clear();
        ASSERT_EQ(first.setPosition(row.to), ZEVO_OK);
        EXPECT_EQ(tempoOrder(g), row.order);
        // One call is expected even when the order does not change, and the markers that shift to
        // make room are not announced.
        EXPECT_EQ(g.rt.log->calls, std::vector<std::string>({ "Timeline.onSetTempoMarkerPosition(#83, #101, " +
                                                               std::to_string(row.to) + ")" }));
    }

    // Two markers at one position stay ordered by their ids' bytes.
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    tempoMarker(g, 104, 100);
    // Starting behind 104 makes the move come from a different position, so the tie at 100 is
    // settled while the marker is being put back in order.
    TempoMarkerHandle moving = tempoMarker(g, 105, 300);
    ASSERT_EQ(moving.setPosition(100), ZEVO_OK);
    // The expected order is computed from the bytes because the numbers 104 and 105 alone do not
    // decide it.
    const std::vector<uint32_t> tied = bytesBefore(104, 105) ? std::vector<uint32_t> { 104, 105 } : std::vector<uint32_t> { 105, 104 };
    EXPECT_EQ(tempoOrder(g), tied);
}

TEST(HandleTimelineSetters, APriorityReLinksTheRegionAmongEqualsById)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    TransitionRegionHandle second, third;
    ASSERT_EQ(g.timeline.createTransitionRegion(guid(111), &second), ZEVO_OK);
    ASSERT_EQ(g.timeline.createTransitionRegion(guid(112), &third), ZEVO_OK);
    // Distinct priorities 1 and 2 behind region 110 give an order that does not depend on ids, a
    // known start for the tie below.
    ASSERT_EQ(second.setPriorityIndex(1), ZEVO_OK);
    ASSERT_EQ(third.setPriorityIndex(2), ZEVO_OK);
    EXPECT_EQ(g.regionOrder(), (std::vector<uint32_t> { 110, 111, 112 }));
    // Priority 0 ties region 112 with 110, so their id bytes decide which comes first; 111, at
    // priority 1, is last in both possible results.
    ASSERT_EQ(third.setPriorityIndex(0), ZEVO_OK);
    const std::vector<uint32_t> expected =
        bytesBefore(110, 112) ? std::vector<uint32_t> { 110, 112, 111 } : std::vector<uint32_t> { 112, 110, 111 };
    EXPECT_EQ(g.regionOrder(), expected);
}

TEST(HandleTimelineSetters, AFailingObserverKeepsTheValueAndStopsTheOthers)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    g.rt.log->failNext("Timeline.onSetTransitionChance", ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(g.region.setTransitionChance(12.5f), ZEVO_ERR_INVALID_PARAM);
    // The value is written before the observers are told and is not rolled back when one fails. A
    // caller that receives an error from a setter therefore cannot assume that the model is
    // unchanged.
    EXPECT_EQ(g.regionModel(110)->mTransitionChance, 12.5f);
}
