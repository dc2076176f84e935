// A geometry object: flat convex polygons in local coordinates, placed in the world by a position and a
// rotation-and-scale matrix, indexed in a tree of their own; the segment test that accumulates occlusion.
#pragma once

#include "zevo_common.h"
#include "zevo_geometry_tree.h"

namespace Zevo {

class GeometryMgr;

enum
{
    GEOMETRYPOLYGON_VERTEX_MASK = 0xFFFF,
    GEOMETRYPOLYGON_DOUBLE_SIDED = 0x10000,
    GEOMETRYPOLYGON_DEGENERATE = 0x20000
};

/// The record of one segment query; transmissions start at 1 and fall with each polygon crossed.
struct OcclusionQuery
{
    float mStart[3];
    float mEnd[3];
    float mDirect;
    float mReverb;
    class GeometryObject* mCurrent;
    /// The strongest polygon decides instead of the product (init flag 0x40000).
    bool mStrongestOnly;
};

struct GeometryPolygon
{
    GeometryTreeNode mNode;
    GeometryTreeNode mSpareNode;
    float mPlaneDistance;
    float mNormal[3];
    float mDirectOcclusion;
    float mReverbOcclusion;
    unsigned int mFlags;
    /// Vertex count x (x, y, z), stored after the record.
    float* vertices() { return (float*)(this + 1); }
    int numVertices() const { return (int)(mFlags & GEOMETRYPOLYGON_VERTEX_MASK); }
};

/// The world tree's entry of an object.
struct GeometryWorldNode
{
    GeometryTreeNode mNode;
    GeometryTreeNode mSpareNode;
    class GeometryObject* mObject;
    /// Kept by the manager after its object went: the spare node may still be a world-tree node.
    GeometryWorldNode* mNextRetired;
};

class GeometryObject
{
public:
    /// Creates an object of `manager` with room for `maxPolygons` polygons; set up as the manager's first
    /// object when it is.
    static ZEVO_RESULT create(GeometryMgr* manager, int maxPolygons, GeometryObject** object);
    ZEVO_RESULT release();

    /// A convex polygon of `count` vertices (counter-clockwise seen from its front); occlusions 0 to 1.
    ZEVO_RESULT addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided, int count,
                           const ZEVO_VECTOR* vertices, int* index);
    ZEVO_RESULT setPolygonAttributes(int index, float directOcclusion, float reverbOcclusion, bool doubleSided);
    ZEVO_RESULT setPolygonVertex(int index, int vertex, const ZEVO_VECTOR* position);
    ZEVO_RESULT setPosition(const ZEVO_VECTOR* position);
    /// Local z along `forward`, local y along `up` (unit and perpendicular).
    ZEVO_RESULT setRotation(const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up);
    ZEVO_RESULT setScale(const ZEVO_VECTOR* scale);
    ZEVO_RESULT setActive(bool active);

    /// Recomputes the changed polygons' planes and bounds and re-files them; then the world bounds.
    ZEVO_RESULT rebuild();
    void updateWorldBounds();
    /// False when the occlusion became practically total (the walk stops).
    bool lineTest(OcclusionQuery* query);
    static bool testPolygon(GeometryPolygon* polygon, OcclusionQuery* query);

    GeometryMgr* mManager;
    GeometryPolygon* mPendingPolygons;
    float mLocalBounds[6];
    bool mActive;
    float mPosition[3];
    float mLocalToWorld[9];
    float mWorldToLocal[9];
    GeometryWorldNode* mWorldNode;
    GeometryTree mPolygonTree;
    GeometryObject* mNextPending;
    bool mQueued;
    /// The manager's list of every object it holds.
    GeometryObject* mNextObject;

private:
    void markPolygonChanged(GeometryPolygon* polygon);
    void markChanged();
    void updateMatrices();

    GeometryPolygon** mPolygons;
    int mNumPolygons;
    int mMaxPolygons;
    ZEVO_VECTOR mForward;
    ZEVO_VECTOR mUp;
    ZEVO_VECTOR mScale;
};

} // namespace Zevo
