#include "AssetModificationCheckThread.h"

#include "Asset.h"
#include "AssetPaths.h"
#include "AudioFile.h"
#include "ManagedObjectDataSet.h"
#include "MasterAssetFolder.h"
#include "UnitOfWork.h"

#include <QDir>
#include <QMutexLocker>
#include <QTimer>

#include <cmath>
#include <utility>

void CheckResultQueue::enqueue(const FileCheckResult& result, int weight)
{
    mFree.acquire(weight);
    {
        QWriteLocker locker(&mLock);
        mEntries.append(qMakePair(result, weight));
    }
    mUsed.release();
}

FileCheckResult CheckResultQueue::dequeue()
{
    mUsed.acquire();
    QPair<FileCheckResult, int> entry;
    {
        QWriteLocker locker(&mLock);
        entry = mEntries.takeFirst();
    }
    mFree.release(entry.second);
    return entry.first;
}

int CheckResultQueue::count() const
{
    QReadLocker locker(&mLock);
    return mEntries.size();
}

AssetModificationCheckThread::AssetModificationCheckThread(MasterAssetFolder* parent)
    : PathWorkerThread(parent)
    , mReader(&AudioFile::audioFileInfo)
{
    mRetry.setSingleShot(true);
    mRetry.setInterval(kPassIntervalMs);
    connect(&mRetry, &QTimer::timeout, this, &AssetModificationCheckThread::processResults);
    connect(this, &AssetModificationCheckThread::newResultAdded, this, &AssetModificationCheckThread::processResults);
    processResults();
}

AssetModificationCheckThread::~AssetModificationCheckThread()
{
    stop();
}

void AssetModificationCheckThread::queueCheck(Asset* asset)
{
    if (!asset || isDirectoryPath(asset->assetPath()))
        return;
    // A reference taken now would race with the other thread's own on the same count.
    if (projectIsBusy()) {
        mDeferredAssets.append(asset);
        if (!mRetry.isActive())
            mRetry.start();
        return;
    }
    if (auto* master = qobject_cast<MasterAssetFolder*>(parent()))
        setAssetsFolder(master->assetsFolder().absolutePath());
    mQueuedAssets.append(ManagedObjectPtr(asset));
    // The links on the way are checked on the worker, which stats the file anyway.
    queuePath(asset->unresolvedFilePath());
}

void AssetModificationCheckThread::setAssetsFolder(const QString& root)
{
    const QString clean = QDir::cleanPath(root);
    QMutexLocker locker(&mFolderMutex);
    if (mAssetsFolder != clean)
        mAssetsFolder = clean;
}

bool AssetModificationCheckThread::projectIsBusy() const
{
    const auto* master = qobject_cast<MasterAssetFolder*>(parent());
    const ManagedObjectDataSet* set = master ? master->dataSet() : nullptr;
    const UnitOfWork* unit = set ? set->unitOfWork() : nullptr;
    return unit && unit->isIgnoringChanges();
}

QString AssetModificationCheckThread::assetsFolder() const
{
    QMutexLocker locker(&mFolderMutex);
    return mAssetsFolder;
}

void AssetModificationCheckThread::processPaths(const QStringList& paths)
{
    for (int index = 0; index < paths.size(); ++index) {
        if (!keepsRunning()) {
            putBack(paths.mid(index));
            break;
        }
        const QString& path = paths.at(index);
        FileCheckResult result;
        result.path = path;
        bool stopped = false;
        qint64 modified = 0;
        qint64 size = 0;
        // Paths below the assets folder by their text must not leave it through a link; others
        // are staged copies.
        const QString root = assetsFolder();
        result.outside = !root.isEmpty() && path.startsWith(root + QLatin1Char('/'))
                         && !assetFileStaysInsideFolder(path, QDir(root));
        if (!result.outside && regularFileStamp(path, &modified, &size)) {
            for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
                unsigned int samples = 0;
                int channels = 0;
                float frequency = 0.0f;
                const int read = mReader(path, &samples, &channels, &frequency);
                result.noAudio = AudioFile::isNoAudioResult(read);
                if (read == 0) {
                    // The stamp after the read, so that a file written meanwhile is seen as changed.
                    if (regularFileStamp(path, &modified, &size)) {
                        result.modifiedNs = modified;
                        result.size = size;
                    }
                    result.channels = channels;
                    result.samples = int(samples);
                    result.noAudio = false;
                    break;
                }
                if (attempt + 1 < kReadAttempts && !pause(kRetryDelayMs)) {
                    stopped = true;
                    break;
                }
            }
        }
        if (stopped) {
            // Checked again when the thread runs next; its asset keeps its place.
            putBack(paths.mid(index));
            break;
        }
        mResults.enqueue(result, 1);
    }
    emit newResultAdded();
}

void AssetModificationCheckThread::processResults()
{
    if (projectIsBusy()) {
        if ((!mDeferredAssets.isEmpty() || mResults.count() > 0) && !mRetry.isActive())
            mRetry.start();
        return;
    }
    const QList<QPointer<Asset>> deferred = std::exchange(mDeferredAssets, {});
    for (const QPointer<Asset>& asset : deferred)
        queueCheck(asset.data());
    const int available = mResults.count();
    const int count = qMin(available, kResultsPerPass);
    for (int i = 0; i < count && !mQueuedAssets.isEmpty(); ++i) {
        ManagedObjectPtr object = mQueuedAssets.takeFirst();
        const FileCheckResult result = mResults.dequeue();
        auto* asset = qobject_cast<Asset*>(object.data());
        if (!asset)
            continue;
        const QString path = asset->unresolvedFilePath();
        qint64 modified = 0;
        qint64 size = 0;
        const bool exists = !(result.outside && result.path == path) && regularFileStamp(path, &modified, &size);
        // A file found again after it was missing (moved away and back) is judged by what was read,
        // as any other.
        AssetFileStatus status = exists ? asset->fileStatus() : AssetMissing;
        if (exists && result.path == path) {
            if (modified == result.modifiedNs && size == result.size) {
                auto* file = qobject_cast<AudioFile*>(asset);
                // The rate in Hz is the whole number the float kilohertz stand for: 44.1f is
                // 44099.998 Hz, which loses a sample or more over minutes of a file.
                const double rate = file ? std::round(double(file->frequencyInKHz()) * 1000.0) : 0.0;
                const double expected = file ? file->length() * rate : 0.0;
                const qint64 expectedSamples = qint64(std::floor(expected + 0.5));
                status = file && file->channelCount() == result.channels && expectedSamples == result.samples
                    ? AssetPresent
                    : AssetModified;
            } else if (result.noAudio && !result.outside) {
                // There, but its bytes are no audio: the build would fail on it.
                status = AssetDamaged;
            }
        }
        asset->setFileStatus(status);
    }
    if (count > 0)
        emit resultsApplied(count);
    if (available - count >= 1)
        QTimer::singleShot(kPassIntervalMs, this, &AssetModificationCheckThread::processResults);
}
