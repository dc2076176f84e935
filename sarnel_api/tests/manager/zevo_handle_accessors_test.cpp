// Handles reached from handles: a property's mapping and automation entries, a mapping assignment that
// unmaps controller curves, parameter stubs, the timeline finders and an event's snapshot.
#include "mixer_graph.h"

#include "zevo_curvemodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

MappingHandle makeMapping(MixerGraph& g, uint32_t n)
{
    MappingHandle h;
    EXPECT_EQ(g.rt.m->createMapping(guid(n), &h), ZEVO_OK);
    MappingModel* map = g.rt.models()->mMappingModelRepository.find(guid(n), true);
    MappingPoint points[2] = { { 0.0f, 0.0f }, { 1.0f, 2.0f } };
    EXPECT_EQ(map->mPoints.append(points, 2), ZEVO_OK);
    return h;
}

} // namespace

TEST(HandleAccessors, MappingAssignmentTable)
{
    HandleTest::runEditCases<MixerGraph>({
        {"a mapping creates the property first", [](MixerGraph& g) { makeMapping(g, 98); },
         [](MixerGraph& g) { return PropertyHandle(guid(2), g.rt.lookup(), 0).assignMapping(MappingHandle(guid(98), g.rt.lookup())); },
         ZEVO_OK, "", {"Property.onAddProperty(#2, 0)", "Property.onAssignMapping(#2, 0, #98)"}},
        {"the same mapping again",
         [](MixerGraph& g) { EXPECT_EQ(PropertyHandle(guid(2), g.rt.lookup(), 0).assignMapping(makeMapping(g, 98)), ZEVO_OK); },
         [](MixerGraph& g) { return PropertyHandle(guid(2), g.rt.lookup(), 0).assignMapping(MappingHandle(guid(98), g.rt.lookup())); },
         ZEVO_OK, "", {}},
        {"a second mapping",
         [](MixerGraph& g) {
             EXPECT_EQ(PropertyHandle(guid(2), g.rt.lookup(), 0).assignMapping(makeMapping(g, 98)), ZEVO_OK);
             makeMapping(g, 99);
         },
         [](MixerGraph& g) { return PropertyHandle(guid(2), g.rt.lookup(), 0).assignMapping(MappingHandle(guid(99), g.rt.lookup())); },
         ZEVO_ERR_INVALID_PARAM, "!property->mapping().isValid()", {}},
    });
}

TEST(HandleAccessors, AMappingUnmapsTheControllerCurvesOfItsProperty)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ControllerHandle controller;
    ASSERT_EQ(g.rt.m->createController(guid(94), guid(94), &controller), ZEVO_OK);
    CurveModel* curve = g.rt.models()->mCurveModelRepository.find(guid(94), true);
    CurvePoint point;
    point.mValue = 2.0f;
    ASSERT_EQ(curve->mPoints.add(point), ZEVO_OK);
    PropertyHandle volume(guid(2), g.rt.lookup(), 0);
    ASSERT_EQ(volume.controllers().add(controller), ZEVO_OK);
    MappingHandle mapping = makeMapping(g, 98);
    ASSERT_EQ(volume.assignMapping(mapping), ZEVO_OK);
    MappingModel* map = g.rt.models()->mMappingModelRepository.find(guid(98), true);
    EXPECT_FLOAT_EQ(curve->mPoints[0].mValue, map->unmap(2.0f));
    EXPECT_TRUE(volume.mapping().id() == guid(98));
    EXPECT_TRUE(volume.controller(0).id() == guid(94));
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_FALSE(guidIsValid(volume.controller(1).id())) << "out of range gives the empty handle";
    EXPECT_TRUE(capture.contains("assertion: 'it.isValid()' failed"));
    EXPECT_FALSE(guidIsValid(PropertyHandle(guid(3), g.rt.lookup(), 0).mapping().id())) << "no record, no mapping";
}

TEST(HandleAccessors, ParameterStubsAreMadeOnceAndTakeTheirInitialValue)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ParameterStubHandle first, second;
    g.rt.log->clear();
    ASSERT_EQ(g.player.getOrCreateParameterStub(guid(80), &first), ZEVO_OK);
    ASSERT_EQ(g.player.getOrCreateParameterStub(guid(80), &second), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "Property.onAddGenericProperty(#92)",
                                                           "EventInstrument.onCreateParameterStub(#92, #80)" }))
        << "one stub, told once";
    EXPECT_TRUE(first.parameterId() == second.parameterId());
    g.rt.log->clear();
    ASSERT_EQ(first.setInitialValue(0.5f), ZEVO_OK);
    EXPECT_EQ(g.rt.log->calls, (std::vector<std::string> { "EventInstrument.onSetParameterStubInitialValue(#92, #80, 0.5)" }));
    EXPECT_EQ(g.find<EventInstrumentModel>(guid(92))->findStub(guid(80))->mInitialValue, 0.5f);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(ParameterStubHandle(guid(92), g.rt.lookup(), guid(86)).setInitialValue(1.0f), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'stub' failed"));
}

TEST(HandleAccessors, FindersCheckOutIdAndTimelineInOrder)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    NamedMarkerHandle marker;
    EXPECT_EQ(g.timeline.findNamedMarker(guid(5), nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("assertion: 'hMarker' failed"));
    EXPECT_EQ(g.timeline.findNamedMarker(NULL_GUID, &marker), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("assertion: 'markerID.isValid()' failed"));
    EXPECT_EQ(g.timeline.findNamedMarker(guid(5), &marker), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("assertion: 'marker' failed"));
    EXPECT_EQ(TimelineHandle(guid(999), g.rt.lookup()).findNamedMarker(guid(5), &marker), ZEVO_ERR_INVALID_HANDLE);
    TransitionRegionHandle region;
    EXPECT_EQ(g.timeline.findTransitionRegion(guid(5), &region), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(capture.contains("assertion: 'regionExists' failed"));

    TempoMarker tempo;
    tempo.mID = guid(6);
    ASSERT_EQ(g.find<TimelineModel>(guid(83))->mTempoMarkers.add(tempo), ZEVO_OK);
    TempoMarkerHandle found;
    ASSERT_EQ(g.timeline.findTempoMarker(guid(6), &found), ZEVO_OK);
    EXPECT_TRUE(found.isValid());
    EXPECT_TRUE(found.markerId() == guid(6));
}

TEST(HandleAccessors, SnapshotOfAnEventAndParameterMaximum)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    SnapshotHandle none = g.bare.snapshot();
    EXPECT_FALSE(guidIsValid(none.id())) << "an event that is no snapshot";
    EXPECT_EQ(none.destroy(), ZEVO_ERR_INVALID_HANDLE) << "its operations give 30";
    EventHandle snapshotEvent;
    ASSERT_EQ(g.rt.m->createEvent(guid(95), guid(96), &snapshotEvent), ZEVO_OK);
    EXPECT_TRUE(snapshotEvent.snapshot().id() == guid(96));
    ASSERT_EQ(g.parameter.setRange(0.0f, 7.5f), ZEVO_OK);
    EXPECT_EQ(g.parameter.maximum(), 7.5f);
    EXPECT_EQ(ParameterHandle(guid(999), g.rt.lookup()).maximum(), 0.0f);
}

TEST(HandleAccessors, PropertyHandlesNameTheirOwnerAndIndex)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    EventHandle snapshotEvent;
    ASSERT_EQ(g.rt.m->createEvent(guid(95), guid(96), &snapshotEvent), ZEVO_OK);
    SnapshotHandle snapshot = snapshotEvent.snapshot();
    ParameterStubHandle stub;
    ASSERT_EQ(g.player.getOrCreateParameterStub(guid(80), &stub), ZEVO_OK);
    SnapshotEntryHandle entry;
    ASSERT_EQ(snapshot.entries().add(static_cast<BusHandle&>(g.a).volume(), &entry), ZEVO_OK);
    const uint32_t stubIndex = g.find<EventInstrumentModel>(guid(92))->findStub(guid(80))->mPropertyIndex;
    const uint32_t entryIndex = g.find<SnapshotModel>(guid(96))->findEntry(guid(2), 0)->mUniqueIndex;
    InstrumentHandle& i = g.instrument;
    struct Row
    {
        const char* name;
        std::function<PropertyHandle()> get;
        uint32_t owner;
        int32_t index;
    };
    const std::vector<Row> rows = {
        {"instrument volume", [&] { return i.volume(); }, 20, 0},
        {"instrument pitch", [&] { return i.pitch(); }, 20, 1},
        {"fade level", [&] { return i.fadeLevel(); }, 20, 4},
        {"azimuth", [&] { return i.azimuthOffset(); }, 20, 5},
        {"elevation", [&] { return i.elevationOffset(); }, 20, 6},
        {"distance", [&] { return i.distanceOffset(); }, 20, 7},
        {"trigger chance", [&] { return i.triggerChance(); }, 20, 8},
        {"seek percent", [&] { return i.initialSeekPercent(); }, 20, 11},
        {"doppler", [&] { return g.bare.dopplerScale(); }, 84, 10},
        {"snapshot intensity", [&] { return snapshot.intensity(); }, 96, 3},
        {"parameter value", [&] { return g.parameter.value(); }, 80, 2},
        {"player intensity", [&] { return g.player.snapshotIntensity(); }, 92, 3},
        {"envelope amount", [&] { return g.envelope.envelopeModulationAmount(); }, 70, 12},
        {"random amount", [&] { return g.random.percentage(); }, 72, 12},
        {"envelope attenuation", [&] { return g.envelope.envelopeMaximumAttenuation(); }, 70, 13},
        {"random attenuation", [&] { return g.random.maximumAttenuation(); }, 72, 13},
        {"initial percentage", [&] { return g.adsr.initialPercentage(); }, 71, 14},
        {"peak percentage", [&] { return g.adsr.peakPercentage(); }, 71, 15},
        {"sustain percentage", [&] { return g.adsr.sustainPercentage(); }, 71, 16},
        {"initial level", [&] { return g.adsr.initialLevel(); }, 71, 18},
        {"peak level", [&] { return g.adsr.peakLevel(); }, 71, 19},
        {"sustain level", [&] { return g.adsr.sustainLevel(); }, 71, 20},
        {"stub value", [&] { return stub.value(); }, 92, (int32_t)stubIndex},
        {"entry value", [&] { return entry.value(); }, 96, (int32_t)entryIndex},
        {"entry target", [&] { return entry.targetProperty(); }, 2, 0},
        {"controller output", [&] {
             ControllerHandle c;
             EXPECT_EQ(g.rt.m->createController(guid(94), guid(94), &c), ZEVO_OK);
             EXPECT_EQ(PropertyHandle(guid(3), g.rt.lookup(), 1).controllers().add(c), ZEVO_OK);
             return c.output();
         }, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PropertyHandle h = row.get();
        EXPECT_EQ(HandleTest::idName(h.id()), "#" + std::to_string(row.owner));
        EXPECT_EQ(h.propertyIndex(), row.index);
        EXPECT_EQ(h.lookup(), g.rt.lookup());
    }
}

TEST(HandleAccessors, AccessorsOfUnresolvedModelsGiveTheEmptyHandle)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    struct Row
    {
        const char* name;
        std::function<PropertyHandle()> get;
        const char* assertion;
    };
    ObjectLookup* l = g.rt.lookup();
    const std::vector<Row> rows = {
        {"instrument", [&] { return MixinValue<InstrumentHandle>(guid(999), l).volume(); }, "isMixinValid()"},
        {"event", [&] { return EventHandle(guid(999), l).dopplerScale(); }, "isValid()"},
        {"parameter", [&] { return ParameterHandle(guid(999), l).value(); }, "isValid()"},
        {"modulator", [&] { return ModulatorHandle(guid(999), l).peakLevel(); }, "isValid()"},
        {"stub of a parameter without one", [&] { return ParameterStubHandle(guid(92), l, guid(80)).value(); }, "&(*itr)"},
        {"entry of a target without one", [&] { return SnapshotEntryHandle(guid(999), l, guid(2), 0).value(); }, "entry"},
        {"controller", [&] { return ControllerHandle(guid(999), l).output(); }, "m != NULL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        PropertyHandle h = row.get();
        EXPECT_FALSE(guidIsValid(h.id()));
        EXPECT_EQ(h.lookup(), nullptr);
        EXPECT_TRUE(capture.contains(std::string("assertion: '") + row.assertion + "' failed"));
    }

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    EXPECT_FALSE(guidIsValid(MixinValue<InstrumentHandle>(guid(999), l).timeline().id()));
    EXPECT_TRUE(capture.contains("assertion: 'm != 0' failed"));
    EXPECT_EQ(ControllerHandle(guid(999), l).input().type(), 2) << "neither input type";
    ASSERT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 0, 1), ZEVO_OK);
    EXPECT_TRUE(g.instrument.timeline().id() == guid(83));
}
