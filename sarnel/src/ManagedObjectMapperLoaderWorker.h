#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include "ManagedObjectMapperLoader.h"

class ManagedObjectFileMapper;
class Model;

// The reader thread of a mapper loader: reads and parses the files in order.
class ManagedObjectMapperLoaderWorker : public QThread
{
    Q_OBJECT
public:
    // One entry per file: the mapper, the path to read and the path of its per-user file.
    struct File
    {
        ManagedObjectFileMapper* mapper;
        QString path;
        QString userPath;
    };

    ManagedObjectMapperLoaderWorker(
        ManagedObjectMapperLoader* loader, const Model* model, const QList<File>& files);

    // Reads and parses one file (with its per-user file when it is loaded in full) on the
    // calling thread.
    static ManagedObjectMapperLoader::Result read(
        const ManagedObjectMapperLoader* loader, const Model* model, const File& file);

protected:
    void run() override;

private:
    void readFiles();

    ManagedObjectMapperLoader* mLoader;
    const Model* mModel;
    QList<File> mFiles;
};
