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
} // namespace

// The numbers are read from the reader's own text: a variant of a text converts to an int through
// toLongLong (cut to int), to a float through toFloat and to a double through toDouble, which the
// references offer alike.
int readXmlIntValue(QXmlStreamReader& reader)
{
    return readXmlText(reader, [](const QStringRef& text) { return int(text.toLongLong()); });
}

float readXmlFloatValue(QXmlStreamReader& reader)
{
    return readXmlText(reader, [](const QStringRef& text) { return text.toFloat(); });
}

double readXmlDoubleValue(QXmlStreamReader& reader)
{
    return readXmlText(reader, [](const QStringRef& text) { return text.toDouble(); });
}

// A null string for an empty element.
QString readXmlStringValue(QXmlStreamReader& reader)
{
    return readXmlText(reader, copiedText);
}

bool readXmlBoolValue(QXmlStreamReader& reader)
{
    return readXmlText(reader, [](const QStringRef& text) {
        return !(text.isEmpty() || text == QLatin1String("0")
            || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    });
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
