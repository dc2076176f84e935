/*
 * Runs team-server operations by calling the access component and handing its answers to the
 * operation's lists, signals and error text. An execute method that needs the server checks its
 * settings, opens a TfsSession, wraps the arguments, makes the call, tests the result code and
 * then reads the returned enumerators. Failure arrives in two ways: a negative HRESULT when the
 * call itself failed, and an error string the component fills in. Each path through an execute
 * method calls setError exactly once, with a null text for no error, so a caller returns without
 * another setError after open, succeeded or a settings check says no.
 */
#include "TfsOperations.h"

#include "SourceControl/Tfs/TfsSession.h"
#include "ZevoErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQueue>

using namespace TfsCom;
using namespace TfsValues;

// Converts server and workspace once, so that each call in a session passes the same two
// arguments. Creating the component is left to open, which can report a failure.
TfsSession::TfsSession(SourceControlOperation& operation, const TfsConnectionSettings& settings)
    : mOperation(operation)
    , mSettings(settings)
    , mServer(settings.serverUrl)
    , mWorkspace(settings.workspaceName)
{
}

// Must succeed before the session is used for a call. The line argument serves the message alone
// and does not affect the outcome.
bool TfsSession::open(int line)
{
    // This test is stricter than the one in succeeded: S_FALSE, which is 1 and no failure by its
    // sign, still counts as a failed creation here.
    const HRESULT result = mCom.create();
    if (result == S_OK)
        return true;
    const QString text = QStringLiteral("Failed to initialize TFS COM interface at line %1 for operation type %2. "
                                        "Error code: %3")
                             .arg(line)
                             .arg(mOperation.type())
                             .arg(result);
    logQtWarning(text);
    mOperation.setError(text);
    mCom.release();
    return false;
}

// Puts the operation type and the text for the result code into one message. It changes nothing,
// so setting the error stays with the caller.
QString TfsSession::callFailureText(HRESULT hr, int line) const
{
    return QStringLiteral("Error invoking TFS COM function at line %1 for operation type %2. %3")
        .arg(line)
        .arg(mOperation.type())
        .arg(QString::fromStdString(errorMessage(hr)));
}

// Looks at the sign of the result alone: S_FALSE (1) passes, E_FAIL (0x80004005, negative as a
// signed 32-bit value) does not. A true result says nothing about the component's own error
// string, which the caller still has to read.
bool TfsSession::succeeded(HRESULT hr, int line)
{
    if (!failed(hr))
        return true;
    const QString text = callFailureText(hr, line);
    logQtWarning(text);
    mOperation.setError(text);
    return false;
}

namespace
{
// For operations that can run without a workspace. On false the operation has already been ended
// with a null error, so the caller just returns.
bool hasServer(SourceControlOperation& operation, const TfsConnectionSettings& settings)
{
    if (!settings.serverUrl.isEmpty())
        return true;
    operation.setError(QString());
    return false;
}

// Either value being empty ends the operation quietly. Submitting does not use this check, because
// there a missing workspace gets a message.
bool hasServerAndWorkspace(SourceControlOperation& operation, const TfsConnectionSettings& settings)
{
    if (!settings.serverUrl.isEmpty() && !settings.workspaceName.isEmpty())
        return true;
    operation.setError(QString());
    return false;
}

// Encodes true as 1 and false as 0, the same values the revert and reopen calls pass as literals.
VARIANT_BOOL flag(bool value)
{
    return value ? 1 : 0;
}
} // namespace

void TfsFindFilesOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(312))
        return;
    // Builds a server path under the root: "Main/src" becomes "$/Main/src".
    const Bstr folder(QStringLiteral("$/%1").arg(repositoryPath));
    // The result holders are declared after the session, so they are destroyed before it. Keep
    // that order, so that the enumerators are let go while the session still exists.
    Enumerator stats;
    Bstr error;
    if (!session.succeeded(
            session->findFiles(session.server(), session.workspace(), folder, stats.out(), error.out()), 319))
        return;
    // Files are reported even when the component also filled in an error string; that string
    // follows afterwards.
    for (const SourceControlFileStat& stat : session.stats(stats))
        addFileFound(stat);
    setError(error.text());
}

// Answers from the settings without opening a session: the server address is the single depot.
void TfsDepotsOperation::execute()
{
    depots = QStringList { serverUrl };
    setError(QString());
}

void TfsSubdirectoriesOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(1001))
        return;
    const Bstr folder(serverPathFromDepotPath(repositoryPath, serverUrl));
    Enumerator folders;
    Bstr error;
    if (!session.succeeded(session->getSubDirectories(session.server(), folder, folders.out(), error.out()), 1011))
        return;
    const QStringList found = readStrings(folders.get());
    if (error.text().isEmpty()) {
        // The loop variable is a copy because replace edits in place. With server S, "$/Main/src"
        // becomes "S/Main/src", which puts the results in the depot form that
        // serverPathFromDepotPath takes apart above. With an error string the list stays
        // untouched.
        for (QString path : found)
            subdirectories.append(path.replace(QLatin1Char('$'), serverUrl));
    }
    setError(error.text());
}

// Derives the operation type from the call: remove 5, lock 12, unlock 13, and 18 for what remains,
// which today is IdentifyLocalChangesCall. A new Call value would silently get 18 unless it is
// added here.
TfsFileListOperation::TfsFileListOperation(Call call, const QStringList& paths, const TfsConnectionSettings& settings)
    : TfsOperation(settings, qint16(call == RemoveCall ? 5 : call == LockCall ? 12 : call == UnlockCall ? 13 : 18),
        paths)
    , mCall(call)
{
}

void TfsFileListOperation::execute()
{
    struct Lines
    {
        int create;
        int call;
    };
    // Indexed by mCall, so the rows must keep the order of the Call enum: RemoveCall is 0 and
    // takes 425 and 432, IdentifyLocalChangesCall is 3 and takes 290 and 297. A new Call value
    // needs a row here as well as a case below, or the index runs past the end.
    static const Lines lines[] = { { 425, 432 }, { 747, 754 }, { 769, 776 }, { 290, 297 } };
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(lines[mCall].create))
        return;
    const StringArray files(paths);
    Enumerator stats;
    Bstr error;
    HRESULT hr = S_OK;
    switch (mCall) {
    case RemoveCall:
        hr = session->removeFiles(session.server(), session.workspace(), files, stats.out(), error.out());
        break;
    case LockCall:
        hr = session->lockFiles(session.server(), session.workspace(), files, stats.out(), error.out());
        break;
    case UnlockCall:
        hr = session->unlockFiles(session.server(), session.workspace(), files, stats.out(), error.out());
        break;
    case IdentifyLocalChangesCall:
        hr = session->identifyLocalChanges(session.server(), session.workspace(), files, stats.out(), error.out());
        break;
    }
    if (!session.succeeded(hr, lines[mCall].call))
        return;
    // Statuses are passed on whether or not there is an error string, so the files that did go
    // through are still updated.
    addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

// Sends both paths exactly as they were given; nothing here converts between local and server
// form.
void TfsRenameFileOperation::execute()
{
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(447))
        return;
    const Bstr from(fromPath);
    const Bstr to(toPath);
    Enumerator stats;
    Bstr error;
    if (!session.succeeded(
            session->renameFile(session.server(), session.workspace(), from, to, stats.out(), error.out()), 455))
        return;
    addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

void TfsCheckoutFilesOperation::execute()
{
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(343))
        return;
    const StringArray files(paths);
    Enumerator stats;
    Bstr error;
    // The flag lets the component add files the repository does not know yet, as opposed to the
    // fixed 0 used when reopening after a submit.
    if (!session.succeeded(session->checkoutFiles(session.server(), session.workspace(), files,
                               flag(addWhenNotInRepository), stats.out(), error.out()),
            349))
        return;
    addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

void TfsSubmitChangesOperation::execute()
{
    // The server is tested first, so with both values empty the operation ends quietly and the
    // workspace message does not appear.
    if (serverUrl.isEmpty()) {
        setError(QString());
        return;
    }
    if (workspaceName.isEmpty()) {
        setError(QCoreApplication::translate("TfsProvider", "No Team Foundation Server workspace is set."));
        return;
    }
    TfsSession session(*this, settings());
    if (!session.open(364))
        return;
    const StringArray files(paths);
    const Bstr text(description);
    Enumerator stats;
    Bstr error;
    if (!session.succeeded(
            session->checkinFiles(session.server(), session.workspace(), files, text, stats.out(), error.out()), 372))
        return;
    addModifiedFileStat(session.stats(stats));
    // Files to keep open are checked out again only after a checkin without an error string, since
    // otherwise they may still be checked out. The 0 turns off adding unknown files.
    if (error.text().isEmpty() && !keptOpen.isEmpty()) {
        const StringArray reopened(keptOpen);
        Enumerator reopenedStats;
        // If this call fails, the checkin stands and its statuses have already been passed on; the
        // operation then ends with the failure of the reopening. The error holder is reused, so
        // the final report carries the text of this second call.
        if (!session.succeeded(session->checkoutFiles(session.server(), session.workspace(), reopened, 0,
                                   reopenedStats.out(), error.out()),
                387))
            return;
        addModifiedFileStat(session.stats(reopenedStats));
    }
    setError(error.text());
}

void TfsRevertFilesOperation::execute()
{
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(691))
        return;
    QStringList folders;
    QStringList revertList;
    // Sorts by what is on disk now: a path that does not exist is no directory and therefore goes
    // to the revert list as a file.
    for (const QString& path : qAsConst(paths))
        (QFileInfo(path).isDir() ? folders : revertList).append(path);
    if (!folders.isEmpty()) {
        const StringArray folderArray(folders);
        Enumerator pending;
        Bstr ignored;
        if (!session.succeeded(session->getPendingChanges(session.server(), session.workspace(), folderArray,
                                   pending.out(), ignored.out()),
                710))
            return;
        for (const SourceControlFileStat& stat : session.stats(pending)) {
            // Folders are replaced by the server paths of their pending changes, so the list can
            // mix local and server paths. Given a.txt and a folder with an edited $/p/b.cpp and an
            // added $/p/c.cpp, the list becomes a.txt and $/p/b.cpp.
            if (stat.action != SourceControlFileStat::None && stat.action != SourceControlFileStat::Add)
                revertList.append(stat.depotFile);
        }
    }
    // Reached with no paths, or with folders that hold nothing but adds or unchanged files. There
    // is nothing to revert, and that is no error.
    if (revertList.isEmpty()) {
        setError(QString());
        return;
    }
    const StringArray files(revertList);
    Enumerator stats;
    Enumerator changed;
    Enumerator unchanged;
    Bstr error;
    if (!session.succeeded(session->revertFiles(session.server(), session.workspace(), files, 1,
                               flag(unchangedOnly), stats.out(), changed.out(), unchanged.out(), error.out()),
            729))
        return;
    // The component splits its answer into two string lists; the second argument keeps that
    // distinction: true for files whose content had changed, false for unchanged ones.
    for (const QString& path : readStrings(changed.get()))
        addFileReverted(path, true);
    for (const QString& path : readStrings(unchanged.get()))
        addFileReverted(path, false);
    addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

void TfsFileStatusOperation::execute()
{
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(791))
        return;
    QStringList queries;
    for (const QString& path : qAsConst(paths)) {
        // The trailing separator alone marks a folder. A directory given without one is queried as
        // it stands and not expanded.
        if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) {
            queries.append(path);
            continue;
        }
        // Walks the tree breadth first with a queue instead of recursion. For "/w/src/" holding
        // a.cpp and sub/b.cpp, it adds a.cpp, queues sub, then adds b.cpp. Queued subfolders have
        // no trailing separator and need none, because the test above applies to the given paths
        // only.
        QQueue<QString> folders;
        folders.enqueue(path);
        while (!folders.isEmpty()) {
            const QDir folder(folders.dequeue());
            for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
                queries.append(entry.absoluteFilePath());
            // NoDotAndDotDot is essential: with "." and ".." in the queue the walk would never
            // end.
            for (const QFileInfo& entry :
                folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted))
                folders.enqueue(entry.absoluteFilePath());
        }
    }
    for (const QString& path : qAsConst(queries)) {
        const StringArray one(QStringList { path });
        Enumerator stats;
        Bstr error;
        if (!session.succeeded(
                session->getFileStatus(session.server(), session.workspace(), one, stats.out(), error.out()), 824))
            return;
        // The first error string stops the loop. Statuses of earlier files have been passed on by
        // then and remain.
        if (!error.text().isEmpty()) {
            setError(error.text());
            return;
        }
        addModifiedFileStat(session.stats(stats));
    }
    setError(QString());
}

void TfsPendingFileStatusOperation::execute()
{
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(845))
        return;
    // Tested after opening, so a component that cannot be created is reported even for an empty
    // list.
    if (paths.isEmpty()) {
        setError(QString());
        return;
    }
    const StringArray files(paths);
    Enumerator pending;
    Bstr pendingError;
    if (!session.succeeded(session->getPendingChanges(session.server(), session.workspace(), files, pending.out(),
                               pendingError.out()),
            863))
        return;
    // Two steps: the first query finds which files have pending changes, the second asks for the
    // status of exactly those, by local path.
    QStringList collected;
    for (const SourceControlFileStat& stat : session.stats(pending))
        collected.append(stat.clientFile);
    // Covers both an error and an empty answer; in the latter case the text is empty, so the
    // operation ends without an error.
    if (!pendingError.text().isEmpty() || collected.isEmpty()) {
        setError(pendingError.text());
        return;
    }
    const StringArray pendingFiles(collected);
    Enumerator stats;
    Bstr error;
    if (!session.succeeded(
            session->getFileStatus(session.server(), session.workspace(), pendingFiles, stats.out(), error.out()),
            881))
        return;
    // Here the statuses are withheld when there is an error string, unlike in the plain file-list
    // calls.
    if (error.text().isEmpty())
        addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

QString TfsPrintRevisionToFileOperation::unavailableText()
{
    return QCoreApplication::translate(
        "TfsProvider", "Printing file revisions is not available with Team Foundation Server.");
}

// Touches neither settings nor component, so this text is reported even when no server is set.
void TfsPrintRevisionToFileOperation::execute()
{
    setError(unavailableText());
}

void TfsPendingChangesLockOperation::execute()
{
    // The operation type chooses between the two component calls, which take the same arguments.
    const bool lock = type() == LockType;
    if (!hasServerAndWorkspace(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(lock ? 904 : 936))
        return;
    const StringArray files(paths);
    const StringArray locked(explicitlyLocked);
    const Bstr project(projectFile);
    Enumerator stats;
    Bstr error;
    const HRESULT hr = lock ? session->lockPendingChanges(session.server(), session.workspace(), files, locked,
                                  project, stats.out(), error.out())
                            : session->unlockPendingChanges(session.server(), session.workspace(), files, locked,
                                  project, stats.out(), error.out());
    if (!session.succeeded(hr, lock ? 915 : 947))
        return;
    addModifiedFileStat(session.stats(stats));
    const QString text = error.text();
    // A lock that found nothing to lock counts as success unless flag is set. The match is on the
    // whole translated text, so this string and the one the component reports must stay identical.
    // Unlocking keeps the text as it is.
    if (lock && !flag && text == QCoreApplication::translate("TfsProvider", "No pending changes"))
        setError(QString());
    else
        setError(text);
}

// Needs a server only; an empty workspace name is passed on to the component.
void TfsPendingChangesQueryOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(1131))
        return;
    const StringArray files(paths);
    Enumerator stats;
    Bstr error;
    if (!session.succeeded(
            session->getPendingChanges(session.server(), session.workspace(), files, stats.out(), error.out()), 1142))
        return;
    addModifiedFileStat(session.stats(stats));
    setError(error.text());
}

void TfsDetermineFileMappingOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(962))
        return;
    const StringArray files(paths);
    Enumerator stats;
    Bstr error;
    const HRESULT hr = session->getMapping(session.server(), session.workspace(), files, stats.out(), error.out());
    // Does not go through succeeded, because this path has its own message and must also emit
    // filesMapping, so that receivers get the lists as they stand.
    if (failed(hr)) {
        setError(QStringLiteral("Error invoking TFS getMapping function in ::getFileMapping. %1")
                     .arg(QString::fromStdString(errorMessage(hr))));
        emit filesMapping(mappedFiles, unmappedFiles);
        return;
    }
    for (const SourceControlFileStat& stat : session.stats(stats)) {
        if (!stat.isMapped)
            continue;
        mappedFiles.append(stat.clientFile);
        // Drops each entry equal to the mapped path, duplicates included. The comparison is exact,
        // so a path the component spells differently stays in the list.
        unmappedFiles.removeAll(stat.clientFile);
        emit fileFound(stat);
    }
    emit filesMapping(mappedFiles, unmappedFiles);
    setError(error.text());
}

void TfsUpdateAvailableWorkspaceOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(1031))
        return;
    Enumerator names;
    Bstr error;
    if (!session.succeeded(session->getWorkspaces(session.server(), names.out(), error.out()), 1035))
        return;
    // Emitted only without an error string, so an empty list from this signal means the server has
    // no workspaces to offer, not that the query failed.
    if (error.text().isEmpty())
        emit availableWorkspacesUpdated(readStrings(names.get()));
    setError(error.text());
}

void TfsGetWorkspaceDescriptionOperation::execute()
{
    // Checks the name asked for instead of workspaceName: the described workspace need not be the
    // one in the settings.
    if (serverUrl.isEmpty() || name.isEmpty()) {
        setError(QString());
        return;
    }
    TfsSession session(*this, settings());
    if (!session.open(1080))
        return;
    const Bstr workspace(name);
    Bstr text;
    Bstr error;
    if (!session.succeeded(session->getWorkspaceDescription(session.server(), workspace, text.out(), error.out()),
            1087))
        return;
    if (error.text().isEmpty()) {
        // Must be stored before the signal, which has no arguments: receivers read the description
        // from the operation.
        description = parseWorkspaceDescription(text.text());
        emit gotWorkspaceDescription();
    }
    setError(error.text());
}

// Shared last step of creating and updating. The session must be open, and this sets the final
// error on both outcomes, so callers have nothing left to do afterwards.
void TfsWorkspaceOperation::writeDescription(TfsSession& session, int line)
{
    const Bstr text(formatWorkspaceDescription(description));
    Bstr error;
    if (!session.succeeded(session->createOrUpdateWorkspace(session.server(), text, error.out()), line))
        return;
    setError(error.text());
}

void TfsCreateWorkspaceOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(1051))
        return;
    {
        // The names are not read: this query serves to stop before writing if the call fails. The
        // inner block releases its results before the description is sent.
        Enumerator names;
        Bstr error;
        if (!session.succeeded(session->getWorkspaces(session.server(), names.out(), error.out()), 1056))
            return;
    }
    writeDescription(session, 1067);
}

// Differs from creation by writing straight away, without asking for the workspaces first.
void TfsUpdateWorkspaceOperation::execute()
{
    if (!hasServer(*this, settings()))
        return;
    TfsSession session(*this, settings());
    if (!session.open(1109))
        return;
    writeDescription(session, 1118);
}
