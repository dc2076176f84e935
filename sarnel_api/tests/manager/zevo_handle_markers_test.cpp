// Markers, transition regions and transition curves through handles: creation under the caller's ids, the
// orders the records keep, destruction with its notifications, and the curve entries with or without their
// curve models.
#include "timeline_graph.h"

#include <algorithm>
#include <cstring>

using namespace Zevo;
using HandleTest::TimelineGraph;
using RuntimeTest::guid;

namespace {

/// The ids `ns` sorted as the model must keep them: by their 16 bytes compared unsigned.
std::vector<uint32_t> byteOrder(std::vector<uint32_t> ns)
{
    // memcmp compares the whole struct as unsigned bytes. Tests give their ids as plain numbers,
    // whose numeric order need not match the order of the guid bytes, so expected orders are
    // computed here rather than written out.
    std::sort(ns.begin(), ns.end(), [](uint32_t a, uint32_t b) {
        const ZEVO_GUID ga = guid(a), gb = guid(b);
        return memcmp(&ga, &gb, sizeof(ZEVO_GUID)) < 0;
    });
    return ns;
}

// Lead-in and lead-out curves are keyed by bus. This one is #10, the third id in their
// notifications.
BusWithInputsHandle trackBus(TimelineGraph& g) { return g.inputsOf(guid(10)); }

} // namespace

// Ids are unique within one kind of record: a second named marker #100 is refused, while a tempo
// marker may share that id. Destroying a named marker or a region is announced before and after, a
// tempo marker just after. A record handle is built from the timeline's id, the lookup and the
// record's id, so it can name a record that does not exist; the error then comes when destroy
// runs.
TEST(HandleMarkers, CreateAndDestroyTable)
{
    // EXPECT_EQ is needed here, since the ASSERT macros return without a value on failure and do
    // not compile in a lambda that returns a handle. Rows call this for the marker it leaves in
    // the graph and drop the handle.
    auto named = [](TimelineGraph& g, uint32_t id) {
        NamedMarkerHandle h;
        EXPECT_EQ(g.timeline.createNamedMarker(guid(id), &h), ZEVO_OK);
        return h;
    };
    // Region #110 is already in the graph, so creating it once more is the duplicate case without
    // a setup. The row that destroys a region twice first destroys through a copy, so g.region
    // still names #110 whatever destroy does to the handle it is called on.
    HandleTest::runEditCases<TimelineGraph>({
        {"a named marker", nullptr, [](TimelineGraph& g) { NamedMarkerHandle h; return g.timeline.createNamedMarker(guid(100), &h); },
         ZEVO_OK, "", {"Timeline.onCreateNamedMarker(#83, #100)"}},
        {"no handle to fill", nullptr, [](TimelineGraph& g) { return g.timeline.createNamedMarker(guid(100), nullptr); },
         ZEVO_ERR_INVALID_PARAM, "hMarker", {}},
        {"the null id", nullptr, [](TimelineGraph& g) { NamedMarkerHandle h; return g.timeline.createNamedMarker(NULL_GUID, &h); },
         ZEVO_ERR_INVALID_PARAM, "markerID.isValid()", {}},
        {"a timeline that does not resolve", nullptr,
         [](TimelineGraph& g) { NamedMarkerHandle h; return TimelineHandle(guid(999), g.rt.lookup()).createNamedMarker(guid(100), &h); },
         ZEVO_ERR_INVALID_HANDLE, "timeline", {}},
        {"a second named marker with one id", [&](TimelineGraph& g) { named(g, 100); },
         [](TimelineGraph& g) { NamedMarkerHandle h; return g.timeline.createNamedMarker(guid(100), &h); },
         ZEVO_ERR_INVALID_PARAM, "it->id() != markerID", {}},
        {"a tempo marker", nullptr, [](TimelineGraph& g) { TempoMarkerHandle h; return g.timeline.createTempoMarker(guid(101), &h); },
         ZEVO_OK, "", {"Timeline.onCreateTempoMarker(#83, #101)"}},
        {"a second tempo marker with one id",
         [](TimelineGraph& g) { TempoMarkerHandle h; EXPECT_EQ(g.timeline.createTempoMarker(guid(101), &h), ZEVO_OK); },
         [](TimelineGraph& g) { TempoMarkerHandle h; return g.timeline.createTempoMarker(guid(101), &h); },
         ZEVO_ERR_INVALID_PARAM, "it->id() != markerID", {}},
        {"a tempo and a named marker may share an id", [&](TimelineGraph& g) { named(g, 100); },
         [](TimelineGraph& g) { TempoMarkerHandle h; return g.timeline.createTempoMarker(guid(100), &h); },
         ZEVO_OK, "", {"Timeline.onCreateTempoMarker(#83, #100)"}},
        {"a region", nullptr, [](TimelineGraph& g) { TransitionRegionHandle h; return g.timeline.createTransitionRegion(guid(111), &h); },
         ZEVO_OK, "", {"Timeline.onCreateTransitionRegion(#83, #111)"}},
        {"a region with no handle to fill", nullptr, [](TimelineGraph& g) { return g.timeline.createTransitionRegion(guid(111), nullptr); },
         ZEVO_ERR_INVALID_PARAM, "hRegion", {}},
        {"a region with the null id", nullptr,
         [](TimelineGraph& g) { TransitionRegionHandle h; return g.timeline.createTransitionRegion(NULL_GUID, &h); },
         ZEVO_ERR_INVALID_PARAM, "regionID.isValid()", {}},
        {"a second region with one id", nullptr,
         [](TimelineGraph& g) { TransitionRegionHandle h; return g.timeline.createTransitionRegion(guid(110), &h); },
         ZEVO_ERR_INVALID_PARAM, "it->id() != regionID", {}},
        {"destroy a named marker", [&](TimelineGraph& g) { named(g, 100); },
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).destroy(); }, ZEVO_OK, "",
         {"Timeline.onDestroyingNamedMarker(#83, #100)", "Timeline.onDestroyNamedMarker(#83, #100)"}},
        {"destroy a missing named marker", nullptr,
         [](TimelineGraph& g) { return NamedMarkerHandle(guid(83), g.rt.lookup(), guid(100)).destroy(); },
         ZEVO_ERR_INVALID_HANDLE, "markerItr.isValid()", {}},
        {"destroy a tempo marker is told once, afterwards",
         [](TimelineGraph& g) { TempoMarkerHandle h; EXPECT_EQ(g.timeline.createTempoMarker(guid(101), &h), ZEVO_OK); },
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).destroy(); }, ZEVO_OK, "",
         {"Timeline.onDestroyTempoMarker(#83, #101)"}},
        {"destroy a missing tempo marker", nullptr,
         [](TimelineGraph& g) { return TempoMarkerHandle(guid(83), g.rt.lookup(), guid(101)).destroy(); },
         ZEVO_ERR_INVALID_HANDLE, "markerItr.isValid()", {}},
        {"destroy a region with instruments: triggered first, each told",
         [](TimelineGraph& g) {
             // The timelocked instrument is added first, yet the removal of the triggered one is
             // announced first: the order comes from the kind of placement, not from the time of
             // adding. Both removals fall between the before and after calls for the region.
             EXPECT_EQ(g.region.addTimelockedInstrument(g.instrument, 0, 10), ZEVO_OK);
             EXPECT_EQ(g.region.addTriggeredInstrument(g.second, 5, 10), ZEVO_OK);
         },
         [](TimelineGraph& g) { return g.region.destroy(); }, ZEVO_OK, "",
         {"Timeline.onDestroyingTransitionRegion(#83, #110)", "Timeline.onRemoveTransitionTriggeredInstrument(#83, #110, #21)",
          "Timeline.onRemoveTransitionTimelockedInstrument(#83, #110, #20)", "Timeline.onDestroyTransitionRegion(#83, #110)"}},
        {"destroy a region twice", [](TimelineGraph& g) { EXPECT_EQ(TransitionRegionHandle(g.region).destroy(), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.destroy(); }, ZEVO_ERR_INVALID_HANDLE, "false", {}},
        {"destroy a region of a timeline that does not resolve", nullptr,
         [](TimelineGraph& g) { return TransitionRegionHandle(guid(999), g.rt.lookup(), guid(110)).destroy(); },
         ZEVO_ERR_INVALID_HANDLE, "info->timeline", {}},
    });
}

// A region keeps three separate lists: overrides keyed by controller, and lead-in and lead-out
// curves keyed by bus. A key may appear once per list, so bus #10 can have one curve of each lead
// kind, while a second lead-in curve is refused even under a new curve id. Destroying goes by the
// key as well, not by the curve id.
TEST(HandleMarkers, CurveEntriesTable)
{
    // #94 is the id of the controller, so no curve can be made under it: the call ends in
    // ZEVO_ERR_INTERNAL and announces no entry.
    HandleTest::runEditCases<TimelineGraph>({
        {"a controller override", nullptr,
         [](TimelineGraph& g) { CurveHandle c; return g.region.createControllerOverride(g.controller, guid(120), &c); }, ZEVO_OK, "",
         {"Timeline.onCreateControllerOverride(#83, #110, #94, #120)"}},
        {"a second override for the controller",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createControllerOverride(g.controller, guid(120), &c), ZEVO_OK); },
         [](TimelineGraph& g) { CurveHandle c; return g.region.createControllerOverride(g.controller, guid(121), &c); },
         ZEVO_ERR_INVALID_PARAM, "itr->controller != controller.id()", {}},
        {"a lead-in curve", nullptr,
         [](TimelineGraph& g) { CurveHandle c; return g.region.createLeadInCurve(trackBus(g), guid(122), &c); }, ZEVO_OK, "",
         {"Timeline.onCreateLeadInCurve(#83, #110, #10, #122)"}},
        {"a second lead-in curve for the bus",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadInCurve(trackBus(g), guid(122), &c), ZEVO_OK); },
         [](TimelineGraph& g) { CurveHandle c; return g.region.createLeadInCurve(trackBus(g), guid(123), &c); },
         ZEVO_ERR_INVALID_PARAM, "itr->bus != bus.id()", {}},
        {"a lead-out curve for a bus that has a lead-in curve",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadInCurve(trackBus(g), guid(122), &c), ZEVO_OK); },
         [](TimelineGraph& g) { CurveHandle c; return g.region.createLeadOutCurve(trackBus(g), guid(123), &c); }, ZEVO_OK, "",
         {"Timeline.onCreateLeadOutCurve(#83, #110, #10, #123)"}},
        {"a curve id already in use leaves the lists alone", nullptr,
         [](TimelineGraph& g) { CurveHandle c; return g.region.createLeadInCurve(trackBus(g), guid(94), &c); },
         ZEVO_ERR_INTERNAL, "0", {}},
        {"destroy an override",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createControllerOverride(g.controller, guid(120), &c), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.destroyControllerOverride(g.controller); }, ZEVO_OK, "",
         {"Timeline.onDestroyControllerOverride(#83, #110, #94)"}},
        {"destroy a missing override", nullptr, [](TimelineGraph& g) { return g.region.destroyControllerOverride(g.controller); },
         ZEVO_ERR_INVALID_PARAM, "itr.isValid()", {}},
        {"destroy a lead-out curve",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadOutCurve(trackBus(g), guid(123), &c), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.destroyLeadOutCurve(trackBus(g)); }, ZEVO_OK, "",
         {"Timeline.onDestroyLeadOutCurve(#83, #110, #10)"}},
        {"destroy a lead-in curve of a bus that has only a lead-out one",
         [](TimelineGraph& g) { CurveHandle c; EXPECT_EQ(g.region.createLeadOutCurve(trackBus(g), guid(123), &c), ZEVO_OK); },
         [](TimelineGraph& g) { return g.region.destroyLeadInCurve(trackBus(g)); }, ZEVO_ERR_INVALID_PARAM, "itr.isValid()", {}},
        {"a curve on a destroyed region", [](TimelineGraph& g) { EXPECT_EQ(TransitionRegionHandle(g.region).destroy(), ZEVO_OK); },
         [](TimelineGraph& g) { CurveHandle c; return g.region.createLeadInCurve(trackBus(g), guid(122), &c); },
         ZEVO_ERR_INVALID_HANDLE, "false", {}},
    });
}

TEST(HandleMarkers, NamedMarkersKeepIdOrderAndTempoMarkersPositionThenId)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    // The ids are given out of numeric order and used for both kinds. All the markers start at
    // position 0, where tempo markers fall back to their ids, so one expected order serves both
    // lists.
    const std::vector<uint32_t> ids = { 105, 101, 104, 102, 103 };
    for (uint32_t id : ids) {
        NamedMarkerHandle named;
        TempoMarkerHandle tempo;
        ASSERT_EQ(g.timeline.createNamedMarker(guid(id), &named), ZEVO_OK);
        ASSERT_EQ(g.timeline.createTempoMarker(guid(id), &tempo), ZEVO_OK);
        EXPECT_TRUE(named.isValid() && named.markerId() == guid(id));
        EXPECT_TRUE(tempo.isValid());
    }
    TimelineModel* t = g.timelineModel();
    const std::vector<uint32_t> expected = byteOrder(ids);
    ASSERT_EQ(t->mNamedMarkers.count(), 5);
    ASSERT_EQ(t->mTempoMarkers.count(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_TRUE(t->mNamedMarkers[i]->mID == guid(expected[i])) << i;
        EXPECT_STREQ(t->mNamedMarkers[i]->mName.c_str(), "");
        EXPECT_EQ(t->mNamedMarkers[i]->mPosition, 0u);
        // Tempo markers are held in the list by value, while named markers are reached through
        // pointers. A reference like this one should not be kept across an edit of the list.
        const TempoMarker& m = t->mTempoMarkers[i];
        EXPECT_TRUE(m.mID == guid(expected[i])) << "all at position 0, so by id";
        EXPECT_EQ(m.mPosition, 0u);
        // A new tempo marker is in 4/4 time with a tempo of 0, so a real tempo has to be set
        // afterwards.
        EXPECT_EQ(m.mTimeSignature.upper, 4u);
        EXPECT_EQ(m.mTimeSignature.lower, 4u);
        EXPECT_EQ(m.mTempo, 0.0f);
    }
}

TEST(HandleMarkers, NewRegionsHaveDefaultsAndSitAmongTheirPriorityById)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    // #110 comes with the graph and this test calls no setter on it, so its fields are read as the
    // defaults of a new region.
    TransitionRegion* first = g.regionModel(110);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mTransitionChance, 100.0f);
    EXPECT_EQ(first->mPriorityIndex, 0);
    EXPECT_FALSE(guidIsValid(first->mDestination));
    EXPECT_EQ(first->mAllowImmediateTransitions, 0);
    EXPECT_FALSE(guidIsValid(first->mCurveMapping));
    // Five fields are checked through their sum, so a failure here does not tell which of them is
    // off.
    EXPECT_EQ(first->mStart + first->mEnd + first->mLength + first->mLeadInLength + first->mLeadOutLength, 0u);

    // One region moves up to priority 1; new ones go among the priority-0 regions by id.
    TransitionRegionHandle high;
    // #113 moves to priority 1 before the others are made. New regions start at priority 0 and
    // have to be inserted ahead of it; appending them would leave them behind it.
    ASSERT_EQ(g.timeline.createTransitionRegion(guid(113), &high), ZEVO_OK);
    ASSERT_EQ(high.setPriorityIndex(1), ZEVO_OK);
    // #112 is made before #111, so the order of creation runs against the numeric order of the
    // ids.
    for (uint32_t id : { 112u, 111u }) {
        TransitionRegionHandle h;
        ASSERT_EQ(g.timeline.createTransitionRegion(guid(id), &h), ZEVO_OK);
    }
    // Priorities ascend through the list: the three regions at 0 sorted by the bytes of their ids,
    // then #113 at 1.
    std::vector<uint32_t> expected = byteOrder({ 110, 111, 112 });
    expected.push_back(113);
    EXPECT_EQ(g.regionOrder(), expected);
}

TEST(HandleMarkers, DestroyingADestinationClearsItsRegionsUntold)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    NamedMarkerHandle marker;
    TransitionRegionHandle other;
    ASSERT_EQ(g.timeline.createNamedMarker(guid(100), &marker), ZEVO_OK);
    ASSERT_EQ(g.timeline.createTransitionRegion(guid(111), &other), ZEVO_OK);
    // Two regions point at one marker, so the clearing has to reach every region that uses it and
    // not stop at the first match.
    ASSERT_EQ(g.region.setDestination(marker), ZEVO_OK);
    ASSERT_EQ(other.setDestination(marker), ZEVO_OK);
    // Drops the calls made by the preparation, leaving in the log just what destroy announces.
    g.rt.log->clear();
    ASSERT_EQ(marker.destroy(), ZEVO_OK);
    // Two regions lose their destination, yet just the two marker calls are logged. An observer
    // that mirrors destinations has to clear them itself when it hears that the marker is
    // destroyed.
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Timeline.onDestroyingNamedMarker(#83, #100)",
                                                            "Timeline.onDestroyNamedMarker(#83, #100)" }));
    EXPECT_FALSE(guidIsValid(g.regionModel(110)->mDestination));
    EXPECT_FALSE(guidIsValid(g.regionModel(111)->mDestination));
    EXPECT_FALSE(guidIsValid(marker.markerId())) << "the handle is emptied";
    EXPECT_EQ(g.timelineModel()->mNamedMarkers.count(), 0);
}

TEST(HandleMarkers, ADestroyedRegionLeavesItsCurvesAndFreesItsInstruments)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    CurveHandle lead, over;
    ASSERT_EQ(g.region.createLeadInCurve(trackBus(g), guid(122), &lead), ZEVO_OK);
    ASSERT_EQ(g.region.createControllerOverride(g.controller, guid(120), &over), ZEVO_OK);
    ASSERT_EQ(g.region.addTriggeredInstrument(g.instrument, 0, 10), ZEVO_OK);
    ASSERT_EQ(g.region.destroy(), ZEVO_OK);
    // The entries go with the region, but the curve models stay and have to be released
    // separately. Calling the full form of destroyControllerOverride before destroying the region
    // ends differently, since that form releases the curve.
    EXPECT_TRUE(lead.isValid()) << "the curve models outlive the region";
    EXPECT_TRUE(over.isValid());
    // The link from the instrument back to the timeline has to be cleared too. Adding to a
    // playlist, for one, is refused while an instrument's timeline is still set.
    EXPECT_FALSE(guidIsValid(g.find<WaveformInstrumentModel>(guid(20))->timeline()));
    EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 10), ZEVO_OK) << "the instrument is free again";
}

TEST(HandleMarkers, CurvesFollowTheirEntriesAndLiveUpdateFormsTouchNoModel)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    const ZEVO_GUID mapping = guid(130);
    // The mapping is assigned before the curves are made, so the lead-in curve has an id other
    // than the null one to show, and the override's curve shows that it does not take it.
    ASSERT_EQ(g.region.assignCurveMapping(&mapping), ZEVO_OK);
    // Both handles start with an unrelated id and no lookup, so resolving later proves that
    // creation overwrote them.
    CurveHandle lead(guid(5), nullptr), over(guid(5), nullptr);
    ASSERT_EQ(g.region.createLeadInCurve(trackBus(g), guid(122), &lead), ZEVO_OK);
    ASSERT_EQ(g.region.createControllerOverride(g.controller, guid(120), &over), ZEVO_OK);
    ASSERT_TRUE(lead.isValid());
    // The two kinds of curve are tied to the region differently: a lead-in curve has no owner and
    // uses mapping #130, while an override's curve is owned by controller #94 and has no mapping,
    // though the region has one.
    EXPECT_FALSE(guidIsValid(lead.model()->owner())) << "lead curves have no owner";
    EXPECT_TRUE(lead.mappingId() == mapping) << "and read through the region's curve mapping";
    ASSERT_TRUE(over.isValid());
    EXPECT_TRUE(over.model()->owner() == guid(94)) << "an override's curve follows its controller";
    EXPECT_FALSE(guidIsValid(over.mappingId()));

    // The live-update forms: the entry alone, no curve model made or released.
    ASSERT_EQ(g.region.createLeadOutCurve(trackBus(g), guid(124), false), ZEVO_OK);
    // The false argument asks for the entry alone, so an entry may name a curve id that does not
    // resolve. Here #124 is in the lead-out list without a model.
    EXPECT_EQ(g.find<CurveModel>(guid(124)), nullptr);
    // Removal with false is the counterpart: the entry goes and the model stays, so a fresh handle
    // on #122 still resolves on the next line.
    ASSERT_EQ(g.region.destroyLeadInCurve(trackBus(g), false), ZEVO_OK);
    EXPECT_TRUE(CurveHandle(guid(122), g.rt.lookup()).isValid());
    ASSERT_EQ(g.region.destroyControllerOverride(g.controller), ZEVO_OK);
    EXPECT_EQ(g.find<CurveModel>(guid(120)), nullptr) << "the full form releases the override's curve";
    // #124 has an entry but no model, so there is just the entry to remove.
    EXPECT_EQ(g.region.destroyLeadOutCurve(trackBus(g), false), ZEVO_OK);
    const std::string dump = HandleTest::dumpGraph(g.rt.models());
    // After removals in both forms the three lists must be empty together. #110 is the one region
    // in this graph, so the text can come from no other.
    EXPECT_NE(dump.find("overrides[] in[] out[]"), std::string::npos) << dump;
}

// Creation goes from record to notification to handle. A failing notification stops it before the
// handle is written and its error is returned, but the record is not taken back.
TEST(HandleMarkers, AFailingObserverKeepsTheRecordButWritesNoHandle)
{
    TimelineGraph g;
    ASSERT_TRUE(g.rt.ready());
    // The three handle types differ, so each row makes its own handle and reports through the bool
    // whether an id was written to it.
    struct Row
    {
        const char* prefix;
        std::function<ZEVO_RESULT(TimelineGraph&, bool*)> create;
    };
    const std::vector<Row> rows = {
        {"Timeline.onCreateNamedMarker", [](TimelineGraph& g, bool* written) {
             NamedMarkerHandle h;
             ZEVO_RESULT r = g.timeline.createNamedMarker(guid(100), &h);
             *written = guidIsValid(h.markerId());
             return r;
         }},
        {"Timeline.onCreateTempoMarker", [](TimelineGraph& g, bool* written) {
             TempoMarkerHandle h;
             ZEVO_RESULT r = g.timeline.createTempoMarker(guid(101), &h);
             *written = guidIsValid(h.markerId());
             return r;
         }},
        {"Timeline.onCreateTransitionRegion", [](TimelineGraph& g, bool* written) {
             TransitionRegionHandle h;
             ZEVO_RESULT r = g.timeline.createTransitionRegion(guid(111), &h);
             *written = guidIsValid(h.regionId());
             return r;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix);
        // Set anew for each row, just before the create call whose notification has to fail.
        g.rt.log->failNext(row.prefix, ZEVO_ERR_INTERNAL);
        // Starts as true, so the check below fails unless the row itself reports that nothing was
        // written.
        bool written = true;
        EXPECT_EQ(row.create(g, &written), ZEVO_ERR_INTERNAL);
        EXPECT_FALSE(written);
    }
    TimelineModel* t = g.timelineModel();
    // The records are there although each caller got an error and an empty handle. Repeating a
    // create with the same id would be refused as a duplicate; a handle built from the timeline's
    // id and the record's id still reaches the record.
    EXPECT_NE(t->findMarker(guid(100)), nullptr);
    EXPECT_NE(t->findTempoMarker(guid(101)), nullptr);
    EXPECT_NE(g.regionModel(111), nullptr);
}
