#include "LegacyValueReaders.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "Model.h"

#include <QVariant>
#include <QXmlStreamReader>

namespace {
// What QStringRef::toString gives, always in a string of its own. toString hands out the reader's
// whole text buffer when the text fills it: the reader then copies the buffer again at the next
// token, and the value kept holds the buffer's full room.
QString copiedText(const QStringRef& text)
{
    return text.string() ? QString(text.unicode(), text.size()) : QString();
}

// The element's text, or a null string for an empty element. The reader is left after the
// element's end tag, also when the element holds elements instead of text.
QString readElementString(QXmlStreamReader& reader)
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement || reader.hasError())
        return QString();
    if (token == QXmlStreamReader::StartElement) {
        reader.skipCurrentElement();
        reader.skipCurrentElement();
        return QString();
    }
    QString text = reader.isCharacters() ? copiedText(reader.text()) : QString();
    reader.skipCurrentElement();
    return text;
}

// As a variant, so that numbers convert as variants do (an empty element reads as 0).
QVariant readElementText(QXmlStreamReader& reader)
{
    QString text = readElementString(reader);
    return text.isNull() ? QVariant() : QVariant(std::move(text));
}
} // namespace

int readXmlIntValue(QXmlStreamReader& reader)
{
    return readElementText(reader).toInt();
}

float readXmlFloatValue(QXmlStreamReader& reader)
{
    return readElementText(reader).toFloat();
}

double readXmlDoubleValue(QXmlStreamReader& reader)
{
    return readElementText(reader).toDouble();
}

QString readXmlStringValue(QXmlStreamReader& reader)
{
    return readElementString(reader);
}

bool readXmlBoolValue(QXmlStreamReader& reader)
{
    const QString text = readElementString(reader);
    if (text.isEmpty() || text == QLatin1String("0")
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

ManagedObjectPtr createGenericInstanceByName(Model* model, const QString& entityName, const QUuid& id)
{
    Entity* entity = model ? model->entity(entityName) : nullptr;
    return entity ? ManagedObjectPtr(entity->createGenericInstance(id)) : ManagedObjectPtr();
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}
