#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// The file type to request when a file is opened for edit or add.
class SourceControlFileType
{
    Q_GADGET

public:
    enum Type
    {
        Auto = -1,
        Binary = 0,
        Text = 1,
    };
    Q_ENUM(Type)
};

// What a source-control system reports of one file: where it lives in the repository and on
// disk, its revisions, what this and other users have done to it. A plain value, copied into
// queued signals between the operation thread and the GUI thread.
struct SourceControlFileStat
{
    // The numbers are also those scripts see.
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

        bool operator==(const OtherUserStat& other) const;
        bool operator!=(const OtherUserStat& other) const { return !(*this == other); }
    };

    QString depotFile;
    QString movedFile;
    // The absolute local path, in the letter case found on disk: the key of a provider's cache.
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
    // When the status was taken; a null time counts as stale.
    QDateTime statTime;
    // "path#revision" of the merge base and of the revision to merge from, when they are not the
    // file's own path at baseRevision and headRevision.
    QString baseFileSpec;
    QString headFileSpec;

    // The time, the head change and the head spec do not count: a status that differs only in
    // them is unchanged.
    bool operator==(const SourceControlFileStat& other) const;
    bool operator!=(const SourceControlFileStat& other) const { return !(*this == other); }

    // Whether the local file must be merged with newer repository content before a submit.
    bool needsMerge() const;

    QString baseFileSpecPath() const { return fileSpecPath(baseFileSpec); }
    int baseFileSpecRevision() const { return fileSpecRevision(baseFileSpec); }
    QString headFileSpecPath() const { return fileSpecPath(headFileSpec); }
    int headFileSpecRevision() const { return fileSpecRevision(headFileSpec); }

    // The text before the first "#"; the whole text without one.
    static QString fileSpecPath(const QString& spec);
    // The text after the last "#" as a decimal number; 0 when it is none.
    static int fileSpecRevision(const QString& spec);
};

Q_DECLARE_METATYPE(SourceControlFileStat)
Q_DECLARE_METATYPE(QList<SourceControlFileStat>)
