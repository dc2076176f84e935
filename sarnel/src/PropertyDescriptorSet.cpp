#include "PropertyDescriptorSet.h"

#include "Model/PropertyDescriptor.h"
#include "PropertyAccessor.h"
#include "PropertyAccessorInterface.h"
#include "SchemaNameMatch.h"

void PropertyDescriptorSet::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    // The list holds every name of the table but "name", so a name new to the table is new
    // to the list too; one hash insert tells, instead of a scan of the list.
    const int before = mDescriptors.size();
    mDescriptors.insert(name, descriptor);
    if (mDescriptors.size() != before && !sameName(name, "name"))
        mNames.append(name);
}

QByteArray PropertyDescriptorSet::nameOf(const PropertyDescriptor* descriptor) const
{
    for (auto it = mDescriptors.cbegin(); it != mDescriptors.cend(); ++it) {
        if (it.value() == descriptor)
            return it.key();
    }
    return QByteArray();
}

PropertyAccessor* PropertyDescriptorSet::createPropertyAccessor(const QByteArray& name, QObject* parent) const
{
    return new PropertyAccessor(mOwner, name, parent);
}

void PropertyDescriptorSet::addAll(const DescriptorTable& table)
{
    // The owner is cast once for the whole table, not for each of its entries.
    PropertyAccessorInterface* interface = ownerInterface();
    for (const auto& entry : table)
        addThrough(interface, entry.first, entry.second);
}

void PropertyDescriptorSet::replace(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mNames.removeAll(name);
    delete mDescriptors.take(name);
    addThroughOwner(name, descriptor);
}

PropertyDescriptor* PropertyDescriptorSet::take(const QByteArray& name)
{
    mNames.removeAll(name);
    return mDescriptors.take(name);
}

PropertyAccessorInterface* PropertyDescriptorSet::ownerInterface() const
{
    return qobject_cast<PropertyAccessorInterface*>(mOwner);
}

void PropertyDescriptorSet::addThrough(
    PropertyAccessorInterface* interface, const QByteArray& name, PropertyDescriptor* descriptor)
{
    if (interface)
        interface->addDescriptor(name, descriptor);
    else
        addDescriptor(name, descriptor);
}

void PropertyDescriptorSet::addThroughOwner(const QByteArray& name, PropertyDescriptor* descriptor)
{
    addThrough(ownerInterface(), name, descriptor);
}

PropertyDescriptorSet::SharedTable::~SharedTable()
{
    for (const auto& entry : mTable)
        delete entry.second;
}
