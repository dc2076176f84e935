#pragma once

#include <QList>
#include <QString>

// What a source-control provider knows of one file. Fields that the project does not read are
// carried along unchanged.
struct SourceControlFileStat
{
    enum Action : int
    {
        None = 0,
        Add = 1,
        Delete = 2,
        Edit = 3,
        MovedTo = 4,
        MovedFrom = 5,
        MoveRevert = 6,
        MoveEdit = 7,
        SubmitKeyLock = 8,
    };

    // Another user who has the file open.
    struct OtherUserStat
    {
        QString otherUser;
        int otherAction = None;
        bool otherLocked = false;
        QString otherChangelist;
    };

    QString depotFile;
    QString movedFile;
    QString clientFile;
    qint32 headRevision = 0;
    qint32 haveRevision = 0;
    qint32 baseRevision = 0;
    int headAction = None;
    int action = None;
    QString headChange;
    bool locked = false;
    bool isMapped = false;
    bool hasUnresolvedConflicts = false;
    QList<OtherUserStat> otherUserStats;

    // Whether the local and the depot change of the file conflict.
    bool needsMerge() const;
};
