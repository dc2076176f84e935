#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class ManagedObject;
class ManagedObjectWriteFilter;
class QIODevice;
class QXmlStreamWriter;

// Writes objects into one object file: each root and the objects the filter draws into
// the file with it, breadth-first, every object at most once per writer.
class ManagedObjectXmlWriter
{
public:
    ManagedObjectXmlWriter();
    ~ManagedObjectXmlWriter();

    // Starts the document on an open device. The filter may be null only when no object
    // is written (the project file); it must outlive the writer.
    void writeHeader(QIODevice* device, const QString& modelName, const ManagedObjectWriteFilter* filter);
    void writeObject(ManagedObject* root);
    void writeObjects(const QList<ManagedObject*>& roots);
    // Closes the document; the device stays open for the caller.
    void finish();

private:
    void writeElement(ManagedObject* object);

    std::unique_ptr<QXmlStreamWriter> mStream;
    const ManagedObjectWriteFilter* mFilter = nullptr;
    QSet<ManagedObject*> mWritten;
    QSet<ManagedObject*> mMarked;
    QSet<ManagedObject*> mExamined;
    // Keeps the objects met alive while the writer runs.
    QList<ManagedObjectPtr> mQueue;
};

// The schema version an object file names in its header, read without decoding the file;
// empty when the file cannot be read or is not an object file.
QString readObjectFileHeader(const QString& path);
