/*
 * Compares statuses, decides when a file needs a merge, and splits "path#revision" specs. It also
 * registers the status types with Qt, which queued signals need in order to copy them between
 * threads.
 */
#include "SourceControlFileStat.h"

namespace {

// Statuses travel by value through queued connections from the first provider on.
void registerFileStatTypes()
{
    qRegisterMetaType<SourceControlFileStat>("SourceControlFileStat");
    qRegisterMetaType<QList<SourceControlFileStat>>("QList<SourceControlFileStat>");
}

} // namespace

// Runs the registration when the application object is constructed, so no caller has to do it.
Q_CONSTRUCTOR_FUNCTION(registerFileStatTypes)

bool SourceControlFileStat::OtherUserStat::operator==(const OtherUserStat& other) const
{
    return otherUser == other.otherUser && otherAction == other.otherAction && otherLocked == other.otherLocked
        && otherChangelist == other.otherChangelist;
}

bool SourceControlFileStat::operator==(const SourceControlFileStat& other) const
{
    // A new field that should make a status count as changed must be added here.
    return depotFile == other.depotFile && movedFile == other.movedFile && clientFile == other.clientFile
        && headRevision == other.headRevision && haveRevision == other.haveRevision
        && baseRevision == other.baseRevision && baseFileSpec == other.baseFileSpec && action == other.action
        && headAction == other.headAction && locked == other.locked && isMapped == other.isMapped
        && hasUnresolvedConflicts == other.hasUnresolvedConflicts && otherUserStats == other.otherUserStats;
}

bool SourceControlFileStat::needsMerge() const
{
    if (action == MovedFrom)
        return false;
    // Both sides removed the file.
    if ((headAction == Delete || headAction == MovedFrom) && action == Delete)
        return false;
    if (hasUnresolvedConflicts)
        return true;
    if (headRevision <= 0 || headRevision == haveRevision)
        return false;
    // Only local changes to an existing file can need a merge. With head 5 and have 3, Edit gives
    // true, while None or Add gives false.
    return action == Delete || action == Edit || action == MovedTo || action == MoveEdit;
}

QString SourceControlFileStat::fileSpecPath(const QString& spec)
{
    const int hash = spec.indexOf(QLatin1Char('#'));
    return hash < 0 ? spec : spec.left(hash);
}

int SourceControlFileStat::fileSpecRevision(const QString& spec)
{
    const int hash = spec.lastIndexOf(QLatin1Char('#'));
    bool ok = false;
    // Without a "#" the index is -1, so the whole text is parsed; an ordinary path fails and gives
    // 0. "//depot/a.txt#7" gives 7.
    const int revision = spec.mid(hash + 1).toInt(&ok, 10);
    return ok ? revision : 0;
}
