/*
 * Supplies fallback bodies for the provider's requests; none of them uses what the caller passes
 * in. The return type tells the two forms apart: bool with an error string for a blocking request,
 * unsigned int for a queued one. Several names, such as remove, checkout, revert and sync, exist
 * in both forms, so the argument list alone decides which one a call reaches. Where a blocking
 * request has output lists or an output path, these are cleared before it fails, so a caller that
 * reuses its variables finds no results of an earlier call in them.
 */
#include "SourceControlProvider.h"

// The requests a concrete provider carries out. Here they refuse: a blocking form fails with
// the refusal text, a queued form starts nothing (id 0).

unsigned int SourceControlProvider::findFiles(const QString& repositoryPath)
{
    Q_UNUSED(repositoryPath);
    return 0;
}

// Id 0 is the only sign of refusal here; a queued form has no error string through which to give a
// reason.
unsigned int SourceControlProvider::depots()
{
    return 0;
}

unsigned int SourceControlProvider::subDirectories(const QString& repositoryPath)
{
    Q_UNUSED(repositoryPath);
    return 0;
}

// The error text is replaced, not appended to, so anything the caller had collected in that string
// is gone after the call.
bool SourceControlProvider::remove(const QString& path, QString& error)
{
    Q_UNUSED(path);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::remove(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

// The flag makes no difference here: a path the repository does not know fails with the same text
// as one it knows.
bool SourceControlProvider::checkout(const QString& path, bool addWhenNotInRepository, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(addWhenNotInRepository);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::checkout(const QStringList& paths, bool addWhenNotInRepository)
{
    Q_UNUSED(paths);
    Q_UNUSED(addWhenNotInRepository);
    return 0;
}

// RevertProjectState calls this form with the project folder. The false result keeps it from
// advancing its progress, and the text lands in the error of that step.
bool SourceControlProvider::revert(const QString& path, bool unchangedOnly, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(unchangedOnly);
    error = unsupportedText();
    return false;
}

// An empty list and a full one both give 0, so the id does not tell "nothing to do" from
// "refused".
unsigned int SourceControlProvider::revert(const QStringList& paths, bool unchangedOnly)
{
    Q_UNUSED(paths);
    Q_UNUSED(unchangedOnly);
    return 0;
}

bool SourceControlProvider::sync(const QStringList& paths, const QString& folder, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(folder);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::sync(const QStringList& paths, const QString& folder)
{
    Q_UNUSED(paths);
    Q_UNUSED(folder);
    return 0;
}

unsigned int SourceControlProvider::lock(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int SourceControlProvider::unlock(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

bool SourceControlProvider::printRevision(
    const QString& file, int revision, const QString& folder, QString& outPath, QString& error)
{
    Q_UNUSED(file);
    Q_UNUSED(revision);
    Q_UNUSED(folder);
    // The path is emptied so that a caller which overlooks the result does not open a file printed
    // earlier.
    outPath.clear();
    error = unsupportedText();
    return false;
}

// The lists are not compared in length, since nothing is read from them.
unsigned int SourceControlProvider::printRevision(
    const QStringList& files, const QStringList& targets, const QList<int>& revisions)
{
    Q_UNUSED(files);
    Q_UNUSED(targets);
    Q_UNUSED(revisions);
    return 0;
}

bool SourceControlProvider::rename(const QString& source, const QString& target, QString& error)
{
    Q_UNUSED(source);
    Q_UNUSED(target);
    error = unsupportedText();
    return false;
}

// Three empty lists come back together with false. They do not mean that everything is up to date,
// so the result has to be checked before the lists are read.
bool SourceControlProvider::syncPreview(const QStringList& paths, const QString& folder, QStringList& added,
    QStringList& updated, QStringList& deleted, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(folder);
    added.clear();
    updated.clear();
    deleted.clear();
    error = unsupportedText();
    return false;
}

// As with syncPreview, empty lists beside a false result say nothing about whether files are open.
bool SourceControlProvider::pendingChanges(
    const QStringList& paths, QStringList& added, QStringList& edited, QStringList& deleted, QString& error)
{
    Q_UNUSED(paths);
    added.clear();
    edited.clear();
    deleted.clear();
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::checkin(const QString& description, const QStringList& files,
    const QStringList& keptOpen, const QString& projectFile, QString& error)
{
    Q_UNUSED(description);
    Q_UNUSED(files);
    Q_UNUSED(keptOpen);
    Q_UNUSED(projectFile);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
    const QString& projectFile, bool requirePending, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(explicitlyLocked);
    Q_UNUSED(projectFile);
    Q_UNUSED(requirePending);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::unlockPendingChanges(
    const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile)
{
    Q_UNUSED(paths);
    Q_UNUSED(explicitlyLocked);
    Q_UNUSED(projectFile);
    return 0;
}

// Differs from the queued overload in the error argument alone. Code that tests either result as a
// condition sees failure from both, because id 0 converts to false.
bool SourceControlProvider::unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked,
    const QString& projectFile, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(explicitlyLocked);
    Q_UNUSED(projectFile);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::printHeadRevision(
    const QStringList& files, const QString& folder, QStringList& outPaths, QString& error)
{
    Q_UNUSED(files);
    Q_UNUSED(folder);
    outPaths.clear();
    error = unsupportedText();
    return false;
}

// RevertingUnchangedFilesState drops this result and reads the cached stat instead, but only after
// a revert that succeeded, which the blocking revert above never reports.
bool SourceControlProvider::fstatNow(const QStringList& paths, QString& error)
{
    Q_UNUSED(paths);
    error = unsupportedText();
    return false;
}

unsigned int SourceControlProvider::identifyLocalChanges(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int SourceControlProvider::fstat(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int SourceControlProvider::fstatInBackground(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

unsigned int SourceControlProvider::fstatEach(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}
