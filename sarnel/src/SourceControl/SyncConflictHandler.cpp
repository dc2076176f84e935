#include "SyncConflictHandler.h"

#include "ObjectFileMerge.h"
#include "ObjectFileOperations.h"

#include <QUuid>

namespace {

using Stat = SourceControlFileStat;

bool isEmptyStat(const Stat& stat)
{
    return stat.depotFile.isEmpty() && stat.clientFile.isEmpty();
}

} // namespace

QList<QPair<SourceControlFileStat, SourceControlFileStat>> SyncConflictHandler::collectConflicts(
    const QList<SourceControlFileStat>& stats)
{
    QHash<QUuid, Stat> liveHeads;
    QHash<QUuid, QPair<Stat, Stat>> pairs;
    for (const Stat& stat : stats) {
        const QUuid id = idFromObjectFileName(stat.clientFile);
        if (id.isNull())
            continue;
        if (stat.headAction != Stat::Delete && stat.headAction != Stat::MovedFrom && stat.headRevision > 0)
            liveHeads.insert(id, stat);
        if (stat.headRevision != stat.haveRevision) {
            if (stat.action != Stat::None && stat.headAction == Stat::MovedFrom)
                pairs[id].first = stat;
            if (stat.action == Stat::MovedTo || stat.action == Stat::MoveEdit)
                pairs[id].first = stat;
        }
    }
    for (const Stat& stat : stats) {
        const QUuid id = idFromObjectFileName(stat.clientFile);
        if (id.isNull())
            continue;
        auto it = pairs.find(id);
        if (it != pairs.end()) {
            if (stat.action == Stat::MovedTo || stat.action == Stat::MoveEdit)
                it->first = stat;
            else if (stat.headAction != Stat::MovedFrom && stat.headAction != Stat::Delete)
                it->second = stat;
        } else if (stat.action == Stat::Add && liveHeads.contains(id)) {
            pairs.insert(id, qMakePair(stat, liveHeads.value(id)));
        }
    }
    QList<QPair<Stat, Stat>> result;
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        if (!isEmptyStat(it->first) && !isEmptyStat(it->second))
            result.append(it.value());
    }
    return result;
}

int SyncConflictHandler::resolveConflict(const QString& path, const QString& firstVersion, const QString& secondVersion,
    const SourceControlFileStat& stat)
{
    const auto choice = mChoices.constFind(path);
    if (choice == mChoices.cend() && !stat.needsMerge())
        return NotHandled;
    if (choice != mChoices.cend()) {
        if (*choice == ChooseTheirs) {
            mTaken.insert(path);
            return TakeTheirs;
        }
        if (*choice == ChooseYours)
            return KeepYours;
    }
    // A failed merge must not be reported as merged: the provider would resolve the file.
    return mergeObjectFiles(path, firstVersion, secondVersion) ? Merged : NotHandled;
}
