// Point lists through handles: curve points by position then value, through the mapping of the controlled
// property or of the curve handle; mapping points strictly rising; a tool bank's string table.
#include "mixer_graph.h"

#include "zevo_bankmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_mappingmodel.h"

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// The graph with controller #94 (curve #94) on timeline #83, controller #95 (curve #95) on layout #81, and
/// mapping #130 with the points (0, 0) and (1, 100).
struct PointGraph : MixerGraph
{
    // What owns a controller decides how its curve is addressed: the timeline makes #94 take
    // unsigned sample positions, the layout makes #95 take float positions.
    ControllerHandle onTimeline, onLayout;
    MappingHandle mapping;

    // gtest's ASSERT macros cannot be used in a constructor, so failures are recorded with EXPECT.
    // If the runtime is not ready the handles stay default-constructed, and each test that builds
    // the graph itself checks rt.ready() before going on.
    PointGraph()
    {
        if (!rt.ready())
            return;
        EXPECT_EQ(rt.m->createController(guid(94), guid(94), &onTimeline), ZEVO_OK);
        EXPECT_EQ(rt.m->createController(guid(95), guid(95), &onLayout), ZEVO_OK);
        EXPECT_EQ(static_cast<ControllerOwnerHandle&>(timeline).controllers().add(onTimeline), ZEVO_OK);
        EXPECT_EQ(static_cast<ControllerOwnerHandle&>(l0).controllers().add(onLayout), ZEVO_OK);
        EXPECT_EQ(rt.m->createMapping(guid(130), &mapping), ZEVO_OK);
        // The order matters, since a point must lie above its predecessor in both x and y. The two
        // points map 0..1 onto 0..100, so an outside value of 50 corresponds to a stored 0.5.
        EXPECT_EQ(mapping.points().insert(0.0f, 0.0f), ZEVO_OK);
        EXPECT_EQ(mapping.points().insert(1.0f, 100.0f), ZEVO_OK);
    }
    // Builds the point list of a curve, optionally with a mapping carried by the handle. A mapping
    // number of 0 stands for none and becomes NULL_GUID. The parameter hides the member of the
    // same name, so inside this method it is a number, not the handle of #130.
    CurvePointListHandle curve(uint32_t id, uint32_t mapping = 0)
    {
        return CurveHandle(guid(id), rt.lookup(), mapping ? guid(mapping) : NULL_GUID).points();
    }
    // Reads the stored points past the handles, to compare them with what was passed in. The curve
    // must exist, because the result of find is dereferenced at once.
    const DynamicArray<CurvePoint>& points(uint32_t id) { return find<CurveModel>(guid(id))->mPoints; }
    /// Makes controller #95 drive the parameter's value, whose property maps through #130.
    void mapThroughProperty()
    {
        // The mapping is put on the property before the controller is attached, because attaching
        // converts curve values through the mapping the property has at that moment. The test
        // calls this while curve #95 is still empty, so nothing is converted here.
        PropertyHandle value(guid(80), rt.lookup(), 2);
        EXPECT_EQ(value.assignMapping(mapping), ZEVO_OK);
        EXPECT_EQ(value.controllers().add(onLayout), ZEVO_OK);
    }
};

} // namespace

TEST(HandlePoints, CurveTable)
{
    // The literal's type picks the insert overload: 480u is a sample position, 0.25f a float
    // position. Each overload checks the input type of the controller's owner, so the same call
    // passes on one curve and is refused on the other. Curve #96 has a controller without an
    // owner, so there is no input type to compare and the owner lookup itself fails.
    HandleTest::runEditCases<PointGraph>({
        {"a sample point on a timeline controller's curve", nullptr,
         [](PointGraph& g) { return g.curve(94).insert(480u, 0.5f, 0.0f, 0, nullptr); }, ZEVO_OK, "",
         {"Curve.onInsertPointAtSamplePosition(#94, 480, 0.5, 0, 0)"}},
        {"a float point on a parameter controller's curve", nullptr,
         [](PointGraph& g) { return g.curve(95).insert(0.25f, 0.5f, 0.0f, 1, nullptr); }, ZEVO_OK, "",
         {"Curve.onInsertPoint(#95, 0.25, 0.5, 0, 1)"}},
        {"a sample point on a parameter controller's curve", nullptr,
         [](PointGraph& g) { return g.curve(95).insert(480u, 0.5f, 0.0f, 0, nullptr); }, ZEVO_ERR_INVALID_PARAM,
         "ControllerHandle(curve->owner(), lookup()).input().type() == ControllerOwner::ZEVO_CONTROLLERINPUT_UINT", {}},
        {"a float point on a timeline controller's curve", nullptr,
         [](PointGraph& g) { return g.curve(94).insert(0.5f, 0.5f, 0.0f, 0, nullptr); }, ZEVO_ERR_INVALID_PARAM,
         "ControllerHandle(curve->owner(), lookup()).input().type() == ControllerOwner::ZEVO_CONTROLLERINPUT_FLOAT", {}},
        {"a curve whose controller has no owner",
         [](PointGraph& g) { ControllerHandle c; EXPECT_EQ(g.rt.m->createController(guid(96), guid(96), &c), ZEVO_OK); },
         [](PointGraph& g) { return g.curve(96).insert(0.5f, 0.5f, 0.0f, 0, nullptr); }, ZEVO_ERR_INVALID_PARAM, "m != 0", {}},
        {"a curve that does not resolve", nullptr, [](PointGraph& g) { return g.curve(999).insert(0.5f, 0.5f, 0.0f, 0, nullptr); },
         ZEVO_ERR_INVALID_HANDLE, "curve", {}},
        {"a curve handle's mapping that does not resolve", nullptr,
         [](PointGraph& g) { return g.curve(94, 131).insert(1u, 0.5f, 0.0f, 0, nullptr); }, ZEVO_ERR_INTERNAL, "*mapping", {}},
        {"remove a point", [](PointGraph& g) { EXPECT_EQ(g.curve(94).insert(1u, 0.5f, 0.0f, 0, nullptr), ZEVO_OK); },
         [](PointGraph& g) { return g.curve(94).remove(0); }, ZEVO_OK, "", {"Curve.onRemovePoint(#94, 0)"}},
        {"remove past the end", [](PointGraph& g) { EXPECT_EQ(g.curve(94).insert(1u, 0.5f, 0.0f, 0, nullptr), ZEVO_OK); },
         [](PointGraph& g) { return g.curve(94).remove(1); }, ZEVO_ERR_INVALID_PARAM, "index >= 0 && index < curve->points().count()", {}},
        {"clear", [](PointGraph& g) { EXPECT_EQ(g.curve(94).insert(1u, 0.5f, 0.0f, 0, nullptr), ZEVO_OK); },
         [](PointGraph& g) { return g.curve(94).clear(); }, ZEVO_OK, "", {"Curve.onClearPoints(#94)"}},
        {"clear an empty curve tells nobody", nullptr, [](PointGraph& g) { return g.curve(94).clear(); }, ZEVO_OK, "", {}},
    });
}

TEST(HandlePoints, CurvePointsOrderByPositionThenValueAndReportTheirIndex)
{
    PointGraph g;
    ASSERT_TRUE(g.rt.ready());
    struct Row
    {
        uint32_t position;
        float value;
        // The index reported at the moment of insertion. Later insertions may shift the point, so
        // it is not the final place.
        int index;
    };
    // The list grows step by step: 100/0.5 lands at 0, 50/0.9 goes before it at 0, 100/0.2 falls
    // between them at 1, the second 100/0.5 goes behind its equal at 3, and 200/0.0 goes last at
    // 4.
    const std::vector<Row> rows = {
        { 100, 0.5f, 0 }, { 50, 0.9f, 0 }, { 100, 0.2f, 1 }, { 100, 0.5f, 3 }, { 200, 0.0f, 4 },
    };
    for (const Row& row : rows) {
        // Starting from -1, which no row expects, exposes an insert that succeeds without
        // reporting an index.
        int index = -1;
        ASSERT_EQ(g.curve(94).insert(row.position, row.value, 0.0f, 0, &index), ZEVO_OK);
        EXPECT_EQ(index, row.index) << row.position << " " << row.value;
    }
    const DynamicArray<CurvePoint>& p = g.points(94);
    ASSERT_EQ(p.count(), 5);
    // Equal points are both kept: five insertions leave five points, with 100/0.5 twice.
    const std::vector<std::pair<uint32_t, float>> expected = { { 50, 0.9f }, { 100, 0.2f }, { 100, 0.5f }, { 100, 0.5f }, { 200, 0.0f } };
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(p[i].mSamplePosition, expected[i].first) << i;
        EXPECT_EQ(p[i].mValue, expected[i].second) << i;
    }
}

TEST(HandlePoints, ShapesGiveCoefficientsByPointType)
{
    PointGraph g;
    ASSERT_TRUE(g.rt.ready());
    // Positions 0, 1 and 2 rise with the insertions, so p[0], p[1] and p[2] below are the points
    // of type 1, 2 and 0 in that order.
    ASSERT_EQ(g.curve(95).insert(0.0f, 0.0f, 0.3f, 1, nullptr), ZEVO_OK);
    ASSERT_EQ(g.curve(95).insert(1.0f, 0.0f, 0.3f, 2, nullptr), ZEVO_OK);
    ASSERT_EQ(g.curve(95).insert(2.0f, 0.0f, 2.0f, 0, nullptr), ZEVO_OK);
    const DynamicArray<CurvePoint>& p = g.points(95);
    // Here 2 x 0.3 + 1 = 1.6. The comparison tolerates float rounding.
    EXPECT_FLOAT_EQ(p[0].mCoefficient0, 1.6f) << "an S-curve's first coefficient is 2 x shape + 1";
    EXPECT_EQ(p[1].mCoefficient0, 0.0f) << "other types keep zero coefficients";
    EXPECT_NE(p[2].mCoefficient0, 0.0f) << "an exponential start follows the curve-shape rule";
}

TEST(HandlePoints, PointValuesGoThroughTheMapping)
{
    PointGraph g;
    ASSERT_TRUE(g.rt.ready());
    g.mapThroughProperty();
    // Attaching the mapping and the controller sends notifications of its own. They are cleared so
    // that the exact comparison below sees the insertion alone.
    g.rt.log->clear();
    // The value 50 lies in the mapping's output range 0..100 and is stored as 0.5. The position is
    // also 0.5 but is not converted; listeners are told the original 50.
    ASSERT_EQ(g.curve(95).insert(0.5f, 50.0f, 0.0f, 0, nullptr), ZEVO_OK);
    EXPECT_FLOAT_EQ(g.points(95)[0].mValue, 0.5f) << "stored in the mapping's input domain";
    EXPECT_EQ(g.rt.log->calls, std::vector<std::string>({ "Curve.onInsertPoint(#95, 0.5, 50, 0, 0)" })) << "told as passed";

    // A lead curve without owner reads through the mapping its handle carries.
    ASSERT_EQ(g.rt.models()->mCurveFactory->create(guid(125), NULL_GUID, nullptr), ZEVO_OK);
    // Mapping #130 turns 25 into 25 / 100 = 0.25 before it is stored.
    ASSERT_EQ(g.curve(125, 130).insert(10u, 25.0f, 0.0f, 0, nullptr), ZEVO_OK);
    EXPECT_FLOAT_EQ(g.points(125)[0].mValue, 0.25f);
    // The same curve is reached through a handle without a mapping, so 25 stays 25. The conversion
    // depends on the handle used for the insertion, and one curve can end up holding both kinds of
    // value.
    ASSERT_EQ(g.curve(125).insert(20u, 25.0f, 0.0f, 0, nullptr), ZEVO_OK);
    EXPECT_FLOAT_EQ(g.points(125)[1].mValue, 25.0f) << "without a mapping the value is stored as passed";
}

TEST(HandlePoints, MappingTable)
{
    auto points = [](PointGraph& g) { return g.mapping.points(); };
    // Each row starts from (0, 0) and (1, 100). A new point is compared with its neighbours by x:
    // (0.5, 100) fails against the next point because 100 < 100 is false, and (-1, 5) has no
    // predecessor but fails because 5 < 0 is false. Clearing two points is told as two removals of
    // index 0, since the second point moves up after the first goes.
    HandleTest::runEditCases<PointGraph>({
        {"a point between", nullptr, [&](PointGraph& g) { return points(g).insert(0.5f, 40.0f); }, ZEVO_OK, "",
         {"Mapping.onInsertPoint(#130, 0.5, 40)"}},
        {"a point after the last", nullptr, [&](PointGraph& g) { return points(g).insert(2.0f, 200.0f); }, ZEVO_OK, "",
         {"Mapping.onInsertPoint(#130, 2, 200)"}},
        {"the x of the previous point", nullptr, [&](PointGraph& g) { return points(g).insert(1.0f, 150.0f); },
         ZEVO_ERR_INVALID_PARAM, "previousPoint.mX < x", {}},
        {"a y not above the previous point", nullptr, [&](PointGraph& g) { return points(g).insert(0.5f, 0.0f); },
         ZEVO_ERR_INVALID_PARAM, "previousPoint.mY < y", {}},
        {"a y not below the next point", nullptr, [&](PointGraph& g) { return points(g).insert(0.5f, 100.0f); },
         ZEVO_ERR_INVALID_PARAM, "y < nextPoint.mY", {}},
        {"an x before the first with a larger y", nullptr, [&](PointGraph& g) { return points(g).insert(-1.0f, 5.0f); },
         ZEVO_ERR_INVALID_PARAM, "y < nextPoint.mY", {}},
        {"remove", nullptr, [&](PointGraph& g) { return points(g).remove(1); }, ZEVO_OK, "", {"Mapping.onRemovePoint(#130, 1)"}},
        {"remove -1 logs nothing", nullptr, [&](PointGraph& g) { return points(g).remove(-1); }, ZEVO_ERR_INVALID_PARAM, "", {}},
        {"clear removes the first until none is left", nullptr, [&](PointGraph& g) { return points(g).clear(); }, ZEVO_OK, "",
         {"Mapping.onRemovePoint(#130, 0)", "Mapping.onRemovePoint(#130, 0)"}},
        {"a mapping that does not resolve", nullptr,
         [](PointGraph& g) { return MappingHandle(guid(999), g.rt.lookup()).points().insert(0.0f, 0.0f); }, ZEVO_ERR_INVALID_HANDLE,
         "mapping", {}},
    });
}

TEST(HandlePoints, ToolBankStringsAppendSortAndClear)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ToolBankHandle bank;
    ASSERT_EQ(g.rt.m->createToolBank(guid(140), &bank), ZEVO_OK);
    // The ids are deliberately out of sequence, so keeping the order of adding and sorting give
    // different lists.
    const std::vector<uint32_t> ids = { 143, 141, 142 };
    for (uint32_t id : ids) {
        const ZEVO_GUID g_id = guid(id);
        // The temporary path string dies at the end of this statement, yet the stored path is
        // compared later, so the bank has to keep its own copy of the characters.
        ASSERT_EQ(bank.addString(&g_id, ("event:/" + std::to_string(id)).c_str()), ZEVO_OK);
    }
    ToolBankModel* m = g.find<ToolBankModel>(guid(140));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->mStrings.count(), 3);
    EXPECT_TRUE(m->mStrings[0].id == guid(143)) << "in the order of adding";
    EXPECT_STREQ(m->mStrings[0].path, "event:/143");
    EXPECT_TRUE(m->mStringsDirty);
    // Adding marks the strings dirty and sorting clears the mark. Adding again after a sort would
    // call for another one.
    ASSERT_EQ(bank.sortStrings(), ZEVO_OK);
    // Neighbours must differ strictly in byte order, which shows both that the list is sorted and
    // that no id occurs twice.
    for (int i = 1; i < 3; i++)
        EXPECT_LT(guidCompareBytes(m->mStrings[i - 1].id, m->mStrings[i].id), 0);
    EXPECT_FALSE(m->mStringsDirty);
    ASSERT_EQ(bank.clearStrings(), ZEVO_OK);
    EXPECT_EQ(m->mStrings.count(), 0);

    ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
    const ZEVO_GUID id = guid(141);
    EXPECT_EQ(ToolBankHandle(guid(999), g.rt.lookup()).addString(&id, "x"), ZEVO_ERR_INVALID_HANDLE);
    EXPECT_TRUE(capture.contains("assertion: 'bank' failed"));
    EXPECT_EQ(ToolBankHandle(guid(999), g.rt.lookup()).sortStrings(), ZEVO_ERR_INVALID_HANDLE);
}
