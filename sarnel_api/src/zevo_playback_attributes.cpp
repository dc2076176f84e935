/*
 * Keeps a tree of positioned nodes and does the vector arithmetic that moves attributes between a
 * node's frame and the world. Setters on a node store a value and mark it dirty;
 * update3DAttributes then runs the node's hook, tells its children and clears the mark. World
 * attributes are not cached but composed along the parent links on each call. The Attributes3D
 * functions hold no state and do not normalise: distances and angles come out true only when
 * forward and up are perpendicular and of unit length.
 */
#include "zevo_playback_attributes.h"

#include "zevo_array.h"
#include "zevo_attributes_node.h"
#include "zevo_debug.h"

#include <math.h>

namespace Zevo {

AttributesNode::AttributesNode(AttributesNode* parent, bool rightHanded) : mRightHanded(rightHanded)
{
    // The destructor and update3DAttributes get the node back from its link through this pointer,
    // so it is set before the link joins a list.
    mParentLink.setData(this);
    setParent(parent);
}

AttributesNode::~AttributesNode()
{
    mParentLink.removeNode();
    // Children are not deleted but become roots. Each pass unlinks the first one, which is what
    // ends the loop.
    while (!mChildren.isEmpty()) {
        AttributesNode* child = static_cast<AttributesNode*>(mChildren.getNext()->getData());
        child->mParentLink.removeNode();
        child->mParent = nullptr;
    }
}

void AttributesNode::setParent(AttributesNode* parent)
{
    // The link can be in one list at a time, so it leaves the old parent first. A null parent
    // makes the node a root. A node must not become its own ancestor, or the walk in
    // worldAttributes would never end.
    mParentLink.removeNode();
    mParent = parent;
    if (parent)
        parent->mChildren.addTail(&mParentLink);
}

ZEVO_3D_ATTRIBUTES AttributesNode::worldAttributes() const
{
    ZEVO_3D_ATTRIBUTES world = mAttributes;
    // Goes from the nearest ancestor outwards, with this node's handedness for the whole chain. A
    // node at (0,0,1) under a root at (5,0,0) that faces (1,0,0) comes out at (6,0,0).
    for (const AttributesNode* ancestor = mParent; ancestor; ancestor = ancestor->mParent)
        world = Attributes3D::compose(ancestor->mAttributes, world, mRightHanded);
    return world;
}

ZEVO_RESULT AttributesNode::set3DAttributes(const ZEVO_3D_ATTRIBUTES& attributes)
{
    mAttributes = attributes;
    // A zero forward or up would make the right vector zero as well and flatten everything
    // composed with this node.
    Attributes3D::fixZeroOrientation(&mAttributes);
    mDirty = true;
    return ZEVO_OK;
}

ZEVO_RESULT AttributesNode::setListenerMask(uint32_t mask)
{
    mListenerMask = mask;
    mDirty = true;
    return ZEVO_OK;
}

ZEVO_RESULT AttributesNode::setListenerWeight(float weight)
{
    mWeight = weight;
    mDirty = true;
    return ZEVO_OK;
}

ZEVO_RESULT AttributesNode::update3DAttributes()
{
    // A failure here or in a child returns early, so mDirty stays set and the later children are
    // not told.
    ZEVO_CHECK_RESULT(positionChangeHook());
    // The nodes to tell are copied first: one may leave the list while it is told.
    const int count = mChildren.count();
    if (count > 0) {
        AttributesNode* few[16];
        DynamicArray<AttributesNode*> many;
        AttributesNode** children = few;
        // Up to 16 children fit the array on the stack; only more than that need an allocation,
        // which can fail.
        if (count > 16) {
            ZEVO_CHECK_RESULT(many.resize(count));
            children = &many[0];
        }
        int i = 0;
        for (LinkedListNode* node = mChildren.getNext(); node != &mChildren; node = node->getNext())
            children[i++] = static_cast<AttributesNode*>(node->getData());
        for (i = 0; i < count; i++)
            ZEVO_CHECK_RESULT(children[i]->parentAttributesChanged());
    }
    mDirty = false;
    return ZEVO_OK;
}

ZEVO_3D_ATTRIBUTES AttributesNode::relativeAttributes(const ZEVO_3D_ATTRIBUTES& other, bool rightHanded) const
{
    return Attributes3D::relativeAttributes(worldAttributes(), other, rightHanded);
}

ZEVO_VECTOR AttributesNode::relativePosition(const ZEVO_VECTOR& point, bool rightHanded) const
{
    return Attributes3D::relativePosition(worldAttributes(), point, rightHanded);
}

ZEVO_VECTOR AttributesNode::rightVector(bool rightHanded) const
{
    // Built from the node's own attributes, not the world ones, so the result is in the parent's
    // frame.
    return Attributes3D::rightVector(mAttributes, rightHanded);
}
namespace Attributes3D {

namespace {

ZEVO_VECTOR cross(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b)
{
    return ZEVO_VECTOR { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
}

float dot(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

ZEVO_VECTOR sub(const ZEVO_VECTOR& a, const ZEVO_VECTOR& b) { return ZEVO_VECTOR { a.x - b.x, a.y - b.y, a.z - b.z }; }

/// r·v.x + u·v.y + f·v.z, plus `origin`.
ZEVO_VECTOR inFrame(const ZEVO_VECTOR& origin, const ZEVO_VECTOR& r, const ZEVO_VECTOR& u, const ZEVO_VECTOR& f,
                    const ZEVO_VECTOR& v)
{
    return ZEVO_VECTOR { origin.x + r.x * v.x + u.x * v.y + f.x * v.z, origin.y + r.y * v.x + u.y * v.y + f.y * v.z,
                         origin.z + r.z * v.x + u.z * v.y + f.z * v.z };
}

ZEVO_VECTOR project(const ZEVO_VECTOR& r, const ZEVO_VECTOR& u, const ZEVO_VECTOR& f, const ZEVO_VECTOR& v)
{
    // Undoes the rotation of inFrame: for perpendicular unit axes, the dot products give back the
    // coordinates along them.
    return ZEVO_VECTOR { dot(r, v), dot(u, v), dot(f, v) };
}

/// A component that is zero or not a number.
bool nothing(float v) { return !(v != 0.0f) || v != v; }

} // namespace

void fixZeroOrientation(ZEVO_3D_ATTRIBUTES* a)
{
    // Replaced only when all three components are zero or NaN; a vector with one usable component
    // stays as it is.
    if (nothing(a->forward.x) && nothing(a->forward.y) && nothing(a->forward.z))
        a->forward = ZEVO_VECTOR { 0.0f, 0.0f, 1.0f };
    if (nothing(a->up.x) && nothing(a->up.y) && nothing(a->up.z))
        a->up = ZEVO_VECTOR { 0.0f, 1.0f, 0.0f };
}

ZEVO_VECTOR rightVector(const ZEVO_3D_ATTRIBUTES& a, bool rightHanded)
{
    // With forward (0,0,1) and up (0,1,0) this gives (1,0,0) left-handed and (-1,0,0)
    // right-handed.
    return rightHanded ? cross(a.forward, a.up) : cross(a.up, a.forward);
}

ZEVO_3D_ATTRIBUTES offsetAttributes(float azimuthDegrees, float elevationDegrees, float distance)
{
    // The two factors make pi / 180. Azimuth 90, elevation 0 and distance 2 give about (2,0,0); a
    // positive elevation raises y.
    const float azimuth = azimuthDegrees * 3.1415927f * 0.0055555557f;
    const float elevation = elevationDegrees * 3.1415927f * 0.0055555557f;
    ZEVO_3D_ATTRIBUTES local = { {}, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
    local.position = ZEVO_VECTOR { sinf(azimuth) * cosf(elevation) * distance, sinf(elevation) * distance,
                                   cosf(azimuth) * cosf(elevation) * distance };
    return local;
}

ZEVO_3D_ATTRIBUTES compose(const ZEVO_3D_ATTRIBUTES& parent, const ZEVO_3D_ATTRIBUTES& local, bool rightHanded)
{
    const ZEVO_VECTOR r = rightVector(parent, rightHanded);
    const ZEVO_VECTOR zero = {};
    ZEVO_3D_ATTRIBUTES world;
    world.position = inFrame(parent.position, r, parent.up, parent.forward, local.position);
    world.velocity = inFrame(parent.velocity, r, parent.up, parent.forward, local.velocity);
    // Directions are only turned, so they take a zero origin, where position and velocity add the
    // parent's own.
    world.forward = inFrame(zero, r, parent.up, parent.forward, local.forward);
    world.up = inFrame(zero, r, parent.up, parent.forward, local.up);
    return world;
}

ZEVO_3D_ATTRIBUTES worldAttributes(const ZEVO_3D_ATTRIBUTES& local, const ZEVO_3D_ATTRIBUTES* const* ancestors,
                                   int count, bool rightHanded)
{
    ZEVO_3D_ATTRIBUTES world = local;
    // The ancestors must come nearest first, as each step lifts the result by one level.
    for (int i = 0; i < count; i++)
        world = compose(*ancestors[i], world, rightHanded);
    return world;
}

ZEVO_3D_ATTRIBUTES relativeAttributes(const ZEVO_3D_ATTRIBUTES& listener, const ZEVO_3D_ATTRIBUTES& other,
                                      bool rightHanded)
{
    const ZEVO_VECTOR r = rightVector(listener, rightHanded);
    ZEVO_3D_ATTRIBUTES relative;
    // Position and velocity are differences from the listener, turned into its frame; forward and
    // up are only turned.
    relative.position = project(r, listener.up, listener.forward, sub(other.position, listener.position));
    relative.velocity = project(r, listener.up, listener.forward, sub(other.velocity, listener.velocity));
    relative.forward = project(r, listener.up, listener.forward, other.forward);
    relative.up = project(r, listener.up, listener.forward, other.up);
    return relative;
}

ZEVO_VECTOR relativePosition(const ZEVO_3D_ATTRIBUTES& node, const ZEVO_VECTOR& point, bool rightHanded)
{
    return project(rightVector(node, rightHanded), node.up, node.forward, sub(point, node.position));
}

// Shares a total weight of at most 1 among the listeners, nearest first. If the nearest has weight
// 0.6 and the next 0.7, they get 0.6 and 0.4, and the rest get 0. The weights array must hold 8
// entries, since all are cleared first.
void listenerWeights(const ZEVO_VECTOR* positions, const float* listenerWeight, int count, const ZEVO_VECTOR& position,
                     uint32_t mask, float* weights)
{
    for (int i = 0; i < 8; i++)
        weights[i] = 0.0f;
    // A single listener gets full weight whatever its own weight and the mask say.
    if (count == 1) {
        weights[0] = 1.0f;
        return;
    }
    // Only the first 8 listeners are considered, which is also the size of the arrays below.
    if (count > 8)
        count = 8;
    int order[8];
    float distance[8];
    for (int i = 0; i < count; i++) {
        const ZEVO_VECTOR d = sub(positions[i], position);
        // The squared distance gives the same order without a square root.
        distance[i] = dot(d, d);
        // Insertion keeps the lower index first among equal distances.
        int at = i;
        while (at > 0 && distance[order[at - 1]] > distance[i]) {
            order[at] = order[at - 1];
            at--;
        }
        order[at] = i;
    }
    float total = 0.0f;
    for (int k = 0; k < count && total < 1.0f; k++) {
        const int i = order[k];
        // Bit i of the mask admits listener i. One that is masked out or has no weight takes no
        // share, so the total can end below 1.
        if (listenerWeight[i] > 0.0f && (mask >> i & 1u)) {
            const float w = listenerWeight[i] < 1.0f - total ? listenerWeight[i] : 1.0f - total;
            weights[i] = w;
            total += w;
        }
    }
}

// Gives false and a measure of 0 for a type it does not know. Angles are in degrees, and a vector
// with no direction leaves the measure at 0 while still returning true.
bool builtInParameterMeasure(uint32_t type, const ZEVO_3D_ATTRIBUTES& event, const ZEVO_3D_ATTRIBUTES& listener,
                             bool rightHanded, float* measure)
{
    const float degrees = 57.295776f;
    *measure = 0.0f;
    switch (type) {
    case 1:
    case 2: {
        // The listener as the event sees it.
        const ZEVO_VECTOR p = relativePosition(event, listener.position, rightHanded);
        // Type 1 is the distance. Type 2 is the angle off the event's forward axis, from 0 to 180:
        // (0,0,5) gives 0 and (0,0,-5) gives 180.
        if (type == 1)
            *measure = sqrtf(p.x * p.x + p.y * p.y + p.z * p.z);
        else if (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f)
            *measure = atan2f(sqrtf(p.x * p.x + p.y * p.y), p.z) * degrees;
        return true;
    }
    case 3: {
        // The event's forward in the listener's frame, as a heading about the up axis: 0 when both
        // face the same way.
        const ZEVO_VECTOR f = relativeAttributes(listener, event, rightHanded).forward;
        if (f.x != 0.0f || f.z != 0.0f)
            *measure = atan2f(f.x, f.z) * degrees;
        return true;
    }
    case 4:
    case 5: {
        // The event as the listener sees it.
        const ZEVO_VECTOR p = relativePosition(listener, event.position, rightHanded);
        // Type 4 is the angle around the listener, 45 for p = (1,0,1). Type 5 is the height angle,
        // from -90 to 90, 45 for p = (0,1,1).
        if (type == 4 && (p.x != 0.0f || p.z != 0.0f))
            *measure = atan2f(p.x, p.z) * degrees;
        else if (type == 5 && (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f))
            *measure = atan2f(p.y, sqrtf(p.x * p.x + p.z * p.z)) * degrees;
        return true;
    }
    case 6:
        // Uses the listener's forward as given, so the event has no part in this heading.
        if (listener.forward.x != 0.0f || listener.forward.z != 0.0f)
            *measure = atan2f(listener.forward.x, listener.forward.z) * degrees;
        return true;
    default:
        return false;
    }
}

} // namespace Attributes3D
} // namespace Zevo
