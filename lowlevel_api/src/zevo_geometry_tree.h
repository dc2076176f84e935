// Spatial index of the occlusion geometry: a binary tree of axis-aligned boxes placed by integer cell
// arithmetic. Leaves are nodes embedded in the client's records; internal nodes come from a pool that the
// client stocks with one spare node per leaf, so the tree allocates nothing and never rebalances.
#pragma once

#include <stdint.h>

namespace Zevo {

enum
{
    GEOMETRYTREE_FLAG_AXIS_MASK = 0x3,
    GEOMETRYTREE_FLAG_LEAF = 0x4,
    GEOMETRYTREE_FLAG_IN_TREE = 0x40,
    GEOMETRYTREE_FLAG_IN_POOL = 0x400
};

struct GeometryTreeNode
{
    /// Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    float mBox[6];
    uint32_t mFlags;
    /// Leaf: highest power of two of its quantised extent. Internal node: the bit its children are split at.
    uint32_t mSize;
    uint32_t mCell[3];
    /// Internal node above; for an object in a chain, its predecessor; in the pool, unused.
    GeometryTreeNode* mParent;
    GeometryTreeNode* mHigh;
    GeometryTreeNode* mLow;
    /// Objects hanging at this node (leaf: sharing its place; internal: too large to go below); pool link.
    GeometryTreeNode* mNext;

    bool isLeaf() const { return (mFlags & GEOMETRYTREE_FLAG_LEAF) != 0; }
    bool inTree() const { return (mFlags & GEOMETRYTREE_FLAG_IN_TREE) != 0; }
    int axis() const { return (int)(mFlags & GEOMETRYTREE_FLAG_AXIS_MASK); }
};

/// Called for each node a line query reaches; returns false to stop the query.
typedef bool (*GeometryTreeCallback)(GeometryTreeNode* node, void* userData);

class GeometryTree
{
public:
    GeometryTree();

    /// Positions within 1 / scale of the origin map into the tree's cells; farther ones saturate at its edge.
    void setOrigin(float x, float y, float z, float scale);

    /// Hands the tree a node it may use as an internal node (once per node).
    void addSpareNode(GeometryTreeNode* node);
    void insert(GeometryTreeNode* node);
    void remove(GeometryTreeNode* node);
    /// After the client changed a leaf's box: refits in place when the leaf stays in its cell, else re-files it.
    void update(GeometryTreeNode* node);
    /// All zero for an empty tree.
    void getBounds(float box[6]) const;
    /// Calls back for every leaf whose box the segment from a to b may cross; false when a callback stopped it.
    bool walkSegment(GeometryTreeCallback callback, void* userData, const float a[3], const float b[3]) const;

    GeometryTreeNode* root() const { return mRoot; }

private:
    void quantise(const GeometryTreeNode* node, uint32_t* size, uint32_t cell[3]) const;
    void place(GeometryTreeNode* start, GeometryTreeNode* node);
    void attach(GeometryTreeNode* at, GeometryTreeNode* node);
    void refit(GeometryTreeNode* from);
    void replaceSlot(GeometryTreeNode* old, GeometryTreeNode* node);
    void placeChain(GeometryTreeNode* chain, GeometryTreeNode* start);
    GeometryTreeNode* takeSpare();
    bool visit(const GeometryTreeNode* node, GeometryTreeCallback callback, void* userData, float a[3],
               float b[3]) const;

    GeometryTreeNode* mRoot;
    float mOrigin[3];
    float mScale;
    GeometryTreeNode* mPool;
};

} // namespace Zevo
