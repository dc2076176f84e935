/*
 * Swaps the resolved object through a retaining pointer, which takes the new reference before it
 * drops the old.
 */
#include "ManagedObjectPlaceholder.h"

ManagedObjectPlaceholder::ManagedObjectPlaceholder() = default;

ManagedObjectPlaceholder::~ManagedObjectPlaceholder() = default;

void ManagedObjectPlaceholder::setResolvedObject(ManagedObject* object)
{
    mResolvedObject = object;
}
