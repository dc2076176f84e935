// Geometry objects and the manager's line test: planes and bounds of polygons, which crossings block, how walls
// combine, and objects placed by position, rotation and scale.
#include "spatial_test_support.h"

#include "zevo_geometry_mgr.h"
#include "zevo_geometry_object.h"

using namespace Zevo;
using namespace SpatialTest;

namespace {

// Builds walls from polygons and sends line segments through them, checking how much of the direct
// and reverb sound is blocked, from 0 for a free path to 1 for full occlusion. Polygons are added
// or edited on a GeometryObject, and the manager's lineTestAll answers for the objects in its
// world. A line test also brings the trees up to date, so checks that look inside an object come
// after one. A one-sided polygon blocks a segment running along its normal and lets one through
// that runs against it; the order of the corners sets that normal.
class GeometryTest : public ::testing::Test
{
protected:
    void start(unsigned int flags = 0)
    {
        engine.start(ZEVO_SPEAKERMODE_STEREO, 8, flags);
        ASSERT_NE(engine.s, nullptr);
    }
    GeometryObject* object(int maxPolygons = 8)
    {
        GeometryObject* made = nullptr;
        EXPECT_EQ(engine.s->createGeometry(maxPolygons, &made), ZEVO_OK);
        return made;
    }
    /// A square wall in the plane z = `z`, 2 wide, facing -z (its front, from which it blocks one-sided).
    int wall(GeometryObject* o, float z, float direct, float reverb, bool doubleSided)
    {
        // This corner order gives the normal (0, 0, -1), so a one-sided wall blocks segments
        // running towards -z and lets those towards +z pass.
        const ZEVO_VECTOR square[] = { vec(-1, -1, z), vec(-1, 1, z), vec(1, 1, z), vec(1, -1, z) };
        int index = -1;
        EXPECT_EQ(o->addPolygon(direct, reverb, doubleSided, 4, square, &index), ZEVO_OK);
        return index;
    }
    // A failed ASSERT leaves only this helper and the test goes on, so many callers preset the
    // results to values the check would reject. reverb may be null when a test needs just the
    // direct value.
    void occlusion(ZEVO_VECTOR from, ZEVO_VECTOR to, float* direct, float* reverb)
    {
        // The manager does not exist until the first geometry is created, so object() has to run
        // before this.
        ASSERT_NE(engine.s->mGeometryManager, nullptr);
        ASSERT_EQ(engine.s->mGeometryManager->lineTestAll(&from, &to, direct, reverb), ZEVO_OK);
    }
    Engine engine;
};

TEST_F(GeometryTest, TriangleGetsItsPlaneAndWidenedBounds)
{
    start();
    GeometryObject* o = object();
    const ZEVO_VECTOR triangle[] = { vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0) };
    ASSERT_EQ(o->addPolygon(1.0f, 1.0f, false, 3, triangle, nullptr), ZEVO_OK);
    float direct = 0.0f, reverb = 0.0f;
    occlusion(vec(0.2f, 0.2f, -1), vec(0.2f, 0.2f, 1), &direct, &reverb); // runs the rebuild
    // With a single polygon the tree's root is that polygon's own node. The cast relies on this
    // and on the node lying at the start of GeometryPolygon; it would not hold for a root that
    // joins several polygons.
    GeometryPolygon* p = (GeometryPolygon*)o->mPolygonTree.root();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->mNormal[0], 0.0f);
    EXPECT_FLOAT_EQ(p->mNormal[1], 0.0f);
    // The cross product of the edges (1, 0, 0) and (0, 1, 0) is +z, so corners listed
    // counterclockwise as seen from +z face that way.
    EXPECT_FLOAT_EQ(p->mNormal[2], 1.0f);
    EXPECT_FLOAT_EQ(p->mPlaneDistance, 0.0f);
    // Ordered as min and max for x, then y, then z, each pushed out by 0.01. The triangle is flat
    // in z, so the margin is what gives its box any thickness there.
    const float bounds[6] = { -0.01f, 1.01f, -0.01f, 1.01f, -0.01f, 0.01f };
    for (int k = 0; k < 6; k++)
        EXPECT_FLOAT_EQ(p->mNode.mBox[k], bounds[k]) << k;
}

TEST_F(GeometryTest, WithoutGeometryNothingIsOccluded)
{
    start();
    EXPECT_EQ(engine.s->mGeometryManager, nullptr);
    // A manager of its own with no objects, since the engine has not made one. The results start
    // at 1 so that the zeros prove they were written.
    GeometryMgr idle;
    float direct = 1.0f, reverb = 1.0f;
    const ZEVO_VECTOR a = vec(0, 0, -5), b = vec(0, 0, 5);
    ASSERT_EQ(idle.lineTestAll(&a, &b, &direct, &reverb), ZEVO_OK);
    EXPECT_EQ(direct, 0.0f);
    EXPECT_EQ(reverb, 0.0f);
}

struct CrossingCase
{
    const char* name;
    ZEVO_VECTOR from;
    ZEVO_VECTOR to;
    bool doubleSided;
    // Expected direct occlusion; the triangle's reverb value is 0.5, so the reverb result must be
    // half of this.
    float direct;
};

TEST_F(GeometryTest, WhichCrossingsBlock)
{
    start();
    // The triangle's normal is +z, so one-sided it blocks only from -z to +z. Touching the plane
    // with the end point is not a crossing, while a hit exactly on the edge y = 0 is. The point
    // (0.8, 0.8) is outside because x + y exceeds 1.
    const CrossingCase cases[] = {
        { "back to front", vec(0.2f, 0.2f, -1), vec(0.2f, 0.2f, 1), false, 1.0f },
        { "front to back, one-sided", vec(0.2f, 0.2f, 1), vec(0.2f, 0.2f, -1), false, 0.0f },
        { "front to back, double-sided", vec(0.2f, 0.2f, 1), vec(0.2f, 0.2f, -1), true, 1.0f },
        { "ends on the plane", vec(0.2f, 0.2f, -1), vec(0.2f, 0.2f, 0), false, 0.0f },
        { "through an edge", vec(0.5f, 0.0f, -1), vec(0.5f, 0.0f, 1), false, 1.0f },
        { "beside it", vec(0.8f, 0.8f, -1), vec(0.8f, 0.8f, 1), true, 0.0f },
        { "parallel", vec(0.2f, 0.2f, -1), vec(0.5f, 0.5f, -1), true, 0.0f },
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        GeometryObject* o = object();
        const ZEVO_VECTOR triangle[] = { vec(0, 0, 0), vec(1, 0, 0), vec(0, 1, 0) };
        ASSERT_EQ(o->addPolygon(1.0f, 0.5f, c.doubleSided, 3, triangle, nullptr), ZEVO_OK);
        float direct = -1.0f, reverb = -1.0f;
        occlusion(c.from, c.to, &direct, &reverb);
        EXPECT_FLOAT_EQ(direct, c.direct);
        EXPECT_FLOAT_EQ(reverb, c.direct * 0.5f);
        // Objects left behind would add to later cases: two of these triangles crossed together
        // give a reverb of 1 - 0.5 * 0.5 = 0.75 instead of 0.5.
        ASSERT_EQ(o->release(), ZEVO_OK);
    }
}

TEST_F(GeometryTest, DegeneratePolygonsNeverBlock)
{
    start();
    GeometryObject* o = object();
    const ZEVO_VECTOR two[] = { vec(-1, 0, 0), vec(1, 0, 0) };
    // Three corners on one line span no area, so they give no normal, just like the two-corner
    // polygon above. The test segment passes right through both.
    const ZEVO_VECTOR line[] = { vec(-1, 0, 0), vec(0, 0, 0), vec(1, 0, 0) };
    ASSERT_EQ(o->addPolygon(1.0f, 1.0f, true, 2, two, nullptr), ZEVO_OK);
    ASSERT_EQ(o->addPolygon(1.0f, 1.0f, true, 3, line, nullptr), ZEVO_OK);
    float direct = -1.0f, reverb = -1.0f;
    occlusion(vec(0, 0, -1), vec(0, 0, 1), &direct, &reverb);
    EXPECT_EQ(direct, 0.0f);
    // Neither polygon enters the tree, so a line test never reaches one without a valid plane.
    EXPECT_EQ(o->mPolygonTree.root(), nullptr);
}

TEST_F(GeometryTest, TwoWallsMultiplyOrTheStrongestWins)
{
    for (unsigned int flags : { 0u, (unsigned int)ZEVO_INIT_GEOMETRY_USECLOSEST }) {
        SCOPED_TRACE(flags);
        // The flags are fixed when the engine starts, so each run needs a fresh one rather than
        // the fixture's.
        Engine fresh;
        fresh.start(ZEVO_SPEAKERMODE_STEREO, 8, flags);
        GeometryObject* o = nullptr;
        ASSERT_EQ(fresh.s->createGeometry(4, &o), ZEVO_OK);
        // Fronts towards +z: the segment from z = 0 crosses both from the back.
        const ZEVO_VECTOR near[] = { vec(-1, -1, 1), vec(1, -1, 1), vec(1, 1, 1), vec(-1, 1, 1) };
        const ZEVO_VECTOR far[] = { vec(-1, -1, 2), vec(1, -1, 2), vec(1, 1, 2), vec(-1, 1, 2) };
        ASSERT_EQ(o->addPolygon(0.5f, 0.0f, false, 4, near, nullptr), ZEVO_OK);
        ASSERT_EQ(o->addPolygon(0.5f, 0.0f, false, 4, far, nullptr), ZEVO_OK);
        float direct = -1.0f, reverb = -1.0f;
        const ZEVO_VECTOR a = vec(0, 0, 0), b = vec(0, 0, 3);
        ASSERT_EQ(fresh.s->mGeometryManager->lineTestAll(&a, &b, &direct, &reverb), ZEVO_OK);
        // Normally the shares that get through multiply: 0.5 * 0.5 = 0.25 passes, so 0.75 is
        // blocked. With the flag set the strongest single wall counts, which is 0.5 here.
        EXPECT_FLOAT_EQ(direct, flags ? 0.5f : 0.75f);
        EXPECT_FLOAT_EQ(reverb, 0.0f);
    }
}

TEST_F(GeometryTest, FullWallsStopTheWalkAtTheFirstHit)
{
    start();
    GeometryObject* o = object();
    wall(o, 1.0f, 1.0f, 1.0f, true);
    wall(o, 2.0f, 1.0f, 1.0f, true);
    float direct = 0.0f;
    // Besides giving the direct result, this call builds the object's tree, which the direct
    // lineTest below depends on.
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, nullptr);
    OcclusionQuery query = {};
    query.mStart[2] = 0.0f;
    query.mEnd[2] = 3.0f;
    // A query carries the share that still gets through, starting at 1, whereas lineTestAll
    // reports the blocked share. That is why the same full wall shows as 0 in the query and as 1
    // in direct.
    query.mDirect = query.mReverb = 1.0f;
    // False tells the caller that nothing is left to get through and the walk can end.
    EXPECT_FALSE(o->lineTest(&query));
    EXPECT_EQ(query.mDirect, 0.0f);
    EXPECT_EQ(direct, 1.0f);
}

TEST_F(GeometryTest, InactiveObjectsLeaveTheWorldTree)
{
    start();
    GeometryObject* o = object();
    wall(o, 1.0f, 1.0f, 1.0f, true);
    float direct = 0.0f;
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, nullptr);
    EXPECT_EQ(direct, 1.0f);
    ASSERT_EQ(o->setActive(false), ZEVO_OK);
    // The tree check below comes after this line test, by which time the change must have been
    // applied. The object keeps its world node while inactive; the node is just out of the tree.
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, nullptr);
    EXPECT_EQ(direct, 0.0f);
    EXPECT_FALSE(o->mWorldNode->mNode.inTree());
    ASSERT_EQ(o->setActive(true), ZEVO_OK);
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, nullptr);
    EXPECT_EQ(direct, 1.0f);
}

TEST_F(GeometryTest, PositionRotationAndScalePlaceTheWall)
{
    start();
    GeometryObject* o = object();
    wall(o, 0.0f, 0.6f, 0.0f, true);
    float direct = 0.0f;
    // Moved 10 along x: the old place is free, the new one blocked.
    const ZEVO_VECTOR at = vec(10, 0, 5);
    // The wall now covers x from 9 to 11 at z = 5.
    ASSERT_EQ(o->setPosition(&at), ZEVO_OK);
    occlusion(vec(0, 0, 0), vec(0, 0, 10), &direct, nullptr);
    EXPECT_EQ(direct, 0.0f);
    occlusion(vec(10, 0, 0), vec(10, 0, 10), &direct, nullptr);
    EXPECT_FLOAT_EQ(direct, 0.6f);
    // Turned to face x: a segment along z passes beside it, one along x is blocked.
    const ZEVO_VECTOR forward = vec(1, 0, 0), up = vec(0, 1, 0);
    // Turning the local z axis to +x puts the wall in the plane x = 10, covering z from 4 to 6.
    // The segment along z at x = 10 then runs within that plane and does not cross it.
    ASSERT_EQ(o->setRotation(&forward, &up), ZEVO_OK);
    occlusion(vec(10, 0, 0), vec(10, 0, 10), &direct, nullptr);
    EXPECT_EQ(direct, 0.0f);
    occlusion(vec(5, 0, 5), vec(15, 0, 5), &direct, nullptr);
    EXPECT_FLOAT_EQ(direct, 0.6f);
    // Scaled 4 times: a segment 3 off the centre now crosses it.
    occlusion(vec(5, 0, 8), vec(15, 0, 8), &direct, nullptr);
    EXPECT_EQ(direct, 0.0f);
    // The half width grows from 1 to 4, so the wall covers z from 1 to 9 and the segment at z = 8,
    // missed just before, now hits.
    const ZEVO_VECTOR scale = vec(4, 4, 4);
    ASSERT_EQ(o->setScale(&scale), ZEVO_OK);
    occlusion(vec(5, 0, 8), vec(15, 0, 8), &direct, nullptr);
    EXPECT_FLOAT_EQ(direct, 0.6f);
    // Bad input is refused.
    const ZEVO_VECTOR bent = vec(1, 0, 1);
    // The vector is at right angles to up but 1.414 long, so its length is what gets it refused.
    EXPECT_EQ(o->setRotation(&bent, &up), ZEVO_ERR_INVALID_VECTOR);
    const ZEVO_VECTOR flat = vec(1, 0, 1);
    // A scale of 0 on one axis would flatten the object; here it is y.
    EXPECT_EQ(o->setScale(&flat), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(GeometryTest, EditedVerticesAndAttributesTakeEffect)
{
    start();
    GeometryObject* o = object();
    const int index = wall(o, 1.0f, 0.3f, 0.2f, false);
    float direct = 0.0f, reverb = 0.0f;
    occlusion(vec(0, 0, 3), vec(0, 0, 0), &direct, &reverb); // from its back
    EXPECT_FLOAT_EQ(direct, 0.3f);
    EXPECT_FLOAT_EQ(reverb, 0.2f);
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, &reverb); // from its front: one-sided lets it through
    EXPECT_EQ(direct, 0.0f);
    // Changes just the sidedness and repeats the same occlusion values, so the new result for the
    // same segment comes from that flag alone.
    ASSERT_EQ(o->setPolygonAttributes(index, 0.3f, 0.2f, true), ZEVO_OK);
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, &reverb);
    EXPECT_FLOAT_EQ(direct, 0.3f);
    EXPECT_FLOAT_EQ(reverb, 0.2f);
    ASSERT_EQ(o->setPolygonAttributes(index, 0.9f, 0.8f, true), ZEVO_OK);
    occlusion(vec(0, 0, 3), vec(0, 0, 0), &direct, &reverb);
    EXPECT_FLOAT_EQ(direct, 0.9f);
    EXPECT_FLOAT_EQ(reverb, 0.8f);
    // Moving one corner far out keeps the segment inside the (still convex) polygon; moving the wall's plane
    // behind the segment's end frees it.
    for (int v = 0; v < 4; v++) {
        // Repeats the corner order of wall(), so the polygon keeps its shape and its normal and
        // moves only from z = 1 to z = 5, past the segment's end at z = 3.
        const float x = v < 2 ? -1.0f : 1.0f, y = (v == 0 || v == 3) ? -1.0f : 1.0f;
        const ZEVO_VECTOR moved = vec(x, y, 5.0f);
        ASSERT_EQ(o->setPolygonVertex(index, v, &moved), ZEVO_OK);
    }
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, &reverb);
    EXPECT_EQ(direct, 0.0f);
    const ZEVO_VECTOR zero = vec(0, 0, 0);
    // The wall has four corners, so 4 is the first index out of range.
    EXPECT_EQ(o->setPolygonVertex(index, 4, &zero), ZEVO_ERR_INVALID_PARAM);
    // Polygon 1 does not exist yet; the wall added below is the one that gets this index.
    EXPECT_EQ(o->setPolygonVertex(1, 0, &zero), ZEVO_ERR_INVALID_PARAM);
    // Occlusion values outside 0..1 are clamped.
    const int clamped = wall(o, 2.0f, 2.0f, -1.0f, true);
    ASSERT_EQ(clamped, 1);
    occlusion(vec(0, 0, 0), vec(0, 0, 3), &direct, &reverb);
    EXPECT_EQ(direct, 1.0f);
    EXPECT_EQ(reverb, 0.0f);
}

} // namespace
