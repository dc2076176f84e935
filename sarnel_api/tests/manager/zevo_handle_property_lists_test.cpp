// The automation of one property through handles: modulators and controllers added and removed with their
// checks, curve values mapped through the property's mapping, and the owner queries.
#include "mixer_graph.h"

#include "zevo_curvemodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_timelinemodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

// Both helpers build a new handle from bus #2 and property index 0. The property need not exist
// yet: the first add creates it, which is why onAddProperty comes before onAddModulator or
// onAddController in the table.
PropertyModulatorListHandle volumeModulators(MixerGraph& g) { return PropertyModulatorListHandle(guid(2), g.rt.lookup(), 0); }
PropertyControllerListHandle volumeControllers(MixerGraph& g) { return PropertyControllerListHandle(guid(2), g.rt.lookup(), 0); }

// The controller and its curve share id 94, and a test later finds the curve under that number.
// The id is fixed, so one graph can take a single controller from here. EXPECT is used because a
// function returning a value cannot contain ASSERT.
ControllerHandle makeController(MixerGraph& g)
{
    ControllerHandle c;
    EXPECT_EQ(g.rt.m->createController(guid(94), guid(94), &c), ZEVO_OK);
    return c;
}

} // namespace

TEST(HandlePropertyLists, Table)
{
    // Modulators and controllers belong to one property at a time, so adding one that is already
    // attached is refused. Removal checks the owner first: a wrong owner gives ZEVO_ERR_INTERNAL,
    // while the right owner with the wrong property index gives ZEVO_ERR_INVALID_PARAM. A
    // preparation and its edit share nothing but the graph, so the edit names the controller again
    // by id 94.
    HandleTest::runEditCases<MixerGraph>({
        {"a modulator creates the property first", nullptr, [](MixerGraph& g) { return volumeModulators(g).add(g.adsr); }, ZEVO_OK, "",
         {"Property.onAddProperty(#2, 0)", "Property.onAddModulator(#2, 0, #71)"}},
        {"a modulator that has an owner", [](MixerGraph& g) { EXPECT_EQ(volumeModulators(g).add(g.adsr), ZEVO_OK); },
         [](MixerGraph& g) { return PropertyModulatorListHandle(guid(3), g.rt.lookup(), 0).add(g.adsr); }, ZEVO_ERR_INVALID_PARAM,
         "!modulator->owner().isValid()", {}},
        {"a modulator that does not resolve", nullptr,
         [](MixerGraph& g) { return volumeModulators(g).add(ModulatorHandle(guid(998), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "modulator != 0", {}},
        {"remove a modulator", [](MixerGraph& g) { EXPECT_EQ(volumeModulators(g).add(g.adsr), ZEVO_OK); },
         [](MixerGraph& g) { return volumeModulators(g).remove(g.adsr); }, ZEVO_OK, "", {"Property.onRemoveModulator(#2, 0, #71)"}},
        {"remove a modulator of another property", [](MixerGraph& g) { EXPECT_EQ(volumeModulators(g).add(g.adsr), ZEVO_OK); },
         [](MixerGraph& g) { return PropertyModulatorListHandle(guid(2), g.rt.lookup(), 1).remove(g.adsr); }, ZEVO_ERR_INVALID_PARAM,
         "modulator->propertyIndex() == (int)mPropertyIndex", {}},
        {"remove a modulator of another owner", [](MixerGraph& g) { EXPECT_EQ(volumeModulators(g).add(g.adsr), ZEVO_OK); },
         [](MixerGraph& g) { return PropertyModulatorListHandle(guid(3), g.rt.lookup(), 0).remove(g.adsr); }, ZEVO_ERR_INTERNAL,
         "modulator->owner() == m->id()", {}},
        {"a controller", [](MixerGraph& g) { makeController(g); },
         [](MixerGraph& g) { return volumeControllers(g).add(ControllerHandle(guid(94), g.rt.lookup())); }, ZEVO_OK, "",
         {"Property.onAddProperty(#2, 0)", "Property.onAddController(#2, 0, #94)"}},
        {"a controller that drives another property",
         [](MixerGraph& g) { EXPECT_EQ(PropertyControllerListHandle(guid(3), g.rt.lookup(), 0).add(makeController(g)), ZEVO_OK); },
         [](MixerGraph& g) { return volumeControllers(g).add(ControllerHandle(guid(94), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "!controller->output().isValid()", {}},
        {"remove a controller the property lacks", [](MixerGraph& g) { makeController(g); },
         [](MixerGraph& g) { return volumeControllers(g).remove(ControllerHandle(guid(94), g.rt.lookup())); }, ZEVO_ERR_INVALID_PARAM,
         "controller->propertyIndex() == (int)mPropertyIndex", {}},
        {"an owner that does not resolve", nullptr,
         [](MixerGraph& g) { return PropertyModulatorListHandle(guid(999), g.rt.lookup(), 0).add(g.adsr); }, ZEVO_ERR_INVALID_HANDLE,
         "m != 0", {}},
    });
}

TEST(HandlePropertyLists, ControllerCurvesFollowThePropertysMapping)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    MappingHandle mapping;
    ASSERT_EQ(g.rt.m->createMapping(guid(98), &mapping), ZEVO_OK);
    MappingModel* map = g.rt.models()->mMappingModelRepository.find(guid(98), true);
    ASSERT_NE(map, nullptr);
    // A mapping that doubles: points (0, 0) and (1, 2).
    MappingPoint points[2] = { { 0.0f, 0.0f }, { 1.0f, 2.0f } };
    // The points go straight into the model, past the handle with its checks and notifications, so
    // they must already be in rising order.
    ASSERT_EQ(map->mPoints.append(points, 2), ZEVO_OK);

    ModelProperty* property = nullptr;
    GroupBusModel* bus = g.find<GroupBusModel>(guid(2));
    ASSERT_EQ(bus->getOrCreateProperty(0, &property), ZEVO_OK);
    // The mapping has to be in place before the controller is added, since adding converts the
    // curve through it.
    property->mMapping = guid(98);

    ControllerHandle controller = makeController(g);
    CurveModel* curve = g.rt.models()->mCurveModelRepository.find(guid(94), true);
    ASSERT_NE(curve, nullptr);
    CurvePoint point;
    // The point is stored while the controller is still unattached, so 1.0 is a plain, unconverted
    // value.
    point.mValue = 1.0f;
    ASSERT_EQ(curve->mPoints.add(point), ZEVO_OK);

    // Adding rewrites existing points as well as later ones: with y = 2x, the stored 1.0 becomes
    // 0.5. Removing applies the mapping the other way, 0.5 back to 1.0, so attaching and detaching
    // leave the curve as it was.
    ASSERT_EQ(volumeControllers(g).add(controller), ZEVO_OK);
    EXPECT_FLOAT_EQ(curve->mPoints[0].mValue, map->unmap(1.0f)) << "attached, the curve holds unmapped values";
    ASSERT_EQ(volumeControllers(g).remove(controller), ZEVO_OK);
    EXPECT_FLOAT_EQ(curve->mPoints[0].mValue, 1.0f) << "detached, they are mapped back";
}

TEST(HandlePropertyLists, OwnerQueries)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // The owner alone fixes the input type: a timeline drives its controllers by unsigned
    // position, a layout by float.
    EXPECT_EQ(static_cast<ControllerOwnerHandle&>(g.timeline).type(), (int)ZEVO_CONTROLLERINPUT_UINT);
    EXPECT_EQ(static_cast<ControllerOwnerHandle&>(g.l0).type(), (int)ZEVO_CONTROLLERINPUT_FLOAT);
    EXPECT_EQ(g.timeline.calculateLength(), 0u);
    // The length is the end of the placed instrument, start 1000 plus length 500, hence 1500. An
    // empty timeline has length 0.
    ASSERT_EQ(g.timeline.triggeredInstruments().add(g.instrument, 1000, 500), ZEVO_OK);
    EXPECT_EQ(g.timeline.calculateLength(), 1500u);
    ASSERT_EQ(volumeModulators(g).add(g.adsr), ZEVO_OK);
    EXPECT_EQ(volumeModulators(g).count(), 1);

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    // The result 2 differs from both input types, so a caller can tell a missing owner from a real
    // one.
    EXPECT_EQ(MixinValue<ControllerOwnerHandle>(guid(999), g.rt.lookup()).type(), 2) << "neither input type";
    EXPECT_EQ(TimelineHandle(guid(999), g.rt.lookup()).calculateLength(), 0u);
    EXPECT_TRUE(capture.contains("assertion: 'timeline != NULL' failed"));
    // Asking a missing owner for its modulators still returns a list handle, marked by property
    // index -1.
    PropertyModulatorListHandle gone = PropertyHandle(guid(999), g.rt.lookup(), 0).modulators();
    EXPECT_EQ(gone.propertyIndex(), -1);
    // Bus #3 exists, but its property 0 was never created. Counting gives 0 and logs an assertion;
    // it does not create the property as add would.
    EXPECT_EQ(PropertyModulatorListHandle(guid(3), g.rt.lookup(), 0).count(), 0) << "no record yet";
    EXPECT_TRUE(capture.contains("assertion: 'property' failed"));
}
