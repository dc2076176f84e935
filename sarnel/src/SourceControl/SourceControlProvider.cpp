#include "SourceControlProvider.h"

#include <QCoreApplication>

QString SourceControlProvider::unsupportedText()
{
    return QCoreApplication::translate("SourceControlProvider", "Source control is not available for this project.");
}

QString SourceControlProvider::name() const
{
    return QCoreApplication::translate("SourceControlProvider", "Source Control");
}

SourceControlFileStat SourceControlProvider::cachedFileStat(const QString& path) const
{
    Q_UNUSED(path);
    return {};
}

void SourceControlProvider::trackFile(const QString& path)
{
    Q_UNUSED(path);
}

bool SourceControlProvider::remove(const QString& path, QString& error)
{
    Q_UNUSED(path);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::checkout(const QString& path, bool lock, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(lock);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::revert(const QString& path, bool unchangedOnly, QString& error)
{
    Q_UNUSED(path);
    Q_UNUSED(unchangedOnly);
    error = unsupportedText();
    return false;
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

bool SourceControlProvider::rename(const QString& source, const QString& target, QString& error)
{
    Q_UNUSED(source);
    Q_UNUSED(target);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::refreshFileStats(const QStringList& paths, QString& error)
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

void SourceControlProvider::requestFolderStats(const QStringList& folders)
{
    Q_UNUSED(folders);
}

void SourceControlProvider::requestFileStats(const QStringList& paths)
{
    Q_UNUSED(paths);
}

unsigned int SourceControlProvider::requestFileStatesAsync(const QStringList& paths)
{
    Q_UNUSED(paths);
    return 0;
}

bool SourceControlProvider::sync(const QStringList& paths, const QString& folder, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(folder);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::printRevision(
    const QString& file, int revision, const QString& folder, QString& outPath, QString& error)
{
    Q_UNUSED(file);
    Q_UNUSED(revision);
    Q_UNUSED(folder);
    outPath.clear();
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

bool SourceControlProvider::lockPendingChanges(const QStringList& paths, const QStringList& skipped,
    const QString& projectFile, bool requirePending, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(skipped);
    Q_UNUSED(projectFile);
    Q_UNUSED(requirePending);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::unlockPendingChanges(
    const QStringList& paths, const QStringList& keptLocked, const QString& projectFile, QString& error)
{
    Q_UNUSED(paths);
    Q_UNUSED(keptLocked);
    Q_UNUSED(projectFile);
    error = unsupportedText();
    return false;
}

bool SourceControlProvider::checkin(const QString& description, const QStringList& files,
    const QStringList& partialFiles, const QString& projectFile, QString& error)
{
    Q_UNUSED(description);
    Q_UNUSED(files);
    Q_UNUSED(partialFiles);
    Q_UNUSED(projectFile);
    error = unsupportedText();
    return false;
}

QList<SourceControlFileStat> SourceControlProvider::cachedFileStats(const QString& path) const
{
    Q_UNUSED(path);
    return {};
}

void SourceControlProvider::removeFromFileStateCache(const QStringList& paths)
{
    Q_UNUSED(paths);
}

SourceControlProvider* sourceControlProviderOf(ManagedObject* object)
{
    return qobject_cast<SourceControlProvider*>(object);
}
