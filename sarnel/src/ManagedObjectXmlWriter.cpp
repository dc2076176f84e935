#include "ManagedObjectXmlWriter.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectWriteFilter.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "PropertyDescription.h"

#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

ManagedObjectXmlWriter::ManagedObjectXmlWriter() = default;

ManagedObjectXmlWriter::~ManagedObjectXmlWriter() = default;

void ManagedObjectXmlWriter::writeHeader(
    QIODevice* device, const QString& modelName, const ManagedObjectWriteFilter* filter)
{
    mFilter = filter;
    mStream = std::make_unique<QXmlStreamWriter>(device);
    mStream->setAutoFormatting(true);
    mStream->setAutoFormattingIndent(4);
    mStream->writeStartDocument(QStringLiteral("1.0"));
    mStream->writeStartElement(QStringLiteral("objects"));
    mStream->writeAttribute(QStringLiteral("serializationModel"), modelName);
}

void ManagedObjectXmlWriter::writeObject(ManagedObject* root)
{
    if (!root || !mStream || !mFilter || mWritten.contains(root))
        return;
    mQueue.clear();
    mQueue.append(ManagedObjectPtr(root));
    mMarked.insert(root);
    for (int i = 0; i < mQueue.size(); ++i) {
        ManagedObject* object = mQueue.at(i).data();
        if (mMarked.contains(object) && !mWritten.contains(object)) {
            writeElement(object);
            mWritten.insert(object);
        }
        if (mExamined.contains(object))
            continue;
        for (const ManagedRelationship* relationship : object->relationships()) {
            const bool embed = mFilter->embedDestinations(*relationship);
            if (!embed && !mFilter->visitDestinations(*relationship))
                continue;
            for (ManagedObject* destination : relationship->destinations(true)) {
                mQueue.append(ManagedObjectPtr(destination));
                if (embed)
                    mMarked.insert(destination);
            }
        }
        mExamined.insert(object);
    }
    mQueue.clear();
}

void ManagedObjectXmlWriter::writeObjects(const QList<ManagedObject*>& roots)
{
    for (ManagedObject* root : roots)
        writeObject(root);
}

void ManagedObjectXmlWriter::writeElement(ManagedObject* object)
{
    const Entity* entity = object->entity();
    if (!entity)
        return;
    QXmlStreamWriter& stream = *mStream;
    stream.writeStartElement(QStringLiteral("object"));
    stream.writeAttribute(QStringLiteral("class"), entity->name());
    stream.writeAttribute(QStringLiteral("id"), object->id().toString());

    for (const ManagedProperty* property : object->properties()) {
        if (!mFilter->includeProperty(*property))
            continue;
        stream.writeStartElement(QStringLiteral("property"));
        stream.writeAttribute(QStringLiteral("name"), QString::fromLatin1(property->description()->name));
        const QVariant text = property->valueText();
        if (text.userType() == QMetaType::QStringList) {
            const QStringList entries = text.toStringList();
            for (const QString& entry : entries) {
                if (!entry.isEmpty())
                    stream.writeTextElement(QStringLiteral("value"), entry);
            }
        } else {
            const QString value = text.toString();
            if (!value.isEmpty())
                stream.writeTextElement(QStringLiteral("value"), value);
        }
        stream.writeEndElement();
    }

    for (const ManagedRelationship* relationship : object->relationships()) {
        if (!mFilter->includeRelationship(*relationship))
            continue;
        stream.writeStartElement(QStringLiteral("relationship"));
        stream.writeAttribute(QStringLiteral("name"), QString::fromLatin1(relationship->name()));
        for (const ManagedObjectPtr& destination : relationship->storedDestinations())
            stream.writeTextElement(QStringLiteral("destination"), destination->id().toString());
        stream.writeEndElement();
    }
    stream.writeEndElement();
}

void ManagedObjectXmlWriter::finish()
{
    if (!mStream)
        return;
    mStream->writeEndElement();
    mStream->writeEndDocument();
    mStream.reset();
}

QString readObjectFileHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("objects"))
            return QString();
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString version = attributes.value(QLatin1String("managedObjectVersionString")).toString();
        if (!version.isEmpty())
            return version;
        return attributes.value(QLatin1String("serializationModel")).toString();
    }
    return QString();
}
