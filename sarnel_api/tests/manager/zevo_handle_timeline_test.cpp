// Timelines, controllers, snapshot entries and the destroys that use them, through handles.
#include "mixer_graph.h"

#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

TEST(HandleTimeline, InstrumentsAndSustainPointsTable)
{
    // An instrument can have only one home, so add refuses one that has a timeline or a parent
    // instrument. The "freed instrument" row writes id 20 straight into the list without setting
    // the instrument's own link, so the first checks pass and the duplicate check reports an
    // internal error. Removing a missing sustain point is stopped by the array's index check. A
    // reposition reports the old pair before the new one: 10, 20, then 30, 40.
    HandleTest::runEditCases<MixerGraph>({
        {"a triggered instrument", nullptr, [](MixerGraph& g) { return g.timeline.triggeredInstruments().add(g.instrument, 100, 50); },
         ZEVO_OK, "", {"Timeline.onAddTriggeredInstrument(#83, #20, 100, 50)"}},
        {"an instrument already on a list", [](MixerGraph& g) { EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 1), ZEVO_OK); },
         [](MixerGraph& g) { return g.timeline.timeLockedInstruments().add(g.instrument, 0, 1); }, ZEVO_ERR_INVALID_PARAM,
         "!instrument->timeline().isValid()", {}},
        {"an instrument in a playlist", [](MixerGraph& g) { EXPECT_EQ(g.multi.playlist().add(g.instrument, 1.0f), ZEVO_OK); },
         [](MixerGraph& g) { return g.timeline.timeLockedInstruments().add(g.instrument, 0, 1); }, ZEVO_ERR_INVALID_PARAM,
         "!instrument->parentInstrument().isValid()", {}},
        {"a list that still holds a freed instrument",
         [](MixerGraph& g) { EXPECT_EQ(g.find<TimelineModel>(guid(83))->mTimeLockedInstruments.add(TimelineEntry { guid(20), 0, 1 }), ZEVO_OK); },
         [](MixerGraph& g) { return g.timeline.timeLockedInstruments().add(g.instrument, 0, 1); }, ZEVO_ERR_INTERNAL,
         "!list->contains(instrument->id())", {}},
        {"remove", [](MixerGraph& g) { EXPECT_EQ(g.timeline.timeLockedInstruments().add(g.instrument, 0, 1), ZEVO_OK); },
         [](MixerGraph& g) { return g.timeline.timeLockedInstruments().remove(g.instrument); }, ZEVO_OK, "",
         {"Timeline.onRemoveTimelockedInstrument(#83, #20)"}},
        {"remove from a timeline it is not on", nullptr, [](MixerGraph& g) { return g.timeline.timeLockedInstruments().remove(g.instrument); },
         ZEVO_ERR_INVALID_PARAM, "instrument->timeline() == id()", {}},
        {"move", [](MixerGraph& g) { EXPECT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 10, 20), ZEVO_OK); },
         [](MixerGraph& g) { return g.timeline.triggeredInstruments().reposition(g.instrument, 30, 40); }, ZEVO_OK, "",
         {"Timeline.onRepositionTriggeredInstrument(#83, #20, 10, 20, 30, 40)"}},
        {"a timeline that does not resolve", nullptr,
         [](MixerGraph& g) { return TimelineHandle(guid(999), g.rt.lookup()).triggeredInstruments().add(g.instrument, 0, 1); },
         ZEVO_ERR_INVALID_HANDLE, "timeline != 0", {}},
        {"a sustain point", nullptr, [](MixerGraph& g) { return g.timeline.sustainPoints().add(480); }, ZEVO_OK, "",
         {"Timeline.onAddSustainPoint(#83, 480)"}},
        {"a missing sustain point", nullptr, [](MixerGraph& g) { return g.timeline.sustainPoints().remove(480); },
         ZEVO_ERR_INTERNAL, "index >= 0 && index < mSize", {}},
    });
}

TEST(HandleTimeline, SustainPointsKeepDuplicatesInOrder)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    TimelineSustainPointListHandle points = g.timeline.sustainPoints();
    // Adding 300, 100, 300, 200 must give 100, 200, 300, 300: points are sorted on insertion and
    // an equal point is kept. The removal below takes out just one 300.
    for (uint32_t p : { 300u, 100u, 300u, 200u })
        ASSERT_EQ(points.add(p), ZEVO_OK);
    ASSERT_EQ(points.remove(300), ZEVO_OK);
    TimelineModel* t = g.find<TimelineModel>(guid(83));
    // ASSERT, because the element reads below are valid only when three points are left.
    ASSERT_EQ(t->mSustainPoints.count(), 3);
    EXPECT_EQ(t->mSustainPoints[0], 100u);
    EXPECT_EQ(t->mSustainPoints[1], 200u);
    EXPECT_EQ(t->mSustainPoints[2], 300u);
}

TEST(HandleTimeline, ControllersAndSnapshotEntriesTable)
{
    // The casts select the base handle whose controllers() or volume() is meant. The snapshot row
    // shows the order of work for a first entry: the property appears on bus #2, the snapshot is
    // linked to it, then the entry is announced.
    HandleTest::runEditCases<MixerGraph>({
        {"a controller on a layout",
         [](MixerGraph& g) { ControllerHandle c; EXPECT_EQ(g.rt.m->createController(guid(94), guid(94), &c), ZEVO_OK); },
         [](MixerGraph& g) { return static_cast<ControllerOwnerHandle&>(g.l0).controllers().add(ControllerHandle(guid(94), g.rt.lookup())); },
         ZEVO_OK, "", {"ControllerOwner.onAddController(#81, #94)"}},
        {"a controller that has an owner",
         [](MixerGraph& g) {
             ControllerHandle c;
             EXPECT_EQ(g.rt.m->createController(guid(94), guid(94), &c), ZEVO_OK);
             // Gives the controller an owner first, so its input is already set when the layout
             // tries to add it. The owner's kind does not matter: a timeline blocks a layout.
             EXPECT_EQ(static_cast<ControllerOwnerHandle&>(g.timeline).controllers().add(c), ZEVO_OK);
         },
         [](MixerGraph& g) { return static_cast<ControllerOwnerHandle&>(g.l0).controllers().add(ControllerHandle(guid(94), g.rt.lookup())); },
         ZEVO_ERR_INTERNAL, "!controller->input().isValid()", {}},
        {"a snapshot entry", [](MixerGraph& g) { EventHandle e; EXPECT_EQ(g.rt.m->createEvent(guid(95), guid(96), &e), ZEVO_OK); },
         [](MixerGraph& g) {
             // The handle only receives the new entry. Snapshot #96 exists because the preparation
             // passed that id when it created event #95.
             SnapshotEntryHandle entry;
             return SnapshotHandle(guid(96), g.rt.lookup()).entries().add(static_cast<BusHandle&>(g.a).volume(), &entry);
         },
         ZEVO_OK, "", {"Property.onAddProperty(#2, 0)", "Property.onAddGenericProperty(#96)", "Snapshot.onAddEntry(#96, #2, 0)"}},
        {"a second entry for the same target",
         [](MixerGraph& g) {
             EventHandle e;
             EXPECT_EQ(g.rt.m->createEvent(guid(95), guid(96), &e), ZEVO_OK);
             SnapshotEntryHandle entry;
             // The first entry takes the pair of bus id and property index. A snapshot holds one
             // entry per pair, so the same volume is refused the second time.
             EXPECT_EQ(SnapshotHandle(guid(96), g.rt.lookup()).entries().add(static_cast<BusHandle&>(g.a).volume(), &entry), ZEVO_OK);
         },
         [](MixerGraph& g) {
             SnapshotEntryHandle entry;
             return SnapshotHandle(guid(96), g.rt.lookup()).entries().add(static_cast<BusHandle&>(g.a).volume(), &entry);
         },
         ZEVO_ERR_INVALID_PARAM, "!snapshot->findEntry(target.id(), target.propertyIndex())", {}},
    });
}

TEST(HandleTimeline, DestroyingAnEventUnlinksItsPlayersLayoutsAndSnapshot)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    EventHandle snapshotEvent;
    ASSERT_EQ(g.rt.m->createEvent(guid(95), guid(96), &snapshotEvent), ZEVO_OK);
    SnapshotEntryHandle entry;
    ASSERT_EQ(SnapshotHandle(guid(96), g.rt.lookup()).entries().add(static_cast<BusHandle&>(g.a).volume(), &entry), ZEVO_OK);
    ASSERT_EQ(snapshotEvent.assignTimeline(g.timeline), ZEVO_OK);
    ASSERT_EQ(snapshotEvent.parameterLayouts().add(g.l0), ZEVO_OK);
    // The link between an event and the instrument that plays it has two halves, the event id in
    // the instrument and the instrument id in the event's list. Both are written straight into the
    // models here, so leaving one out would give a half-linked state.
    g.find<EventInstrumentModel>(guid(92))->mEvent = guid(95);
    ASSERT_EQ(g.find<EventModel>(guid(95))->mParentInstruments.add(guid(92)), ZEVO_OK);
    // From here on the log holds only what the destroy itself reports.
    g.rt.log->clear();

    ASSERT_EQ(snapshotEvent.destroy(), ZEVO_OK);
    // The snapshot lets go of its target before the instrument is told that its event is gone.
    // Releasing the timeline and the layout adds no call to this list.
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Snapshot.onRemoveEntry(#96, #2, 0)", "Property.onRemoveGenericProperty(#96)",
                                                           "EventInstrument.onClearEvent(#92)" }));
    EXPECT_EQ(g.find<EventModel>(guid(95)), nullptr);
    EXPECT_EQ(g.find<SnapshotModel>(guid(96)), nullptr);
    EXPECT_EQ(g.find<TimelineModel>(guid(83)), nullptr) << "the event's release takes its timeline";
    EXPECT_FALSE(guidIsValid(g.find<ParameterLayoutModel>(guid(81))->parent())) << "layouts survive unowned";
    // Removing the snapshot entry brings the count back to 0, but the property itself stays on the
    // bus, which is why findProperty(0) can still be followed.
    EXPECT_EQ(g.find<GroupBusModel>(guid(2))->findProperty(0)->mSnapshotRefCount, 0);
}

TEST(HandleTimeline, DestroyingInstrumentsControllersModulatorsAndLayouts)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_EQ(g.timeline.timeLockedInstruments().add(g.instrument, 0, 10), ZEVO_OK);
    ASSERT_EQ(g.l0.instruments().add(g.instrument, 0.0f, 1.0f), ZEVO_OK);
    // The same instrument is placed on the layout a second time, at 2 instead of 0. The destroy
    // has to remove both placements, and each gives its own call.
    ASSERT_EQ(g.l0.instruments().add(g.instrument, 2.0f, 1.0f), ZEVO_OK);
    ASSERT_EQ(g.eventMaster.toBusWithInputs().add(g.instrument), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.instrument.destroy(), ZEVO_OK);
    // The expected order is timeline, layout placements in the order they were added, then output.
    // The model is gone only after these links have been undone.
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Timeline.onRemoveTimelockedInstrument(#83, #20)",
                                                           "Layout.onRemoveInstrument(#81, #20, 0, 1)",
                                                           "Layout.onRemoveInstrument(#81, #20, 2, 1)",
                                                           "Routable.onClearOutput(#20, #11)" }));
    EXPECT_EQ(g.find<WaveformInstrumentModel>(guid(20)), nullptr);

    ControllerHandle controller;
    ASSERT_EQ(g.rt.m->createController(guid(94), guid(94), &controller), ZEVO_OK);
    // Layout #82 gets three links for its destroy: a controller, an owning event and a parameter.
    ASSERT_EQ(static_cast<ControllerOwnerHandle&>(g.l1).controllers().add(controller), ZEVO_OK);
    ASSERT_EQ(g.bare.parameterLayouts().add(g.l1), ZEVO_OK);
    ASSERT_EQ(g.l1.connectParameter(g.parameter), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.l1.destroy(), ZEVO_OK);
    // The parameter is disconnected before the controller is let go.
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Layout.onDisconnectParameter(#82)", "ControllerOwner.onRemoveController(#82, #94)" }))
        << "the event is not told";
    // The event's list is emptied although no call announces it, so code that follows the event
    // through its observers will not hear of this change.
    EXPECT_EQ(g.find<EventModel>(guid(84))->mParameterLayouts.count(), 0);
    // The controller outlives the layout that owned it and has to be destroyed on its own.
    ASSERT_EQ(controller.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.models()->mCurveModelRepository.find(guid(94), true), nullptr) << "the controller's curve goes with it";

    ASSERT_EQ(g.sideChain.connectToModulator(g.envelope), ZEVO_OK);
    // The envelope now has two users, the side-chain effect and property 0 of bus #2, and its
    // destroy treats them differently: only the property drops it and reports that.
    ASSERT_EQ(PropertyModulatorListHandle(guid(2), g.rt.lookup(), 0).add(g.envelope), ZEVO_OK);
    g.rt.log->clear();
    ASSERT_EQ(g.envelope.destroy(), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Property.onRemoveModulator(#2, 0, #70)" }));
    EXPECT_EQ(g.find<SideChainEffectModel>(guid(63))->mTargetModulators.count(), 1) << "the side-chain keeps the id";
    // The id left in the side-chain no longer finds a modulator, so this destroy has to succeed
    // with a target that does not resolve.
    EXPECT_EQ(g.sideChain.destroy(), ZEVO_OK) << "and can still be destroyed";
}
