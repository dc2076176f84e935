/*
 * Leaves its input unread and hands back an empty list.
 */
#include "EmptyMatcher.h"

QList<ManagedObject*> EmptyMatcher::doMatch(const QList<ManagedObject*>&) const
{
    return {};
}
