#pragma once

#include "ManagedObjectPtr.h"
#include "PathWorkerThread.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QTimer>

#include <functional>

class Asset;
class MasterAssetFolder;

// What the worker found for one path; time -1 and size 0 when the file could not be read.
struct FileCheckResult
{
    QString path;
    qint64 modifiedNs = -1;
    qint64 size = 0;
    int channels = 0;
    int samples = 0;
    // The path leads out of the assets folder through a link: not read.
    bool outside = false;
    // The last read's bytes were no audio (AudioFile::isNoAudioResult).
    bool noAudio = false;
};

// A first-in-first-out queue of results between the worker and the application's thread.
class CheckResultQueue
{
public:
    void enqueue(const FileCheckResult& result, int weight);
    FileCheckResult dequeue();
    int count() const;

private:
    static const int kCapacity = 2147483647;
    QList<QPair<FileCheckResult, int>> mEntries;
    QSemaphore mFree { kCapacity };
    QSemaphore mUsed { 0 };
    mutable QReadWriteLock mLock;
};

// Checks on a worker thread whether each audio file the master asset folder hands it is still
// present and unchanged, and applies the verdicts on the application's thread, ten at a time
// every 10 ms. While another thread works on the project's objects (a save writes them), it takes
// no reference to an asset and applies nothing: the checks asked for and the verdicts wait.
class AssetModificationCheckThread : public PathWorkerThread
{
    Q_OBJECT
public:
    // Reads samples, channels and frequency of a file; 0 on success.
    using FileInfoReader = std::function<int(const QString& path, unsigned int* samples, int* channels, float* frequency)>;

    explicit AssetModificationCheckThread(MasterAssetFolder* parent);
    ~AssetModificationCheckThread() override;

    void queueCheck(Asset* asset);
    // The assets folder that checked paths must stay inside (links are followed on the worker);
    // each queued check takes it from the master asset folder.
    void setAssetsFolder(const QString& root);
    int queuedAssetCount() const { return mQueuedAssets.size(); }
    int resultCount() const { return mResults.count(); }
    // Replaces the engine read (tests).
    void setFileInfoReader(FileInfoReader reader) { mReader = std::move(reader); }

    // Results applied per pass on the application's thread, and the time between passes.
    static constexpr int kResultsPerPass = 10;
    static const int kPassIntervalMs = 10;
    static const int kReadAttempts = 10;
    static const int kRetryDelayMs = 100;

signals:
    void newResultAdded();
    // After each pass: how many results it applied.
    void resultsApplied(int count);

public slots:
    void processResults();

protected:
    void processPaths(const QStringList& paths) override;

private:
    QString assetsFolder() const;
    // The project's unit of work ignores changes: a save or a load works on its objects, a save on
    // its own thread while this thread's event loop turns.
    bool projectIsBusy() const;

    QList<ManagedObjectPtr> mQueuedAssets;
    // Asked for while the project was busy; unreferenced, so that an asset (or the project) may go
    // meanwhile.
    QList<QPointer<Asset>> mDeferredAssets;
    QTimer mRetry;
    mutable QMutex mFolderMutex;
    QString mAssetsFolder;
    CheckResultQueue mResults;
    FileInfoReader mReader;
};
