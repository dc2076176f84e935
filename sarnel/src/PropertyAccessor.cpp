/*
 * Reads and writes one named property of an object, stored either as a Qt property or as a managed
 * property, and repeats each edit on the equivalent objects that a BulkEditWatcher reports. Every
 * such object gets an accessor of its own, kept in mAnalogousAccessors. An edit starts with
 * beginEdit(), which stores the start values, and goes on with setValue(), which writes the target
 * first and then passes on either the written value or an offset. The update state and the
 * suppress flag keep that list stable and its signals few while a write runs.
 */
#include "PropertyAccessor.h"

#include "BulkEditWatcher.h"
#include "DataTypeConversion.h"
#include "FatalError.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescription.h"

#include <QGuiApplication>
#include <QHash>
#include <QMetaProperty>

PropertyAccessor::PropertyAccessor(QObject* object, const QByteArray& propertyName, QObject* parent)
    : QObject(parent)
    , mObject(object)
    , mBulkEditWatcher(new BulkEditWatcher(this))
{
    if (object) {
        const bool hasQtProperty = object->metaObject()->indexOfProperty(propertyName.constData()) >= 0;
        auto* managed = qobject_cast<ManagedObject*>(object);
        // A name that neither kind of property knows leaves mPropertyName null; value() then gives
        // an invalid QVariant and writeValue() does nothing.
        if (hasQtProperty || (managed && managed->property(propertyName)))
            mPropertyName = propertyName;
    }
    mBulkEditWatcher->setTarget(managedObject());
    connect(mBulkEditWatcher, &BulkEditWatcher::equivalentObjectsChanged, this,
        &PropertyAccessor::updateAnalogousProperties);
    auto* interface = qobject_cast<PropertyAccessorInterface*>(object);
    // A null object ends here too, as the cast of null gives null, so past this point both the
    // object and its interface exist.
    if (!interface) {
        qFatal("%s",
            qPrintable(QStringLiteral("PropertyAccessor: %1 is not a PropertyAccessorInterface")
                           .arg(object ? QString::fromLatin1(object->metaObject()->className())
                                       : QStringLiteral("(null)"))));
    }
    connectValueNotification();
    if (PropertyDescriptor* propertyDescriptor = interface->descriptor(mPropertyName)) {
        connect(propertyDescriptor, &PropertyDescriptor::displayNameChanged, this,
            &PropertyAccessor::displayNameChanged);
        connect(propertyDescriptor, &PropertyDescriptor::defaultValueChanged, this,
            &PropertyAccessor::defaultValueChanged);
    }
}

ManagedObject* PropertyAccessor::managedObject() const
{
    return qobject_cast<ManagedObject*>(mObject);
}

int PropertyAccessor::metaPropertyIndex() const
{
    return mObject ? mObject->metaObject()->indexOfProperty(mPropertyName.constData()) : -1;
}

void PropertyAccessor::connectValueNotification()
{
    if (mPropertyName.isNull())
        return;
    const int index = metaPropertyIndex();
    if (index >= 0) {
        const QMetaProperty property = mObject->metaObject()->property(index);
        if (property.hasNotifySignal()) {
            // The notify signal is known only by its index at run time, so the slot is looked up
            // by its text. Renaming emitValueChanged() or giving it parameters would still
            // compile, but the lookup would give -1 and no change would be reported.
            const int slot = metaObject()->indexOfSlot("emitValueChanged()");
            QMetaObject::connect(mObject, property.notifySignalIndex(), this, slot);
        }
        return;
    }
    // This signal reports a change of any managed property, so the receiving slot has to pick out
    // the one with this name.
    if (ManagedObject* managed = managedObject())
        connect(managed, &ManagedObject::propertyChangedAtIndex, this,
            &PropertyAccessor::emitValueChangedForPropertyIndex);
}

PropertyDescriptor* PropertyAccessor::descriptor() const
{
    auto* interface = qobject_cast<PropertyAccessorInterface*>(mObject);
    return interface ? interface->descriptor(mPropertyName) : nullptr;
}

void PropertyAccessor::setBulkEditModel(BulkEditModel* model)
{
    mBulkEditWatcher->setBulkEditModel(model);
}

bool PropertyAccessor::isReadOnly() const
{
    // beginEdit() and assignValue() ask this first; where it is true, neither does anything.
    return false;
}

QString PropertyAccessor::displayName() const
{
    PropertyDescriptor* propertyDescriptor = descriptor();
    return propertyDescriptor ? propertyDescriptor->displayName() : QString();
}

bool PropertyAccessor::isScopedIn() const
{
    return true;
}

bool PropertyAccessor::isScopable() const
{
    return false;
}

void PropertyAccessor::scopeIn() { }

void PropertyAccessor::scopeOut() { }

QVariant PropertyAccessor::value() const
{
    return mPropertyName.isNull() ? QVariant() : readProperty(mObject, mPropertyName);
}

void PropertyAccessor::writeValue(const QVariant& value)
{
    if (!mPropertyName.isNull())
        writeProperty(mObject, mPropertyName, value, descriptor());
}

QVariant PropertyAccessor::readProperty(QObject* object, const QByteArray& name)
{
    if (!object || name.isEmpty())
        return QVariant();
    // A Qt property wins over a managed property of the same name.
    if (object->metaObject()->indexOfProperty(name.constData()) >= 0)
        return object->property(name.constData());
    if (auto* managed = qobject_cast<ManagedObject*>(object)) {
        if (const ManagedProperty* property = managed->property(name))
            return property->value();
    }
    return QVariant();
}

void PropertyAccessor::writeProperty(
    QObject* object, const QByteArray& name, const QVariant& value, PropertyDescriptor* descriptor)
{
    if (!object || name.isEmpty())
        return;
    // Limits are applied before the route is chosen, so both kinds of property get the constrained
    // value; without a descriptor the value passes unchanged.
    const QVariant constrained = descriptor ? descriptor->clampValue(value) : value;
    // A Qt property without a setter (a parameter's cursor position reads through one) is written
    // as the managed property of that name.
    const int index = object->metaObject()->indexOfProperty(name.constData());
    if (index >= 0 && object->metaObject()->property(index).isWritable()) {
        object->setProperty(name.constData(), constrained);
        return;
    }
    if (auto* managed = qobject_cast<ManagedObject*>(object)) {
        if (const ManagedProperty* property = managed->property(name)) {
            // Only the managed route converts to the stored data type; -1 stands for a property
            // without a description.
            const int dataType = property->description() ? property->description()->dataType : -1;
            managed->setPropertyValue(name, convertToDataType(dataType, constrained));
        }
    }
}

void PropertyAccessor::storeEditStartValue()
{
    mValueAtBeginEdit = value();
}

void PropertyAccessor::configureAnalogousAccessor(PropertyAccessor*) { }

bool PropertyAccessor::isShiftHeld()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

void PropertyAccessor::beginEdit()
{
    if (isReadOnly())
        return;
    storeEditStartValue();
    // Accessors parented to this one store their own start values, which a relative edit needs
    // later. The cast skips other children, such as the watcher.
    for (QObject* child : children()) {
        if (auto* accessor = qobject_cast<PropertyAccessor*>(child))
            accessor->beginEdit();
    }
}

void PropertyAccessor::setValue(const QVariant& value)
{
    // Shift is sampled at each call, so pressing or releasing it during one edit switches between
    // relative and absolute.
    assignValue(value, isShiftHeld());
}

void PropertyAccessor::assignValue(const QVariant& newValue, bool relative)
{
    if (isReadOnly())
        return;
    // While this is set, updateAnalogousProperties() only notes that a rebuild is wanted.
    // Otherwise a write that changes the set of equivalent objects could delete accessors that the
    // loop below still uses.
    mUpdateState = Writing;
    writeValue(newValue);
    if (!mAnalogousAccessors.isEmpty()) {
        // What the target reports now, after constraint and conversion.
        const QVariant written = value();
        // The change is measured from the start of the edit and not from the previous write, so
        // repeated calls do not add up. With a start of 4 and a request of 12 clamped to 10, it is
        // 6, not 8. Values that do not convert to a number count as 0.
        const QVariant change(written.toFloat() - mValueAtBeginEdit.toFloat());
        PropertyDescriptor* propertyDescriptor = descriptor();
        // Each write below can make its accessor emit valueChanged; the flag folds these into the
        // single signal after the loop.
        mSuppressAnalogousSignal = true;
        const QList<PropertyAccessor*> accessors = mAnalogousAccessors;
        for (PropertyAccessor* accessor : accessors) {
            // With a target moved from 2 to 5 and another object that began at 10, the relative
            // branch passes 10, 5 and 3 to offsetValue(), while the other branch simply writes 5.
            if (relative && propertyDescriptor) {
                accessor->assignValue(
                    propertyDescriptor->offsetValue(accessor->valueAtBeginEdit(), written, change),
                    isShiftHeld());
            } else {
                accessor->assignValue(written, isShiftHeld());
            }
        }
        mSuppressAnalogousSignal = false;
        emit analogousValuesChanged();
    }
    // The state is saved before the reset, because the postponed rebuild runs only when it finds
    // Idle.
    const int state = mUpdateState;
    mUpdateState = Idle;
    if (state == RebuildRequested)
        updateAnalogousProperties();
}

void PropertyAccessor::setValueAsString(const QString& text)
{
    beginEdit();
    PropertyDescriptor* propertyDescriptor = descriptor();
    if (!propertyDescriptor) {
        assignValue(QVariant(text), false);
        return;
    }
    bool ok = false;
    const QVariant parsed = propertyDescriptor->valueFromString(text, &ok);
    // Text that does not parse writes nothing. Typed values are absolute for this accessor even
    // while Shift is held.
    if (ok)
        assignValue(parsed, false);
}

void PropertyAccessor::resetValue()
{
    PropertyDescriptor* propertyDescriptor = descriptor();
    assignValue(propertyDescriptor ? propertyDescriptor->defaultValue() : QVariant(), false);
}

QString PropertyAccessor::valueAsString(const QVariant& value, int precision, bool flag) const
{
    if (PropertyDescriptor* propertyDescriptor = descriptor())
        return propertyDescriptor->valueToString(value, precision, flag);
    return this->value().toString();
}

QList<QVariant> PropertyAccessor::analogousValues() const
{
    QList<QVariant> values;
    for (PropertyAccessor* accessor : mAnalogousAccessors) {
        const QVariant value = accessor->value();
        // Invalid values are dropped, so the result can be shorter than the accessor list and its
        // positions need not match.
        if (value.isValid())
            values.append(value);
    }
    return values;
}

void PropertyAccessor::emitValueChanged()
{
    emit valueChanged(value());
}

void PropertyAccessor::emitValueChangedForPropertyIndex(int index)
{
    ManagedObject* managed = managedObject();
    // The index is a position in the object's property list and is checked before use; the
    // description's name then decides whether the change concerns this accessor.
    if (!managed || index < 0 || index >= managed->properties().size())
        return;
    const ManagedProperty* property = managed->properties().at(index);
    if (property && property->description() && property->description()->name == mPropertyName)
        emit valueChanged(value());
}

void PropertyAccessor::emitAnalogousValuesChanged()
{
    if (!mSuppressAnalogousSignal)
        emit analogousValuesChanged();
}

void PropertyAccessor::updateAnalogousProperties()
{
    if (mUpdateState != Idle) {
        mUpdateState = RebuildRequested;
        return;
    }
    // Accessors are reused by object, so those that stay keep their start values and connections.
    // With accessors for A and B and equivalents B and C, B is taken over, C is created, and A
    // remains in the hash to be deleted at the end.
    QHash<ManagedObject*, PropertyAccessor*> existing;
    for (PropertyAccessor* accessor : mAnalogousAccessors)
        existing.insert(qobject_cast<ManagedObject*>(accessor->object()), accessor);
    mAnalogousAccessors.clear();
    for (ManagedObject* object : mBulkEditWatcher->equivalentObjects()) {
        if (PropertyAccessor* accessor = existing.take(object)) {
            mAnalogousAccessors.append(accessor);
            continue;
        }
        auto* interface = qobject_cast<PropertyAccessorInterface*>(object);
        if (!interface)
            continue;
        PropertyAccessor* accessor = interface->createPropertyAccessor(mPropertyName, this);
        if (!accessor)
            continue;
        // Runs once for each new accessor, before its signal is connected and before it joins the
        // list; reused ones are not configured again.
        configureAnalogousAccessor(accessor);
        connect(
            accessor, &PropertyAccessor::valueChanged, this, &PropertyAccessor::emitAnalogousValuesChanged);
        mAnalogousAccessors.append(accessor);
    }
    // take() removed every reused accessor from the hash, so what is left belongs to objects that
    // are no longer equivalent. The member list no longer holds them by now.
    qDeleteAll(existing);
    if (!mSuppressAnalogousSignal)
        emit analogousValuesChanged();
}
