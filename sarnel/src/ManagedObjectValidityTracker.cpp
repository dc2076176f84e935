#include "ManagedObjectValidityTracker.h"

#include "ManagedObject.h"

ManagedObjectValidityTracker* ManagedObjectValidityTracker::instance()
{
    // Constructed on first use and destroyed at exit, like a global object.
    static ManagedObjectValidityTracker sInstance;
    // Receivers on other threads get the signals queued.
    static const int sType = qRegisterMetaType<ManagedObject*>("ManagedObject*");
    Q_UNUSED(sType)
    return &sInstance;
}
