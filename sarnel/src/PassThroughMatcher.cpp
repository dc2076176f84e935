/*
 * Returns the list as given, with order and duplicates intact.
 */
#include "PassThroughMatcher.h"

QList<ManagedObject*> PassThroughMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    return input;
}
