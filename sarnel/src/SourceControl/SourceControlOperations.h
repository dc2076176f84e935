/*
 * Carries the inputs and results of source-control requests between the thread that asks and the
 * worker that runs them. The constructor sets the inputs, execute fills the results, and the asker
 * reads them once the operation has reported and returned. No member is locked, so this order is
 * what keeps the two threads apart. None of these classes overrides execute, and the inherited one
 * emits nothing: a derived class has to emit resultChanged itself, or a blocking runOperation
 * would never wake.
 */
#pragma once

#include "SourceControl/SourceControlOperation.h"

#include <QStringList>

// The operation kinds all providers share. Providers derive from them and add their
// connection data; the members here are the shared inputs and results.

class SourceControlFindFilesOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    explicit SourceControlFindFilesOperation(const QString& repositoryPath);
    QString repositoryPath;
    QList<SourceControlFileStat> foundFiles;

public slots:
    // Deleted files and statuses without a repository path are no finds.
    void addFileFound(const SourceControlFileStat& fileStat);

signals:
    void fileFound(const SourceControlFileStat& fileStat);
};

class SourceControlDepotsOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    SourceControlDepotsOperation();
    QStringList depots;
};

class SourceControlSubdirectoriesOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    explicit SourceControlSubdirectoriesOperation(const QString& repositoryPath);
    QString repositoryPath;
    QStringList subdirectories;
};

class RenameFileOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    RenameFileOperation(const QString& fromPath, const QString& toPath);
    QString fromPath;
    QString toPath;
};

class PrintRevisionToFileOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    // Keeps source, target and revision in one record, so they cannot get out of step as parallel
    // lists could.
    struct Entry
    {
        QString sourcePath;
        QString targetPath;
        int revision = 0;
    };
    explicit PrintRevisionToFileOperation(const QList<Entry>& entries);
    QList<Entry> entries;
};

// Shared base of the requests that take a list of paths. The derived class supplies the type
// number, and one class may serve two of them, as PendingChangesLockOperation does with 19 and 20.
class SourceControlFilesOperation : public SourceControlOperation
{
    Q_OBJECT

public:
    SourceControlFilesOperation(qint16 type, const QStringList& paths);
    QStringList paths;

signals:
    void filesMapping(const QStringList& mappedFiles, const QStringList& unmappedFiles);
};

class CheckoutFilesOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    CheckoutFilesOperation(const QStringList& paths, bool addWhenNotInRepository);
    bool addWhenNotInRepository = false;
};

class SubmitChangesOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    SubmitChangesOperation(const QStringList& paths, const QString& description, const QStringList& keptOpen,
        const QString& projectFile);
    QString description;
    QStringList keptOpen;
    QString projectFile;
};

class RevertFilesOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    RevertFilesOperation(const QStringList& paths, bool unchangedOnly);
    bool unchangedOnly = false;
    QStringList changedFiles;
    QStringList unchangedFiles;

public slots:
    void addFileReverted(const QString& filePath, bool hasChanged);
};

class SyncFilesOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    SyncFilesOperation(const QStringList& paths, const QString& mergeFolder, int preview);
    QString mergeFolder;
    // Any non-zero value makes the provider's emitOperationFollowUp send neither fileSynced nor
    // syncCompleted, so the lists alone carry the outcome.
    int preview = 0;
    QStringList added;
    QStringList updated;
    QStringList deleted;
    // Not announced through fileSynced, unlike the three lists above; a caller that needs these
    // paths reads them here.
    QStringList unhandled;

public slots:
    void addFilesAdded(const QString& file);
    void addFilesUpdated(const QString& file);
    void addFilesDeleted(const QString& file);
    void addFilesUnhandled(const QString& file);
};

class PendingChangesLockOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    // Unscoped with a fixed qint16 base, so a value passes as the constructor's type without a
    // cast. The constructor does not check what it is given.
    enum : qint16
    {
        LockType = 19,
        UnlockType = 20,
    };
    PendingChangesLockOperation(qint16 type, const QStringList& paths, const QString& projectFile,
        const QStringList& explicitlyLocked, bool flag);
    QString projectFile;
    QStringList explicitlyLocked;
    bool flag = false;
};

// Lists are filled from the collected statuses by their action.
class PendingChangesQueryOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    explicit PendingChangesQueryOperation(const QStringList& paths);
    QStringList openedForAdd;
    QStringList openedForEdit;
    QStringList openedForDelete;

private:
    // Not a slot: the constructor connects it by pointer to this object's own signal, so the lists
    // fill as statuses are added.
    void sortIntoLists(const SourceControlFileStat& fs);
};

class DetermineFileMappingOperation : public SourceControlFilesOperation
{
    Q_OBJECT

public:
    explicit DetermineFileMappingOperation(const QStringList& paths);
    // Starts empty, so before the run every path counts as unmapped.
    QStringList mappedFiles;
    // Starts as the input list; what remains is reported unmapped.
    QStringList unmappedFiles;

signals:
    void fileFound(const SourceControlFileStat& fileStat);
};
