/*
 * Loads object files with two threads: a worker reads and parses them and passes each to
 * queueResult, while decodeObjects takes them from the queue and lets each mapper build its
 * objects. The mutex guards the queue and the stop flag, and one condition variable signals both
 * "a file is waiting" and "there is room". A file whose mapper throws a mapper exception is
 * recorded as failed and the load goes on. Parsed documents can be kept and given to a later load,
 * which then skips the reading.
 */
#include "ManagedObjectMapperLoader.h"

#include "Entity.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/ScopedLoadTimer.h"
#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectFileMapperException.h"
#include "ManagedObjectMapperLoaderWorker.h"

#include <QDebug>

#include <memory>

namespace {

// Totals are in nanoseconds: 2500000 is logged as 2.50ms.
void logStageTotal(const ManagedObjectMapperLoader::StageTimer& stage)
{
    const float ms = float(stage.total) / 1000000.0f;
    qCDebug(zevoLoadTiming).noquote()
        << QStringLiteral("[%1]: Total time is %2ms").arg(stage.name).arg(double(ms), 0, 'f', 2);
}

} // namespace

// Without a valid stamp the document does not count as current, even at the same path.
bool ManagedObjectReadDocument::isCurrentAt(const QString& location) const
{
    return document && location == path && stamp.isValid() && stamp.stillDescribes(location);
}

ManagedObjectMapperLoader::ManagedObjectMapperLoader(ManagedObjectPlaceholderProvider* placeholders,
    const Model* model, const QList<ManagedObjectFileMapper*>& mappers, FileLoadingMode mode)
    : mMappers(mappers)
    , mPlaceholders(placeholders)
    , mModel(model)
    , mMode(mode)
{
}

ManagedObjectMapperLoader::~ManagedObjectMapperLoader()
{
    {
        // A decode that ended early by an exception leaves the reader waiting for room:
        // let it go and drop what it still hands over.
        std::unique_lock<std::mutex> lock(mMutex);
        mStopping = true;
        mCondition.notify_all();
    }
    // Waits without holding the mutex: a worker inside queueResult needs it to see the stop flag,
    // and would otherwise never finish.
    for (ManagedObjectMapperLoaderWorker* worker : qAsConst(mWorkers))
        worker->wait();
    // The workers have ended, so the queue needs no lock here. Its results still own their
    // documents.
    for (const Result& result : qAsConst(mQueue)) {
        delete result.document;
        delete result.userDocument;
    }
    mQueue.clear();
    logStageTotal(mObjectDecoder);
    logStageTotal(mIoBound);
}

// A single worker gets the whole list, which is what keeps the results in the order of the
// mappers.
void ManagedObjectMapperLoader::startWorkers(const QList<ManagedObjectFileMapper*>& mappers)
{
    std::unique_lock<std::mutex> lock(mMutex);
    QList<ManagedObjectMapperLoaderWorker::File> files;
    files.reserve(mappers.size());
    for (ManagedObjectFileMapper* mapper : mappers)
        files.append({ mapper, mapper->currentLocation(), mapper->userFileLocation() });
    auto* worker = new ManagedObjectMapperLoaderWorker(this, mModel, files);
    mWorkers.append(worker);
    worker->start(QThread::InheritPriority);
}

// Takes ownership of both documents. Once the loader is stopping they are freed instead of queued.
void ManagedObjectMapperLoader::queueResult(const Result& result)
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mStopping) {
        delete result.document;
        delete result.userDocument;
        return;
    }
    // With eight files waiting the reader stops here until some are taken. The condition is tested
    // again after each wake-up, since a wait may also end without cause.
    while (mQueue.size() >= kQueueLimit && !mStopping)
        mCondition.wait(lock);
    // The stop may have come during the wait, so it is checked a second time.
    if (mStopping) {
        delete result.document;
        delete result.userDocument;
        return;
    }
    mQueue.append(result);
    mLargestQueue = qMax(mLargestQueue, int(mQueue.size()));
    lock.unlock();
    mCondition.notify_one();
}

void ManagedObjectMapperLoader::decodeObjects()
{
    if (mMappers.isEmpty())
        return;
    QList<ManagedObjectFileMapper*> toRead;
    for (ManagedObjectFileMapper* mapper : qAsConst(mMappers)) {
        if (!mGiven.contains(mapper))
            toRead.append(mapper);
    }
    // A single file to read (a lazily loaded one, a reload) is read here: starting a reader
    // thread costs more than reading it.
    const bool readHere = toRead.size() == 1;
    if (toRead.size() > 1)
        startWorkers(toRead);
    // The reader hands the files over in the order given, so every file is decoded in order.
    QList<Result> taken;
    int next = 0;
    for (ManagedObjectFileMapper* mapper : qAsConst(mMappers)) {
        const auto given = mGiven.constFind(mapper);
        // A given document keeps the stamp of its first reading, and no user file is passed along
        // with it.
        if (given != mGiven.cend()) {
            mObjectDecoder.timer.start();
            mapper->setReadStamp(given->stamp);
            decodeDocument(mapper, *given->document, nullptr);
            mObjectDecoder.total += mObjectDecoder.timer.nsecsElapsed();
            continue;
        }
        if (readHere) {
            decodeResult(ManagedObjectMapperLoaderWorker::read(
                this, mModel, { mapper, mapper->currentLocation(), mapper->userFileLocation() }));
            continue;
        }
        // Takes all waiting files at once, so the lock is needed once per batch: with five
        // waiting, five are decoded before the queue is looked at again.
        if (next == taken.size()) {
            taken.clear();
            next = 0;
            {
                std::unique_lock<std::mutex> lock(mMutex);
                // Ends only when a result arrives, so the reader has to queue one for every file,
                // including those it could not read. Just this waiting counts as I/O time.
                while (mQueue.isEmpty()) {
                    mIoBound.timer.start();
                    mCondition.wait(lock);
                    mIoBound.total += mIoBound.timer.nsecsElapsed();
                }
                taken.swap(mQueue);
            }
            // The swap has emptied the queue, so a reader waiting for room can go on.
            mCondition.notify_one();
        }
        decodeResult(taken.at(next++));
    }
    qCDebug(zevoLoadTiming).noquote() << QStringLiteral("Objects loaded: %1").arg(mLoadedObjects.size());
}

// Owns both documents from here on. The parsed file is freed at the end unless it is moved into
// one of the maps of kept documents.
void ManagedObjectMapperLoader::decodeResult(const Result& result)
{
    mObjectDecoder.timer.start();
    std::unique_ptr<ManagedObjectDecoder> document(result.document);
    std::unique_ptr<ManagedObjectDecoder> userDocument(result.userDocument);
    // The file as it was opened: what a bank build compares with the file at its end.
    result.mapper->setReadStamp(result.stamp.isValid() ? result.stamp : FileStamp::of(document->path()));
    decodeDocument(result.mapper, *document, userDocument.get());
    ManagedObjectReadDocuments* keep = mKept;
    // mKept takes precedence. The other map gets a file only in a lazy load and only if its first
    // record's entity can be loaded lazily; that record decides for the whole file.
    if (!keep && mSkeletonsKept && mMode == FileLoadingMode::LazyLoad && !document->records.isEmpty()
        && document->records.first().entity->isLazyLoadSupported().toBool())
        keep = mSkeletonsKept;
    // Has to come after decoding, which is when a failure becomes known. A failed or unparsed file
    // is not kept.
    if (keep && document->isParsed() && !mFailedMappers.contains(result.mapper)) {
        ManagedObjectReadDocument& kept = (*keep)[result.mapper];
        kept.path = document->path();
        kept.stamp = result.stamp;
        kept.document = std::move(document);
    }
    // Freed before the timer is read, so that freeing counts as decoding time.
    document.reset();
    mObjectDecoder.total += mObjectDecoder.timer.nsecsElapsed();
}

void ManagedObjectMapperLoader::decodeDocument(
    ManagedObjectFileMapper* mapper, const ManagedObjectDecoder& document, const ManagedObjectDecoder* userDocument)
{
    try {
        const QList<ManagedObjectPtr> objects = mapper->decode(mPlaceholders, document, mMode, userDocument);
        mLoadedObjects += objects;
    } catch (const ManagedObjectFileMapperException& exception) {
        qWarning("%s", qPrintable(exception.message()));
        // A build machine reads no log: on the command line the file is named where the run reports.
        if (isCommandLineMode())
            printErrorToCommandLine(exception.message());
        mFailedMappers.insert(mapper);
        mFailedFiles.append(exception.path());
    }
    // Sent for failed files too, so the steps add up: three mappers give three signals of 1 out of
    // 3.
    emit progressMade(1, mMappers.size());
}
