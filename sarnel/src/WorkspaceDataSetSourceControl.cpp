// The source-control face of the project data set: object states, other users, locking,
// the provider's workspace root and the status reports turned into objects.
#include "WorkspaceDataSet.h"

#include "AudioFile.h"
#include "ContentFolder.h"
#include "Entity.h"
#include "FileSystem.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "Model/WorkspaceChangelist.h"
#include "ObjectFileComparison.h"
#include "SourceControl/SourceControlMenu.h"
#include "SourceControl/SourceControlProvider.h"
#include "Browser/BrowserItemAdapter.h"
#include "SourceControl/ScriptBasedProvider.h"
#include "SourceControl/WorkspaceBasedProviders.h"
#include "Workspace.h"
#include "WorkspaceUnitOfWork.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace {

using OtherUsers = QList<SourceControlFileStat::OtherUserStat>;

// Both paths are cleaned before a plain prefix test, and the slash at the end of the prefix makes
// it stop at a folder boundary. With the project in "/p", "/p/.user/a.xml" is inside "/p/.user/",
// while "/p/.username/a.xml" is not.
bool isInUserFolder(const QString& path, const QDir& project)
{
    const QString user = QDir::cleanPath(project.absoluteFilePath(QStringLiteral(".user"))) + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(user);
}

} // namespace

SourceControlProvider* WorkspaceDataSet::currentSourceControlProvider() const
{
    return sourceControlProviderOf(mSourceControlProvider.data());
}

// An empty result stands for "no project file": there is no workspace yet, or the project was
// never saved. Callers test for it before they ask the provider anything.
QString WorkspaceDataSet::projectFilePath() const
{
    const Workspace* root = workspace();
    return root && !fileSystem()->isUnsavedProject() ? root->projectPath() : QString();
}

bool WorkspaceDataSet::isUnsavedProject() const
{
    return fileSystem()->isUnsavedProject();
}

TreeItem* WorkspaceDataSet::createBrowserRow(ManagedObject* object) const { return BrowserItemAdapter::create(object); }

int WorkspaceDataSet::browserRowTypeId() const { return BrowserItemAdapter::itemTypeId(); }

QString WorkspaceDataSet::sourceDirectoryPath() const
{
    return fileSystem()->sourceDirectory().absolutePath();
}

// Objects without a mapper or a path are skipped, and a file shared by several objects is listed
// once, at its first place. The result can therefore be shorter than the input and must not be
// matched to the objects by index.
QStringList WorkspaceDataSet::objectFilePaths(const QList<ManagedObject*>& objects) const
{
    QStringList paths;
    if (!registry())
        return paths;
    for (ManagedObject* object : objects) {
        const ManagedObjectFileMapper* mapper = registry()->fileMapperForObject(object);
        const QString path = mapper ? mapper->absoluteFilePath() : QString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

// Answers from the provider's cache and starts no request. Without a provider or an object file it
// returns a default stat.
SourceControlFileStat WorkspaceDataSet::fileStatOfObject(ManagedObject* object) const
{
    SourceControlProvider* provider = currentSourceControlProvider();
    const QStringList paths = objectFilePaths({ object });
    if (!provider || paths.isEmpty())
        return {};
    SourceControlFileStat stat = provider->cachedFileStat(paths.first());
    // An audio file has two files that can change: its object file and the audio asset. The
    // asset's stat replaces the other one as a whole, nothing is merged, so the object file's own
    // state is not seen in that case.
    if (const auto* audioFile = qobject_cast<const AudioFile*>(object)) {
        const SourceControlFileStat audio = provider->cachedFileStat(audioFile->absoluteAssetPath());
        // The asset wins if it is behind the depot, opened locally or in use by somebody else.
        // With have revision 3 and head revision 5 it is taken; with 5 and 5, no action and no
        // other users, the object file's stat stays.
        if (audio.haveRevision < audio.headRevision || audio.action != SourceControlFileStat::None
            || !audio.otherUserStats.isEmpty())
            stat = audio;
    }
    return stat;
}

// Goes through fileStatOfObject, so for an audio file these may be the users of the asset and not
// of the object file. The two filters below inherit that.
OtherUsers WorkspaceDataSet::otherUsers(ManagedObject* object) const
{
    if (!currentSourceControlProvider() || objectFilePaths({ object }).isEmpty())
        return {};
    return fileStatOfObject(object).otherUserStats;
}

OtherUsers WorkspaceDataSet::otherUsersDeleting(ManagedObject* object) const
{
    OtherUsers result;
    for (const auto& other : otherUsers(object)) {
        if (other.otherAction == SourceControlFileStat::Delete)
            result.append(other);
    }
    return result;
}

OtherUsers WorkspaceDataSet::otherUsersLocking(ManagedObject* object) const
{
    OtherUsers result;
    for (const auto& other : otherUsers(object)) {
        if (other.otherLocked)
            result.append(other);
    }
    return result;
}

// A head revision of 0 counts as "not in the depot". The answer comes from the cache, so it is as
// current as the last status the provider stored.
bool WorkspaceDataSet::isProjectFileInDepot() const
{
    SourceControlProvider* provider = currentSourceControlProvider();
    const QString project = projectFilePath();
    return provider && !project.isEmpty() && provider->cachedFileStat(project).headRevision != 0;
}

void WorkspaceDataSet::refreshStatus(const QList<ManagedObject*>& objects)
{
    SourceControlProvider* provider = currentSourceControlProvider();
    if (!provider)
        return;
    const QStringList paths = objectFilePaths(objects);
    // Objects without files end here, so the provider is not handed an empty list.
    if (!paths.isEmpty())
        provider->refreshFileStates(paths);
}

// Returns the provider's operation number, or 0 if nothing was started because there is no
// provider or the project is unsaved.
quint32 WorkspaceDataSet::identifyLocalChanges()
{
    SourceControlProvider* provider = currentSourceControlProvider();
    if (!provider || fileSystem()->isUnsavedProject())
        return 0;
    const QDir project = fileSystem()->sourceDirectory();
    QStringList paths;
    if (registry()) {
        for (const ManagedObjectFileMapper* mapper : registry()->fileMappers()) {
            for (const QString& path : mapper->allFilePaths()) {
                // QDir leaves an absolute path as it is, so mappers may give relative or absolute
                // paths. The test for the user folder needs the absolute form, and files found
                // there are left out.
                const QString absolute = project.absoluteFilePath(path);
                if (!isInUserFolder(absolute, project))
                    paths.append(absolute);
            }
        }
    }
    // Assets and content folders are passed as directory paths, next to the single object files
    // gathered above.
    paths.append(assetsDirectory().absolutePath());
    for (const ContentFolder& folder : fileSystem()->contentFolders(0))
        paths.append(folder.folder().absolutePath());
    // The number is kept before the refresh starts, because callers need the one of the
    // identification.
    const quint32 result = provider->identifyLocalChanges(paths);
    provider->refreshFileStates();
    return result;
}

// The changelist may be missing or of another type; the cast then gives null and the list is
// empty.
QStringList WorkspaceDataSet::explicitlyLockedFiles() const
{
    const Workspace* root = workspace();
    const auto* changelist = root ? qobject_cast<const WorkspaceChangelist*>(root->changelist()) : nullptr;
    return changelist ? changelist->filesExplicitlyLocked() : QStringList();
}

void WorkspaceDataSet::lockObjects(const QList<ManagedObject*>& objects)
{
    SourceControlProvider* provider = currentSourceControlProvider();
    if (!provider)
        return;
    const QStringList paths = objectFilePaths(objects);
    const Workspace* root = workspace();
    // The files are noted as explicitly locked before the provider is asked, whatever its answer
    // will be. emitStatusChanged takes a note out again when the cached stat of the file says it
    // is not locked.
    if (auto* changelist = root ? qobject_cast<WorkspaceChangelist*>(root->changelist()) : nullptr)
        changelist->addExplicitlyLockedFiles(paths);
    provider->lock(paths);
}

// The changelist's notes are not touched here; they go in emitStatusChanged, once the status shows
// the file unlocked.
void WorkspaceDataSet::unlockObjects(const QList<ManagedObject*>& objects)
{
    if (SourceControlProvider* provider = currentSourceControlProvider())
        provider->unlock(objectFilePaths(objects));
}

QMenu* WorkspaceDataSet::createSourceControlMenu(
    const QList<ManagedObject*>& objects, bool unused, bool withItemActions, QWidget* parent)
{
    Q_UNUSED(unused);
    return new SourceControlMenu(this, objects, withItemActions, parent);
}

void WorkspaceDataSet::setLocationInDepot(const QString& location)
{
    mLocationInDepot = location;
    emit locationInDepotChanged();
}

// Fits the provider's root to the place of the project, then starts an unlock of the project file.
// The end of that operation brings control to validateSourceControlOp, which decides how the rest
// of the project is looked up.
void WorkspaceDataSet::verifyWorkspaceRoot()
{
    SourceControlProvider* provider = currentSourceControlProvider();
    const QString project = projectFilePath();
    if (!provider || project.isEmpty())
        return;
    const QDir projectDir = QFileInfo(project).absoluteDir();
    if (auto* named = qobject_cast<NamedWorkspaceBasedSourceControlProvider*>(provider)) {
        const QString root = named->clientWorkspaceRoot();
        // A named workspace keeps a root that the project path starts with, and an empty root is
        // left alone. With root "/work", "/work/Game/Game.kavro" changes nothing, while
        // "/home/Game/Game.kavro" moves the root to "/home", the parent of the project folder.
        if (!root.isEmpty() && !project.startsWith(root)) {
            QDir parentDir = projectDir;
            parentDir.cdUp();
            named->setWorkspaceRoot(parentDir.absolutePath());
        }
    } else if (auto* based = qobject_cast<WorkspaceBasedSourceControlProvider*>(provider)) {
        // Here the root is the project folder itself, not its parent, and no existing root is
        // compared.
        based->setWorkspaceRoot(projectDir.absolutePath());
    } else if (auto* script = qobject_cast<ScriptBasedProvider*>(provider)) {
        script->setProjectRoot(projectDir.absolutePath());
    }
    // The project file is put in the cache and refreshed first, since validateSourceControlOp
    // reads its stat from there.
    provider->addFileToFileStateCache(project);
    provider->refreshFileStates({ project });
    // The unique connection keeps a second call, made while the first check is still waiting, from
    // having each completion delivered twice. Only the latest operation number is remembered, so
    // the end of an earlier check is ignored.
    connect(provider, &SourceControlProvider::asyncFileOpCompleted, this, &WorkspaceDataSet::validateSourceControlOp,
        Qt::UniqueConnection);
    mPendingRootCheck = provider->unlock({ project });
}

// The signal tells of the provider's other operations too, so any number but the awaited one is
// passed over and the connection stays.
void WorkspaceDataSet::validateSourceControlOp(unsigned int operationId, const QString& text)
{
    Q_UNUSED(text);
    SourceControlProvider* provider = currentSourceControlProvider();
    if (!provider || operationId != mPendingRootCheck)
        return;
    // The check answers once; the next verifyWorkspaceRoot connects again.
    disconnect(provider, &SourceControlProvider::asyncFileOpCompleted, this,
        &WorkspaceDataSet::validateSourceControlOp);
    mPendingRootCheck = 0;
    const SourceControlFileStat stat = provider->cachedFileStat(projectFilePath());
    // Head revision 0 alone is not enough: the file must also have no action or be opened for add.
    // Head revision 0 with Add counts as not in the depot, head revision 7 does not.
    const bool notInDepot = stat.headRevision == 0
        && (stat.action == SourceControlFileStat::None || stat.action == SourceControlFileStat::Add);
    // A project that the depot lacks or has deleted gets its local files identified. Otherwise it
    // is enough to ask for the status of the whole source folder.
    if (stat.headAction == SourceControlFileStat::Delete || notInDepot)
        identifyLocalChanges();
    else
        provider->fstat({ QStringLiteral("%1/").arg(fileSystem()->sourceDirectory().absolutePath()) });
}

// Turns changed paths into the objects stored in them, and on the way fills in the depot location
// and drops outdated lock notes. Without a provider only the objects are gathered.
void WorkspaceDataSet::emitStatusChanged(const QStringList& paths)
{
    SourceControlProvider* provider = currentSourceControlProvider();
    const Workspace* root = workspace();
    auto* changelist = root ? qobject_cast<WorkspaceChangelist*>(root->changelist()) : nullptr;
    QList<ManagedObject*> objects;
    for (const QString& path : paths) {
        if (const ManagedObjectFileMapper* mapper = registry() ? registry()->mapperForFile(path) : nullptr)
            objects.append(mapper->objects());
        if (!provider)
            continue;
        const SourceControlFileStat stat = provider->cachedFileStat(path);
        // The location is derived only while it is empty, so one already set is kept. With "/" as
        // separator, "//depot/Game/Game.kavro" gives "//depot/Game"; a depot path without a
        // separator leaves it empty, and a later status tries again.
        if (mLocationInDepot.isEmpty() && path == projectFilePath()) {
            const QString depotFile = stat.depotFile;
            const int cut = depotFile.lastIndexOf(provider->separator());
            if (cut >= 0)
                setLocationInDepot(depotFile.left(cut));
        }
        if (changelist && !stat.locked)
            changelist->removeExplicitlyLockedFile(stat.clientFile);
    }
    // statusChanged is emitted on the application's main thread only; on another thread the
    // gathered objects are dropped.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        emit statusChanged(objects);
}

// Keeps the file and its head copy until the operation with this number ends;
// diffHeadRevisionAgainstDisk picks them up.
void WorkspaceDataSet::addPendingComparison(unsigned int operationId, const QString& file, const QString& headCopy)
{
    mPendingComparisons.insert(operationId, qMakePair(file, headCopy));
}

void WorkspaceDataSet::diffHeadRevisionAgainstDisk(unsigned int operationId, const QString& text)
{
    Q_UNUSED(text);
    // take removes the entry, so a comparison runs once. For a number that was never added it
    // gives an empty pair, which the next test catches.
    const auto entry = mPendingComparisons.take(operationId);
    if (entry.first.isEmpty())
        return;
    // The pair is stored as file, then head copy, but the head copy is passed first.
    compareObjectFiles(entry.second, entry.first, model());
}

UnitOfWork::SaveRequest WorkspaceDataSet::sourceControlTarget(const QString& targetFolder) const
{
    UnitOfWork::SaveRequest request;
    request.targetFolder = targetFolder.isEmpty() ? fileSystem()->sourceDirectory().absolutePath() : targetFolder;
    // An unsaved project always goes to a new location. Otherwise the folders are compared as
    // directories: for a project in "/p/Game", the target "/p/Game" is the old place and "/p/Copy"
    // a new one.
    request.newLocation = fileSystem()->isUnsavedProject()
        || QDir(request.targetFolder) != fileSystem()->sourceDirectory();
    return request;
}

// An unsaved project has no folder of its own to fall back on, so it needs a target; a saved one
// may leave it empty. False also means that nothing was started.
bool WorkspaceDataSet::syncLatestAndMerge(const QString& targetFolder)
{
    if (!mUnit || (fileSystem()->isUnsavedProject() && targetFolder.isEmpty()))
        return false;
    return mUnit->previewSync(sourceControlTarget(targetFolder));
}

bool WorkspaceDataSet::submit(const QString& targetFolder)
{
    if (!mUnit || (fileSystem()->isUnsavedProject() && targetFolder.isEmpty()))
        return false;
    return mUnit->commitChanges(sourceControlTarget(targetFolder));
}

// The tests run from left to right, so the unit is not reached if it is null or the project is
// unsaved. The methods below keep the same order.
bool WorkspaceDataSet::checkIn()
{
    return mUnit && !fileSystem()->isUnsavedProject() && mUnit->checkIn();
}

bool WorkspaceDataSet::revertProject()
{
    return mUnit && !fileSystem()->isUnsavedProject() && mUnit->revertProject();
}

bool WorkspaceDataSet::syncProject()
{
    return mUnit && !fileSystem()->isUnsavedProject() && mUnit->syncProject();
}

bool WorkspaceDataSet::syncSelection(const QStringList& objectFilePaths)
{
    return mUnit && !fileSystem()->isUnsavedProject() && mUnit->syncFiles(objectFilePaths);
}

bool WorkspaceDataSet::unlockPendingChanges()
{
    return mUnit && !fileSystem()->isUnsavedProject() && mUnit->unlockPendingChanges();
}
