#pragma once

#include <QtPlugin>

class PropertyAccessor;
class PropertyDescriptor;
class QByteArray;
class QObject;

// How an object describes its properties to controls: a descriptor per property name and
// an accessor factory. Found on an object by qobject_cast.
class PropertyAccessorInterface
{
public:
    virtual ~PropertyAccessorInterface() = default;

    virtual PropertyDescriptor* descriptor(const QByteArray& name) const = 0;
    // A new accessor for that property of the implementing object, child of `parent`.
    virtual PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) = 0;
    virtual void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) = 0;
};

#define PropertyAccessorInterface_iid "PropertyAccessorInterface"
Q_DECLARE_INTERFACE(PropertyAccessorInterface, PropertyAccessorInterface_iid)
