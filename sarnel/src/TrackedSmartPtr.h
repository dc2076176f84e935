#pragma once

#include "ManagedObjectPtr.h"

#include <QSet>

class ManagedObject;
class ManagedProperty;
class ManagedRelationship;

// The object a tracked pointer keeps alive: the object itself, or a member's owner.
inline ManagedObject* trackedOwner(ManagedObject* object)
{
    return object;
}
template <typename Member> ManagedObject* trackedOwner(Member* member)
{
    return member ? member->owner() : nullptr;
}

// Retaining pointer to a managed object, or to a property or relationship of one (holding one
// reference to the member's owner). Used by the script value types.
//
// A pointer may be registered in a tracker, a set of the addresses of live pointers that its
// owner can reset all at once (when the project of their objects closes): while both the target
// and the tracker are set, the pointer's address is in the tracker.
template <typename Member> class TrackedSmartPtr
{
public:
    using Tracker = QSet<const void*>;

    TrackedSmartPtr() = default;
    explicit TrackedSmartPtr(Member* member, Tracker* tracker = nullptr)
        : mTracker(tracker)
    {
        reset(member);
        track();
    }
    TrackedSmartPtr(const TrackedSmartPtr& other)
        : mTracker(other.mTracker)
    {
        reset(other.mMember);
        track();
    }
    TrackedSmartPtr& operator=(const TrackedSmartPtr& other)
    {
        if (this != &other) {
            untrack();
            mTracker = other.mTracker;
            reset(other.mMember);
            track();
        }
        return *this;
    }
    ~TrackedSmartPtr()
    {
        untrack();
        reset(nullptr);
    }

    void reset(Member* member)
    {
        if (ManagedObject* owner = trackedOwner(member))
            retainManagedObject(owner);
        Member* previous = mMember;
        mMember = member;
        if (ManagedObject* owner = trackedOwner(previous))
            releaseManagedObject(owner);
    }
    // Called by the tracker's owner: releases the target and leaves the tracker alone.
    void resetByTracker() { reset(nullptr); }

    Member* data() const { return mMember; }
    Member* operator->() const { return mMember; }
    Tracker* tracker() const { return mTracker; }

private:
    void track()
    {
        if (mMember && mTracker)
            mTracker->insert(this);
    }
    void untrack()
    {
        if (mMember && mTracker)
            mTracker->remove(this);
    }

    Member* mMember = nullptr;
    Tracker* mTracker = nullptr;
};

using ManagedObjectPointer = ManagedObject*;
using ManagedPropertyPointer = ManagedProperty*;
using ManagedRelationshipPointer = ManagedRelationship*;
