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
#include <QVector>

#include <algorithm>
#include <memory>

struct FileStamp;
class Entity;
class Model;
class PropertyDescription;
class QMetaEnum;

// Values by schema index, in index order, one per index: a sorted array, since a record holds
// a handful of them and thousands of records are built and freed for every project opened.
template <typename T>
class IndexedValues
{
public:
    using Entry = QPair<int, T>;
    class const_iterator
    {
    public:
        explicit const_iterator(const Entry* at)
            : mAt(at)
        {
        }
        int key() const { return mAt->first; }
        const T& value() const { return mAt->second; }
        const_iterator& operator++()
        {
            ++mAt;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return mAt == other.mAt; }
        bool operator!=(const const_iterator& other) const { return mAt != other.mAt; }

    private:
        const Entry* mAt;
    };

    // Replaces the value an index already has, as a map would.
    void insert(int index, T value)
    {
        auto at = lowerBound(index);
        if (at != mEntries.end() && at->first == index)
            at->second = std::move(value);
        else
            mEntries.insert(at, Entry(index, std::move(value)));
    }
    const_iterator constFind(int index) const
    {
        const auto at = lowerBound(index);
        return at != mEntries.cend() && at->first == index ? const_iterator(at) : cend();
    }
    bool contains(int index) const { return constFind(index) != cend(); }
    T value(int index) const
    {
        const const_iterator at = constFind(index);
        return at != cend() ? at.value() : T();
    }
    int size() const { return mEntries.size(); }
    bool isEmpty() const { return mEntries.isEmpty(); }
    const_iterator cbegin() const { return const_iterator(mEntries.cbegin()); }
    const_iterator cend() const { return const_iterator(mEntries.cend()); }

private:
    typename QVector<Entry>::iterator lowerBound(int index)
    {
        return std::lower_bound(mEntries.begin(), mEntries.end(), index,
            [](const Entry& entry, int wanted) { return entry.first < wanted; });
    }
    typename QVector<Entry>::const_iterator lowerBound(int index) const
    {
        return std::lower_bound(mEntries.cbegin(), mEntries.cend(), index,
            [](const Entry& entry, int wanted) { return entry.first < wanted; });
    }

    QVector<Entry> mEntries;
};

// One object of an object file as plain data: entity, id, property values by property
// index and destination ids by relationship index.
struct DecodedObjectRecord
{
    Entity* entity = nullptr;
    QUuid id;
    IndexedValues<QVariant> properties;
    IndexedValues<QVector<QUuid>> relationships;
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
    // no records. `stamp`, when given, receives the file's size and time as it was read.
    ManagedObjectDecoder(const QString& path, const Model* model, FileStamp* stamp = nullptr);
    // Parses and decodes bytes already in memory.
    ManagedObjectDecoder(const QByteArray& content, const QString& path, const Model* model);
    // The file at `path` decoded, for a file that may be absent (a per-user file): null when
    // there is no regular file there; one that cannot be read gives no records, as above.
    static std::unique_ptr<ManagedObjectDecoder> readIfPresent(const QString& path, const Model* model);

    QString path() const { return mPath; }
    bool isParsed() const { return mParsed; }

    QString serializationModel;
    QVector<DecodedObjectRecord> records;
    ExternalReferenceIndex externalReferences;
    QSet<Entity*> entities;
    SearchableValueIndex searchableValues;
    QSet<QUuid> definedIds;
    // The first class, property or relationship of the file that the model does not know
    // ("Class", "Class.member"); empty when every name was known. Such names are skipped.
    QString firstUnknownName;
    // The class of the file's first object when the model does not know it: the file has no root then.
    QString unknownRootClass;
    // The id text of the first object whose id is no GUID; null when every id is one.
    QString invalidId;
    // The first id that two objects of the file share, with the two objects as the messages name
    // them ("Class \"name\"" or "Class"); a null id when every id is the file's once.
    QUuid duplicateId;
    QString duplicateFirst;
    QString duplicateSecond;
    // Where the text stopped parsing: its line (from 1) and the parser's reason, or a merge
    // conflict's marker found there; line 0 when it parsed.
    int parseErrorLine = 0;
    QString parseError;
    // The system's reason when the file could not be read ("Permission denied"); empty when it was.
    QString readError;
    // Each number's text that reads as no number, as a line naming the file, object, property and text.
    QStringList unconvertedValues;

private:
    // Parses the text in place: a file of a large value is not copied once more for the parser.
    void decode(QByteArray content);
    void noteUnknown(const QString& name);
    void noteUnconverted(const DecodedObjectRecord& record, const PropertyDescription& description, const QString& text);
    // Notes where and why the text did not parse.
    void noteParseError(const QByteArray& content, size_t offset, const QString& reason);
    static QString recordName(const DecodedObjectRecord& record);
    // Logs that a value read for an enumeration property is not one of its values, so the
    // property keeps its default.
    void warnNotEnumerationValue(const DecodedObjectRecord& record, const PropertyDescription& description,
        const QMetaEnum& enumeration, const QVariant& value) const;

    QString mPath;
    const Model* mModel;
    bool mParsed = false;
};

// Hash of the values a searchable-value index holds (QVariant has no qHash of its own).
uint qHash(const QVariant& value, uint seed = 0);
