/*
 * Files client boxes in a binary tree by the bits of their quantised centres, and walks a segment
 * through it. Inserting reduces a box to a power-of-two size and an integer cell, then descends
 * until the object splits off a new internal node or joins a chain at an existing one; internal
 * nodes come from a pool that must be stocked beforehand. Cells decide only where a node hangs,
 * while queries rely on boxes alone, so a change below the root is followed by refitting the boxes
 * above it.
 */
#include "zevo_geometry_tree.h"

#include <string.h>

namespace Zevo {

namespace {

const double kQuantum = 1073741824.0; // 2^30
const double kCellLimit = 2147483648.0; // 2^31

// Smears the top bit downwards and keeps only that bit: 20 becomes 31, and 31 without 15 leaves
// 16. Zero stays zero.
uint32_t highestBit(uint32_t v)
{
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v & ~(v >> 1);
}

// Saturates outside 0..2^31: the conversion of an out-of-range double is undefined.
uint32_t toCell(double v)
{
    // The negated test also sends NaN to 0.
    if (!(v > 0.0))
        return 0;
    if (v >= kCellLimit)
        return (uint32_t)kCellLimit;
    return (uint32_t)v;
}

void growBox(float box[6], const float other[6])
{
    for (int a = 0; a < 3; a++) {
        if (other[a * 2] < box[a * 2])
            box[a * 2] = other[a * 2];
        if (other[a * 2 + 1] > box[a * 2 + 1])
            box[a * 2 + 1] = other[a * 2 + 1];
    }
}

void growByChain(float box[6], const GeometryTreeNode* chain)
{
    for (; chain; chain = chain->mNext)
        growBox(box, chain->mBox);
}

void clearLinks(GeometryTreeNode* node) { node->mParent = node->mHigh = node->mLow = node->mNext = nullptr; }

} // namespace

GeometryTree::GeometryTree() : mRoot(nullptr), mOrigin{ 0.0f, 0.0f, 0.0f }, mScale(1.0f), mPool(nullptr) { }

// Nodes already in the tree keep cells computed from the previous origin and scale, so set these
// before the first insert.
void GeometryTree::setOrigin(float x, float y, float z, float scale)
{
    mOrigin[0] = x;
    mOrigin[1] = y;
    mOrigin[2] = z;
    mScale = scale;
}

// The pool flag stays set while a node serves as an internal node, so handing it in again is
// ignored then too. The flags are read first and must be initialised by the client.
void GeometryTree::addSpareNode(GeometryTreeNode* node)
{
    if (node->mFlags & GEOMETRYTREE_FLAG_IN_POOL)
        return;
    node->mFlags = GEOMETRYTREE_FLAG_IN_POOL;
    node->mParent = node->mHigh = node->mLow = nullptr;
    node->mNext = mPool;
    mPool = node;
}

GeometryTreeNode* GeometryTree::takeSpare()
{
    GeometryTreeNode* node = mPool;
    if (node)
        mPool = node->mNext;
    return node;
}

// With origin 0 and scale 1, a box whose longest side is x from 0 to 0.5 gets size 2^29, and its x
// centre 0.25 becomes cell 1.25 x 2^30. The added 2^30 puts the origin mid-range, so negative
// offsets stay representable.
void GeometryTree::quantise(const GeometryTreeNode* node, uint32_t* size, uint32_t cell[3]) const
{
    const float* b = node->mBox;
    double extent = 0.0;
    for (int a = 0; a < 3; a++) {
        const double e = (double)b[a * 2 + 1] - (double)b[a * 2];
        if (e > extent)
            extent = e;
    }
    *size = highestBit(toCell((double)mScale * kQuantum * extent));
    for (int a = 0; a < 3; a++) {
        const double centre = ((double)b[a * 2] + (double)b[a * 2 + 1]) * 0.5;
        cell[a] = toCell((centre - (double)mOrigin[a]) * (double)mScale * kQuantum + kQuantum);
    }
}

void GeometryTree::insert(GeometryTreeNode* node)
{
    if (node->inTree())
        return;
    node->mFlags = (node->mFlags & GEOMETRYTREE_FLAG_IN_POOL) | GEOMETRYTREE_FLAG_LEAF | GEOMETRYTREE_FLAG_IN_TREE;
    clearLinks(node);
    quantise(node, &node->mSize, node->mCell);
    if (!mRoot) {
        mRoot = node;
        return;
    }
    place(mRoot, node);
}

// Puts `node` in the slot `old` holds (a child of an internal node, a chain link, or the root).
void GeometryTree::replaceSlot(GeometryTreeNode* old, GeometryTreeNode* node)
{
    // Only the link from above and the new node's parent change; the caller must still repoint or
    // clear the parent of `old`.
    GeometryTreeNode* parent = old->mParent;
    node->mParent = parent;
    if (!parent)
        mRoot = node;
    else if (parent->mNext == old)
        parent->mNext = node;
    else if (parent->mHigh == old)
        parent->mHigh = node;
    else
        parent->mLow = node;
}

// Descends from p, comparing cells. The highest bit in which they differ, if larger than both
// sizes, is where a new internal node separates the two; the largest bit of the three axes wins,
// and the lowest axis on a tie. For two leaves of size 1 with x cells 8 and 12, the bit is 4, and
// 12 goes to the high side.
void GeometryTree::place(GeometryTreeNode* p, GeometryTreeNode* o)
{
    for (;;) {
        int chosen = -1;
        uint32_t split = 0;
        const bool leaf = p->isLeaf();
        for (int a = 0; a < 3; a++) {
            uint32_t diff = p->mCell[a] ^ o->mCell[a];
            // Below its split bit an internal node's cell says nothing about position.
            if (!leaf)
                diff &= ~(p->mSize - 1u);
            const uint32_t t = highestBit(diff);
            if (t <= o->mSize)
                continue;
            // On its own and later axes an internal node's split bit is set merely as a midpoint.
            // Only earlier axes carry a real value there, so a difference at exactly that bit
            // counts for them alone.
            const bool fits = leaf ? t > p->mSize : (t > p->mSize || (t == p->mSize && a < p->axis()));
            if (fits && t > split) {
                split = t;
                chosen = a;
            }
        }
        if (chosen >= 0) {
            GeometryTreeNode* n = takeSpare();
            if (!n)
                return; // the client gave fewer spare nodes than leaves
            n->mFlags = GEOMETRYTREE_FLAG_IN_POOL | GEOMETRYTREE_FLAG_IN_TREE | (uint32_t)chosen;
            n->mSize = split;
            n->mNext = nullptr;
            replaceSlot(p, n);
            if (o->mCell[chosen] & split) {
                n->mHigh = o, n->mLow = p;
            } else {
                n->mHigh = p, n->mLow = o;
            }
            o->mParent = n;
            p->mParent = n;
            const uint32_t half = split >> 1;
            // The cell becomes the middle of the node's region. Axes before the chosen one are
            // already divided at this bit, so their midpoint is the next lower bit.
            for (int a = 0; a < 3; a++) {
                const uint32_t bit = a >= chosen ? split : half;
                n->mCell[a] = bit | (o->mCell[a] & ~(bit - 1u));
            }
            // These objects were filed against p's old slot and may now belong at n or elsewhere.
            // They are placed again once n is linked and has a valid box.
            GeometryTreeNode* chain = p->mNext;
            p->mNext = nullptr;
            refit(n);
            placeChain(chain, n->mParent ? n->mParent : mRoot);
            return;
        }
        if (o->mSize >= p->mSize) {
            attach(p, o);
            refit(p);
            return;
        }
        if (leaf) {
            attach(p, o);
            refit(p->mParent);
            return;
        }
        p = o->mCell[p->axis()] < p->mCell[p->axis()] ? p->mLow : p->mHigh;
    }
}

void GeometryTree::placeChain(GeometryTreeNode* chain, GeometryTreeNode* start)
{
    while (chain) {
        GeometryTreeNode* next = chain->mNext;
        clearLinks(chain);
        if (!mRoot)
            mRoot = chain;
        else
            place(start ? start : mRoot, chain);
        chain = next;
    }
}

// Keeps a chain in ascending size, a newcomer going before its equals. A leaf is the head of its
// own chain, so a newcomer no larger than it takes over its slot in the tree; an internal node
// keeps its slot and its chain starts at the next link.
void GeometryTree::attach(GeometryTreeNode* p, GeometryTreeNode* o)
{
    if (!p->isLeaf() && !p->mNext) {
        p->mNext = o;
        o->mParent = p;
        o->mNext = nullptr;
        return;
    }
    GeometryTreeNode* current = p->isLeaf() ? p : p->mNext;
    while (o->mSize > current->mSize && current->mNext)
        current = current->mNext;
    if (o->mSize > current->mSize) {
        current->mNext = o;
        o->mParent = current;
        o->mNext = nullptr;
        return;
    }
    replaceSlot(current, o);
    o->mNext = current;
    current->mParent = o;
    // A leaf that took an internal node's child slot keeps the children it replaced out of its own links.
    o->mHigh = o->mLow = nullptr;
}

void GeometryTree::refit(GeometryTreeNode* p)
{
    // The climb passes through leaves without touching their boxes, because a chained object's
    // parent is its predecessor.
    for (; p; p = p->mParent) {
        if (p->isLeaf())
            continue;
        float box[6];
        memcpy(box, p->mHigh->mBox, sizeof(box));
        growBox(box, p->mLow->mBox);
        growByChain(box, p->mNext);
        // An internal child's box already covers its chain; a leaf's box covers only itself.
        if (p->mHigh->isLeaf())
            growByChain(box, p->mHigh->mNext);
        if (p->mLow->isLeaf())
            growByChain(box, p->mLow->mNext);
        memcpy(p->mBox, box, sizeof(box));
    }
}

// A chained successor inherits the slot, so an internal node is dissolved only when one of its two
// sides becomes empty.
void GeometryTree::remove(GeometryTreeNode* o)
{
    if (!o->inTree())
        return;
    GeometryTreeNode* parent = o->mParent;
    GeometryTreeNode* successor = o->mNext;
    if (!parent) {
        mRoot = successor;
        if (successor)
            successor->mParent = nullptr;
    } else if (parent->mNext == o) {
        parent->mNext = successor;
        if (successor)
            successor->mParent = parent;
        refit(parent);
    } else if (successor) {
        if (parent->mHigh == o)
            parent->mHigh = successor;
        else
            parent->mLow = successor;
        successor->mParent = parent;
        refit(parent);
    } else {
        // Collapse the internal node: the sibling takes its place, its chain is placed again.
        GeometryTreeNode* s = parent;
        GeometryTreeNode* sibling = s->mHigh == o ? s->mLow : s->mHigh;
        GeometryTreeNode* above = s->mParent;
        replaceSlot(s, sibling);
        GeometryTreeNode* chain = s->mNext;
        s->mNext = nullptr;
        // addSpareNode ignores a node that still has this flag, and it overwrites the next link,
        // hence the chain saved above.
        s->mFlags &= ~(uint32_t)GEOMETRYTREE_FLAG_IN_POOL;
        addSpareNode(s);
        refit(above);
        placeChain(chain, above ? above : mRoot);
    }
    o->mFlags &= ~(uint32_t)(GEOMETRYTREE_FLAG_IN_TREE | GEOMETRYTREE_FLAG_LEAF | GEOMETRYTREE_FLAG_AXIS_MASK);
    clearLinks(o);
}

// With size 4, a move from cell 9 to 11 keeps the masked cell 8, so refitting the boxes above is
// enough; a move to 12 files the leaf anew. The box must be up to date before the call.
void GeometryTree::update(GeometryTreeNode* node)
{
    if (node->inTree()) {
        uint32_t size = 0, cell[3];
        quantise(node, &size, cell);
        bool same = size == node->mSize;
        const uint32_t mask = ~(size - 1u);
        for (int a = 0; a < 3 && same; a++)
            same = (cell[a] & mask) == (node->mCell[a] & mask);
        if (same) {
            memcpy(node->mCell, cell, sizeof(cell));
            refit(node);
            return;
        }
        remove(node);
    }
    insert(node);
}

void GeometryTree::getBounds(float box[6]) const
{
    if (!mRoot) {
        memset(box, 0, sizeof(float) * 6);
        return;
    }
    memcpy(box, mRoot->mBox, sizeof(float) * 6);
    // A root that is a leaf has a box without its chained objects.
    growByChain(box, mRoot->mNext);
}

bool GeometryTree::walkSegment(GeometryTreeCallback callback, void* userData, const float a[3], const float b[3]) const
{
    if (!mRoot)
        return true;
    float pa[3] = { a[0], a[1], a[2] };
    float pb[3] = { b[0], b[1], b[2] };
    return visit(mRoot, callback, userData, pa, pb);
}

// Chained objects get the callback without a box test, as a leaf's box does not cover them. Then
// the segment is clipped in place: against a maximum of 1, a start at 3 and an end at 0 give
// distances -2 and 1, so t is 2/3 and the start moves to 1. A miss returns true, since false means
// that a callback stopped the walk.
bool GeometryTree::visit(const GeometryTreeNode* c, GeometryTreeCallback callback, void* userData, float a[3],
                         float b[3]) const
{
    for (GeometryTreeNode* chained = c->mNext; chained; chained = chained->mNext)
        if (!callback(chained, userData))
            return false;
    for (int plane = 0; plane < 6; plane++) {
        const int axis = plane >> 1;
        const bool upper = plane & 1;
        const float limit = c->mBox[plane];
        const float da = upper ? limit - a[axis] : a[axis] - limit;
        const float db = upper ? limit - b[axis] : b[axis] - limit;
        if (da < 0.0f && db < 0.0f)
            return true;
        if (da < 0.0f && db > 0.0f) {
            const float t = da / (da - db);
            for (int k = 0; k < 3; k++)
                a[k] = a[k] + (b[k] - a[k]) * t;
        } else if (db < 0.0f && da > 0.0f) {
            const float t = db / (db - da);
            for (int k = 0; k < 3; k++)
                b[k] = b[k] + (a[k] - b[k]) * t;
        }
    }
    if (c->isLeaf())
        return callback(const_cast<GeometryTreeNode*>(c), userData);
    // The first visit shortens the points it is given, so it works on copies. The high side goes
    // first whatever the segment's direction, so callbacks do not come in order of distance.
    float ha[3] = { a[0], a[1], a[2] }, hb[3] = { b[0], b[1], b[2] };
    if (!visit(c->mHigh, callback, userData, ha, hb))
        return false;
    return visit(c->mLow, callback, userData, a, b);
}

} // namespace Zevo
