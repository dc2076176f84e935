#pragma once

#include "PropertyAccessorInterface.h"
#include "Model/PropertyDescriptor.h"
#include "PropertyAccessor.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QVariant>

#include <memory>

// A plain object whose properties carry the descriptors a test gives them, to bind controls
// to choices, ranges and byte arrays that no model class has in that form.
class DescribedObject : public QObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(int choice MEMBER choice)
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(QByteArray bytes MEMBER bytes)
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(int other MEMBER other)
public:
    PropertyDescriptor* descriptor(const QByteArray& name) const override { return mDescriptors.value(name); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override
    {
        return new PropertyAccessor(this, name, parent);
    }
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override
    {
        descriptor->setParent(this);
        mDescriptors.insert(name, descriptor);
    }

    int choice = 0;
    bool flag = false;
    QByteArray bytes;
    QString path;
    int other = 0;

private:
    QHash<QByteArray, PropertyDescriptor*> mDescriptors;
};
