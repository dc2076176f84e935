#pragma once

#include "ManagedObject.h"
#include "PropertyAccessorInterface.h"
#include "PropertyDescriptorSet.h"

// Model classes of the test schema: objects that describe their properties.
class DescribedObject : public ManagedObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
public:
    DescribedObject();

    PropertyDescriptor* descriptor(const QByteArray& name) const override;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override;
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override;
    PropertyDescriptorSet& descriptorSet() { return mDescriptors; }

    // Names passed to addDescriptor, in order.
    QList<QByteArray> addedNames;

private:
    PropertyDescriptorSet mDescriptors;
};

// Volume (decibels), pitch (semitones), voices (integer), mute (switch) and a Qt property
// "title" stored in the managed property "label".
class TestBus : public DescribedObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    Q_INVOKABLE TestBus();

    QString title() const;
    void setTitle(const QString& title);
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void titleChanged();
};

class TestEffect : public DescribedObject
{
    Q_OBJECT
public:
    Q_INVOKABLE TestEffect() = default;
};

// A target without the accessor interface.
class PlainObject : public QObject
{
    Q_OBJECT
};
