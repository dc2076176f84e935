#include "ManagedObjectRegistryLoadState.h"

#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ThreadOperation.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {
bool isLoaded(const ManagedObjectFileMapper* mapper)
{
    const ManagedObject* root = mapper->topLevelObject();
    return root && (root->state() == ManagedObject::Inserted || root->state() == ManagedObject::Removed);
}

QThread* guiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->thread() : QThread::currentThread();
}
} // namespace

struct ManagedObjectRegistryLoadState::Done
{
    std::mutex mutex;
    std::condition_variable condition;
    int runs = 0; // runs finished for workers that wait, not yet taken by one
};

ManagedObjectRegistryLoadState::ManagedObjectRegistryLoadState(ManagedObjectDataSetRegistry* registry, Reload reload)
    : mRegistry(registry)
    , mReload(reload)
{
    if (mReload == Reload::FromReadDocuments)
        registry->keepReadDocuments(true);
    registry->keepReadLog(true);
    mReadLogPosition = registry->readLogSize();
    const QSet<ManagedObjectFileMapper*> mappers = registry->fileMappers();
    for (ManagedObjectFileMapper* mapper : mappers) {
        if (!isLoaded(mapper))
            mUnloadedFiles.insert(mapper);
    }
    moveToThread(guiThread());
    if (!mUnloadedFiles.isEmpty())
        mDone = std::make_unique<Done>();
}

ManagedObjectRegistryLoadState::~ManagedObjectRegistryLoadState()
{
    if (mReload == Reload::FromReadDocuments)
        mRegistry->keepReadDocuments(false);
    mRegistry->keepReadLog(false);
}

void ManagedObjectRegistryLoadState::restore()
{
    if (!mDone)
        return;
    if (QThread::currentThread() != guiThread()) {
        mWaiting.ref();
        ThreadOperation::postToThread(guiThread(), [this] { restore(); });
        std::unique_lock<std::mutex> lock(mDone->mutex);
        mDone->condition.wait(lock, [this] { return mDone->runs > 0; });
        --mDone->runs;
        return;
    }
    {
        const ManagedObjectDataSetRegistry::LazyLoadingSuspension noLazyLoading(mRegistry);
        QSet<QString> paths;
        QList<ManagedObjectFileMapper*> reloaded;
        // The files read in full since the last restore, and those it left loaded; a file is looked
        // at only when it is one of the files this state follows (none dropped since).
        QSet<ManagedObjectFileMapper*> candidates;
        candidates.swap(mStillLoaded);
        for (ManagedObjectFileMapper* read : mRegistry->filesReadInFullSince(mReadLogPosition))
            candidates.insert(read);
        for (ManagedObjectFileMapper* mapper : qAsConst(candidates)) {
            if (mUnloadedFiles.contains(mapper) && isLoaded(mapper)) {
                paths.insert(mapper->relativePath());
                reloaded.append(mapper);
            }
        }
        if (mReload == Reload::FromReadDocuments)
            mRegistry->handBackFiles(paths);
        else
            mRegistry->reloadFiles(paths);
        // A file gone from disk leaves the registry with its mapper: a later restore must not
        // look at it. One the reload left loaded is handed back again by the next restore.
        if (!reloaded.isEmpty()) {
            const QSet<ManagedObjectFileMapper*> remaining = mRegistry->fileMappers();
            for (ManagedObjectFileMapper* mapper : qAsConst(reloaded)) {
                if (!remaining.contains(mapper))
                    mUnloadedFiles.remove(mapper);
                else if (isLoaded(mapper))
                    mStillLoaded.insert(mapper);
            }
        }
    }
    // Wakes one waiting worker; a run that nobody waits for leaves no token behind, so a
    // later worker call cannot return before its own reload ran. The worker may destroy this
    // object as soon as it wakes, so nothing of it is touched after the unlock. It is notified
    // under the lock, so it cannot leave its wait, and destroy the condition, before then.
    if (mWaiting.fetchAndAddOrdered(0) > 0) {
        mWaiting.deref();
        std::lock_guard<std::mutex> lock(mDone->mutex);
        ++mDone->runs;
        mDone->condition.notify_one();
    }
}
