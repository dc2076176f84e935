/*
 * Carries out file changes as provider operations plus plain disk work. Each operation first asks
 * providerFor whether source control applies and falls back to plain file work, or to nothing for
 * acceptFile, when it does not. Otherwise it refreshes the status with fstatNow, opens a
 * QuietWindow, and lets the guard judge the cached status before anything changes. That order
 * matters, because the guard and the later decisions read the cached status. A failing step ends
 * the operation with false, and steps already done are not rolled back.
 */
#include "SourceControlFileOperator.h"

#include "FileSystem.h"
#include "Framework/PathUtilities.h"
#include "SourceControl/ModifyGuard.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlReloader.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using Stat = SourceControlFileStat;

// The per-user folder's content kind.
constexpr unsigned UserContent = 1;

// Messages are looked up in the "WorkspaceDataSet" context, so their translations must be filed
// under that name.
QString tr(const char* text)
{
    return QCoreApplication::translate("WorkspaceDataSet", text);
}

// While a file operation talks to the provider, its own reverts schedule no reload; the
// connections are made again on every way out.
class QuietWindow
{
public:
    QuietWindow(SourceControlProvider* provider, SourceControlReloader* reloader)
        : mProvider(provider)
        , mReloader(reloader)
    {
        // Without a reloader there is nothing to silence, and the destructor skips its half by the
        // same test.
        if (!mReloader)
            return;
        // The signal and slot pairs here must match those in the destructor, or a connection would
        // stay active or be doubled.
        QObject::disconnect(mProvider, &SourceControlProvider::fileReverted, mReloader,
            qOverload<QString, bool>(&SourceControlReloader::checkForReload));
        QObject::disconnect(mProvider, &SourceControlProvider::revertCompleted, mReloader,
            &SourceControlReloader::reloadFiles);
    }
    ~QuietWindow()
    {
        if (!mReloader)
            return;
        // The unique flag keeps a pair that is already connected from being connected twice, which
        // would run the slot twice per signal.
        QObject::connect(mProvider, &SourceControlProvider::fileReverted, mReloader,
            qOverload<QString, bool>(&SourceControlReloader::checkForReload), Qt::UniqueConnection);
        QObject::connect(mProvider, &SourceControlProvider::revertCompleted, mReloader,
            &SourceControlReloader::reloadFiles, Qt::UniqueConnection);
    }
    // A copy would reconnect the reloader when it is destroyed, ending the quiet period while the
    // original window is still open.
    QuietWindow(const QuietWindow&) = delete;
    QuietWindow& operator=(const QuietWindow&) = delete;

private:
    SourceControlProvider* mProvider;
    SourceControlReloader* mReloader;
};

// Relies on the numbering of the actions: those above Add count as proof of a depot file even at
// head revision 0. A new file opened for add (head revision 0, action 1) gives false; an unopened
// file at head revision 3 gives true.
bool inDepot(const Stat& stat)
{
    return stat.headAction != Stat::Delete && (stat.headRevision > 0 || stat.action > Stat::Add);
}

} // namespace

SourceControlFileOperator::SourceControlFileOperator(FileSystem* files, SourceControlReloader* reloader,
    const ProjectFileClassifier* classifier, ProviderSource provider)
    : mFiles(files)
    , mReloader(reloader)
    , mClassifier(classifier)
    , mProvider(std::move(provider))
{
}

SourceControlProvider* SourceControlFileOperator::providerFor(const QStringList& paths) const
{
    // The provider is asked for on each call and not stored, as the project can install another
    // one and delete the earlier. An empty function is tested first because calling it would
    // throw.
    SourceControlProvider* provider = mProvider ? mProvider() : nullptr;
    if (!provider)
        return nullptr;
    const QDir user = mFiles->contentDirectory(UserContent);
    for (const QString& path : paths) {
        // One per-user path is enough to turn source control off for the whole operation, so a
        // move between that folder and the project is plain file work.
        if (isPathInsideDirectory(path, user))
            return nullptr;
    }
    return provider;
}

bool SourceControlFileOperator::guard(const SourceControlFileStat& stat, QString& error) const
{
    return checkModifiable(stat, mClassifier, error);
}

bool SourceControlFileOperator::readGuarded(
    SourceControlProvider* provider, const QString& path, SourceControlFileStat& stat, QString& error) const
{
    // Call fstatNow for the path first. The status is handed back even when the guard refuses it.
    stat = provider->cachedFileStat(path);
    return guard(stat, error);
}

bool SourceControlFileOperator::acceptFile(const QString& path, QString& error)
{
    SourceControlProvider* provider = providerFor({ path });
    if (!provider)
        return true;
    if (!provider->fstatNow({ path }, error))
        return false;
    const QuietWindow quiet(provider, mReloader);
    Stat stat;
    if (!readGuarded(provider, path, stat, error))
        return false;
    // A file opened in whatever way is left as it is, without asking for a lock.
    if (stat.action != Stat::None)
        return true;
    return provider->checkout(path, true, error);
}

bool SourceControlFileOperator::copyFile(const QString& source, const QString& target, QString& error)
{
    return writeOver(source, target, error, copyContentFile);
}

bool SourceControlFileOperator::replaceFile(const QString& source, const QString& target, QString& error)
{
    return writeOver(source, target, error, replaceContentFile);
}

bool SourceControlFileOperator::writeOver(const QString& source, const QString& target, QString& error,
    bool (*write)(const QString&, const QString&, QString&))
{
    // Only the target decides whether source control applies; the source path is not looked at.
    SourceControlProvider* provider = providerFor({ target });
    if (!provider)
        return write(source, target, error);
    if (!provider->fstatNow({ target }, error))
        return false;
    const QuietWindow quiet(provider, mReloader);
    Stat stat;
    if (!readGuarded(provider, target, stat, error))
        return false;
    bool ok = true;
    if (stat.action == Stat::Delete) {
        // The pending delete has to be undone before the file can be opened for edit.
        ok = provider->revert(target, false, error);
        if (ok)
            ok = provider->checkout(target, false, error);
    } else if (stat.headAction != Stat::Delete && stat.headRevision > 0 && stat.action == Stat::None) {
        // In the depot but not opened. A target that is already opened, or has no head revision,
        // is written without a checkout.
        ok = provider->checkout(target, false, error);
    }
    // The write comes last, since a revert after it could throw the new content away, and it is
    // skipped when an earlier step failed.
    return ok && write(source, target, error);
}

bool SourceControlFileOperator::moveFile(const QString& source, const QString& target, QString& error)
{
    SourceControlProvider* provider = providerFor({ source, target });
    if (!provider)
        return moveContentFile(source, target, error);
    if (!provider->fstatNow({ source, target }, error))
        return false;
    const QuietWindow quiet(provider, mReloader);
    // Both statuses are copies taken before any change, so the tests below still see the original
    // actions after a revert.
    const Stat from = provider->cachedFileStat(source);
    const Stat to = provider->cachedFileStat(target);
    if (!guard(from, error) || !guard(to, error))
        return false;
    // Moving back onto the other half of a move in progress.
    if (to.movedFile != from.depotFile) {
        // A path whose head action is Delete is free for reuse; one with head action Edit is
        // refused.
        if (to.headAction != Stat::None && to.headAction != Stat::Delete) {
            error = tr("Failed to rename file \"%1\" to \"%2\" as there is already a file under source control with "
                       "the path.")
                        .arg(source, target);
            return false;
        }
        if (to.action != Stat::None) {
            error = tr("Failed to rename file \"%1\" to \"%2\" as your current change already has a file with the "
                       "path.")
                        .arg(source, target);
            return false;
        }
    }
    // The rename needs the source back, so its pending delete is undone first.
    if (from.action == Stat::Delete && !provider->revert(source, false, error))
        return false;
    if (inDepot(from))
        return provider->rename(source, target, error);
    // Not in the depot: a plain move, and the new path is opened (for add, with lock).
    if (!QFileInfo::exists(target) && !moveContentFile(source, target, error))
        return false;
    if (!provider->checkout(target, true, error))
        return false;
    // The pending add of the old path is dropped only once the new path is opened. Example: a new
    // file with action Add and head revision 0 is not in the depot, so it is moved on disk, the
    // target is checked out, and the source is reverted.
    if (from.action == Stat::Add)
        return provider->revert(source, false, error);
    return true;
}

bool SourceControlFileOperator::removeFile(const QString& path, QString& error)
{
    SourceControlProvider* provider = providerFor({ path });
    if (!provider)
        return removeContentFile(path, error);
    if (!provider->fstatNow({ path }, error))
        return false;
    const QuietWindow quiet(provider, mReloader);
    Stat stat;
    if (!readGuarded(provider, path, stat, error))
        return false;
    // Reverting the new half of a move brings the file back under its other path, so the steps
    // after the revert act on that path.
    const bool moved = stat.action == Stat::MovedTo || stat.action == Stat::MoveEdit;
    const QString target = moved ? stat.movedFile : path;
    switch (stat.action) {
    case Stat::Add:
    case Stat::Edit:
    case Stat::MovedTo:
    case Stat::MovedFrom:
    case Stat::MoveEdit:
        // A pending change is undone before the delete. A file already opened for delete is not
        // reverted.
        if (!provider->revert(path, false, error))
            return false;
        break;
    default:
        break;
    }
    // Judged by the status from before the revert: a file that was only opened for add has no
    // depot copy, so just the disk file is removed.
    if (inDepot(stat) && !provider->remove(target, error))
        return false;
    return removeContentFile(target, error);
}
