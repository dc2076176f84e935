#include "FixedListMatcher.h"

QList<ManagedObject*> FixedListMatcher::doMatch(const QList<ManagedObject*>&) const
{
    return mObjects;
}
