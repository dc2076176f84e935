#pragma once

#include "ManagedObjectPtr.h"

#include <QString>

class Model;
class QUuid;
class QXmlStreamReader;

// Element readers of the legacy project reader; each stands on a start element, reads its
// text and leaves the reader after the element (or on the end of an empty element).
int readXmlIntValue(QXmlStreamReader& reader);
float readXmlFloatValue(QXmlStreamReader& reader);
double readXmlDoubleValue(QXmlStreamReader& reader);
QString readXmlStringValue(QXmlStreamReader& reader);
// False for an empty text, "0" and "false" in any letter case; true otherwise.
bool readXmlBoolValue(QXmlStreamReader& reader);

// A generic instance of the model's entity with that name; null for an unknown name.
ManagedObjectPtr createGenericInstanceByName(Model* model, const QString& entityName, const QUuid& id);
// The name alone for an empty folder, else folder "/" name.
QString joinPath(const QString& folder, const QString& name);
