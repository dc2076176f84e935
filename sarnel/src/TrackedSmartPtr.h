#pragma once

#include "ManagedObjectPtr.h"

class ManagedProperty;
class ManagedRelationship;

// Retaining pointer to a property or relationship of a managed object: holds one
// reference to the member's owner. Used by the script value types.
template <typename Member> class TrackedSmartPtr
{
public:
    TrackedSmartPtr() = default;
    explicit TrackedSmartPtr(Member* member) { reset(member); }
    TrackedSmartPtr(const TrackedSmartPtr& other) { reset(other.mMember); }
    TrackedSmartPtr& operator=(const TrackedSmartPtr& other)
    {
        reset(other.mMember);
        return *this;
    }
    ~TrackedSmartPtr() { reset(nullptr); }

    void reset(Member* member)
    {
        if (member && member->owner())
            retainManagedObject(member->owner());
        Member* previous = mMember;
        mMember = member;
        if (previous && previous->owner())
            releaseManagedObject(previous->owner());
    }

    Member* data() const { return mMember; }
    Member* operator->() const { return mMember; }

private:
    Member* mMember = nullptr;
};

using ManagedPropertyPointer = ManagedProperty*;
using ManagedRelationshipPointer = ManagedRelationship*;
