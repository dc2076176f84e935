#pragma once

#include "ManagedObjectPtr.h"

#include <QString>
#include <QXmlStreamReader>

class Model;
class QUuid;

// Element readers of the legacy project reader; each stands on a start element, reads its
// text and leaves the reader after the element (or on the end of an empty element).
// Numbers read as a variant holding the text converts (an empty element reads as 0).
int readXmlIntValue(QXmlStreamReader& reader);
float readXmlFloatValue(QXmlStreamReader& reader);
double readXmlDoubleValue(QXmlStreamReader& reader);
QString readXmlStringValue(QXmlStreamReader& reader);
// False for an empty text, "0" and "false" in any letter case; true otherwise.
bool readXmlBoolValue(QXmlStreamReader& reader);

// Hands the element's text to `use` while the reader still holds it (no copy is made), and
// returns what `use` returns. The text is a null reference for an empty element and for one
// whose first child is no text. The reader is left as the readers above leave it.
template <typename Use> auto readXmlText(QXmlStreamReader& reader, Use use) -> decltype(use(QStringRef()))
{
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement || reader.hasError())
        return use(QStringRef());
    if (token == QXmlStreamReader::StartElement) {
        reader.skipCurrentElement();
        reader.skipCurrentElement();
        return use(QStringRef());
    }
    auto result = use(reader.isCharacters() ? reader.text() : QStringRef());
    reader.skipCurrentElement();
    return result;
}

// A generic instance of the model's entity with that name; null for an unknown name.
ManagedObjectPtr createGenericInstanceByName(Model* model, const QString& entityName, const QUuid& id);
// The name alone for an empty folder, else folder "/" name.
QString joinPath(const QString& folder, const QString& name);
