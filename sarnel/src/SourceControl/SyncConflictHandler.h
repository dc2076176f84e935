#pragma once

#include "SourceControl/SourceControlProvider.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// What a sync does with a file changed on both sides, and which object files moved on one side.
// Built for one sync with the user's choices and lent to the provider while it syncs.
class SyncConflictHandler : public SourceControlConflictResolver
{
public:
    enum Answer : int
    {
        TakeTheirs = 0,
        KeepYours = 1,
        Merged = 2,
        NotHandled = 3,
    };
    enum Choice : int
    {
        ChooseTheirs = 0,
        ChooseYours = 1,
    };


    // Pairs of states of one object (by the id in its file name) at two paths: a move in
    // progress on one side, or a local add under the id of a live depot file elsewhere.
    QList<QPair<SourceControlFileStat, SourceControlFileStat>> collectConflicts(
        const QList<SourceControlFileStat>& stats) override;
    // The answer for one conflicting file, given its base and head copies. A merge that fails
    // leaves the file alone and answers NotHandled.
    int resolveConflict(const QString& path, const QString& firstVersion, const QString& secondVersion,
        const SourceControlFileStat& stat) override;

    void setChoice(const QString& path, int choice) { mChoices.insert(path, choice); }
    QSet<QString> takenPaths() const { return mTaken; }

private:
    QHash<QString, int> mChoices;
    QSet<QString> mTaken;
};
