#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "FileStamp.h"
#include "ManagedObjectPtr.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class ManagedObjectDecoder;
class ManagedObjectFileMapper;
class ManagedObjectMapperLoaderWorker;
class ManagedObjectPlaceholderProvider;
class Model;

enum class FileLoadingMode
{
    LazyLoad = 0,
    FullLoad = 1
};

// A parsed object file kept for decoding the same file again, with the size and modification
// time the file had when it was read.
struct ManagedObjectReadDocument
{
    std::shared_ptr<const ManagedObjectDecoder> document;
    QString path;
    FileStamp stamp = FileStamp();

    // True while the file at `location` is the one read: same path, size and modification time.
    bool isCurrentAt(const QString& location) const;
};
using ManagedObjectReadDocuments = QHash<ManagedObjectFileMapper*, ManagedObjectReadDocument>;

// Loads a list of object files: one reader thread reads and parses them, at most eight
// parsed files ahead, while the calling thread builds the objects of each.
class ManagedObjectMapperLoader : public QObject
{
    Q_OBJECT
public:
    // One read file: its mapper and the parsed document (owned by the receiver).
    struct Result
    {
        ManagedObjectFileMapper* mapper = nullptr;
        ManagedObjectDecoder* document = nullptr;
        // The parsed per-user file, when there is one.
        ManagedObjectDecoder* userDocument = nullptr;
        // The file's size and modification time as it was opened, before it was read.
        FileStamp stamp;
    };

    // Time spent in one stage, summed over the load.
    struct StageTimer
    {
        explicit StageTimer(const QString& stageName)
            : name(stageName)
        {
        }
        QString name;
        QElapsedTimer timer;
        qint64 total = 0;
    };

    ManagedObjectMapperLoader(ManagedObjectPlaceholderProvider* placeholders, const Model* model,
        const QList<ManagedObjectFileMapper*>& mappers, FileLoadingMode mode);
    ~ManagedObjectMapperLoader() override;

    // Each file this load reads goes on to `kept` once decoded, instead of being freed.
    void keepDocumentsIn(ManagedObjectReadDocuments* kept) { mKept = kept; }
    // Each file this load decodes as a skeleton goes on to `kept`, to be decoded in full later
    // without being read again.
    void keepSkeletonDocumentsIn(ManagedObjectReadDocuments* kept) { mSkeletonsKept = kept; }
    // The mappers found here are decoded from these documents instead of being read again.
    void decodeFrom(const ManagedObjectReadDocuments& documents) { mGiven = documents; }

    // Reads and decodes every mapper, in order; returns once each was decoded or failed.
    void decodeObjects();
    QList<ManagedObjectPtr> loadedObjects() const { return mLoadedObjects; }
    QSet<ManagedObjectFileMapper*> failedMappers() const { return mFailedMappers; }
    // The paths of the files whose decoding failed, in the order they failed.
    QStringList failedFiles() const { return mFailedFiles; }

    // Called on the reader thread with each read file.
    void queueResult(const Result& result);

    // The most parsed files that wait for decoding.
    static constexpr int kQueueLimit = 8;
    // The largest number of waiting files seen during the load.
    int largestQueue() const { return mLargestQueue; }

signals:
    void progressMade(int progress, int totalSteps);

private:
    void startWorkers(const QList<ManagedObjectFileMapper*>& mappers);
    void decodeResult(const Result& result);
    void decodeDocument(
        ManagedObjectFileMapper* mapper, const ManagedObjectDecoder& document, const ManagedObjectDecoder* userDocument);

    QList<ManagedObjectFileMapper*> mMappers;
    ManagedObjectPlaceholderProvider* mPlaceholders;
    const Model* mModel;
    FileLoadingMode mMode;
    QList<ManagedObjectPtr> mLoadedObjects;
    QSet<ManagedObjectFileMapper*> mFailedMappers;
    QStringList mFailedFiles;
    // Standard primitives rather than Qt's, so the thread sanitizer sees the hand-over.
    std::mutex mMutex;
    std::condition_variable mCondition;
    QList<Result> mQueue;
    StageTimer mIoBound { QStringLiteral("I/O Bound") };
    StageTimer mObjectDecoder { QStringLiteral("Object Decoder") };
    QList<ManagedObjectMapperLoaderWorker*> mWorkers;
    bool mStopping = false;
    int mLargestQueue = 0;
    ManagedObjectReadDocuments* mKept = nullptr;
    ManagedObjectReadDocuments* mSkeletonsKept = nullptr;
    ManagedObjectReadDocuments mGiven;

    friend class ManagedObjectMapperLoaderWorker;
};
