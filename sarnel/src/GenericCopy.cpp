/*
 * Follows the destroyed signal of the borrowed object, so that the pointer turns null instead of
 * dangling.
 */
#include "GenericCopy.h"

void GenericShallowCopy::setReferencedObject(ManagedObject* object)
{
    // Dropped first, so that the end of the earlier object cannot clear the pointer to the new
    // one.
    if (mReferencedObject)
        disconnect(mReferencedObject, &QObject::destroyed, this, &GenericShallowCopy::clearReferencedObject);
    mReferencedObject = object;
    if (object)
        connect(object, &QObject::destroyed, this, &GenericShallowCopy::clearReferencedObject);
}

void GenericShallowCopy::clearReferencedObject()
{
    mReferencedObject = nullptr;
}
