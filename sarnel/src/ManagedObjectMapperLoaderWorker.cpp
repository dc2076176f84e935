#include "ManagedObjectMapperLoaderWorker.h"

#include "Entity.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectMapperLoader.h"
#include "ScopedLoadTimer.h"

#include <QFileInfo>

ManagedObjectMapperLoaderWorker::ManagedObjectMapperLoaderWorker(
    ManagedObjectMapperLoader* loader, const Model* model, const QList<File>& files)
    : QThread(loader)
    , mLoader(loader)
    , mModel(model)
    , mFiles(files)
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
    for (const File& file : qAsConst(mFiles)) {
        const QString& path = file.path;
        if (suffix.isNull() || !path.endsWith(suffix)) {
            suffix = QFileInfo(path).suffix();
            timer.restart(QStringLiteral("Reading .%1").arg(suffix));
        }
        mLoader->queueResult(read(mLoader, mModel, file));
    }
}

ManagedObjectMapperLoader::Result ManagedObjectMapperLoaderWorker::read(
    const ManagedObjectMapperLoader* loader, const Model* model, const File& file)
{
    ManagedObjectMapperLoader::Result result;
    result.mapper = file.mapper;
    // Stamped as it is opened, before it is read: a kept document of a file changed while it was
    // read is not taken for the file's content later.
    result.document = new ManagedObjectDecoder(file.path, model, &result.stamp);
    // The per-user file is parsed here too, so the decoding thread does no file work.
    const bool full = !result.document->records.isEmpty()
        && (loader->mMode == FileLoadingMode::FullLoad
            || !result.document->records.first().entity->isLazyLoadSupported().toBool());
    if (full && !file.userPath.isEmpty())
        result.userDocument = ManagedObjectDecoder::readIfPresent(file.userPath, model).release();
    return result;
}
