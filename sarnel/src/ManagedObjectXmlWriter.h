#pragma once

#include "ManagedObjectPtr.h"

#include <QByteArray>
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
    // The objects writeObject would write of the root, in their order, without writing them.
    static QList<ManagedObject*> objectsWritten(ManagedObject* root, const ManagedObjectWriteFilter& filter);
    // Closes the document; the device stays open for the caller.
    void finish();
    // Why what was written is not a whole object file (a text it cannot hold, named with its object and
    // property), or empty. Such a text is left out, so the rest of the document stays well formed.
    const QString& error() const { return mError; }

private:
    void writeElement(ManagedObject* object);
    void writeValue(const ManagedObject& object, const QByteArray& property, const QString& text);

    std::unique_ptr<QXmlStreamWriter> mStream;
    const ManagedObjectWriteFilter* mFilter = nullptr;
    QSet<ManagedObject*> mWritten;
    QSet<ManagedObject*> mMarked;
    QSet<ManagedObject*> mExamined;
    // Keeps the objects met alive while the writer runs.
    QList<ManagedObjectPtr> mQueue;
    QString mError;
};

// Why an object file cannot hold the text: the first character it cannot store (half of a surrogate
// pair, a control character other than tab, line feed and carriage return, U+FFFE or U+FFFF) with its
// code and its position (from 1); empty when the file can hold the whole text.
QString unstorableTextReason(const QString& text);

// The schema version an object file names in its header, read without decoding the file;
// empty when the file cannot be read or is not an object file. A file that cannot be opened or read gives the
// system's reason in `readError`.
QString readObjectFileHeader(const QString& path, QString* readError = nullptr);
