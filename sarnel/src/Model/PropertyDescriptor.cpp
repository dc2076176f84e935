/*
 * Supplies the neutral behaviour that concrete descriptors can override: values pass through
 * unchanged and there is no validator. Requests about the descriptor's own settings are forwarded
 * to its descriptor set.
 */
#include "PropertyDescriptor.h"

PropertyDescriptor::PropertyDescriptor(
    const QString& displayName, const QVariant& defaultValue, QObject* parent)
    : QObject(parent)
    , mDescriptorSet(this)
    , mDisplayName(displayName)
    , mDefaultValue(defaultValue)
{
}

QVariant PropertyDescriptor::offsetValue(const QVariant&, const QVariant& newValue, const QVariant&) const
{
    // The other object's value and the delta are ignored: if one object is set to 3, its
    // equivalents get 3 too.
    return newValue;
}

QVariant PropertyDescriptor::clampValue(const QVariant& value) const
{
    return value;
}

QValidator* PropertyDescriptor::createValidator() const
{
    return nullptr;
}

PropertyDescriptor* PropertyDescriptor::descriptor(const QByteArray& name) const
{
    return mDescriptorSet.descriptor(name);
}

PropertyAccessor* PropertyDescriptor::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptorSet.createPropertyAccessor(name, parent);
}

void PropertyDescriptor::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mDescriptorSet.addDescriptor(name, descriptor);
}

void PropertyDescriptor::setDisplayName(const QString& name)
{
    // Stored before the signal, so a slot that reads the name back gets the new one.
    mDisplayName = name;
    emit displayNameChanged(name);
}

void PropertyDescriptor::setDefaultValue(const QVariant& value)
{
    mDefaultValue = value;
    emit defaultValueChanged(value);
}
