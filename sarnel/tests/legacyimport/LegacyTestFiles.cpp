/*
 * Writes the input files that the legacy tests decode, and reads converted object files back as
 * plain values that can be compared. readObjectFiles flattens each object into its entity, id,
 * values and lists of linked ids, and lets go of the live objects. The lookups of Converted then
 * work on ids alone and give empty objects when nothing matches.
 */
#include "LegacyTestFiles.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectFileReader.h"
#include "ManagedObjectPlaceholderProvider.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace legacy_test {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion returns from this function only; the calling test goes on without the
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

void writeWave(const QString& path, int frames, int rate)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint32 dataSize = quint32(frames) * 2;
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36. With 22050 frames of 2 bytes it is 36 + 44100 = 44136.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    for (int i = 0; i < frames; ++i)
        out << qint16((i % 100) * 100 - 5000);
    writeFile(path, bytes);
}

QList<ConvertedObject> Converted::ofEntity(const QString& entity) const
{
    QList<ConvertedObject> result;
    for (const ConvertedObject& object : byId) {
        if (object.entity == entity)
            result.append(object);
    }
    return result;
}

// The map is sorted by id, so among objects of the same name the one with the lowest id is
// returned, not the first one read.
ConvertedObject Converted::named(const QString& entity, const QString& name) const
{
    for (const ConvertedObject& object : byId) {
        if (object.entity == entity && object.value("name").toString() == name)
            return object;
    }
    return {};
}

ConvertedObject Converted::first(const ConvertedObject& object, const char* relationship) const
{
    const QList<QUuid> ids = object.linked(relationship);
    return ids.isEmpty() ? ConvertedObject() : byId.value(ids.first());
}

// A linked id that was not read gives an empty object, so the result keeps the length and order of
// the links.
QList<ConvertedObject> Converted::all(const ConvertedObject& object, const char* relationship) const
{
    QList<ConvertedObject> result;
    for (const QUuid& id : object.linked(relationship))
        result.append(byId.value(id));
    return result;
}

void readObjectFiles(Model* schema, const QStringList& paths, Converted& into)
{
    // Links a file stores on one side only, to be added to the other side once all is read.
    struct Inverse
    {
        QUuid object;
        QString relationship;
        QUuid destination;
    };
    QList<Inverse> inverses;
    for (const QString& path : paths) {
        ManagedObjectPlaceholderProvider provider;
        ManagedObjectFileReader reader(schema, &provider, ManagedObjectFileReader::GenericMode);
        ManagedObjectBuildResult built = reader.readFile(path);
        for (const ManagedObjectPtr& object : built.objects) {
            ConvertedObject read;
            read.entity = object->entity() ? object->entity()->name() : QString();
            read.id = object->id();
            for (const ManagedProperty* property : object->properties()) {
                read.values.insert(QString::fromLatin1(property->description()->name), property->value());
            }
            for (ManagedRelationship* relationship : object->relationships()) {
                QList<QUuid> ids;
                const QByteArray inverse = relationship->description()->inverseName;
                for (const ManagedObjectPtr& destination : relationship->storedDestinations()) {
                    ids.append(destination->id());
                    if (!inverse.isEmpty())
                        inverses.append({ destination->id(), QString::fromLatin1(inverse), read.id });
                }
                if (!ids.isEmpty())
                    read.links.insert(QString::fromLatin1(relationship->name()), ids);
                // The read objects link both ways; unlinked they are freed.
                relationship->setStoredDestinations({});
            }
            // An object with an id already present replaces the earlier one, so the last file
            // wins.
            into.byId.insert(read.id, read);
        }
    }
    // Waits until all files are read, because a link may point to an object in a later file. Links
    // to objects in none of the files are passed over.
    for (const Inverse& inverse : qAsConst(inverses)) {
        const auto found = into.byId.find(inverse.object);
        if (found == into.byId.end())
            continue;
        QList<QUuid>& ids = found->links[inverse.relationship];
        // A link that the files store on both sides is already here and must not be listed twice.
        if (!ids.contains(inverse.destination))
            ids.append(inverse.destination);
    }
}

} // namespace legacy_test
