/*
 * Sets the inputs of each request kind at creation and sorts the results reported while it runs.
 * Every constructor hands a type number to the base class. The result slots append to plain lists
 * without a lock, so they belong on the thread that runs the operation, and a caller reads the
 * lists only after waitUntilReturned.
 */
#include "SourceControlOperations.h"

namespace {

// Keeps the order of first sight and drops exact repeats; "a.txt" and "A.txt" count as two paths.
// The search is linear, so filling a long list costs time with the square of its length.
void appendOnce(QStringList& list, const QString& path)
{
    if (!list.contains(path, Qt::CaseSensitive))
        list.append(path);
}

} // namespace

SourceControlFindFilesOperation::SourceControlFindFilesOperation(const QString& repositoryPath)
    : SourceControlOperation(1)
    , repositoryPath(repositoryPath)
{
}

void SourceControlFindFilesOperation::addFileFound(const SourceControlFileStat& fileStat)
{
    if (fileStat.headAction == SourceControlFileStat::Delete || fileStat.depotFile.isEmpty())
        return;
    // Stored before it is announced, so a directly connected listener already finds the status in
    // foundFiles. Unlike in the path lists, repeats are kept.
    foundFiles.append(fileStat);
    emit fileFound(fileStat);
}

SourceControlDepotsOperation::SourceControlDepotsOperation()
    : SourceControlOperation(2)
{
}

SourceControlSubdirectoriesOperation::SourceControlSubdirectoriesOperation(const QString& repositoryPath)
    : SourceControlOperation(3)
    , repositoryPath(repositoryPath)
{
}

RenameFileOperation::RenameFileOperation(const QString& fromPath, const QString& toPath)
    : SourceControlOperation(7)
    , fromPath(fromPath)
    , toPath(toPath)
{
}

PrintRevisionToFileOperation::PrintRevisionToFileOperation(const QList<Entry>& entries)
    : SourceControlOperation(17)
    , entries(entries)
{
}

SourceControlFilesOperation::SourceControlFilesOperation(qint16 type, const QStringList& paths)
    : SourceControlOperation(type)
    , paths(paths)
{
}

CheckoutFilesOperation::CheckoutFilesOperation(const QStringList& paths, bool addWhenNotInRepository)
    : SourceControlFilesOperation(8, paths)
    , addWhenNotInRepository(addWhenNotInRepository)
{
}

SubmitChangesOperation::SubmitChangesOperation(
    const QStringList& paths, const QString& description, const QStringList& keptOpen, const QString& projectFile)
    : SourceControlFilesOperation(9, paths)
    , description(description)
    , keptOpen(keptOpen)
    , projectFile(projectFile)
{
}

RevertFilesOperation::RevertFilesOperation(const QStringList& paths, bool unchangedOnly)
    : SourceControlFilesOperation(10, paths)
    , unchangedOnly(unchangedOnly)
{
}

void RevertFilesOperation::addFileReverted(const QString& filePath, bool hasChanged)
{
    // With unchangedOnly set, every path lands in unchangedFiles whatever hasChanged says, and the
    // provider later announces it as not changed. Otherwise hasChanged picks the list.
    appendOnce(hasChanged && !unchangedOnly ? changedFiles : unchangedFiles, filePath);
}

SyncFilesOperation::SyncFilesOperation(const QStringList& paths, const QString& mergeFolder, int preview)
    : SourceControlFilesOperation(11, paths)
    , mergeFolder(mergeFolder)
    , preview(preview)
{
}

void SyncFilesOperation::addFilesAdded(const QString& file)
{
    appendOnce(added, file);
}

void SyncFilesOperation::addFilesUpdated(const QString& file)
{
    appendOnce(updated, file);
}

void SyncFilesOperation::addFilesDeleted(const QString& file)
{
    appendOnce(deleted, file);
}

void SyncFilesOperation::addFilesUnhandled(const QString& file)
{
    appendOnce(unhandled, file);
}

PendingChangesLockOperation::PendingChangesLockOperation(qint16 type, const QStringList& paths,
    const QString& projectFile, const QStringList& explicitlyLocked, bool flag)
    : SourceControlFilesOperation(type, paths)
    , projectFile(projectFile)
    , explicitlyLocked(explicitlyLocked)
    , flag(flag)
{
}

PendingChangesQueryOperation::PendingChangesQueryOperation(const QStringList& paths)
    : SourceControlFilesOperation(21, paths)
{
    // Direct: the statuses are collected on the thread that runs the operation.
    connect(this, &SourceControlOperation::modifiedFileStatAdded, this, &PendingChangesQueryOperation::sortIntoLists,
        Qt::DirectConnection);
}

// The lists only grow: a file reported first as Add and later as Edit stands in both.
void PendingChangesQueryOperation::sortIntoLists(const SourceControlFileStat& fs)
{
    switch (fs.action) {
    case SourceControlFileStat::Add:
        appendOnce(openedForAdd, fs.clientFile);
        break;
    case SourceControlFileStat::Edit:
        appendOnce(openedForEdit, fs.clientFile);
        break;
    case SourceControlFileStat::Delete:
        appendOnce(openedForDelete, fs.clientFile);
        break;
    // Other actions enter no list, so the three lists need not add up to the number of collected
    // statuses.
    default:
        break;
    }
}

// The base class keeps its own copy in paths, so taking entries out of unmappedFiles leaves the
// request's input as it was.
DetermineFileMappingOperation::DetermineFileMappingOperation(const QStringList& paths)
    : SourceControlFilesOperation(23, paths)
    , unmappedFiles(paths)
{
}
