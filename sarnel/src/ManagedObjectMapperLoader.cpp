#include "ManagedObjectMapperLoader.h"

#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectFileMapperException.h"
#include "ManagedObjectMapperLoaderWorker.h"

#include <QDebug>
#include <QMutexLocker>

#include <memory>

namespace {

void logStageTotal(const ManagedObjectMapperLoader::StageTimer& stage)
{
    const float ms = float(stage.total) / 1000000.0f;
    qDebug().noquote()
        << QStringLiteral("[%1]: Total time is %2ms").arg(stage.name).arg(double(ms), 0, 'f', 2);
}

} // namespace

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
        QMutexLocker lock(&mMutex);
        mStopping = true;
        mCondition.wakeAll();
    }
    for (ManagedObjectMapperLoaderWorker* worker : qAsConst(mWorkers))
        worker->wait();
    for (const Result& result : qAsConst(mQueue)) {
        delete result.document;
        delete result.userDocument;
    }
    mQueue.clear();
    logStageTotal(mObjectDecoder);
    logStageTotal(mIoBound);
}

void ManagedObjectMapperLoader::startWorkers()
{
    QMutexLocker lock(&mMutex);
    QList<ManagedObjectMapperLoaderWorker::File> files;
    files.reserve(mMappers.size());
    for (ManagedObjectFileMapper* mapper : qAsConst(mMappers))
        files.append({ mapper, mapper->currentLocation(), mapper->userFileLocation() });
    auto* worker = new ManagedObjectMapperLoaderWorker(this, mModel, files);
    mWorkers.append(worker);
    worker->start(QThread::InheritPriority);
}

void ManagedObjectMapperLoader::queueResult(const Result& result)
{
    QMutexLocker lock(&mMutex);
    if (mStopping) {
        delete result.document;
        delete result.userDocument;
        return;
    }
    while (mQueue.size() >= kQueueLimit && !mStopping)
        mCondition.wait(&mMutex);
    if (mStopping) {
        delete result.document;
        delete result.userDocument;
        return;
    }
    mQueue.append(result);
    mLargestQueue = qMax(mLargestQueue, int(mQueue.size()));
    lock.unlock();
    mCondition.wakeOne();
}

void ManagedObjectMapperLoader::decodeObjects()
{
    if (mMappers.isEmpty())
        return;
    // A single file (a lazily loaded one, a reload) is read here: starting a reader thread
    // costs more than reading it.
    if (mMappers.size() == 1) {
        ManagedObjectFileMapper* mapper = mMappers.first();
        decodeResult(ManagedObjectMapperLoaderWorker::read(
            this, mModel, { mapper, mapper->currentLocation(), mapper->userFileLocation() }));
        qDebug().noquote() << QStringLiteral("Objects loaded: %1").arg(mLoadedObjects.size());
        return;
    }
    startWorkers();
    int decoded = 0;
    while (decoded < mMappers.size()) {
        QList<Result> taken;
        {
            QMutexLocker lock(&mMutex);
            while (mQueue.isEmpty()) {
                mIoBound.timer.start();
                mCondition.wait(&mMutex);
                mIoBound.total += mIoBound.timer.nsecsElapsed();
            }
            taken.swap(mQueue);
        }
        mCondition.wakeOne();
        for (const Result& result : qAsConst(taken)) {
            decodeResult(result);
            ++decoded;
        }
    }
    qDebug().noquote() << QStringLiteral("Objects loaded: %1").arg(mLoadedObjects.size());
}

void ManagedObjectMapperLoader::decodeResult(const Result& result)
{
    mObjectDecoder.timer.start();
    std::unique_ptr<ManagedObjectDecoder> document(result.document);
    std::unique_ptr<ManagedObjectDecoder> userDocument(result.userDocument);
    try {
        const QList<ManagedObjectPtr> objects
            = result.mapper->decode(mPlaceholders, *document, mMode, userDocument.get());
        mLoadedObjects += objects;
    } catch (const ManagedObjectFileMapperException& exception) {
        qWarning("%s", qPrintable(exception.message()));
        mFailedMappers.insert(result.mapper);
    }
    document.reset();
    emit progressMade(1, mMappers.size());
    mObjectDecoder.total += mObjectDecoder.timer.nsecsElapsed();
}
