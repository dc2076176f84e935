/*
 * Keeps the polygons of one geometry object in a tree in local space, and the object itself as a
 * single box in the manager's world tree. Setters check their input, change the data under the
 * manager's lock and mark the object as pending; normals, boxes and tree places are brought up to
 * date by rebuild, which the manager runs before its next segment test. A test then goes from the
 * world tree into lineTest, which moves the segment into local space, and on to testPolygon for
 * the polygons it may cross. The OcclusionQuery carried along collects what gets through.
 */
#include "zevo_geometry_object.h"

#include "zevo_geometry_mgr.h"
#include "zevo_memory.h"
#include "zevo_systemi.h"

#include <math.h>
#include <new>
#include <string.h>

namespace Zevo {

namespace {

// Keeps NaN and infinity out of the stored vertices and transforms, where they would spread into
// boxes and planes.
bool finiteVector(const ZEVO_VECTOR& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Row-major 3x3 matrix times vector. Since out is written while v is still being read, the two
// must not overlap.
void multiply(const float m[9], const float v[3], float out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = m[r * 3] * v[0] + m[r * 3 + 1] * v[1] + m[r * 3 + 2] * v[2];
}

} // namespace

ZEVO_RESULT GeometryObject::create(GeometryMgr* manager, int maxPolygons, GeometryObject** out)
{
    if (!manager || !out || maxPolygons < 1)
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    // No constructor runs for the object: zeroed memory supplies the position, the counts and the
    // empty lists, and only the polygon tree is constructed in place.
    GeometryObject* object = (GeometryObject*)ZEVO_Memory_Calloc(sizeof(GeometryObject));
    if (!object)
        return ZEVO_ERR_MEMORY;
    new (&object->mPolygonTree) GeometryTree();
    object->mPolygons = (GeometryPolygon**)ZEVO_Memory_Calloc(sizeof(GeometryPolygon*) * (size_t)maxPolygons);
    object->mWorldNode = (GeometryWorldNode*)ZEVO_Memory_Calloc(sizeof(GeometryWorldNode));
    if (!object->mPolygons || !object->mWorldNode) {
        if (object->mPolygons)
            ZEVO_Memory_Free(object->mPolygons);
        if (object->mWorldNode)
            ZEVO_Memory_Free(object->mWorldNode);
        ZEVO_Memory_Free(object);
        return ZEVO_ERR_MEMORY;
    }
    object->mWorldNode->mObject = object;
    object->mManager = manager;
    object->mMaxPolygons = maxPolygons;
    object->mActive = true;
    object->mForward = { 0.0f, 0.0f, 1.0f };
    object->mUp = { 0.0f, 1.0f, 0.0f };
    object->mScale = { 1.0f, 1.0f, 1.0f };
    // Needs the axes and the scale set above. No lock is required yet, as nothing else can reach
    // the object.
    object->updateMatrices();
    const float size = manager->mMaxWorldSize;
    object->mPolygonTree.setOrigin(0.0f, 0.0f, 0.0f, 1.0f / size);

    manager->lock();
    // Hands the tree a spare node along with the object, which it can use as an internal node. The
    // object's own node enters the tree later, in rebuild.
    manager->mWorldTree->addSpareNode(&object->mWorldNode->mSpareNode);
    __atomic_add_fetch(&manager->mNumObjects, 1, __ATOMIC_RELAXED);
    // Queues even an empty object, so its first box is worked out before the next test.
    object->markChanged();
    object->mNextObject = manager->mObjects;
    manager->mObjects = object;
    manager->unlock();
    *out = object;
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::release()
{
    GeometryMgr* manager = mManager;
    manager->lock();
    // From here to the unlock the object is taken out of everything a segment test can reach. The
    // memory can then be freed without the lock.
    manager->mWorldTree->remove(&mWorldNode->mNode);
    // The pending list has single links, so the object is searched for from the head; leaving it
    // there would make lineTestAll rebuild freed memory.
    if (mQueued) {
        for (GeometryObject** at = &manager->mPendingObjects; *at; at = &(*at)->mNextPending) {
            if (*at == this) {
                *at = mNextPending;
                break;
            }
        }
    }
    for (GeometryObject** at = &manager->mObjects; *at; at = &(*at)->mNextObject) {
        if (*at == this) {
            *at = mNextObject;
            break;
        }
    }
    __atomic_sub_fetch(&manager->mNumObjects, 1, __ATOMIC_RELAXED);
    manager->mChanged = true;
    manager->unlock();
    for (int i = 0; i < mNumPolygons; i++)
        ZEVO_Memory_Free(mPolygons[i]);
    ZEVO_Memory_Free(mPolygons);
    // The spare node may serve as an internal node of the world tree: it stays allocated with the manager.
    manager->adoptWorldNode(mWorldNode);
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

// The caller holds the manager's lock. Several changes before the next test queue the object once,
// so they cost a single rebuild.
void GeometryObject::markChanged()
{
    mManager->mChanged = true;
    if (mQueued)
        return;
    mQueued = true;
    mNextPending = mManager->mPendingObjects;
    mManager->mPendingObjects = this;
}

void GeometryObject::markPolygonChanged(GeometryPolygon* polygon)
{
    // Leaves the tree before the node's mNext is reused as the link of the pending list. The
    // polygon goes back in with its new box during rebuild.
    mPolygonTree.remove(&polygon->mNode);
    // Already pending: its list link is in use.
    for (GeometryPolygon* p = mPendingPolygons; p; p = (GeometryPolygon*)p->mNode.mNext)
        if (p == polygon)
            return markChanged();
    polygon->mNode.mNext = (GeometryTreeNode*)mPendingPolygons;
    mPendingPolygons = polygon;
    markChanged();
}

ZEVO_RESULT GeometryObject::addPolygon(float directOcclusion, float reverbOcclusion, bool doubleSided, int count,
                                       const ZEVO_VECTOR* vertices, int* index)
{
    // The vertex count shares mFlags with the flag bits, so it must fit the vertex mask. A count
    // of 0 is accepted; such a polygon is marked degenerate in rebuild and blocks nothing.
    if (count < 0 || count > GEOMETRYPOLYGON_VERTEX_MASK || (count > 0 && !vertices))
        return ZEVO_ERR_INVALID_PARAM;
    if (!isfinite(directOcclusion) || !isfinite(reverbOcclusion))
        return ZEVO_ERR_INVALID_FLOAT;
    for (int i = 0; i < count; i++)
        if (!finiteVector(vertices[i]))
            return ZEVO_ERR_INVALID_FLOAT;
    // The array was sized by create and does not grow, so a full object reports a memory error.
    if (mNumPolygons >= mMaxPolygons)
        return ZEVO_ERR_MEMORY;
    // One block holds the polygon and its vertices after it, three floats each: 4 vertices add 48
    // bytes. A single free in release covers both.
    GeometryPolygon* polygon
        = (GeometryPolygon*)ZEVO_Memory_Calloc(sizeof(GeometryPolygon) + sizeof(float) * 3 * (size_t)count);
    if (!polygon)
        return ZEVO_ERR_MEMORY;
    polygon->mDirectOcclusion = clamp01(directOcclusion);
    polygon->mReverbOcclusion = clamp01(reverbOcclusion);
    polygon->mFlags = (unsigned int)count | (doubleSided ? (unsigned int)GEOMETRYPOLYGON_DOUBLE_SIDED : 0u);
    float* v = polygon->vertices();
    for (int i = 0; i < count; i++) {
        v[i * 3] = vertices[i].x;
        v[i * 3 + 1] = vertices[i].y;
        v[i * 3 + 2] = vertices[i].z;
    }
    mManager->lock();
    mPolygons[mNumPolygons] = polygon;
    // Indices are handed out in order and stay valid for the object's life, as polygons are not
    // removed one by one.
    if (index)
        *index = mNumPolygons;
    mNumPolygons++;
    markPolygonChanged(polygon);
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setPolygonAttributes(int index, float directOcclusion, float reverbOcclusion,
                                                 bool doubleSided)
{
    if (index < 0 || index >= mNumPolygons)
        return ZEVO_ERR_INVALID_PARAM;
    if (!isfinite(directOcclusion) || !isfinite(reverbOcclusion))
        return ZEVO_ERR_INVALID_FLOAT;
    GeometryPolygon* polygon = mPolygons[index];
    mManager->lock();
    polygon->mDirectOcclusion = clamp01(directOcclusion);
    polygon->mReverbOcclusion = clamp01(reverbOcclusion);
    if (doubleSided)
        polygon->mFlags |= GEOMETRYPOLYGON_DOUBLE_SIDED;
    else
        polygon->mFlags &= ~(unsigned int)GEOMETRYPOLYGON_DOUBLE_SIDED;
    // Occlusion and sidedness affect neither the normal nor the box, so the polygon keeps its
    // place in the tree.
    markChanged();
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setPolygonVertex(int index, int vertex, const ZEVO_VECTOR* position)
{
    if (index < 0 || index >= mNumPolygons || !position)
        return ZEVO_ERR_INVALID_PARAM;
    GeometryPolygon* polygon = mPolygons[index];
    if (vertex < 0 || vertex >= polygon->numVertices())
        return ZEVO_ERR_INVALID_PARAM;
    if (!finiteVector(*position))
        return ZEVO_ERR_INVALID_FLOAT;
    mManager->lock();
    float* v = polygon->vertices() + vertex * 3;
    v[0] = position->x, v[1] = position->y, v[2] = position->z;
    // Moving a vertex changes the plane and the box, so this polygon alone is taken out and
    // recomputed.
    markPolygonChanged(polygon);
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setPosition(const ZEVO_VECTOR* position)
{
    if (!position)
        return ZEVO_ERR_INVALID_PARAM;
    if (!finiteVector(*position))
        return ZEVO_ERR_INVALID_FLOAT;
    mManager->lock();
    mPosition[0] = position->x, mPosition[1] = position->y, mPosition[2] = position->z;
    // The position is not part of the matrices, so only the world box has to follow; the polygon
    // tree stays as it is.
    markChanged();
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setRotation(const ZEVO_VECTOR* forward, const ZEVO_VECTOR* up)
{
    if (!forward || !up)
        return ZEVO_ERR_INVALID_PARAM;
    if (!finiteVector(*forward) || !finiteVector(*up))
        return ZEVO_ERR_INVALID_FLOAT;
    const float ff = forward->x * forward->x + forward->y * forward->y + forward->z * forward->z;
    const float uu = up->x * up->x + up->y * up->y + up->z * up->z;
    const float fu = forward->x * up->x + forward->y * up->y + forward->z * up->z;
    // Squared lengths are compared, which saves the roots: a length of 1.004 gives about 1.008 and
    // passes, 1.01 gives 1.0201 and fails. The axes must also be nearly perpendicular, because the
    // inverse in updateMatrices is built as a transpose.
    if (fabsf(ff - 1.0f) > 0.01f || fabsf(uu - 1.0f) > 0.01f || fabsf(fu) > 0.01f)
        return ZEVO_ERR_INVALID_VECTOR;
    mManager->lock();
    mForward = *forward;
    mUp = *up;
    updateMatrices();
    markChanged();
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setScale(const ZEVO_VECTOR* scale)
{
    if (!scale)
        return ZEVO_ERR_INVALID_PARAM;
    if (!finiteVector(*scale))
        return ZEVO_ERR_INVALID_FLOAT;
    // updateMatrices divides by each factor. Negative factors are accepted and mirror the object.
    if (scale->x == 0.0f || scale->y == 0.0f || scale->z == 0.0f)
        return ZEVO_ERR_INVALID_PARAM;
    mManager->lock();
    mScale = *scale;
    updateMatrices();
    markChanged();
    mManager->unlock();
    return ZEVO_OK;
}

ZEVO_RESULT GeometryObject::setActive(bool active)
{
    mManager->lock();
    mActive = active;
    // The flag takes effect in updateWorldBounds, which enters the object in the world tree or
    // takes it out at the next rebuild.
    markChanged();
    mManager->unlock();
    return ZEVO_OK;
}

// Local x, y, z go along right, up and forward, each scaled; the inverse is the scaled transpose.
void GeometryObject::updateMatrices()
{
    const ZEVO_VECTOR& f = mForward;
    const ZEVO_VECTOR& u = mUp;
    // Right is up cross forward: up (0,1,0) and forward (0,0,1) give (1,0,0), so the default axes
    // yield the identity.
    const ZEVO_VECTOR r = { u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x };
    const ZEVO_VECTOR axes[3] = { r, u, f };
    const float scale[3] = { mScale.x, mScale.y, mScale.z };
    for (int c = 0; c < 3; c++) {
        const float column[3] = { axes[c].x, axes[c].y, axes[c].z };
        for (int row = 0; row < 3; row++) {
            // Each axis is a column here and a row in the inverse. With an x scale of 2, local
            // (1,0,0) becomes 2 along right, and the inverse halves it back to 1.
            mLocalToWorld[row * 3 + c] = column[row] * scale[c];
            mWorldToLocal[c * 3 + row] = column[row] / scale[c];
        }
    }
}

ZEVO_RESULT GeometryObject::rebuild()
{
    // Runs under the manager's lock, called from lineTestAll. Without pending polygons only the
    // bounds are refreshed, which is all a move or a rotation needs.
    GeometryPolygon* pending = mPendingPolygons;
    mPendingPolygons = nullptr;
    while (pending) {
        GeometryPolygon* p = pending;
        pending = (GeometryPolygon*)p->mNode.mNext;
        p->mNode.mNext = nullptr;
        const int count = p->numVertices();
        const float* v = p->vertices();
        float n[3] = { 0.0f, 0.0f, 0.0f };
        // Adds up the cross products of a triangle fan around vertex 0, so collinear leading
        // vertices do no harm. The unit square (0,0), (1,0), (1,1), (0,1) at z 0 adds (0,0,1)
        // twice; the sum has length 2 and normalizes to (0,0,1).
        for (int i = 1; i + 1 < count; i++) {
            const float a[3] = { v[i * 3] - v[0], v[i * 3 + 1] - v[1], v[i * 3 + 2] - v[2] };
            const float b[3] = { v[i * 3 + 3] - v[0], v[i * 3 + 4] - v[1], v[i * 3 + 5] - v[2] };
            n[0] += a[1] * b[2] - a[2] * b[1];
            n[1] += a[2] * b[0] - a[0] * b[2];
            n[2] += a[0] * b[1] - a[1] * b[0];
        }
        const float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // The length is 0 for fewer than three vertices or when all lie on one line. The flag is
        // cleared again once a moved vertex gives the polygon an area.
        if (length > 0.0f) {
            for (float& c : n)
                c *= 1.0f / length;
            p->mFlags &= ~(unsigned int)GEOMETRYPOLYGON_DEGENERATE;
        } else {
            p->mFlags |= GEOMETRYPOLYGON_DEGENERATE;
        }
        memcpy(p->mNormal, n, sizeof(n));
        // Any vertex gives the plane's distance from the local origin; the first one is used.
        p->mPlaneDistance = count > 0 ? n[0] * v[0] + n[1] * v[1] + n[2] * v[2] : 0.0f;
        mPolygonTree.addSpareNode(&p->mSpareNode);
        float box[6] = { 0, 0, 0, 0, 0, 0 };
        if (count > 0) {
            for (int a = 0; a < 3; a++)
                box[a * 2] = box[a * 2 + 1] = v[a];
            for (int i = 1; i < count; i++) {
                for (int a = 0; a < 3; a++) {
                    const float c = v[i * 3 + a];
                    if (c < box[a * 2])
                        box[a * 2] = c;
                    if (c > box[a * 2 + 1])
                        box[a * 2 + 1] = c;
                }
            }
        }
        float largest = 0.0f;
        for (int a = 0; a < 3; a++)
            if (box[a * 2 + 1] - box[a * 2] > largest)
                largest = box[a * 2 + 1] - box[a * 2];
        // A polygon lying flat along an axis would have a box of no thickness. Widening by 1% of
        // the largest side gives a 10 by 10 square at z 0 a z range of -0.1 to 0.1.
        const float margin = 0.01f * largest;
        for (int a = 0; a < 3; a++) {
            box[a * 2] -= margin;
            box[a * 2 + 1] += margin;
        }
        memcpy(p->mNode.mBox, box, sizeof(box));
        // Degenerate polygons stay out of the tree, so testPolygon does not meet a zero normal.
        if (!(p->mFlags & GEOMETRYPOLYGON_DEGENERATE))
            mPolygonTree.insert(&p->mNode);
    }
    // Read after all pending polygons are back in, since the world box is derived from these
    // bounds.
    mPolygonTree.getBounds(mLocalBounds);
    updateWorldBounds();
    return ZEVO_OK;
}

void GeometryObject::updateWorldBounds()
{
    const float* b = mLocalBounds;
    // Works with centre and half sizes, so the turned box comes from one matrix product each
    // instead of eight corners.
    const float c[3] = { (b[0] + b[1]) * 0.5f, (b[2] + b[3]) * 0.5f, (b[4] + b[5]) * 0.5f };
    const float e[3] = { (b[1] - b[0]) * 0.5f, (b[3] - b[2]) * 0.5f, (b[5] - b[4]) * 0.5f };
    const float* m = mLocalToWorld;
    float* world = mWorldNode->mNode.mBox;
    for (int i = 0; i < 3; i++) {
        const float w = m[i * 3] * c[0] + m[i * 3 + 1] * c[1] + m[i * 3 + 2] * c[2] + mPosition[i];
        // Absolute matrix entries give the largest reach on each world axis. Half sizes 2 by 1
        // turned by 90 degrees about z become 1 by 2.
        const float h = fabsf(m[i * 3]) * e[0] + fabsf(m[i * 3 + 1]) * e[1] + fabsf(m[i * 3 + 2]) * e[2];
        world[i * 2] = w - h;
        world[i * 2 + 1] = w + h;
    }
    GeometryTree* tree = mManager->mWorldTree;
    if (mActive)
        tree->update(&mWorldNode->mNode);
    else
        tree->remove(&mWorldNode->mNode);
}

namespace {

// The cast needs mNode to sit at the very start of GeometryPolygon.
bool polygonCallback(GeometryTreeNode* node, void* query)
{
    return GeometryObject::testPolygon((GeometryPolygon*)node, (OcclusionQuery*)query);
}

} // namespace

bool GeometryObject::lineTest(OcclusionQuery* query)
{
    float start[3], end[3];
    // The query holds the world segment that the manager's walk was itself given pointers to, so
    // it is saved here and put back after the local walk; otherwise later objects would be tested
    // against this object's local coordinates.
    memcpy(start, query->mStart, sizeof(start));
    memcpy(end, query->mEnd, sizeof(end));
    // The position is taken off before the matrix is applied, as the matrices hold only rotation
    // and scale.
    const float ds[3] = { start[0] - mPosition[0], start[1] - mPosition[1], start[2] - mPosition[2] };
    const float de[3] = { end[0] - mPosition[0], end[1] - mPosition[1], end[2] - mPosition[2] };
    multiply(mWorldToLocal, ds, query->mStart);
    multiply(mWorldToLocal, de, query->mEnd);
    // The hit point need not be turned back to world space, because only the occlusion totals
    // leave this walk.
    const bool going = mPolygonTree.walkSegment(polygonCallback, query, query->mStart, query->mEnd);
    query->mCurrent = nullptr;
    memcpy(query->mStart, start, sizeof(start));
    memcpy(query->mEnd, end, sizeof(end));
    return going;
}

bool GeometryObject::testPolygon(GeometryPolygon* polygon, OcclusionQuery* query)
{
    const float* n = polygon->mNormal;
    const float* s = query->mStart;
    const float* e = query->mEnd;
    // Signed distances of both ends from the plane, positive on the side the normal points to.
    const float ds = n[0] * s[0] + n[1] * s[1] + n[2] * s[2] - polygon->mPlaneDistance;
    const float de = n[0] * e[0] + n[1] * e[1] + n[2] * e[2] - polygon->mPlaneDistance;
    // A single-sided polygon blocks only a segment that runs along its normal; the other direction
    // needs the double-sided flag. A segment that ends exactly on the plane does not count as a
    // crossing.
    const bool backToFront = ds <= 0.0f && de > 0.0f;
    const bool frontToBack = ds > 0.0f && de < 0.0f && (polygon->mFlags & GEOMETRYPOLYGON_DOUBLE_SIDED);
    if (!backToFront && !frontToBack)
        return true;
    // The conditions above make ds and de differ, so the divisor is not 0. With ds -1 and de 3, t
    // is -1 / -4 = 0.25, a quarter of the way along.
    const float t = ds / (ds - de);
    const float x[3] = { s[0] + (e[0] - s[0]) * t, s[1] + (e[1] - s[1]) * t, s[2] + (e[2] - s[2]) * t };
    const int count = polygon->numVertices();
    const float* v = polygon->vertices();
    // The crossing point must lie on the inner side of each edge, which describes a convex
    // polygon. The modulo closes the outline from the last vertex to the first.
    for (int i = 0; i < count; i++) {
        const float* a = v + i * 3;
        const float* b = v + ((i + 1) % count) * 3;
        const float edge[3] = { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
        // Edge cross normal points out of the polygon: edge (1,0,0) with normal (0,0,1) gives
        // (0,-1,0). A point exactly on an edge gives d 0 and counts as a hit.
        const float out[3] = { edge[1] * n[2] - edge[2] * n[1], edge[2] * n[0] - edge[0] * n[2],
                               edge[0] * n[1] - edge[1] * n[0] };
        const float d = (x[0] - a[0]) * out[0] + (x[1] - a[1]) * out[1] + (x[2] - a[2]) * out[2];
        if (d > 0.0f)
            return true;
    }
    const float a = 1.0f - polygon->mDirectOcclusion;
    const float b = 1.0f - polygon->mReverbOcclusion;
    // Occlusions of 0.3 and 0.6 let 0.7 and 0.4 through. Strongest-only keeps 0.4, with the reverb
    // value of the same polygon and ties settled by reverb; otherwise the product 0.28 is kept.
    if (query->mStrongestOnly) {
        if (a < query->mDirect || (a == query->mDirect && b < query->mReverb)) {
            query->mDirect = a;
            query->mReverb = b;
        }
    } else {
        query->mDirect *= a;
        query->mReverb *= b;
    }
    // Ends the walk once less than 5% of both values gets through, as further polygons could
    // change little. Two polygons that each pass 0.2 of both leave 0.04 and stop it.
    return !(query->mDirect < 0.05f && query->mReverb < 0.05f);
}

} // namespace Zevo
