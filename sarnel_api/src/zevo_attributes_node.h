// What has a place in 3D during playback: listeners, event instances and audible instrument instances, each a
// node holding its attributes relative to its parent node.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_sarnel.h"

namespace Zevo {

/// Something placed in 3D during playback: a listener, an event instance or an audible instrument instance. It
/// holds its attributes relative to its parent node (world attributes for a root), the listeners that may hear
/// it and, as a listener, its weight; when it moves, `update3DAttributes` runs its owner's hook and tells the
/// nodes chained under it, which do the same, so that a move reaches the whole subtree.
class AttributesNode
{
public:
    /// Position and velocity (0,0,0), forward (0,0,1), up (0,1,0); linked under `parent` when given.
    /// `rightHanded` picks the handedness its frame composes with.
    explicit AttributesNode(AttributesNode* parent = nullptr, bool rightHanded = false);
    /// Leaves its parent's list; the nodes under it become roots.
    virtual ~AttributesNode();
    AttributesNode(const AttributesNode&) = delete;
    AttributesNode& operator=(const AttributesNode&) = delete;

    /// Its parent moved: it updates itself.
    virtual ZEVO_RESULT parentAttributesChanged() { return update3DAttributes(); }
    /// Its position in world space.
    virtual ZEVO_VECTOR position() const { return worldAttributes().position; }
    /// Its attributes in world space: its own composed through its parents' frames, nearest first.
    virtual ZEVO_3D_ATTRIBUTES worldAttributes() const;
    /// The owner's reaction to new attributes.
    virtual ZEVO_RESULT positionChangeHook() { return ZEVO_OK; }

    /// Stores the attributes, a zero (or NaN) forward made (0,0,1) and a zero up (0,1,0), and marks the node.
    ZEVO_RESULT set3DAttributes(const ZEVO_3D_ATTRIBUTES& attributes);
    /// Bit i set: listener i may hear it.
    ZEVO_RESULT setListenerMask(uint32_t mask);
    ZEVO_RESULT setListenerWeight(float weight);
    /// Runs the hook, then tells the nodes under it (the first failure is returned and the node stays marked);
    /// clears the mark.
    ZEVO_RESULT update3DAttributes();
    /// Chains it under `parent` (null: a root); it keeps its own attributes, now relative to the new parent.
    void setParent(AttributesNode* parent);
    AttributesNode* parent() const { return mParent; }

    /// `other` (world attributes) in this node's frame: x right, y up, z forward.
    ZEVO_3D_ATTRIBUTES relativeAttributes(const ZEVO_3D_ATTRIBUTES& other, bool rightHanded) const;
    /// `point` in this node's world frame.
    ZEVO_VECTOR relativePosition(const ZEVO_VECTOR& point, bool rightHanded) const;
    /// forward × up when right-handed, up × forward otherwise, of its own attributes.
    ZEVO_VECTOR rightVector(bool rightHanded) const;

    /// Its attributes relative to its parent.
    const ZEVO_3D_ATTRIBUTES& attributes() const { return mAttributes; }
    uint32_t listenerMask() const { return mListenerMask; }
    float weight() const { return mWeight; }
    /// Changed since its last `update3DAttributes`.
    bool isDirty() const { return mDirty; }
    bool isRightHanded() const { return mRightHanded; }

protected:
    /// Something its hook passes on changed (a built-in parameter added): the next update runs it.
    void markDirty() { mDirty = true; }

private:
    /// Its place in its parent's list of the nodes to tell.
    LinkedListNode mParentLink;
    /// The nodes chained under it.
    LinkedListNode mChildren;
    AttributesNode* mParent = nullptr;
    ZEVO_3D_ATTRIBUTES mAttributes = { {}, {}, { 0.0f, 0.0f, 1.0f }, { 0.0f, 1.0f, 0.0f } };
    uint32_t mListenerMask = 0xFFFFFFFFu;
    float mWeight = 1.0f;
    bool mDirty = false;
    bool mRightHanded = false;
};

} // namespace Zevo
