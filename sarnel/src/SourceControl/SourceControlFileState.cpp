/*
 * Reduces a cached status to the one state to show, with an explicit lock outranking the open
 * action.
 */
#include "SourceControlFileState.h"

#include "SourceControl/SourceControlFileStat.h"

SourceControlFileState fileStateOfStat(const SourceControlFileStat& stat, bool explicitlyLocked)
{
    using Stat = SourceControlFileStat;
    // A lock the project does not list falls through to the action.
    if (stat.locked && explicitlyLocked)
        return FileLockedByUser;
    switch (stat.action) {
    case Stat::Edit:
        return stat.haveRevision >= stat.headRevision ? FileEdited : FileEditedOutOfDate;
    case Stat::MovedTo:
    case Stat::MoveEdit:
        return FileEdited;
    case Stat::Add:
        return FileNotControlled;
    case Stat::Delete:
        return FileDeleted;
    default:
        // Have 4 with head 5 is out of date.
        return stat.haveRevision < stat.headRevision ? FileOutOfDate : FileUpToDate;
    }
}
