/*
 * Turns Qt variants into script values, and reads script values back as Qt lists and managed
 * objects. Lists and maps are rebuilt recursively: scriptValueFromVariant and
 * scriptArrayFromVariantList call each other for nested data, and a map's prototype entry is
 * checked on the way. Nothing is kept between calls; the caller supplies the engine.
 */
#include "Scripting/ScriptConversions.h"

#include "Framework/Log.h"
#include "ManagedObject.h"

#include <QScriptEngine>
#include <QScriptValueIterator>

namespace {

// The prototypes a map may name; anything else would let outside text pick any object.
const char* const AllowedPrototypes[] = {
    "sarnel.sourceControl.fileInfo",
    "sarnel.project.ManagedObject",
};

// The name must equal a listed one exactly. It is then walked part by part from the global object,
// so "sarnel.project.ManagedObject" takes three property reads. A missing part gives an invalid
// value, which later reads pass along to the object test at the end.
QScriptValue namedPrototype(QScriptEngine* engine, const QString& name)
{
    bool allowed = false;
    for (const char* candidate : AllowedPrototypes)
        allowed = allowed || name == QLatin1String(candidate);
    if (!allowed) {
        writeLog(LogCategoryScripting, LogLevelWarning,
            QStringLiteral("The prototype \"%1\" may not be set on a script object; it was left out.").arg(name));
        return QScriptValue();
    }
    QScriptValue value = engine->globalObject();
    for (const QString& part : name.split(QLatin1Char('.')))
        value = value.property(part);
    return value.isObject() ? value : QScriptValue();
}

} // namespace

QScriptValue scriptValueFromVariant(QScriptEngine* engine, const QVariant& value)
{
    if (value.type() == QVariant::List)
        return scriptArrayFromVariantList(engine, value.toList());
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        QScriptValue object = engine->newObject();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.key() == QLatin1String("__proto__")) {
                // A refused or unresolved name leaves the object with its default prototype, and
                // the entry does not become an ordinary property.
                const QScriptValue prototype = namedPrototype(engine, it.value().toString());
                if (prototype.isValid())
                    object.setPrototype(prototype);
            } else {
                object.setProperty(it.key(), scriptValueFromVariant(engine, it.value()));
            }
        }
        return object;
    }
    // Only variant lists and maps are taken apart above; a string list, for one, is left to the
    // engine's own conversion.
    return engine->toScriptValue(value);
}

QScriptValue scriptArrayFromVariantList(QScriptEngine* engine, const QVariantList& values)
{
    QScriptValue array = engine->newArray(uint(values.size()));
    for (int i = 0; i < values.size(); ++i)
        array.setProperty(quint32(i), scriptValueFromVariant(engine, values.at(i)));
    return array;
}

QScriptValueList scriptArgumentsFromVariantList(QScriptEngine* engine, const QVariantList& values)
{
    QScriptValueList arguments;
    arguments.reserve(values.size());
    for (const QVariant& value : values)
        arguments.append(scriptValueFromVariant(engine, value));
    return arguments;
}

// A hole is kept as an invalid value so that positions still match: length 3 with only index 2 set
// gives three entries, the first two invalid.
QScriptValueList scriptValuesFromArray(const QScriptValue& array)
{
    QScriptValueList values;
    if (!array.isArray())
        return values;
    // The length is read again each time: an element's getter may change it.
    for (quint32 i = 0; i < array.property(QStringLiteral("length")).toUInt32(); ++i)
        values.append(array.property(i));
    return values;
}

QScriptValue scriptArrayFromObjects(QScriptEngine* engine, const QList<ManagedObject*>& objects)
{
    QScriptValue array = engine->newArray(uint(objects.size()));
    for (int i = 0; i < objects.size(); ++i)
        array.setProperty(quint32(i), engine->toScriptValue(objects.at(i)));
    return array;
}

void copyScriptProperties(const QScriptValue& from, QScriptValue& to)
{
    QScriptValueIterator it(from);
    while (it.hasNext()) {
        it.next();
        to.setProperty(it.name(), it.value(), QScriptValue::KeepExistingFlags);
    }
}

// A function runs with `object` as its `this`, so a script may supply either a fixed value or a
// method that computes it.
QScriptValue scriptPropertyOrCall(const QScriptValue& object, const QString& name)
{
    QScriptValue value = object.property(name);
    if (!value.isFunction())
        return value;
    const QScriptValue result = value.call(object);
    return result.isError() ? QScriptValue() : result;
}

ManagedObject* managedObjectFromScriptValue(const QScriptValue& value)
{
    if (ManagedObject* object = qscriptvalue_cast<ManagedObject*>(value))
        return object;
    // A variant that holds a QObject of some other class ends the search with null; the typed
    // pointer is tried only when no QObject comes out.
    if (value.isVariant()) {
        const QVariant variant = value.toVariant();
        if (QObject* object = variant.value<QObject*>())
            return qobject_cast<ManagedObject*>(object);
        return variant.value<ManagedObject*>();
    }
    if (value.isQObject())
        return qobject_cast<ManagedObject*>(value.toQObject());
    return nullptr;
}
