/*
 * Lets scripts read a property's description and value and assign a new value. Both the script
 * method setValue and a direct assignment on an object wrapper end in setValueFromScript(), which
 * parses, checks, clamps and converts before the owner stores anything. Callers test beforehand
 * whether the owner may be edited, since setValueFromScript() does not do so itself. Wrappers are
 * made and resolved through the instance registered for the engine.
 */
#include "Scripting/ManagedPropertyScriptPrototype.h"

#include "DataTypeConversion.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model/PropertyDescriptor.h"
#include "Model/PropertyValueCheck.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QMetaEnum>
#include <QScriptContext>
#include <QScriptEngine>

namespace {

// The values index the name array in the constructor, and SetValue ends its loop. A new attribute
// goes into both places, and one added after SetValue moves the loop's end as well.
enum Attribute
{
    Name = 0,
    Parent,
    DataTypeName,
    DefaultValue,
    Value,
    SetValue
};

// Script entry point for `property.setValue(value)`. It yields true when the value was set. A
// refusal has left a script error pending by the time it returns.
QScriptValue setValue(QScriptContext* context, QScriptEngine*)
{
    ManagedProperty* property = ManagedPropertyScriptPrototype::unwrap(context->thisObject());
    if (!checkScriptCall(context, property != nullptr, "ManagedProperty.setValue", { QStringLiteral("value") }))
        return QScriptValue();
    if (!ManagedObjectScriptPrototype::checkEditable(property->owner(), context))
        return QScriptValue();
    return ManagedPropertyScriptPrototype::setValueFromScript(property, context->argument(0));
}

} // namespace

ManagedPropertyScriptPrototype::ManagedPropertyScriptPrototype(QScriptEngine* engine)
    : ScriptableClass(engine, engine->evaluate(QStringLiteral("sarnel.project.ManagedProperty")))
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine));
    // Discards the exception that a failed evaluate() in the initializer list would otherwise
    // leave for the next script.
    engine->clearExceptions();
    mOwnDataSet = locker.dataSet();
    static const char* const names[] = { "name", "parent", "dataType", "defaultValue", "value", "setValue" };
    for (int id = 0; id <= SetValue; ++id)
        addAttribute(names[id], id);
    WrapperKind<ManagedProperty, ManagedPropertyScriptPrototype>::install(engine, this);
}

// Removes the registration, so that of() cannot return a destroyed instance.
ManagedPropertyScriptPrototype::~ManagedPropertyScriptPrototype()
{
    WrapperKind<ManagedProperty, ManagedPropertyScriptPrototype>::prototypes().remove(engine());
}

ManagedPropertyScriptPrototype* ManagedPropertyScriptPrototype::of(QScriptEngine* engine)
{
    return WrapperKind<ManagedProperty, ManagedPropertyScriptPrototype>::prototypes().value(engine);
}

QScriptValue ManagedPropertyScriptPrototype::wrap(ManagedProperty* property)
{
    ScriptEngineLocker locker(static_cast<QObject*>(engine()));
    return WrapperKind<ManagedProperty, ManagedPropertyScriptPrototype>::wrap(this, property, mOwnDataSet, mTrackedPointers);
}

ManagedProperty* ManagedPropertyScriptPrototype::unwrap(const QScriptValue& value)
{
    return WrapperKind<ManagedProperty, ManagedPropertyScriptPrototype>::unwrap(value);
}

QScriptValue ManagedPropertyScriptPrototype::readValue(QScriptEngine* engine, ManagedProperty* property)
{
    return engine->toScriptValue(property->value());
}

// The order of steps matters: text is parsed first so that the check sees a number, the check runs
// on the unclamped value, and conversion to the declared type comes last. The text "2.5" given to
// a numeric property is stored as a number, while a string property keeps it as text.
bool ManagedPropertyScriptPrototype::setValueFromScript(ManagedProperty* property, const QScriptValue& value)
{
    ManagedObject* owner = property->owner();
    const PropertyDescription* description = property->description();
    // This failure is silent: the result is false but no script error is thrown.
    if (!owner || !description)
        return false;
    QVariant variant = value.toVariant();
    auto* accessors = qobject_cast<PropertyAccessorInterface*>(owner);
    // An owner without the accessor interface, or without a descriptor for this name, skips
    // parsing and clamping. The check and the conversion still apply.
    PropertyDescriptor* descriptor = accessors ? accessors->descriptor(description->name) : nullptr;
    // A text the descriptor cannot read stays a text, for the check to refuse where the property takes a
    // number; a text property takes its text as it is (a snapshot property's descriptor is its target's,
    // which would read a property name as a number).
    const bool text
        = description->dataType == DataType::String || description->dataType == DataType::StringList;
    if (descriptor && !text && variant.type() == QVariant::String) {
        bool parsed = false;
        const QVariant read = descriptor->valueFromString(variant.toString(), &parsed);
        if (parsed)
            variant = read;
    }
    // A value the model does not take is refused with its reason, not stored as the nearest one
    // (a NaN would be clamped to the maximum) nor kept to be saved.
    const QString refusal = propertyValueRefusal(*owner, description->name, variant);
    if (!refusal.isEmpty()) {
        // A script value that is not bound to an engine has no context to throw in, so the caller
        // then learns of the refusal from the result alone.
        if (QScriptEngine* engine = value.engine())
            engine->currentContext()->throwError(QScriptContext::RangeError, refusal);
        return false;
    }
    // Values outside the range were refused above, so this adjusts just those that the check let
    // through.
    if (descriptor && !text)
        variant = descriptor->clampValue(variant);
    owner->setPropertyValue(description->name, convertToDataType(description->dataType, variant));
    return true;
}

QScriptValue ManagedPropertyScriptPrototype::readAttribute(const QScriptValue& wrapper, int id)
{
    // Answered before the wrapper is resolved, so the method exists on a reset wrapper too and
    // reports the invalid object when it is called.
    if (id == SetValue)
        return engine()->newFunction(setValue, 1);
    ManagedProperty* property = unwrap(wrapper);
    if (!property || !property->description())
        return QScriptValue();
    switch (id) {
    case Name:
        return engine()->newVariant(QVariant(property->description()->name));
    case Parent:
        // Wraps the owner anew on each read. The object class must be installed on the same
        // engine.
        return ManagedObjectScriptPrototype::of(engine())->wrap(property->owner());
    case DataTypeName:
        // Scripts see the enumerator's own spelling, so renaming one in DataType changes what they
        // read.
        return QString::fromLatin1(QMetaEnum::fromType<DataType::Type>().valueToKey(property->description()->dataType));
    case DefaultValue:
        return engine()->toScriptValue(property->description()->defaultValue);
    case Value:
        return readValue(engine(), property);
    default:
        return QScriptValue();
    }
}
