/*
 * Syncs the given paths, or previews the sync, and records which files were added, updated or
 * deleted. execute drives it: the status after the sync goes through carryOverLocalChanges, which
 * turns pairs of conflicting items into one status each, then to printMergeCopies, which fetches
 * base and head contents, and last to resolveConflicts, which asks the resolver and acts on its
 * answers. The steps share the merge folder and the file names built by mergeCopyPath. Without a
 * resolver, or in a preview, no local change is carried over or resolved.
 */
#include "SourceControl/Perforce/PerforceSyncFilesOperation.h"

#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "SourceControl/Perforce/P4FileCmdClientUser.h"
#include "SourceControl/Perforce/P4FileSignalClientUsers.h"
#include "SourceControl/Perforce/PerforceQueryOperations.h"
#include "SourceControl/SourceControlProvider.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace P4Sequences;

namespace
{
// art/hero.png at revision 3 becomes hero.png#3 in the folder. printMergeCopies writes to these
// names and resolveConflicts computes them again, so both have to use this function.
QString mergeCopyPath(const QString& folder, const QString& clientFile, int revision)
{
    return QDir(folder).absoluteFilePath(
        QStringLiteral("%1#%2").arg(QFileInfo(clientFile).fileName()).arg(revision));
}

QString fileSpec(const QString& path, int revision)
{
    return QStringLiteral("%1#%2").arg(path).arg(revision);
}

bool isMove(int action)
{
    return action == SourceControlFileStat::MovedTo || action == SourceControlFileStat::MovedFrom
           || action == SourceControlFileStat::MoveEdit;
}

// Copies the file over the target, which is replaced only by a whole copy. A failure leaves the
// target as it was and is logged with both paths and the reason.
bool replaceWithCopy(const QString& source, const QString& target)
{
    QString error;
    if (DurableFile::copyWhole(source, target, error))
        return true;
    writeLog(LogCategorySourceControl, LogLevelWarning,
             QStringLiteral("Could not copy %1 to %2; the local change stays where it is. %3").arg(source, target, error));
    return false;
}
} // namespace

PerforceSyncFilesOperation::PerforceSyncFilesOperation(const QStringList& paths, const QString& mergeFolder,
                                                       bool preview, const P4ConnectionInfo& info,
                                                       SourceControlConflictResolver* resolver)
    : P4Operation(info, paths, mergeFolder, preview ? 1 : 0), mResolver(resolver)
{
}

PerforceSyncFilesOperation::~PerforceSyncFilesOperation() = default;

// Without a usable folder, one temporary directory is made on first use and shared by later calls.
// QTemporaryDir removes its contents when it is destroyed, so a kept copy lasts no longer than
// mKeepFolder.
QString PerforceSyncFilesOperation::keepPath(const QString& folder, const QString& file)
{
    QString base = folder;
    if (base.isEmpty() || !QFileInfo(base).isDir())
    {
        if (!mKeepFolder)
            mKeepFolder = std::make_unique<QTemporaryDir>();
        base = mKeepFolder->path();
    }
    return QDir(base).absoluteFilePath(QFileInfo(file).fileName());
}

void PerforceSyncFilesOperation::execute()
{
    QStringList arguments;
    // "..." is the Perforce wildcard for everything below: //depot/art/ becomes //depot/art/...,
    // while a path without the final slash is passed unchanged.
    for (const QString& path : paths)
        arguments << (path.endsWith(QLatin1Char('/')) ? path + QStringLiteral("...") : path);

    // Read before the sync, which moves the have revisions on: the old numbers tell
    // carryOverLocalChanges which base the local changes were made on.
    QHash<QString, int> haveRevisions;
    if (!preview)
    {
        P4CmdFstat before;
        mInfo.runCommand(QStringLiteral("fstat"), &before, statusArguments(arguments));
        for (const SourceControlFileStat& stat : before.fileStats())
            haveRevisions.insert(stat.depotFile, stat.haveRevision);
    }

    P4CmdSync sync;
    connect(&sync, &P4CmdSync::fileAdded, this, &SyncFilesOperation::addFilesAdded, Qt::DirectConnection);
    connect(&sync, &P4CmdSync::fileUpdated, this, &SyncFilesOperation::addFilesUpdated, Qt::DirectConnection);
    connect(&sync, &P4CmdSync::fileDeleted, this, &SyncFilesOperation::addFilesDeleted, Qt::DirectConnection);
    mInfo.runCommand(QStringLiteral("sync"), &sync, preview ? QStringList{QStringLiteral("-n")} + arguments : arguments);

    // In a preview, files that are open locally are classified by their head action: deleted or
    // moved away counts as deleted, edit as updated, and other actions are not recorded.
    if (preview && !sync.openedFiles().isEmpty())
    {
        P4CmdFstat opened;
        mInfo.runCommand(QStringLiteral("fstat"), &opened, statusArguments(sync.openedFiles().values()));
        for (const SourceControlFileStat& stat : opened.fileStats())
        {
            if (stat.headAction == SourceControlFileStat::Delete || stat.headAction == SourceControlFileStat::MovedFrom)
                addFilesDeleted(stat.clientFile);
            else if (stat.headAction == SourceControlFileStat::Edit)
                addFilesUpdated(stat.clientFile);
        }
    }

    P4CmdFstat after;
    queryStatus(mInfo, this, after, arguments);
    QList<SourceControlFileStat> stats = after.fileStats();
    // Has to come before the copies are printed, because it replaces statuses and fills in the
    // base and head specs that printMergeCopies prefers.
    if (!preview && mResolver)
        stats = carryOverLocalChanges(stats, haveRevisions, mergeFolder);
    if (!mergeFolder.isEmpty() && QFileInfo(mergeFolder).isDir())
        printMergeCopies(stats);
    if (!preview && mResolver)
        resolveConflicts(stats, arguments);
    emit resultChanged();
}

void PerforceSyncFilesOperation::printMergeCopies(const QList<SourceControlFileStat>& stats)
{
    for (const SourceControlFileStat& stat : stats)
    {
        const QString base = mergeCopyPath(mergeFolder, stat.clientFile, stat.baseRevision);
        // print -q -o writes the plain content to the named file. The revision is part of the
        // name, so a copy that exists is not fetched again. A spec set by carryOverLocalChanges
        // wins, since the base may lie under another depot path.
        if (stat.needsMerge() && !QFileInfo::exists(base))
            runFileCommand(mInfo, QStringLiteral("print"),
                           {QStringLiteral("-q"), QStringLiteral("-o"), base,
                            stat.baseFileSpec.isEmpty() ? fileSpec(stat.clientFile, stat.baseRevision)
                                                        : stat.baseFileSpec});
        const QString head = mergeCopyPath(mergeFolder, stat.clientFile, stat.headRevision);
        const bool changedLocally = stat.action == SourceControlFileStat::Delete
                                    || stat.action == SourceControlFileStat::Edit || isMove(stat.action);
        // With headRevision 0 and no headFileSpec there is no server revision to print.
        if (changedLocally && !QFileInfo::exists(head) && (stat.headRevision >= 1 || !stat.headFileSpec.isEmpty()))
            runFileCommand(mInfo, QStringLiteral("print"),
                           {QStringLiteral("-q"), QStringLiteral("-o"), head,
                            stat.headFileSpec.isEmpty() ? fileSpec(stat.clientFile, stat.headRevision)
                                                        : stat.headFileSpec});
    }
}

void PerforceSyncFilesOperation::resolveConflicts(const QList<SourceControlFileStat>& stats,
                                                  const QStringList& arguments)
{
    QStringList keepAndAdd;
    QStringList takeServer;
    QStringList keep;
    for (const SourceControlFileStat& stat : stats)
    {
        // Each status is offered to the resolver, in conflict or not. Answer 1 keeps the local
        // file and adds it again, 0 takes the server's, 2 keeps the local file, and other values
        // leave it alone.
        const int answer = mResolver->resolveConflict(stat.clientFile,
                                                      mergeCopyPath(mergeFolder, stat.clientFile, stat.baseRevision),
                                                      mergeCopyPath(mergeFolder, stat.clientFile, stat.headRevision), stat);
        if (answer == 1)
            keepAndAdd << stat.clientFile;
        else if (answer == 0)
            takeServer << stat.clientFile;
        else if (answer == 2)
            keep << stat.clientFile;
    }
    const auto resolveKeeping = [this](const QStringList& files) {
        P4CmdResolve resolve;
        connect(&resolve, &P4CmdResolve::conflictResolved, this, &SyncFilesOperation::addFilesUpdated,
                Qt::DirectConnection);
        // -ay accepts the workspace file as the result, without merging.
        mInfo.runCommand(QStringLiteral("resolve"), &resolve, QStringList{QStringLiteral("-ay")} + files);
    };
    if (!keepAndAdd.isEmpty())
    {
        resolveKeeping(keepAndAdd);
        runFileCommand(mInfo, QStringLiteral("add"), QStringList{QStringLiteral("-d")} + keepAndAdd);
    }
    if (!takeServer.isEmpty())
    {
        P4CmdRevert revert;
        connect(&revert, &P4CmdRevert::fileReverted, this,
                [this](const QString& file, bool) { addFilesUpdated(file); }, Qt::DirectConnection);
        mInfo.runCommand(QStringLiteral("revert"), &revert, takeServer);
    }
    if (!keep.isEmpty())
        resolveKeeping(keep);
    // The commands above change what is open and resolved, so the status is read again; if no file
    // got an answer from 0 to 2, the earlier status still holds.
    if (!keepAndAdd.isEmpty() || !takeServer.isEmpty() || !keep.isEmpty())
        queryStatus(mInfo, this, arguments);
}

// In each pair, a holds the local change and b is the item it is carried onto. A pair carried over
// loses both statuses and gains one fresh one; a pair whose first copy fails keeps both, and its
// local change is not reverted. mResolver must not be null, which execute checks.
QList<SourceControlFileStat> PerforceSyncFilesOperation::carryOverLocalChanges(
    const QList<SourceControlFileStat>& stats, const QHash<QString, int>& haveRevisions, const QString& folder)
{
    QList<SourceControlFileStat> result = stats;
    const auto pairs = mResolver->collectConflicts(stats);
    for (const auto& pair : pairs)
    {
        const SourceControlFileStat& a = pair.first;
        const SourceControlFileStat& b = pair.second;
        QString base;
        QString head;
        bool carried = true;
        // The handler has no connections, so these inner reverts are not recorded as updated
        // files.
        const auto revert = [this](const QString& file) {
            P4CmdRevert handler;
            mInfo.runCommand(QStringLiteral("revert"), &handler, {file});
        };
        // Edits the other item's file, moves it onto this item's path and puts the kept
        // content there.
        const auto reopenOnto = [&](const QString& kept) {
            runFileCommand(mInfo, QStringLiteral("edit"), {b.clientFile});
            if (QFileInfo(a.clientFile) != QFileInfo(b.clientFile))
                runFileCommand(mInfo, QStringLiteral("move"), {b.clientFile, a.clientFile});
            if (a.locked)
                runFileCommand(mInfo, QStringLiteral("lock"), {a.clientFile});
            replaceWithCopy(kept, a.clientFile);
            // After the move the file lies on a's path, so the head to merge with has to be named
            // by b's depot path.
            head = fileSpec(b.depotFile, b.headRevision);
        };
        if (a.action == SourceControlFileStat::Edit)
        {
            runFileCommand(mInfo, QStringLiteral("edit"), {b.clientFile});
            if (a.locked)
                runFileCommand(mInfo, QStringLiteral("lock"), {b.clientFile});
            // The copy has to succeed before a is reverted, because the revert discards the local
            // content. The base is the revision held before the sync: 4 gives a.depotFile#4, and a
            // file without an entry gives #0.
            carried = replaceWithCopy(a.clientFile, b.clientFile);
            if (carried)
            {
                revert(a.clientFile);
                base = fileSpec(a.depotFile, haveRevisions.value(a.depotFile, 0));
            }
        }
        else if (isMove(a.action) || a.action == SourceControlFileStat::Add)
        {
            // The content is put aside because the revert and the move both change what lies on
            // a's path, where it is put back at the end.
            const QString kept = keepPath(folder, a.clientFile);
            carried = replaceWithCopy(a.clientFile, kept);
            if (carried)
            {
                revert(a.clientFile);
                if (a.action == SourceControlFileStat::Add)
                {
                    P4CmdSync sync;
                    mInfo.runCommand(QStringLiteral("sync"), &sync, {a.clientFile});
                }
                reopenOnto(kept);
                base = fileSpec(isMove(a.action) ? a.movedFile : a.depotFile, haveRevisions.value(a.depotFile, 0));
            }
        }
        else if (a.action == SourceControlFileStat::Delete)
        {
            // There is no content to copy: the delete is repeated on b and withdrawn from a, and
            // base and head stay empty.
            runFileCommand(mInfo, QStringLiteral("delete"), {b.clientFile});
            revert(a.clientFile);
        }
        if (!carried)
            continue;
        if (a.action == SourceControlFileStat::Edit || isMove(a.action) || a.action == SourceControlFileStat::Add)
            addFilesUpdated(a.clientFile);
        result.removeAll(a);
        result.removeAll(b);
        const QString query = isMove(a.action) ? a.clientFile : b.clientFile;
        P4CmdFstat fstat;
        mInfo.runCommand(QStringLiteral("fstat"), &fstat, statusArguments({query}));
        SourceControlFileStat updatedStat = fstat.fileStat(query);
        // The content came by file copy, not through a Perforce merge, so the flag is set by hand:
        // true for edits and moves, false for adds and deletes.
        updatedStat.hasUnresolvedConflicts = a.action == SourceControlFileStat::Edit || isMove(a.action);
        updatedStat.baseFileSpec = base;
        updatedStat.headFileSpec = head;
        result.append(updatedStat);
    }
    return result;
}
