#include "SourceControlFileStat.h"

bool SourceControlFileStat::needsMerge() const
{
    if (action == MovedFrom)
        return false;
    if (action == Delete && headAction == Delete)
        return false;
    if (hasUnresolvedConflicts)
        return true;
    // A local change on a revision older than the depot's head.
    return action != None && headRevision > 0 && haveRevision < headRevision;
}
