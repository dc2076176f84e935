#include "ManagedObjectValidityTracker.h"

ManagedObjectValidityTracker* ManagedObjectValidityTracker::instance()
{
    // Constructed on first use and destroyed at exit, like a global object.
    static ManagedObjectValidityTracker sInstance;
    return &sInstance;
}
