#include "ManagedObjectMapperLoaderWorker.h"

#include "ManagedObjectDecoder.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectMapperLoader.h"
#include "ScopedLoadTimer.h"

#include <QFileInfo>

ManagedObjectMapperLoaderWorker::ManagedObjectMapperLoaderWorker(
    ManagedObjectMapperLoader* loader, const Model* model, const QList<ManagedObjectFileMapper*>& mappers)
    : QThread(loader)
    , mLoader(loader)
    , mModel(model)
    , mMappers(mappers)
{
}

void ManagedObjectMapperLoaderWorker::run()
{
    readFiles();
}

void ManagedObjectMapperLoaderWorker::readFiles()
{
    QString suffix;
    ScopedLoadTimer timer;
    for (ManagedObjectFileMapper* mapper : qAsConst(mMappers)) {
        const QString path = mapper->currentLocation();
        if (suffix.isNull() || !path.endsWith(suffix)) {
            suffix = QFileInfo(path).suffix();
            timer.restart(QStringLiteral("Reading .%1").arg(suffix));
        }
        ManagedObjectMapperLoader::Result result;
        result.mapper = mapper;
        result.document = new ManagedObjectDecoder(path, mModel);
        mLoader->queueResult(result);
    }
}
