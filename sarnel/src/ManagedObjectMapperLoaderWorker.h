#pragma once

#include <QList>
#include <QThread>

class ManagedObjectFileMapper;
class ManagedObjectMapperLoader;
class Model;

// The reader thread of a mapper loader: reads and parses the files in order.
class ManagedObjectMapperLoaderWorker : public QThread
{
    Q_OBJECT
public:
    ManagedObjectMapperLoaderWorker(ManagedObjectMapperLoader* loader, const Model* model,
        const QList<ManagedObjectFileMapper*>& mappers);

protected:
    void run() override;

private:
    void readFiles();

    ManagedObjectMapperLoader* mLoader;
    const Model* mModel;
    QList<ManagedObjectFileMapper*> mMappers;
};
