#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

class Entity;
class Model;
class PropertyDescription;

// One object of an object file as plain data: entity, id, property values by property
// index and destination ids by relationship index.
struct DecodedObjectRecord
{
    Entity* entity = nullptr;
    QUuid id;
    QMap<int, QVariant> properties;
    QMap<int, QList<QUuid>> relationships;
};

// Referenced id outside the file -> inverse relationship name -> referring object id.
using ExternalReferenceIndex = QHash<QUuid, QMultiHash<QByteArray, QUuid>>;
using SearchableValueIndex = QHash<const PropertyDescription*, QSet<QVariant>>;

// Decodes one object file into records without creating any managed object, so it may
// run on a reader thread. The file is read whole and parsed in memory.
class ManagedObjectDecoder
{
public:
    // Reads and parses the file, then decodes it; an unreadable or malformed file gives
    // no records.
    ManagedObjectDecoder(const QString& path, const Model* model);
    // Parses and decodes bytes already in memory.
    ManagedObjectDecoder(const QByteArray& content, const QString& path, const Model* model);

    QString path() const { return mPath; }
    bool isParsed() const { return mParsed; }

    QString serializationModel;
    QList<DecodedObjectRecord> records;
    ExternalReferenceIndex externalReferences;
    QSet<Entity*> entities;
    SearchableValueIndex searchableValues;
    QSet<QUuid> definedIds;

private:
    void decode(const QByteArray& content);

    QString mPath;
    const Model* mModel;
    bool mParsed = false;
};

// Hash of the values a searchable-value index holds (QVariant has no qHash of its own).
uint qHash(const QVariant& value, uint seed = 0);
