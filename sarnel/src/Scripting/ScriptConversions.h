#pragma once

#include <QList>
#include <QScriptValue>
#include <QScriptValueList>
#include <QVariant>

class ManagedObject;
class QObject;
class QScriptEngine;

// Conversions between Qt values and script values shared by the script objects; each is called
// with the engine of a held lock.

// Lists become arrays and maps objects, element by element. A map's "__proto__" entry names the
// new object's prototype by a dotted path from the global object (only the two support objects
// that scripts may derive from); it is never evaluated.
QScriptValue scriptValueFromVariant(QScriptEngine* engine, const QVariant& value);
QScriptValue scriptArrayFromVariantList(QScriptEngine* engine, const QVariantList& values);
QScriptValueList scriptArgumentsFromVariantList(QScriptEngine* engine, const QVariantList& values);
// Elements 0, 1, ... while the index is below the array's length; empty for a non-array.
QScriptValueList scriptValuesFromArray(const QScriptValue& array);
QScriptValue scriptArrayFromObjects(QScriptEngine* engine, const QList<ManagedObject*>& objects);
// Sets every own property of `from` by name on `to`.
void copyScriptProperties(const QScriptValue& from, QScriptValue& to);
// The property, or the result of calling it when it is a function (invalid for an Error result).
QScriptValue scriptPropertyOrCall(const QScriptValue& object, const QString& name);
ManagedObject* managedObjectFromScriptValue(const QScriptValue& value);
