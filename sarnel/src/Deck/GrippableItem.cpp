/*
 * Maintains a tree of grips whose links are changed only by construction and destruction, and
 * walks it to update, paint and find grips. Hit tests and comparisons read the cached geometry, so
 * they are as current as the last update. The current grip is kept by an owner, reached by walking
 * up the parents.
 */
#include "Deck/GrippableItem.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

GrippableItem::GrippableItem(GrippableItem* parent)
    : mParent(parent)
{
    if (parent)
        parent->mChildren.insert(this);
}

GrippableItem::~GrippableItem()
{
    // Each child's destructor removes itself from mChildren, so the loop needs a copy to iterate
    // over.
    const QSet<GrippableItem*> children = mChildren;
    for (GrippableItem* child : children)
        delete child;
    mChildren.clear();
    if (mParent)
        mParent->mChildren.remove(this);
    // An owner whose current grip this was must not keep it.
    for (const GrippableItem* item = this; item; item = item->mParent) {
        // This item is skipped because its derived part is already gone. Likewise, a dying root
        // answers null to its children's walk, so they trigger no callback.
        GrippableItemOwner* owner = item == this ? nullptr : item->owner();
        if (owner && owner->mCurrentGrip == this) {
            owner->mCurrentGrip = nullptr;
            owner->currentGripChanged(nullptr);
        }
    }
}

void GrippableItem::updateOwnGeometry()
{
    setGeometry(computeGeometry());
}

void GrippableItem::setGeometry(const Geometry& geometry)
{
    mRect = geometry.rect;
    mPosition = geometry.position;
    mEnabled = geometry.enabled;
}

void GrippableItem::updateGeometry()
{
    updateOwnGeometry();
    for (GrippableItem* child : qAsConst(mChildren))
        child->updateGeometry();
}

void GrippableItem::paintAll(QPainter* painter)
{
    if (mEnabled)
        paint(painter);
    for (GrippableItem* child : qAsConst(mChildren))
        child->paintAll(painter);
}

GrippableItem* GrippableItem::gripAt(const QPointF& point) const
{
    // Being disabled rules out this grip alone; its children are still searched.
    for (GrippableItem* child : mChildren) {
        if (GrippableItem* hit = child->gripAt(point))
            return hit;
    }
    return mEnabled && mRect.contains(point) ? const_cast<GrippableItem*>(this) : nullptr;
}

GrippableItem* GrippableItem::findEquivalent(const GrippableItem* other) const
{
    if (!other)
        return nullptr;
    if (other == this)
        return const_cast<GrippableItem*>(this);
    for (GrippableItem* child : mChildren) {
        if (GrippableItem* found = child->findEquivalent(other))
            return found;
    }
    const QObject* mine = object();
    const QObject* theirs = other->object();
    const bool sameClass = (!mine && !theirs) || (mine && theirs && mine->metaObject() == theirs->metaObject());
    const double a = mPosition.x();
    const double b = other->mPosition.x();
    // The tolerance is relative: 100 matches 100.00000000005 but not 100.000000001. If either
    // value is zero, only exact equality passes.
    const bool sameX = std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
    return mEnabled && sameClass && sameX ? const_cast<GrippableItem*>(this) : nullptr;
}

GrippableItem* GrippableItem::currentGripOfOwner() const
{
    for (const GrippableItem* item = this; item; item = item->mParent) {
        if (GrippableItemOwner* owner = item->owner())
            return owner->currentGrip();
    }
    return nullptr;
}

void GrippableItemOwner::setCurrentGrip(GrippableItem* grip)
{
    if (grip == mCurrentGrip)
        return;
    // Stored before the callback, so a handler that asks for the current grip gets the new one.
    mCurrentGrip = grip;
    currentGripChanged(grip);
}
