/*
 * Moves links between twins while keeping the target's inbound list, the owner's validity and the
 * mirroring partner link in step. For a registered link, setTarget holds the owner invalid around
 * the change and retarget does not; both work through detach and attach. Ordered links add an
 * index among the links of one name at one target, so inserting shifts neighbours up and clearing
 * closes the gap.
 */
#include "RuntimeLink.h"

#include "RuntimeObject.h"

#include <cstring>

RuntimeLink::~RuntimeLink()
{
    // A link that goes while it still has a target leaves the target's inbound links too,
    // so that no twin keeps pointing at it.
    if (mTarget)
        mTarget->removeInbound(this);
    if (mOwner)
        mOwner->removeOutbound(this);
}

bool RuntimeLink::isValid() const
{
    if (!mTarget)
        return false;
    // A mirrored link does not ask for its target's validity; otherwise two twins linked to each
    // other could each wait for the other.
    if (mirrorName())
        return true;
    return mTarget->isValid();
}

void RuntimeLink::setTarget(RuntimeObject* target)
{
    if (target == mTarget)
        return;
    RuntimeObject* owner = mOwner;
    if (!owner) {
        // Not registered: nothing to hold or re-evaluate.
        if (mTarget)
            mTarget->removeInbound(this);
        mTarget = target;
        if (mTarget)
            mTarget->addInbound(this);
        return;
    }
    // The owner's runtime objects are torn down while the link changes.
    owner->setBlockingFlag(RuntimeObject::HeldInvalid, true);
    owner->updateValidity();
    if (mTarget && target)
        detach();
    if (target)
        attach(target);
    else
        detach();
    owner->setBlockingFlag(RuntimeObject::HeldInvalid, false);
    owner->updateValidity();
}

void RuntimeLink::retarget(RuntimeObject* target)
{
    if (target == mTarget)
        return;
    if (!mOwner) {
        setTarget(target);
        return;
    }
    detach();
    // detach re-evaluated the owner while the old target was still set, so a change to none needs
    // another evaluation now.
    if (target)
        attach(target);
    else
        mOwner->updateValidity();
}

void RuntimeLink::attach(RuntimeObject* target)
{
    mTarget = target;
    target->addInbound(this);
    mOwner->updateValidity();
    if (RuntimeLink* partner = target->findLinkByMirrorName(mName))
        partner->setTarget(mOwner);
}

void RuntimeLink::detach()
{
    RuntimeObject* former = mTarget;
    if (!former)
        return;
    if (RuntimeLink* partner = former->findLinkByMirrorName(mName))
        partner->setTarget(nullptr);
    mOwner->updateValidity();
    former->removeInbound(this);
    mTarget = nullptr;
}

void RuntimeOrderedLink::setTarget(RuntimeObject* target, qint32 index)
{
    if (!target) {
        clear();
        return;
    }
    if (target == this->target()) {
        if (index == mIndex)
            return;
        // The index counts places after the link has been taken out: with A, B, C at 0, 1, 2,
        // moving A to 2 first makes B 0 and C 1, which gives the order B, C, A.
        clear();
    } else if (this->target()) {
        clear();
    }
    shiftIndices(target, index, +1);
    // Set before attaching, because attaching re-evaluates the owner, which may already need its
    // place.
    mIndex = index;
    RuntimeLink::setTarget(target);
}

void RuntimeOrderedLink::clear()
{
    RuntimeObject* former = target();
    const qint32 formerIndex = mIndex;
    if (former) {
        RuntimeLink::setTarget(nullptr);
        // Last + 1 would overflow, and a link placed last leaves no gap.
        if (formerIndex != Last)
            shiftIndices(former, formerIndex + 1, -1);
    }
    mIndex = -1;
}

void RuntimeOrderedLink::shiftIndices(RuntimeObject* target, qint32 from, int step)
{
    // Links placed last stay last, in the order they were set.
    if (!target || from < 0 || from == Last)
        return;
    QList<RuntimeLink*> links = target->inboundLinks(name());
    for (qint32 index = from;; ++index) {
        RuntimeOrderedLink* found = nullptr;
        for (int i = 0; i < links.size(); ++i) {
            RuntimeLink* link = links.at(i);
            if (link->mOrdered && link->mIndex == index) {
                found = static_cast<RuntimeOrderedLink*>(link);
                // Taken out of the local copy so that it is not met again under its new index:
                // inserting at 1 among 0, 1, 2, 5 turns 1 into 2, then the old 2 into 3, and stops
                // because no 3 was there, leaving 5 alone.
                links.removeAt(i);
                break;
            }
        }
        if (!found)
            return;
        // One step more would turn this index into Last.
        if (found->mIndex == Last - 1 && step > 0)
            return;
        found->mIndex += step;
        if (index == Last - 1)
            return;
    }
}

qint32 RuntimeOrderedLink::positionAmongValid() const
{
    RuntimeObject* to = target();
    if (!to)
        return -1;
    qint32 position = 0;
    const QList<RuntimeLink*> links = to->inboundLinks(name());
    for (RuntimeLink* link : links) {
        if (link == this)
            return position;
        if (link->owner() && link->owner()->isValid())
            ++position;
    }
    return -1;
}
