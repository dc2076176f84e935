#include "Scripting/ManagedPropertyScriptPrototype.h"

#include "DataTypeConversion.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QMetaEnum>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

enum Attribute
{
    Name = 0,
    Parent,
    DataTypeName,
    DefaultValue,
    Value,
    SetValue
};

QHash<QScriptEngine*, ManagedPropertyScriptPrototype*>& prototypesByEngine()
{
    static QHash<QScriptEngine*, ManagedPropertyScriptPrototype*> table;
    return table;
}

QScriptValue toScript(QScriptEngine* engine, ManagedProperty* const& property)
{
    ManagedPropertyScriptPrototype* prototype = ManagedPropertyScriptPrototype::of(engine);
    return prototype ? prototype->wrap(property) : QScriptValue(QScriptValue::NullValue);
}

void fromScript(const QScriptValue& value, ManagedProperty*& property)
{
    property = ManagedPropertyScriptPrototype::unwrap(value);
}

QScriptValue setValue(QScriptContext* context, QScriptEngine*)
{
    ManagedProperty* property = ManagedPropertyScriptPrototype::unwrap(context->thisObject());
    if (!checkScriptCall(context, property != nullptr, "ManagedProperty.setValue", { QStringLiteral("value") }))
        return QScriptValue();
    ManagedPropertyScriptPrototype::setValueFromScript(property, context->argument(0));
    return true;
}

} // namespace

ManagedPropertyScriptPrototype::ManagedPropertyScriptPrototype(QScriptEngine* engine)
    : ScriptableClass(engine, engine->evaluate(QStringLiteral("sarnel.project.ManagedProperty")))
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine));
    engine->clearExceptions();
    mOwnDataSet = locker.dataSet();
    static const char* const names[] = { "name", "parent", "dataType", "defaultValue", "value", "setValue" };
    for (int id = 0; id <= SetValue; ++id)
        addAttribute(names[id], id);
    qScriptRegisterMetaType<ManagedProperty*>(engine, toScript, fromScript);
    prototypesByEngine().insert(engine, this);
}

ManagedPropertyScriptPrototype::~ManagedPropertyScriptPrototype()
{
    prototypesByEngine().remove(engine());
}

ManagedPropertyScriptPrototype* ManagedPropertyScriptPrototype::of(QScriptEngine* engine)
{
    return prototypesByEngine().value(engine);
}

QScriptValue ManagedPropertyScriptPrototype::wrap(ManagedProperty* property)
{
    if (!property)
        return QScriptValue(QScriptValue::NullValue);
    ScriptEngineLocker locker(static_cast<QObject*>(engine()));
    ManagedObjectDataSet* dataSet = property->owner() ? property->owner()->dataSet() : nullptr;
    auto* tracker = dataSet == mOwnDataSet ? nullptr : mTrackedPointers.trackerFor(dataSet);
    const QVariant data = QVariant::fromValue(TrackedSmartPtr<ManagedProperty>(property, tracker));
    return engine()->newObject(this, engine()->newVariant(data));
}

ManagedProperty* ManagedPropertyScriptPrototype::unwrap(const QScriptValue& value)
{
    if (!dynamic_cast<ManagedPropertyScriptPrototype*>(value.scriptClass()))
        return nullptr;
    return trackedTarget<ManagedProperty>(value);
}

QScriptValue ManagedPropertyScriptPrototype::readValue(QScriptEngine* engine, ManagedProperty* property)
{
    return engine->toScriptValue(property->value());
}

void ManagedPropertyScriptPrototype::setValueFromScript(ManagedProperty* property, const QScriptValue& value)
{
    ManagedObject* owner = property->owner();
    const PropertyDescription* description = property->description();
    if (!owner || !description)
        return;
    QVariant variant = value.toVariant();
    auto* accessors = qobject_cast<PropertyAccessorInterface*>(owner);
    if (PropertyDescriptor* descriptor = accessors ? accessors->descriptor(description->name) : nullptr) {
        if (variant.type() == QVariant::String)
            variant = descriptor->valueFromString(variant.toString());
        variant = descriptor->clampValue(variant);
    }
    owner->setPropertyValue(description->name, convertToDataType(description->dataType, variant));
}

QScriptValue ManagedPropertyScriptPrototype::readAttribute(const QScriptValue& wrapper, int id)
{
    if (id == SetValue)
        return engine()->newFunction(setValue, 1);
    ManagedProperty* property = unwrap(wrapper);
    if (!property || !property->description())
        return QScriptValue();
    switch (id) {
    case Name:
        return engine()->newVariant(QVariant(property->description()->name));
    case Parent:
        return ManagedObjectScriptPrototype::of(engine())->wrap(property->owner());
    case DataTypeName:
        return QString::fromLatin1(QMetaEnum::fromType<DataType::Type>().valueToKey(property->description()->dataType));
    case DefaultValue:
        return engine()->toScriptValue(property->description()->defaultValue);
    case Value:
        return readValue(engine(), property);
    default:
        return QScriptValue();
    }
}
