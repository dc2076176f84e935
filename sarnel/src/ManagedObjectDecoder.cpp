#include "ManagedObjectDecoder.h"

#include "DataTypeConversion.h"
#include "Entity.h"
#include "FileStamp.h"
#include "Model.h"
#include "PropertyDescription.h"
#include "PropertyEnumeration.h"
#include "RelationshipDescription.h"

#include <QDir>
#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The element's "name" attribute for a table look-up, without a copy: the key is pointed at
// the document's text, and one key serves every look-up of a file, so that no header is
// allocated for each property and relationship either.
const QByteArray& rawName(const pugi::xml_node& element, QByteArray& key)
{
    const char* name = element.attribute("name").value();
    key.setRawData(name, uint(qstrlen(name)));
    return key;
}

// The entities of the classes met in one file, so that each class name is converted and
// looked up in the model once per file rather than once per object.
class EntityLookup
{
public:
    explicit EntityLookup(const Model* model)
        : mModel(model)
    {
    }
    Entity* entity(const char* className)
    {
        mKey.setRawData(className, uint(qstrlen(className)));
        const auto known = mKnown.constFind(mKey);
        if (known != mKnown.constEnd())
            return known.value();
        Entity* found = mModel->entity(utf8(className));
        mKnown.insert(QByteArray(className), found);
        return found;
    }

private:
    const Model* mModel;
    QByteArray mKey;
    QHash<QByteArray, Entity*> mKnown;
};

// The enumerations of the Enum and Flags properties met in one file, each looked up in its
// entity's class once per file.
class EnumerationLookup
{
public:
    QMetaEnum enumeration(const Entity* entity, const PropertyDescription* description)
    {
        const QPair<const Entity*, const PropertyDescription*> key(entity, description);
        const auto known = mKnown.constFind(key);
        if (known != mKnown.constEnd())
            return known.value();
        return mKnown.insert(key, propertyEnumeration(*entity, *description)).value();
    }

private:
    QHash<QPair<const Entity*, const PropertyDescription*>, QMetaEnum> mKnown;
};

bool isNumber(DataType::Type type)
{
    return type == DataType::Float || type == DataType::Double || type == DataType::Int || type == DataType::UInt;
}

// Whether a number property's text converts (a text of another type converts whatever it says).
bool readsAsNumber(DataType::Type type, const QVariant& text)
{
    bool ok = true;
    switch (type) {
    case DataType::Float:
    case DataType::Double:
        text.toDouble(&ok);
        break;
    case DataType::Int:
        text.toInt(&ok);
        break;
    case DataType::UInt:
        text.toUInt(&ok);
        break;
    default:
        break;
    }
    return ok;
}

} // namespace

uint qHash(const QVariant& value, uint seed)
{
    // Values of one property share a type, so the text form spreads them well enough.
    if (value.userType() == QMetaType::QStringList)
        return qHash(value.toStringList().join(QChar(0x1f)), seed);
    return qHash(value.toString(), seed) ^ uint(value.userType());
}

ManagedObjectDecoder::ManagedObjectDecoder(const QString& path, const Model* model, FileStamp* stamp)
    : mPath(path)
    , mModel(model)
{
    QByteArray content;
    if (readWholeFile(path, &content, stamp) != WholeFileRead::Read) {
        readError = qt_error_string(errno);
        qWarning("%s", qPrintable(QStringLiteral("Failed to open %1 for read").arg(path)));
        return;
    }
    decode(std::move(content));
}

std::unique_ptr<ManagedObjectDecoder> ManagedObjectDecoder::readIfPresent(const QString& path, const Model* model)
{
    QByteArray content;
    switch (readWholeFile(path, &content)) {
    case WholeFileRead::Read:
        return std::make_unique<ManagedObjectDecoder>(content, path, model);
    case WholeFileRead::Failed:
        return std::make_unique<ManagedObjectDecoder>(path, model);
    case WholeFileRead::Missing:
    case WholeFileRead::NotRegular:
        break;
    }
    return nullptr;
}

ManagedObjectDecoder::ManagedObjectDecoder(const QByteArray& content, const QString& path, const Model* model)
    : mPath(path)
    , mModel(model)
{
    decode(content);
}

void ManagedObjectDecoder::noteUnknown(const QString& name)
{
    if (firstUnknownName.isEmpty())
        firstUnknownName = name;
}

void ManagedObjectDecoder::noteUnconverted(
    const DecodedObjectRecord& record, const PropertyDescription& description, const QString& text)
{
    // A text of megabytes is shown by its start.
    const QString shown = text.size() > 100 ? text.left(text.at(99).isHighSurrogate() ? 99 : 100) + QChar(0x2026) : text;
    unconvertedValues.append(QStringLiteral("The file %1 gives the property %2 of %3 %4 the value \"%5\", which is not a number: "
                                            "%6 is used.")
                                 .arg(QDir::toNativeSeparators(mPath), QString::fromLatin1(description.name), record.entity->name(),
                                     record.id.toString(), shown, convertToDataType(description.dataType, text).toString()));
}

void ManagedObjectDecoder::warnNotEnumerationValue(const DecodedObjectRecord& record,
    const PropertyDescription& description, const QMetaEnum& enumeration, const QVariant& value) const
{
    const QString shown = value.type() == QVariant::StringList
        ? value.toStringList().join(QLatin1String(", "))
        : value.toString();
    qWarning("%s",
        qPrintable(
            QStringLiteral("The file %1 gives the property %2 of object with ID %3 the value \"%4\", "
                           "which is not one of the values of %5. The property keeps its default value.")
                .arg(mPath, record.entity->name() + QLatin1Char('.') + QString::fromLatin1(description.name),
                    record.id.toString(), shown, enumerationName(enumeration))));
}

QString ManagedObjectDecoder::recordName(const DecodedObjectRecord& record)
{
    const int index = record.entity->propertyIndexTable().value(QByteArrayLiteral("name"), -1);
    const QString name = index < 0 ? QString() : record.properties.value(index).toString();
    return name.isEmpty() ? record.entity->name() : QStringLiteral("%1 \"%2\"").arg(record.entity->name(), name);
}

void ManagedObjectDecoder::noteParseError(const QByteArray& content, size_t offset, const QString& reason)
{
    const int end = int(std::min(offset, size_t(content.size())));
    parseErrorLine = 1 + int(std::count(content.constBegin(), content.constBegin() + end, '\n'));
    parseError = reason;
    // A file in UTF-16 (a byte-order mark, or every other byte zero) stops the parser at its first
    // character, with a reason that names none of this.
    const bool utf16Mark = content.startsWith("\xff\xfe") || content.startsWith("\xfe\xff");
    const bool utf16Zeros = content.size() >= 4 && ((content.at(0) == 0) != (content.at(1) == 0))
        && ((content.at(2) == 0) != (content.at(3) == 0));
    if (utf16Mark || utf16Zeros) {
        parseErrorLine = 1;
        parseError = QStringLiteral("the file is written in UTF-16, and a project file must be in UTF-8");
        return;
    }
    // A merge that left its conflict in the file: the first marker line, wherever the parser stopped.
    static const char* const markers[] = { "<<<<<<<", "=======", ">>>>>>>" };
    int line = 1;
    for (int start = 0; start < content.size(); ++line) {
        int next = content.indexOf('\n', start);
        if (next < 0)
            next = content.size();
        const QByteArray text = QByteArray::fromRawData(content.constData() + start, next - start);
        for (const char* marker : markers) {
            if (text.startsWith(marker)) {
                parseErrorLine = line;
                parseError = QStringLiteral("merge conflict marker \"%1\"").arg(QString::fromLatin1(marker));
                return;
            }
        }
        start = next + 1;
    }
}

void ManagedObjectDecoder::decode(QByteArray content)
{
    pugi::xml_document document;
    // The parser works in the text's own buffer (copied first only while another holder shares it),
    // which lives until the records are made. A value of white space only (a name of one space) is kept.
    const pugi::xml_parse_result result = document.load_buffer_inplace(
        content.data(), size_t(content.size()), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    mParsed = bool(result);
    if (!mParsed) {
        // The parser changed the text in place up to where it stopped (terminators where line ends
        // were): the lines are counted in the file as it is on disk, when it still reads.
        QByteArray original;
        const bool reread = !mPath.isEmpty() && readWholeFile(mPath, &original) == WholeFileRead::Read
            && original.size() == content.size();
        noteParseError(reread ? original : content, size_t(result.offset), QString::fromUtf8(result.description()));
    }
    if (!mParsed || !mModel)
        return;

    QByteArray key;
    EntityLookup classes(mModel);
    EnumerationLookup enumerations;
    for (pugi::xml_node objects = document.child("objects"); objects;
         objects = objects.next_sibling("objects")) {
        serializationModel = utf8(objects.attribute("serializationModel").value());
        for (pugi::xml_node object = objects.child("object"); object;
             object = object.next_sibling("object")) {
            Entity* entity = classes.entity(object.attribute("class").value());
            if (!entity) {
                noteUnknown(utf8(object.attribute("class").value()));
                if (records.isEmpty() && unknownRootClass.isNull())
                    unknownRootClass = utf8(object.attribute("class").value());
                continue;
            }
            DecodedObjectRecord record;
            record.entity = entity;
            record.id = QUuid::fromString(QLatin1String(object.attribute("id").value()));
            if (record.id.isNull() && invalidId.isNull())
                invalidId = utf8(object.attribute("id").value());

            const QHash<QByteArray, int>& propertyIndex = entity->propertyIndexTable();
            for (pugi::xml_node property = object.child("property"); property;
                 property = property.next_sibling("property")) {
                const int index = propertyIndex.value(rawName(property, key), -1);
                if (index < 0) {
                    noteUnknown(entity->name() + QLatin1Char('.') + QString::fromUtf8(key));
                    continue;
                }
                QVariant value;
                QStringList list;
                int count = 0;
                for (pugi::xml_node text = property.child("value"); text; text = text.next_sibling("value")) {
                    const QString valueText = utf8(text.child_value());
                    if (count == 0)
                        value = valueText;
                    else {
                        if (count == 1)
                            list.append(value.toString());
                        list.append(valueText);
                    }
                    ++count;
                }
                if (count == 0)
                    continue;
                if (count > 1)
                    value = list;
                const PropertyDescription* description = entity->properties().at(index);
                if (description->dataType == DataType::Enum || description->dataType == DataType::Flags) {
                    // A value the property's enumeration does not have (a damaged file, or one of a
                    // later version) would reach code that takes it as that enumeration.
                    const QMetaEnum enumeration = enumerations.enumeration(entity, description);
                    if (!isEnumerationValue(enumeration, value)) {
                        warnNotEnumerationValue(record, *description, enumeration, value);
                        continue;
                    }
                }
                const QVariant converted = convertToDataType(description->dataType, value);
                // A number's text that does not convert gives 0: only then is it read again.
                if (count == 1 && isNumber(description->dataType) && converted.toDouble() == 0.0
                    && !readsAsNumber(description->dataType, value))
                    noteUnconverted(record, *description, value.toString());
                record.properties.insert(index, converted);
            }

            const QHash<QByteArray, int>& relationshipIndex = entity->relationshipIndexTable();
            for (pugi::xml_node relationship = object.child("relationship"); relationship;
                 relationship = relationship.next_sibling("relationship")) {
                const int index = relationshipIndex.value(rawName(relationship, key), -1);
                if (index < 0) {
                    noteUnknown(entity->name() + QLatin1Char('.') + QString::fromUtf8(key));
                    continue;
                }
                QVector<QUuid> destinations;
                for (pugi::xml_node destination = relationship.child("destination"); destination;
                     destination = destination.next_sibling("destination"))
                    destinations.append(QUuid::fromString(QLatin1String(destination.child_value())));
                record.relationships.insert(index, destinations);
            }

            if (definedIds.contains(record.id)) {
                if (duplicateId.isNull() && !record.id.isNull()) {
                    duplicateId = record.id;
                    for (const DecodedObjectRecord& other : qAsConst(records)) {
                        if (other.id == record.id) {
                            duplicateFirst = recordName(other);
                            break;
                        }
                    }
                    duplicateSecond = recordName(record);
                }
            }
            definedIds.insert(record.id);
            entities.insert(entity);
            for (const PropertyDescription* description : entity->properties()) {
                if (!description->isSearchable)
                    continue;
                const auto it = record.properties.constFind(description->index);
                searchableValues[description].insert(
                    it != record.properties.cend() ? it.value() : description->defaultValue);
            }
            records.append(std::move(record));
        }
    }

    for (const DecodedObjectRecord& record : qAsConst(records)) {
        for (auto it = record.relationships.cbegin(); it != record.relationships.cend(); ++it) {
            const QByteArray& inverseName = record.entity->relationships().at(it.key())->inverseName;
            for (const QUuid& destination : it.value()) {
                if (!definedIds.contains(destination))
                    externalReferences[destination].insert(inverseName, record.id);
            }
        }
    }
}
