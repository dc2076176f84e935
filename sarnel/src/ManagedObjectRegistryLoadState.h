#pragma once

#include <QAtomicInt>
#include <QObject>
#include <QSet>

#include <memory>

class ManagedObjectDataSetRegistry;
class ManagedObjectFileMapper;

// Remembers which files of a registry were not loaded when it was made; restore() has
// the registry reload those of them that were loaded since, and may run again after more of
// them were loaded. It looks only at the files the registry read in full since the last
// restore and those that restore's reload left loaded, not at every file: a caller that
// restores after each few files read costs in proportion to what it read. restore() works on
// the GUI thread and makes a caller on another thread wait for it.
class ManagedObjectRegistryLoadState : public QObject
{
    Q_OBJECT
public:
    enum class Reload
    {
        // Every file is read again.
        FromDisk,
        // The files read in full meanwhile keep their parsed documents, and a file unchanged
        // on disk since is rebuilt from its document (for callers that write no file).
        FromReadDocuments
    };

    explicit ManagedObjectRegistryLoadState(ManagedObjectDataSetRegistry* registry, Reload reload = Reload::FromDisk);
    ~ManagedObjectRegistryLoadState() override;

    const QSet<ManagedObjectFileMapper*>& unloadedFiles() const { return mUnloadedFiles; }
    // Leaves the file as restore() finds it: loaded since, it stays loaded. Call before restore().
    void keepLoaded(ManagedObjectFileMapper* mapper) { mUnloadedFiles.remove(mapper); }
    bool hasSemaphore() const { return mDone != nullptr; }

public slots:
    void restore();

private:
    ManagedObjectDataSetRegistry* mRegistry;
    Reload mReload;
    QSet<ManagedObjectFileMapper*> mUnloadedFiles;
    // Where the registry's log of files read in full goes on since the last restore, and the
    // files the last restore's reload left loaded.
    int mReadLogPosition = 0;
    QSet<ManagedObjectFileMapper*> mStillLoaded;
    // Where a worker waits for the GUI thread's run; a standard lock and condition, so that thread
    // checkers see that the GUI thread is done with this object before the worker destroys it.
    struct Done;
    std::unique_ptr<Done> mDone;
    QAtomicInt mWaiting;
};
