/*
 * Runs source-control requests on a worker thread and caches the latest status of local files.
 * startOperation queues a request and picks up its report later in emitAsyncOpCompleted;
 * runOperation blocks until the report and leaves the operation with the caller. Both ways feed
 * the collected statuses to updateFileStatus and end in emitOperationFollowUp, so listeners get
 * the same file signals. The cache has its own mutex, while the list of started operations has
 * none and belongs to the provider's thread.
 */
#include "SourceControlProvider.h"

#include "ManagedObjectDataSetRegistry.h"
#include "SourceControl/SourceControlOperationDelegate.h"
#include "SourceControl/SourceControlOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// Releases a blocking caller from the operation thread the moment the operation reports.
class SynchronousOpWait : public QObject
{
public:
    // A release that comes before the acquire is counted, so an operation that finishes before the
    // caller starts waiting is not missed.
    CountingSemaphore semaphore;
    void releaseSemaphore() { semaphore.release(); }
};

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

} // namespace

SourceControlProvider::SourceControlProvider()
{
    initializeProvider();
    // ManagedObject::initialize calls the model's set-up hook, which the initialized() signal of
    // this class overrides (one name and signature): its first emission on a bound provider is the
    // binding, the one that runs didInitialize.
    connect(this, &SourceControlProvider::initialized, this, [this] {
        if (mBound || !entity())
            return;
        // Set before the call, so that an initialized() emitted from within didInitialize does not
        // start it again.
        mBound = true;
        didInitialize();
    });
}

bool SourceControlProvider::isBeingRead() const
{
    const ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    return registry && registry->isLoading();
}

SourceControlProvider::~SourceControlProvider()
{
    // Shutting the delegate down first waits for the running operation and deletes the queued
    // ones, which clears their QPointers. What is left in mStarted has run but was not reported
    // yet. Deleting in the other order would take an operation away from under the worker.
    setOperationDelegate(nullptr);
    for (const QPointer<SourceControlOperation>& operation : qAsConst(mStarted))
        delete operation.data();
}

void SourceControlProvider::initializeProvider()
{
    // The old worker has to end before the mutex and the counter are replaced. During construction
    // there is no delegate yet and this does nothing.
    setOperationDelegate(nullptr);
    mFileTypeResolver = nullptr;
    mConflictResolver = nullptr;
    mOperationId = 0;
    // Recursive because updateFileStatus emits fileStatusChanged while holding it, and a directly
    // connected slot may read the cache again on the same thread.
    mCacheMutex = std::make_unique<std::recursive_mutex>();
    // startOperation increments before use, so the first operation gets id 2, and 0 is left to
    // mean that nothing started.
    mOperationId = 1;
    setOperationDelegate(new SourceControlOperationDelegate);
}

QString SourceControlProvider::unsupportedText()
{
    return QCoreApplication::translate("SourceControlProvider", "Source control is not available for this project.");
}

SourceControlSettingsWidget* SourceControlProvider::createSettingsWidget(
    const QString& projectPath, bool editCopy, bool browseMode)
{
    Q_UNUSED(projectPath);
    Q_UNUSED(editCopy);
    Q_UNUSED(browseMode);
    return nullptr;
}

QString SourceControlProvider::name() const
{
    return QCoreApplication::translate("SourceControlProvider", "Source Control");
}

void SourceControlProvider::setInitialized(bool initialized)
{
    const bool changed = mInitialized != initialized;
    mInitialized = initialized;
    if (changed && initialized)
        emit this->initialized();
}

void SourceControlProvider::setOperationDelegate(SourceControlOperationDelegate* delegate)
{
    // Passing the current delegate again must not shut it down: shutDown deletes it, and mDelegate
    // would then dangle.
    if (delegate == mDelegate)
        return;
    if (mDelegate)
        mDelegate->shutDown();
    mDelegate = delegate;
}

unsigned int SourceControlProvider::lastOperationId() const
{
    return mDelegate ? mOperationId : 0;
}

unsigned int SourceControlProvider::startOperation(SourceControlOperation* operation, bool inBackground)
{
    if (!mDelegate) {
        // The operation belongs to the provider from the call on, even when it is refused: after a
        // 0 the caller's pointer is dead.
        delete operation;
        return 0;
    }
    // Connected before queueing, since the worker may finish at once. The signals come from the
    // worker's thread, so both slots run later on the provider's thread.
    connect(operation, &SourceControlOperation::modifiedFileStatAdded, this, &SourceControlProvider::updateFileStatus);
    connect(operation, &SourceControlOperation::resultChanged, this, &SourceControlProvider::emitAsyncOpCompleted);
    operation->setId(++mOperationId);
    mStarted.append(operation);
    if (inBackground)
        mDelegate->enqueueInBackground(operation);
    else
        mDelegate->enqueue(operation);
    // Reading the id here relies on being called on the provider's thread: the slot that deletes
    // the operation cannot run before control is back in the event loop.
    return operation->id();
}

void SourceControlProvider::emitAsyncOpCompleted()
{
    auto* operation = qobject_cast<SourceControlOperation*>(sender());
    const auto started = std::find(mStarted.begin(), mStarted.end(), operation);
    if (!operation || started == mStarted.end())
        return;
    mStarted.erase(started);
    // The worker reports just before it lets go of the operation: waiting here first hands its
    // results over through our own lock, not only through the event queue.
    operation->waitUntilReturned();
    // Statuses queued before the result still arrive before it: the connections are queued in order.
    emitOperationFollowUp(operation);
    // Copied out because the signals below follow the delete. Listeners get the per-file signals
    // first, then asyncFileOpCompleted, then errorOccurred if there is an error text.
    const unsigned int id = operation->id();
    const QString error = operation->errorText();
    delete operation;
    emit asyncFileOpCompleted(id, error);
    if (!error.isEmpty())
        emit errorOccurred(error);
}

void SourceControlProvider::emitOperationFollowUp(SourceControlOperation* operation)
{
    // Goes by class, not type number, so operations derived by a provider match too. The error
    // text plays no part. Two changed paths and one unchanged give three fileReverted signals,
    // then one revertCompleted.
    if (auto* revert = qobject_cast<RevertFilesOperation*>(operation)) {
        for (const QString& path : qAsConst(revert->changedFiles))
            emit fileReverted(path, true);
        for (const QString& path : qAsConst(revert->unchangedFiles))
            emit fileReverted(path, false);
        emit revertCompleted();
    } else if (auto* sync = qobject_cast<SyncFilesOperation*>(operation)) {
        if (sync->preview)
            return;
        for (const QStringList* list : { &sync->added, &sync->updated, &sync->deleted }) {
            for (const QString& path : *list)
                emit fileSynced(path);
        }
        emit syncCompleted();
    }
}

// Calling this on the worker thread would make it wait for itself. The request joins the normal
// queue, so the wait includes whatever is ahead of it.
void SourceControlProvider::runOperation(SourceControlOperation* operation)
{
    if (!mDelegate) {
        operation->setError(unsupportedText());
        return;
    }
    SynchronousOpWait waiter;
    // A queued call would never arrive, as this thread stops in acquire without running its event
    // loop.
    connect(operation, &SourceControlOperation::resultChanged, &waiter, &SynchronousOpWait::releaseSemaphore,
        Qt::DirectConnection);
    mDelegate->enqueue(operation);
    waiter.semaphore.acquire();
    // resultChanged is emitted before the worker has finished with the operation; only after this
    // wait may the caller delete it.
    operation->waitUntilReturned();
    disconnect(operation, nullptr, &waiter, nullptr);
    for (const SourceControlFileStat& stat : operation->modifiedFileStats())
        updateFileStatus(stat);
    emitOperationFollowUp(operation);
}

bool SourceControlProvider::runOperationAndDelete(SourceControlOperation* operation, QString& error)
{
    runOperation(operation);
    error = operation->errorText();
    delete operation;
    return error.isEmpty();
}

void SourceControlProvider::updateFileStatus(const SourceControlFileStat& fileStat)
{
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    const auto found = mCache.constFind(fileStat.clientFile);
    if (found != mCache.cend() && *found == fileStat)
        return;
    mCache.insert(fileStat.clientFile, fileStat);
    emit fileStatusChanged({ fileStat.clientFile });
}

void SourceControlProvider::updateFileStateCache()
{
    QStringList stale;
    {
        // The lock covers only the collecting and is released before fstat is called. At
        // 12:00:10.000 a status from 12:00:04.999 is stale, as it ran out at 12:00:09.999; one
        // from 12:00:05.000 is not.
        std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
        const QDateTime now = QDateTime::currentDateTime();
        for (auto it = mCache.cbegin(); it != mCache.cend(); ++it) {
            // A null time is stale.
            if (!it->statTime.isValid() || it->statTime.addMSecs(StaleAgeMs) < now)
                stale.append(it.key());
        }
    }
    if (!stale.isEmpty() && mDelegate)
        fstat(stale);
}

void SourceControlProvider::refreshFileStates(const QStringList& paths)
{
    QStringList list = paths;
    // An empty request takes every cached key, folder entries and fresh statuses included; age
    // plays no part here.
    if (list.isEmpty()) {
        std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
        list = mCache.keys();
    }
    if (mDelegate && !list.isEmpty())
        fstatInBackground(list);
}

void SourceControlProvider::addStalePlaceholder(const QString& path)
{
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    if (mCache.contains(path))
        return;
    SourceControlFileStat placeholder;
    placeholder.clientFile = path;
    placeholder.headRevision = 0;
    // Dated 10 seconds back, twice the 5-second limit, so the next updateFileStateCache asks for
    // the path.
    placeholder.statTime = QDateTime::currentDateTime().addMSecs(-2 * StaleAgeMs);
    mCache.insert(path, placeholder);
}

QList<SourceControlFileStat> SourceControlProvider::cachedFileStatsUnder(const QString& directory) const
{
    if (!QFileInfo(directory).isDir())
        return {};
    QList<SourceControlFileStat> result;
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    for (auto it = mCache.cbegin(); it != mCache.cend(); ++it) {
        if (isPathUnder(it.key(), directory))
            result.append(*it);
    }
    return result;
}

SourceControlFileStat SourceControlProvider::cachedFileStat(const QString& path) const
{
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    return mCache.value(path);
}

void SourceControlProvider::addDirectoryToFileStateCache(const QString& directory)
{
    if (!QFileInfo(directory).isDir())
        return;
    // "D:/art" becomes "D:/art/", while a path that ends in either separator is used as it stands;
    // removal needs the same spelling.
    const QString key = endsWithSeparator(directory) ? directory : directory + QLatin1Char('/');
    addStalePlaceholder(key);
}

void SourceControlProvider::removeDirectoryFromFileStateCache(const QString& directory)
{
    // Without the separator the path is no folder key, and removing it could drop a file's entry.
    // Statuses of files below the folder stay cached.
    if (!endsWithSeparator(directory))
        return;
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    mCache.remove(directory);
}

void SourceControlProvider::addFileToFileStateCache(const QString& path)
{
    addStalePlaceholder(path);
}

void SourceControlProvider::removeFileFromFileStateCache(const QString& path)
{
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    mCache.remove(path);
}

void SourceControlProvider::removeFilesFromFileStateCache(const QStringList& paths)
{
    // One lock for the whole batch, so another thread sees either none or all of the paths gone.
    std::lock_guard<std::recursive_mutex> locker(*mCacheMutex);
    for (const QString& path : paths)
        mCache.remove(path);
}

bool SourceControlProvider::isPathUnder(const QString& path, const QString& directory) const
{
    return path.startsWith(directory, Qt::CaseSensitive);
}

void SourceControlProvider::cancelOperation(unsigned int id)
{
    if (mDelegate)
        mDelegate->cancelOperation(id);
}

void SourceControlProvider::emitFileReverted(const QString& file, bool hasChanged)
{
    emit fileReverted(file, hasChanged);
}

void SourceControlProvider::emitFileFound(const SourceControlFileStat& fileStat)
{
    if (auto* operation = qobject_cast<SourceControlOperation*>(sender()))
        emit fileFound(operation->id(), fileStat);
}

void SourceControlProvider::emitDepotsUpdated()
{
    if (auto* operation = qobject_cast<SourceControlDepotsOperation*>(sender())) {
        // The wait gives its permit back, so emitAsyncOpCompleted can wait on the same operation
        // again. A connection of this slot to resultChanged has to be made before startOperation,
        // whose own slot deletes the sender.
        operation->waitUntilReturned();
        emit depotsUpdated(operation->id(), operation->depots);
    }
}

void SourceControlProvider::emitSubDirectoriesUpdated()
{
    if (auto* operation = qobject_cast<SourceControlSubdirectoriesOperation*>(sender())) {
        operation->waitUntilReturned();
        emit subDirectoriesUpdated(operation->id(), operation->subdirectories);
    }
}

SourceControlProvider* sourceControlProviderOf(ManagedObject* object)
{
    return qobject_cast<SourceControlProvider*>(object);
}
