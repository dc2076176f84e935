/*
 * Brings files up to date from the team server, reports what was added, updated, deleted or left
 * unhandled, and helps to settle the conflicts. A real sync first notes the revisions held
 * locally, because the conflict repair needs them after the sync has moved them on. The repaired
 * statuses then decide which base and head copies are downloaded into the merge folder, and the
 * resolver is asked about each file that needs a merge. Its answers go back to the server in one
 * call. A failing server call is reported by the session and ends the run.
 */
#include "TfsSyncFilesOperation.h"

#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/Tfs/TfsSession.h"
#include "ZevoErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace TfsCom;
using namespace TfsValues;

namespace
{
bool isMove(int action)
{
    return action == SourceControlFileStat::MovedTo || action == SourceControlFileStat::MovedFrom
        || action == SourceControlFileStat::MoveEdit;
}

// Saves the file into the folder under its own name, replacing an older copy once the new one is whole.
bool saveCopy(const QString& path, const QString& folder, QString& savedPath)
{
    // The copy keeps the plain file name, so "a.c" does not clash with the "a.c#4" names that
    // copyPath gives to downloaded revisions.
    savedPath = QDir(folder).absoluteFilePath(QFileInfo(path).fileName());
    QString error;
    if (DurableFile::copyWhole(path, savedPath, error))
        return true;
    writeLog(LogCategorySourceControl, LogLevelWarning, error);
    return false;
}

// The target stays as it was when the copy cannot be made whole.
void replaceWith(const QString& target, const QString& source)
{
    QString error;
    if (!DurableFile::copyWhole(source, target, error))
        writeLog(LogCategorySourceControl, LogLevelWarning, error);
}
} // namespace

// For "a.c" and revision 4 this is "a.c#4" in the merge folder. The download and the resolver call
// both take the path from here, so they agree on where a copy lies.
QString TfsSyncFilesOperation::copyPath(const SourceControlFileStat& stat, int revision) const
{
    return QFileInfo(QDir(mergeFolder),
        QStringLiteral("%1#%2").arg(QFileInfo(stat.clientFile).fileName()).arg(revision))
        .absoluteFilePath();
}

bool TfsSyncFilesOperation::download(TfsSession& session, const QString& spec, const SourceControlFileStat& stat,
    int revision, int line, QString& error)
{
    const QString target = copyPath(stat, revision);
    // A copy that is already there is used again without a server call, and the error text is left
    // as it was.
    if (QFileInfo::exists(target))
        return true;
    QString serverPath;
    int serverRevision = revision;
    // A spec overrides both path and revision of what is fetched, but the target keeps the name
    // made from the status. With spec "a.c#4" for a file now called "b.c" and a base revision of
    // 6, revision 4 of "a.c" is stored as "b.c#6", where the resolver call looks for it. Without a
    // spec, a moved file is fetched under its movedFile path.
    if (!spec.isEmpty()) {
        serverPath = SourceControlFileStat::fileSpecPath(spec);
        serverRevision = SourceControlFileStat::fileSpecRevision(spec);
    } else {
        serverPath = stat.movedFile.isEmpty() ? stat.depotFile : stat.movedFile;
    }
    if (!serverUrl.isEmpty())
        serverPath.replace(serverUrl, QStringLiteral("$"));
    const Bstr path(serverPath);
    const Bstr local(target);
    Bstr callError;
    if (!session.succeeded(
            session->downloadFileRevision(session.server(), path, serverRevision, local, callError.out()), line))
        return false;
    error = callError.text();
    return true;
}

// Works through the pairs the resolver finds, a local change and the other file it collides with,
// and swaps their statuses for fresh ones. The work is done on a copy of the list, so stats is
// unchanged when a failing call returns false.
bool TfsSyncFilesOperation::repairConflicts(
    TfsSession& session, QList<SourceControlFileStat>& stats, const QHash<QString, int>& revisionsBefore)
{
    QList<SourceControlFileStat> result = stats;
    const auto conflicts = mResolver->collectConflicts(stats);
    const auto spec = [](const QString& path, int revision) { return QStringLiteral("%1#%2").arg(path).arg(revision); };
    for (const auto& conflict : conflicts) {
        const SourceControlFileStat& local = conflict.first;
        const SourceControlFileStat& other = conflict.second;
        const QString L = local.clientFile;
        const QString O = other.clientFile;
        QString baseSpec;
        QString headSpec;
        Bstr ignored;
        const auto call = [&](HRESULT hr, int line) { return session.succeeded(hr, line); };
        const auto statsCall = [&](auto method, const QStringList& files, int line) {
            const StringArray array(files);
            Enumerator out;
            return call((session.operator->()->*method)(session.server(), session.workspace(), array, out.out(),
                            ignored.out()),
                line);
        };
        // Gives up the local version of the first file in favour of the server's; the keep list is
        // null. For an edit or a move this must come after saveCopy, since it discards the user's
        // content.
        const auto takeServer = [&](int line) {
            const StringArray take(QStringList { L });
            Enumerator out;
            Enumerator updatedList;
            return call(session->resolveConflicts(session.server(), session.workspace(), nullptr, take, out.out(),
                            updatedList.out(), ignored.out()),
                line);
        };
        const auto checkoutOther = [&](int line) {
            const StringArray files(QStringList { O });
            Enumerator out;
            return call(session->checkoutFiles(session.server(), session.workspace(), files, 0, out.out(),
                            ignored.out()),
                line);
        };
        bool repaired = true;
        if (local.action == SourceControlFileStat::Edit || isMove(local.action)) {
            QString saved;
            if (!saveCopy(L, mergeFolder, saved)) {
                // Taking the server's version now would lose the user's edit: leave the file be.
                logQtWarning(QStringLiteral("Could not save a copy of \"%1\" before its conflict repair; the file "
                                            "is left unrepaired.")
                                 .arg(L));
                repaired = false;
            } else if (local.action == SourceControlFileStat::Edit) {
                // The edit is carried over to the other file: that file is checked out and the
                // saved content written over it. The merge base remains the old file at the
                // revision held before the sync, for example "a.c#4", which the fresh status of
                // the other file could not tell.
                if (!takeServer(609) || !checkoutOther(614))
                    return false;
                replaceWith(O, saved);
                baseSpec = spec(local.depotFile, revisionsBefore.value(local.depotFile, 0));
                addFilesUpdated(L);
                addFilesUpdated(O);
            } else {
                // Here the user's name for the file wins: the other file is checked out, renamed
                // to the local path and overwritten with the saved content. The head is therefore
                // still found under the other file's server path, and the base under the path the
                // local file was moved from.
                if (!takeServer(633) || !checkoutOther(637))
                    return false;
                const Bstr from(O);
                const Bstr to(L);
                Enumerator out;
                if (!call(session->renameFile(session.server(), session.workspace(), from, to, out.out(),
                              ignored.out()),
                        642))
                    return false;
                replaceWith(L, saved);
                headSpec = spec(other.depotFile, other.headRevision);
                baseSpec = spec(local.movedFile, revisionsBefore.value(local.depotFile, 0));
                addFilesUpdated(L);
            }
        } else if (local.action == SourceControlFileStat::Delete) {
            // A local deletion is carried over: the other file is removed instead, and the pending
            // deletion of the first is reverted.
            if (!statsCall(&ITfsAccess::removeFiles, { O }, 654))
                return false;
            const StringArray files(QStringList { L });
            Enumerator out;
            Enumerator changed;
            Enumerator unchanged;
            if (!call(session->revertFiles(session.server(), session.workspace(), files, 1, 0, out.out(),
                          changed.out(), unchanged.out(), ignored.out()),
                    660))
                return false;
        }
        // An unsaved file keeps its original statuses in the result, and the next pair is still
        // handled.
        if (!repaired)
            continue;
        result.removeAll(local);
        result.removeAll(other);
        // After a move the surviving file is at the local path; in the other cases it is the other
        // file.
        const StringArray query(QStringList { isMove(local.action) ? L : O });
        Enumerator fresh;
        if (!call(session->getFileStatus(session.server(), session.workspace(), query, fresh.out(), ignored.out()),
                669))
            return false;
        // Edits and moves still hold the user's content over the server's, so they are marked for
        // merging. A carried-over deletion has no content to merge.
        const bool unresolved = local.action == SourceControlFileStat::Edit || isMove(local.action);
        for (SourceControlFileStat stat : session.stats(fresh)) {
            stat.baseFileSpec = baseSpec;
            stat.headFileSpec = headSpec;
            stat.hasUnresolvedConflicts = unresolved;
            result.append(stat);
        }
    }
    stats = result;
    return true;
}

void TfsSyncFilesOperation::execute()
{
    // Without a server or a workspace the operation ends here with an empty error text, before the
    // component is created.
    if (serverUrl.isEmpty() || workspaceName.isEmpty()) {
        setError(QString());
        return;
    }
    TfsSession session(*this, settings());
    if (!session.open(470))
        return;
    const StringArray files(paths);
    QString lastError;
    QHash<QString, int> revisionsBefore;
    // Must run before syncFiles, which changes the held revisions. A preview skips it, as it also
    // skips the repair that reads the table. A file without an entry counts as revision 0 there.
    if (!preview) {
        Enumerator before;
        Bstr error;
        if (!session.succeeded(
                session->getFileStatus(session.server(), session.workspace(), files, before.out(), error.out()), 485))
            return;
        for (const SourceControlFileStat& stat : session.stats(before))
            revisionsBefore.insert(stat.depotFile, stat.haveRevision);
        lastError = error.text();
    }
    Enumerator stats;
    Enumerator addedList;
    Enumerator updatedList;
    Enumerator deletedList;
    Enumerator unhandledList;
    {
        Bstr error;
        if (!session.succeeded(session->syncFiles(session.server(), session.workspace(), files, nullptr, stats.out(),
                                   addedList.out(), updatedList.out(), deletedList.out(), unhandledList.out(),
                                   preview ? 1 : 0, error.out()),
                490))
            return;
        // Text that came with a successful call does not stop the run; it is kept for the setError
        // at the end.
        lastError = error.text();
    }
    for (const QString& path : readStrings(addedList.get()))
        addFilesAdded(path);
    for (const QString& path : readStrings(updatedList.get()))
        addFilesUpdated(path);
    for (const QString& path : readStrings(deletedList.get()))
        addFilesDeleted(path);
    for (const QString& path : readStrings(unhandledList.get()))
        addFilesUnhandled(path);
    QList<SourceControlFileStat> statList = session.stats(stats);
    if (!preview && mResolver && !repairConflicts(session, statList, revisionsBefore))
        return;
    // Comes after the repair, so the statuses handed on are those of the files as the repair left
    // them.
    addModifiedFileStat(statList);

    // The copies need an existing merge folder. The base is fetched for files that need a merge,
    // while the head is fetched for each deleted, edited or moved file, merge or not.
    if (QFileInfo(mergeFolder).isDir()) {
        for (const SourceControlFileStat& stat : qAsConst(statList)) {
            if (stat.needsMerge() && !download(session, stat.baseFileSpec, stat, stat.baseRevision, 522, lastError))
                return;
            const bool headCopy = stat.action == SourceControlFileStat::Delete
                || stat.action == SourceControlFileStat::Edit || isMove(stat.action);
            if (headCopy && !download(session, stat.headFileSpec, stat, stat.headRevision, 538, lastError))
                return;
        }
    }

    if (mResolver) {
        QStringList keepLocal;
        QStringList takeServer;
        for (const SourceControlFileStat& stat : qAsConst(statList)) {
            if (!stat.needsMerge())
                continue;
            // With base 4 and head 7 the resolver is given "a.c#4" and "a.c#7" beside the local
            // file. An answer other than 0, 1 or 2 puts the file in neither list, so its conflict
            // is left open.
            const int answer = mResolver->resolveConflict(
                stat.clientFile, copyPath(stat, stat.baseRevision), copyPath(stat, stat.headRevision), stat);
            // 1 keeps the local file; 2 means the resolver merged it into the local file.
            if (answer == 1 || answer == 2)
                keepLocal.append(stat.clientFile);
            else if (answer == 0)
                takeServer.append(stat.clientFile);
        }
        // Both lists go to the server together, after the last question has been answered; with no
        // answers to send, the call is left out.
        if (!keepLocal.isEmpty() || !takeServer.isEmpty()) {
            const StringArray keep(keepLocal);
            const StringArray take(takeServer);
            Enumerator resolved;
            Enumerator resolvedUpdated;
            Bstr error;
            if (!session.succeeded(session->resolveConflicts(session.server(), session.workspace(), keep, take,
                                       resolved.out(), resolvedUpdated.out(), error.out()),
                    575))
                return;
            for (const QString& path : readStrings(resolvedUpdated.get()))
                addFilesUpdated(path);
            addModifiedFileStat(session.stats(resolved));
            lastError = error.text();
        }
    }
    setError(lastError);
}
